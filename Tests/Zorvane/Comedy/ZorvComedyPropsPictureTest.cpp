// Looking at the camp's gag props: the incident sign (showing 47), the PA horn, the plaque, the
// suggestion box and a poster, judged by where they stand in the view, how much of it they fill
// and their colours (ZORV_COMEDY_SHOTS names a folder to keep the pictures in).

#include "Zorvane/Core/ZorvTestSite.h"

#include "Engine/Render/GameViewport.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Zorvane/Comedy/ZorvCampPoster.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"
#include "Zorvane/Comedy/ZorvIncidentSign.h"
#include "Zorvane/Comedy/ZorvPAHorn.h"
#include "Zorvane/Comedy/ZorvShiftPlaque.h"
#include "Zorvane/Comedy/ZorvSuggestionBox.h"
#include "Zorvane/ZorvPictureRenderer.h"

#include <gtest/gtest.h>

TEST(ZorvComedyProps, TheGagPropsStandInARowAndTheSignUpClose)
{
    FZorvPictureRenderer Pictures("ZORV_COMEDY_SHOTS", 1280, 720);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    FZorvTestSite Site;
    Site.World->BeginPlay();
    FRenderScene Bare;
    FGameViewport::SetSiteAtmosphere(Bare);
    FWorldSceneGatherer::Gather(Site.World, Bare, false);
    AZorvIncidentSign* Sign = Site.World->SpawnActor<AZorvIncidentSign>(FVector(0, -420, 0), FRotator::ZeroRotator);
    Sign->UpdateCards(0.5, 47, 0, 52);
    Site.World->SpawnActor<AZorvPAHorn>(FVector(-150, -760, 0), FRotator::ZeroRotator);
    Site.World->SpawnActor<AZorvShiftPlaque>(FVector(0, 0, 0), FRotator::ZeroRotator);
    Site.World->SpawnActor<AZorvSuggestionBox>(FVector(0, 260, 18), FRotator::ZeroRotator);
    AZorvCampPoster* Poster = Site.World->SpawnActor<AZorvCampPoster>(FVector(0, 520, 0), FRotator::ZeroRotator);
    Poster->SetWords("WE GO DEEPER.", ZorvComedy::DarkInk, 30.f);
    FRenderScene Scene;
    FGameViewport::SetSiteAtmosphere(Scene);
    FWorldSceneGatherer::Gather(Site.World, Scene, false);
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{1100.f, -60.f, 260.f}, -6.f, 180.f, 80.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "camp_props.png"),
                  {.MinCoverage = 0.0219, .MaxCoverage = 0.07, .CentreX = 0.49, .CentreY = 0.39, .Width = 0.736, .Height = 0.488, .Slack = 0.08,
                   .R = 169, .G = 162, .B = 134},
                  "the gag props");
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{330.f, -420.f, 200.f}, -2.f, 180.f, 70.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "incident_sign.png"),
                  {.MinCoverage = 0.1025, .MaxCoverage = 0.328, .CentreX = 0.57, .CentreY = 0.57, .Slack = 0.08,
                   .R = 153, .G = 129, .B = 71},
                  "the incident sign");
}
