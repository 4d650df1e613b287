// Hardness and tool tiers decide what each tool can dig: a shovel flies through soil, crawls
// through rock and cannot touch granite; a drill can. A dig also removes what its shape holds.

#include "Engine/Automation/AutomationTest.h"
#include "ZorvTerrain/Public/Tests/ZorvTerrainTests.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <cmath>

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FZorvTerrainHardnessTest, "Zorvane.Terrain.HardnessGatesTools",
                                 EAutomationTestFlags::EditorContext | EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter)

bool FZorvTerrainHardnessTest::RunTest(const FString& Parameters)
{
    (void)Parameters;
    using namespace ZorvTerrainTests;
    const TArray<FZorvVoxelMaterialInfo> Palette = MakeTestPalette();

    // Shovel and Drill are never applied to a world; they only carry the tool values that
    // RemovalRate weighs against a palette entry.
    FZorvOp Shovel;
    Shovel.Strength = 48.0f;
    Shovel.Power = 20.0f;
    Shovel.Tier = 0;
    const uint8 ShovelAffinity[5] = {150, 100, 30, 10, 100};
    for (int32 I = 0; I < 5; ++I)
    {
        Shovel.AffinityQ[I] = ShovelAffinity[I];
    }
    TestTrue(TEXT("Shovel fast in soil"), Shovel.RemovalRate(Palette[1]) > 0.8f);
    const float RockRate = Shovel.RemovalRate(Palette[3]);
    // The lower bound matters as much as the upper: rock must be slow for a shovel but not
    // blocked, unlike granite below, where the rate has to be zero.
    TestTrue(TEXT("Shovel slow in rock"), RockRate > 0.0f && RockRate < 0.15f);
    TestEqual(TEXT("Shovel cannot touch granite (tier gate)"), Shovel.RemovalRate(Palette[4]), 0.0f, 0.0001);

    FZorvOp Drill;
    Drill.Strength = 48.0f;
    Drill.Power = 60.0f;
    Drill.Tier = 2;
    TestTrue(TEXT("Drill works on granite"), Drill.RemovalRate(Palette[4]) > 0.2f);

    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    FZorvOp Dig = MakeToolDigOp(FVector(0, 0, -300), 100.0f, 100.0f);
    // The volume is measured after a single op, so that op has to be strong enough to clear the
    // sphere in one go.
    Dig.Strength = 254.0f;
    const FZorvOpResult Result = World->ApplyOp(Dig);
    // Volume of a sphere of radius 1 m: 4/3 x pi = 4.18879 cubic metres, or 4188.79 L. The allowed
    // error of 628.32 L is 15% of that, so about 3560 to 4817 L passes.
    const double SphereLitres = 4188.79;
    AddInfof("1 m sphere removed %.0f L (expected ~%.0f)", Result.TotalLitres, SphereLitres);
    TestTrue(TEXT("Removed volume within 15% of sphere"), std::fabs(Result.TotalLitres - SphereLitres) < 628.32);
    return true;
}
