#include "RenderTestUtil.h"

#include "Engine/Core/StartTimes.h"
#include "Engine/Render/AutoExposure.h"
#include "Engine/Render/FontAssets.h"
#include "Engine/Render/FontCache.h"
#include "Engine/Render/PostProcessSettings.h"
#include "Engine/Render/RenderQuality.h"
#include "Engine/Render/RendererStart.h"
#include "Engine/Render/TextRunCache.h"

#include <algorithm>
#include <cmath>

namespace
{
FRenderSettings Offscreen320x180()
{
    FRenderSettings Settings;
    Settings.Mode = ERenderMode::Offscreen;
    Settings.Width = 320;
    Settings.Height = 180;
    return Settings;
}

// A lit cube in front of a sky, so the picture has sky, shading and shadow in it.
FImage DrawCube(IRenderer& Renderer)
{
    FRenderScene Scene;
    Scene.Camera.Location = {-300, 0, 60};
    Scene.Camera.Forward = {1, 0, -0.2f};
    FRenderPrimitive Cube;
    Cube.Mesh = RenderTest::MakeCube({0.8f, 0.3f, 0.2f, 1.0f});
    Scene.Primitives.push_back(Cube);
    // And a wall of ground behind it, which reads the ground's detail texture.
    FRenderPrimitive Ground;
    Ground.Mesh = RenderTest::MakeQuadFacingMinusX(600, {1, 0, 0, 0});
    Ground.Materials = {std::make_shared<FRenderMaterial>("M_TestGround", EMaterialShader::Terrain)};
    Ground.LocalToWorld = FRenderMatrix::Translation({200, 0, 0});
    Scene.Primitives.push_back(Ground);
    UCanvas Canvas(Renderer.GetWidth(), Renderer.GetHeight());
    Canvas.DrawRect(10, 10, 40, 12, {0, 1, 0, 1});
    Renderer.RenderFrame(Scene, &Canvas);
    TOptional<FImage> Frame = Renderer.ReadLastFrame();
    return Frame ? std::move(*Frame) : FImage();
}
} // namespace

TEST(RendererStart, ARendererMadeOnItsOwnThreadDrawsOnTheThreadThatTakesItAsOneMadeThere)
{
    FString Reason;
    if (!RenderTest::Offscreen(Reason))
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Reason;
    }
    FString Error;
    TUniquePtr<IRenderer> Here = IRenderer::Create(Offscreen320x180(), Error);
    ASSERT_TRUE(Here) << Error;
    const FImage Expected = DrawCube(*Here);
    ASSERT_EQ(Expected.Width, 320);
    const FString Name = Here->GetDescription();
    Here.reset();

    FRendererStart Start(Offscreen320x180());
    TUniquePtr<IRenderer> Taken = Start.Take();
    ASSERT_TRUE(Taken);
    EXPECT_EQ(Taken->GetMode(), ERenderMode::Offscreen);
    EXPECT_FALSE(Start.Take()) << "handed over once";
    // Asked before its first call makes the context current here (the start's first-launch
    // check for a software rasteriser asks just then).
    EXPECT_EQ(Taken->GetDescription(), Name) << "what the GL library says it is";
    const FImage Got = DrawCube(*Taken);
    ASSERT_EQ(Got.Width, Expected.Width);
    ASSERT_EQ(Got.Height, Expected.Height);
    EXPECT_TRUE(Got.Pixels == Expected.Pixels) << "the same picture, drawn with a context made on another thread";
    // A cube and a sky, not an empty frame.
    EXPECT_NE(Got.Pixels[(90 * 320 + 160) * 4], Got.Pixels[(2 * 320 + 300) * 4]);
}

TEST(RendererStart, ARendererNeverTakenIsFreedWithItsStart)
{
    FString Reason;
    if (!RenderTest::Offscreen(Reason))
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Reason;
    }
    {
        FRendererStart Start(Offscreen320x180());
    }
    // The shared renderer still draws afterwards.
    IRenderer* Shared = RenderTest::Offscreen(Reason);
    ASSERT_TRUE(Shared);
    Shared->RenderFrame(RenderTest::DarkScene(), nullptr);
    EXPECT_TRUE(Shared->ReadLastFrame().has_value());
}

