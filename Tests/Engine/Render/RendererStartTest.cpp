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
