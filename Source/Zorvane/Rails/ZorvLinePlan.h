#pragma once
// FZorvLinePlan: one planned segment: its knots, measures, price, what its end joins or merges
// into, and the first check it failed (the geometry is kept either way, so a failed plan can
// still be shown in red).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Rails/ZorvLineStart.h"

class AZorvSplineSegment;

struct FZorvLinePlan
{
    bool bOk = false;
    /// The first failed check's message; empty when none.
    FText Error;
    /// The start as used (a one-way branch start is moved beside its line).
    FZorvLineStart Start;
    /// World knot points (first the start, last the end) and tangents (cm per span).
    TArray<FVector> Points;
    TArray<FVector> Tangents;
    float LengthCm = 0.f;
    /// Tightest horizontal radius; 0 for a straight plan.
    float MinRadiusCm = 0.f;
    float MaxGradeDeg = 0.f;
    int64 PriceCents = 0;
    /// The line whose free end this segment's end joins, and which of its ends.
    TWeakObjectPtr<AZorvSplineSegment> JoinSegment;
    bool bJoinAtEnd = false;
    /// Lines on legs: the tallest leg and the longest run without one.
    float MaxLegCm = 0.f;
    float MaxSpanCm = 0.f;
    /// The one-way line onto whose side this segment's end merges, and where along it.
    TWeakObjectPtr<AZorvSplineSegment> MergeSegment;
    float MergeDist = 0.f;
};
