#pragma once
// Fixtures of the terrain module's built-in automation checks: a small six-material palette, a
// small site (natural, level and level-rock), the tool recipes of the game's scoop, rake,
// compactor and dig, seeded random edits and the two measures the groundwork checks rely on.
// Everything here is a pure function of its arguments; the checks build their own worlds.
// Positions are cm in terrain space; sizes are cm; litres are litres.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvTerrainConfig.h"
#include "ZorvTerrain/Public/ZorvVoxelMaterialInfo.h"

class FAutomationTestBase;
class FZorvVoxelWorld;

namespace ZorvTerrainTests
{
/// Six entries: 0 air, 1 soil (hardness 5, Loose), 2 second stratum (15, Soft), 3 rock (40,
/// Rock), 4 granite (70, Hard, tier 2), 5 vein (30, Rock).
TArray<FZorvVoxelMaterialInfo> MakeTestPalette();

/// Seed 4242, a 128 x 128 x 128-voxel site: soil to 1 m, the second stratum to 4 m, rock to
/// 12 m, granite below, and one vein of material 5 between 3 and 30 m.
FZorvTerrainConfig MakeTestConfig();

/// The test site kept level at height 0 within 10 m of the origin (blend 2 m). The rock variant
/// has rock from the surface down.
FZorvTerrainConfig MakeFlatTestConfig(bool bRock = false);

/// A world of the test palette and the given configuration, on the heap.
TUniquePtr<FZorvVoxelWorld> MakeWorld(const FZorvTerrainConfig& Config);

/// A shovel scoop centred 4 cm below Point: a noisy ellipsoid dig. The strong scoop has the
/// power and tier to cut any test material.
FZorvOp MakeScoopOp(const FVector& Point, uint8 Yaw, bool bStrong = false);
/// A rake pull centred at Point.
FZorvOp MakeRakeOp(const FVector& Point);
/// A compactor thump: a square pad of half size HalfSizeCm at Point's height.
FZorvOp MakeThumpOp(const FVector& Point, float HalfSizeCm, uint8 Yaw = 0);
/// A spherical tool dig.
FZorvOp MakeToolDigOp(const FVector& Point, float RadiusCm, float Power);

/// Count spherical digs (85%) and fills (15%) scattered over the test site from a random stream
/// seeded with Seed.
TArray<FZorvOp> MakeRandomOps(int32 Count, int32 Seed);

/// Applies Count scoops (or strong scoops) at random points within RadiusCm of Point.
void ScatterScoops(FZorvVoxelWorld& World, const FVector& Point, float RadiusCm, int32 Count, int32 Seed,
                   bool bStrong);

/// RMS distance (cm) of the ground within 45 cm of Point from its best-fit plane.
float MeasureRoughness(const FZorvVoxelWorld& World, const FVector& Point);

/// Litres of ground within RadiusCm of Point, all materials.
double MeasureLitres(const FZorvVoxelWorld& World, const FVector& Point, float RadiusCm);

/// Compares two world hashes, adding "<What>: The two values are not equal." when they differ.
bool TestHashEqual(FAutomationTestBase& Test, const FString& What, uint32 Actual, uint32 Expected);
} // namespace ZorvTerrainTests
