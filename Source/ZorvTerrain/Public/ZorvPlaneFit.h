#pragma once
// The least-squares plane through a set of ground points: how rough a patch of ground is. The
// compactor judges its pad with it and the self-tests measure raked and compacted ground.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

namespace ZorvTerrain
{
/// Root-mean-square distance in cm of the points from their least-squares plane; OutMeanHeight
/// receives the points' mean Z. An empty list gives 0 and leaves OutMeanHeight untouched. Any thread.
float FitPlane(const TArray<FVector>& Points, float& OutMeanHeight);
} // namespace ZorvTerrain
