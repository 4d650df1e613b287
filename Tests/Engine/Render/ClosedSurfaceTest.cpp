// Which surfaces close round solid pieces, so that a two-sided material's turned-away faces may
// be culled, and the winding that makes every face a front face from where its normal points.

#include "RenderTestUtil.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/ClosedSurface.h"
#include "Engine/Render/RenderMaterial.h"

namespace
{
// A quad's two triangles one way round and the other.
const uint32 Orders[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};

// A box's faces as content builds them: four corners of their own each, flat normals, and the
// corners in whatever order the face's maker took them (Flip turns every other face round).
// Normals point in when bInward; Skip leaves that face out (-1: none).
void AddBox(FRenderMeshSection& S, const FRenderVec3& Centre, float Half, bool bInward = false, int32 Skip = -1,
            const FRenderColor* FaceColors = nullptr)
{
    const FRenderVec3 Normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int32 F = 0; F < 6; ++F)
    {
        if (F == Skip)
        {
            continue;
        }
        const FRenderVec3 N = Normals[F];
        const FRenderVec3 A = std::fabs(N.Z) > 0.5f ? FRenderVec3{1, 0, 0} : FRenderVec3{0, 0, 1};
        const FRenderVec3 B = N.Cross(A);
        const uint32 Base = uint32(S.Positions.size());
        for (int32 I = 0; I < 4; ++I)
        {
            const float SA = (I == 0 || I == 3) ? -1.0f : 1.0f, SB = (I < 2) ? -1.0f : 1.0f;
            S.Positions.push_back(Centre + (N + A * SA + B * SB) * Half);
            S.Normals.push_back(bInward ? N * -1.0f : N);
            S.Colors.push_back(FaceColors ? FaceColors[F] : FRenderColor{1, 1, 1, 1});
        }
        for (uint32 I : Orders[F % 2])
        {
            S.Triangles.push_back(Base + I);
        }
    }
}

// Whether every triangle is counter-clockwise on screen seen from where its normals point: in
// the world's left-handed frame that is its corners turning against its normal.
bool AllFaceAlongTheirNormals(const FRenderMeshSection& S, const TArray<uint32>& Triangles)
{
    for (size_t T = 0; T + 2 < Triangles.size(); T += 3)
    {
        const FRenderVec3& A = S.Positions[Triangles[T]];
        const FRenderVec3 Across = (S.Positions[Triangles[T + 1]] - A).Cross(S.Positions[Triangles[T + 2]] - A);
        if (!(Across.Dot(S.Normals[Triangles[T]]) < 0.0f))
        {
            return false;
        }
    }
    return true;
}
} // namespace

TEST(ClosedSurface, BoxesFacingOutCloseAndAreWoundAlongTheirNormals)
{
    struct FCase
    {
        const char* Name;
        int32 Boxes;
        bool bInward;
        int32 Skip;
        bool bDoubledSheet;
        bool bClosed;
    };
    const FCase Cases[] = {
        {"one box", 1, false, -1, false, true},
        {"two apart", 2, false, -1, false, true},
        {"no lid", 1, false, 4, false, false},
        {"normals in", 1, true, -1, false, false},
        {"a sheet drawn both ways", 0, false, -1, true, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FRenderMeshSection S;
        for (int32 B = 0; B < Case.Boxes; ++B)
        {
            AddBox(S, {float(B) * 300.0f, 0, 0}, 50.0f, Case.bInward, Case.Skip);
        }
        if (Case.bDoubledSheet)
        {
            for (const float Side : {1.0f, -1.0f})
            {
                const uint32 Base = uint32(S.Positions.size());
                for (const FRenderVec3& P : {FRenderVec3{0, -50, -50}, FRenderVec3{0, 50, -50}, FRenderVec3{0, 50, 50}, FRenderVec3{0, -50, 50}})
                {
                    S.Positions.push_back(P);
                    S.Normals.push_back({Side, 0, 0});
                    S.Colors.push_back({1, 1, 1, 1});
                }
                for (uint32 I : Orders[Side > 0 ? 0 : 1])
                {
                    S.Triangles.push_back(Base + I);
                }
            }
        }
        TArray<uint32> Triangles = S.Triangles;
        TArray<ClosedSurface::FPiece> Pieces;
        EXPECT_EQ(ClosedSurface::Wind(S, Triangles, Pieces), Case.bClosed);
        if (!Case.bClosed)
        {
            EXPECT_EQ(Triangles, S.Triangles) << "a surface that is not closed keeps its winding";
            EXPECT_TRUE(Pieces.empty());
            continue;
        }
        EXPECT_FALSE(AllFaceAlongTheirNormals(S, S.Triangles)) << "the case must start with faces wound both ways";
        EXPECT_TRUE(AllFaceAlongTheirNormals(S, Triangles));
        ASSERT_EQ(int32(Pieces.size()), Case.Boxes);
        for (int32 B = 0; B < Case.Boxes; ++B)
        {
            EXPECT_FLOAT_EQ(Pieces[size_t(B)].Min.X, float(B) * 300.0f - 50.0f);
            EXPECT_FLOAT_EQ(Pieces[size_t(B)].Max.X, float(B) * 300.0f + 50.0f);
            EXPECT_FLOAT_EQ(Pieces[size_t(B)].Min.Z, -50.0f);
            EXPECT_FLOAT_EQ(Pieces[size_t(B)].Max.Z, 50.0f);
        }
    }
}

// A two-sided box whose faces each wear a colour of their own, wound both ways: from outside the
// face turned to the camera shows (the turned-away faces are culled, not the near ones), and a
// camera inside it still sees its far wall from within.
TEST(ClosedSurface, AClosedTwoSidedBoxShowsItsNearFaceFromOutsideAndItsFarWallFromInside)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const FRenderColor Faces[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    FRenderMeshSection S;
    AddBox(S, {0, 0, 0}, 100.0f, false, -1, Faces);
    TArray<uint32> Triangles = S.Triangles;
    TArray<ClosedSurface::FPiece> Pieces;
    ASSERT_TRUE(ClosedSurface::Wind(S, Triangles, Pieces)) << "the box must be one the renderer culls";
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, S);
    FRenderScene Scene = RenderTest::DarkScene();
    FRenderPrimitive Box;
    Box.Mesh = Mesh;
    Box.Materials = {std::make_shared<FRenderMaterial>("M_TestUnlit", EMaterialShader::Unlit)};
    ASSERT_TRUE(Box.Materials[0]->bTwoSided);
    Scene.Primitives.push_back(Box);
    struct FCase
    {
        const char* Name;
        FRenderVec3 Eye;
        int32 Face; // the face whose colour the centre pixel shows
    };
    const FCase Cases[] = {{"outside, before the -X face", {-600, 0, 0}, 1}, {"inside, facing +X", {-20, 0, 0}, 0}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Scene.Camera = FRenderCamera::FromRotation(Case.Eye, 0, 0, 60);
        Renderer->RenderFrame(Scene, nullptr);
        const TOptional<FImage> Image = Renderer->ReadLastFrame();
        ASSERT_TRUE(Image.has_value());
        const uint8* P = Image->At(Image->Width / 2, Image->Height / 2);
        const FRenderColor& Want = Faces[Case.Face];
        EXPECT_EQ(P[0] > 128, Want.R > 0.5f) << int32(P[0]);
        EXPECT_EQ(P[1] > 128, Want.G > 0.5f) << int32(P[1]);
        EXPECT_EQ(P[2] > 128, Want.B > 0.5f) << int32(P[2]);
    }
}
