// The hoist and the stage in pictures: a hand headframe with its skip part way down and a load in
// it, an electric one beside it, and a sinking stage hanging below its collar frame, each judged
// by where it stands in the view, how much of it shows and its colours (ZORV_HOIST_SHOTS names a
// folder to keep the pictures in).

#include "ZorvHaulageTestSite.h"

#include "Engine/Render/GameViewport.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Zorvane/Haulage/ZorvHangingStage.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvSkipBucket.h"
#include "Zorvane/ZorvPictureRenderer.h"

#include <gtest/gtest.h>

TEST(ZorvHoistPictures, TheHeadframesAndTheStageStandInTheirViews)
{
    FZorvPictureRenderer Pictures("ZORV_HOIST_SHOTS", 1280, 720);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    FZorvHaulageTestSite Site(300.0);
    FRenderScene Bare;
    FGameViewport::SetSiteAtmosphere(Bare);
    FWorldSceneGatherer::Gather(Site.World, Bare, false);
    AZorvHeadframe* Hand = Site.World->SpawnActor<AZorvHeadframe>(FVector::ZeroVector, FRotator());
    Hand->Skip->AddBulk(Site.Sand, 300.f, nullptr);
    Hand->DepthCm = 120.f;
    AZorvHeadframe* Motor = Site.World->SpawnActor<AZorvHeadframeElectric>(FVector(0, 1400, 0), FRotator());
    Motor->State = EZorvHoistState::Lowering;
    Site.World->SpawnActor<AZorvHangingStage>(FVector(0, -1400, 0), FRotator())->DepthCm = 150.f;
    Site.Run(2.f, 1.f / 30.f);
    FRenderScene Scene;
    FGameViewport::SetSiteAtmosphere(Scene);
    FWorldSceneGatherer::Gather(Site.World, Scene, false);
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{1000.f, -500.f, 420.f}, -8.f, 155.f, 75.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "hoist_hand.png"), {0.0495, 0.158, 0.32, 0.51, 0.08, 164, 147, 113, 20}, "the hand headframe");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{-500.f, 1900.f, 250.f}, -10.f, -60.f, 70.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "hoist_winch.png"), {0.1416, 0.453, 0.5, 0.5, 0.08, 166, 152, 122, 20}, "the electric winch");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{150.f, 300.f, 260.f}, -12.f, -90.f, 70.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "hoist_skip.png"), {0.1212, 0.388, 0.32, 0.5, 0.08, 144, 135, 106, 20}, "the skip");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{600.f, -1900.f, 350.f}, -18.f, 140.f, 70.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "stage.png"), {0.0412, 0.132, 0.34, 0.49, 0.08, 197, 192, 173, 20}, "the stage");
}
