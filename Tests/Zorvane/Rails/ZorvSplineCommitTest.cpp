/*
 * Lays, splits, upgrades and takes back track through the spline planner, then checks the
 * company's balance, the work counters and the messages heard. FLaySite gives Ann and Bob a
 * planner each but one shared balance, so ownership of a segment follows the planner while the
 * money is common. Most tests call Commit and Undo directly through the Lay and Undo helpers. The
 * last two drive the clicking and preview side through FTestLineHost, which lays nothing, so the
 * host's answer has to be fed in by hand with HandleResult.
 */
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Rails/ZorvLineHost.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvSplineKind.h"
#include "Zorvane/Rails/ZorvSplinePlanner.h"
#include "Zorvane/Rails/ZorvSplineSegment.h"
#include "Engine/Render/Components/SplineMeshComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"

#include <gtest/gtest.h>

/// A track kind whose segments never spawn (its class is no segment's).
class UZorvTestStuckTrackKind : public UZorvTrackKind
{
    ZCLASS(UZorvTestStuckTrackKind, UZorvTrackKind, Zorvane)
public:
    // AActor is a real class but not a segment class, so a commit with this kind cannot end in a
    // segment. Everything else is inherited, so rules and price stay those of ordinary track.
    UClass* GetSegmentClassFor(const UZorvToolDef*) const override { return AActor::StaticClass(); }
};
ZCLASS_IMPL(UZorvTestStuckTrackKind)

namespace
{
// Stands in for a player in Commit and Undo and records what that player is told. It has no
// hotbar, because the tests hand the kit to Commit themselves.
class FListeningWorker : public IZorvWorker
{
public:
    UZorvInventoryComponent* GetHotbar() const override { return nullptr; }
    bool GiveOrSwapItem(const FZorvItemInstance&, const FVector&) override { return false; }
    FText GetPickupPrompt(const FText& Name, const FZorvItemInstance&) const override { return Name; }
    void ClientMessage(const FText& Message) override { Lines.push_back(Message.ToString()); }
    // Gives an empty string when nothing was heard, since back() needs at least one entry.
    FString Last() const { return Lines.empty() ? FString() : Lines.back(); }
    TArray<FString> Lines;
};

/// The builder as the planner sees it: a fixed aim and a record of what was sent.
class FTestLineHost : public IZorvLineHost
{
public:
    const UZorvToolDef* Kit = nullptr;
    FVector Aim = FVector::ZeroVector;
    // Counts sent commits; a send changes nothing in the world or the balance.
    int32 Commits = 0;
    AActor* GhostOwner = nullptr;
    // The comma expression copies Aim out and then yields true, so the trace hits at exactly Aim
    // whatever the first argument is.
    bool TraceLineAim(float, FVector& OutPoint) const override { return (OutPoint = Aim), true; }
    const UZorvToolDef* GetLineKit() const override { return Kit; }
    bool IsLineStraightHeld() const override { return false; }
    bool IsLineOwnerCrouching() const override { return false; }
    AActor* GetLineGhostOwner() const override { return GhostOwner; }
    void SendLineCommit(const FVector&, const FVector&, const FVector&, bool) override { ++Commits; }
    void SendLineUndo() override {}
    void SendLineUpgrade(AZorvSplineSegment*) override {}
};

// Flat ground, one track kit and two players, each with a planner and a listening worker of their
// own. The pairing matters: Lay and Undo treat AnnLines as Ann and any other planner as Bob.
struct FLaySite : FZorvTestSite
{
    UZorvTrackKind* Track = nullptr;
    UZorvToolDef* Kit = nullptr;
    AZorvPlayerState* Ann = nullptr;
    AZorvPlayerState* Bob = nullptr;
    UZorvSplinePlanner* AnnLines = nullptr;
    UZorvSplinePlanner* BobLines = nullptr;
    FListeningWorker AnnHears, BobHears;

