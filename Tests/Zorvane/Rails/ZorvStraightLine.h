#pragma once
// A straight line segment (track or belt) from A to B with a knot at least every 2 m, as the
// line planner lays them, for the tests that need one.

#include "Engine/Core/Math/Vector.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <cmath>

template <class TSegment> TSegment* LayStraightLine(UWorld* World, const FVector& A, const FVector& B, UClass* Class = TSegment::StaticClass())
{
    TSegment* Made = Cast<TSegment>(World->SpawnActor<AActor>(Class, FTransform((B - A).Rotation(), A)));
    if (!Made)
    {
        return nullptr;
    }
    const int32 Spans = std::max(1, int32(std::ceil(FVector::Dist(A, B) / 200.0 - 1e-6)));
    TArray<FVector> Points, Tangents;
    for (int32 K = 0; K <= Spans; ++K)
    {
        Points.push_back(A + (B - A) * (double(K) / Spans));
        Tangents.push_back((B - A) / double(Spans));
    }
    Made->SetKnotsWorld(Points, Tangents);
    return Made;
}
