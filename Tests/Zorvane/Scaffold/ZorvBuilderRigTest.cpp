// The builder with a shaft rig or a line kit in hand: which kits count as rigs, the rig's fit,
// prompt and card for a shaft the finder reports, the host's refusals of rig placements, winch
// cranks and line segments (each leaving the hand, the site and the books as they were), and
// the winch's bottom stop.

#include "../../ZorvTerrain/ZorvGroundFixtures.h"
#include "../Core/ZorvTestSite.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvBuild.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Haulage/ZorvHangingStage.h"
#include "Zorvane/Haulage/ZorvHeadframe.h"
#include "Zorvane/Haulage/ZorvHoistWinch.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvSplineKind.h"
#include "Zorvane/Rails/ZorvSplinePlanner.h"
#include "Zorvane/Scaffold/ZorvScaffoldSubsystem.h"
#include "Zorvane/Building/ZorvWorkLight.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

/// A track kind that takes the kit named "TestTrack", so that the line branch can be driven.
class UZorvTestTrackKind : public UZorvTrackKind
{
    ZCLASS(UZorvTestTrackKind, UZorvTrackKind, Zorvane)
public:
    // Goes by the tool's id, so a kit without a placeable class still counts as a line kit. An
    // empty hand gives no tool and is turned down.
    bool AcceptsTool(const UZorvToolDef* Tool) const override { return Tool && Tool->ToolId == FName("TestTrack"); }
};
ZCLASS_IMPL(UZorvTestTrackKind)

/// A planner that counts what the builder asks of it.
class UZorvTestPlanner : public UZorvSplinePlanner
{
    ZCLASS(UZorvTestPlanner, UZorvSplinePlanner, Zorvane)
public:
    // The counters start at zero and are never reset, so a test reads them as totals since the
    // planner was made.
    int32 Commits = 0, Clicks = 0, Finishes = 0, Undos = 0, Refusals = 0;
    // Counts the refusals alone. An accepted result leaves the counter as it is.
    void HandleResult(bool bOk, const FText&, const FVector&, const FVector&, bool, uint8) override { Refusals += bOk ? 0 : 1; }
    // Counts the call and returns true in one step, so the builder takes the click as handled.
    // Finish and RequestUndo work the same way.
    bool OnClick(IZorvLineHost*) override { return ++Clicks > 0; }
    bool Finish() override { return ++Finishes > 0; }
    bool RequestUndo(IZorvLineHost*) override { return ++Undos > 0; }
    // Lays nothing and returns null, so SplineCommit answers false even for a call that passed its
    // checks. The Commits counter is what tells a call that got here from one that was refused on
    // the way.
    AZorvSplineSegment* Commit(UWorld*, UZorvSplineKind*, UZorvToolDef*, const FZorvLineStart&, const FVector&, bool, IZorvWorker*, APlayerState*,
                               FText&) override
    {
        ++Commits;
        return nullptr;
    }
};
ZCLASS_IMPL(UZorvTestPlanner)

