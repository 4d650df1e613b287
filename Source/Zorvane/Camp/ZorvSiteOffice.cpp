#include "Zorvane/Camp/ZorvSiteOffice.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/SceneComponent.h"
#include "ZorvContent/Meshes/ZorvSiteOfficePlan.h"
#include "Zorvane/ZorvLog.h"

ZCLASS_IMPL(AZorvSiteOffice)

AZorvSiteOffice::AZorvSiteOffice()
{
    USceneComponent* Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    Shell = CreateDefaultSubobject<UStaticMeshComponent>("Shell");
    Shell->SetupAttachment(Root);
    int32 Index = 0;
    for (const ZorvSiteOffice::FPiece& Piece : ZorvSiteOffice::Pieces())
    {
        if (!Piece.bCollides)
        {
            continue;
        }
        UBoxComponent* Box = CreateDefaultSubobject<UBoxComponent>(FName(Str::Printf("Solid%02d", Index++)));
        Box->SetupAttachment(Root);
        Box->SetRelativeLocation(Piece.Box.GetCenter());
        Box->SetBoxExtent(Piece.Box.GetExtent(), false);
        Box->SetCollisionProfileName(FName("BlockAll"));
        Solids.push_back(Box);
    }
    const FVector LampSpots[3] = {FVector(-150.0, -180.0, 300.0), FVector(-150.0, 180.0, 300.0), FVector(320.0, 92.0, 250.0)};
    for (int32 Lamp = 0; Lamp < 3; ++Lamp)
    {
        UPointLightComponent* Light = CreateDefaultSubobject<UPointLightComponent>(FName(Str::Printf("Lamp%d", Lamp)));
        Light->SetupAttachment(Root);
        Light->SetRelativeLocation(LampSpots[Lamp]);
        Light->SetLightColor(FLinearColor(1.f, 0.86f, 0.66f, 1.f));
        Light->SetAttenuationRadius(Lamp < 2 ? 650.f : 500.f);
        Light->SetIntensity(Lamp < 2 ? 5.f : 3.f);
        Lamps.push_back(Light);
    }
    Tags.push_back("CampOffice");
}

void AZorvSiteOffice::BeginPlay()
{
    Super::BeginPlay();
    if (UStaticMesh* Mesh = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Props/SM_SiteOffice.SM_SiteOffice")))
    {
        Shell->SetStaticMesh(Mesh);
    }
    else
    {
        UE_LOG(LogZorvane, Warning, "Site office: its building mesh SM_SiteOffice is missing; only its walls' collision stands");
    }
}
