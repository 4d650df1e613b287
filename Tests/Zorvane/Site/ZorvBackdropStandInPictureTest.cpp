// The backdrop's far and distant stand-ins beside the meshes they stand in for: each has a
// fraction of the triangles and about the same size; each pair side by side from near and from the
// distance it is drawn at fills the middle of the view (ZORV_STANDIN_SHOTS names a folder to keep
// the pictures in).

#include "Zorvane/Core/ZorvTestSite.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/GameViewport.h"
#include "Zorvane/ZorvPictureRenderer.h"
#include "../../Engine/Render/OffscreenTestRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TSharedPtr<FRenderMesh> LoadMesh(const FString& Path)
{
    const FString Name = Path.substr(Path.rfind('/') + 1);
    const UStaticMesh* Mesh = Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(Path + "." + Name));
    return Mesh ? Mesh->GetRenderMesh() : nullptr;
}

const char* const Pairs[][2] = {
    {"/Game/Zorvane/Art/Nature/SM_Boulder_A", "/Game/Zorvane/Art/Nature/SM_Boulder_A_Far"},
    {"/Game/Zorvane/Art/Nature/SM_Boulder_B", "/Game/Zorvane/Art/Nature/SM_Boulder_B_Far"},
    {"/Game/Zorvane/Art/Nature/SM_Boulder_C", "/Game/Zorvane/Art/Nature/SM_Boulder_C_Far"},
    {"/Game/Zorvane/Art/Foliage/SM_Bush_A", "/Game/Zorvane/Art/Foliage/SM_Bush_A_Far"},
    {"/Game/Zorvane/Art/Foliage/SM_Bush_B", "/Game/Zorvane/Art/Foliage/SM_Bush_B_Far"},
    {"/Game/Zorvane/Art/Nature/SM_Stone_A", "/Game/Zorvane/Art/Nature/SM_Stone_A_Far"},
    {"/Game/Zorvane/Art/Nature/SM_Stone_B", "/Game/Zorvane/Art/Nature/SM_Stone_B_Far"},
    {"/Game/Zorvane/Art/Foliage/SM_Pine_A", "/Game/Zorvane/Art/Foliage/SM_Pine_A_Far"},
    {"/Game/Zorvane/Art/Foliage/SM_Pine_B", "/Game/Zorvane/Art/Foliage/SM_Pine_B_Far"},
    {"/Game/Zorvane/Art/Foliage/SM_Pine_C", "/Game/Zorvane/Art/Foliage/SM_Pine_C_Far"},
    {"/Game/Zorvane/Art/Foliage/SM_Bush_A", "/Game/Zorvane/Art/Foliage/SM_Bush_A_Distant"},
    {"/Game/Zorvane/Art/Foliage/SM_Bush_B", "/Game/Zorvane/Art/Foliage/SM_Bush_B_Distant"},
    {"/Game/Zorvane/Art/Nature/SM_Stone_A", "/Game/Zorvane/Art/Nature/SM_Stone_A_Distant"},
    {"/Game/Zorvane/Art/Nature/SM_Stone_B", "/Game/Zorvane/Art/Nature/SM_Stone_B_Distant"},
    {"/Game/Zorvane/Art/Foliage/SM_Pine_A", "/Game/Zorvane/Art/Foliage/SM_Pine_A_Distant"},
    {"/Game/Zorvane/Art/Foliage/SM_Pine_B", "/Game/Zorvane/Art/Foliage/SM_Pine_B_Distant"},
    {"/Game/Zorvane/Art/Foliage/SM_Pine_C", "/Game/Zorvane/Art/Foliage/SM_Pine_C_Distant"},
};

// The same surface as Mesh in a mesh of its own that does not say it is closed.
TSharedPtr<FRenderMesh> OpenCopy(const FRenderMesh& Mesh)
{
    auto Open = std::make_shared<FRenderMesh>();
    for (size_t I = 0; I < Mesh.Sections.size(); ++I)
    {
        Open->SetSection(int32(I), Mesh.Sections[I]);
    }
    return Open;
}
} // namespace

TEST(ZorvBackdropStandIns, AFractionOfTheTrianglesAtAboutTheSameSize)
{
    FZorvTestSite Site;
    for (const auto& Pair : Pairs)
    {
        const TSharedPtr<FRenderMesh> Full = LoadMesh(Pair[0]), Far = LoadMesh(Pair[1]);
        ASSERT_TRUE(Full && Far) << Pair[1];
        EXPECT_LE(Far->NumTriangles() * 2, Full->NumTriangles()) << Pair[1];
        FRenderVec3 FullMin, FullMax, FarMin, FarMax;
        Full->GetLocalBounds(FullMin, FullMax);
        Far->GetLocalBounds(FarMin, FarMax);
        const FRenderVec3 FullSize = FullMax - FullMin, FarSize = FarMax - FarMin;
        EXPECT_NEAR(FarSize.X / FullSize.X, 1.0f, 0.3f) << Pair[1];
        EXPECT_NEAR(FarSize.Y / FullSize.Y, 1.0f, 0.3f) << Pair[1];
        EXPECT_NEAR(FarSize.Z / FullSize.Z, 1.0f, 0.3f) << Pair[1];
    }
}