namespace
{
// Comparisons with NaN are false, so a reach check written as "further than the limit" would let
// it pass. The host has to test for it separately.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A world with flat ground and one worker who starts with the headframe kit in hand. The tests
// call the builder's methods directly, without input or a network between them.
struct FRigSite : FZorvTestSite
{
    AZorvCharacter* Worker = nullptr;
    UZorvBuilderComponent* Builder = nullptr;
    UZorvToolDef* Headframe = nullptr;
    UZorvToolDef* Stage = nullptr;
    FRigSite()
    {
        // Level ground with no opening in it: the shaft finder looks and finds no shaft.
        const FTransform Ground;
        // Spawning is deferred so that the terrain has its config and palette before
        // FinishSpawning completes it, and the ground is there before play begins and the worker
        // appears.
        AZorvTerrainActor* Terrain = World->SpawnActorDeferred<AZorvTerrainActor>(nullptr, Ground);
        Terrain->Config = ZorvGroundFixtures::MakeFlatTestConfig(false);
        Terrain->Palette = ZorvGroundFixtures::MakeTestPalette();
        Terrain->FinishSpawning(Ground);
        World->BeginPlay();
        Worker = World->SpawnActor<AZorvCharacter>(FVector(0, 0, 100), FRotator());
        Builder = UZorvBuilderComponent::Of(Worker);
        Headframe = Kit("Headframe", AZorvHeadframe::StaticClass());
        // The prompt, the card and the tests' expected texts use this name, not the id.
        Headframe->DisplayName = FText::FromString("Timber Headframe");
        Stage = Kit("SinkingStage", AZorvHangingStage::StaticClass());
        Stage->DisplayName = FText::FromString("Sinking Stage");
        Hold(Headframe);
    }
    // Without a class the tool has nothing to place, as with the line kit and the shovel.
    UZorvToolDef* Kit(const char* Id, const UClass* Class)
    {
        UZorvToolDef* Tool = AddTool(FName(Id));
        if (Class)
        {
            Tool->PlaceableClass = TSoftClassPtr<AActor>(Class);
        }
        return Tool;
    }
    // Replaces whatever is in slot 0, so the worker's last kit is gone after the call.
    void Hold(UZorvToolDef* Tool)
    {
        Worker->Inventory->SetSlot(0, FZorvItemInstance::MakeTool(Tool));
        Worker->Inventory->SetActiveSlot(0);
    }
    int32 Placeables() const
    {
        int32 N = 0;
        for (AZorvPlaceable* P : TActorRange<AZorvPlaceable>(World))
        {
            N += P ? 1 : 0;
        }
        return N;
    }
    // The frame and the winch point at each other, and both links are set here because a bare
    // spawn makes neither: the Loose winch in the crank test has no frame. The frame stands 560 cm
    // along X, the 5.6 m that the headframe's card speaks of.
    AZorvHoistWinch* Winch(const FVector& At, bool bElectric)
    {
        AZorvHeadframe* Frame = bElectric ? World->SpawnActor<AZorvHeadframeElectric>(At + FVector(560, 0, 0), FRotator())
                                          : World->SpawnActor<AZorvHeadframe>(At + FVector(560, 0, 0), FRotator());
        AZorvHoistWinch* W = World->SpawnActor<AZorvHoistWinch>(At, FRotator());
        W->Headframe = Frame;
        Frame->Winch = W;
        return W;
    }
    // An empty string when the worker has been told nothing yet, so a test can compare it without
    // checking first.
    FString LastMessage() const { return Worker->Messages.empty() ? FString() : Worker->Messages.back().Text.ToString(); }
};

// Does what Kit does, but for a plain test site that has no worker or builder.
UZorvToolDef* ToolFor(FZorvTestSite& Site, const char* Id, const UClass* Class)
{
    UZorvToolDef* Tool = Site.AddTool(FName(Id));
    if (Class)
    {
        Tool->PlaceableClass = TSoftClassPtr<AActor>(Class);
    }
    return Tool;
}
} // namespace

TEST(ZorvBuilderRig, ShaftRigsAreHeadframesAndStagesAndTheirKinds)
{
    FZorvTestSite Site;
    // The answer goes by the class a kit places. Subclasses count, and a stage is a rig as well,
    // while a rail, a conveyor or a plain placeable is none.
    struct FCase
    {
        const char* Id;
        const UClass* Class;
        bool bRig, bStage;
    } Cases[] = {
        {"Headframe", AZorvHeadframe::StaticClass(), true, false},
        {"HeadframeElectric", AZorvHeadframeElectric::StaticClass(), true, false},
        {"SinkingStage", AZorvHangingStage::StaticClass(), true, true},
        {"Rail", AZorvRail::StaticClass(), false, false},
        {"Conveyor", AZorvConveyor::StaticClass(), false, false},
        {"WorkLight", AZorvPlaceable::StaticClass(), false, false},
        {"Shovel", nullptr, false, false},
    };
    for (const FCase& C : Cases)
    {
        const UZorvToolDef* Tool = ToolFor(Site, C.Id, C.Class);
        EXPECT_EQ(UZorvBuilderComponent::IsShaftRigTool(Tool), C.bRig) << C.Id;
        EXPECT_EQ(UZorvBuilderComponent::IsSinkingStageTool(Tool), C.bStage) << C.Id;
    }
    EXPECT_FALSE(UZorvBuilderComponent::IsShaftRigTool(nullptr));
    // A kit naming a class that does not exist is no rig either.
    UZorvToolDef* Missing = ToolFor(Site, "Ghost", nullptr);
    // The path can be parsed but leads to no class, so the check has to cope with a load that
    // finds nothing.
    Missing->PlaceableClass = TSoftClassPtr<AActor>(FSoftClassPath("/Script/Zorvane.ZorvNoSuchFrame"));
    EXPECT_FALSE(UZorvBuilderComponent::IsShaftRigTool(Missing));
}