    FLaySite() : FZorvTestSite(NM_Standalone)
    {
        // With its centre 50 cm down the slab's top lies at z 0, the height from which the ghost
        // test measures its 3 cm.
        World->SpawnActor<AZorvTestGroundSlab>(nullptr, FVector(0, 0, -50), FRotator());
        World->BeginPlay();
        Track = NewObject<UZorvTrackKind>();
        Kit = AddTool("Rail");
        Ann = AddPlayer("Ann");
        Bob = AddPlayer("Bob");
        AnnLines = NewObject<UZorvSplinePlanner>(GS);
        BobLines = NewObject<UZorvSplinePlanner>(GS);
        // $1000 to start with. Several tests expect exactly 100000 again once everything is taken
        // back, so changing this means changing them too.
        GS->BalanceCents = 100000;
    }

    // Commits one line from From to Aim and returns null on a refusal, with the reason in Why. Dir
    // is zero by default; the curve test passes +X with an aim 6 m to the side, so that the line
    // has to bend. Kind falls back to ordinary track.
    AZorvSplineSegment* Lay(UZorvSplinePlanner* Lines, const FVector& From, const FVector& Aim, FText& Why,
                            const FVector& Dir = FVector::ZeroVector, UZorvSplineKind* Kind = nullptr)
    {
        FZorvLineStart S;
        S.bSet = true;
        S.Point = From;
        S.Dir = Dir;
        const bool bAnn = Lines == AnnLines;
        return Lines->Commit(World, Kind ? Kind : Track, Kit, S, Aim, false, bAnn ? &AnnHears : &BobHears, bAnn ? Ann : Bob, Why);
    }

    // Takes back the newest segment recorded for this planner's player. The outputs after Why are
    // dropped, as no test here reads them.
    bool Undo(UZorvSplinePlanner* Lines, FText& Why)
    {
        FVector P, D;
        uint8 K = 0;
        return Lines->Undo(Lines == AnnLines ? &AnnHears : &BobHears, Why, P, D, K);
    }

    // Counts the rails in the world whoever laid them, so a refused commit can be shown to leave
    // none behind.
    int32 Rails() const
    {
        int32 Count = 0;
        for (TActorIterator<AZorvRail> It(World); It; ++It)
        {
            ++Count;
        }
        return Count;
    }
};
} // namespace

TEST(ZorvSplineCommit, LayingChargesTheCompanyAndAShortBalanceRefusesWithNothingCharged)
{
    // At 400 cents a metre, 10 m costs 4000 and fits into 100000, while 3 m costs 1200 and is more
    // than the 1000 available.
    struct FCase
    {
        int64 Balance;
        double Metres;
        bool bLaid;
        const char* Said;
    };
    for (const FCase& Case : {FCase{100000, 10.0, true, "Laid 10 m of track: $40"}, FCase{1000, 3.0, false, "Not enough money: that's $12 of track"}})
    {
        FLaySite Site;
        Site.GS->BalanceCents = Case.Balance;
        FText Why;
        AZorvSplineSegment* Laid = Site.Lay(Site.AnnLines, FVector(0, 0, 0), FVector(Case.Metres * 100.0, 0, 0), Why);
        EXPECT_EQ(Laid != nullptr, Case.bLaid);
        if (Case.bLaid)
        {
            EXPECT_EQ(Site.AnnHears.Last(), Case.Said);
            // The 4000 is the price of the one accepted case, 10 m; a further accepted length
            // would need its own figure here.
            EXPECT_EQ(Site.GS->BalanceCents, Case.Balance - 4000);
            EXPECT_NEAR(Laid->GetLength(), 1000.f, 0.05f);
            EXPECT_EQ(Laid->SourceTool.Get(), Site.Kit);
            EXPECT_EQ(Site.GS->PiecesBuilt, 1);
            EXPECT_EQ(Site.Ann->ShiftBuilt, 1);
        }
        else
        {
            // A refusal comes back through Why, whereas the success text above was sent to the
            // worker.
            EXPECT_EQ(Why.ToString(), Case.Said);
            EXPECT_EQ(Site.GS->BalanceCents, Case.Balance);
            EXPECT_EQ(Site.Rails(), 0);
            EXPECT_EQ(Site.GS->PiecesBuilt, 0);
        }
    }
}

