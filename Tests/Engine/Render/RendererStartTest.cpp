#include "RenderTestUtil.h"

#include "Engine/Render/RendererStart.h"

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
    Here.reset();

    FRendererStart Start(Offscreen320x180());
    TUniquePtr<IRenderer> Taken = Start.Take();
    ASSERT_TRUE(Taken);
    EXPECT_EQ(Taken->GetMode(), ERenderMode::Offscreen);
    EXPECT_FALSE(Start.Take()) << "handed over once";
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

// Warming draws scratch pictures through every pass and then forgets them: frame after frame,
// a warmed renderer draws what one never warmed draws, down to the film grain's seed, the eye's
// adaptation and the shadow maps, and the frame holds nothing of the scratch pictures before.
TEST(RendererStart, AWarmedRendererDrawsTheFramesAColdOneDraws)
{
    FString Reason;
    if (!RenderTest::Offscreen(Reason))
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Reason;
    }
    FString Error;
    TUniquePtr<IRenderer> Cold = IRenderer::Create(Offscreen320x180(), Error);
    ASSERT_TRUE(Cold) << Error;
    TUniquePtr<IRenderer> Warm = IRenderer::Create(Offscreen320x180(), Error);
    ASSERT_TRUE(Warm) << Error;
    Warm->WarmUp(FRenderWarmUp::Make(3));
    TOptional<FImage> ColdBefore = Cold->ReadLastFrame(), WarmBefore = Warm->ReadLastFrame();
    ASSERT_TRUE(ColdBefore && WarmBefore);
    EXPECT_TRUE(WarmBefore->Pixels == ColdBefore->Pixels) << "the scratch corner is cleared";

    // The richest of the scratch pictures seen from elsewhere: every kind of piece, metered,
    // graded, with grain, shadows and a canvas.
    FRenderWarmUp Shown = FRenderWarmUp::Make(3);
    FRenderScene Scene = Shown.Pictures.back();
    Scene.Camera = FRenderCamera::FromRotation({100, -60, 180}, -12.0f, 8.0f);
    UCanvas Canvas(320, 180);
    Canvas.DrawTile({10, 10, 60, 20, 0, 0, 1, 1, {0.2f, 0.8f, 0.3f, 0.7f}, Shown.Canvas.GetBatches().front().Texture});
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        Scene.WorldSeconds = 0.25 * Frame;
        Cold->RenderFrame(Scene, &Canvas);
        Warm->RenderFrame(Scene, &Canvas);
        TOptional<FImage> Expected = Cold->ReadLastFrame(), Got = Warm->ReadLastFrame();
        ASSERT_TRUE(Expected && Got);
        EXPECT_TRUE(Got->Pixels == Expected->Pixels) << "frame " << Frame;
        EXPECT_EQ(Warm->GetLastFrameStats().ShadowMapsDrawn, Cold->GetLastFrameStats().ShadowMapsDrawn) << "frame " << Frame;
        EXPECT_EQ(Warm->GetLastFrameStats().ExposureEV100, Cold->GetLastFrameStats().ExposureEV100) << "frame " << Frame;
    }
    EXPECT_GT(Cold->GetLastFrameStats().InstancesDrawn, 0) << "the scene draws instanced copies";
    // Warming a renderer that drew a frame would change its next one: it is left alone.
    Warm->WarmUp(FRenderWarmUp::Make(3));
    Cold->RenderFrame(Scene, &Canvas);
    Warm->RenderFrame(Scene, &Canvas);
    EXPECT_TRUE(Warm->ReadLastFrame()->Pixels == Cold->ReadLastFrame()->Pixels);
}