TEST(ZorvBuilderRig, TheFitTheGhostFollowsAndWhatThePromptAndCardSay)
{
    FRigSite Site;
    UZorvBuilderComponent& B = *Site.Builder;
    // The two points differ so that RigAim shows which was taken: the collar when the rig fits,
    // the aimed point when it does not.
    const FVector Target(300, 40, 10), Collar(320, 0, 0);
    const FText NoShaft = FText::FromString("Aim at a shaft opening (at least 1 x 1 m and 2 m deep)");
    const FString Narrow = "Too narrow for the sinking stage: the shaft must be at least 2.2 m across";
    // The yaw goes to the nearest quarter turn, fit or no fit: 46 and 134 become 90, 224 becomes
    // 180 and -50 becomes -90. The widths stand on both sides of the stage's limit, 219.9 and 220
    // cm. The headframe has no such limit and takes a shaft of 150 cm.
    struct FCase
    {
        bool bFound;
        float WidthCm;
        bool bStage;
        double Yaw;
        bool bFits;
        FVector Aim;
        float RigYaw;
        FString Prompt;
        FString Status;
    } Cases[] = {
        {true, 200.f, true, 10.0, false, Target, 0.f, Narrow, Narrow},
        {true, 219.9f, true, 46.0, false, Target, 90.f, Narrow, Narrow},
        {true, 220.f, true, 134.0, true, Collar, 90.f, "[LMB] Hang the Sinking Stage in this shaft", "Shaft found"},
        {true, 150.f, false, 224.0, true, Collar, 180.f, "[LMB] Put the Timber Headframe over this shaft (winch behind it, on your side)",
         "Shaft found"},
        {false, 0.f, false, -50.0, false, Target, -90.f, NoShaft.ToString(), NoShaft.ToString()},
        {false, 0.f, true, 0.0, false, Target, 0.f, NoShaft.ToString(), NoShaft.ToString()},
    };
    for (const FCase& C : Cases)
    {
        // A shaft that was found comes without a reason, so "too narrow" has to be the builder's
        // own finding. Without a shaft the finder's reason is passed on unchanged.
        B.ApplyRigFit(C.bFound, Target, Collar, C.bFound ? FText() : NoShaft, C.WidthCm, C.bStage, C.Yaw);
        const FText Name = FText::FromString(C.bStage ? "Sinking Stage" : "Timber Headframe");
        EXPECT_EQ(B.bRigFits, C.bFits) << C.WidthCm;
        EXPECT_EQ(B.RigAim, C.Aim) << C.WidthCm;
        EXPECT_FLOAT_EQ(B.RigYaw, C.RigYaw) << C.Yaw;
        EXPECT_EQ(B.RigPrompt(C.bStage, Name).ToString(), C.Prompt);
        FText Title, Line, Keys, Status;
        FLinearColor Colour;
        // A static method that sees nothing but its arguments, so the builder's fit and reason are
        // handed in to make the card agree with the prompt.
        UZorvBuilderComponent::DescribeRig(C.bStage, Name, B.bRigFits, B.RigReason, Title, Line, Keys, Status, Colour);
        EXPECT_EQ(Title.ToString(), Name.ToString());
        EXPECT_EQ(Status.ToString(), C.Status);
        // The card's status has the colour the ghost has for the same state: 0 for a fit, 2 for a
        // refusal.
        EXPECT_EQ(Colour, ZorvBuild::GhostColor(C.bFits ? 0 : 2));
    }
    FText Title, Line, Keys, Status;
    FLinearColor Colour;
    // The description and the keys depend on the kind of rig alone, so an empty name and an empty
    // reason do for these checks.
    UZorvBuilderComponent::DescribeRig(true, FText(), false, FText(), Title, Line, Keys, Status, Colour);
    EXPECT_EQ(Line.ToString(), "Hangs a 2 x 2 m railed deck in a shaft 2.2 to 3.3 m across, on 60 m of rope.");
    EXPECT_EQ(Keys.ToString(), "[LMB] Place  [E] On the deck: ride down / back up");
    UZorvBuilderComponent::DescribeRig(false, FText(), false, FText(), Title, Line, Keys, Status, Colour);
    EXPECT_EQ(Line.ToString(), "Goes over a shaft opening (up to 3.3 m); the winch stands 5.6 m behind it, on your side.");
    EXPECT_EQ(Keys.ToString(), "[LMB] Place  [E] At the winch: crank (hold)  [R] Bottom stop");
}

