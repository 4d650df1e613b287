#include "RenderTestUtil.h"

#include "Engine/Image/Image.h"
#include "PictureJudge.h"

#include <iterator>

namespace
{
// A mesh of two sections (a cube and a smaller cube above it), as a laid piece has several.
TSharedPtr<FRenderMesh> TwoSectionMesh()
{
    const TSharedPtr<FRenderMesh> Cube = RenderTest::MakeCube({1, 1, 1, 1});
    FRenderMeshSection Top = Cube->Sections[0];
    for (FRenderVec3& P : Top.Positions)
    {
        P = {P.X * 0.5f, P.Y * 0.5f, P.Z * 0.5f + 75.0f};
    }
    auto Mesh = std::make_shared<FRenderMesh>();
    Mesh->SetSection(0, Cube->Sections[0]);
    Mesh->SetSection(1, std::move(Top));
    return Mesh;
}

TEST(InstancedDraw, FortyComponentsOfFiftyCopiesDrawInOneCallPerSectionInTheirOwnTints)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    const TSharedPtr<FRenderMesh> Mesh = TwoSectionMesh();
    const auto Paint = std::make_shared<FRenderMaterial>("M_Paint", EMaterialShader::Unlit);
    // Forty columns across the view, fifty copies up each; the left half red, the right green.
    for (int32 Column = 0; Column < 40; ++Column)
    {
        FRenderPrimitive P;
        P.Mesh = Mesh;
        // Each component wears its own copy of the material, equal in every parameter.
        P.Materials = {Paint->CreateInstance(), Paint->CreateInstance()};
        auto Copies = std::make_shared<TArray<FRenderInstance>>();
        for (int32 Row = 0; Row < 50; ++Row)
        {
            FRenderInstance& Copy = Copies->emplace_back();
            const float Y = -440.0f + 22.5f * float(Column), Z = -245.0f + 10.0f * float(Row);
            Copy.LocalToWorld = FRenderMatrix::Translation({0, Y, Z}) * FRenderMatrix::Scale({0.1f, 0.15f, 0.06f});
            Copy.Tint = Column < 20 ? FRenderColor{1, 0, 0, 1} : FRenderColor{0, 1, 0, 1};
            Copy.SetBoundsFromMesh({-50, -50, -50}, {50, 50, 100});
        }
        P.Instances = std::move(Copies);
        Scene.Primitives.push_back(std::move(P));
    }
    Renderer->RenderFrame(Scene, nullptr);
    const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
    EXPECT_EQ(Stats.DrawCalls, 2) << "one call per section for all 2,000 copies";
    EXPECT_EQ(Stats.InstancesDrawn, 4000);
    EXPECT_EQ(Stats.TrianglesDrawn, 2000 * 24);
    const FImage Frame = *Renderer->ReadLastFrame();
    // A copy's column left of centre is red, one right of centre green (unlit: tint x white).
    int32 Red = 0, Green = 0;
    for (int32 Y = 20; Y < 160; ++Y)
    {
        for (int32 X = 10; X < 310; ++X)
        {
            const uint8* Px = Frame.At(X, Y);
            Red += X < 160 && Px[0] > 150 && Px[1] < 40 ? 1 : 0;
            Green += X >= 160 && Px[1] > 150 && Px[0] < 40 ? 1 : 0;
            EXPECT_FALSE(X < 150 && Px[1] > 100) << X << "," << Y;
            EXPECT_FALSE(X > 170 && Px[0] > 100) << X << "," << Y;
        }
    }
    EXPECT_GT(Red, 1500);
    EXPECT_GT(Green, 1500);
}

TEST(InstancedDraw, CopiesOutOfViewOrBeyondTheirDrawDistanceAreLeftOut)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    FRenderPrimitive P;
    P.Mesh = RenderTest::MakeCube({1, 1, 1, 1});
    P.Materials = {std::make_shared<FRenderMaterial>("M_Paint", EMaterialShader::Unlit)};
    P.MaxDrawDistanceCm = 2000.0f;
    auto Copies = std::make_shared<TArray<FRenderInstance>>();
    // In view, behind the camera, and far beyond the draw distance straight ahead.
    for (const FRenderVec3 At : {FRenderVec3{0, 0, 0}, FRenderVec3{-900, 0, 0}, FRenderVec3{5000, 0, 0}})
    {
        FRenderInstance& Copy = Copies->emplace_back();
        Copy.LocalToWorld = FRenderMatrix::Translation(At);
        Copy.SetBoundsFromMesh({-50, -50, -50}, {50, 50, 50});
    }
    P.Instances = std::move(Copies);
    Scene.Primitives.push_back(std::move(P));
    Renderer->RenderFrame(Scene, nullptr);
    EXPECT_EQ(Renderer->GetLastFrameStats().InstancesDrawn, 1);
    EXPECT_EQ(Renderer->GetLastFrameStats().DrawCalls, 1);
}
} // namespace

