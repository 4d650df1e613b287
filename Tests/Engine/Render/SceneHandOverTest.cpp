// A software rasteriser lights a frame's pixels on its own threads only once it is handed what
// was sent: the renderer hands each pass over in parts, and the picture is the one drawn whole.

#include "OffscreenTestRenderer.h"
#include "RenderTestUtil.h"

#include "Engine/Render/RenderQuality.h"

#include <cstring>

namespace
{
constexpr int32 Width = 320, Height = 180;

// A wall of ten by ten cubes (twelve triangles each) before the camera, under the sun with its
// shadows and the sky, at the quality level given; only its first Cubes cubes where given.
FRenderScene CubeWall(int32 Quality, int32 Cubes = 100)
{
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Quality = Quality;
    Scene.bDrawSky = true;
    Scene.bSunEnabled = true;
    Scene.Sun.bCastShadows = true;
    Scene.Sky.AmbientIntensity = 0.3f;
    const TSharedPtr<FRenderMesh> Cube = RenderTest::MakeCube({0.7f, 0.5f, 0.3f, 1});
    const auto Paint = std::make_shared<FRenderMaterial>("M_Paint", EMaterialShader::VertexColor);
    for (int32 Row = 0; Row < 10; ++Row)
    {
        for (int32 Column = 0; Column < 10; ++Column)
        {
            FRenderPrimitive P;
            P.Mesh = Cube;
            P.Materials = {Paint};
            P.LocalToWorld = FRenderMatrix::Transform({900.0f + 60.0f * float((Row + Column) % 3), -540.0f + 120.0f * float(Column),
                                                       -300.0f + 66.0f * float(Row)},
                                                      0, 20.0f * float(Column), 0, {0.8f, 0.8f, 0.5f});
            if (int32(Scene.Primitives.size()) < Cubes)
            {
                Scene.Primitives.push_back(std::move(P));
            }
        }
    }
    return Scene;
}
} // namespace

TEST(SceneHandOver, APassHandedOverInPartsDrawsThePictureDrawnWhole)
{
    ZORV_OWN_OFFSCREEN(Renderer, Width, Height);
    for (const int32 Quality : {0, 3})
    {
        SCOPED_TRACE(Quality);
        const FRenderScene Scene = CubeWall(Quality);
        // Parts of at least ten cubes: each draw sends one cube, and a part is handed over once
        // ten are sent, in the shadow maps and in view alike, unless the rasteriser is still
        // busy with the last part (which then grows).
        Renderer->SetHandOverTriangles(120);
        Renderer->RenderFrame(Scene, nullptr);
        const FRenderFrameStats First = Renderer->GetLastFrameStats();
        ASSERT_EQ(First.TrianglesDrawn, 1200);
        EXPECT_GE(First.HandOvers, 1);
        EXPECT_LE(First.HandOvers, (First.TrianglesDrawn + First.ShadowTriangles) / 120);
        const FImage InParts = *Renderer->ReadLastFrame();

        Renderer->SetHandOverTriangles(0);
        Renderer->RenderFrame(Scene, nullptr);
        EXPECT_EQ(Renderer->GetLastFrameStats().HandOvers, 0);
        const FImage Whole = *Renderer->ReadLastFrame();
        EXPECT_EQ(RenderTest::DifferingValues(InParts, Whole), 0);
        // The picture is not plain: lit cubes stand before the sky.
        EXPECT_NE(std::memcmp(Whole.At(Width / 2, Height / 2), Whole.At(4, 4), 4), 0);
    }
}

TEST(SceneHandOver, ASoftwareRasteriserIsHandedItsFramesInParts)
{
    ZORV_OWN_OFFSCREEN(Renderer, Width, Height);
    if (!FRenderQuality::IsSoftwareRasteriser(Renderer->GetDescription()))
    {
        GTEST_SKIP() << "a GPU draws each pass whole: " << Renderer->GetDescription();
    }
    // A part is a few thousand triangles: the wall sent again and again is handed over before
    // its passes end.
    FRenderScene Scene = CubeWall(0);
    const TArray<FRenderPrimitive> Wall = Scene.Primitives;
    for (int32 Copy = 0; Copy < 19; ++Copy)
    {
        Scene.Primitives.insert(Scene.Primitives.end(), Wall.begin(), Wall.end());
    }
    Renderer->RenderFrame(Scene, nullptr);
    const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
    ASSERT_EQ(Stats.TrianglesDrawn, 24000);
    EXPECT_GE(Stats.HandOvers, 1);
    // Parts of a few thousand triangles each, not one a draw.
    EXPECT_LE(Stats.HandOvers, (Stats.TrianglesDrawn + Stats.ShadowTriangles) / 4000);
}

TEST(SceneHandOver, AFramesFirstPartIsAQuarterOfTheOthers)
{
    ZORV_OWN_OFFSCREEN(Renderer, Width, Height);
    // Parts of 480 triangles (forty cubes), the first of each frame 120 (ten cubes); no shadow
    // maps, so only the cubes in view count. A frame's last part is handed over when it ends.
    struct FCase
    {
        int32 Cubes, HandOvers;
    };
    for (const FCase Case : {FCase{9, 0}, FCase{10, 1}, FCase{49, 1}})
    {
        SCOPED_TRACE(Case.Cubes);
        FRenderScene Scene = CubeWall(0, Case.Cubes);
        Scene.Sun.bCastShadows = false;
        Renderer->SetHandOverTriangles(480);
        // Each frame starts over with a small first part.
        for (int32 Frame = 0; Frame < 2; ++Frame)
        {
            Renderer->RenderFrame(Scene, nullptr);
            const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
            ASSERT_EQ(Stats.TrianglesDrawn, 12 * Case.Cubes);
            ASSERT_EQ(Stats.ShadowTriangles, 0);
            EXPECT_EQ(Stats.HandOvers, Case.HandOvers);
            (void)Renderer->ReadLastFrame();
        }
    }
}
