#include "ZorvGroundFixtures.h"

#include "Engine/Image/ImageUtils.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/OffscreenTestRenderer.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RenderSettings.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/World/MapLoader.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ZorvGroundFixtures;

namespace
{
// The folder the frames are kept in for a look: ZorvTerrainRender under the system's temporary
// folder ($TMPDIR or /tmp), replaced by each run, so a test run leaves the source tree as it was.
FString FrameFolder()
{
    const std::filesystem::path Folder = std::filesystem::temp_directory_path() / "ZorvTerrainRender";
    std::filesystem::create_directories(Folder);
    return Folder.string();
}

// Renders the world from Camera over a magenta background, keeps the frame in FrameFolder()
// and checks that the lower two thirds (ground only) are lit, shaded and free of cracks.
void RenderAndCheckGround(IRenderer& Renderer, UWorld* World, const FRenderCamera& Camera, const FString& FileName)
{
    FRenderScene Scene;
    FWorldSceneGatherer::Gather(World, Scene, false);
    Scene.bDrawSky = false;
    Scene.ClearColor = {1, 0, 1, 1};
    Scene.Camera = Camera;
    Renderer.RenderFrame(Scene, nullptr);
    const TOptional<FImage> Frame = Renderer.ReadLastFrame();
    ASSERT_TRUE(Frame && Frame->IsValid());
    FImageUtils::SavePngFile(*Frame, FrameFolder() + "/" + FileName);

    int32 Background = 0;
    int32 MinSum = 765, MaxSum = 0;
    for (int32 Y = Frame->Height / 3; Y < Frame->Height; ++Y)
    {
        for (int32 X = 0; X < Frame->Width; ++X)
        {
            const uint8* P = Frame->At(X, Y);
            if (P[0] > 200 && P[1] < 40 && P[2] > 200)
            {
                ++Background;
            }
            const int32 Sum = P[0] + P[1] + P[2];
            MinSum = std::min(MinSum, Sum);
            MaxSum = std::max(MaxSum, Sum);
        }
    }
    EXPECT_EQ(Background, 0) << FileName;
    EXPECT_GT(MaxSum, 150) << FileName;         // lit
    EXPECT_GT(MaxSum - MinSum, 30) << FileName; // shaded and coloured, not one flat colour
}
} // namespace

// The level file's placed terrain: configuration and palette come from the file; the default
// site size is generated and meshed, a pit is dug and the ground is seen from above.
TEST(ZorvTerrainRender, PlacedTerrainOfATerrainMapRenders)
{
    ZORV_OWN_OFFSCREEN(Renderer, 640, 360)
    FString Error;
    FMapData Map;
    ASSERT_TRUE(FMapLoader::ReadMapFile(FMapLoader::ResolveMapFile("L_TerrainTest"), Map, Error)) << Error;
    UWorld* World = UWorld::CreateWorld(nullptr, FName("L_TerrainTest"));
    World->BeginPlay();
    FMapLoader::PlaceActors(World, Map);
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    ASSERT_NE(Terrain, nullptr);
    ASSERT_TRUE(Terrain->VoxelWorld);
    EXPECT_EQ(Terrain->Config.Seed, 1337);
    EXPECT_EQ(Terrain->Config.Strata.size(), 3u);
    EXPECT_EQ(Terrain->VoxelWorld->Palette[2].Color, FColor(158, 104, 62, 255));
    EXPECT_GT(Terrain->GetNumChunkComponents(), 100);
    for (int32 I = 0; I < 12; ++I)
    {
        FZorvOp Dig = MakeToolDigOp(FVector(150.0 * I - 800, 150.0 * (I % 3), -220), 200.f, 200.f);
        Dig.Strength = 254;
        Dig.Tier = 9;
        Terrain->ApplyOpAuthority(Dig);
    }
    RenderAndCheckGround(*Renderer, World, FRenderCamera::FromRotation({-2200, 900, 500}, -14, -20, 80),
                         "ZorvTerrain_MapOffscreen.png");
    World->EndWorld(EEndPlayReason::Quit, true);
}

// The test site with a palette coloured like the game's ground, a trench dug across the chunk
// border at X = 0, seen from above at an angle: the picture must show lit ground coloured by
// material without a crack to the background anywhere. The frame is kept as
// ZorvTerrain_Offscreen.png in the frame folder for a look.
TEST(ZorvTerrainRender, DugGroundRendersLitColouredAndSeamless)
{
    ZORV_OWN_OFFSCREEN(Renderer, 640, 360)

    UWorld* World = UWorld::CreateWorld(nullptr, FName("TerrainRender"));
    World->BeginPlay();
    AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, FTransform::Identity);
    Terrain->Config = MakeTestConfig();
    Terrain->Palette = MakeTestPalette();
    const FColor Colors[] = {{0, 0, 0, 255},     {112, 82, 52, 255},  {150, 112, 70, 255},
                             {120, 118, 112, 255}, {170, 120, 120, 255}, {60, 140, 90, 255}};
    for (size_t I = 0; I < Terrain->Palette.size(); ++I)
    {
        Terrain->Palette[I].Color = Colors[I];
    }
    Terrain->FinishSpawning(FTransform::Identity);
    for (int32 I = -10; I <= 10; ++I)
    {
        FZorvOp Dig = MakeToolDigOp(FVector(40.0 * I, 100, -150), 160.f, 100.f);
        Dig.Strength = 254;
        FZorvOp Op = Dig;
        Terrain->ApplyOpAuthority(Op);
    }
    ASSERT_NE(Terrain->GetChunkMaterial(), nullptr);
    EXPECT_EQ(Terrain->GetChunkMaterial()->GetRenderMaterial()->Name, AZorvTerrainActor::TerrainMaterialPath);

    RenderAndCheckGround(*Renderer, World, FRenderCamera::FromRotation({-900, 100, 700}, -38, 0, 80),
                         "ZorvTerrain_Offscreen.png");
    World->EndWorld(EEndPlayReason::Quit, true);
}
