#include "Zorvane/Rails/ZorvWorkerClearance.h"

#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/Character.h"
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
        if (Worker == Mover || Worker->IsActorBeingDestroyed() || Worker->GetAttachParentActor() == Mover)
        {
            continue;
        }
        const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(Worker->GetRootComponent());
        const double Radius = Capsule ? Capsule->GetScaledCapsuleRadius() : 34.0;
        const double HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 88.0;
        const FVector At = Worker->GetActorLocation();
        const FVector Local = Rotation.UnrotateVector(At - Centre);
        if (std::fabs(Local.X) >= HalfExtent.X + Radius || std::fabs(Local.Y) >= HalfExtent.Y + Radius ||
            std::fabs(Local.Z) >= HalfExtent.Z + HalfHeight)
        {
            continue;
        }
        if ((Local | LocalTravel) < 0.0 || Local.Z - HalfHeight >= HalfExtent.Z - RiderToleranceCm)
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
            const double Need = Half + Radius + ShoveMarginCm - std::fabs(Along);
            if (Need < BestSize)
            {
                BestSize = Need;
                const double Side = Along < 0.0 ? -1.0 : 1.0;
                Best = Axis == 0 ? FVector(Side * Need, 0.0, 0.0) : FVector(0.0, Side * Need, 0.0);
            }
        }
        const FVector Shove = Rotation.RotateVector(Best);
        FHitResult Hit;
        Worker->SetActorLocation(At + Shove, true, &Hit);
        const double Moved = FVector::Dist(Worker->GetActorLocation(), At);
        bClear = bClear && Moved + 1.0 >= Shove.Size();
    }
    return bClear;
}
} // namespace ZorvWorkerClearance
