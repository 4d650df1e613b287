// Offscreen and null frames behave as a window on a desktop of their starting size, and the
// scene drawn below full scale is scaled up to the whole frame.

#include "RenderTestUtil.h"

#include <algorithm>
#include <cstdlib>

namespace
{
FRenderSettings FrameSettings(ERenderMode Mode)
{
    FRenderSettings Settings;
    Settings.Mode = Mode;
    Settings.Width = 640;
    Settings.Height = 360;
    Settings.AntiAliasing = EAntiAliasing::EdgeSmoothing;
    return Settings;
}

TUniquePtr<IRenderer> MakeRenderer(ERenderMode Mode, FString& OutError) { return IRenderer::Create(FrameSettings(Mode), OutError); }

struct FModeCase
{
    int32 Width, Height;
    EWindowMode Mode;
    int32 ExpectWidth, ExpectHeight;
};

// Borderless covers the 640 x 360 desktop whatever is asked; the other modes take the size.
const FModeCase ModeCases[] = {
    {320, 200, EWindowMode::Windowed, 320, 200},
    {100, 100, EWindowMode::Borderless, 640, 360},
    {800, 600, EWindowMode::Fullscreen, 800, 600},
    {480, 270, EWindowMode::Windowed, 480, 270},
};

void CheckModes(IRenderer& Renderer)
{
    EXPECT_EQ(Renderer.GetDesktopSize(), FIntPoint(640, 360));
    EXPECT_EQ(Renderer.GetWindowMode(), EWindowMode::Windowed);
    for (const FModeCase& C : ModeCases)
    {
        ASSERT_TRUE(Renderer.SetResolution(C.Width, C.Height, C.Mode)) << C.Width << "x" << C.Height;
        EXPECT_EQ(Renderer.GetWidth(), C.ExpectWidth);
        EXPECT_EQ(Renderer.GetHeight(), C.ExpectHeight);
        EXPECT_EQ(Renderer.GetWindowMode(), C.Mode);
        EXPECT_EQ(Renderer.GetDesktopSize(), FIntPoint(640, 360)) << "the desktop never moves";
    }
    // A refused size keeps the frame and its mode.
    EXPECT_FALSE(Renderer.SetResolution(0, 10, EWindowMode::Fullscreen));
    EXPECT_EQ(Renderer.GetWidth(), 480);
    EXPECT_EQ(Renderer.GetWindowMode(), EWindowMode::Windowed);
}

TEST(RenderWindowMode, ANullFrameKeepsItsModeOnAVirtualDesktop)
{
    FString Error;
    TUniquePtr<IRenderer> Renderer = MakeRenderer(ERenderMode::Null, Error);
    ASSERT_TRUE(Renderer) << Error;
    CheckModes(*Renderer);
}

TEST(RenderWindowMode, AnOffscreenFrameKeepsItsModeAndResizesItsFramebuffer)
{
    FString Error;
    TUniquePtr<IRenderer> Renderer = MakeRenderer(ERenderMode::Offscreen, Error);
    if (!Renderer)
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Error;
    }
    CheckModes(*Renderer);
    // The frame read back has the new size.
    Renderer->RenderFrame(RenderTest::DarkScene(), nullptr);
    const TOptional<FImage> Frame = Renderer->ReadLastFrame();
    ASSERT_TRUE(Frame.has_value());
    EXPECT_EQ(Frame->Width, 480);
    EXPECT_EQ(Frame->Height, 270);
}

// A white quad on black, left half of the view, so the frame has one vertical edge.
FRenderScene EdgeScene()
{
    FRenderScene Scene = RenderTest::DarkScene();
    FRenderPrimitive Quad;
    Quad.Mesh = RenderTest::MakeQuadFacingMinusX(400, {1, 1, 1, 1});
    Quad.Materials = {std::make_shared<FRenderMaterial>("M_TestUnlit", EMaterialShader::Unlit)};
    Quad.LocalToWorld = FRenderMatrix::Translation({0, -200, 0});
    Scene.Primitives.push_back(Quad);
    return Scene;
}

// How many pixels of one row lie between a tenth and nine tenths of the row's brightest: the
// width of the quad's edges.
int32 EdgeWidth(const FImage& Image, int32 Row)
{
    int32 Bright = 0;
    for (int32 X = 0; X < Image.Width; ++X)
    {
        Bright = std::max<int32>(Bright, Image.At(X, Row)[1]);
    }
    int32 Soft = 0;
    for (int32 X = 0; X < Image.Width; ++X)
    {
        const int32 G = Image.At(X, Row)[1];
        Soft += G * 10 > Bright && G * 10 < Bright * 9 ? 1 : 0;
    }
    return Soft;
}

// The summed difference of one row's green from the same row of Reference.
int64 RowDifference(const FImage& Image, const FImage& Reference, int32 Row)
{
    int64 Sum = 0;
    for (int32 X = 0; X < Image.Width; ++X)
    {
        Sum += std::abs(int32(Image.At(X, Row)[1]) - int32(Reference.At(X, Row)[1]));
    }
    return Sum;
}

