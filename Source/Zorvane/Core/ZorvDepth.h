#pragma once
// Depth measures of actors on the site.

#include "Engine/Core/Math/Vector.h"

class AActor;
class AZorvTerrainActor;

namespace ZorvDepth
{
/// The depth in metres of the actor's location below the generated terrain surface at that
/// place, from the world's terrain actor; 0 when the world has none.
float GetActorDepthBelowSurfaceM(const AActor* Actor);
/// A terrain-local position (cm) in the world, through the terrain actor's transform; the
/// position unchanged without a terrain actor.
FVector TerrainToWorld(const AZorvTerrainActor* Terrain, const FVector& TerrainLocal);
} // namespace ZorvDepth
