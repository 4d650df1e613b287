#include "RenderTestUtil.h"

#include "Engine/Render/RenderTexture.h"

namespace
{
// A renderer of its own at 320 x 180 (the shared one has drawn already).
TUniquePtr<IRenderer> OwnRenderer(ERenderMode Mode)
{
    FRenderSettings Settings;
    Settings.Mode = Mode;
    Settings.Width = 320;
    Settings.Height = 180;
    FString Error;
    TUniquePtr<IRenderer> Renderer = IRenderer::Create(Settings, Error);
    EXPECT_TRUE(Renderer) << Error;
    return Renderer;
}
} // namespace

TEST(Renderer, EveryDrawAddsItsTimeToTheDrawingTotalAndNothingElseDoes)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    FRenderPrimitive Cube;
    Cube.Mesh = RenderTest::MakeCube({0.8f, 0.2f, 0.2f, 1.0f});
    Scene.Primitives.push_back(Cube);
    UCanvas Canvas(Renderer->GetWidth(), Renderer->GetHeight());
    Canvas.DrawRect(10, 10, 50, 20, {0, 1, 0, 1});

    const double Start = Renderer->GetDrawSeconds();
    EXPECT_GE(Start, 0.0);
    Renderer->RenderFrame(Scene, &Canvas);
    const double AfterFrame = Renderer->GetDrawSeconds();
    EXPECT_GT(AfterFrame, Start) << "a frame drawn";
    const TSharedPtr<FRenderTexture> Target = FRenderTexture::CreateRenderTarget(64, 32);
    Renderer->RenderToTexture(Scene, &Canvas, Target);
    const double AfterTarget = Renderer->GetDrawSeconds();
    EXPECT_GT(AfterTarget, AfterFrame) << "a render target drawn";

    // Reading back, asking for a capture and waiting on writes draw nothing.
    EXPECT_TRUE(Renderer->ReadLastFrame().has_value());
    EXPECT_TRUE(Renderer->ReadTexturePixels(Target).has_value());
    Renderer->RequestHalvedCapture([](FImage&&) {});
    EXPECT_TRUE(Renderer->HasPendingCaptureRequest());
    Renderer->GetLastFrameStats();
    EXPECT_EQ(Renderer->GetDrawSeconds(), AfterTarget);

    // The frame that serves the capture is still drawn and counted; delivering it draws nothing.
    Renderer->RenderFrame(Scene, &Canvas);
    const double AfterCaptureFrame = Renderer->GetDrawSeconds();
    EXPECT_GT(AfterCaptureFrame, AfterTarget);
    Renderer->Flush();
    EXPECT_FALSE(Renderer->HasPendingCaptureRequest());
    EXPECT_EQ(Renderer->GetDrawSeconds(), AfterCaptureFrame);
}

TEST(Renderer, ANewRendererHasDrawnNothingAndWaitsOnNoCapture)
{
    FString Reason;
    if (!RenderTest::Offscreen(Reason))
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Reason;
    }
    // Its start takes one shrunk picture and throws it away; that is neither drawing nor a
    // capture anyone waits for.
    const TUniquePtr<IRenderer> Renderer = OwnRenderer(ERenderMode::Offscreen);
    ASSERT_TRUE(Renderer);
    EXPECT_EQ(Renderer->GetDrawSeconds(), 0.0);
    EXPECT_FALSE(Renderer->HasPendingCaptureRequest());
    TOptional<FImage> Got;
    Renderer->RequestHalvedCapture([&](FImage&& Pixels) { Got = std::move(Pixels); });
    Renderer->RenderFrame(RenderTest::DarkScene(), nullptr);
    Renderer->Flush();
    ASSERT_TRUE(Got);
    EXPECT_EQ(Got->Width, 160);
    EXPECT_EQ(Got->Height, 90);
}

TEST(Renderer, TheNullRendererNeverSpendsTimeDrawing)
{
    const TUniquePtr<IRenderer> Renderer = OwnRenderer(ERenderMode::Null);
    ASSERT_TRUE(Renderer);
    UCanvas Canvas(320, 180);
    Renderer->RenderFrame(RenderTest::DarkScene(), &Canvas);
    Renderer->RenderToTexture(RenderTest::DarkScene(), nullptr, FRenderTexture::CreateRenderTarget(16, 16));
    EXPECT_EQ(Renderer->GetDrawSeconds(), 0.0);
}

// Timed, each pass of a frame says how much processor time the process spent over it; untimed,
// none of them does.
TEST(Renderer, ATimedFrameGivesEachPassItsProcessorTime)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Primitives = {RenderTest::UnlitCubeAt({0, 0, 0})};
    for (const bool bTimed : {true, false})
    {
        SCOPED_TRACE(bTimed ? "timed" : "untimed");
        Renderer->SetPassTiming(bTimed);
        Renderer->RenderFrame(Scene, nullptr);
        const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
        for (const float Ms : {Stats.ShadowProcessMs, Stats.OpaqueProcessMs, Stats.SkyTranslucentProcessMs, Stats.PostProcessMs})
        {
            EXPECT_EQ(Ms > 0.0f, bTimed) << Ms;
        }
    }
}
