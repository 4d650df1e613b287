// What a near wall hides is left out of the frame at the cheaper levels: single meshes, a large
// mesh's parts, merged pieces and cells of instanced copies behind it. What is left out never
// shows: every frame is the same, pixel for pixel, as the frame drawn with nothing left out,
// and a view that jumps or turns sees everything on its very first frame.

#include "RenderTestUtil.h"

#include "Engine/Image/Image.h"

#include <cmath>
#include <cstring>

namespace
{
// A box Size cm on a side around the origin, each face cut into N x N squares (12 N^2
// triangles), in one colour.
TSharedPtr<FRenderMesh> MakeFineBox(float Size, int32 N, const FRenderColor& Color)
{
    FRenderMeshSection S;
    const FRenderVec3 Normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const FRenderVec3& Normal : Normals)
    {
        const FRenderVec3 A = std::fabs(Normal.Z) > 0.5f ? FRenderVec3{1, 0, 0} : FRenderVec3{0, 0, 1};
        const FRenderVec3 B = Normal.Cross(A);
        const uint32 Base = uint32(S.Positions.size());
        for (int32 J = 0; J <= N; ++J)
        {
            for (int32 I = 0; I <= N; ++I)
            {
                const float U = float(I) / float(N) * 2.0f - 1.0f, V = float(J) / float(N) * 2.0f - 1.0f;
                S.Positions.push_back((Normal + A * U + B * V) * (Size * 0.5f));
                S.Normals.push_back(Normal);
                S.Colors.push_back(Color);
            }
        }
        const uint32 Row = uint32(N + 1);
        for (int32 J = 0; J < N; ++J)
        {
            for (int32 I = 0; I < N; ++I)
            {
                const uint32 C = Base + uint32(J) * Row + uint32(I);
                S.Triangles.insert(S.Triangles.end(), {C, C + 1, C + Row + 1, C, C + Row + 1, C + Row});
            }
        }
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

// A floor at height Z from X 0 to 6000 and Y -3000 to 3000 in 64 x 64 squares: 8,192 triangles,
// enough to be drawn part by part.
TSharedPtr<FRenderMesh> MakeFloor(float Z, const FRenderColor& Color)
{
    FRenderMeshSection S;
    constexpr int32 N = 64;
    for (int32 J = 0; J <= N; ++J)
    {
        for (int32 I = 0; I <= N; ++I)
        {
            S.Positions.push_back({float(I) * 6000.0f / N, float(J) * 6000.0f / N - 3000.0f, Z});
            S.Normals.push_back({0, 0, 1});
            // A chequer, so that a part left out or drawn twice would show.
            const bool bDark = ((I / 4) + (J / 4)) % 2 == 0;
            S.Colors.push_back(bDark ? FRenderColor{Color.R * 0.5f, Color.G * 0.5f, Color.B * 0.5f, 1} : Color);
        }
    }
    const uint32 Row = N + 1;
    for (int32 J = 0; J < N; ++J)
    {
        for (int32 I = 0; I < N; ++I)
        {
            const uint32 C = uint32(J) * Row + uint32(I);
            S.Triangles.insert(S.Triangles.end(), {C, C + Row + 1, C + 1, C, C + Row, C + Row + 1});
        }
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, std::move(S));
    return Mesh;
}

constexpr FRenderVec3 HiddenBall{1000, 0, 0};

// A wall 600 cm wide and 400 high across the view 500 cm ahead of the camera at (-500, 0, 0);
// behind it a fine box (HiddenBall), merged pieces and a cell of instanced copies, all hidden
// from there; beside it a fine box in plain sight; and a floor running from the wall's foot
// into the distance, hidden behind the wall and seen beside it.
FRenderScene WallScene(int32 Quality)
{
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.Quality = Quality;
    Scene.bSunEnabled = true;
    Scene.Sun.bCastShadows = true;
    Scene.Sky.AmbientIntensity = 0.4f;
    const auto Lit = std::make_shared<FRenderMaterial>("M_Lit", EMaterialShader::VertexColor);
    const auto Unlit = std::make_shared<FRenderMaterial>("M_Unlit", EMaterialShader::Unlit);
    auto Single = [&](const TSharedPtr<FRenderMesh>& Mesh, const FRenderMatrix& Place, const TSharedPtr<FRenderMaterial>& Material) {
        FRenderPrimitive& P = Scene.Primitives.emplace_back();
        P.Mesh = Mesh;
        P.LocalToWorld = Place;
        P.Materials = {Material};
        return &P;
    };
    Single(RenderTest::MakeCube({0.6f, 0.6f, 0.6f, 1}), FRenderMatrix::Translation({0, 0, 0}) * FRenderMatrix::Scale({0.2f, 6.0f, 4.0f}), Lit);
    Single(MakeFineBox(100, 4, {0, 1, 0, 1}), FRenderMatrix::Translation(HiddenBall), Unlit);
    Single(MakeFineBox(100, 4, {1, 0, 1, 1}), FRenderMatrix::Translation({1000, 1300, 0}), Lit);
    Single(MakeFloor(-200, {0.8f, 0.7f, 0.3f, 1}), FRenderMatrix{}, Lit);
    // Merged pieces, in one cell behind the wall.
    const TSharedPtr<FRenderMesh> Piece = MakeFineBox(40, 3, {1, 0.5f, 0, 1});
    for (const float Y : {-350.0f, -250.0f, -150.0f})
    {
        Single(Piece, FRenderMatrix::Translation({1250, Y, 60}), Lit)->bMergeable = true;
    }
    // Instanced copies: a row far behind the wall and two far out to the right.
    FRenderPrimitive& Copies = Scene.Primitives.emplace_back();
    Copies.Mesh = MakeFineBox(80, 3, {0, 0.4f, 1, 1});
    Copies.Materials = {Lit};
    auto List = std::make_shared<TArray<FRenderInstance>>();
    for (const FRenderVec3 At : {FRenderVec3{3300, -900, 0}, FRenderVec3{3300, -300, 0}, FRenderVec3{3300, 300, 0}, FRenderVec3{3300, 900, 0},
                                 FRenderVec3{2000, 2100, 0}, FRenderVec3{2000, 2300, 100}})
    {
        FRenderInstance& Copy = List->emplace_back();
        Copy.LocalToWorld = FRenderMatrix::Translation(At);
        Copy.SetBoundsFromMesh({-40, -40, -40}, {40, 40, 40});
    }
    Copies.Instances = std::move(List);
    return Scene;
}

// The frame drawn with occlusion culling as asked, and its stats.
FImage Draw(IRenderer* Renderer, FRenderScene& Scene, bool bCull, FRenderFrameStats* OutStats = nullptr)
{
    Scene.bOcclusionCulling = bCull;
    Renderer->RenderFrame(Scene, nullptr);
    if (OutStats)
    {
        *OutStats = Renderer->GetLastFrameStats();
    }
    return *Renderer->ReadLastFrame();
}

int32 PixelsApart(const FImage& A, const FImage& B)
{
    int32 Apart = 0;
    for (int32 Y = 0; Y < A.Height; ++Y)
    {
        for (int32 X = 0; X < A.Width; ++X)
        {
            Apart += std::memcmp(A.At(X, Y), B.At(X, Y), 4) != 0 ? 1 : 0;
        }
    }
    return Apart;
}

TEST(OcclusionCulling, AtTheCheaperLevelsWhatAWallHidesIsLeftOutAndTheFrameStaysTheSame)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    struct FCase
    {
        int32 Quality;
        bool bCulls;
    };
    const FCase Cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Quality);
        FRenderScene Scene = WallScene(Case.Quality);
        FRenderFrameStats Whole, Culled;
        const FImage Reference = Draw(Renderer, Scene, false, &Whole);
        Draw(Renderer, Scene, true);
        const FImage Frame = Draw(Renderer, Scene, true, &Culled);
        ASSERT_EQ(Frame.Width, Reference.Width);
        EXPECT_EQ(PixelsApart(Frame, Reference), 0);
        EXPECT_EQ(Whole.PrimitivesOccluded, 0);
        EXPECT_EQ(Whole.InstancesDrawn, 6);
        if (!Case.bCulls)
        {
            // Only the merged pieces, which the last frame saw hidden (as every level does).
            EXPECT_EQ(Culled.PrimitivesOccluded, 1);
            EXPECT_EQ(Culled.PartsOccluded, 0);
            EXPECT_EQ(Culled.OcclusionQueries, 0);
            EXPECT_EQ(Culled.TrianglesDrawn, Whole.TrianglesDrawn - 3 * 108);
            continue;
        }
        // The hidden fine box and the merged pieces' batch whole; the row of copies behind the
        // wall and the floor's parts there.
        EXPECT_EQ(Culled.PrimitivesOccluded, 2);
        EXPECT_GE(Culled.PartsOccluded, 4 + 4);
        EXPECT_LT(Culled.TrianglesDrawn, Whole.TrianglesDrawn - 192 - 3 * 108 - 4 * 108 - 4 * 512);
        EXPECT_EQ(Culled.InstancesDrawn, 2);
        EXPECT_GT(Culled.OcclusionQueries, 0);
    }
}