TEST(ZorvSplineCommit, UndoTakesBackOnlyOnesOwnNewestStandingSegment)
{
    // Ann pays 4000 for 10 m and 2000 for 5 m, which leaves 94000. The take-up brings it to 96000
    // and the undo to the full 100000.
    FLaySite Site;
    FText Why;
    AZorvSplineSegment* First = Site.Lay(Site.AnnLines, FVector(0, 0, 0), FVector(1000, 0, 0), Why);
    AZorvSplineSegment* Second = Site.Lay(Site.AnnLines, FVector(0, 500, 0), FVector(500, 500, 0), Why);
    ASSERT_TRUE(First && Second);
    // Bob laid nothing, so his undo must fail even though two of Ann's segments stand.
    EXPECT_FALSE(Site.Undo(Site.BobLines, Why));
    EXPECT_EQ(Why.ToString(), "Nothing of yours to take back");
    // Someone took the newest up with [E]: undo skips it and takes back the older one.
    const int64 Before = Site.GS->BalanceCents;
    ASSERT_TRUE(Second->TakeUp(Site.Track, nullptr, Why));
    EXPECT_EQ(Site.GS->BalanceCents, Before + 2000);
    ASSERT_TRUE(Site.Undo(Site.AnnLines, Why));
    EXPECT_TRUE(First->IsActorBeingDestroyed());
    EXPECT_EQ(Site.AnnHears.Last(), "Took back the last segment: $40 refunded.");
    EXPECT_EQ(Site.GS->BalanceCents, 100000);
    // Both records are used up by now, so a further undo must not refund anything a second time.
    EXPECT_FALSE(Site.Undo(Site.AnnLines, Why));
}

TEST(ZorvSplineCommit, LayingAndTakingBackNeverFarmsTheWorkCount)
{
    FLaySite Site;
    UZorvWorkOrderDef* Build = NewObject<UZorvWorkOrderDef>(Site.Registry);
    Build->OrderId = FName("BuildThings");
    Build->Type = EZorvWorkOrderType::Construct;
    // Three rounds of one segment stay below 5, so even a leaking count could not complete the
    // order and blur the result.
    Build->Target = 5;
    FZorvWorkOrderState Order;
    Order.Def = Build;
    Site.GS->ActiveOrders.push_back(Order);
    FText Why;
    for (int32 Round = 0; Round < 3; ++Round)
    {
        AZorvSplineSegment* Laid = Site.Lay(Site.AnnLines, FVector(0, 0, 0), FVector(500, 0, 0), Why);
        ASSERT_TRUE(Laid);
        // Exactly 1 in each round, not 1, 2, 3: the round before has given its count back.
        EXPECT_EQ(Site.GS->ActiveOrders[0].Progress, 1.f);
        // Undo and take-up alike give back the count the segment earned.
        if (Round % 2 == 0)
        {
            // Rounds 0 and 2 go through undo and round 1 through take-up, so both ways are
            // checked, also one after the other.
            ASSERT_TRUE(Site.Undo(Site.AnnLines, Why));
        }
        else
        {
            ASSERT_TRUE(Laid->TakeUp(Site.Track, nullptr, Why));
        }
        EXPECT_EQ(Site.GS->ActiveOrders[0].Progress, 0.f) << Round;
        EXPECT_EQ(Site.GS->PiecesBuilt, 0) << Round;
        EXPECT_EQ(Site.Ann->ShiftBuilt, 0) << Round;
    }
}

TEST(ZorvSplineCommit, ACurveIsRefundedNoMoreThanItCost)
{
    FLaySite Site;
    FText Why;
    AZorvSplineSegment* Curve = Site.Lay(Site.AnnLines, FVector(0, 0, 0), FVector(1200, 600, 0), Why, FVector(1, 0, 0));
    ASSERT_TRUE(Curve) << Why.ToString();
    ASSERT_GT(Curve->MinTurnRadius(), 0.f);
    ASSERT_LT(Curve->MinTurnRadius(), 1e8f) << "it curves";
    // What was really charged, taken from the balance. Charge and refund must use the same
    // measured length, or laying and taking up a curve would gain or lose money.
    const int64 Paid = 100000 - Site.GS->BalanceCents;
    EXPECT_EQ(Paid, Curve->GetValueCents()) << "priced by the length the segment measures";
    ASSERT_TRUE(Curve->TakeUp(Site.Track, nullptr, Why));
    EXPECT_EQ(Site.GS->BalanceCents, 100000);
}

