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
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "hoist_hand.png"),
                  {.MinCoverage = 0.0495, .MaxCoverage = 0.158, .CentreX = 0.32, .CentreY = 0.51, .Slack = 0.08,
                   .R = 164, .G = 147, .B = 113},
                  "the hand headframe");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{-500.f, 1900.f, 250.f}, -10.f, -60.f, 70.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "hoist_winch.png"),
                  {.MinCoverage = 0.1416, .MaxCoverage = 0.453, .CentreX = 0.5, .CentreY = 0.5, .Slack = 0.08,
                   .R = 166, .G = 152, .B = 122},
                  "the electric winch");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{150.f, 300.f, 260.f}, -12.f, -90.f, 70.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "hoist_skip.png"),
                  {.MinCoverage = 0.1212, .MaxCoverage = 0.388, .CentreX = 0.32, .CentreY = 0.5, .Slack = 0.08,
                   .R = 144, .G = 135, .B = 106},
                  "the skip");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{600.f, -1900.f, 350.f}, -18.f, 140.f, 70.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "stage.png"),
                  {.MinCoverage = 0.0412, .MaxCoverage = 0.132, .CentreX = 0.34, .CentreY = 0.49, .Slack = 0.08,
                   .R = 197, .G = 192, .B = 173},
                  "the stage");
}
