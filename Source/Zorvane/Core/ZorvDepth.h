#pragma once
// Depth measures of actors on the site.

class AActor;

namespace ZorvDepth
{
/// The depth in metres of the actor's location below the generated terrain surface at that
/// place, from the world's terrain actor; 0 when the world has none.
float GetActorDepthBelowSurfaceM(const AActor* Actor);
} // namespace ZorvDepth
