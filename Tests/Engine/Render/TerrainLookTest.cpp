// The ground as the terrain material draws it: rolling hills of two look materials under the
// site's sun and sky, seen low over the ground so that slopes lean away from the camera near
// the horizon, where black specks used to show.

#include "OffscreenTestRenderer.h"
#include "RenderTestUtil.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Image/ImageUtils.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/TerrainDetailTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
float HillHeight(float X, float Y)
{
    return 260.0f * std::sin(X * 0.0031f) * std::cos(Y * 0.0043f) + 70.0f * std::sin(X * 0.021f + Y * 0.013f);
}

// A 60 x 60 m height field in 50 cm steps; the lower ground wears look slot 0, the higher slot 1.
TSharedPtr<FRenderMesh> MakeHills()
{
    FRenderMeshSection S;
    constexpr int32 Quads = 120;
    constexpr float Step = 50.0f;
    for (int32 J = 0; J <= Quads; ++J)
    {
        for (int32 I = 0; I <= Quads; ++I)
        {
            const float X = float(I) * Step, Y = float(J) * Step - 3000.0f;
            const float H = HillHeight(X, Y);
            const float DX = HillHeight(X + 1, Y) - H, DY = HillHeight(X, Y + 1) - H;
            S.Positions.push_back({X, Y, H});
            S.Normals.push_back(FRenderVec3{-DX, -DY, 1}.Normalized());
            const float High = std::clamp((H + 100.0f) / 300.0f, 0.0f, 1.0f);
            S.Colors.push_back({1.0f - High, High, 0, 0});
            S.UV[1].push_back({0.0f, I > 50 && I < 60 ? 1.0f : 0.0f}); // a band of fresh cut
        }
    }
    const uint32 Row = uint32(Quads + 1);
    for (int32 J = 0; J < Quads; ++J)
    {
        for (int32 I = 0; I < Quads; ++I)
        {
            const uint32 A = uint32(J) * Row + uint32(I);
            // Wound as the ground mesher winds its faces (clockwise seen from above).
            S.Triangles.insert(S.Triangles.end(), {A, A + Row + 1, A + 1, A, A + Row, A + Row + 1});
        }
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

// Palette: entry 1 brown soil, entry 2 grey rock; row 1 holds their look kinds.
TSharedPtr<FRenderMaterial> MakeGroundMaterial()
{
    FImage Palette(256, 2);
    const uint8 Soil[3] = {104, 76, 48}, Rock[3] = {150, 140, 140};
    for (int32 C = 0; C < 3; ++C)
    {
        Palette.At(1, 0)[C] = Soil[C];
        Palette.At(2, 0)[C] = Rock[C];
    }
    Palette.At(1, 1)[0] = uint8(85 * int32(ETerrainLook::Soil));
    Palette.At(2, 1)[0] = uint8(85 * int32(ETerrainLook::Rock));
    auto Material = std::make_shared<FRenderMaterial>("M_Terrain", EMaterialShader::Terrain);
    Material->SetScalarParameterValue("Roughness", 0.9f);
    Material->bTwoSided = false;
    Material->SetTextureParameterValue("BaseTexture", std::make_shared<FRenderTexture>(std::move(Palette), false));
    return Material;
}

FRenderScene HillScene()
{
    FRenderScene Scene;
    FRenderPrimitive P;
    P.Mesh = MakeHills();
    P.Materials = {MakeGroundMaterial()};
    P.CustomData[0] = 1;
    P.CustomData[1] = 2;
    P.CustomData[2] = 1;
    P.CustomData[3] = 1;
    Scene.Primitives.push_back(P);
    FGameViewport::SetSiteAtmosphere(Scene);
    Scene.Camera = FRenderCamera::FromRotation({-300, 0, 320}, -4, 0, 90);
    return Scene;
}

int32 CountBlack(const FImage& Frame)
{
    int32 Black = 0;
    for (int32 Y = 0; Y < Frame.Height; ++Y)
    {
        for (int32 X = 0; X < Frame.Width; ++X)
        {
            const uint8* P = Frame.At(X, Y);
            Black += (P[0] < 10 && P[1] < 10 && P[2] < 10) ? 1 : 0;
        }
    }
    return Black;
}
// Pixels far darker than every one of their eight neighbours: specks, not shade (shade and
// shadow edges are darker than some neighbours only).
int32 CountSpecks(const FImage& Frame)
{
    auto Luma = [&Frame](int32 X, int32 Y) {
        const uint8* P = Frame.At(X, Y);
        return 0.3f * P[0] + 0.5f * P[1] + 0.2f * P[2];
    };
    int32 Specks = 0;
    for (int32 Y = 1; Y + 1 < Frame.Height; ++Y)
    {
        for (int32 X = 1; X + 1 < Frame.Width; ++X)
        {
            float Darkest = 1e9f;
            for (int32 J = -1; J <= 1; ++J)
            {
                for (int32 I = -1; I <= 1; ++I)
                {
                    if (I != 0 || J != 0)
                    {
                        Darkest = std::min(Darkest, Luma(X + I, Y + J));
                    }
                }
            }
            Specks += Luma(X, Y) < Darkest * 0.6f ? 1 : 0;
        }
    }
    return Specks;
}
} // namespace

TEST(TerrainLook, HillsSeenLowShowNoBlackSpecks)
{
    // Whatever the edge smoothing, nothing is black; with four samples a pixel not even a
    // lone dark pixel remains (with one sample, crests one pixel thin may still show as thin
    // dark lines, which is edge aliasing, not a speck of wrong light).
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FString Error;
    IRenderer* Multisampled = RenderTest::OffscreenMultisampled(Error);
    ASSERT_NE(Multisampled, nullptr) << Error;
    const FRenderScene Scene = HillScene();
    for (IRenderer* R : {Renderer, Multisampled})
    {
        R->RenderFrame(Scene, nullptr);
        const FImage Frame = *R->ReadLastFrame();
        EXPECT_EQ(CountBlack(Frame), 0);
        // And the picture is ground, not an empty sky: the lower half is mostly brown.
        int32 Ground = 0;
        for (int32 Y = Frame.Height / 2; Y < Frame.Height; ++Y)
        {
            for (int32 X = 0; X < Frame.Width; ++X)
            {
                const uint8* P = Frame.At(X, Y);
                Ground += P[0] > P[2] + 10 ? 1 : 0;
            }
        }
        EXPECT_GT(Ground, Frame.Width * Frame.Height / 4);
        if (R == Multisampled)
        {
            EXPECT_EQ(CountSpecks(Frame), 0);
        }
    }
}

TEST(TerrainLook, DetailPictureIsCentredAndEachKindHasItsOwnGrain)
{
    const FImage& Detail = TerrainDetail::Image();
    ASSERT_EQ(Detail.Width, TerrainDetail::Size);
    ASSERT_EQ(Detail.Height, TerrainDetail::Size);
    double Mean[4] = {}, Var[4] = {}, Cross01 = 0, Cross23 = 0;
    const int32 N = Detail.Width * Detail.Height;
    for (int32 I = 0; I < N; ++I)
    {
        for (int32 C = 0; C < 4; ++C)
        {
            Mean[C] += Detail.Pixels[size_t(I) * 4 + size_t(C)];
        }
    }
    for (double& M : Mean)
    {
        M /= N;
    }
    for (int32 I = 0; I < N; ++I)
    {
        double D[4];
        for (int32 C = 0; C < 4; ++C)
        {
            D[C] = Detail.Pixels[size_t(I) * 4 + size_t(C)] - Mean[C];
            Var[C] += D[C] * D[C];
        }
        Cross01 += D[0] * D[1];
        Cross23 += D[2] * D[3];
    }
    for (int32 C = 0; C < 4; ++C)
    {
        EXPECT_NEAR(Mean[C], 128.0, 1.5) << "channel " << C;
        EXPECT_GT(std::sqrt(Var[C] / N), 8.0) << "channel " << C << " has visible grain";
    }
    // Different kinds do not share one pattern.
    EXPECT_LT(std::fabs(Cross01 / std::sqrt(Var[0] * Var[1])), 0.5);
    EXPECT_LT(std::fabs(Cross23 / std::sqrt(Var[2] * Var[3])), 0.5);
}

TEST(TerrainLook, MaterialsWearTheLookOfTheirClassAndName)
{
    struct FCase
    {
        uint8 Class;
        const char* Name;
        ETerrainLook Look;
    };
    const FCase Cases[] = {{0, "Topsoil", ETerrainLook::Soil}, {0, "Sand", ETerrainLook::Soil},
                           {0, "GravelLens", ETerrainLook::Gravel}, {1, "Clay", ETerrainLook::Clay},
                           {2, "Sandstone", ETerrainLook::Rock}, {3, "Granite", ETerrainLook::Rock},
                           {4, "Crust", ETerrainLook::Rock}};
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(TerrainDetail::LookFor(C.Class, C.Name), C.Look) << C.Name;
    }
}