namespace
{
struct FStandInCase
{
    int32 Quality;
    int32 Triangles, DrawCalls, StandIns;
};

// Copies of a cube along the view at the X given (the camera stands at -450), with a stand-in
// from 1000 cm and, when given, a second one from 3000 cm, drawn at each case's level.
void ExpectStandIns(IRenderer& Renderer, const TSharedPtr<FRenderMesh>& StandIn, const TSharedPtr<FRenderMesh>& Distant,
                    std::initializer_list<float> Xs, std::initializer_list<FStandInCase> Cases)
{
    const TSharedPtr<FRenderMesh> Cube = RenderTest::MakeCube({1, 1, 1, 1});
    for (const FStandInCase& Case : Cases)
    {
        FRenderScene Scene = RenderTest::DarkScene();
        Scene.Quality = Case.Quality;
        FRenderPrimitive P;
        P.Mesh = Cube;
        P.LodMesh = StandIn;
        P.LodDistanceCm = 1000.0f;
        P.FarLodMesh = Distant;
        P.FarLodDistanceCm = Distant ? 3000.0f : 0.0f;
        P.bCastShadow = false;
        P.Materials = {std::make_shared<FRenderMaterial>("M_Paint", EMaterialShader::Unlit)};
        auto Copies = std::make_shared<TArray<FRenderInstance>>();
        for (const float X : Xs)
        {
            FRenderInstance& Copy = Copies->emplace_back();
            Copy.LocalToWorld = FRenderMatrix::Translation({X, 0, 0});
            Copy.SetBoundsFromMesh({-50, -50, -50}, {50, 50, 50});
        }
        P.Instances = std::move(Copies);
        Scene.Primitives.push_back(std::move(P));
        Renderer.RenderFrame(Scene, nullptr);
        const FRenderFrameStats& Stats = Renderer.GetLastFrameStats();
        EXPECT_EQ(Stats.TrianglesDrawn, Case.Triangles) << "quality " << Case.Quality;
        EXPECT_EQ(Stats.DrawCalls, Case.DrawCalls) << "quality " << Case.Quality;
        EXPECT_EQ(Stats.LodPrimitives, Case.StandIns) << "quality " << Case.Quality;
        EXPECT_EQ(Stats.InstancesDrawn, int32(Xs.size())) << "quality " << Case.Quality;
    }
}

// At LOW and MEDIUM the far copies of a mesh with a stand-in draw from it, in a call of their
// own, from the stand-in distance times the level's share; HIGH and EPIC draw every copy whole.
TEST(InstancedDraw, FarCopiesTakeTheirStandInAtTheCheaperLevels)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    // Copies 500, 1700 and 3500 cm from the camera; the stand-in (two triangles) from 1000 cm
    // (LOW) or 2000 (MEDIUM).
    ExpectStandIns(*Renderer, RenderTest::FirstTriangles(*RenderTest::MakeCube({1, 1, 1, 1}), 2), nullptr, {50.0f, 1250.0f, 3050.0f},
                   {{0, 12 + 2 + 2, 2, 2}, {1, 12 + 12 + 2, 2, 1}, {2, 36, 1, 0}, {3, 36, 1, 0}});
}

// A mesh with a second, plainer stand-in draws its farthest copies from that one, from its own
// distance times the level's share, at the levels that take stand-ins at all.
TEST(InstancedDraw, FarthestCopiesTakeTheSecondStandIn)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const TSharedPtr<FRenderMesh> Cube = RenderTest::MakeCube({1, 1, 1, 1});
    // Copies 500, 1700, 3500 and 6500 cm from the camera; the first stand-in (two triangles)
    // from 1000 cm and the second (one) from 3000 at LOW, twice as far at MEDIUM.
    ExpectStandIns(*Renderer, RenderTest::FirstTriangles(*Cube, 2), RenderTest::FirstTriangles(*Cube, 1), {50.0f, 1250.0f, 3050.0f, 6050.0f},
                   {{0, 12 + 2 + 1 + 1, 3, 3}, {1, 12 + 12 + 2 + 1, 3, 2}, {2, 48, 1, 0}, {3, 48, 1, 0}});
}
} // namespace

