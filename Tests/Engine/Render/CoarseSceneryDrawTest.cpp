#include "RenderTestUtil.h"

namespace
{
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
        FRenderScene Scene = RenderTest::DarkScene();
        Scene.Quality = Case.Quality;
        Scene.bSunEnabled = true;
        Scene.Sun.bCastShadows = true;
        FRenderPrimitive P;
        P.Mesh = Cube;
        P.CoarseMesh = Coarse;
        P.bCastShadow = true;
        P.LocalToWorld = FRenderMatrix::Translation({300, 0, 0});
        P.Materials = {std::make_shared<FRenderMaterial>("M_Paint", EMaterialShader::VertexColor)};
        Scene.Primitives.push_back(std::move(P));
        Renderer->RenderFrame(Scene, nullptr);
        const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
        EXPECT_EQ(Stats.TrianglesDrawn, Case.Triangles) << "quality " << Case.Quality;
        EXPECT_EQ(Stats.LodPrimitives, Case.Coarse) << "quality " << Case.Quality;
        if (Case.ShadowTriangles >= 0)
        {
            EXPECT_EQ(Stats.ShadowTriangles, Case.ShadowTriangles) << "quality " << Case.Quality;
        }
    }
}
} // namespace
