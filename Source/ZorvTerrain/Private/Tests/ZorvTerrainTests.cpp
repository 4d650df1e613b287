/*
 * Builds the worlds, edits and measurements that the terrain tests share. A config and the palette
 * make a world, the op builders describe edits for its ApplyOp, and the measuring helpers read the
 * result back as single numbers. Configs name materials by their row in the palette, so the two
 * must change together. Randomness comes from streams seeded by the caller, which makes a repeated
 * call with the same arguments give the same edits.
 */
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"

#include "Engine/Automation/AutomationTest.h"
#include "Engine/Core/RandomStream.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <cmath>
#include <cstring>

namespace
{
// The copy takes exactly five bytes in parameter order, so AffinityQ must hold at least five.
void SetAffinity(FZorvOp& Op, uint8 Loose, uint8 Soft, uint8 Rock, uint8 Hard, uint8 Special)
{
    const uint8 Affinity[5] = {Loose, Soft, Rock, Hard, Special};
    std::memcpy(Op.AffinityQ, Affinity, sizeof(Affinity));
}
} // namespace

namespace ZorvTerrainTests
{
TArray<FZorvVoxelMaterialInfo> MakeTestPalette()
{
    struct FRow
    {
        float Hardness;
        uint8 MaterialClass;
        int32 MinToolTier;
    };
    // Row order is the material index: strata use rows 1 to 3, deep ground row 4 and the vein row
    // 5. Row 4 asks for tool tier 2, above the tier 1 that MakeToolDigOp gives.
    static constexpr FRow Rows[] = {{10, 0, 0}, {5, 0, 0}, {15, 1, 0}, {40, 2, 0}, {70, 3, 2}, {30, 2, 0}};
    TArray<FZorvVoxelMaterialInfo> Palette;
    for (const FRow& Row : Rows)
    {
        FZorvVoxelMaterialInfo Info;
        Info.Hardness = Row.Hardness;
        Info.MaterialClass = Row.MaterialClass;
        Info.MinToolTier = Row.MinToolTier;
        Palette.push_back(Info);
    }
    return Palette;
}

FZorvTerrainConfig MakeTestConfig()
{
    FZorvTerrainConfig Config;
    Config.Seed = 4242;
    // At 25 cm a voxel the site spans -1600 to 1600 cm across and -2400 to 800 cm in height, which
    // leaves room for the spheres of MakeRandomOps.
    Config.SiteMinVoxel = FIntVector(-64, -64, -96);
    Config.SiteMaxVoxel = FIntVector(64, 64, 32);
    Config.Strata = {{1, 1.0f, 1000.0f}, {2, 4.0f, 1000.0f}, {3, 12.0f, 1000.0f}};
    Config.DeepMaterial = 4;
    FZorvVein Vein;
    Vein.PaletteIndex = 5;
    Vein.MinDepthM = 3.0f;
    Vein.MaxDepthM = 30.0f;
    Vein.ScaleM = 4.0f;
    Vein.Threshold = 0.7f;
    Vein.SeedOffset = 1;
    Vein.Flatten = 1.0f;
    Vein.Elongate = 1.0f;
    Config.Veins = {Vein};
    return Config;
}

FZorvTerrainConfig MakeFlatTestConfig(bool bRock)
{
    FZorvTerrainConfig Config = MakeTestConfig();
    Config.FlatArea = FBox2D(FVector2D(-1000, -1000), FVector2D(1000, 1000));
    Config.FlatBlendCm = 200.0f;
    if (bRock)
    {
        // One stratum of row 3, hardness 40, replaces the soil layers; the deep material and the
        // vein stay.
        Config.Strata = {{3, 12.0f, 1000.0f}};
    }
    return Config;
}

TUniquePtr<FZorvVoxelWorld> MakeWorld(const FZorvTerrainConfig& Config)
{
    return std::make_unique<FZorvVoxelWorld>(Config, MakeTestPalette());
}

FZorvOp MakeScoopOp(const FVector& Point, uint8 Yaw, bool bStrong)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Shape = EZorvOpShape::Ellipsoid;
    // Sinking the centre 4 cm makes the 16 cm half height reach 20 cm below Point and 12 cm above
    // it.
    Op.Center = FVector(Point.X, Point.Y, Point.Z - 4.0);
    Op.HalfExtents = FVector(23, 20, 16);
    Op.Yaw = Yaw;
    Op.NoiseCm = 7;
    Op.Strength = 254.0f;
    if (bStrong)
    {
        Op.Power = 200.0f;
        Op.Tier = 9;
        SetAffinity(Op, 100, 100, 100, 100, 100);
    }
    else
    {
        Op.Power = 18.0f;
        Op.Tier = 0;
        SetAffinity(Op, 160, 80, 15, 5, 0);
    }
    return Op;
}