namespace
{
// LOW leaves out pieces narrower than two of its lit pixels and MEDIUM those narrower than one,
// copies and single meshes alike; HIGH draws all. LOW draws one shadow cascade, the others two.
TEST(InstancedDraw, PiecesTooSmallToSeeAreLeftOutAtTheCheaperLevels)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const TSharedPtr<FRenderMesh> Cube = RenderTest::MakeCube({1, 1, 1, 1}); // 12 triangles, 86.6 cm round
    struct FCase
    {
        int32 Quality;
        int32 Triangles, ShadowMaps;
    };
    // A 320-pixel frame with a 90 degree view lit at 160 (LOW) or 240 (MEDIUM) pixels: a cube
    // is two pixels wide 6,928 cm off at LOW and one pixel 20,785 cm off at MEDIUM. Copies 30,
    // 100 and 300 m away, a single cube 100 m away.
    const FCase Cases[] = {{0, 12, 1}, {1, 36, 2}, {2, 48, 2}};
    for (const FCase& Case : Cases)
    {
        FRenderScene Scene = RenderTest::DarkScene();
        Scene.Quality = Case.Quality;
        Scene.bSunEnabled = true;
        const auto Paint = std::make_shared<FRenderMaterial>("M_Paint", EMaterialShader::Unlit);
        FRenderPrimitive P;
        P.Mesh = Cube;
        P.Materials = {Paint};
        auto Copies = std::make_shared<TArray<FRenderInstance>>();
        for (const float X : {2500.0f, 9500.0f, 29500.0f})
        {
            FRenderInstance& Copy = Copies->emplace_back();
            Copy.LocalToWorld = FRenderMatrix::Translation({X, 0, 0});
            Copy.SetBoundsFromMesh({-50, -50, -50}, {50, 50, 50});
        }
        P.Instances = std::move(Copies);
        Scene.Primitives.push_back(std::move(P));
        FRenderPrimitive Single;
        Single.Mesh = Cube;
        Single.Materials = {Paint};
        Single.LocalToWorld = FRenderMatrix::Translation({9500.0f, 300.0f, 0});
        Scene.Primitives.push_back(std::move(Single));
        Renderer->RenderFrame(Scene, nullptr);
        const FRenderFrameStats& Stats = Renderer->GetLastFrameStats();
        EXPECT_EQ(Stats.TrianglesDrawn, Case.Triangles) << "quality " << Case.Quality;
        EXPECT_EQ(Stats.ShadowMapsDrawn, Case.ShadowMaps) << "quality " << Case.Quality;
    }
}
} // namespace

namespace
{
FRenderInstance CopyAt(const FRenderVec3& At, float Radius)
{
    FRenderInstance Copy;
    Copy.LocalToWorld = FRenderMatrix::Translation(At);
    Copy.Center = At;
    Copy.Radius = Radius;
    return Copy;
}

// Copies go nearest first by how near their bounds come to the eye, not their centres: a big
// copy whose centre lies farther can come first; copies as near as each other keep their order.
TEST(InstancedDraw, CopiesSortNearestFirstByTheirBoundsAndEquallyNearOnesKeepTheirOrder)
{
    const FRenderVec3 Eye{0, 0, 0};
    // Nearest points: 900, 300, 100 (a big copy centred at 600), 300 again (behind, the other
    // way), 50.
    TArray<FRenderInstance> Copies = {CopyAt({1000, 0, 0}, 100), CopyAt({400, 0, 0}, 100), CopyAt({600, 0, 0}, 500),
                                      CopyAt({-400, 0, 0}, 100), CopyAt({0, 60, 0}, 10)};
    FRenderInstance::SortNearestFirst(Copies, Eye);
    const float Expected[][2] = {{0, 60}, {600, 0}, {400, 0}, {-400, 0}, {1000, 0}};
    ASSERT_EQ(Copies.size(), std::size(Expected));
    for (size_t I = 0; I < Copies.size(); ++I)
    {
        EXPECT_FLOAT_EQ(Copies[I].Center.X, Expected[I][0]) << "place " << I;
        EXPECT_FLOAT_EQ(Copies[I].Center.Y, Expected[I][1]) << "place " << I;
    }
}

// However the copies are listed, the picture is the same: drawing them nearest first only
// spares the shading of what the nearer ones hide. A row of tinted, lit blocks running away
// from the camera, each peeking out above the one before, at EPIC and at LOW.
TEST(InstancedDraw, ARowOfCopiesListedFarToNearDrawsTheSamePictureAsNearToFar)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.bSunEnabled = true;
    Scene.Sky.AmbientIntensity = 0.3f;
    auto Row = [](bool bFarFirst) {
        FRenderPrimitive P;
        P.Mesh = RenderTest::MakeCube({0.8f, 0.8f, 0.8f, 1});
        P.Materials = {std::make_shared<FRenderMaterial>("M_TestLit", EMaterialShader::VertexColor)};
        auto Copies = std::make_shared<TArray<FRenderInstance>>();
        for (int32 I = 0; I < 10; ++I)
        {
            const int32 K = bFarFirst ? 9 - I : I;
            FRenderInstance& Copy = Copies->emplace_back();
            Copy.LocalToWorld = FRenderMatrix::Translation({120.0f * float(K), 15.0f * float(K % 3) - 15.0f, 18.0f * float(K) - 80.0f});
            Copy.Tint = {0.3f + 0.07f * float(K), 1.0f - 0.08f * float(K), 0.5f, 1};
            Copy.SetBoundsFromMesh({-50, -50, -50}, {50, 50, 50});
        }
        P.Instances = std::move(Copies);
        return P;
    };
    for (const int32 Quality : {3, 0})
    {
        SCOPED_TRACE(Quality);
        Scene.Quality = Quality;
        Scene.Primitives = {Row(false)};
        Renderer->RenderFrame(Scene, nullptr);
        const FImage NearFirst = *Renderer->ReadLastFrame();
        Scene.Primitives = {Row(true)};
        Renderer->RenderFrame(Scene, nullptr);
        const FImage FarFirst = *Renderer->ReadLastFrame();
        EXPECT_EQ(NearFirst.Pixels, FarFirst.Pixels);
        EXPECT_GT(PictureJudge::Spread(NearFirst), 60) << "the blocks show";
    }
    Scene.Quality = 3;
}
} // namespace
