// A letterbox's bars cover rows at the frame's top and bottom: the scene is lit only in the band
// between, what lies wholly behind a bar is left out, and the band looks as in a whole frame.

#include "RenderTestUtil.h"

#include <cstring>

namespace
{
constexpr int32 Width = 320, Height = 180;
// A bar of 50 rows: at 500 cm ahead of the camera the view is 281 cm high above the middle,
// and the bar's edge lies 125 cm above it.
constexpr int32 BarRows = 50;

FRenderPrimitive Cube(const FRenderVec3& At, const FRenderColor& Color, const FRenderVec3& Scale = {1, 1, 1})
{
    FRenderPrimitive P;
    P.Mesh = RenderTest::MakeCube(Color);
    P.Materials = {std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor)};
    P.LocalToWorld = FRenderMatrix::Transform(At, 0, 0, 0, Scale);
    return P;
}

// Sky, sun and shadows over a floor, a block in the middle and one reaching over the top bar's
// edge, at the quality level given.
FRenderScene SunlitBlocks(int32 Quality)
{
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.bDrawSky = true;
    Scene.bSunEnabled = true;
    Scene.Sky.AmbientIntensity = 0.3f;
    Scene.Quality = Quality;
    Scene.Primitives = {Cube({300, 0, -200}, {0.6f, 0.5f, 0.4f, 1}, {12, 12, 0.2f}), Cube({0, -80, -40}, {0.8f, 0.2f, 0.1f, 1}),
                        Cube({0, 150, 120}, {0.2f, 0.6f, 0.9f, 1}, {1, 1, 0.8f})};
    return Scene;
}

FRenderScene Banded(FRenderScene Scene, int32 Rows)
{
    Scene.CoveredTopRows = Rows;
    Scene.CoveredBottomRows = Rows;
    return Scene;
}

// Draws the scene a few times (the shadows settle into their kept layer) and reads the last.
FImage Draw(IRenderer& Renderer, const FRenderScene& Scene)
{
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        Renderer.RenderFrame(Scene, nullptr);
    }
    return *Renderer.ReadLastFrame();
}

// How many bytes of the rows from First to before Last differ between the two pictures.
int32 DifferingBytes(const FImage& A, const FImage& B, int32 First, int32 Last)
{
    int32 Differ = 0;
    for (int32 Y = First; Y < Last; ++Y)
    {
        for (int32 X = 0; X < A.Width; ++X)
        {
            Differ += std::memcmp(A.At(X, Y), B.At(X, Y), 4) != 0 ? 1 : 0;
        }
    }
    return Differ;
}
} // namespace

TEST(SceneBand, TheBandBetweenTheBarsLooksAsInAWholeFrameAtEveryLevel)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    ASSERT_EQ(Renderer->GetWidth(), Width);
    for (const int32 Quality : {3, 1, 0})
    {
        SCOPED_TRACE(Quality);
        const FImage Whole = Draw(*Renderer, SunlitBlocks(Quality));
        const FImage Band = Draw(*Renderer, Banded(SunlitBlocks(Quality), BarRows));
        EXPECT_EQ(DifferingBytes(Whole, Band, BarRows, Height - BarRows), 0);
        // The picture is not plain: the block across the edge and the lit floor show in it.
        EXPECT_NE(std::memcmp(Band.At(160, BarRows), Band.At(160, Height - BarRows - 1), 4), 0);
    }
    Renderer->RenderFrame(RenderTest::DarkScene(), nullptr);
}

TEST(SceneBand, APieceWhollyBehindABarIsNotDrawnAndOneAcrossItsEdgeIs)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    struct FPieceCase
    {
        const char* What;
        FRenderVec3 At;
        bool bDrawnBanded;
    };
    // The bars' edges lie 125 cm above and below the middle, 500 cm ahead.
    const FPieceCase Cases[] = {
        {"wholly behind the top bar", {0, 0, 260}, false},
        {"wholly behind the bottom bar", {0, 0, -260}, false},
        {"across the top bar's edge", {0, 0, 140}, true},
        {"in the band", {0, 0, 0}, true},
    };
    for (const FPieceCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        FRenderScene Scene = RenderTest::DarkScene();
        Scene.Primitives = {Cube(C.At, {1, 1, 1, 1})};
        Renderer->RenderFrame(Scene, nullptr);
        const int32 Whole = Renderer->GetLastFrameStats().TrianglesDrawn;
        ASSERT_GT(Whole, 0) << "in view of the whole frame";
        Renderer->RenderFrame(Banded(Scene, BarRows), nullptr);
        EXPECT_EQ(Renderer->GetLastFrameStats().TrianglesDrawn, C.bDrawnBanded ? Whole : 0);
    }
}

// The eye meters what shows: a bright piece behind a bar, left there from the whole frames
// before, does not darken the band.
TEST(SceneBand, TheEyeMetersTheBandAlone)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    auto Metered = [](bool bBrightBehindBar) {
        FRenderScene Scene = SunlitBlocks(3);
        Scene.PostVolumes.push_back(RenderTest::ExposureRange("Metered", -10, 40));
        if (bBrightBehindBar)
        {
            FRenderPrimitive Lamp = Cube({0, 0, 270}, {1, 1, 1, 1}, {1, 6, 0.6f});
            Lamp.Materials = {std::make_shared<FRenderMaterial>("M_TestGlow", EMaterialShader::Unlit)};
            Lamp.Materials[0]->SetScalarParameterValue("EmissiveScale", 400.0f);
            Scene.Primitives.push_back(Lamp);
        }
        return Scene;
    };
    const auto Picture = [Renderer, &Metered](bool bBright) {
        // Whole frames first, then banded ones; the clock stands, so each frame is exposed by
        // its own reading.
        Draw(*Renderer, Metered(bBright));
        return Draw(*Renderer, Banded(Metered(bBright), BarRows));
    };
    const FImage Plain = Picture(false);
    const FImage WithLamp = Picture(true);
    EXPECT_EQ(DifferingBytes(Plain, WithLamp, BarRows, Height - BarRows), 0);
    // Unbanded, the lamp does move the eye.
    const FImage WholePlain = Draw(*Renderer, Metered(false));
    const FImage WholeLamp = Draw(*Renderer, Metered(true));
    EXPECT_GT(DifferingBytes(WholePlain, WholeLamp, BarRows, Height - BarRows), 1000);
    Renderer->RenderFrame(RenderTest::DarkScene(), nullptr);
}