TEST(ZorvBackdropStandIns, TheStandInsShowNearAndFar)
{
    FZorvTestSite Site;
    FZorvPictureRenderer Pictures("ZORV_STANDIN_SHOTS", 1280, 720);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    FRenderScene Scene;
    FGameViewport::SetSiteAtmosphere(Scene);
    const auto Paint = std::make_shared<FRenderMaterial>("M_Nature", EMaterialShader::VertexColor);
    for (size_t I = 0; I < std::size(Pairs); ++I)
    {
        for (int32 Side = 0; Side < 2; ++Side)
        {
            FRenderPrimitive P;
            P.Mesh = LoadMesh(Pairs[I][Side]);
            P.Materials = {Paint};
            P.LocalToWorld = FRenderMatrix::Translation({0.0f, -1000.0f + 500.0f * float(I), Side == 0 ? 0.0f : 250.0f});
            Scene.Primitives.push_back(std::move(P));
        }
    }
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{-1400.f, 0.f, 400.f}, -10.f, 0.f, 80.f);
    ExpectSubject(Pictures.ShootSubject(Scene, FRenderScene(), "standins_near.png"),
                  {.MinCoverage = 0.0119, .MaxCoverage = 0.038, .CentreX = 0.5, .CentreY = 0.48, .Width = 0.922, .Height = 0.28, .Slack = 0.08,
                   .R = 156, .G = 178, .B = 143},
                  "standins_near.png");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{-2600.f, 0.f, 400.f}, -6.f, 0.f, 60.f);
    ExpectSubject(Pictures.ShootSubject(Scene, FRenderScene(), "standins_far.png"),
                  {.MinCoverage = 0.0062, .MaxCoverage = 0.02, .CentreX = 0.57, .CentreY = 0.47, .Slack = 0.08,
                   .R = 147, .G = 171, .B = 134},
                  "standins_far.png");
}

// The rocks, the far bushes and the pines (whole and as far spires) say they are closed, so
// their back faces are never drawn: seen from the side, from above and from below the ground
// they stand on, each shows exactly the picture of the same surface drawn from both sides, and
// under a sun its shadow is the same.
TEST(ZorvBackdropStandIns, TheClosedMeshesShowNoBackFaceFromAnySide)
{
    FZorvTestSite Site;
    ZORV_OWN_OFFSCREEN(Renderer, 320, 180);
    const char* const Closed[] = {
        "/Game/Zorvane/Art/Nature/SM_Boulder_A",    "/Game/Zorvane/Art/Nature/SM_Boulder_A_Far", "/Game/Zorvane/Art/Nature/SM_Stone_A",
        "/Game/Zorvane/Art/Nature/SM_Stone_A_Far",  "/Game/Zorvane/Art/Foliage/SM_Bush_A_Far",  "/Game/Zorvane/Art/Foliage/SM_Pine_A",
        "/Game/Zorvane/Art/Foliage/SM_Pine_B_Far",  "/Game/Zorvane/Art/Foliage/SM_Pine_C_Far",  "/Game/Zorvane/Art/Foliage/SM_Pine_A_Distant",
        "/Game/Zorvane/Art/Foliage/SM_Bush_B_Distant", "/Game/Zorvane/Art/Nature/SM_Stone_B_Distant",
    };
    const auto Paint = std::make_shared<FRenderMaterial>("M_Nature", EMaterialShader::VertexColor);
    for (const char* Path : Closed)
    {
        const TSharedPtr<FRenderMesh> Mesh = LoadMesh(Path);
        ASSERT_TRUE(Mesh) << Path;
        EXPECT_TRUE(Mesh->bClosed) << Path;
        FRenderVec3 Min, Max;
        Mesh->GetLocalBounds(Min, Max);
        const FRenderVec3 Centre = (Min + Max) * 0.5f;
        const float Reach = (Max - Min).Length() * 1.3f;
        const TSharedPtr<FRenderMesh> Open = OpenCopy(*Mesh);
        // Level with its middle, from high above, and from under its foot looking up.
        for (const float PitchDeg : {0.0f, -50.0f, 35.0f})
        {
            SCOPED_TRACE(testing::Message() << Path << " pitch " << PitchDeg);
            const float Up = -std::sin(PitchDeg * 3.14159265f / 180.0f), Along = std::cos(PitchDeg * 3.14159265f / 180.0f);
            FRenderVec3 Eye = Centre + FRenderVec3{-Along, -0.2f, Up} * Reach;
            if (PitchDeg > 0)
            {
                Eye.Z = Min.Z - Reach * 0.2f;
            }
            FRenderScene Scene;
            Scene.bDrawSky = false;
            Scene.Sun.Direction = {0.4f, 0.3f, -0.87f};
            Scene.Camera = FRenderCamera::FromRotation(Eye, PitchDeg, 11.3f, 70.0f);
            FImage Pictures[2];
            for (int32 Side = 0; Side < 2; ++Side)
            {
                FRenderPrimitive P;
                P.Mesh = Side == 0 ? Open : Mesh;
                P.Materials = {Paint};
                Scene.Primitives = {P};
                Renderer->RenderFrame(Scene, nullptr);
                Pictures[Side] = *Renderer->ReadLastFrame();
            }
            EXPECT_LE(RenderTest::DifferingValues(Pictures[0], Pictures[1]), RenderTest::SilhouetteTies)
                << "only where a face turned away once won a depth tie along an outline";
        }
    }
}
