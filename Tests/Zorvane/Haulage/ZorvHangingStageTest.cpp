// The sinking stage over a 10 m shaft: its ride to the floor, who counts as on the deck, the
// deck stopping above a worker under it and below a ceiling over its rider, and the settings text.

#include "ZorvHaulageTestSite.h"

#include "Engine/Physics/CapsuleComponent.h"
#include "Zorvane/Haulage/ZorvHangingStage.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Save/ZorvSettingsText.h"

#include <gtest/gtest.h>

namespace
{
struct FStageSite : FZorvHaulageTestSite
{
    AZorvHangingStage* Stage = nullptr;
    FStageSite() { Stage = World->SpawnActor<AZorvHangingStage>(FVector::ZeroVector, FRotator()); }
    /// Seconds until the stage stands still, at most Limit.
    float RunUntilStill(float Limit, float Step = 1.f / 30.f)
    {
        float T = 0.f;
        while (Stage->Dir != 0 && T < Limit)
        {
            World->Tick(LEVELTICK_All, Step);
            T += Step;
        }
        return T;
    }
};
} // namespace

TEST(ZorvHangingStage, RidesDownToFortyCentimetresAboveTheFloor)
{
    FStageSite Site;
    AZorvHangingStage& Stage = *Site.Stage;
    // The deck's box stops 40 cm above the floor 1000 cm down.
    EXPECT_FLOAT_EQ(Stage.BottomCm, 960.f);
    AZorvCharacter* Watcher = Site.Worker(FVector(-400, 0, 100));
    EXPECT_EQ(Stage.GetPromptText(Watcher).ToString(),
              "Sinking stage at the collar (floor 10.0 m down). Step on and press E to ride it down.   [E] pick up");
    AZorvCharacter* Rider = Site.Worker(FVector(0, 0, 95));
    ASSERT_TRUE(Stage.IsOnStage(Rider));
    Stage.Interact(Rider);
    EXPECT_EQ(Stage.Dir, 1);
    EXPECT_EQ(Stage.GetPromptText(Rider).ToString(), "Sinking stage at the collar - LOWERING   [E] stop");
    const float Took = Site.RunUntilStill(20.f);
    EXPECT_NEAR(Took, 960.f / 90.f, 0.1f);
    EXPECT_FLOAT_EQ(Stage.DepthCm, 960.f);
    EXPECT_NEAR(Stage.GetActorLocation().Z, -960.0, 0.01);
    EXPECT_EQ(Stage.GetPromptText(Rider).ToString(), "Sinking stage 9.6 m down   [E] raise it to the collar");
    EXPECT_FALSE(Stage.CanPickUp(nullptr));
    // [E] near the floor sends it back up.
    Stage.Interact(Rider);
    EXPECT_EQ(Stage.Dir, -1);
}

TEST(ZorvHangingStage, OnTheDeckMeansAboveItsBoardsAndWithinItsRails)
{
    FStageSite Site;
    AZorvCharacter* Worker = Site.Worker(FVector(-400, 0, 100));
    const struct
    {
        FVector At;
        bool bOn;
    } Cases[] = {
        {{100, 0, 150}, true}, {{0, -100, 150}, true}, {{0, 0, 210}, false}, {{115, 0, 100}, false}, {{0, 0, -20}, false},
    };
    for (const auto& C : Cases)
    {
        Worker->SetActorLocation(C.At);
        EXPECT_EQ(Site.Stage->IsOnStage(Worker), C.bOn) << C.At.X << "," << C.At.Y << "," << C.At.Z;
    }
    EXPECT_FALSE(Site.Stage->IsOnStage(nullptr));
}

TEST(ZorvHangingStage, TheDeckStopsAboveAWorkerUnderIt)
{
    FStageSite Site;
    AZorvHangingStage& Stage = *Site.Stage;
    AZorvCharacter* Rider = Site.Worker(FVector(0, 0, 95));
    AZorvCharacter* Below = Site.Worker(FVector(40, 20, -1000 + 95));
    Site.Run(0.2f);
    Stage.Interact(Rider);
    Site.RunUntilStill(20.f);
    // Stopped with its underside clear of the head below, well short of the floor.
    const double HeadZ = Below->GetActorLocation().Z + 88.0;
    EXPECT_EQ(Stage.Dir, 0);
    EXPECT_LT(Stage.DepthCm, 900.f);
    EXPECT_GT(Stage.GetActorLocation().Z - 5.0, HeadZ - 3.0);
    EXPECT_NEAR(Below->GetActorLocation().Z, -1000.0 + 92.0, 10.0) << "the worker below still stands on the floor";
    EXPECT_EQ(FZorvHaulageTestSite::LastMessage(Below), "The stage stopped: someone is standing under it.");
    // Once the floor is clear the ride goes on to it.
    Below->SetActorLocation(FVector(-700, 0, 100));
    Stage.Interact(Rider);
    Site.RunUntilStill(20.f);
    EXPECT_FLOAT_EQ(Stage.DepthCm, 960.f);
}

