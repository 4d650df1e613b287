#pragma once
// IZorvCartWinch: an incline winch as the mine cart sees it while hooked to its rope. The winch
// (a machine above the rails) implements it; the cart holds it as the actor in its Winch field
// and asks it for the rope's speed and direction, and tells it when the haul ends. Server,
// game thread only.

#include "Engine/Core/CoreTypes.h"

class AZorvMineCart;
class AZorvRail;

class IZorvCartWinch
{
public:
    virtual ~IZorvCartWinch() = default;

    /// Whether the rope is busy with Cart right now (the winch is not idle and Cart is its cart).
    virtual bool IsHauling(const AZorvMineCart* Cart) const = 0;
    /// +1 or -1: the sign a speed along Rail takes to follow the rope's haul; 0 when Rail is not
    /// on the winch's line.
    virtual int32 GetSegmentDirection(const AZorvRail* Rail) = 0;
    /// The signed rope speed, cm/s: + while hauling up, - while lowering, 0 when idle.
    virtual float GetLineSpeed() const = 0;
    /// The cart reached an end of the line on the rope (bAtTop: the winch's end), or boarded a
    /// cage (bAtTop false).
    virtual void OnCartArrived(AZorvMineCart* Cart, bool bAtTop) = 0;
    /// Takes the cart off the rope, saying why ("the cart left its line").
    virtual void StopWithReason(const FString& Reason) = 0;
};