TEST(ZorvSplineCommit, ABranchSplitLeavesEachPartItsOwnRecordAndPrice)
{
    FLaySite Site;
    FText Why;
    // Knots are 2 m apart, so the point 4 m along is an existing knot where the rail can be cut.
    AZorvSplineSegment* Main = Site.Lay(Site.AnnLines, FVector(0, 0, 0), FVector(1000, 0, 0), Why);
    ASSERT_TRUE(Main);
    // Bob branches at the knot 4 m along: the rail is cut there.
    AZorvSplineSegment* Branch = Site.Lay(Site.BobLines, FVector(400, 0, 0), FVector(1000, 400, 0), Why);
    ASSERT_TRUE(Branch) << Why.ToString();
    EXPECT_EQ(Site.BobHears.Last().find("(branch off this track (a switch goes in))") != FString::npos, true) << Site.BobHears.Last();
    EXPECT_NEAR(Main->GetLength(), 400.f, 0.05f);
    // Read after Bob has paid, so the price of his branch drops out of the sums below.
    const int64 AfterBranch = Site.GS->BalanceCents;
    // Both parts still count as Ann's although Bob's branch made the cut. The 6 m part returns
    // 2400 and the 4 m part 1600, together the 4000 she paid.
    ASSERT_TRUE(Site.Undo(Site.AnnLines, Why));
    EXPECT_EQ(Site.GS->BalanceCents, AfterBranch + 2400) << "the part cut off (6 m) first";
    ASSERT_TRUE(Site.Undo(Site.AnnLines, Why));
    EXPECT_EQ(Site.GS->BalanceCents, AfterBranch + 4000) << "then the first 4 m: never more than paid";
    EXPECT_FALSE(Site.Undo(Site.AnnLines, Why));
}

TEST(ZorvSplineCommit, UndoAfterAnUpgradeRefundsAllThatWasPaid)
{
    FLaySite Site;
    FText Why;
    AZorvSplineSegment* Laid = Site.Lay(Site.AnnLines, FVector(0, 0, 0), FVector(1000, 0, 0), Why);
    ASSERT_TRUE(Laid);
    // NoteUpgradePaid only records the sum and takes no money, so the test deducts the 500 itself.
    // Undo then returns 4000 + 500.
    Site.GS->BalanceCents -= 500;
    UZorvSplinePlanner::NoteUpgradePaid(Laid, 500);
    ASSERT_TRUE(Site.Undo(Site.AnnLines, Why));
    EXPECT_EQ(Site.GS->BalanceCents, 100000);
    EXPECT_EQ(Site.AnnHears.Last(), "Took back the last segment: $45 refunded.");
}

TEST(ZorvSplineCommit, AFailedSpawnLeavesTheRailItBranchesFromWhole)
{
    FLaySite Site;
    FText Why;
    AZorvSplineSegment* Main = Site.Lay(Site.AnnLines, FVector(0, 0, 0), FVector(1000, 0, 0), Why);
    ASSERT_TRUE(Main);
    const int64 Before = Site.GS->BalanceCents;
    UZorvTestStuckTrackKind* Stuck = NewObject<UZorvTestStuckTrackKind>();
    // The same branch point as in the split test, but with the kind that cannot spawn. Cutting the
    // main rail before the spawn is known to work would leave it in two.
    EXPECT_EQ(Site.Lay(Site.BobLines, FVector(400, 0, 0), FVector(1000, 400, 0), Why, FVector::ZeroVector, Stuck), nullptr);
    // 10 m in spans of 2 m makes five spans and six knots; a cut at 4 m would leave three.
    EXPECT_EQ(Main->Knots.size(), 6u);
    EXPECT_NEAR(Main->GetLength(), 1000.f, 0.05f);
    EXPECT_EQ(Site.Rails(), 1);
    EXPECT_EQ(Site.GS->BalanceCents, Before);
}

