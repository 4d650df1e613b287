/*
 * Resolves the weak handles afresh at each call, so the same result can give an actor now and null
 * later.
 */
#include "Engine/Physics/HitResult.h"

#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/World/Actor.h"

AActor* FHitResult::GetActor() const
{
    return HitActor.Get();
}

UPrimitiveComponent* FHitResult::GetComponent() const
{
    return Component.Get();
}

AActor* FOverlapResult::GetActor() const
{
    return OverlapActor.Get();
}

UPrimitiveComponent* FOverlapResult::GetComponent() const
{
    return Component.Get();
}
