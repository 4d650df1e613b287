#pragma once
// FZorvLineEnd and FZorvLineLink: the two answers a line gives about its ends: a free end with
// the way out of it, and another segment touching one of its ends.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"

class AZorvSplineSegment;

struct FZorvLineEnd
{
    /// World point of the end.
    FVector Point = FVector::ZeroVector;
    /// World unit direction pointing out of the segment there.
    FVector Dir = FVector::ZeroVector;
    TWeakObjectPtr<AZorvSplineSegment> Segment;
    /// False: the segment's start; true: its end.
    bool bAtEnd = false;
};

struct FZorvLineLink
{
    TWeakObjectPtr<AZorvSplineSegment> Segment;
    /// Which end of that segment touches: false its start, true its end.
    bool bAtEnd = false;
};