TEST(ZorvBuilderRig, TheHeldRigDrivesTheBuilderAndItsCard)
{
    FRigSite Site;
    UZorvBuilderComponent& B = *Site.Builder;
    EXPECT_TRUE(B.IsHoldingBuildTool());
    // Level ground holds no shaft: the ghost is red, the card says why.
    B.UpdateAim(0.016f);
    EXPECT_FALSE(B.bRigFits);
    EXPECT_EQ(Site.Worker->FocusPrompt.ToString(), "Aim at a shaft opening (at least 1 x 1 m and 2 m deep)");
    FText Title, Line, Keys, Status;
    FLinearColor Colour;
    ASSERT_TRUE(B.DescribeHeldTool(Title, Line, Keys, Status, Colour));
    EXPECT_EQ(Title.ToString(), "Timber Headframe");
    EXPECT_EQ(Status.ToString(), "Aim at a shaft opening (at least 1 x 1 m and 2 m deep)");
    // The primary button without a fit only tells the worker why.
    EXPECT_TRUE(B.OnPrimary());
    EXPECT_EQ(Site.LastMessage(), "Aim at a shaft opening (at least 1 x 1 m and 2 m deep)");
    EXPECT_EQ(Site.Placeables(), 0);
    // A stage that fits shows the deck hanging from its collar corner, turned with the rig.
    const FVector Collar(500, 200, -30);
    // Sets the fit by hand, as the flat ground offers no shaft. A width of 250 cm is enough for a
    // stage, and the yaw of 80 becomes 90.
    B.ApplyRigFit(true, FVector::ZeroVector, Collar, FText(), 250.f, true, 80.0);
    B.UpdateRigGhost(true);
    ASSERT_NE(B.Ghost.Get(), nullptr);
    EXPECT_TRUE(B.Ghost->IsVisible());
    // With the collar at (500, 200, -30) the deck's mesh stands at (400, 100, -34). The 100 cm are
    // half the side of the 2 x 2 m deck, which puts its middle over the shaft.
    EXPECT_NEAR(FVector::Dist(B.Ghost->GetComponentLocation(), Collar + FVector(-100, -100, -4)), 0.0, 1e-3);
    EXPECT_EQ(B.Ghost->GetStaticMesh(), Cast<UStaticMesh>(FSoftObjectPath(ZorvScaffold::PieceMeshPath(EZorvScafPiece::Deck)).TryLoad()));
    // The wheel and R are not the rig's: the hotbar steps and R does nothing here.
    EXPECT_FALSE(B.CyclePiece(1));
    EXPECT_FALSE(B.OnRotate());
}

