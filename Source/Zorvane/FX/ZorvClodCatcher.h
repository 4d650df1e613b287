#pragma once
// IZorvClodCatcher: an actor that catches flying clods in something it holds (a worker's
// spade or bucket): the point a clod flies to and lands on, and the bounce of a catch. The
// worker pawn implements it, so the effects never depend on the pawn's own class. Other actors
// catch at their root. Game thread only.

#include "Engine/Core/Math/Vector.h"

class IZorvClodCatcher
{
public:
    virtual ~IZorvClodCatcher() = default;

    /// World point (cm) the clod flies into.
    virtual FVector GetClodCatchPoint() const = 0;
    /// A clod has landed in the held item.
    virtual void OnClodCaught() = 0;
};
