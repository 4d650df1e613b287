// Looking at the critters: Kevin standing, mid-stride and sitting up beside his dumpster with its
// lid open, Frankie walking with his stick and note, and his stick dam, each view judged by where
// they stand in it, how much of it they fill and their colours (ZORV_CRITTER_SHOTS names a folder
// to keep the pictures in).

#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/Render/WorldSceneGatherer.h"
#include "Zorvane/Critters/ZorvFrankie.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/ZorvPictureRenderer.h"

#include <gtest/gtest.h>

// Gathers the same world twice, once with only the slab in it and once with everything spawned,
// and hands both scenes to each shot, so what the second has over the first is the subject. All
// five views share the one full scene and change nothing but its camera.
TEST(ZorvCritterPictures, KevinAndHisDumpsterStandInTheirViews)
{
    FZorvPictureRenderer Pictures("ZORV_CRITTER_SHOTS", 1280, 720);
    // Without a renderer there is nothing to look at, so the test skips with the reason the
    // renderer gives instead of failing.
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    FZorvTestSite Site;
    Site.World->BeginPlay();
    // Lowering the slab's centre by half its thickness puts its top at z = 0, the ground height
    // the placements below count from.
    Site.World->SpawnActor<AZorvTestGroundSlab>(FVector(0, 0, -AZorvTestGroundSlab::HalfThicknessCm), FRotator::ZeroRotator);
    FRenderScene Bare;
    FGameViewport::SetSiteAtmosphere(Bare);
    // This has to come before the dumpster is spawned: whatever is already in the world here goes
    // into Bare and no longer differs from Scene.
    FWorldSceneGatherer::Gather(Site.World, Bare, false);
    AZorvKevinDumpster* Bin = Site.World->SpawnActor<AZorvKevinDumpster>(FVector(0, 0, 0), FRotator::ZeroRotator);
    // Dated half a second back, so the one short Tick below finds the opening already under way
    // and the world's clock need not run.
    Bin->LidOpenedAt = Site.World->GetTimeSeconds() - 0.5;
    Bin->Tick(0.01f);
    struct FPose
    {
        FVector At;
        float Yaw, Speed, Sit;
    };
    // Standing, striding and sitting in a row along y, 170 cm apart. The middle one's 105 cm/s is
    // Kevin's full gait speed, and he stands 30 cm further out in x than the other two.
    const FPose Poses[] = {{FVector(140, -170, 22), 90.f, 0.f, 0.f}, {FVector(170, 0, 22), 90.f, 105.f, 0.f}, {FVector(140, 170, 22), 90.f, 0.f, 1.f}};
    for (const FPose& P : Poses)
    {
        AZorvKevin* Kevin = Site.World->SpawnActor<AZorvKevin>(P.At, FRotator(0, P.Yaw, 0));
        // The actor's origin is 22 cm above his feet, so the visual goes down by the same 22 to
        // stand on the slab.
        Kevin->Visual->SetWorldLocationAndRotation(P.At - FVector(0, 0, 22), FRotator(0, P.Yaw, 0));
        FZorvCritterPose Pose;
        Pose.Speed = P.Speed;
        Pose.Sit = P.Sit;
        // Seven steps of 0.03 s make 0.21 s. At 105 cm/s that is about 22 cm of his 26 cm stride,
        // which leaves the striding Kevin partway through a gait cycle.
        for (int32 I = 0; I < 7; ++I)
        {
            Kevin->Rig.Pose(Pose, FZorvCritterGait::Kevin(), 0.03f);
        }
    }
    // Frankie beside them on the same rig, his stick and his note in front.
    UPoseableMeshComponent* Frankie = NewObject<UPoseableMeshComponent>(Bin);
    Frankie->SetSkeletalMesh(Cast<USkeletalMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Critters/SKM_Frankie.SKM_Frankie")));
    Frankie->RegisterComponent();
    Frankie->SetWorldLocationAndRotation(FVector(170, 330, 0), FRotator(0, 90, 0));
    FZorvCritterRig FrankieRig;
    // Posing needs a bound rig. If Bind fails the mesh stays in the scene unposed, and only the
    // pictures can show it.
    if (FrankieRig.Bind(Frankie))
    {
        FZorvCritterPose Walk;
        Walk.Speed = 80.f;
        for (int32 I = 0; I < 5; ++I)
        {
            FrankieRig.Pose(Walk, FZorvCritterGait::Frankie(), 0.03f);
        }
    }
    for (const char* Prop : {"SM_Frankie_Stick", "SM_Frankie_Note"})
    {
        UStaticMeshComponent* Shown = NewObject<UStaticMeshComponent>(Bin);
        Shown->SetStaticMesh(ZorvComedy::LoadPropMesh(Prop));
        Shown->RegisterComponent();
        // Index 11 is the first letter after "SM_Frankie_", so the stick goes to y = 300 and the
        // note to y = 380. A prop added to the list needs a place of its own here.
        Shown->SetWorldLocation(FVector(260, Prop[11] == 'S' ? 300 : 380, 2));
    }
    // His stick dam, as the Grotto shows it.
    UStaticMeshComponent* Dam = NewObject<UStaticMeshComponent>(Bin);
    Dam->SetStaticMesh(Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Props/SM_Frankie_Dam.SM_Frankie_Dam")));
    Dam->RegisterComponent();
    // At y = 760 the dam is well clear of the others, so its own camera sees it alone.
    Dam->SetWorldLocationAndRotation(FVector(150, 760, 0), FRotator(0, 20, 0));
    FRenderScene Scene;
    FGameViewport::SetSiteAtmosphere(Scene);
    // Gathered only now, when every pose and prop is in place; anything moved after this line
    // would not be in the pictures.
    FWorldSceneGatherer::Gather(Site.World, Scene, false);
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{430.f, 760.f, 130.f}, -20.f, 180.f, 50.f);
    // With a single object in view its width and height can be judged too; the other four views of
    // this test give only coverage, centre and colour.
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "frankie_dam.png"),
                  {.MinCoverage = 0.0721, .MaxCoverage = 0.231, .CentreX = 0.51, .CentreY = 0.62, .Width = 0.652, .Height = 0.403, .Slack = 0.08,
                   .R = 92, .G = 85, .B = 75},
                  "Frankie's dam");
    // Looks back along -x from 520 cm out, far enough to take in all three Kevins with the
    // dumpster behind them.
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{520.f, 0.f, 160.f}, -14.f, 180.f, 60.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "kevin_dumpster.png"),
                  {.MinCoverage = 0.1211, .MaxCoverage = 0.387, .CentreX = 0.54, .CentreY = 0.4, .Slack = 0.08,
                   .R = 57, .G = 86, .B = 74},
                  "Kevin and his dumpster");
    // Looks along +y down the row, so the three overlap, the standing one nearest at 250 cm.
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{170.f, -420.f, 60.f}, -6.f, 90.f, 40.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "kevin_side.png"),
                  {.MinCoverage = 0.0991, .MaxCoverage = 0.317, .CentreX = 0.64, .CentreY = 0.44, .Slack = 0.08,
                   .R = 84, .G = 110, .B = 95},
                  "Kevin from the side");
    // Only 160 cm from the striding Kevin. A MaxCoverage of 1 leaves the upper side open, and the
    // dumpster behind him counts as subject too because Bare does not hold it.
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{330.f, 0.f, 50.f}, -6.f, 180.f, 40.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "kevin_face.png"),
                  {.MinCoverage = 0.3405, .MaxCoverage = 1, .CentreX = 0.53, .CentreY = 0.5, .Slack = 0.08,
                   .R = 68, .G = 103, .B = 86},
                  "Kevin's face");
    // The camera's y of 340 lies midway between stick and note, 300 cm in front of them; the
    // walking Frankie behind them is in the view as well.
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{560.f, 340.f, 70.f}, -8.f, 180.f, 40.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "frankie_props.png"),
                  {.MinCoverage = 0.0306, .MaxCoverage = 0.098, .CentreX = 0.63, .CentreY = 0.47, .Slack = 0.08,
                   .R = 95, .G = 70, .B = 54},
                  "Frankie's stick and note");
}