// The camera jumps (a respawn, a self-test's picture from a new place), turns quickly or steps
// round the wall's end: each first frame from the new view shows what the wall hid before, as
// the frame drawn with nothing left out does.
TEST(OcclusionCulling, WhatWasHiddenShowsOnTheFirstFrameAfterTheCameraJumpsOrTurns)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = WallScene(0);
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        Draw(Renderer, Scene, true);
    }
    FRenderFrameStats Stats;
    Draw(Renderer, Scene, true, &Stats);
    ASSERT_EQ(Stats.PrimitivesOccluded, 2) << "the fine box and the merged pieces are hidden from behind the wall";
    auto Looking = [](const FRenderVec3& From, const FRenderVec3& At) {
        FRenderCamera Camera = RenderTest::DarkScene().Camera;
        Camera.Location = From;
        Camera.Forward = (At - From).Normalized();
        return Camera;
    };
    struct FView
    {
        const char* What;
        FRenderCamera Camera;
    };
    const FView Views[] = {
        {"a jump to the side", Looking({1000, -1500, 0}, HiddenBall)},
        {"back behind the wall", RenderTest::DarkScene().Camera},
        {"a step round the wall's end and a quick turn", Looking({-500, 700, 0}, HiddenBall)},
        {"a jump over the wall", Looking({-200, 0, 600}, HiddenBall)},
    };
    for (const FView& View : Views)
    {
        SCOPED_TRACE(View.What);
        Scene.Camera = View.Camera;
        const FImage First = Draw(Renderer, Scene, true, &Stats);
        const FImage Reference = Draw(Renderer, Scene, false);
        EXPECT_EQ(PixelsApart(First, Reference), 0);
        if (View.Camera.Location.X > -400.0f || View.Camera.Location.Z > 0.0f || View.Camera.Location.Y > 300.0f)
        {
            int32 X = 0, Y = 0;
            RenderTest::ProjectToPixel(Scene.Camera, HiddenBall, First.Width, First.Height, X, Y);
            const uint8* Px = First.At(X, Y);
            EXPECT_GT(Px[1], Px[0] + 60) << "the green box shows at " << X << "," << Y;
            EXPECT_GT(Px[1], Px[2] + 60);
        }
    }
}
} // namespace
