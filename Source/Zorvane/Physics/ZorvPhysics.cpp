/*
 * Throws loose things about with blasts, and holds two smaller helpers for the hang watch and the
 * cloth cape. ApplyRadialBlast gathers the overlaps around a point, drops what is shielded or
 * cannot move, and treats each remaining actor once: breakables take damage, the rest get a change
 * of velocity. The small Blast functions hold the arithmetic for it, all built on the falloff M,
 * which runs from 1 at the centre to 0 at the edge.
 */
#include "Zorvane/Physics/ZorvPhysics.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Physics/PhysicsRagdollComponent.h"
#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Physics/ZorvBreakable.h"
#include "Zorvane/Physics/ZorvHangWatch.h"
#include "Zorvane/Physics/ZorvRagdollBody.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <unordered_set>

namespace
{
// The seed is fixed and the stream is shared by all blasts, so the tumble axes come in the same
// sequence in each run of the process.
FRandomStream& SpinStream()
{
    static FRandomStream Stream(0x7B1A);
    return Stream;
}

/// The centre of the component's body bounds (its location without a body).
FVector TargetOf(const UPrimitiveComponent* Component, const UWorld* World)
{
    const UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(World);
    if (Physics && Physics->GetScene().IsValid(Component->GetBodyHandle()))
    {
        const FBox Bounds = Physics->GetScene().GetBodyBounds(Component->GetBodyHandle());
        if (Bounds.IsValid)
        {
            return Bounds.GetCenter();
        }
    }
    return Component->GetComponentLocation();
}
} // namespace

// Linear: 150 cm from the centre of a 600 cm blast gives 0.75. A radius of zero or less gives 0
// and avoids the division.
double ZorvPhysics::BlastFalloff(double Distance, double Radius)
{
    return Radius > 0.0 ? 1.0 - std::clamp(Distance / Radius, 0.0, 1.0) : 0.0;
}

// Up to 60 kg a thing gets the full speed, above that less in proportion, down to a twentieth from
// 1200 kg on. With strength 800 and M 0.5, a 120 kg thing gets 0.5 * 800 * 0.5 = 200 cm/s.
double ZorvPhysics::BlastSpeed(double MassKg, double Strength, double M)
{
    return std::clamp(60.0 / std::max(MassKg, 1.0), 0.05, 1.0) * Strength * M;
}

// Adds lift: a target level with the origin flies off about 31 degrees upward. A target exactly at
// the origin has no direction of its own and goes straight up.
FVector ZorvPhysics::BlastDirection(const FVector& Origin, const FVector& Target)
{
    FVector Dir = (Target - Origin).GetSafeNormal();
    Dir.Z += 0.6;
    return Dir.GetSafeNormal();
}

// Full damage reaches out to 85% of the radius; beyond that a breakable takes a token 1.
float ZorvPhysics::BlastDamage(double M) { return M > 0.15 ? 100.f : 1.f; }

AZorvTerrainActor* ZorvPhysics::TerrainOf(const UObject* WorldContext)
{
    return WorldContext ? AZorvTerrainActor::FindTerrainActor(WorldContext->GetWorld()) : nullptr;
}