int32 MeanDifference(const FImage& A, const FImage& B)
{
    int64 Sum = 0;
    for (size_t I = 0; I < A.Pixels.size(); ++I)
    {
        Sum += std::abs(int32(A.Pixels[I]) - int32(B.Pixels[I]));
    }
    return int32(Sum / int64(A.Pixels.size()));
}

TEST(RenderScale, BelowFullScaleTheSceneIsScaledUpToTheWholeFrame)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = EdgeScene();
    Renderer->RenderFrame(Scene, nullptr);
    const FImage Full = *Renderer->ReadLastFrame();

    Scene.ScreenPercentage = 25.0f;
    Renderer->RenderFrame(Scene, nullptr);
    const FImage Quarter = *Renderer->ReadLastFrame();
    Scene.bSharpUpscale = true;
    Renderer->RenderFrame(Scene, nullptr);
    const FImage Sharp = *Renderer->ReadLastFrame();

    ASSERT_EQ(Quarter.Width, 320);
    ASSERT_EQ(Quarter.Height, 180);
    // The same picture, drawn from a sixteenth of the pixels: the edges soften when scaled up,
    // and the sharp reconstruction comes closer to the full-size edge than blending does.
    EXPECT_LE(MeanDifference(Full, Quarter), 12);
    EXPECT_LE(MeanDifference(Full, Sharp), 12);
    const int32 Row = 90;
    EXPECT_EQ(EdgeWidth(Full, Row), 0);
    EXPECT_GT(EdgeWidth(Quarter, Row), 0);
    EXPECT_LT(RowDifference(Sharp, Full, Row), RowDifference(Quarter, Full, Row));

    // Out-of-range values draw at full scale.
    Scene.ScreenPercentage = 400.0f;
    Scene.bSharpUpscale = false;
    Renderer->RenderFrame(Scene, nullptr);
    EXPECT_EQ(MeanDifference(Full, *Renderer->ReadLastFrame()), 0);
}

// At LOW the scene is lit and tone-mapped at half the frame's size and then stretched over the
// frame: each frame pixel reads the half-size picture at its own centre, filtered between the
// four pixels round it. Across each side of the quad, which lies between two of the half-size
// picture's pixels, the two frame pixels beside it take three quarters of their own side and
// a quarter of the other; every other pixel is one side's alone. Upside down as well (a
// picture drawn into a texture).
TEST(RenderScale, AtLowTheHalfSizePictureIsStretchedBetweenItsPixelsOverTheFrame)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = EdgeScene();
    Scene.Quality = 0;
    Renderer->RenderFrame(Scene, nullptr);
    const FImage Frame = *Renderer->ReadLastFrame();
    const TSharedPtr<FRenderTexture> Target = FRenderTexture::CreateRenderTarget(Renderer->GetWidth(), Renderer->GetHeight());
    Renderer->RenderToTexture(Scene, nullptr, Target);
    const TOptional<FImage> Flipped = Renderer->ReadTexturePixels(Target);
    ASSERT_TRUE(Flipped.has_value());
    for (const FImage* Picture : {&Frame, &*Flipped})
    {
        SCOPED_TRACE(Picture == &Frame ? "the frame" : "a texture");
        ASSERT_EQ(Picture->Width, 320);
        const int32 Row = Picture->Height / 2;
        int32 Lit = 0;
        for (int32 X = 0; X < Picture->Width; ++X)
        {
            Lit = std::max<int32>(Lit, Picture->At(X, Row)[1]);
        }
        const int32 Dark = Picture->At(0, Row)[1];
        ASSERT_GT(Lit, Dark + 100);
        TArray<int32> Between;
        for (int32 X = 0; X < Picture->Width; ++X)
        {
            const int32 G = Picture->At(X, Row)[1];
            if (G != Lit && G != Dark)
            {
                Between.push_back(X);
            }
        }
        // The quad's two sides, each two pixels wide.
        ASSERT_EQ(Between.size(), 4u);
        for (size_t Edge = 0; Edge < 2; ++Edge)
        {
            const int32 First = Between[Edge * 2], Second = Between[Edge * 2 + 1];
            EXPECT_EQ(Second, First + 1);
            EXPECT_EQ(First % 2, 1) << "each side lies between two half-size pixels";
            const bool bLitOnTheLeft = Picture->At(First - 1, Row)[1] == Lit;
            EXPECT_NEAR(Picture->At(bLitOnTheLeft ? First : Second, Row)[1], (3 * Lit + Dark) / 4.0, 1.5);
            EXPECT_NEAR(Picture->At(bLitOnTheLeft ? Second : First, Row)[1], (Lit + 3 * Dark) / 4.0, 1.5);
        }
    }
}
} // namespace