FZorvOp MakeRakeOp(const FVector& Point)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Smooth;
    Op.Shape = EZorvOpShape::Ellipsoid;
    Op.Center = Point;
    Op.HalfExtents = FVector(50, 50, 40);
    Op.Strength = 32.0f;
    Op.Power = 20.0f;
    Op.Tier = 0;
    // Loose ground gets 150 and rock 8, part of the contrast the smoothing test's rock checks lean
    // on.
    SetAffinity(Op, 150, 90, 8, 4, 0);
    return Op;
}

FZorvOp MakeThumpOp(const FVector& Point, float HalfSizeCm, uint8 Yaw)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Flatten;
    Op.Shape = EZorvOpShape::Box;
    Op.Center = Point;
    Op.HalfExtents = FVector(HalfSizeCm, HalfSizeCm, 60);
    Op.Yaw = Yaw;
    Op.Strength = 48.0f;
    Op.Power = 40.0f;
    Op.Tier = 2;
    SetAffinity(Op, 150, 120, 5, 2, 0);
    return Op;
}

FZorvOp MakeToolDigOp(const FVector& Point, float RadiusCm, float Power)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Shape = EZorvOpShape::Sphere;
    Op.Center = Point;
    Op.Radius = RadiusCm;
    Op.Strength = 48.0f;
    Op.Power = Power;
    Op.Tier = 1;
    SetAffinity(Op, 100, 100, 100, 100, 100);
    return Op;
}

TArray<FZorvOp> MakeRandomOps(int32 Count, int32 Seed)
{
    FRandomStream Stream(Seed);
    TArray<FZorvOp> Ops;
    // A negative Count would turn into a huge size_t; held to zero, it yields an empty list.
    Ops.reserve(size_t(std::max(Count, 0)));
    for (int32 I = 0; I < Count; ++I)
    {
        // Each op takes six draws, so a shorter list is the start of a longer one with the same
        // seed.
        FZorvOp Op;
        // The draw order is part of the fixture: every peer and every run sees the same edits.
        Op.Power = 10.0f + 80.0f * Stream.GetFraction();
        Op.Radius = 20.0f + 70.0f * Stream.GetFraction();
        const double Z = 700.0 * Stream.GetFraction() - 600.0;
        const double Y = 2400.0 * Stream.GetFraction() - 1200.0;
        const double X = 2400.0 * Stream.GetFraction() - 1200.0;
        Op.Center = FVector(X, Y, Z);
        Op.Mode = Stream.GetFraction() < 0.15f ? EZorvOpMode::Add : EZorvOpMode::Subtract;
        Op.Shape = EZorvOpShape::Sphere;
        Op.Strength = 48.0f;
        Op.Tier = 1;
        SetAffinity(Op, 100, 100, 100, 100, 100);
        Ops.push_back(Op);
    }
    return Ops;
}

void ScatterScoops(FZorvVoxelWorld& World, const FVector& Point, float RadiusCm, int32 Count, int32 Seed,
                   bool bStrong)
{
    FRandomStream Stream(Seed);
    for (int32 I = 0; I < Count; ++I)
    {
        const float Angle = UE_TWO_PI * Stream.GetFraction();
        // The square root spreads scoops evenly over the disc's area: a draw of 0.25 gives half
        // the radius, which encloses a quarter of the area.
        const float Distance = std::sqrt(Stream.GetFraction()) * RadiusCm;
        const uint8 Yaw = uint8(std::trunc(256.0f * Stream.GetFraction()));
        const FVector At(Point.X + std::cos(Angle) * Distance, Point.Y + std::sin(Angle) * Distance, Point.Z);
        World.ApplyOp(MakeScoopOp(At, Yaw, bStrong));
    }
}

float MeasureRoughness(const FZorvVoxelWorld& World, const FVector& Point)
{
    float MeanHeightCm = 0.0f;
    float RoughnessCm = 0.0f;
    World.SampleSurfaceDisc(Point, 45.0f, 150.0f, MeanHeightCm, RoughnessCm);
    return RoughnessCm;
}

double MeasureLitres(const FZorvVoxelWorld& World, const FVector& Point, float RadiusCm)
{
    FZorvLitresByMaterial Litres;
    World.MeasureLitresInSphere(Point, RadiusCm, Litres);
    return Litres.Sum();
}

// Records an error on Test only on a mismatch; the result lets the caller stop early.
bool TestHashEqual(FAutomationTestBase& Test, const FString& What, uint32 Actual, uint32 Expected)
{
    if (Actual == Expected)
    {
        return true;
    }
    Test.AddErrorf("%s: The two values are not equal.", What.c_str());
    return false;
}
} // namespace ZorvTerrainTests
