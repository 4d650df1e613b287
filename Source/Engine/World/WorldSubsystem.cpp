/*
 * Finds a subsystem's world through its chain of outers, storing no pointer.
 */
#include "Engine/World/WorldSubsystem.h"

#include "Engine/World/World.h"

ZCLASS_IMPL(UWorldSubsystem)
ZCLASS_IMPL(UTickableWorldSubsystem)

UWorld* UWorldSubsystem::GetWorld() const
{
    return GetTypedOuter<UWorld>();
}