namespace
{
// RGB of each of the hills view's 8 x 6 blocks of mean colour, rows top to bottom, as they were
// when its look was last approved: the valley's light haze leaves the far hills clearer against
// the sky.
constexpr int32 BlocksX = 8, BlocksY = 6;
const int32 ApprovedHillBlocks[BlocksY][BlocksX][3] = {
    {{192, 206, 220}, {190, 205, 220}, {189, 204, 220}, {188, 203, 219}, {188, 203, 219}, {189, 204, 220}, {190, 205, 220}, {192, 206, 220}},
    {{200, 210, 221}, {199, 210, 221}, {198, 209, 221}, {197, 209, 221}, {197, 209, 221}, {198, 209, 221}, {199, 210, 221}, {200, 210, 221}},
    {{204, 209, 215}, {208, 211, 216}, {204, 206, 211}, {199, 201, 207}, {200, 202, 208}, {206, 208, 213}, {207, 210, 216}, {206, 211, 216}},
    {{115, 103, 98}, {176, 157, 148}, {174, 161, 158}, {175, 165, 165}, {167, 158, 159}, {176, 164, 161}, {182, 166, 159}, {178, 158, 147}},
    {{88, 71, 58}, {141, 111, 87}, {157, 142, 139}, {147, 136, 136}, {165, 152, 150}, {154, 140, 137}, {152, 121, 94}, {161, 129, 102}},
    {{92, 67, 42}, {147, 120, 101}, {159, 142, 136}, {160, 147, 143}, {128, 114, 112}, {154, 136, 129}, {150, 129, 117}, {147, 115, 84}}};

// How far the frame's blocks lie from the approved ones: the worst channel's difference and the
// mean over all of them, with the frame's own blocks as a table to approve anew.
struct FBlockDiff
{
    int32 Worst = 0;
    double Mean = 0;
    FString Table;
};
FBlockDiff CompareHillBlocks(const FImage& Frame)
{
    FBlockDiff Diff;
    double SumDiff = 0;
    for (int32 J = 0; J < BlocksY; ++J)
    {
        for (int32 I = 0; I < BlocksX; ++I)
        {
            double Sum[3] = {};
            const int32 X0 = I * Frame.Width / BlocksX, X1 = (I + 1) * Frame.Width / BlocksX;
            const int32 Y0 = J * Frame.Height / BlocksY, Y1 = (J + 1) * Frame.Height / BlocksY;
            for (int32 Y = Y0; Y < Y1; ++Y)
            {
                for (int32 X = X0; X < X1; ++X)
                {
                    for (int32 C = 0; C < 3; ++C)
                    {
                        Sum[C] += Frame.At(X, Y)[C];
                    }
                }
            }
            Diff.Table += "{";
            for (int32 C = 0; C < 3; ++C)
            {
                const int32 Mean = int32(std::lround(Sum[C] / double((X1 - X0) * (Y1 - Y0))));
                const int32 D = std::abs(Mean - ApprovedHillBlocks[J][I][C]);
                Diff.Worst = std::max(Diff.Worst, D);
                SumDiff += D;
                Diff.Table += std::to_string(Mean) + (C < 2 ? ", " : "}, ");
            }
        }
    }
    Diff.Mean = SumDiff / (BlocksX * BlocksY * 3);
    return Diff;
}
} // namespace