TEST(ZorvBuilderRig, RefusedRigPlacementsChangeNothing)
{
    FRigSite Site;
    // The reach of a placement is measured from the eye and not from the feet, so the aims below
    // are given relative to it.
    const FVector Eye = Site.Worker->GetServerCameraLocation();
    // Reach counts sideways and not in depth. (900, 900) is about 1273 cm away and too far, while
    // 1190 cm out and 4000 cm down passes and fails later, for want of a shaft. Numbers that are
    // not finite are refused with an empty reason.
    struct FCase
    {
        UZorvToolDef* Tool;
        FVector Aim;
        float Yaw;
        FString Reason;
    } Cases[] = {
        {nullptr, Eye + FVector(300, 0, -150), 0.f, "Hold a headframe to place one."},
        {Site.Headframe, Eye + FVector(1300, 0, -150), 0.f, "Too far away."},
        {Site.Headframe, Eye + FVector(900, 900, -150), 0.f, "Too far away."},
        {Site.Headframe, FVector(NaN, 0, 0), 0.f, ""},
        {Site.Headframe, Eye + FVector(300, 0, -150), float(NaN), ""},
        {Site.Stage, Eye + FVector(300, 0, -150), 0.f, "Aim at a shaft opening (at least 1 x 1 m and 2 m deep)"},
        {Site.Headframe, Eye + FVector(1190, 0, -4000), 90.f, "Aim at a shaft opening (at least 1 x 1 m and 2 m deep)"},
    };
    for (const FCase& C : Cases)
    {
        // The case without a rig puts a shovel in the hand, so it tests the wrong tool and not an
        // empty hand.
        UZorvToolDef* Shovel = Site.AddTool(FName("Shovel"));
        Site.Hold(C.Tool ? C.Tool : Shovel);
        // Taken before the call, since a refusal must neither charge nor refund anything, nor
        // count a piece as built.
        const int64 Balance = Site.GS->BalanceCents;
        const int32 Built = Site.GS->PiecesBuilt;
        FText Why;
        EXPECT_EQ(Site.Builder->TryPlaceShaftRig(C.Aim, C.Yaw, Why), nullptr);
        EXPECT_EQ(Why.ToString(), C.Reason);
        // A kit that is taken from the hand before the last check would be lost on a refusal.
        EXPECT_EQ(Site.Worker->Inventory->GetActiveItem().Tool.Get(), C.Tool ? C.Tool : Shovel);
        EXPECT_EQ(Site.Placeables(), 0);
        EXPECT_EQ(Site.GS->BalanceCents, Balance);
        EXPECT_EQ(Site.GS->PiecesBuilt, Built);
    }
}

