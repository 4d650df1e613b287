#pragma once
// Edits and measures shared by the groundwork, blob and mesher tests and benchmarks: the tool
// recipes of the game's rake, compactor, scoop and dig, random ops, and the level site's rock
// variant, on top of the terrain tests' palette and site.

#include "Engine/Core/RandomStream.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvChamber.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <cmath>
#include <cstring>

namespace ZorvGroundFixtures
{
using FStream = FRandomStream;

inline TArray<FZorvVoxelMaterialInfo> MakeTestPalette() { return ZorvTerrainTests::MakeTestPalette(); }
inline FZorvTerrainConfig MakeTestConfig() { return ZorvTerrainTests::MakeTestConfig(); }

/// Level ground at height 0 around the origin; the rock variant is rock from the surface down.
inline FZorvTerrainConfig MakeFlatTestConfig(bool bRock = false)
{
    FZorvTerrainConfig Config = ZorvTerrainTests::MakeFlatTestConfig(false);
    if (bRock)
    {
        Config.Strata = {{3, 12.f, 1000.f}};
    }
    return Config;
}

// The tool recipes, random edits and measures are the game's own, shared with its built-in
// terrain checks, so both kinds of test dig with the same tools.
using ZorvTerrainTests::MakeRakeOp;
using ZorvTerrainTests::MakeRandomOps;
using ZorvTerrainTests::MakeScoopOp;
using ZorvTerrainTests::MakeThumpOp;
using ZorvTerrainTests::MakeToolDigOp;
using ZorvTerrainTests::MeasureLitres;
using ZorvTerrainTests::MeasureRoughness;
using ZorvTerrainTests::ScatterScoops;

/// A fill that adds Radius cm of FillMaterial at full strength.
inline FZorvOp MakeAddSphere(const FVector& Point, float Radius, uint8 FillMaterial)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Add;
    Op.Center = Point;
    Op.Radius = Radius;
    Op.Strength = 254;
    Op.Power = 40;
    Op.Tier = 1;
    Op.FillMaterial = FillMaterial;
    return Op;
}

/// The test site with a top layer of material 2 and a lined cave, 10 by 8 by 6 m, its centre
/// 9 m down near the origin.
inline FZorvTerrainConfig MakeCaveTestConfig()
{
    FZorvTerrainConfig Config = MakeTestConfig();
    Config.SurfaceMaterial = 2;
    FZorvChamber Cave;
    Cave.Center = FVector(300, 200, -900);
    Cave.HalfExtents = FVector(500, 400, 300);
    Cave.Shape = 1;
    Cave.Roughness = 40.f;
    Cave.LiningMaterial = 6;
    Cave.Tag = FName("Gallery");
    Config.Chambers = {Cave};
    return Config;
}

inline TUniquePtr<FZorvVoxelWorld> MakeWorld(const FZorvTerrainConfig& Config)
{
    return std::make_unique<FZorvVoxelWorld>(Config, MakeTestPalette());
}
} // namespace ZorvGroundFixtures