// A tolerant picture comparison: the hills view shrunk to 8 x 6 blocks of mean colour, against
// the blocks it gave when its look was last approved. Small changes (filtering, rounding, a
// driver's last bit) stay within the tolerance; a lost sun, lost grain or wrong fog do not.
TEST(TerrainLook, HillsViewMatchesItsApprovedPictureWithinTolerance)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    Renderer->RenderFrame(HillScene(), nullptr);
    const FBlockDiff Diff = CompareHillBlocks(*Renderer->ReadLastFrame());
    EXPECT_LE(Diff.Worst, 16) << "blocks now: " << Diff.Table;
    EXPECT_LE(Diff.Mean, 4.0) << "blocks now: " << Diff.Table;
}

// LOW's cheap ground (each chunk's palette read once a vertex, the grain from the one side a
// face turns to and from one mip level, shadows at their nearest texel, a quarter of the
// pixels) is the same ground: soil and rock keep their colours block by block.
TEST(TerrainLook, HillsViewAtLowKeepsTheApprovedColoursWithinALooserTolerance)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = HillScene();
    Scene.Quality = 0;
    Renderer->RenderFrame(Scene, nullptr);
    const FBlockDiff Diff = CompareHillBlocks(*Renderer->ReadLastFrame());
    EXPECT_LE(Diff.Worst, 24) << "blocks now: " << Diff.Table;
    EXPECT_LE(Diff.Mean, 6.0) << "blocks now: " << Diff.Table;
}

