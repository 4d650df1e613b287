// The rake moves earth from bumps into hollows: a scooped patch of soil gets much smoother with
// no earth made or lost, level ground is left alone, and rock hardly gives way.

#include "Engine/Automation/AutomationTest.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <algorithm>
#include <cmath>

// Runs the rake over three fresh worlds and compares what each pull reports with what the ground
// shows afterwards. Scooped soil comes first: roughness and volume are measured, eight pulls
// applied, and both measured again. Untouched level ground then gets one pull. Scooped rock comes
// last, with the soil run's scoop seed and pull points, and is judged against the soil's total
// cut, so the soil part must run before it.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FZorvTerrainSmoothTest, "Zorvane.Terrain.Groundwork.SmoothRakesFlat",
                                 EAutomationTestFlags::EditorContext | EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter)

namespace
{
// Where the i-th of a run of rake pulls lands around the patch: a small wander, as a player's.
FVector PullPoint(int32 I)
{
    const float Fi = float(I);
    // Each axis swings at most 15 cm at its own rate, so the pulls overlap without landing on one
    // spot; pull 0 lands at (400, 315).
    return FVector(400.0f + 15.0f * std::sin(1.3f * Fi), 300.0f + 15.0f * std::cos(0.9f * Fi), 0.0f);
}
} // namespace

bool FZorvTerrainSmoothTest::RunTest(const FString& Parameters)
{
    (void)Parameters;
    using namespace ZorvTerrainTests;
    const FVector Patch(400, 300, 0);

    TUniquePtr<FZorvVoxelWorld> Soil = MakeWorld(MakeFlatTestConfig());
    ScatterScoops(*Soil, Patch, 45.0f, 15, 5, false);
    const float R0 = MeasureRoughness(*Soil, Patch);
    // The sphere holds every pull whole: a rake centre strays at most about 21 cm from Patch and
    // reaches 50 cm further, so earth it shifts still counts in V1.
    const double V0 = MeasureLitres(*Soil, Patch, 200.0f);
    double CutSum = 0.0;
    double FillSum = 0.0;
    double WorstImbalance = 0.0;
    bool bOverfilled = false;
    for (int32 I = 0; I < 8; ++I)
    {
        const FZorvOpResult Result = Soil->ApplyOp(MakeRakeOp(PullPoint(I)));
        TestTrue(TEXT("A rake makes no spoil"), std::fabs(Result.TotalLitres) < 0.0001);
        TestTrue(TEXT("A rake hands back no material"), Result.LitresByMaterial.IsEmpty());
        CutSum += Result.CutLitres;
        FillSum += Result.FillLitres;
        // The worst single pull is kept because a surplus in one pull and a shortfall in another
        // would cancel in the sums.
        WorstImbalance = std::max(WorstImbalance, std::fabs(Result.CutLitres - Result.FillLitres));
        bOverfilled = bOverfilled || Result.FillLitres > Result.CutLitres + 1e-9;
    }
    const float R1 = MeasureRoughness(*Soil, Patch);
    const double V1 = MeasureLitres(*Soil, Patch, 200.0f);
    AddInfof("Soil roughness %.2f -> %.2f cm; moved %.1f L (cut) / %.1f L (filled), worst pull imbalance %.3f L; "
             "volume %.1f -> %.1f L",
             R0, R1, CutSum, FillSum, WorstImbalance, V0, V1);
    // Guards the next check, which would prove little on ground that was never rough.
    TestTrue(TEXT("The dug patch is rough to start with"), R0 > 3.0f);
    TestTrue(TEXT("Raking cuts the roughness by more than half"), R1 < 0.5f * R0);
    TestTrue(TEXT("Raking moved earth"), CutSum > 5.0);
    TestFalse(TEXT("No pull fills more than it cuts"), bOverfilled);
    TestTrue(TEXT("Each pull is balanced within 1 L"), WorstImbalance < 1.0);
    TestTrue(TEXT("Volume conserved within 0.5%"), std::fabs(V1 - V0) < 0.005 * V0);

    TUniquePtr<FZorvVoxelWorld> Level = MakeWorld(MakeFlatTestConfig());
    const FZorvOpResult LevelResult = Level->ApplyOp(MakeRakeOp(FVector(-400, -400, 0)));
    TestEqual(TEXT("Raking level ground changes nothing"), Level->CountModifiedChunks(), 0);
    // Adding the two catches a balanced move, which a difference would hide.
    TestEqual(TEXT("Raking level ground moves nothing"), LevelResult.CutLitres + LevelResult.FillLitres, 0.0, 0.0001);
    TestTrue(TEXT("Raking level ground changes no chunk"), LevelResult.ChangedChunks.empty());
    TestFalse(TEXT("Raking level ground is not blocked"), LevelResult.bBlocked);

    TUniquePtr<FZorvVoxelWorld> Rock = MakeWorld(MakeFlatTestConfig(true));
    ScatterScoops(*Rock, Patch, 45.0f, 15, 5, true);
    const float RockBefore = MeasureRoughness(*Rock, Patch);
    double RockCutSum = 0.0;
    for (int32 I = 0; I < 8; ++I)
    {
        RockCutSum += Rock->ApplyOp(MakeRakeOp(PullPoint(I))).CutLitres;
    }
    const float RockAfter = MeasureRoughness(*Rock, Patch);
    AddInfof("Rock roughness %.2f -> %.2f cm, moved %.1f L", RockBefore, RockAfter, RockCutSum);
    TestTrue(TEXT("Rock barely smooths (roughness drops < 20%)"), RockAfter > 0.8f * RockBefore);
    // With 40 L cut from soil, rock must yield under 10 L.
    TestTrue(TEXT("Rock moves far less than soil"), RockCutSum < 0.25 * CutSum);
    return true;
}
