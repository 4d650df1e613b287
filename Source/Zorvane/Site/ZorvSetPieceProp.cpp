/*
 * Builds a prop in two stages and then lets it settle. The constructor makes the mesh root and a
 * blocking box; BeginPlay, which needs the property values the map has filled in, finds the mesh,
 * fits the box to it, then applies the collision choice and hangs the lamp. Ticking stays on only
 * for props that stand on the floor, and Tick turns it off once Settle reports that it is done.
 */
#include "Zorvane/Site/ZorvSetPieceProp.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Building/ZorvBodyFit.h"
#include "Zorvane/Building/ZorvSetPieceTags.h"

ZCLASS_IMPL(AZorvSetPieceProp)

AZorvSetPieceProp::AZorvSetPieceProp()
{
    SetReplicates(false);
    PrimaryActorTick.bCanEverTick = true;
    Settle.ReachAboveCm = 60.0;
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    SetRootComponent(Mesh.Get());
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    Body = CreateDefaultSubobject<UBoxComponent>("Body");
    Body->SetupAttachment(Mesh.Get());
    Body->SetCollisionProfileName(FName("BlockAll"));
}

void AZorvSetPieceProp::DeclareProperties(TPropertyBuilder<AZorvSetPieceProp>& P)
{
    ZPROP(P, SetPiece).Edit();
    ZPROP(P, PropMesh).Edit();
    ZPROP(P, LightLumens).Edit();
    ZPROP(P, LightRadiusCm).Edit();
    ZPROP(P, LightColor).Edit();
    ZPROP(P, LightOffset).Edit();
    ZPROP(P, bBlocksWorkers).Edit();
    ZPROP(P, bStandsOnFloor).Edit();
}

void AZorvSetPieceProp::BeginPlay()
{
    ZorvSetPieceTags::Apply(*this, SetPiece);
    if (!PropMesh.IsNone())
    {
        // The asset is expected to carry its package's name: "Desk" is looked up as
        // "/Game/Zorvane/Art/Props/Desk.Desk".
        const FString Name = PropMesh.ToString();
        if (UStaticMesh* Found = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Props/" + Name + "." + Name)))
        {
            Mesh->SetStaticMesh(Found);
        }
    }
    // Has to follow SetStaticMesh, since the box is measured from the mesh the component holds.
    ZorvBodyFit::FitBoxToMesh(*Body, Mesh.Get(), FVector(20.0, 20.0, 20.0));
    // Mesh and box both start as BlockAll, so both must be switched off for workers to walk
    // through.
    if (!bBlocksWorkers)
    {
        Mesh->SetCollisionProfileName(FName("NoCollision"));
        Body->SetCollisionProfileName(FName("NoCollision"));
    }
    if (LightLumens > 0.f && !Light)
    {
        Light = NewObject<UPointLightComponent>(this, FName("Lamp"));
        Light->SetupAttachment(Mesh.Get());
        Light->SetRelativeLocation(LightOffset);
        Light->SetMobility(EComponentMobility::Movable);
        // In lumens, as the head lamp: deep down the eye opens for the lamp, and a practical
        // lamp given in any other measure would burn the room white.
        Light->SetIntensityUnits(ELightUnits::Lumens);
        Light->SetIntensity(LightLumens);
        Light->SetAttenuationRadius(LightRadiusCm);
        // LightColor is authored in sRGB while the light takes linear values, so a channel of 0.5
        // goes in as about 0.21.
        Light->SetLightColor(FLinearColor(FLinearColor::SRGBToLinear(float(LightColor.X)), FLinearColor::SRGBToLinear(float(LightColor.Y)),
                                          FLinearColor::SRGBToLinear(float(LightColor.Z)), 1.0f));
        Light->RegisterComponent();
    }
    AActor::BeginPlay();
    SetActorTickEnabled(bStandsOnFloor);
}

void AZorvSetPieceProp::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    // The mesh's own collision must not catch the trace: it starts just above the origin.
    if (Settle.Update(*this, 0.0))
    {
        SetActorTickEnabled(false);
    }
}
