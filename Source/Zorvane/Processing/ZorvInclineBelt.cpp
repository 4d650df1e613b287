/*
 * Adds moving cleats to the conveyor, whose own work is left to the base class. Rebuilding the
 * belt and each running frame both end in RefreshCleats, which places the cleats from CleatPhaseCm
 * and the current length.
 */
#include "Zorvane/Processing/ZorvInclineBelt.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvInclineBelt)

namespace
{
UStaticMesh* CleatMesh()
{
    static TWeakObjectPtr<UStaticMesh> Mesh;
    if (!Mesh.Get())
    {
        Mesh = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Props/SM_BeltCleat.SM_BeltCleat"));
    }
    return Mesh.Get();
}
} // namespace

AZorvInclineBelt::AZorvInclineBelt()
{
    BoxSizeCm = FVector(200.0, 74.0, 190.0);
    // The default piece climbs from its foot to its head.
    BeltStartLocal = FVector(22.4, 0.0, 101.2);
    // The default piece rises 80.9 cm over 161.9 cm, a slope of about 27 degrees.
    BeltEndLocal = FVector(184.3, 0.0, 182.1);
    CleatISM = CreateDefaultSubobject<UInstancedStaticMeshComponent>("Cleats");
    CleatISM->SetupAttachment(Mesh.Get());
    CleatISM->SetCollisionProfileName(FName("NoCollision"));
}

bool AZorvInclineBelt::IsCleated() const { return true; }

void AZorvInclineBelt::RebuildPieces()
{
    AZorvConveyor::RebuildPieces();
    // The base rebuilds first, so that the cleats are spread over the new length.
    RefreshCleats();
}

void AZorvInclineBelt::Tick(float DeltaSeconds)
{
    AZorvConveyor::Tick(DeltaSeconds);
    // The cleats ride with the belt only while it runs, as its ribs do.
    if (bAnimRunning && std::isfinite(DeltaSeconds) && DeltaSeconds > 0.f)
    {
        // Wrapping by one spacing is invisible: phase 38 plus 5 cm of travel gives 3, where the
        // next cleat of the row would stand.
        CleatPhaseCm = std::fmod(CleatPhaseCm + DeltaSeconds * SpeedCmPerSec, CleatSpacingCm);
        RefreshCleats();
    }
}

void AZorvInclineBelt::RefreshCleats()
{
    UInstancedStaticMeshComponent* Cleats = CleatISM.Get();
    if (!Cleats || GetNetMode() == NM_DedicatedServer)
    {
        return;
    }
    UStaticMesh* Cleat = CleatMesh();
    if (Cleat && Cleats->GetStaticMesh() != Cleat)
    {
        Cleats->SetStaticMesh(Cleat);
    }
    const float L = GetLength();
    TArray<FTransform> Placed;
    for (float D = std::clamp(CleatPhaseCm, 0.f, CleatSpacingCm); Cleat && D <= L; D += CleatSpacingCm)
    {
        Placed.push_back(FTransform(GetDirectionAtDistance(D).Rotation(), GetLocationAtDistance(D)));
    }
    // The number changes as cleats enter and leave: on 190 cm, phase 10 gives five cleats and
    // phase 35 gives four. Otherwise the instances are moved in place, without a rebuild.
    if (Cleats->GetInstanceCount() != int32(Placed.size()))
    {
        Cleats->ClearInstances();
        Cleats->AddInstances(Placed, true);
        return;
    }
    for (int32 I = 0; I < int32(Placed.size()); ++I)
    {
        Cleats->UpdateInstanceTransform(I, Placed[size_t(I)], true);
    }
}
