// The world's collision queries, answered by its physics subsystem. A world without one (or a
// stale one) finds nothing.

#include "Engine/Physics/PhysicsScene.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/World/World.h"

namespace
{
// Returns null when the world has no physics subsystem, so a query must test the result before
// using it. The pointer is looked up afresh for each query and never stored here.
const FPhysicsScene* SceneOf(const UWorld* World)
{
    const UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(World);
    return Physics ? &Physics->GetScene() : nullptr;
}

// Out goes through the conversion on a miss as well, with whatever In then holds, so bHit and not
// Out tells whether something was found. Callers run the scene query inside the argument list; In
// is a reference read only in the body, so it shows the query's result whatever order the
// arguments are evaluated in.
bool Single(bool bHit, const FPhysicsHit& In, FHitResult& Out)
{
    UPhysicsWorldSubsystem::ToHitResult(In, Out);
    return bHit;
}

// Replaces Out's contents rather than adding to them, and keeps the scene's order. An empty In
// leaves Out empty.
void Many(const TArray<FPhysicsHit>& In, TArray<FHitResult>& Out)
{
    Out.clear();
    Out.reserve(In.size());
    for (const FPhysicsHit& H : In)
    {
        Out.emplace_back();
        UPhysicsWorldSubsystem::ToHitResult(H, Out.back());
    }
}

// Scene must be the one that filled In, because each Body is looked up in it again to find its
// owner. Out gets one entry for each entry of In, in the same order.
void ManyOverlaps(const FPhysicsScene& Scene, const TArray<FPhysicsOverlap>& In, TArray<FOverlapResult>& Out)
{
    Out.clear();
    for (const FPhysicsOverlap& O : In)
    {
        FOverlapResult R;
        R.bBlockingHit = O.bBlockingHit;
        R.Body = O.Body;
        // The cast is unchecked: a non-null UserData has to point to a UPrimitiveComponent. With a
        // null one the overlap is still reported, with its Body and blocking flag but no component
        // or actor set here.
        if (auto* Component = static_cast<UPrimitiveComponent*>(Scene.GetOwner(O.Body).UserData))
        {
            R.Component = Component;
            R.OverlapActor = Component->GetOwner();
        }
        Out.push_back(R);
    }
}
} // namespace

// Fills in default query and response parameters and passes on to the longest overload, so the
// short forms cannot drift from it in behaviour.
bool UWorld::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel) const
{
    return LineTraceSingleByChannel(OutHit, Start, End, TraceChannel, FCollisionQueryParams(), FCollisionResponseParams());
}

bool UWorld::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                      const FCollisionQueryParams& Params) const
{
    return LineTraceSingleByChannel(OutHit, Start, End, TraceChannel, Params, FCollisionResponseParams());
}

bool UWorld::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                      const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams) const
{
    FPhysicsHit Hit;
    const FPhysicsScene* Scene = SceneOf(this);
    // The && keeps a null scene from being dereferenced; Hit then stays as constructed and the
    // result is false.
    return Single(Scene && Scene->LineTraceSingleByChannel(Hit, Start, End, TraceChannel, Params, ResponseParams), Hit, OutHit);
}

// The returned flag is the scene's own answer, not worked out from the number of hits, so look at
// OutHits itself to learn whether it holds entries.
bool UWorld::LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
                                     const FCollisionQueryParams& Params) const
{
    TArray<FPhysicsHit> Hits;
    const FPhysicsScene* Scene = SceneOf(this);
    const bool bBlock = Scene && Scene->LineTraceMultiByChannel(Hits, Start, End, TraceChannel, Params);
    // Runs without a scene too: Hits is then empty, so OutHits loses the results of any former
    // query.
    Many(Hits, OutHits);
    return bBlock;
}

bool UWorld::LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                         const FCollisionObjectQueryParams& ObjectParams, const FCollisionQueryParams& Params) const
{
    FPhysicsHit Hit;
    const FPhysicsScene* Scene = SceneOf(this);
    return Single(Scene && Scene->LineTraceSingleByObjectType(Hit, Start, End, ObjectParams, Params), Hit, OutHit);
}