// Every kind of piece the warm-up holds, side by side on its floor: metered, graded, with
// grain, shadows and instanced copies.
FRenderScene AllWarmUpPieces()
{
    const FRenderWarmUp Pieces = FRenderWarmUp::Make(3);
    FRenderScene Scene = Pieces.Pictures.back();
    // The second picture's volume: the first is drawn at a fixed exposure.
    Scene.PostVolumes = Pieces.Pictures[1].PostVolumes;
    float Y = -160.0f;
    for (size_t I = 0; I + 1 < Pieces.Pictures.size(); ++I)
    {
        FRenderPrimitive Piece = Pieces.Pictures[I].Primitives.back();
        Piece.LocalToWorld = FRenderMatrix::Translation({500, Y, 60});
        Piece.bCastShadow = true;
        Y += 40.0f;
        Scene.Primitives.push_back(Piece);
    }
    Scene.Camera = FRenderCamera::FromRotation({100, -60, 180}, -12.0f, 8.0f);
    return Scene;
}

// Warming draws scratch pictures through every pass and then forgets them: frame after frame,
// a warmed renderer draws what one never warmed draws, down to the film grain's seed, the eye's
// adaptation and the shadow maps, and the frame holds nothing of the scratch pictures before.
// So does one whose warm-up was stopped after its first pictures.
TEST(RendererStart, AWarmedRendererDrawsTheFramesAColdOneDraws)
{
    FString Reason;
    if (!RenderTest::Offscreen(Reason))
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Reason;
    }
    const FRenderScene Scene = AllWarmUpPieces();
    const FRenderWarmUp WarmUp = FRenderWarmUp::Make(3);
    UCanvas Canvas(320, 180);
    Canvas.DrawTile({10, 10, 60, 20, 0, 0, 1, 1, {0.2f, 0.8f, 0.3f, 0.7f}, WarmUp.Canvas.GetBatches().front().Texture});
    FString Error;
    TUniquePtr<IRenderer> Cold = IRenderer::Create(Offscreen320x180(), Error);
    ASSERT_TRUE(Cold) << Error;
    TOptional<FImage> ColdBefore = Cold->ReadLastFrame();
    ASSERT_TRUE(ColdBefore);
    TArray<FImage> Expected;
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        FRenderScene At = Scene;
        At.WorldSeconds = 0.25 * Frame;
        Cold->RenderFrame(At, &Canvas);
        Expected.push_back(*Cold->ReadLastFrame());
    }
    EXPECT_GT(Cold->GetLastFrameStats().InstancesDrawn, 0) << "the scene draws instanced copies";
    EXPECT_GT(Cold->GetLastFrameStats().ShadowMapsDrawn + Cold->GetLastFrameStats().ShadowCasters, 0);
    Cold.reset();

    for (const int32 PicturesAllowed : {1000, 2})
    {
        TUniquePtr<IRenderer> Warm = IRenderer::Create(Offscreen320x180(), Error);
        ASSERT_TRUE(Warm) << Error;
        int32 Asked = 0;
        Warm->WarmUp(WarmUp, [&Asked, PicturesAllowed] { return ++Asked > PicturesAllowed; });
        EXPECT_GT(Asked, 2);
        TOptional<FImage> WarmBefore = Warm->ReadLastFrame();
        ASSERT_TRUE(WarmBefore);
        EXPECT_TRUE(WarmBefore->Pixels == ColdBefore->Pixels) << "the scratch corner is cleared";
        for (int32 Frame = 0; Frame < 3; ++Frame)
        {
            FRenderScene At = Scene;
            At.WorldSeconds = 0.25 * Frame;
            Warm->RenderFrame(At, &Canvas);
            TOptional<FImage> Got = Warm->ReadLastFrame();
            ASSERT_TRUE(Got);
            EXPECT_TRUE(Got->Pixels == Expected[size_t(Frame)].Pixels) << "frame " << Frame << ", " << PicturesAllowed << " pictures";
        }
        // Warming a renderer that drew a frame would change its next one: it is left alone.
        const int32 AskedBefore = Asked;
        Warm->WarmUp(WarmUp, [&Asked] { return ++Asked > 1000; });
        EXPECT_EQ(Asked, AskedBefore);
    }
}

