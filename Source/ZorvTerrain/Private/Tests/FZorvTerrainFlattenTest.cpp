// The compactor makes a level pad: it cuts the mound above the pad, fills the hollows below it
// only from what it cut, and hands the excess back as spoil, so ground plus spoil is conserved.
// It fills nothing from thin air and hardly dents rock.

#include "Engine/Automation/AutomationTest.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FZorvTerrainFlattenTest, "Zorvane.Terrain.Groundwork.FlattenMakesLevelPad",
                                 EAutomationTestFlags::EditorContext | EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter)

namespace
{
// Builds a strong sphere fill of 45 cm radius centred on Point itself, so with Point at ground
// level about half of it stands above the ground as a mound and the rest overlaps what is already
// there.
FZorvOp MakeMoundOp(const FVector& Point, uint8 FillMaterial)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Add;
    Op.Shape = EZorvOpShape::Sphere;
    Op.Center = Point;
    Op.Radius = 45.0f;
    Op.Strength = 254.0f;
    Op.Power = 40.0f;
    Op.Tier = 1;
    Op.FillMaterial = FillMaterial;
    return Op;
}
} // namespace

bool FZorvTerrainFlattenTest::RunTest(const FString& Parameters)
{
    (void)Parameters;
    using namespace ZorvTerrainTests;
    const FVector Pad(-300, 250, 0);
    // One op serves all three worlds below, so differences in cut, fill and blocking come from the
    // ground and not from the tool.
    const FZorvOp Thump = MakeThumpOp(Pad, 75.0f, 0);

    // A soil mound with a few scoops taken out beside it.
    TUniquePtr<FZorvVoxelWorld> Soil = MakeWorld(MakeFlatTestConfig());
    // The mound sits 25 cm to one side of the pad centre and the scoops are scattered around a
    // point 30 cm to the other side, so a thump finds both material to cut and hollows to fill.
    Soil->ApplyOp(MakeMoundOp(FVector(-325, 250, 0), 1));
    ScatterScoops(*Soil, FVector(-270, 250, 0), 18.0f, 6, 11, false);
    const float R0 = MeasureRoughness(*Soil, Pad);
    // Taken after the mound and scoops but before the first thump. V1 must use the same centre and
    // 220 cm radius, or the conservation check would compare different regions.
    const double V0 = MeasureLitres(*Soil, Pad, 220.0f);
    double CutSum = 0.0;
    double FillSum = 0.0;
    double SpoilSum = 0.0;
    bool bOverfilled = false;
    for (int32 I = 0; I < 12; ++I)
    {
        const FZorvOpResult Result = Soil->ApplyOp(Thump);
        // Spoil is what was cut and not used as fill: a thump that cuts 10 L and fills 4 L must
        // report 6 L, split over the materials.
        TestTrue(TEXT("Spoil by material adds up to the excess"),
                 std::fabs(Result.LitresByMaterial.Sum() - (Result.CutLitres - Result.FillLitres)) < 1e-6);
        TestTrue(TEXT("The spoil is its materials' sum"), std::fabs(Result.TotalLitres - Result.LitresByMaterial.Sum()) < 1e-9);
        CutSum += Result.CutLitres;
        FillSum += Result.FillLitres;
        SpoilSum += Result.TotalLitres;
        // Latched per thump, because one overfilling thump could be hidden in the sums by later
        // ones that mostly cut.
        bOverfilled = bOverfilled || Result.FillLitres > Result.CutLitres + 1e-9;
    }

    // Survey the pad column by column.
    int32 Columns = 0;
    float WorstCm = 0.0f;
    // Columns stand 25 cm apart, so a pad at (-300, 250) gives X from -14 to -10 and Y from 8 to
    // 12. The margin of two columns covers the 45 cm radius tested below.
    const int32 MinX = int32(std::floor(Pad.X / 25.0)) - 2;
    const int32 MaxX = int32(std::ceil(Pad.X / 25.0)) + 2;
    const int32 MinY = int32(std::floor(Pad.Y / 25.0)) - 2;
    const int32 MaxY = int32(std::ceil(Pad.Y / 25.0)) + 2;
    for (int32 Y = MinY; Y <= MaxY; ++Y)
    {
        for (int32 X = MinX; X <= MaxX; ++X)
        {
            const double Dx = 25.0 * X - Pad.X;
            const double Dy = 25.0 * Y - Pad.Y;
            // Of the 25 columns in the square, the centre, its four neighbours at 25 cm and the
            // four diagonals at about 35.4 cm pass. The next ones out, at 50 cm, do not, which
            // leaves 9.
            if (std::sqrt(Dx * Dx + Dy * Dy) > 45.0)
            {
                continue;
            }
            float HeightCm = 0.0f;
            // A column with no surface in the searched span is left uncounted, so it shows up as a
            // shortfall in Columns. The pad plane is at height 0, so the absolute height is the
            // error itself.
            if (Soil->FindSurfaceBelow(X, Y, 8, -8, HeightCm))
            {
                ++Columns;
                WorstCm = std::max(WorstCm, std::fabs(HeightCm));
            }
        }
    }
    const float R1 = MeasureRoughness(*Soil, Pad);
    const double V1 = MeasureLitres(*Soil, Pad, 220.0f);
    AddInfof("Pad: roughness %.2f -> %.2f cm, worst column %.2f cm off the plane (%d columns); cut %.1f L, filled "
             "%.1f L, spoil %.1f L; volume %.1f -> %.1f L (+ spoil %.1f)",
             R0, R1, WorstCm, Columns, CutSum, FillSum, SpoilSum, V0, V1, SpoilSum);
    TestTrue(TEXT("The patch is rough to start with"), R0 > 5.0f);
    // All 9 columns inside the radius must have been found, otherwise WorstCm could look good
    // simply because bad columns were skipped.
    TestTrue(TEXT("Columns measured"), Columns >= 9);
    TestTrue(TEXT("Level pad within +/- 3 cm"), WorstCm <= 3.0f);
    TestFalse(TEXT("No thump fills more than it cut"), bOverfilled);
    TestTrue(TEXT("Excess cut comes back as spoil"), SpoilSum > 10.0);
    // The tolerance scales with the region: for 10000 L before, ground plus spoil may differ by
    // less than 50 L.
    TestTrue(TEXT("Volume conserved: ground + spoil = before (0.5%)"), std::fabs(V1 + SpoilSum - V0) < 0.005 * V0);

    // Holes alone: nothing to cut, so nothing may be filled.
    TUniquePtr<FZorvVoxelWorld> Holes = MakeWorld(MakeFlatTestConfig());
    ScatterScoops(*Holes, Pad, 40.0f, 10, 3, false);
    const double HolesBefore = MeasureLitres(*Holes, Pad, 220.0f);
    double HolesFill = 0.0;
    for (int32 I = 0; I < 4; ++I)
    {
        HolesFill += Holes->ApplyOp(Thump).FillLitres;
    }
    const double HolesAfter = MeasureLitres(*Holes, Pad, 220.0f);
    AddInfof("Holes only: filled %.3f L, volume %.1f -> %.1f L", HolesFill, HolesBefore, HolesAfter);
    TestTrue(TEXT("Holes are not filled from nothing"), HolesFill < 1e-6);
    // Fill alone could be reported wrongly, so the ground is measured as well, and this time no
    // spoil has to be added back.
    TestTrue(TEXT("Holes-only volume unchanged"), std::fabs(HolesAfter - HolesBefore) < 0.01);

    // A rock mound on rock.
    TUniquePtr<FZorvVoxelWorld> Rock = MakeWorld(MakeFlatTestConfig(true));
    Rock->ApplyOp(MakeMoundOp(Pad, 3));
    double RockCut = 0.0;
    // Overwritten by each thump, so the blocking check at the end looks at the fourth one only.
    FZorvOpResult Last;
    for (int32 I = 0; I < 4; ++I)
    {
        Last = Rock->ApplyOp(Thump);
        RockCut += Last.CutLitres;
    }
    AddInfof("Rock mound: 4 thumps cut %.1f L (soil run cut %.1f L in 12), blocked %d by material %d", RockCut, CutSum,
             int32(Last.bBlocked), int32(Last.BlockedMaterial));
    // The limit is relative to the soil run: if soil gave 100 L over its 12 thumps, rock must give
    // less than 5 L over these 4.
    TestTrue(TEXT("Rock barely compacts"), RockCut < 0.05 * CutSum);
    TestTrue(TEXT("A thump on rock says rock blocked it"), Last.bBlocked && Last.BlockedMaterial == 3);
    return true;
}