TEST(ZorvSplineCommit, TheClientShowsTheLaidMessageOnlyOnTheHostsAnswerAndStepsBackOnARefusal)
{
    FLaySite Site;
    FTestLineHost Host;
    Host.Kit = Site.Kit;
    UZorvSplinePlanner* Lines = Site.AnnLines;
    // OnClick is given only the host, so the track kind has to reach the planner through a preview
    // first.
    Lines->UpdatePreview(&Host, Site.Track, 0.016f);
    EXPECT_TRUE(Lines->OnClick(&Host));
    ASSERT_TRUE(Lines->Start.bSet);
    Host.Aim = FVector(1000, 0, 0);
    // The second click sends the commit and moves the start on to the aim at once, before any
    // answer has come.
    EXPECT_TRUE(Lines->OnClick(&Host));
    EXPECT_EQ(Host.Commits, 1);
    EXPECT_EQ(Lines->Status.find("Laid"), FString::npos) << "nothing is laid until the host says so";
    EXPECT_NEAR(Lines->Start.Point.X, 1000.0, 1e-3);
    Lines->HandleResult(true, FText(), FVector(1000, 0, 0), FVector(1, 0, 0), false, 0);
    EXPECT_EQ(Lines->Status, "Laid 10.0 m: $40");
    EXPECT_FALSE(Lines->bStatusError);

    Host.Aim = FVector(2000, 0, 0);
    EXPECT_TRUE(Lines->OnClick(&Host));
    EXPECT_NEAR(Lines->Start.Point.X, 2000.0, 1e-3);
    // The click moved the start ahead to 2000; the refusal returns it to 1000, where the last laid
    // line ended.
    Lines->HandleResult(false, FText::FromString("Not enough money: that's $40 of track"), FVector(1000, 0, 0), FVector(1, 0, 0), false, 0);
    EXPECT_NEAR(Lines->Start.Point.X, 1000.0, 1e-3) << "the previous start comes back";
    EXPECT_EQ(Lines->Status, "Not enough money: that's $40 of track");
    EXPECT_TRUE(Lines->bStatusError);
}

TEST(ZorvSplineCommit, ThePreviewShowsOneGhostPieceASpanAndTheStartMarker)
{
    FLaySite Site;
    FTestLineHost Host;
    Host.Kit = Site.Kit;
    // The host must name an actor to own the ghost parts. A bare rail 5 m up serves, well away
    // from the previewed line.
    Host.GhostOwner = Site.World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(FVector(0, 0, 500)));
    UZorvSplinePlanner* Lines = Site.AnnLines;
    Lines->UpdatePreview(&Host, Site.Track, 0.016f);
    ASSERT_TRUE(Lines->Marker.Get());
    EXPECT_TRUE(Lines->Marker->IsVisible()) << "the marker shows where a click would start";
    Lines->OnClick(&Host);
    Host.Aim = FVector(1000, 0, 0);
    Lines->UpdatePreview(&Host, Site.Track, 0.016f);
    // 10 m at a knot every 2 m gives five spans, so index 4 below is the piece that ends at the
    // aim.
    ASSERT_EQ(Lines->GhostPieces.size(), 5u);
    for (const TObjectPtr<USplineMeshComponent>& Piece : Lines->GhostPieces)
    {
        EXPECT_TRUE(Piece->IsVisible());
    }
    EXPECT_NEAR(Lines->GhostPieces[4]->GetEndPosition().X, 1000.0, 1e-3);
    EXPECT_NEAR(Lines->GhostPieces[4]->GetEndPosition().Z, 3.0, 0.05) << "raised 3 cm over the ground";
    EXPECT_TRUE(Lines->Finish());
    // Finish hides the pieces but keeps them in the array, so this index is still valid.
    EXPECT_FALSE(Lines->GhostPieces[0]->IsVisible());
}
