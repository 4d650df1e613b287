#pragma once
// IZorvLineHost: the worker's builder as the line planner sees it: the aim along the view, the
// kit in hand, the keys held, the worker's root to hang the ghost on, and the calls that carry
// the planner's requests to the host. The builder component implements it and owns the
// planner, so the planner never depends on the worker or the builder's own classes. Game
// thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

class AActor;
class AZorvSplineSegment;
class UZorvToolDef;

class IZorvLineHost
{
public:
    virtual ~IZorvLineHost() = default;

    /// Where the owner's view meets the world within DistanceCm (cm, world); false when nothing.
    virtual bool TraceLineAim(float DistanceCm, FVector& OutPoint) const = 0;
    /// The kit in the owner's hand (null: none).
    virtual const UZorvToolDef* GetLineKit() const = 0;
    /// The sprint key (straight planning) and crouching (branch rather than upgrade).
    virtual bool IsLineStraightHeld() const = 0;
    virtual bool IsLineOwnerCrouching() const = 0;
    /// The actor the ghost pieces and the marker belong to (the owning worker).
    virtual AActor* GetLineGhostOwner() const = 0;

    // --- Requests to the host ---
    virtual void SendLineCommit(const FVector& StartPoint, const FVector& StartDir, const FVector& Aim, bool bStraight) = 0;
    virtual void SendLineUndo() = 0;
    virtual void SendLineUpgrade(AZorvSplineSegment* Segment) = 0;
};
