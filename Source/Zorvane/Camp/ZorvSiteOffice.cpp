/*
 * Turns the office plan into a building in two stages. The constructor makes a collision box for
 * each colliding piece of the plan; BeginPlay then spawns the mesh parts and the lamps in the
 * office's frame and attaches them. Those spawned actors are held by weak pointers, and EndPlay
 * destroys the ones that still live. The walls block even when a mesh fails to load, since the
 * boxes do not depend on the parts.
 */
#include "Zorvane/Camp/ZorvSiteOffice.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "ZorvContent/Meshes/ZorvSiteOfficePlan.h"
#include "Zorvane/Camp/ZorvOfficeLamp.h"
#include "Zorvane/Camp/ZorvOfficePiece.h"
#include "Zorvane/ZorvLog.h"

ZCLASS_IMPL(AZorvSiteOffice)

AZorvSiteOffice::AZorvSiteOffice()
{
    USceneComponent* Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    int32 Index = 0;
    for (const ZorvSiteOffice::FPiece& Piece : ZorvSiteOffice::Pieces())
    {
        if (!Piece.bCollides)
        {
            continue;
        }
        // Index counts colliding pieces only, so the names run Solid00, Solid01 and on without
        // gaps; each default subobject needs a name of its own.
        UBoxComponent* Box = CreateDefaultSubobject<UBoxComponent>(FName(Str::Printf("Solid%02d", Index++)));
        Box->SetupAttachment(Root);
        Box->SetRelativeLocation(Piece.Box.GetCenter());
        Box->SetBoxExtent(Piece.Box.GetExtent(), false);
        Box->SetCollisionProfileName(FName("BlockAll"));
        Solids.push_back(Box);
    }
    Tags.push_back("CampOffice");
}

void AZorvSiteOffice::BeginPlay()
{
    Super::BeginPlay();
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    const FTransform Frame = GetActorTransform();
    int32 Missing = 0;
    for (int32 Index = 0; Index < int32(ZorvSiteOffice::EOfficePart::Count); ++Index)
    {
        const char* Name = ZorvSiteOffice::PartMeshName(ZorvSiteOffice::EOfficePart(Index));
        // All parts spawn at the office's own transform, so each mesh has to carry its offset
        // within the office itself.
        AZorvOfficePiece* Part = World->SpawnActor<AZorvOfficePiece>(AZorvOfficePiece::StaticClass(), Frame, Params);
        if (!Part)
        {
            continue;
        }
        Part->AttachToActor(this, FAttachmentTransformRules::KeepWorldTransform);
        if (UStaticMesh* Mesh = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(Str::Printf("/Game/Zorvane/Art/Camp/%s.%s", Name, Name))))
        {
            Part->Mesh->SetStaticMesh(Mesh);
        }
        else
        {
            ++Missing;
        }
        // A part without its mesh is kept too, so that EndPlay still destroys it.
        Parts.push_back(Part);
    }
    if (Missing > 0)
    {
        UE_LOG(LogZorvane, Warning, "Site office: %d of its parts' meshes are missing; only its walls' collision stands there", Missing);
    }
    const TArray<FVector>& Spots = ZorvSiteOffice::LampSpots();
    for (int32 Index = 0; Index < int32(Spots.size()); ++Index)
    {
        // Spots are in the office's frame and are turned into world positions here.
        AZorvOfficeLamp* Lamp = World->SpawnActor<AZorvOfficeLamp>(AZorvOfficeLamp::StaticClass(), FTransform(Frame.TransformPosition(Spots[Index])), Params);
        if (!Lamp)
        {
            continue;
        }
        // The room's three and the stockroom's light the inside; the door's and the veranda's
        // the porch.
        Lamp->SetIndoors(Index < 4);
        Lamp->AttachToActor(this, FAttachmentTransformRules::KeepWorldTransform);
        Lamps.push_back(Lamp);
    }
}

void AZorvSiteOffice::EndPlay(EEndPlayReason Reason)
{
    // A part that was destroyed earlier reads as null and is skipped.
    for (const TWeakObjectPtr<AZorvOfficePiece>& Part : Parts)
    {
        if (AZorvOfficePiece* Live = Part.Get())
        {
            Live->Destroy();
        }
    }
    for (const TWeakObjectPtr<AZorvOfficeLamp>& Lamp : Lamps)
    {
        if (AZorvOfficeLamp* Live = Lamp.Get())
        {
            Live->Destroy();
        }
    }
    Parts.clear();
    Lamps.clear();
    Super::EndPlay(Reason);
}
