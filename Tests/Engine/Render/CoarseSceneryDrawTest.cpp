#include "RenderTestUtil.h"

namespace
{
// A lit cube (12 triangles) 3 m in front of the camera with the coarse and coarsest versions
// given, drawn once at the level given, in view and in the sun's shadow.
FRenderFrameStats DrawPiece(IRenderer& Renderer, int32 Quality, const TSharedPtr<FRenderMesh>& Cube, const TSharedPtr<FRenderMesh>& Coarse,
                            const TSharedPtr<FRenderMesh>& Coarsest)
{
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Quality = Quality;
    Scene.bSunEnabled = true;
    Scene.Sun.bCastShadows = true;
    FRenderPrimitive P;
    P.Mesh = Cube;
    P.CoarseMesh = Coarse;
    P.CoarsestMesh = Coarsest;
    P.bCastShadow = true;
    P.LocalToWorld = FRenderMatrix::Translation({300, 0, 0});
    P.Materials = {std::make_shared<FRenderMaterial>("M_Paint", EMaterialShader::VertexColor)};
    Scene.Primitives.push_back(std::move(P));
    Renderer.RenderFrame(Scene, nullptr);
    return Renderer.GetLastFrameStats();
}

// LOW and MEDIUM draw a piece of scenery with a coarse version from that version, near or far,
// in view and in the sun's shadow map; HIGH and EPIC draw the full mesh.
TEST(CoarseSceneryDraw, TheCheaperLevelsDrawTheCoarseVersionInViewAndInTheShadows)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const TSharedPtr<FRenderMesh> Cube = RenderTest::MakeCube({1, 1, 1, 1}); // 12 triangles
    auto Coarse = std::make_shared<FRenderMesh>();
    FRenderMeshSection Part = Cube->Sections[0];
    Part.Triangles.resize(3 * 4); // four of them
    Coarse->SetSection(0, std::move(Part));
    struct FCase
    {
        int32 Quality;
        int32 Triangles, Coarse;
        /// What the shadow maps drew of it (-1: the maps of the level before are kept).
        int32 ShadowTriangles;
    };
    const FCase Cases[] = {{0, 4, 1, 4}, {1, 4, 1, 4}, {2, 12, 0, 12}, {3, 12, 0, -1}};
    for (const FCase& Case : Cases)
    {
        const FRenderFrameStats Stats = DrawPiece(*Renderer, Case.Quality, Cube, Coarse, nullptr);
        EXPECT_EQ(Stats.TrianglesDrawn, Case.Triangles) << "quality " << Case.Quality;
        EXPECT_EQ(Stats.LodPrimitives, Case.Coarse) << "quality " << Case.Quality;
        if (Case.ShadowTriangles >= 0)
        {
            EXPECT_EQ(Stats.ShadowTriangles, Case.ShadowTriangles) << "quality " << Case.Quality;
        }
    }
}

// A piece with a coarsest version too is drawn from it at LOW, in view and in the shadows, from
// its coarse one at MEDIUM and whole at HIGH and EPIC; one without a coarsest version keeps its
// coarse one at LOW.
TEST(CoarseSceneryDraw, LowDrawsTheCoarsestVersionWhereThereIsOne)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const TSharedPtr<FRenderMesh> Cube = RenderTest::MakeCube({1, 1, 1, 1}); // 12 triangles
    const TSharedPtr<FRenderMesh> Coarse = RenderTest::FirstTriangles(*Cube, 6);
    const TSharedPtr<FRenderMesh> Coarsest = RenderTest::FirstTriangles(*Cube, 2);
    struct FCase
    {
        int32 Quality;
        bool bHasCoarsest;
        int32 Triangles;
        /// What the shadow maps drew of it (-1: the maps of the level before are kept).
        int32 ShadowTriangles;
    };
    const FCase Cases[] = {{0, true, 2, 2}, {1, true, 6, 6}, {2, true, 12, 12}, {3, true, 12, -1}, {0, false, 6, 6}};
    for (const FCase& Case : Cases)
    {
        const FRenderFrameStats Stats = DrawPiece(*Renderer, Case.Quality, Cube, Coarse, Case.bHasCoarsest ? Coarsest : nullptr);
        EXPECT_EQ(Stats.TrianglesDrawn, Case.Triangles) << "quality " << Case.Quality << " coarsest " << Case.bHasCoarsest;
        if (Case.ShadowTriangles >= 0)
        {
            EXPECT_EQ(Stats.ShadowTriangles, Case.ShadowTriangles) << "quality " << Case.Quality << " coarsest " << Case.bHasCoarsest;
        }
    }
}

