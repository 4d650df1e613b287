#include "RenderTestUtil.h"

#include "Engine/Image/ImageUtils.h"
#include "Engine/Render/RenderDistanceFade.h"

#include <algorithm>
#include <cmath>

namespace
{
TEST(RenderDistanceFade, OpacityFallsEvenlyOverTheBand)
{
    struct FCase
    {
        float Start, End, Distance, Want;
    };
    const FCase Cases[] = {
        {3200, 5200, 0, 1},       {3200, 5200, 3200, 1},    {3200, 5200, 4200, 0.5f}, {3200, 5200, 4700, 0.25f},
        {3200, 5200, 5200, 0},    {3200, 5200, 90000, 0},   {2500, 2500, 2499, 1},    {2500, 2500, 2500, 0},
        {0, 0, 1e9f, 1},          {0, 1000, 250, 0.75f},    {3200, 5200, std::nanf(""), 0},
    };
    for (const FCase& Case : Cases)
    {
        const FRenderDistanceFade Fade{Case.Start, Case.End};
        EXPECT_FLOAT_EQ(Fade.Opacity(Case.Distance), Case.Want) << Case.Start << ".." << Case.End << " at " << Case.Distance;
    }
    EXPECT_FALSE((FRenderDistanceFade{}).IsSet());
    EXPECT_FLOAT_EQ((FRenderDistanceFade{3200, 5200}).MidpointCm(), 4200.f);
}

TEST(RenderDistanceFade, TheTileTakesEveryStepOnceAndThinsEvenly)
{
    // The thresholds are each of (k + 0.5) / 16 once, row by row as the ordered dither ranks them.
    const float Want[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    for (int32 I = 0; I < 16; ++I)
    {
        EXPECT_FLOAT_EQ(FRenderDistanceFade::Thresholds[I], (Want[I] + 0.5f) / 16.f) << I;
        EXPECT_FLOAT_EQ(FRenderDistanceFade::Threshold(I % 4 - 8, I / 4 + 12), FRenderDistanceFade::Thresholds[I]) << "the tile repeats";
    }
    // A band k / 16 of the way out keeps 16 - k pixels of every tile.
    const FRenderDistanceFade Fade{1000, 2600};
    for (int32 K = 0; K <= 16; ++K)
    {
        int32 Kept = 0;
        for (int32 Y = 0; Y < 4; ++Y)
        {
            for (int32 X = 0; X < 4; ++X)
            {
                Kept += Fade.Keeps(1000.f + 100.f * float(K), X + 40, Y + 20) ? 1 : 0;
            }
        }
        EXPECT_EQ(Kept, 16 - K) << K;
    }
    // Halfway, the kept pixels are a checkerboard: no two side by side.
    for (int32 Y = 0; Y < 4; ++Y)
    {
        for (int32 X = 0; X < 4; ++X)
        {
            EXPECT_EQ(Fade.Keeps(1800.f, X, Y), (X + Y) % 2 == 0) << X << "," << Y;
        }
    }
}

// The mean brightness of the middle 16 x 16 pixels (every place of the tile 16 times).
double MiddleBrightness(const FImage& Frame)
{
    double Sum = 0;
    for (int32 Y = 82; Y < 98; ++Y)
    {
        for (int32 X = 152; X < 168; ++X)
        {
            const uint8* P = Frame.At(X, Y);
            Sum += P[0] + P[1] + P[2];
        }
    }
    return Sum / 256.0;
}

TEST(RenderDistanceFade, AFadingSurfaceThinsOutOnScreenAsTheTableSays)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    auto Mat = std::make_shared<FRenderMaterial>("M_TestUnlit", EMaterialShader::Unlit);
    // A white quad straight ahead DistanceCm from the camera, as wide on screen at every distance.
    const auto Frame = [&](float DistanceCm, const FRenderDistanceFade& Fade, int32& OutTriangles) {
        FRenderScene Scene = RenderTest::DarkScene();
        FRenderPrimitive P;
        P.Mesh = RenderTest::MakeQuadFacingMinusX(0.3f * DistanceCm, {1, 1, 1, 1});
        P.Materials = {Mat};
        P.LocalToWorld = FRenderMatrix::Translation({DistanceCm - 500.f, 0, 0});
        P.Fade = Fade;
        Scene.Primitives.push_back(P);
        Renderer->RenderFrame(Scene, nullptr);
        OutTriangles = Renderer->GetLastFrameStats().TrianglesDrawn;
        return MiddleBrightness(*Renderer->ReadLastFrame());
    };
    int32 Triangles = 0;
    const double Whole = Frame(2000, FRenderDistanceFade{}, Triangles);
    ASSERT_GT(Whole, 300.0);
    const FRenderDistanceFade Fade{1000, 3000};
    struct FCase
    {
        float Distance;
        double Share;
    };
    for (const FCase& Case : {FCase{800, 1.0}, FCase{1000, 1.0}, FCase{2000, 0.5}, FCase{2500, 0.25}, FCase{1500, 0.75}})
    {
        const double Seen = Frame(Case.Distance, Fade, Triangles);
        EXPECT_NEAR(Seen / Whole, Case.Share, 0.06) << Case.Distance;
        EXPECT_EQ(Triangles, 2) << Case.Distance;
    }
    // Beyond the end no pixel is left, and once its bounds lie beyond the end it is not even
    // drawn; without a fade the same quad there is whole.
    EXPECT_LT(Frame(3200, Fade, Triangles), 1.0);
    Frame(5000, Fade, Triangles);
    EXPECT_EQ(Triangles, 0);
    EXPECT_NEAR(Frame(3200, FRenderDistanceFade{}, Triangles) / Whole, 1.0, 0.01);
}
} // namespace
