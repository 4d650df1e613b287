/*
 * Moves characters out of a box that a machine is about to enter and reports whether the step may
 * be taken. Each one is measured in the box's own axes, passed over if it is outside, behind or
 * riding on top, and otherwise moved sideways as far as a sweep allows. Nothing is kept between
 * calls, and the machine itself is not moved here.
 */
#include "Zorvane/Rails/ZorvWorkerClearance.h"

#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/Character.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <cmath>

namespace ZorvWorkerClearance
{
bool ClearWay(UWorld* World, const FVector& Centre, const FQuat& Rotation, const FVector& HalfExtent, const FVector& Travel, const AActor* Mover)
{
    if (!World)
    {
        return true;
    }
    const FVector LocalTravel = Rotation.UnrotateVector(Travel);
    bool bClear = true;
    for (ACharacter* Worker : TActorRange<ACharacter>(World))
    {
        // Whoever is attached to the machine travels with it and must not be pushed off.
        if (Worker == Mover || Worker->IsActorBeingDestroyed() || Worker->GetAttachParentActor() == Mover)
        {
            continue;
        }
        const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Worker->GetRootComponent());
        const double Radius = Capsule ? Capsule->GetScaledCapsuleRadius() : 34.0;
        const double HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 88.0;
        const FVector At = Worker->GetActorLocation();
        const FVector Local = Rotation.UnrotateVector(At - Centre);
        // The capsule is treated as an upright box, and merely touching does not count: with a
        // half extent of 100 and a radius of 34, a worker 134 cm from the centre is outside.
        if (std::fabs(Local.X) >= HalfExtent.X + Radius || std::fabs(Local.Y) >= HalfExtent.Y + Radius ||
            std::fabs(Local.Z) >= HalfExtent.Z + HalfHeight)
        {
            continue;
        }
        // A rider's feet are measured against the top as it was before the step.
        if ((Local | LocalTravel) < 0.0 || Local.Z + LocalTravel.Z - HalfHeight >= HalfExtent.Z - RiderToleranceCm)
        {
            continue;
        }
        // Out across the travel, on whichever side is nearer.
        FVector Best = FVector::ZeroVector;
        double BestSize = 1e30;
        for (int32 Axis = 0; Axis < 2; ++Axis)
        {
            const double Along = Axis == 0 ? Local.X : Local.Y;
            const double Half = Axis == 0 ? HalfExtent.X : HalfExtent.Y;
            const double Moving = Axis == 0 ? LocalTravel.X : LocalTravel.Y;
            if (std::fabs(Moving) > 0.5 * LocalTravel.Size())
            {
                continue;
            }
            // Distance that takes the capsule past the side plus the margin. With a half extent of
            // 60, a radius of 34 and a worker at -70, it is 60 + 34 + 4 - 70 = 28 cm, towards the
            // negative side.
            const double Need = Half + Radius + ShoveMarginCm - std::fabs(Along);
            if (Need < BestSize)
            {
                BestSize = Need;
                const double Side = Along < 0.0 ? -1.0 : 1.0;
                Best = Axis == 0 ? FVector(Side * Need, 0.0, 0.0) : FVector(0.0, Side * Need, 0.0);
            }
        }
        // The worker's own capsule swept across (a little slimmer, clear of the floor under his
        // feet and of the machine he already touches) says whether he has room to go.
        const FVector Shove = Rotation.RotateVector(Best);
        FCollisionQueryParams Params(FName("ZorvWorkerShove"), false, uint64(Worker->GetUniqueID()) + 1);
        Params.bFindInitialOverlaps = false;
        if (Mover)
        {
            Params.AddIgnoredActor(uint64(Mover->GetUniqueID()) + 1);
        }
        const FVector Lift(0.0, 0.0, 6.0);
        FHitResult Hit;
        const bool bStopped = World->SweepSingleByChannel(Hit, At + Lift, At + Lift + Shove, FQuat::Identity, ECC_Pawn,
                                                          FCollisionShape::MakeCapsule(Radius - 1.0, HalfHeight - 8.0), Params) &&
                              Hit.bBlockingHit;
        // A blocked worker still goes as far as the sweep got, less 1 cm: a 28 cm shove stopped at
        // half way moves him 13 cm.
        const double Room = bStopped ? std::max(0.0, double(Hit.Time) * Shove.Size() - 1.0) : Shove.Size();
        Worker->SetActorLocation(At + Shove.GetSafeNormal() * Room, false, nullptr, ETeleportType::TeleportPhysics);
        // One blocked worker makes the result false, yet the loop goes on and shoves the others
        // too.
        bClear = bClear && !bStopped;
    }
    return bClear;
}
} // namespace ZorvWorkerClearance