struct FGroundCase
{
    int32 Quality;
    int32 Triangles, Coarse;
};

// Ground chunks (cubes) at the X given, each in a merged cell of its own, side by side across
// the view so that none hides another (the camera stands at x -500), with the ground's stand-in
// from 1600 cm and, when given, its coarser one from 8000 cm, drawn at each case's level.
void ExpectGroundLevels(IRenderer& Renderer, const TSharedPtr<FRenderMesh>& FarStandIn, std::initializer_list<float> Xs,
                        std::initializer_list<FGroundCase> Cases)
{
    const TSharedPtr<FRenderMesh> Cube = RenderTest::MakeCube({1, 1, 1, 1}); // 12 triangles, 86.6 cm round
    const TSharedPtr<FRenderMesh> StandIn = RenderTest::FirstTriangles(*Cube, 4);
    const auto Ground = std::make_shared<FRenderMaterial>("M_Terrain", EMaterialShader::Terrain);
    for (const FGroundCase& Case : Cases)
    {
        FRenderScene Scene = RenderTest::DarkScene();
        Scene.Quality = Case.Quality;
        for (const float X : Xs)
        {
            FRenderPrimitive P;
            P.Mesh = Cube;
            P.LodMesh = StandIn;
            P.LodDistanceCm = 1600.0f;
            P.FarLodMesh = FarStandIn;
            P.FarLodDistanceCm = FarStandIn ? 8000.0f : 0.0f;
            P.bCastShadow = false;
            P.LocalToWorld = FRenderMatrix::Translation({X, X * 0.5f, 0});
            P.Materials = {Ground};
            Scene.Primitives.push_back(std::move(P));
        }
        Renderer.RenderFrame(Scene, nullptr);
        const FRenderFrameStats& Stats = Renderer.GetLastFrameStats();
        EXPECT_EQ(Stats.TrianglesDrawn, Case.Triangles) << "quality " << Case.Quality;
        EXPECT_EQ(Stats.LodPrimitives, Case.Coarse) << "quality " << Case.Quality;
    }
}

// Merged ground cells change to the ground's coarser stand-in from half its distance at LOW and
// from the distance itself at the other levels: a cell 14 m off is coarse at LOW only, one 3 m
// off fine and one 22 m off coarse at every level.
TEST(CoarseSceneryDraw, LowDrawsTheGroundsStandInFromHalfItsDistance)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    // The chunks' nearest points lie 283, 1362 and 2246 cm off.
    ExpectGroundLevels(*Renderer, nullptr, {-200.0f, 900.0f, 1700.0f},
                       {{0, 12 + 4 + 4, 2}, {1, 12 + 12 + 4, 1}, {2, 12 + 12 + 4, 1}, {3, 12 + 12 + 4, 1}});
}

// LOW alone draws the farthest ground cells from the ground's still coarser stand-in, from half
// its distance: a cell 45 m off takes it at LOW and the first stand-in at every other level.
TEST(CoarseSceneryDraw, LowDrawsTheFarthestGroundFromItsCoarserStandIn)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const TSharedPtr<FRenderMesh> Cube = RenderTest::MakeCube({1, 1, 1, 1});
    // The chunks' nearest points lie 283, 1362 and about 4500 cm off; the coarser stand-in has
    // two triangles.
    ExpectGroundLevels(*Renderer, RenderTest::FirstTriangles(*Cube, 2), {-200.0f, 900.0f, 3700.0f},
                       {{0, 12 + 4 + 2, 2}, {1, 12 + 12 + 4, 1}, {2, 12 + 12 + 4, 1}, {3, 12 + 12 + 4, 1}});
}
} // namespace
