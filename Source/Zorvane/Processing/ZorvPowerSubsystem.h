#pragma once
// UZorvPowerSubsystem: the site's power network. Twice a second on the server it decides which
// powered placeables run: each generator, in actor order, hands its capacity to the consumers
// within its range, nearest first, passing over any it cannot feed so a smaller one further out
// still gets power, and burns LoadKW x T / 60 kWh of fuel for the T seconds since the last
// allocation. The machines read only their replicated bPowered. Game thread only.

#include "Engine/World/WorldSubsystem.h"

class UZorvPowerSubsystem : public UTickableWorldSubsystem
{
    ZCLASS(UZorvPowerSubsystem, UTickableWorldSubsystem, Zorvane)
public:
    /// Seconds between allocations.
    static constexpr float AllocationPeriod = 0.5f;

    void Tick(float DeltaTime) override;
    /// One allocation over Seconds of elapsed time (server).
    void Allocate(float Seconds);

    /// Time gathered since the last allocation, s.
    float Accumulated = 0.f;
};