TEST(ZorvBuilderRig, CranksAndBottomStopsKeepToTheWinchAndTheHostsPace)
{
    FRigSite Site;
    const FVector Root = Site.Worker->GetActorLocation();
    // Near is 300 cm from the worker and within reach, Far is 460 cm away and beyond it. Motor and
    // Loose are as close as Near or closer, so what refuses them is the electric frame or the
    // missing one, not the distance.
    AZorvHoistWinch* Near = Site.Winch(Root + FVector(300, 0, 0), false);
    AZorvHoistWinch* Far = Site.Winch(Root + FVector(460, 0, 0), false);
    AZorvHoistWinch* Motor = Site.Winch(Root + FVector(0, 300, 0), true);
    AZorvHoistWinch* Loose = Site.World->SpawnActor<AZorvHoistWinch>(Root + FVector(0, -200, 0), FRotator());
    UZorvBuilderComponent& B = *Site.Builder;
    EXPECT_FALSE(B.Crank(nullptr));
    EXPECT_FALSE(B.Crank(Loose));
    EXPECT_FALSE(B.Crank(Far));
    // The refused calls before this one must not have used up the pace limit, or this crank would
    // be dropped as well.
    EXPECT_TRUE(B.Crank(Near));
    // The next crank within 0.2 s is dropped.
    EXPECT_FALSE(B.Crank(Near));
    // The stop checks the reach and the frame for itself, just as the crank does.
    EXPECT_FALSE(B.WinchStop(Far));
    EXPECT_FALSE(B.WinchStop(Loose));
    // The interact key starts a crank only at a hand winch.
    EXPECT_FALSE(B.BeginCrank(Motor));
    EXPECT_FALSE(B.BeginCrank(Loose));
    // Any actor can be under the interact key, so one that is no winch has to be turned down too.
    EXPECT_FALSE(B.BeginCrank(Site.Worker));
    // Succeeds although a crank was taken a moment ago: the pace limit holds for the single
    // cranks, not for taking hold of the handle.
    EXPECT_TRUE(B.BeginCrank(Near));
    EXPECT_EQ(B.CrankWinch.Get(), Near);
    // The stop: where the skip hangs when it is 1 m down or more, else the floor again.
    AZorvHeadframe* Frame = Near->Headframe.Get();
    // 250 cm is past the 1 m mark, so the stop is set there and the message gives it as 2.5 m.
    Frame->DepthCm = 250.f;
    EXPECT_TRUE(B.WinchStop(Near));
    EXPECT_FLOAT_EQ(Frame->BottomStopCm, 250.f);
    EXPECT_EQ(Site.LastMessage(), "Bottom stop set here: the skip now stops 2.5 m down.");
    // One centimetre short of the mark. The stop goes back to 0, which stands for no stop above
    // the floor.
    Frame->DepthCm = 99.f;
    EXPECT_TRUE(B.WinchStop(Near));
    EXPECT_FLOAT_EQ(Frame->BottomStopCm, 0.f);
    EXPECT_EQ(Site.LastMessage(), "Bottom stop: all the way down to the shaft floor.");
}

TEST(ZorvBuilderRig, LineKitsGoToThePlannerAndTheHostRechecksTheirCalls)
{
    FRigSite Site;
    UZorvBuilderComponent& B = *Site.Builder;
    UZorvTestPlanner* Planner = NewObject<UZorvTestPlanner>(&B);
    // The test planner and the track kind replace the builder's own before the first call, so that
    // each call below is counted.
    B.Planner = Planner;
    B.TrackKind = NewObject<UZorvTestTrackKind>(&B);
    // Without a line kit nothing is laid and the planner is not asked.
    const FVector Root = Site.Worker->GetActorLocation();
    // The points are good and within reach, so the missing kit is the one reason for this refusal.
    EXPECT_FALSE(B.SplineCommit(Root, FVector(1, 0, 0), Root + FVector(400, 0, 0), true));
    EXPECT_FALSE(B.TryFinishLine());
    // Neither counter can go below zero, so a sum of zero means that neither method was called.
    EXPECT_EQ(Planner->Commits + Planner->Finishes, 0);
    Site.Hold(Site.Kit("TestTrack", nullptr));
    EXPECT_TRUE(B.IsHoldingBuildTool());
    // The builder finds the kind by asking AcceptsTool, which is how the kit named TestTrack leads
    // to the test's track kind.
    EXPECT_EQ(B.KindForTool(Site.Worker->Inventory->GetActiveItem().Tool.Get()), B.TrackKind.Get());
    // Out of reach and numbers that are not numbers never reach the planner.
    EXPECT_FALSE(B.SplineCommit(Root, FVector(1, 0, 0), Root + FVector(4801, 0, 0), false));
    EXPECT_FALSE(B.SplineCommit(FVector(NaN, 0, 0), FVector(1, 0, 0), Root + FVector(400, 0, 0), false));
    EXPECT_FALSE(B.SplineCommit(Root, FVector(1, 0, 0), FVector(0, NaN, 0), false));
    // The start point must be within reach as well as the aim.
    EXPECT_FALSE(B.SplineCommit(Root + FVector(4801, 0, 0), FVector(1, 0, 0), Root + FVector(400, 0, 0), false));
    // The rest of a hostile client's numbers, each refused and answered the same way.
    const double Inf = std::numeric_limits<double>::infinity();
    // The values of 1e30 are finite, so a test for NaN and infinity lets them through and the
    // reach check has to stop them. Squared they make 1e60, which a double can hold and a float
    // cannot.
    const struct
    {
        const char* What;
        FVector Start, Dir, Aim;
    } Hostile[] = {
        {"a start at infinity", FVector(Inf, 0, 0), FVector(1, 0, 0), Root + FVector(400, 0, 0)},
        {"a direction NaN", Root, FVector(NaN, 0, 0), Root + FVector(400, 0, 0)},
        {"a direction at minus infinity", Root, FVector(0, -Inf, 0), Root + FVector(400, 0, 0)},
        {"an aim 1e30 away", Root, FVector(1, 0, 0), FVector(1e30, 0, 0)},
        {"an aim 1e30 below", Root, FVector(1, 0, 0), Root - FVector(0, 0, 1e30)},
        {"a start 1e30 away", FVector(0, 1e30, 0), FVector(1, 0, 0), Root + FVector(400, 0, 0)},
    };
    for (const auto& Case : Hostile)
    {
        EXPECT_FALSE(B.SplineCommit(Case.Start, Case.Dir, Case.Aim, false)) << Case.What;
    }
    EXPECT_EQ(Planner->Commits, 0);
    // The five are the commit without a kit, the aim out of reach, the start that is NaN, the aim
    // that is NaN and the start out of reach. With the six of the table that makes eleven answers.
    EXPECT_EQ(Planner->Refusals, 5 + int32(std::size(Hostile))) << "every refused commit is answered, so the client steps back";
    // One centimetre inside the reach, where 4801 was refused. It returns false because the test
    // planner lays nothing, and the counter shows that the call went through.
    EXPECT_FALSE(B.SplineCommit(Root, FVector(1, 0, 0), Root + FVector(4799, 0, 0), false));
    EXPECT_EQ(Planner->Commits, 1);
    // The buttons, the interact key and R go to the planner.
    EXPECT_TRUE(B.OnPrimary());
    B.OnSecondary();
    EXPECT_TRUE(B.TryFinishLine());
    EXPECT_TRUE(B.OnRotate());
    EXPECT_EQ(Planner->Clicks, 1);
    // One comes from the secondary button and one from TryFinishLine. The call made without a kit
    // is not among them.
    EXPECT_EQ(Planner->Finishes, 2);
    EXPECT_EQ(Planner->Undos, 1);
}

