#pragma once
// Depth measures of actors on the site. Every depth the game shows, rewards or records is in
// metres below site zero, the lowest natural ground of the site; terrain-local heights are cm
// in the terrain actor's root frame. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "ZorvTerrain/Public/ZorvOp.h"

class AActor;

namespace ZorvDepth
{
/// The depth in metres of the actor's location below the generated terrain surface at that
/// place, from the world's terrain actor; 0 when the world has none.
float GetActorDepthBelowSurfaceM(const AActor* Actor);

/// A terrain-local position in world space, through the full transform of the terrain actor's
/// root component (the identity without one or without a terrain).
FVector TerrainToWorld(const AActor* Terrain, const FVector& LocalPosition);

/// The height of an actor's feet, world cm: its root's z, less the scaled capsule half
/// height for a character (0 without a root).
double GetFeetZ(const AActor* Actor);

/// The metres the actor's feet stand below site zero; negative above it. 0 for no actor, no
/// world, or a world whose game state is not the site's.
float GetActorDepthBelowZeroM(const AActor* Actor);

/// One slab of a shaft, terrain-local cm.
struct FShaftSlab
{
    double Bottom = 0.0;
    double Top = 0.0;
};

/// The slabs of a shaft from 60 cm above max(Target, Surface) down to Target, each at most
/// ShaftSlabCm (180) high, the last ending exactly at Target; a remainder of 1 cm or less is
/// not cut.
TArray<FShaftSlab> PlanShaftSlabs(double SurfaceLocalZ, double TargetLocalZ);

/// The edit that cuts one slab of a 2 m square shaft at (X, Y): it cuts every material.
FZorvOp MakeShaftOp(double X, double Y, const FShaftSlab& Slab);
} // namespace ZorvDepth
