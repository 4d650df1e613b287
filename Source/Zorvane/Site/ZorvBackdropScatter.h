#pragma once
// ZorvBackdropScatter: where the backdrop's pines, grass, boulders, cliff chunks, bushes, river
// stones, fence and power line stand. Seeded from the site seed and drawn in a fixed order, so
// every machine places the same scenery. Pure; any thread (a stream stays with one caller).

#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/RandomStream.h"
#include "Zorvane/Site/ZorvBackdropLand.h"

#include <functional>

namespace ZorvBackdropScatter
{
/// The stream that places the trees and rocks of a site with Seed.
FRandomStream MakeStreamA(int32 Seed);
/// The river clearing: the open ground between the site's east edge and the river.
bool IsInRiverClearing(const FZorvBackdropLand& Land, float X, float Y);
/// The pine forest: 9000 attempts, each accepted tree into one of OutLayers (as many layers as
/// there are pine meshes; none: no draws at all).
void PlacePines(const FZorvBackdropLand& Land, FRandomStream& Stream, TArray<TArray<FTransform>>& OutLayers);
/// The stream that places the grass around the site.
FRandomStream MakeStreamB(int32 Seed);
/// A proposal of the general scatter: a point and a scale (entering as 1); false rejects it.
using FProposal = std::function<bool(FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale)>;
/// The grass band around the site into three layers (clumps A, C, B); none unless all three.
void PlaceGrass(const FZorvBackdropLand& Land, FRandomStream& Stream, TArray<TArray<FTransform>>& OutLayers);
/// The general scatter: Attempts proposals, each accepted one an instance in one of OutLayers,
/// sunk by scale x SinkCm, tilted up to 12 degrees when bTilt. Nothing without layers.
void ScatterInstances(const FZorvBackdropLand& Land, FRandomStream& Stream, int32 Attempts, const FProposal& Propose, float SinkCm, bool bTilt,
                      TArray<TArray<FTransform>>& OutLayers);
/// A point on a ring round the site: Near..Far beyond 1.05 half widths, crowding inwards by Bias.
FVector2D RandomRingPoint(const FZorvBackdropLand& Land, FRandomStream& Stream, float Near, float Far, float Bias);
/// A point Offset from the river's centre line on a random side.
FVector2D RiverSidePoint(const FZorvBackdropLand& Land, FRandomStream& Stream, float Offset);
/// The proposals of the boulders, cliff chunks, bushes and the three kinds of river stones.
bool ProposeBoulder(const FZorvBackdropLand& Land, FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale);
bool ProposeCliffChunk(const FZorvBackdropLand& Land, FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale);
bool ProposeBush(const FZorvBackdropLand& Land, FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale);
bool ProposeEdgeStone(const FZorvBackdropLand& Land, FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale);
bool ProposeBedStone(const FZorvBackdropLand& Land, FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale);
bool ProposeBankStone(const FZorvBackdropLand& Land, FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale);
/// The boundary fence 60 cm outside the site, in 2 m segments following the ground, with the
/// gate left open on the west side where the track leaves and a post at the gap's first edge.
void PlaceFence(const FZorvBackdropLand& Land, TArray<FTransform>& OutSegments, TArray<FTransform>& OutPosts);
/// Forty poles westward along the access track and, when bCables, the sagging cables between
/// them: six pieces of a 1 m cylinder for each of the three wires of every span.
void PlacePowerLine(const FZorvBackdropLand& Land, bool bCables, TArray<FTransform>& OutPoles, TArray<FTransform>& OutCables);
/// A hash of instance lists, equal for equal placements.
uint32 HashInstances(const TArray<FTransform>& Instances, uint32 Crc = 0);
} // namespace ZorvBackdropScatter
