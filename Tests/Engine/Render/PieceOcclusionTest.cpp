// A piece wholly hidden behind what is drawn before it is left out of the frame: asked after a
// frame whether its box showed, and when it did not, drawn the next frame only if its box then
// shows behind everything else.

#include "RenderTestUtil.h"

#include "Engine/Image/Image.h"
#include "Engine/Render/RenderMaterial.h"

namespace
{
// A 10 x 10 grid of quads facing -X, 200 cm square round the origin: 200 triangles, enough to
// be worth asking about.
TSharedPtr<FRenderMesh> MakeTiles(const FRenderColor& Color)
{
    FRenderMeshSection S;
    constexpr int32 Side = 10;
    constexpr float Step = 20.0f;
    for (int32 Row = 0; Row < Side; ++Row)
    {
        for (int32 Column = 0; Column < Side; ++Column)
        {
            const float Y = -100.0f + Step * float(Column), Z = -100.0f + Step * float(Row);
            const uint32 Base = uint32(S.Positions.size());
            S.Positions.insert(S.Positions.end(), {{0, Y, Z}, {0, Y + Step, Z}, {0, Y + Step, Z + Step}, {0, Y, Z + Step}});
            S.Normals.insert(S.Normals.end(), 4, {-1, 0, 0});
            S.Colors.insert(S.Colors.end(), 4, Color);
            S.Triangles.insert(S.Triangles.end(), {Base, Base + 1, Base + 2, Base, Base + 2, Base + 3});
        }
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

FRenderPrimitive Unlit(TSharedPtr<FRenderMesh> Mesh, const FRenderVec3& At, uint64 SourceId)
{
    FRenderPrimitive P;
    P.Mesh = std::move(Mesh);
    P.Materials = {std::make_shared<FRenderMaterial>("M_TestUnlit", EMaterialShader::Unlit)};
    P.LocalToWorld = FRenderMatrix::Translation(At);
    P.SourceId = SourceId;
    return P;
}

// The dark scene's camera (at x = -500 looking along +X) before a grey wall at x = 500 that
// fills its view, with green tiles 10 m behind the wall.
constexpr FRenderVec3 TilesAt{1500, 0, 0};
FRenderScene TilesBehindAWall()
{
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Primitives = {Unlit(RenderTest::MakeQuadFacingMinusX(3000.0f, {0.5f, 0.5f, 0.5f, 1}), {500, 0, 0}, 1),
                        Unlit(MakeTiles({0.1f, 0.9f, 0.1f, 1}), TilesAt, 2)};
    return Scene;
}

bool TilesShow(IRenderer& Renderer, const FRenderCamera& Camera)
{
    int32 X = 0, Y = 0;
    RenderTest::ProjectToPixel(Camera, TilesAt, 320, 180, X, Y);
    const FImage Last = *Renderer.ReadLastFrame();
    const uint8* P = Last.At(X, Y);
    return P[1] > P[0] + 40;
}
} // namespace

TEST(PieceOcclusion, APieceHiddenBehindAWallIsLeftOutAndThePictureIsTheWallAlone)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene WallAlone = TilesBehindAWall();
    WallAlone.Primitives.pop_back();
    Renderer->RenderFrame(WallAlone, nullptr);
    const FImage Expected = *Renderer->ReadLastFrame();
    const FRenderScene Scene = TilesBehindAWall();
    Renderer->RenderFrame(Scene, nullptr);
    EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesOccluded, 0) << "the first frame has no answer yet";
    for (int32 Frame = 0; Frame < 2; ++Frame)
    {
        Renderer->RenderFrame(Scene, nullptr);
        EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesOccluded, 1);
        EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesDrawn, 1);
    }
    const FImage Last = *Renderer->ReadLastFrame();
    ASSERT_EQ(Last.Width, Expected.Width);
    EXPECT_TRUE(Last.Pixels == Expected.Pixels) << "the frame is the one the wall alone draws";
}

// What hid a piece the frame before does not decide: the frame it is taken away, or the camera
// steps round it, the piece shows.
TEST(PieceOcclusion, AHiddenPieceShowsOnTheFrameItsCoverGoes)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    struct FCase
    {
        const char* Name;
        bool bWallStays;
        FRenderVec3 WallMove;
    };
    const FCase Cases[] = {
        {"the wall is taken away", false, {0, 0, 0}},
        {"the wall slides aside", true, {0, 2400, 0}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FRenderScene Scene = TilesBehindAWall();
        for (int32 Frame = 0; Frame < 3; ++Frame)
        {
            Renderer->RenderFrame(Scene, nullptr);
        }
        ASSERT_EQ(Renderer->GetLastFrameStats().PrimitivesOccluded, 1);
        ASSERT_FALSE(TilesShow(*Renderer, Scene.Camera));
        if (Case.bWallStays)
        {
            Scene.Primitives[0].LocalToWorld = FRenderMatrix::Translation(FRenderVec3{500, 0, 0} + Case.WallMove);
        }
        else
        {
            Scene.Primitives.erase(Scene.Primitives.begin());
        }
        Renderer->RenderFrame(Scene, nullptr);
        EXPECT_EQ(Renderer->GetLastFrameStats().PrimitivesOccluded, 0);
        EXPECT_TRUE(TilesShow(*Renderer, Scene.Camera)) << "the green tiles show on that very frame";
    }
}