namespace
{
// A slab of ground (the quad turned to face up, lying at z = 0 over x, y in 0..1500) over a
// green block of ground buried 24 m under it, seen from 6 m above the slab looking down.
FRenderScene SlabOverBuriedGround()
{
    auto Ground = std::make_shared<FRenderMaterial>("M_Terrain", EMaterialShader::Terrain);
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Sky.AmbientIntensity = 1.0f;
    FRenderPrimitive Slab;
    Slab.Mesh = RenderTest::MakeQuadFacingMinusX(1500.0f, {0.5f, 0.4f, 0.3f, 1});
    Slab.Materials = {Ground};
    Slab.LocalToWorld = FRenderMatrix::Translation({750, 750, 0}) * FRenderMatrix::Rotation(90, 0, 0);
    FRenderPrimitive Buried;
    Buried.Mesh = RenderTest::MakeCube({0.2f, 0.8f, 0.2f, 1});
    Buried.Materials = {Ground};
    Buried.LocalToWorld = FRenderMatrix::Translation({750, 750, -2400}) * FRenderMatrix::Scale({2, 2, 2});
    Scene.Primitives = {Slab, Buried};
    Scene.Camera = FRenderCamera::FromRotation({750, 750, 600}, -89, 0, 60);
    return Scene;
}

// Whether the last frame shows the buried block's green where its top lies for Camera.
::testing::AssertionResult BuriedBlockShows(IRenderer& Renderer, const FRenderCamera& Camera)
{
    int32 X = 0, Y = 0;
    RenderTest::ProjectToPixel(Camera, {750, 750, -2300}, 320, 180, X, Y);
    // The frame is kept while its pixel is read: the read hands back a frame of its own.
    const FImage Last = *Renderer.ReadLastFrame();
    const uint8* P = Last.At(X, Y);
    if (P[1] > P[0] + 40)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << X << ", " << Y << ") is " << int(P[0]) << " " << int(P[1]) << " " << int(P[2]);
}
} // namespace

// Ground buried under a slab of ground is left out once a frame has shown it hidden, and comes
// back once the camera goes under the slab.
TEST(TerrainLook, GroundHiddenUnderTheSurfaceIsLeftOutUntilItShows)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = SlabOverBuriedGround();
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        Renderer->RenderFrame(Scene, nullptr);
    }
    EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesOccluded, 1);
    EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesDrawn, 1);
    // Under the slab, looking down at the buried ground: drawn again a frame later.
    Scene.Camera = FRenderCamera::FromRotation({750, 750, -1500}, -89, 0, 60);
    // (The slab, now behind the camera, is the one left out.)
    for (int32 Frame = 0; Frame < 2; ++Frame)
    {
        Renderer->RenderFrame(Scene, nullptr);
    }
    EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesDrawn, 1);
    EXPECT_TRUE(BuriedBlockShows(*Renderer, Scene.Camera)) << "the green buried block shows";
}

// An answer that ground is hidden holds only for the view it was asked from: after a jump (a
// self-test's picture from a new place, a respawn, a quick turn) the very first frame draws the
// ground that the new view sees, instead of leaving a hole where the sky shows through.
TEST(TerrainLook, GroundHiddenFromAnOldViewShowsOnTheFirstFrameAfterTheCameraJumps)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = SlabOverBuriedGround();
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        Renderer->RenderFrame(Scene, nullptr);
    }
    ASSERT_EQ(Renderer->GetLastFrameStats().PrimitivesOccluded, 1);
    Scene.Camera = FRenderCamera::FromRotation({750, 750, -1500}, -89, 0, 60);
    Renderer->RenderFrame(Scene, nullptr);
    EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesOccluded, 0);
    EXPECT_TRUE(BuriedBlockShows(*Renderer, Scene.Camera)) << "the green buried block shows on the first frame";
}

