// Looking at the site machines: the dumper with a load and its bed half up, the excavator with its
// arm reaching out, the bucket cart with two racked buckets and the wheelbarrow, each view judged
// by where the machines stand in it, how much of it they fill and their colours
// (ZORV_VEHICLE_SHOTS names a folder to keep the pictures in).

#include "Zorvane/Core/ZorvTestSite.h"

#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Zorvane/Vehicles/ZorvBucketCart.h"
#include "Zorvane/Vehicles/ZorvExcavator.h"
#include "Zorvane/Vehicles/ZorvWheelbarrow.h"
#include "Zorvane/ZorvPictureRenderer.h"

#include <gtest/gtest.h>

TEST(ZorvVehicleLooks, TheMachinesStandInTheirViews)
{
    FZorvPictureRenderer Pictures("ZORV_VEHICLE_SHOTS", 1280, 720);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    FZorvTestSite Site;
    UZorvResourceDef* Soil = Site.AddResource("Soil");
    Soil->PileColor = FLinearColor(0.35f, 0.24f, 0.14f, 1.f);
    Site.World->BeginPlay();
    FRenderScene Bare;
    FGameViewport::SetSiteAtmosphere(Bare);
    FWorldSceneGatherer::Gather(Site.World, Bare, false);
    AZorvVehicle* Dumper = Site.World->SpawnActor<AZorvVehicle>(FVector(0, -500, 97.5), FRotator::ZeroRotator);
    AZorvExcavator* Digger = Site.World->SpawnActor<AZorvExcavator>(FVector(0, 0, 97.5), FRotator::ZeroRotator);
    AZorvBucketCart* Cart = Site.World->SpawnActor<AZorvBucketCart>(FVector(0, 450, 62), FRotator::ZeroRotator);
    Site.World->SpawnActor<AZorvWheelbarrow>(FVector(0, 800, 36), FRotator(0, 30, 0))->AddBulk(Soil, 200.f, nullptr);
    // The barrow as the kit places it: its own model standing on the ground, full of clods.
    AZorvWheelbarrow* Barrow = Site.World->SpawnActor<AZorvWheelbarrow>(FVector(0, 1200, 36.1), FRotator(0, 60, 0));
    Barrow->Mesh->SetStaticMesh(AZorvPlaceable::LoadPropMesh("SM_Wheelbarrow"));
    Barrow->OnRep_Source();
    Barrow->PhysBox->SetSimulatePhysics(false);
    Barrow->AddBulk(Soil, 300.f, nullptr);
    for (AZorvVehicle* V : {Dumper, static_cast<AZorvVehicle*>(Digger), static_cast<AZorvVehicle*>(Cart)})
    {
        V->Body->SetSimulatePhysics(false);
    }
    Dumper->AddBulk(Soil, 900.f, nullptr);
    Dumper->BedTilt = 0.05f;
    Digger->AimTarget = Digger->GetActorLocation() + FVector(330, 0, -60);
    for (int32 I = 0; I < 200; ++I)
    {
        Digger->UpdateArm(1.f / 60.f);
    }
    for (int32 I = 0; I < 10; ++I)
    {
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    FRenderScene Scene;
    FGameViewport::SetSiteAtmosphere(Scene);
    FWorldSceneGatherer::Gather(Site.World, Scene, false);
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{1300.f, 700.f, 450.f}, -15.f, 208.f, 70.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "machines.png"),
                  {.MinCoverage = 0.0368, .MaxCoverage = 0.118, .CentreX = 0.4, .CentreY = 0.51, .Width = 0.754, .Height = 0.383, .Slack = 0.08,
                   .R = 148, .G = 152, .B = 97},
                  "the machines");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{500.f, 650.f, 300.f}, -25.f, 220.f, 60.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "cart_and_barrow.png"),
                  {.MinCoverage = 0.1494, .MaxCoverage = 0.478, .CentreX = 0.52, .CentreY = 0.42, .Slack = 0.08,
                   .R = 135, .G = 148, .B = 112},
                  "the cart and the barrow");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{230.f, 1100.f, 160.f}, -25.f, 155.f, 60.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "barrow_full.png"),
                  {.MinCoverage = 0.0465, .MaxCoverage = 0.149, .CentreX = 0.53, .CentreY = 0.52, .Width = 0.607, .Height = 0.297, .Slack = 0.08,
                   .R = 73, .G = 110, .B = 28},
                  "the full barrow");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{0.f, 1420.f, 60.f}, -5.f, 270.f, 60.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "barrow_side.png"),
                  {.MinCoverage = 0.0764, .MaxCoverage = 0.244, .CentreX = 0.56, .CentreY = 0.47, .Width = 0.488, .Height = 0.665, .Slack = 0.08,
                   .R = 100, .G = 125, .B = 50},
                  "the barrow from the side");
}