// The software rasteriser compiles each program apart for textures with power-of-two sides and
// for others; a warm-up drawn at a size whose scene targets differ from a frame's in that way
// leaves the first frame to compile its tone pass and more again. At every level, the warm-up's
// scene is lit at sides that are no powers of two, as a 1280 x 720 frame's are.
TEST(RendererStart, TheWarmUpsTargetsAreNoPowersOfTwoAtAnyLevelAsAFramesAreNot)
{
    const auto IsPowerOfTwo = [](int32 N) { return N > 0 && (N & (N - 1)) == 0; };
    const auto SceneSide = [](int32 Side, int32 Level) {
        const float Scale = std::clamp(FRenderQuality::ForLevel(Level).ScenePercentage, 10.0f, 100.0f) * 0.01f;
        return Scale < 1.0f ? std::max(1, int32(std::lround(float(Side) * Scale))) : Side;
    };
    for (int32 Level = 0; Level <= 3; ++Level)
    {
        SCOPED_TRACE(Level);
        for (const int32 Side : {FRenderWarmUp::Width, FRenderWarmUp::Height, SceneSide(FRenderWarmUp::Width, Level),
                                 SceneSide(FRenderWarmUp::Height, Level)})
        {
            EXPECT_FALSE(IsPowerOfTwo(Side)) << Side;
        }
        EXPECT_FALSE(IsPowerOfTwo(SceneSide(1280, Level)));
        EXPECT_FALSE(IsPowerOfTwo(SceneSide(720, Level)));
    }
}

// A start short of time draws only the warm-up's first picture before its first frame, so that
// picture draws what a site's first frames do: the ground, graded, with film touches, at the
// fixed exposure of daylight (no meter); the meter is warmed by the pictures after it.
TEST(RendererStart, TheWarmUpsFirstPictureIsDrawnUnmeteredAsASitesFirstFramesAreAndTheNextMetered)
{
    for (const int32 Level : {0, 3})
    {
        SCOPED_TRACE(Level);
        const FRenderWarmUp Pieces = FRenderWarmUp::Make(Level);
        ASSERT_GE(Pieces.Pictures.size(), 3u);
        const auto Post = [](const FRenderScene& Picture) { return PostProcess::Blend(Picture.PostVolumes); };
        EXPECT_FALSE(FAutoExposure::NeedsMetering(Post(Pieces.Pictures[0])));
        EXPECT_FALSE(Post(Pieces.Pictures[0]).IsNeutralGrade());
        EXPECT_GT(Post(Pieces.Pictures[0]).FilmGrainIntensity, 0.0f);
        EXPECT_EQ(Pieces.Pictures[0].Primitives.back().Materials[0]->Shader, EMaterialShader::Terrain);
        for (size_t I = 1; I + 1 < Pieces.Pictures.size(); ++I)
        {
            EXPECT_TRUE(FAutoExposure::NeedsMetering(Post(Pieces.Pictures[I]))) << "picture " << I;
        }
    }
}