namespace
{
TUniquePtr<IRenderer> NewOffscreenRenderer()
{
    FRenderSettings Settings;
    Settings.Mode = ERenderMode::Offscreen;
    Settings.Width = 320;
    Settings.Height = 180;
    FString Error;
    return IRenderer::Create(Settings, Error);
}
} // namespace

// A new renderer's first frame has no answers about what is hidden, yet it already leaves out
// ground buried under the surface, and its picture is the one the scene without that ground
// gives: the surface is whole.
TEST(TerrainLook, ANewRenderersFirstFrameLeavesOutGroundBuriedUnderTheSurface)
{
    FString Reason;
    if (!RenderTest::Offscreen(Reason))
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Reason;
    }
    const FRenderScene Scene = SlabOverBuriedGround();
    FRenderScene SlabAlone = Scene;
    SlabAlone.Primitives.pop_back();
    TUniquePtr<IRenderer> Renderer = NewOffscreenRenderer();
    ASSERT_TRUE(Renderer);
    Renderer->RenderFrame(Scene, nullptr);
    EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesOccluded, 1);
    EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesDrawn, 1);
    const FImage First = *Renderer->ReadLastFrame();
    Renderer.reset();
    TUniquePtr<IRenderer> Reference = NewOffscreenRenderer();
    ASSERT_TRUE(Reference);
    Reference->RenderFrame(SlabAlone, nullptr);
    const FImage Expected = *Reference->ReadLastFrame();
    ASSERT_EQ(First.Width, Expected.Width);
    EXPECT_TRUE(First.Pixels == Expected.Pixels) << "the first frame shows the whole surface, as the slab alone draws it";
}

// Ground below the eye that the first frame does see (looking down into it from under the
// surface) is drawn on that very frame.
TEST(TerrainLook, ANewRenderersFirstFrameDrawsTheGroundBelowTheEyeThatShows)
{
    FString Reason;
    if (!RenderTest::Offscreen(Reason))
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Reason;
    }
    FRenderScene Scene = SlabOverBuriedGround();
    Scene.Camera = FRenderCamera::FromRotation({750, 750, -1500}, -89, 0, 60);
    TUniquePtr<IRenderer> Renderer = NewOffscreenRenderer();
    ASSERT_TRUE(Renderer);
    Renderer->RenderFrame(Scene, nullptr);
    // (The slab, behind the camera, is the one left out.)
    EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesDrawn, 1);
    EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesOccluded, 1);
    EXPECT_TRUE(BuriedBlockShows(*Renderer, Scene.Camera)) << "the green buried block shows on the first frame";
}