TEST(ZorvBuilderRig, BeltKitsAreNotPutDownAsOnePiece)
{
    FRigSite Site;
    UZorvToolDef* Belt = Site.Kit("Conveyor", AZorvConveyor::StaticClass());
    Site.Hold(Belt);
    FHitResult Hit;
    // A spot on the ground just ahead of the worker, well within reach, so the distance cannot be
    // the cause of the refusal.
    Hit.ImpactPoint = Site.Worker->GetActorLocation() + FVector(200, 0, -90);
    // Points at the item in the inventory and not at a copy, so the check of the hand below would
    // notice if the kit had been used up.
    FZorvItemInstance* Held = Site.Worker->Inventory->GetActiveItemPtr();
    EXPECT_FALSE(Site.Builder->PlaceHeldItem(*Held, Hit));
    EXPECT_EQ(Site.Worker->Inventory->GetActiveItem().Tool.Get(), Belt);
    EXPECT_EQ(Site.GS->PiecesBuilt, 0);
}

TEST(ZorvBuilderRig, ANewKitCountsAsBuiltAfterAScaffoldPieceWasTakenDown)
{
    FRigSite Site;
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::Get(Site.World);
    // The credit is kept by the subsystem of this world, and without it the test has nothing to
    // check.
    ASSERT_TRUE(Sub);
    // A built scaffold piece came down: the next scaffold piece to be built owes no credit.
    Sub->NoteTakenDownCredit();
    Site.Hold(Site.Kit("WorkLight", AZorvWorkLight::StaticClass()));
    FHitResult Hit;
    Hit.ImpactPoint = Site.Worker->GetActorLocation() + FVector(200, 0, -90);
    FZorvItemInstance* Held = Site.Worker->Inventory->GetActiveItemPtr();
    ASSERT_TRUE(Site.Builder->PlaceHeldItem(*Held, Hit));
    EXPECT_EQ(Site.GS->PiecesBuilt, 1) << "a work light bought and put down is a build of its own";
    // Asked after the kit was placed, because the question takes the credit away.
    EXPECT_TRUE(Sub->ConsumeTakenDownCredit()) << "the scaffold's credit is still owed by the scaffold";
}