// Returns how many actors were damaged or thrown; a client gets 0 and changes nothing.
int32 ZorvPhysics::ApplyRadialBlast(const UObject* WorldContext, const FVector& Origin, float Radius, float Strength, AActor* Instigator)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World || World->IsNetMode(NM_Client) || Radius <= 0.f || Strength <= 0.f)
    {
        return 0;
    }
    FCollisionObjectQueryParams Types;
    for (ECollisionChannel Channel : {ECC_WorldStatic, ECC_WorldDynamic, ECC_PhysicsBody, ECC_Vehicle, ECC_Destructible})
    {
        Types.AddObjectTypesToQuery(Channel);
    }
    // Actors are ignored by their id plus one, since 0 is passed when there is no instigator.
    FCollisionQueryParams Params(FName("ZorvRadialBlast"), false, Instigator ? uint64(Instigator->GetUniqueID()) + 1 : 0);
    // The ground is never thrown: left out of the query, its chunks' triangles are never tested
    // against the whole blast sphere, which cost the host most of a millisecond a chunk.
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    if (Terrain)
    {
        Params.AddIgnoredActor(uint64(Terrain->GetUniqueID()) + 1);
    }
    TArray<FOverlapResult> Overlaps;
    World->OverlapMultiByObjectType(Overlaps, Origin, FQuat::Identity, Types, FCollisionShape::MakeSphere(Radius), Params);
    std::unordered_set<const AActor*> Affected;
    int32 Count = 0;
    for (const FOverlapResult& Overlap : Overlaps)
    {
        UPrimitiveComponent* Component = Overlap.GetComponent();
        AActor* Actor = Overlap.GetActor();
        // Actors with a ragdoll body of their own are left out whole, knocked down or standing.
        if (!Component || !Actor || Actor == Terrain || dynamic_cast<IZorvRagdollBody*>(Actor))
        {
            continue;
        }
        AZorvBreakable* Breakable = Cast<AZorvBreakable>(Actor);
        // A breakable counts even while it stands still; anything else must already be simulating
        // to be thrown.
        if (!Breakable && !Component->IsSimulatingPhysics())
        {
            continue;
        }
        const FVector Target = TargetOf(Component, World);
        // Only the ground shields: a wall or a prop in the way still lets the blast through.
        FHitResult Sight;
        // The target is ignored by its own sight line, or its surface could be hit before its
        // centre.
        FCollisionQueryParams SightParams(FName("ZorvRadialBlastLOS"), false, uint64(Actor->GetUniqueID()) + 1);
        // The trace starts 20 cm up, so a blast lying on the ground is not blocked at once by the
        // ground under it.
        if (World->LineTraceSingleByChannel(Sight, Origin + FVector(0, 0, 20), Target, ECC_WorldStatic, SightParams) && Terrain &&
            Sight.GetActor() == Terrain)
        {
            continue;
        }
        const double M = BlastFalloff(FVector::Dist(Origin, Target), Radius);
        // The test of M comes first, so a component out of range does not use up its actor's turn
        // and another one can still count. The set then keeps an actor with several components
        // from being hit twice. M can be 0 here because a large body may touch the sphere with its
        // centre outside.
        if (M <= 0.0 || !Affected.insert(Actor).second)
        {
            continue;
        }
        if (Breakable)
        {
            Breakable->DealDamage(BlastDamage(M), Origin, float(double(Strength) * M), Instigator);
            ++Count;
            continue;
        }
        const double K = BlastSpeed(Component->GetMass(), Strength, M);
        const FVector Kick = BlastDirection(Origin, Target) * K;
        if (UPhysicsRagdollComponent* Bodies = Cast<UPhysicsRagdollComponent>(Component))
        {
            // Each body gets the same added velocity, so the ragdoll is thrown as a whole and
            // keeps the motion it had.
            for (int32 I = 0; I < Bodies->GetNumBodies(); ++I)
            {
                Bodies->SetBodyVelocity(I, Bodies->GetBodyVelocity(I) + Kick);
            }
        }
        else
        {
            // Applied as a change of velocity: BlastSpeed has already allowed for the mass.
            Component->AddImpulse(Kick, FName(), true);
            // A half-degree-per-second tumble per cm/s of kick, about a random axis.
            Component->SetPhysicsAngularVelocityInDegrees(SpinStream().VRand() * (K * 0.5), true);
        }
        ++Count;
    }
    return Count;
}

// Must be called from the game thread, because the watch observes the thread that starts it.
// Repeated calls are harmless: the switch is read once and the watch starts once.
void ZorvPhysics::StartHangWatch()
{
    static const bool bWatch = FParse::Param(FCommandLine::Get(), "ZorvHangWatch");
    if (bWatch && FZorvHangWatch::StartOnce())
    {
        UE_LOG(LogZorvane, Display, "[HangWatch] watching the game thread");
    }
}

// Returns null without a body mesh, an owner or the cape asset. Each call makes a new cape, so
// call it once per character.
USkeletalMeshComponent* ZorvPhysics::AttachSkeletalClothCape(IZorvRagdollBody* Character)
{
    USkeletalMeshComponent* Body = Character ? Character->GetRagdollMesh() : nullptr;
    AActor* Owner = Body ? Body->GetOwner() : nullptr;
    if (!Owner)
    {
        return nullptr;
    }
    USkeletalMesh* Mesh = Cast<USkeletalMesh>(FSoftObjectPath(SkeletalClothCapePath).TryLoad());
    if (!Mesh)
    {
        return nullptr;
    }
    USkeletalMeshComponent* Cape = NewObject<USkeletalMeshComponent>(Owner, nullptr, FName(), RF_Transient);
    Cape->SetSkeletalMesh(Mesh);
    Cape->SetupAttachment(Body);
    Cape->SetCollisionProfileName(FName("NoCollision"));
    Cape->SetOwnerNoSee(true);
    // It takes the body's pose, so it poses after the body has.
    Cape->PrimaryComponentTick.TickGroup = TG_PostPhysics;
    Cape->RegisterComponent();
    // The cape has no animation of its own: its bones copy the body's.
    Cape->SetLeaderPoseComponent(Body);
    // Hung where the body stands now, not where the component was made.
    Cape->RecreateClothingActors();
    // The fallback material is loaded only when the mesh brings none in its first slot.
    if (!Cape->GetMaterial(0))
    {
        Cape->SetMaterial(0, Cast<UMaterialInterface>(FSoftObjectPath(ClothCapeMaterialPath).TryLoad()));
    }
    return Cape;
}