// Frankie the actor as a machine with a screen draws him: walking in with his stick in his
// mouth, and carrying a tool crosswise.
TEST(ZorvCritterPictures, FrankieWalksInWithHisStick)
{
    FZorvPictureRenderer Pictures("ZORV_CRITTER_SHOTS", 1280, 720);
    if (!Pictures.Renderer)
    {
        GTEST_SKIP() << Pictures.Why;
    }
    FZorvTestSite Site;
    Site.World->BeginPlay();
    Site.World->SpawnActor<AZorvTestGroundSlab>(FVector(0, 0, -AZorvTestGroundSlab::HalfThicknessCm), FRotator::ZeroRotator);
    FRenderScene Bare;
    FGameViewport::SetSiteAtmosphere(Bare);
    FWorldSceneGatherer::Gather(Site.World, Bare, false);
    AZorvFrankie* Frankie = Site.World->SpawnActor<AZorvFrankie>(FVector(0, 0, 30), FRotator(0, 90, 0));
    Frankie->AppearAt(FVector(0, 0, 0), 90.f, EZorvFrankieMode::Arrive, 0.f);
    Frankie->bCarryingStick = true;
    // Nothing is replicated in this world, so the handler is called by hand after the flag is set,
    // to let him act on the change.
    Frankie->OnRep_Carried();
    for (int32 I = 0; I < 20; ++I)
    {
        // He is moved by hand, 4 cm every thirtieth of a second or 120 cm/s, and ends at y = 76.
        // Each move comes before its TickVisual, so the visual has real movement to follow.
        Frankie->SetActorLocation(FVector(0, I * 4.0, 30));
        Frankie->TickVisual(1.f / 30.f);
    }
    FRenderScene Scene;
    FGameViewport::SetSiteAtmosphere(Scene);
    FWorldSceneGatherer::Gather(Site.World, Scene, false);
    // The view axis is at y = 120 and he is at y = 76, 44 cm to its right in the picture. At 260
    // cm a 40 degree view reaches about 95 cm to each side, which puts him near 0.5 + 0.5 x 44 /
    // 95 = 0.73, the CentreX below.
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{260.f, 120.f, 80.f}, -10.f, 180.f, 40.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "frankie_actor_side.png"),
                  {.MinCoverage = 0.0617, .MaxCoverage = 0.197, .CentreX = 0.73, .CentreY = 0.61, .Slack = 0.08,
                   .R = 83, .G = 56, .B = 38},
                  "Frankie from the side");
    // He faces +y, so this camera stands ahead of him looking back along -y. Both are at x = 0,
    // hence a CentreX of 0.5.
    Scene.Camera = FRenderCamera::FromRotation(FRenderVec3{0.f, 330.f, 60.f}, -6.f, -90.f, 40.f);
    ExpectSubject(Pictures.ShootSubject(Scene, Bare, "frankie_actor_front.png"),
                  {.MinCoverage = 0.0336, .MaxCoverage = 0.108, .CentreX = 0.5, .CentreY = 0.61, .Width = 0.288, .Height = 0.489, .Slack = 0.08,
                   .R = 95, .G = 72, .B = 52},
                  "Frankie from the front");
}
