// The backdrop's far stand-ins beside the meshes they stand in for: each has a fraction of the
// triangles and about the same size. With ZORV_STANDIN_SHOTS set to a folder, renders each pair
// side by side from near and from the distance it is drawn at (offscreen only).

#include "Zorvane/Core/ZorvTestSite.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/GameViewport.h"
#include "Zorvane/ZorvPictureRenderer.h"

#include <gtest/gtest.h>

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
};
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

TEST(ZorvBackdropStandIns, PicturesOnRequest)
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
    Pictures.Shoot(Scene, "standins_near.png");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{-2600.f, 0.f, 400.f}, -6.f, 0.f, 60.f);
    Pictures.Shoot(Scene, "standins_far.png");
}
