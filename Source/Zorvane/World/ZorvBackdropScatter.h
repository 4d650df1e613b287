#pragma once
// ZorvBackdropScatter: where the backdrop's pines and power line stand. Seeded from the site
// seed and drawn in a fixed order, so every machine places the same trees and poles.
// Game thread only.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/RandomStream.h"
#include "Zorvane/World/ZorvBackdropLand.h"

namespace ZorvBackdropScatter
{
/// The stream that places the trees and rocks of a site with Seed.
FRandomStream MakeStreamA(int32 Seed);
/// The river clearing: the open ground between the site's east edge and the river.
bool IsInRiverClearing(const FZorvBackdropLand& Land, float X, float Y);
/// The pine forest: 9000 attempts, each accepted tree into one of OutLayers (as many layers as
/// there are pine meshes; none: no draws at all).
void PlacePines(const FZorvBackdropLand& Land, FRandomStream& Stream, TArray<TArray<FTransform>>& OutLayers);
/// Forty poles westward along the access track and, when bCables, the sagging cables between
/// them: six pieces of a 1 m cylinder for each of the three wires of every span.
void PlacePowerLine(const FZorvBackdropLand& Land, bool bCables, TArray<FTransform>& OutPoles, TArray<FTransform>& OutCables);
/// A hash of instance lists, equal for equal placements.
uint32 HashInstances(const TArray<FTransform>& Instances, uint32 Crc = 0);
} // namespace ZorvBackdropScatter