bool UWorld::LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
                                        const FCollisionObjectQueryParams& ObjectParams, const FCollisionQueryParams& Params) const
{
    TArray<FPhysicsHit> Hits;
    const FPhysicsScene* Scene = SceneOf(this);
    const bool bAny = Scene && Scene->LineTraceMultiByObjectType(Hits, Start, End, ObjectParams, Params);
    Many(Hits, OutHits);
    return bAny;
}

bool UWorld::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
                                  const FCollisionShape& Shape, const FCollisionQueryParams& Params) const
{
    FPhysicsHit Hit;
    const FPhysicsScene* Scene = SceneOf(this);
    return Single(Scene && Scene->SweepSingleByChannel(Hit, Start, End, Rot, TraceChannel, Shape, Params), Hit, OutHit);
}

bool UWorld::SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
                                 ECollisionChannel TraceChannel, const FCollisionShape& Shape, const FCollisionQueryParams& Params) const
{
    TArray<FPhysicsHit> Hits;
    const FPhysicsScene* Scene = SceneOf(this);
    const bool bBlock = Scene && Scene->SweepMultiByChannel(Hits, Start, End, Rot, TraceChannel, Shape, Params);
    Many(Hits, OutHits);
    return bBlock;
}

// Differs from the channel sweep only in passing ObjectParams where that one passes the trace
// channel.
bool UWorld::SweepSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
                                     const FCollisionObjectQueryParams& ObjectParams, const FCollisionShape& Shape,
                                     const FCollisionQueryParams& Params) const
{
    FPhysicsHit Hit;
    const FPhysicsScene* Scene = SceneOf(this);
    return Single(Scene && Scene->SweepSingleByObjectType(Hit, Start, End, Rot, ObjectParams, Shape, Params), Hit, OutHit);
}

bool UWorld::OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
                                   const FCollisionShape& Shape, const FCollisionQueryParams& Params) const
{
    TArray<FPhysicsOverlap> Overlaps;
    const FPhysicsScene* Scene = SceneOf(this);
    // Cleared before the scene test, so the early return leaves no stale overlaps behind.
    OutOverlaps.clear();
    if (!Scene)
    {
        return false;
    }
    const bool bBlock = Scene->OverlapMultiByChannel(Overlaps, Pos, Rot, TraceChannel, Shape, Params);
    // Needs a real scene to look up owners, which is why the overlap queries return early instead
    // of folding the test into an && as the traces do.
    ManyOverlaps(*Scene, Overlaps, OutOverlaps);
    return bBlock;
}

bool UWorld::OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
                                      const FCollisionObjectQueryParams& ObjectParams, const FCollisionShape& Shape,
                                      const FCollisionQueryParams& Params) const
{
    TArray<FPhysicsOverlap> Overlaps;
    const FPhysicsScene* Scene = SceneOf(this);
    OutOverlaps.clear();
    if (!Scene)
    {
        return false;
    }
    const bool bAny = Scene->OverlapMultiByObjectType(Overlaps, Pos, Rot, ObjectParams, Shape, Params);
    ManyOverlaps(*Scene, Overlaps, OutOverlaps);
    return bAny;
}

// Gives a yes or no and builds no result list. A world without a scene answers false, so a caller
// cannot tell that case from a spot where nothing blocks.
bool UWorld::OverlapBlockingTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel, const FCollisionShape& Shape,
                                          const FCollisionQueryParams& Params) const
{
    const FPhysicsScene* Scene = SceneOf(this);
    return Scene && Scene->OverlapBlockingTestByChannel(Pos, Rot, TraceChannel, Shape, Params);
}

bool UWorld::OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel, const FCollisionShape& Shape,
                                     const FCollisionQueryParams& Params) const
{
    const FPhysicsScene* Scene = SceneOf(this);
    return Scene && Scene->OverlapAnyTestByChannel(Pos, Rot, TraceChannel, Shape, Params);
}
