// AZorvGameState: the site's ground as the game state keeps it: the host's ground signature,
// site zero and the host's shaft cheat.

#include "Zorvane/Core/ZorvGameState.h"

#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"

#include <algorithm>
#include <cmath>

// Keeps the site's 0 m height, its ground signature and its rockfall count, and digs a shaft on
// request. The setters ignore calls without authority and force a net update after a change.
// Depths are measured down from the height GetSiteZeroZ returns; the shaft code turns such a depth
// into dig operations on the terrain and then moves a given pawn to the new floor.
void AZorvGameState::SetSiteSignature(int32 Signature)
{
    if (!HasAuthority())
    {
        return;
    }
    SiteGen.Signature = Signature;
    ForceNetUpdate();
}

void AZorvGameState::SetSiteZeroZ(float WorldZ)
{
    if (!HasAuthority())
    {
        return;
    }
    SiteZeroZ = WorldZ;
    bSiteZeroSet = true;
    ForceNetUpdate();
}

float AZorvGameState::GetSiteZeroZ() const
{
    if (bSiteZeroSet)
    {
        return SiteZeroZ;
    }
    // A client that has prepared its ground knows the zero before replication brings it.
    const AZorvSiteTerrain* Site = Cast<AZorvSiteTerrain>(AZorvTerrainActor::FindTerrainActor(GetWorld()));
    if (Site && Site->bSiteZeroKnown)
    {
        return static_cast<float>(ZorvDepth::TerrainToWorld(Site, FVector(0, 0, Site->SiteZeroLocalZ)).Z);
    }
    return 0.f;
}

void AZorvGameState::NoteWorkerDepth(const APawn* Worker)
{
    if (HasAuthority() && Worker)
    {
        NoteDepth(ZorvDepth::GetActorDepthBelowZeroM(Worker), Worker->GetPlayerState<AZorvPlayerState>());
    }
}

// Returns the depth in metres that was used, measured from site zero and not from the surface. A
// result of 0 means that nothing could be dug or that the request was clamped to 0.
float AZorvGameState::SinkShaftToDepth(float DepthM, AZorvCharacter* Pawn)
{
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(GetWorld());
    if (!HasAuthority() || !Terrain || !Terrain->VoxelWorld)
    {
        return 0.f;
    }
    // std::clamp would pass NaN through unchanged, so a non-finite depth is stopped before it can
    // reach the slab plan.
    if (!std::isfinite(DepthM))
    {
        UE_LOG(LogZorvane, Warning, "SinkShaftToDepth: a depth of %f m is not a number of metres; no shaft dug.", DepthM);
        return 0.f;
    }
    // Every 180 cm costs an edit: the shaft stops above the site's floor however deep was asked.
    const AZorvSiteTerrain* Site = Cast<AZorvSiteTerrain>(Terrain);
    // Until the terrain knows its zero, the floor comes from the lowest voxel, at 25 cm a voxel
    // with 100 cm held back: a SiteMinVoxel.Z of -400 gives 99 m.
    const float FloorDepthM = Site && Site->bSiteZeroKnown
                                  ? Site->GetShaftFloorDepthM()
                                  : std::max(0.f, -(Terrain->Config.SiteMinVoxel.Z * 25.f + 100.f) * 0.01f);
    const float Depth = std::clamp(DepthM, 0.f, FloorDepthM);
    if (Depth != DepthM)
    {
        UE_LOG(LogZorvane, Warning, "SinkShaftToDepth: %.1f m is out of the site's reach; the shaft goes to %.1f m (the site floor is %.1f m down).",
               DepthM, Depth, FloorDepthM);
    }

    const FTransform& RootTransform = Terrain->GetRootComponent()->GetComponentTransform();
    const FVector LocalCentre = RootTransform.InverseTransformPosition(SiteCentre);
    const double Surface = ZorvGroundQueries::GetSurfaceHeightCm(*Terrain->VoxelWorld, static_cast<float>(LocalCentre.X), static_cast<float>(LocalCentre.Y));
    // Zero is brought into the terrain's local space, where Surface and the slabs are also
    // measured, so that a moved terrain root does not change the depth dug.
    const double Zero = RootTransform.InverseTransformPosition(FVector(SiteCentre.X, SiteCentre.Y, GetSiteZeroZ())).Z;
    const double Target = Zero - Depth * 100.0;
    for (const ZorvDepth::FShaftSlab& Slab : ZorvDepth::PlanShaftSlabs(Surface, Target))
    {
        FZorvOp Op = ZorvDepth::MakeShaftOp(LocalCentre.X, LocalCentre.Y, Slab);
        Terrain->ApplyOpAuthority(Op);
    }

    if (Pawn)
    {
        // The shaft's meshes are built on workers; the worker is put on its floor only once
        // the floor's collider is there to stand on.
        Terrain->FinishPendingRemesh();
        Pawn->ExtendFallGrace(10.f);
        double HalfHeight = 0.0;
        if (const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Pawn->GetRootComponent()))
        {
            HalfHeight = Capsule->GetScaledCapsuleHalfHeight();
        }
        // Target is the shaft floor. The pawn's centre goes half a capsule plus 8 cm above it, so
        // the capsule does not start inside the ground.
        const FVector Floor = ZorvDepth::TerrainToWorld(Terrain, FVector(LocalCentre.X, LocalCentre.Y, Target + HalfHeight + 8.0));
        Pawn->SetActorLocation(Floor, false, nullptr, ETeleportType::TeleportPhysics);
        if (UCharacterMovementComponent* Movement = Pawn->GetCharacterMovement())
        {
            // Speed from before the move would otherwise carry on at the shaft floor.
            Movement->Velocity = FVector(0, 0, 0);
        }
    }
    return Depth;
}

void AZorvGameState::CountRockfall()
{
    if (!HasAuthority())
    {
        return;
    }
    Rockfalls += 1;
    ForceNetUpdate();
}