// The HUD's first glyph and text-run pages are made and uploaded beside the start: once the
// renderer is taken the caches hold them, as empty as pages made on first use, the first text
// goes onto them and draws what text on pages made then draws. Caches that have pages keep them.
TEST(RendererStart, TheHUDsFirstPagesAreMadeBesideTheStartAndHandedOverWithTheRenderer)
{
    FString Reason;
    if (!RenderTest::Offscreen(Reason))
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Reason;
    }
    TSharedPtr<FFontFace> Face = FFontAssets::DefaultFont("Regular");
    ASSERT_TRUE(Face);
    FFontCache& Fonts = FFontCache::Get();
    FTextRunCache& Runs = FTextRunCache::Get();
    const auto DrawText = [&Face](IRenderer& Renderer) {
        UCanvas Canvas(Renderer.GetWidth(), Renderer.GetHeight());
        Canvas.DrawText(*Face, 14, "Pit 3: 12.5 m deep, 4 finds", 20, 40, {1, 1, 1, 1});
        Canvas.DrawText(*Face, 22, "Shift ends in 3 min", 20, 90, {1, 0.8f, 0.2f, 1});
        Renderer.RenderFrame(RenderTest::DarkScene(), &Canvas);
        return *Renderer.ReadLastFrame();
    };
    FString Error;
    Fonts.Clear();
    TUniquePtr<IRenderer> Here = IRenderer::Create(Offscreen320x180(), Error);
    ASSERT_TRUE(Here) << Error;
    const FImage Expected = DrawText(*Here);
    Here.reset();

    Fonts.Clear();
    ASSERT_TRUE(Fonts.GetAtlases().empty());
    ASSERT_FALSE(Runs.GetPage());
    FRendererStart Start(Offscreen320x180());
    TUniquePtr<IRenderer> Taken = Start.Take();
    ASSERT_TRUE(Taken);
    ASSERT_EQ(Fonts.GetAtlases().size(), 1u) << "the glyph page came with the renderer";
    const TSharedPtr<FRenderTexture> GlyphPage = Fonts.GetAtlases()[0];
    const TSharedPtr<FRenderTexture> RunPage = Runs.GetPage();
    ASSERT_TRUE(RunPage) << "and the text-run page";
    EXPECT_TRUE(GlyphPage->GetImage().Pixels == FFontCache::MakeCoveragePage(FFontCache::AtlasSize).Pixels);
    EXPECT_TRUE(RunPage->GetImage().Pixels == FFontCache::MakeCoveragePage(Runs.GetPageSize()).Pixels);

    const FImage Got = DrawText(*Taken);
    EXPECT_EQ(Fonts.GetAtlases().size(), 1u);
    EXPECT_EQ(Fonts.GetAtlases()[0], GlyphPage) << "the glyphs went onto the page handed over";
    EXPECT_EQ(Runs.GetPage(), RunPage);
    EXPECT_GT(Runs.GetRunCount(), 0);
    EXPECT_TRUE(Got.Pixels == Expected.Pixels) << "the same text as on pages made when it was first drawn";
    Taken.reset();

    FRendererStart Again(Offscreen320x180());
    EXPECT_TRUE(Again.Take());
    EXPECT_EQ(Fonts.GetAtlases().size(), 1u);
    EXPECT_EQ(Fonts.GetAtlases()[0], GlyphPage) << "a cache with a page keeps it";
    EXPECT_EQ(Runs.GetPage(), RunPage);
    Fonts.Clear();
}

// A warm-up readies the frame capture's path after its pictures when asked to, and leaves it
// otherwise (a window's start, whose first frame must not wait for it): then the renderer's
// second frame readies it, and a capture asked for in the first is still delivered.
TEST(RendererStart, AWarmUpReadiesTheCapturePathOnlyWhenAskedAndTheSecondFrameOtherwise)
{
    for (const bool bReadyCapture : {true, false})
    {
        SCOPED_TRACE(bReadyCapture ? "readied in the warm-up" : "left to the second frame");
        FString Error;
        TUniquePtr<IRenderer> Renderer = IRenderer::Create(Offscreen320x180(), Error);
        if (!Renderer)
        {
            GTEST_SKIP() << "offscreen rendering unavailable here: " << Error;
        }
        const auto Readied = [] { return RenderTest::StartSpanParts("capture path readied"); };
        FStartTimes::Begin();
        FRenderWarmUp WarmUp;
        WarmUp.bReadyCapture = bReadyCapture;
        Renderer->WarmUp(WarmUp, [] { return false; });
        EXPECT_EQ(Readied(), bReadyCapture ? 1 : 0);
        EXPECT_EQ(RenderTest::StartSpanParts("shared buffers made"), 1) << "the buffers for the first frame's meshes come either way";
        int32 Delivered = 0;
        Renderer->RequestHalvedCapture([&Delivered](FImage&& Image) { Delivered += Image.Width > 0 ? 1 : 0; }, 80);
        DrawCube(*Renderer);
        EXPECT_EQ(Readied(), bReadyCapture ? 1 : 0) << "the first frame never readies it";
        DrawCube(*Renderer);
        EXPECT_EQ(Readied(), 1) << "the second frame does, once";
        for (int32 Frame = 0; Frame < 3 && Delivered == 0; ++Frame)
        {
            DrawCube(*Renderer);
        }
        EXPECT_EQ(Delivered, 1);
    }
}