TEST(ZorvBuilderRig, TrackLiesWhereItIsAimedWithNoGroundOrRailNearIt)
{
    // Both are filled in by the call: the place where the piece would lie, and the reason when it
    // cannot.
    FTransform At;
    FText Why;
    // Without a world nothing can be laid.
    EXPECT_FALSE(AZorvRail::CheckTrackSlope(nullptr, FVector(10, 20, 30), 195.f, At, Why));
    // With nothing under the aim and no rail end near it, the piece lies at the aim, level,
    // turned to the placing yaw.
    FZorvTestSite Site(NM_Standalone);
    Site.World->BeginPlay();
    EXPECT_TRUE(AZorvRail::CheckTrackSlope(Site.World, FVector(10, 20, 30), 195.f, At, Why));
    EXPECT_EQ(At.GetLocation(), FVector(10, 20, 30));
    // Turned 195 degrees: its front points back and a little to -Y.
    const FVector Front = At.TransformPosition(FVector(100, 0, 0)) - At.GetLocation();
    // The cosine of 195 degrees is about -0.966 and the sine about -0.259, so a point 100 cm ahead
    // lands near (-96.6, -25.9).
    EXPECT_NEAR(Front.X, 100.0 * std::cos(195.0 * 3.14159265358979 / 180.0), 1e-3);
    EXPECT_NEAR(Front.Y, 100.0 * std::sin(195.0 * 3.14159265358979 / 180.0), 1e-3);
    EXPECT_TRUE(Why.IsEmpty());
}

TEST(ZorvBuilderRig, TheHeadframeGhostMeshStandsOverTheShaft)
{
    UStaticMesh* Mesh = Cast<UStaticMesh>(FSoftObjectPath(UZorvBuilderComponent::HeadframeMeshPath).TryLoad());
    ASSERT_NE(Mesh, nullptr);
    ASSERT_TRUE(Mesh->GetRenderMesh());
    // The bounds start inside out, so the first vertex replaces all of them. A mesh without
    // vertices would leave Lo.Z at 1e9 and fail the first check below.
    FVector Lo(1e9, 1e9, 1e9), Hi(-1e9, -1e9, -1e9);
    // The mesh is split into sections, and the highest and the lowest vertex need not be in the
    // same one.
    for (const FRenderMeshSection& S : Mesh->GetRenderMesh()->Sections)
    {
        for (const FRenderVec3& P : S.Positions)
        {
            Lo = FVector(std::min<double>(Lo.X, P.X), std::min<double>(Lo.Y, P.Y), std::min<double>(Lo.Z, P.Z));
            Hi = FVector(std::max<double>(Hi.X, P.X), std::max<double>(Hi.Y, P.Y), std::max<double>(Hi.Z, P.Z));
        }
    }
    // Standing on the ground round an opening up to 3.3 m across, the sheave on top: the rope
    // drops from 532 cm over the shaft, so the wheel (53.4 cm in radius) reaches above 638 cm.
    EXPECT_NEAR(Lo.Z, 0.0, 0.5);
    // 532 cm plus the wheel's diameter of 106.8 cm is 638.8 cm. The upper bound catches a mesh in
    // the wrong scale or with something standing above the wheel.
    EXPECT_GT(Hi.Z, 638.0);
    EXPECT_LT(Hi.Z, 650.0);
    // 165 cm is half of the widest opening, 3.3 m. The frame has to reach past it on both sides to
    // stand on the ground and not over the hole.
    EXPECT_LT(Lo.Y, -165.0);
    EXPECT_GT(Hi.Y, 165.0);
}
