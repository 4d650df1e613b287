#pragma once
// FZorvLineStart: where the next segment of a line starts: on the ground, at a free end of a
// line, or on a line's side (a branch).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"

class AZorvSplineSegment;

enum class EZorvLineStartKind : uint8
{
    Ground = 0,
    LineEnd = 1,
    LineSide = 2
};

struct FZorvLineStart
{
    bool bSet = false;
    EZorvLineStartKind Kind = EZorvLineStartKind::Ground;
    /// World start point.
    FVector Point = FVector::ZeroVector;
    /// The way the new segment must leave; zero for a ground start.
    FVector Dir = FVector::ZeroVector;
    /// The line the start lies on (line end or side).
    TWeakObjectPtr<AZorvSplineSegment> Segment;
    /// At a line end: whether it is that segment's end (true) or start (false).
    bool bAtEnd = false;
    /// On a line's side: the distance along that segment, cm.
    float Dist = 0.f;
};
