#pragma once
// IZorvFiringBox: a blasting box as the charges and the HUD see it: when it fires the charges it
// armed. The box (a placeable, on a floor above) implements it and hands in its class at
// start-up (TZorvHandedClass<FZorvBlastingBoxSlot>), by which the charges find boxes. Game
// thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

class UWorld;

class IZorvFiringBox
{
public:
    virtual ~IZorvFiringBox() = default;

    /// The first box of World counting down within ReachCm of Point; null when none is.
    static IZorvFiringBox* FindCountingNear(const UWorld* World, const FVector& Point, double ReachCm);

    /// Server seconds at which the armed charges go off; 0 while idle.
    virtual double GetFireAt() const = 0;
};