TEST(ZorvHangingStage, RisingItLiftsItsRiderAndStopsShortOfACeilingOverHisHead)
{
    FStageSite Site;
    AZorvHangingStage& Stage = *Site.Stage;
    AZorvCharacter* Rider = Site.Worker(FVector(0, 0, 95));
    Site.Run(0.2f);
    Stage.Interact(Rider);
    Site.RunUntilStill(20.f);
    ASSERT_FLOAT_EQ(Stage.DepthCm, 960.f);
    ASSERT_TRUE(Stage.IsOnStage(Rider));
    // A ledge juts over the deck 4.1 m below the collar: the rider's head would meet it.
    AZorvHaulageTestSlab* Ledge = Site.Slab(FVector(60, 0, -400), FVector(90, 150, 10));
    Site.Run(0.1f);
    Stage.Interact(Rider);
    ASSERT_EQ(Stage.Dir, -1);
    Site.RunUntilStill(20.f);
    const double Head = Rider->GetActorLocation().Z + Rider->Capsule->GetScaledCapsuleHalfHeight();
    EXPECT_EQ(Stage.Dir, 0);
    EXPECT_GT(Stage.DepthCm, 560.f) << "it stopped below the ledge";
    EXPECT_LT(Head, -410.0 + 0.5) << "the head stays under the ledge";
    EXPECT_GT(Head, -410.0 - 8.0) << "the rider came up with the deck until then";
    EXPECT_TRUE(Stage.IsOnStage(Rider));
    EXPECT_EQ(FZorvHaulageTestSite::LastMessage(Rider), "The stage stopped: someone on it has no room overhead.");
    // With the ledge gone it lifts the rider all the way to the collar ([E] part way down
    // sends it to the floor first).
    Ledge->Destroy();
    Site.Run(0.1f);
    Stage.Interact(Rider);
    Site.RunUntilStill(20.f);
    ASSERT_FLOAT_EQ(Stage.DepthCm, 960.f);
    Stage.Interact(Rider);
    Site.RunUntilStill(20.f);
    EXPECT_FLOAT_EQ(Stage.DepthCm, 0.f);
    EXPECT_TRUE(Stage.IsOnStage(Rider));
    EXPECT_NEAR(Rider->GetActorLocation().Z - Rider->Capsule->GetScaledCapsuleHalfHeight(), 5.0, 6.0) << "standing on the boards";
}

TEST(ZorvHangingStage, TheSettingsTextKeepsDepthAndCollar)
{
    FStageSite Site;
    AZorvHangingStage& Stage = *Site.Stage;
    Stage.DepthCm = 420.f;
    EXPECT_EQ(Stage.CaptureSettings(), "stdepth=420.0;stcol=0.0,0.0,0.0");
    Stage.ApplySettings(ZorvSettingsText::Parse("stdepth=300.5;stcol=10.0,20.0,30.0"));
    EXPECT_EQ(Stage.CollarPos, FVector(10, 20, 30));
    EXPECT_FLOAT_EQ(Stage.DepthCm, 300.5f);
    EXPECT_EQ(Stage.Dir, 0);
    EXPECT_NEAR(FVector::Dist(Stage.GetActorLocation(), FVector(10, 20, 30 - 300.5)), 0.0, 1e-3);
    // A collar of two numbers keeps the one it had.
    Stage.ApplySettings(ZorvSettingsText::Parse("stdepth=0;stcol=5.0,6.0"));
    EXPECT_EQ(Stage.CollarPos, FVector(10, 20, 30));
    EXPECT_FLOAT_EQ(Stage.DepthCm, 0.f);
}

// A find's trace collider in the shaft, a metre above the floor, answers queries only: the
// stage and the skip go through it, so their floor sweeps look past it to the floor. A slab that
// blocks stops both of them on it.
TEST(ZorvHangingStage, TheFloorSweepsOfTheStageAndTheSkipPassCollidersThatOnlyAnswerQueries)
{
    for (const bool bBlocks : {false, true})
    {
        FStageSite Site;
        AZorvHaulageTestSlab* Slab = Site.Slab(FVector(0, 0, -905), FVector(120, 120, 5));
        Slab->Box->SetCollisionEnabled(bBlocks ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::QueryOnly);
        // The floor's top lies 1000 cm down, the slab's 900 cm.
        EXPECT_FLOAT_EQ(Site.Stage->TraceBottom(), bBlocks ? 860.f : 960.f) << bBlocks;
        // The headframe over the shaft alone: the stage's deck would stop its skip.
        Site.Stage->Destroy();
        AZorvHeadframe* Frame = Site.World->SpawnActor<AZorvHeadframe>(FVector::ZeroVector, FRotator());
        FString Message;
        EXPECT_NEAR(Frame->TraceBottom(Message), bBlocks ? 1027.f : 1127.f, 0.5f) << bBlocks;
    }
}
