/*
 * Pins the numbers behind the quality levels and the window size chosen for a software start. Both
 * tests walk a table of inputs and expected results, so a deliberate change to a level's costs has
 * to be made in its rows here too. Each row is traced by its input, which names the failing case.
 */
#include "Engine/Render/RenderQuality.h"

#include <gtest/gtest.h>

TEST(RenderQuality, EachLevelHasItsOwnCostsAndOutsideLevelsTakeTheNearest)
{
    struct FRow
    {
        // Asked is the level passed in and Level the one expected back; they differ only in the
        // rows that lie outside 0 to 3.
        int32 Asked, Level;
        float ScenePercentage;
        int32 ShadowMapSize, MaxLocalLights;
        float ShadowShare, ViewShare;
        bool bCheap, bSmooth;
        float LodShare, MinPixels;
        int32 Cascades;
        float SunStepDeg;
        bool bCoarse;
        float GroundLodShare, GroundFarLodShare;
        bool bCoarsest;
    };
    // The rows for -4 and 9 repeat the costs of levels 0 and 3, which shows that the whole set is
    // clamped and not just the level number. Levels 2 and 3 share all the values listed here.
    const FRow Rows[] = {
        {-4, 0, 50.f, 1024, 8, 0.6f, 0.4f, true, false, 1.f, 2.f, 1, 0.5f, true, 0.3f, 0.3f, true},
        {0, 0, 50.f, 1024, 8, 0.6f, 0.4f, true, false, 1.f, 2.f, 1, 0.5f, true, 0.3f, 0.3f, true},
        {1, 1, 75.f, 1024, 12, 0.8f, 0.8f, true, false, 2.f, 1.f, 2, 0.25f, true, 1.f, 0.f, false},
        {2, 2, 100.f, 2048, 16, 1.f, 1.f, false, true, 0.f, 0.f, 2, 0.f, false, 1.f, 0.f, false},
        {3, 3, 100.f, 2048, 16, 1.f, 1.f, false, true, 0.f, 0.f, 2, 0.f, false, 1.f, 0.f, false},
        {9, 3, 100.f, 2048, 16, 1.f, 1.f, false, true, 0.f, 0.f, 2, 0.f, false, 1.f, 0.f, false},
    };
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(Row.Asked);
        const FRenderQuality Q = FRenderQuality::ForLevel(Row.Asked);
        EXPECT_EQ(Q.Level, Row.Level);
        EXPECT_FLOAT_EQ(Q.ScenePercentage, Row.ScenePercentage);
        EXPECT_EQ(Q.ShadowMapSize, Row.ShadowMapSize);
        EXPECT_EQ(Q.MaxLocalLights, Row.MaxLocalLights);
        EXPECT_FLOAT_EQ(Q.ShadowDistanceShare, Row.ShadowShare);
        EXPECT_FLOAT_EQ(Q.ViewDistanceShare, Row.ViewShare);
        EXPECT_EQ(Q.bCheapShading, Row.bCheap);
        EXPECT_EQ(Q.bSmoothEdges, Row.bSmooth);
        EXPECT_FLOAT_EQ(Q.InstanceLodShare, Row.LodShare);
        EXPECT_FLOAT_EQ(Q.MinScreenPixels, Row.MinPixels);
        EXPECT_EQ(Q.ShadowCascades, Row.Cascades);
        EXPECT_FLOAT_EQ(Q.ShadowSunStepDeg, Row.SunStepDeg);
        EXPECT_EQ(Q.bCoarseScenery, Row.bCoarse);
        EXPECT_FLOAT_EQ(Q.GroundLodShare, Row.GroundLodShare);
        EXPECT_FLOAT_EQ(Q.GroundFarLodShare, Row.GroundFarLodShare);
        EXPECT_EQ(Q.bCoarsestScenery, Row.bCoarsest);
    }
}

// A software first launch opens 1280 x 720, or the largest 16:9 window a smaller desktop holds.
TEST(RenderQuality, SoftwareStartFitsTheDesktopAt16By9)
{
    struct FRow
    {
        FIntPoint Desktop, Start;
    };
    // The narrower limit decides: 1024 x 768 is bound by its width, 1024 * 9 / 16 = 576, and 1280
    // x 600 by its height, 600 * 16 / 9 = 1066.7, cut to 1066. A desktop with a zero side, even
    // just one, gives the full 1280 x 720.
    const FRow Rows[] = {
        {{1920, 1080}, {1280, 720}}, {{1280, 720}, {1280, 720}}, {{5120, 2880}, {1280, 720}}, {{1024, 768}, {1024, 576}},
        {{1280, 600}, {1066, 600}},  {{800, 600}, {800, 450}},   {{0, 0}, {1280, 720}},       {{1024, 0}, {1280, 720}},
    };
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(testing::Message() << Row.Desktop.X << "x" << Row.Desktop.Y);
        EXPECT_EQ(FRenderQuality::SoftwareStartSize(Row.Desktop), Row.Start);
    }
}
