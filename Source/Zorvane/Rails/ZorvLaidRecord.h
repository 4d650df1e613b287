#pragma once
// FZorvLaidRecord: one segment a worker laid, as the host remembers it for that worker's undo:
// the joints made with it, what was paid for it, and the start it was asked from.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Rails/ZorvLineStart.h"

class AActor;
class AZorvSplineSegment;
class UZorvSplineKind;

struct FZorvLaidRecord
{
    TWeakObjectPtr<AZorvSplineSegment> Segment;
    TArray<TWeakObjectPtr<AActor>> Joints;
    TWeakObjectPtr<UZorvSplineKind> Kind;
    /// Everything paid for this segment (upgrades in place included), cents.
    int64 PriceCents = 0;
    FVector StartPoint = FVector::ZeroVector;
    FVector StartDir = FVector::ZeroVector;
    EZorvLineStartKind StartKind = EZorvLineStartKind::Ground;
    /// Whether laying it counted one piece of work (taken back with it).
    bool bCounted = false;
};
