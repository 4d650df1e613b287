// The hanging lamp: its cable's length, a bumped lamp swinging about its hook, and its look.

#include "Engine/Physics/SphereComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/World/World.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Canvas.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/RenderConversions.h"
#include "Engine/Render/RenderMaterial.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Engine/Render/Renderer.h"
#include "Zorvane/UI/ZorvUITestSupport.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Physics/ZorvHangingLampComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ZorvHangingLamp, TheCableIsFourteenShortOfTheDropAndNeverBelowTen)
{
    const std::pair<float, float> Cases[] = {{220.f, 206.f}, {235.f, 221.f}, {24.f, 10.f}, {20.f, 10.f}};
    for (const auto& [Drop, Length] : Cases)
    {
        EXPECT_FLOAT_EQ(UZorvHangingLampComponent::CableLengthFor(Drop), Length) << Drop;
    }
}

TEST(ZorvHangingLamp, ABumpedLampSwingsAboutItsHookAndKeepsItsDrop)
{
    FZorvTestSite Site(NM_Standalone);
    AActor* Frame = Site.World->SpawnActor<AActor>(nullptr, FVector(0, 0, 500), FRotator());
    USceneComponent* Root = NewObject<USceneComponent>(Frame);
    Frame->SetRootComponent(Root);
    Root->RegisterComponent();
    Root->SetWorldLocation(FVector(0, 0, 500));
    UZorvHangingLampComponent* Lamp = UZorvHangingLampComponent::AddHangingLamp(Frame, Root, FVector::ZeroVector, 220.f);
    ASSERT_NE(Lamp, nullptr);
    Site.World->BeginPlay();
    ASSERT_NE(Lamp->Lamp.Get(), nullptr);
    // The lamp wears its own mesh, not a stand-in shape, with the light just under its rim.
    ASSERT_TRUE(Lamp->Shade && Lamp->Shade->GetStaticMesh());
    EXPECT_EQ(Lamp->Shade->GetStaticMesh()->GetName(), "SM_HangingLamp");
    EXPECT_EQ(Lamp->Light->GetRelativeLocation(), FVector(0, 0, -26));
    const UMaterialInterface* Glass = Lamp->Shade->GetMaterial(Lamp->Shade->GetStaticMesh()->FindMaterialSlot(FName("Bulb")));
    ASSERT_TRUE(Glass && Glass->GetRenderMaterial());
    EXPECT_EQ(Glass->GetRenderMaterial()->Shader, EMaterialShader::Unlit) << "the bulb glows";
    for (int32 I = 0; I < 30; ++I)
    {
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    EXPECT_LT(Lamp->GetSwingAngleDeg(), 1.f) << "hangs straight at rest";
    Lamp->Push(FVector(300, 0, 0));
    float Widest = 0.f;
    for (int32 I = 0; I < 60; ++I)
    {
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
        Widest = std::max(Widest, Lamp->GetSwingAngleDeg());
        EXPECT_NEAR(FVector::Dist(Lamp->Lamp->GetComponentLocation(), FVector(0, 0, 500)), 220.0, 3.0) << "the joint holds the drop";
    }
    // 300 cm/s on a 220 cm pendulum: about 38 degrees at the top of the swing, a little less for the damping.
    EXPECT_GT(Widest, 25.f);
    EXPECT_LT(Widest, 45.f);
    EXPECT_NE(Lamp->Light.Get(), nullptr);
    EXPECT_NE(Lamp->Cable.Get(), nullptr);
    // The frame the renderer gets shows the lamp where its body swings.
    FRenderScene Scene;
    FWorldSceneGatherer::Gather(Site.World, Scene, false);
    const FVector Body = Lamp->Lamp->GetComponentLocation();
    int32 Drawn = 0;
    for (const FRenderPrimitive& P : Scene.Primitives)
    {
        if (P.Mesh == Lamp->Shade->GetStaticMesh()->GetRenderMesh())
        {
            Drawn += 1;
            const FRenderVec3 At = P.LocalToWorld.TransformPoint(FRenderVec3{0, 0, 0});
            EXPECT_NEAR(At.X, Body.X, 1.0);
            EXPECT_NEAR(At.Z, Body.Z, 1.0);
        }
    }
    EXPECT_EQ(Drawn, 1);
}

// The lamp drawn alone in the dark, lit only by its own bulb's light: seen from below, the shade
// is open and the lit bulb and white inside fill the middle of the picture; seen from the side,
// the green enamel outside shows. With ZORV_LAMP_SHOT set to a folder the pictures go there.
TEST(ZorvHangingLamp, TheLampShowsItsLitBulbFromBelowAndItsGreenShadeFromTheSide)
{
    if (!ZorvUITest::Offscreen())
    {
        GTEST_SKIP() << "no offscreen renderer here";
    }
    const UStaticMesh* Mesh = Cast<UStaticMesh>(FSoftObjectPath(UZorvHangingLampComponent::LampMeshPath).TryLoad());
    const UMaterialInterface* Glow = Cast<UMaterialInterface>(FSoftObjectPath(UZorvHangingLampComponent::BulbMaterialPath).TryLoad());
    ASSERT_TRUE(Mesh && Mesh->GetRenderMesh() && Glow);
    ASSERT_EQ(Mesh->FindMaterialSlot(FName("Bulb")), 1);
    const char* Folder = std::getenv("ZORV_LAMP_SHOT");
    const auto Shoot = [&](const FRenderCamera& Camera, const char* File) {
        FRenderScene Scene;
        Scene.bDrawSky = false;
        Scene.bSunEnabled = false;
        Scene.Sky.AmbientIntensity = 0.05f;
        Scene.ClearColor = {0, 0, 0, 1};
        FRenderPrimitive P;
        P.Mesh = Mesh->GetRenderMesh();
        P.LocalToWorld = RenderConvert::ToRender(FTransform::Identity);
        P.Materials.push_back(FRenderMaterial::Default());
        P.Materials.push_back(Glow->GetRenderMaterial());
        Scene.Primitives.push_back(P);
        FRenderLocalLight Bulb;
        Bulb.Position = FRenderVec3{0, 0, -26};
        Bulb.Color = {1.0f, 0.86f, 0.62f, 1};
        Bulb.Intensity = 10.f;
        Bulb.RadiusCm = 400.f;
        Scene.LocalLights.push_back(Bulb);
        Scene.Camera = Camera;
        return ZorvUITest::RenderScene(Scene, Folder ? FString(Folder) + "/" + File : FString());
    };
    // The mean colour of the picture's middle ninth.
    const auto Middle = [](const FImage& Image) {
        double Sum[3] = {0, 0, 0};
        int32 N = 0;
        for (int32 Y = Image.Height / 3; Y < 2 * Image.Height / 3; ++Y)
        {
            for (int32 X = Image.Width / 3; X < 2 * Image.Width / 3; ++X, ++N)
            {
                for (int32 C = 0; C < 3; ++C)
                {
                    Sum[C] += Image.At(X, Y)[C];
                }
            }
        }
        return FVector(Sum[0] / N, Sum[1] / N, Sum[2] / N);
    };
    const TOptional<FImage> Below = Shoot(FRenderCamera::FromRotation(FRenderVec3{-1, 0, -110}, 89.f, 0.f, 40.f), "SM_HangingLamp_below.png");
    const TOptional<FImage> Side = Shoot(FRenderCamera::FromRotation(FRenderVec3{-90, 0, -8}, -8.f, 0.f, 40.f), "SM_HangingLamp_side.png");
    ASSERT_TRUE(Below.has_value() && Side.has_value());
    const FVector Up = Middle(*Below);
    const FVector Across = Middle(*Side);
    EXPECT_GT(Up.X, 90.0) << "from below the lit inside and bulb show: " << Up.X << " " << Up.Y << " " << Up.Z;
    EXPECT_GT(Up.Y, Up.Z) << "warm light";
    EXPECT_GT(Across.Y, Across.X) << "from the side the shade is green: " << Across.X << " " << Across.Y << " " << Across.Z;
    EXPECT_GT(Across.Y, Across.Z);
}