namespace
{
// A wall of sandstone (the site palette's colour, the rock look) 20 m down, facing the camera
// ArmCm ahead, 4 m square.
TSharedPtr<FRenderMesh> MakeDugWall(float ArmCm)
{
    FRenderMeshSection S;
    for (const float Z : {-200.0f, 200.0f})
    {
        for (const float Y : {-200.0f, 200.0f})
        {
            S.Positions.push_back({ArmCm, Y, Z - 2000.0f});
            S.Normals.push_back({-1, 0, 0});
            S.Colors.push_back({1, 0, 0, 0});
            S.UV[2].push_back({20.0f, 0.0f}); // 20 m below the generated ground, dry
        }
    }
    S.Triangles = {0, 1, 3, 0, 3, 2};
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

// What a picture of the wall shows: how much fine detail (the spread of luminance once each
// pixel's 9 x 9 neighbourhood mean is taken off) and the median of each pixel's strongest
// channel, over the middle quarter of the frame where the lamp's pool lies, and how much of the
// frame is burnt to white in some channel.
struct FWallDetail
{
    double FineSpread = 0;
    int32 MedianPeak = 0;
    double ClippedShare = 0;
};
FWallDetail MeasureWall(const FImage& Frame)
{
    const int32 W = Frame.Width, H = Frame.Height;
    TArray<double> Sum(size_t(W + 1) * size_t(H + 1), 0.0);
    auto At = [&](int32 X, int32 Y) -> double& { return Sum[size_t(Y) * size_t(W + 1) + size_t(X)]; };
    auto Luma = [&](int32 X, int32 Y) {
        const uint8* P = Frame.At(X, Y);
        return 0.299 * P[0] + 0.587 * P[1] + 0.114 * P[2];
    };
    int64 Clipped = 0;
    for (int32 Y = 0; Y < H; ++Y)
    {
        double Row = 0;
        for (int32 X = 0; X < W; ++X)
        {
            Row += Luma(X, Y);
            At(X + 1, Y + 1) = At(X + 1, Y) + Row;
            const uint8* P = Frame.At(X, Y);
            Clipped += std::max({P[0], P[1], P[2]}) >= 250 ? 1 : 0;
        }
    }
    constexpr int32 R = 4;
    double Sq = 0;
    int64 N = 0;
    TArray<uint8> Peaks;
    for (int32 Y = H / 4; Y < 3 * H / 4; ++Y)
    {
        for (int32 X = W / 4; X < 3 * W / 4; ++X)
        {
            const uint8* P = Frame.At(X, Y);
            Peaks.push_back(std::max({P[0], P[1], P[2]}));
            const double Box = At(X + R + 1, Y + R + 1) - At(X - R, Y + R + 1) - At(X + R + 1, Y - R) + At(X - R, Y - R);
            const double D = Luma(X, Y) - Box / double((2 * R + 1) * (2 * R + 1));
            Sq += D * D;
            ++N;
        }
    }
    std::nth_element(Peaks.begin(), Peaks.begin() + Peaks.size() / 2, Peaks.end());
    return {std::sqrt(Sq / double(std::max<int64>(N, 1))), Peaks[Peaks.size() / 2], double(Clipped) / double(W * H)};
}
} // namespace

// Rock at arm's length under the head lamp, 20 m down, at every quality level: the wall shows
// its grain and bedding (fine detail in the lamp's pool, not one smooth gradient; a smeared wall
// gives a spread under 1) and the pool does not burn it flat: the warm light's red, far above
// the wall's luminance, is kept below the film curve's shoulder (about 206 once encoded), where
// the curve would press the whole pool into one orange-yellow, and nothing is burnt to white.
// With ZORV_WALL_SHOTS naming a folder the pictures are written there.
TEST(TerrainLook, ARockWallAtArmsLengthUnderTheHeadLampShowsItsGrainAtEveryLevel)
{
    ZORV_OWN_OFFSCREEN(Renderer, 1280, 720);
    FImage Palette(256, 2);
    const uint8 Sandstone[3] = {140, 97, 56};
    for (int32 C = 0; C < 3; ++C)
    {
        Palette.At(5, 0)[C] = Sandstone[C];
    }
    Palette.At(5, 1)[0] = uint8(85 * int32(ETerrainLook::Rock));
    auto Material = std::make_shared<FRenderMaterial>("M_Terrain", EMaterialShader::Terrain);
    Material->SetScalarParameterValue("Roughness", 0.9f);
    Material->SetTextureParameterValue("BaseTexture", std::make_shared<FRenderTexture>(std::move(Palette), false));
    for (const int32 Level : {0, 1, 2, 3})
    {
        SCOPED_TRACE(Level);
        FRenderScene Scene = RenderTest::DarkScene();
        Scene.Quality = Level;
        FRenderPrimitive Wall;
        Wall.Mesh = MakeDugWall(70.0f);
        Wall.Materials = {Material};
        Wall.CustomData[0] = 5;
        Scene.Primitives.push_back(Wall);
        Scene.Camera = FRenderCamera::FromRotation({0, 0, -2000}, 0, 0, 90);
        // The worker's head lamp, 10 cm ahead of the eye and 8 cm up.
        Scene.LocalLights.push_back(RenderTest::HeadLamp({10, 0, -1992}));
        Scene.PostVolumes.push_back(RenderTest::ExposureRange("Mine", -2, 8));
        for (int32 Frame = 0; Frame < 12; ++Frame)
        {
            Scene.WorldSeconds = 10.0 * Level + Frame * 0.5;
            Renderer->RenderFrame(Scene, nullptr);
        }
        const FImage Frame = *Renderer->ReadLastFrame();
        if (const char* Folder = std::getenv("ZORV_WALL_SHOTS"))
        {
            FImageUtils::SavePngFile(Frame, Str::Printf("%s/wall_q%d.png", Folder, Level));
        }
        const FWallDetail Detail = MeasureWall(Frame);
        EXPECT_GT(Detail.FineSpread, 2.5) << "the rock's grain shows in the pool";
        EXPECT_LT(Detail.MedianPeak, 205) << "the pool's red is kept below the shoulder";
        EXPECT_LT(Detail.ClippedShare, 0.02) << "the pool is not burnt to white";
    }
}
