#pragma once
// Edits and measures shared by the groundwork, blob and mesher tests and benchmarks: the tool
// recipes of the game's rake, compactor, scoop and dig, random ops, and the level site's rock
// variant, on top of the terrain tests' palette and site.

#include "ZorvTerrainTestFixtures.h"

#include "Engine/Core/RandomStream.h"
#include "ZorvTerrain/Private/ZorvVoxelWorld.h"

#include <cmath>
#include <cstring>

namespace ZorvGroundFixtures
{
using FStream = FRandomStream;

inline TArray<FZorvVoxelMaterialInfo> MakeTestPalette() { return ZorvTerrainTestFixtures::MakePalette(); }
inline FZorvTerrainConfig MakeTestConfig() { return ZorvTerrainTestFixtures::MakeConfig(); }

/// Level ground at height 0 around the origin; the rock variant is rock from the surface down.
inline FZorvTerrainConfig MakeFlatTestConfig(bool bRock = false)
{
    FZorvTerrainConfig Config = ZorvTerrainTestFixtures::MakeFlatConfig();
    if (bRock)
    {
        Config.Strata = {{3, 12.f, 1000.f}};
    }
    return Config;
}

inline void SetAffinity(FZorvOp& Op, uint8 A0, uint8 A1, uint8 A2, uint8 A3, uint8 A4)
{
    const uint8 A[5] = {A0, A1, A2, A3, A4};
    std::memcpy(Op.AffinityQ, A, 5);
}

inline FZorvOp MakeScoopOp(const FVector& Point, uint8 Yaw, bool bStrong = false)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Shape = 2;
    Op.Center = FVector(Point.X, Point.Y, Point.Z - 4.0);
    Op.HalfExtents = FVector(23, 20, 16);
    Op.Yaw = Yaw;
    Op.NoiseCm = 7;
    Op.Strength = 254;
    Op.Power = bStrong ? 200.f : 18.f;
    Op.Tier = bStrong ? 9 : 0;
    if (bStrong)
    {
        SetAffinity(Op, 100, 100, 100, 100, 100);
    }
    else
    {
        SetAffinity(Op, 160, 80, 15, 5, 0);
    }
    return Op;
}

inline FZorvOp MakeRakeOp(const FVector& Point)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Smooth;
    Op.Shape = 2;
    Op.Center = Point;
    Op.HalfExtents = FVector(50, 50, 40);
    Op.Strength = 32;
    Op.Power = 20;
    Op.Tier = 0;
    SetAffinity(Op, 150, 90, 8, 4, 0);
    return Op;
}

inline FZorvOp MakeThumpOp(const FVector& Point, float HalfSize, uint8 Yaw = 0)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Flatten;
    Op.Shape = 1;
    Op.Center = Point;
    Op.HalfExtents = FVector(HalfSize, HalfSize, 60);
    Op.Yaw = Yaw;
    Op.Strength = 48;
    Op.Power = 40;
    Op.Tier = 2;
    SetAffinity(Op, 150, 120, 5, 2, 0);
    return Op;
}

inline FZorvOp MakeToolDigOp(const FVector& Point, float Radius, float Power)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Shape = 0;
    Op.Center = Point;
    Op.Radius = Radius;
    Op.Strength = 48;
    Op.Power = Power;
    Op.Tier = 1;
    return Op;
}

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

/// Random digs and fills over the test site.
inline TArray<FZorvOp> MakeRandomOps(int32 Count, uint32 Seed)
{
    FStream S{int32(Seed)};
    TArray<FZorvOp> Ops;
    for (int32 I = 0; I < Count; ++I)
    {
        FZorvOp Op;
        Op.Power = 10.f + 80.f * S.GetFraction();
        Op.Radius = 20.f + 70.f * S.GetFraction();
        const double Z = 700.0 * S.GetFraction() - 600.0;
        const double Y = 2400.0 * S.GetFraction() - 1200.0;
        const double X = 2400.0 * S.GetFraction() - 1200.0;
        Op.Center = FVector(X, Y, Z);
        Op.Mode = S.GetFraction() < 0.15f ? EZorvOpMode::Add : EZorvOpMode::Subtract;
        Op.Strength = 48;
        Op.Tier = 1;
        Ops.push_back(Op);
    }
    return Ops;
}

inline void ScatterScoops(FZorvVoxelWorld& World, const FVector& Point, float Radius, int32 Count, uint32 Seed,
                          bool bStrong)
{
    FStream S{int32(Seed)};
    for (int32 I = 0; I < Count; ++I)
    {
        const float Angle = 6.2831855f * S.GetFraction();
        const float Distance = std::sqrt(S.GetFraction()) * Radius;
        const uint8 Yaw = uint8(std::trunc(256.f * S.GetFraction()));
        const FVector At(Point.X + std::cos(Angle) * Distance, Point.Y + std::sin(Angle) * Distance, Point.Z);
        World.ApplyOp(MakeScoopOp(At, Yaw, bStrong));
    }
}

inline float MeasureRoughness(const FZorvVoxelWorld& World, const FVector& Point)
{
    float Mean = 0.f, Rough = 0.f;
    World.SampleSurfaceDisc(Point, 45.f, 150.f, Mean, Rough);
    return Rough;
}

inline double MeasureLitres(const FZorvVoxelWorld& World, const FVector& Point, float Radius)
{
    FZorvLitresByMaterial Litres;
    World.MeasureLitresInSphere(Point, Radius, Litres);
    return Litres.Sum();
}

inline TUniquePtr<FZorvVoxelWorld> MakeWorld(const FZorvTerrainConfig& Config)
{
    return std::make_unique<FZorvVoxelWorld>(Config, MakeTestPalette());
}
} // namespace ZorvGroundFixtures
