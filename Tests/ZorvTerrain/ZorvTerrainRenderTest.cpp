#include "ZorvGroundFixtures.h"

#include "Engine/Image/ImageUtils.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RenderSettings.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Private/ZorvTerrainActor.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ZorvGroundFixtures;

// The test site with a palette coloured like the game's ground, a trench dug across the chunk
// border at X = 0, seen from above at an angle: the picture must show lit ground coloured by
// material without a crack to the background anywhere. The frame is kept as
// TestOutput/ZorvTerrain_Offscreen.png for a look.
TEST(ZorvTerrainRender, DugGroundRendersLitColouredAndSeamless)
{
    FRenderSettings Settings;
    Settings.Mode = ERenderMode::Offscreen;
    Settings.Width = 640;
    Settings.Height = 360;
    FString Error;
    TUniquePtr<IRenderer> Renderer = IRenderer::Create(Settings, Error);
    if (!Renderer)
    {
        GTEST_SKIP() << "offscreen rendering unavailable here: " << Error;
    }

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

    FRenderScene Scene;
    FWorldSceneGatherer::Gather(World, Scene, false);
    Scene.bDrawSky = false;
    Scene.ClearColor = {1, 0, 1, 1};
    Scene.Camera = FRenderCamera::FromRotation({-900, 100, 700}, -38, 0, 80);
    Renderer->RenderFrame(Scene, nullptr);
    const TOptional<FImage> Frame = Renderer->ReadLastFrame();
    ASSERT_TRUE(Frame && Frame->IsValid());
    std::filesystem::create_directories("TestOutput");
    FImageUtils::SavePngFile(*Frame, "TestOutput/ZorvTerrain_Offscreen.png");

    // The lower two thirds look at the ground only: no background may show through.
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
    EXPECT_EQ(Background, 0);
    EXPECT_GT(MaxSum, 150);          // lit
    EXPECT_GT(MaxSum - MinSum, 60);  // shaded and coloured, not one flat colour
    World->EndWorld(EEndPlayReason::Quit, true);
}
