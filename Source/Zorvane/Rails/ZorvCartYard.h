#pragma once
// UZorvCartYard: the one thing all mine carts of a world share: the frame in which their
// collision pass last ran, so that it runs once a frame in each world, whether a host and its
// clients share a process or not. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/World/WorldSubsystem.h"

class UWorld;

class UZorvCartYard : public UWorldSubsystem
{
    ZCLASS(UZorvCartYard, UWorldSubsystem, Zorvane)
public:
    static UZorvCartYard* Get(const UWorld* World);
    /// True the first time it is asked in a frame of its world, false after.
    bool ClaimCollisionPass();

private:
    uint64 LastPassFrame = ~uint64(0);
};
