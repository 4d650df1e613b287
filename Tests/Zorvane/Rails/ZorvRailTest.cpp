#include "Zorvane/Rails/ZorvRail.h"

#include "ZorvRailTestSite.h"
#include "Zorvane/Rails/ZorvLiftRail.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRails.h"
#include "Zorvane/Rails/ZorvSplineKind.h"
#include "Zorvane/Rails/ZorvTrackJunction.h"
#include "Zorvane/Rails/ZorvTrackSwitch.h"

#include <gtest/gtest.h>

TEST(ZorvRail, ASinglePieceSettlesOnTheSlopeAndIsRefusedAboveThirtyDegrees)
{
    struct FCase
    {
        double RisePerMetre;
        bool bAccepted;
        double Pitch;
        const char* Reason;
    };
    const FCase Cases[] = {
        {0.0, true, 0.0, ""},
        // atan(0.5) = 26.57 degrees: laid at that pitch.
        {50.0, true, 26.565, ""},
        // atan(0.6) = 30.96 degrees, reported as 31.
        {60.0, false, 30.0, "Too steep for track here (31 degrees). Rails climb 30 degrees at most - dig the ramp shallower."},
        {-60.0, false, -30.0, "Too steep for track here (31 degrees). Rails climb 30 degrees at most - dig the ramp shallower."},
    };
    for (const FCase& Case : Cases)
    {
        FRailSite Site(Case.RisePerMetre);
        FTransform At;
        FText Why;
        EXPECT_EQ(AZorvRail::CheckTrackSlope(Site.World, FVector(0, 0, 0), 0.f, At, Why), Case.bAccepted) << Case.RisePerMetre;
        EXPECT_NEAR(At.Rotator().Pitch, Case.Pitch, 0.05) << Case.RisePerMetre;
        EXPECT_EQ(Why.ToString(), Case.Reason) << Case.RisePerMetre;
        EXPECT_EQ(At.GetLocation(), FVector(0, 0, 0));
    }
    FTransform At;
    FText Why;
    EXPECT_FALSE(AZorvRail::CheckTrackSlope(nullptr, FVector::ZeroVector, 0.f, At, Why));
}

TEST(ZorvRail, APieceAimedNearAFreeRailEndStartsAtIt)
{
    struct FCase
    {
        FVector Aim;
        float Yaw;
        bool bSnaps;
        double Yawed;
    };
    // The rail's free end is at (200, 0, 170), pointing along +X.
    const FCase Cases[] = {
        {FVector(410, 0, 0), 0.f, true, 0.0},   // 2.1 m on and 1.7 m lower: starts at the end
        {FVector(430, 0, 0), 0.f, false, 0.0},  // 2.3 m on: at the aim
        {FVector(410, 0, -20), 0.f, false, 0.0}, // 1.9 m lower: at the aim
        {FVector(300, 0, 100), 60.f, true, 60.0}, // 60 degrees off the end's way: the yaw is kept
        {FVector(300, 0, 100), 90.f, true, 0.0},  // 90 degrees off: the end's way is taken
    };
    for (const FCase& Case : Cases)
    {
        FRailSite Site(0.0, false);
        Site.Rail(FVector(0, 0, 170), FVector(200, 0, 170));
        FTransform At;
        FText Why;
        AZorvRail::CheckTrackSlope(Site.World, Case.Aim, Case.Yaw, At, Why);
        EXPECT_EQ(At.GetLocation(), Case.bSnaps ? FVector(200, 0, 170) : Case.Aim) << Case.Aim.X << " " << Case.Aim.Z << " " << Case.Yaw;
        EXPECT_NEAR(At.Rotator().Yaw, Case.bSnaps ? Case.Yawed : double(Case.Yaw), 1e-6) << Case.Yaw;
    }
}

TEST(ZorvRail, RailsLinkWithLiftRailsButNotBeltsAndRefuseATakeUpUnderACart)
{
    FRailSite Site;
    AZorvRail* Rail = Site.Rail(FVector(0, 0, 0), FVector(250, 0, 0));
    AZorvLiftRail* Stub = Site.World->SpawnActor<AZorvLiftRail>(AZorvLiftRail::StaticClass(), FTransform(FVector(260, 0, 0)));
    Stub->SetKnotsWorld({FVector(260, 0, 0), FVector(460, 0, 0)}, {FVector(200, 0, 0), FVector(200, 0, 0)});
    TArray<FZorvLineEnd> Ends;
    Rail->GetFreeEnds(Ends, nullptr);
    ASSERT_EQ(Ends.size(), 1u) << "the end 10 cm from the stub is not free";
    EXPECT_FALSE(Ends[0].bAtEnd);
    TArray<FZorvLineLink> Links;
    Rail->GetLinksAtEnd(true, Links);
    ASSERT_EQ(Links.size(), 1u);
    EXPECT_EQ(Links[0].Segment.Get(), Stub);
    EXPECT_FALSE(Stub->CanBranchFrom());
    EXPECT_TRUE(Stub->GetPromptText(nullptr).IsEmpty());

    // The prompt with and without the kit: 2.5 m level at $4 a metre is worth $10.
    FRailTestWorker Worker;
    EXPECT_EQ(Rail->GetPromptText(&Worker).ToString(), "Track, 2.5 m (grade up to 0 degrees)  - take it up with the Track Kit");
    UZorvToolDef* Kit = Site.AddTool("Rail");
    Worker.Hotbar->SetSlot(0, FZorvItemInstance::MakeTool(Kit));
    Worker.Hotbar->SetActiveSlot(0);
    EXPECT_EQ(Rail->GetPromptText(&Worker).ToString(), "Track, 2.5 m (grade up to 0 degrees)  [E] take it up (+$10)");

    AZorvMineCart* Cart = Site.Cart(Rail, 100.f);
    ASSERT_EQ(Cart->Segment.Get(), Rail);
    FText Why;
    EXPECT_FALSE(Rail->CanTakeUp(Why));
    EXPECT_EQ(Why.ToString(), "A cart is on that track - move it off first");
    Rail->Interact(&Worker);
    EXPECT_FALSE(Rail->IsActorBeingDestroyed());
    EXPECT_EQ(Worker.Lines.back(), "A cart is on that track - move it off first");
    Cart->Destroy();
    Site.Step(1.0 / 60.0);
    EXPECT_TRUE(Rail->CanTakeUp(Why));
}

TEST(ZorvRail, TheTrackSurfaceIsAboveTheCentreLineSquareToTheTrack)
{
    FRailSite Site(0.0, false);
    AZorvRail* Flat = Site.Rail(FVector(0, 0, 0), FVector(400, 0, 0));
    EXPECT_NEAR(FVector::Dist(Flat->GetTrackSurfaceAtDistance(100.f), FVector(100, 0, 17.8)), 0.0, 1e-3);
    // On a 30 degree climb the surface leans back along the track.
    AZorvRail* Steep = Site.Rail(FVector(0, 1000, 0), FVector(400 * std::cos(UE_DOUBLE_PI / 6), 1000, 400 * std::sin(UE_DOUBLE_PI / 6)));
    const FVector Up = Steep->GetTrackSurfaceAtDistance(200.f) - Steep->GetLocationAtDistance(200.f);
    EXPECT_NEAR(Up.X, -17.8 * 0.5, 1e-2);
    EXPECT_NEAR(Up.Z, 17.8 * std::cos(UE_DOUBLE_PI / 6), 1e-2);
}

namespace
{
/// A straight main line through the origin along +X, and a branch leaving its end at 30
/// degrees to the left: trunk (-400..0), main (0..400), branch from 0.
struct FJunctionSite : FRailSite
{
    AZorvRail* Trunk = nullptr;
    AZorvRail* Main = nullptr;
    AZorvRail* Branch = nullptr;
    FJunctionSite() : FRailSite(0.0)
    {
        Trunk = Rail(FVector(-400, 0, 0), FVector(0, 0, 0));
        Main = Rail(FVector(0, 0, 0), FVector(400, 0, 0));
        Branch = Rail(FVector(0, 0, 0), FVector(400 * std::cos(UE_DOUBLE_PI / 6), 400 * std::sin(UE_DOUBLE_PI / 6), 0));
    }
};
} // namespace

TEST(ZorvRail, AJunctionHasItsTrunkMainAndBranchAndTheLeverChoosesTheWayFromTheTrunk)
{
    FJunctionSite Site;
    FZorvTrackJunction J;
    ASSERT_TRUE(ZorvRails::FindJunction(Site.World, FVector(0, 0, 0), J));
    EXPECT_EQ(J.Trunk.Segment.Get(), Site.Trunk);
    EXPECT_TRUE(J.Trunk.bAtEnd);
    EXPECT_EQ(J.Main.Segment.Get(), Site.Main);
    EXPECT_EQ(J.Branch.Segment.Get(), Site.Branch);

    // Without a switch a cart off the trunk takes the smaller bend.
    FZorvLineLink Next;
    ASSERT_TRUE(Site.Trunk->GetNextLink(true, Next));
    EXPECT_EQ(Next.Segment.Get(), Site.Main);

    AZorvTrackSwitch* Switch = ZorvRails::SpawnSwitchAtJunction(Site.World, FVector(0, 0, 0), nullptr);
    ASSERT_NE(Switch, nullptr);
    // The branch leaves to the left: the stand goes to the right, 130 cm back.
    EXPECT_EQ(Switch->LeverSign, 1.f);
    EXPECT_LT(Switch->RecheckTimer, 0.f);
    EXPECT_EQ(Switch->GetPromptText(nullptr).ToString(), "Switch lever - set for the MAIN LINE (green)  [E] throw it");
    EXPECT_EQ(Switch->CaptureSettings(), "sw=0");
    Switch->Throw(nullptr);
    ASSERT_TRUE(Site.Trunk->GetNextLink(true, Next));
    EXPECT_EQ(Next.Segment.Get(), Site.Branch);
    EXPECT_FALSE(Next.bAtEnd);
    EXPECT_EQ(Switch->CaptureSettings(), "sw=1");
    EXPECT_EQ(Switch->GetPromptText(nullptr).ToString(), "Switch lever - set for the BRANCH (amber)  [E] throw it");
    // Off either leg the way is the trunk, whatever the lever says.
    ASSERT_TRUE(Site.Main->GetNextLink(false, Next));
    EXPECT_EQ(Next.Segment.Get(), Site.Trunk);
    ASSERT_TRUE(Site.Branch->GetNextLink(false, Next));
    EXPECT_EQ(Next.Segment.Get(), Site.Trunk);
    EXPECT_EQ(Site.Trunk->GetNeighbourRail(true), Site.Branch);
    Switch->Throw(nullptr);
    EXPECT_EQ(Switch->ThrowCount, 2);
    EXPECT_FALSE(Switch->bDiverging);

    // A loaded site: "sw=1" sets the lever for the branch again.
    Switch->ApplySettings({{"sw", "1"}});
    EXPECT_TRUE(Switch->bDiverging);
}

TEST(ZorvRail, ASwitchGoesOnlyWhenItsJunctionDoes)
{
    FJunctionSite Site;
    UZorvTrackKind* Track = NewObject<UZorvTrackKind>();
    AActor* Switch = Track->MakeJoint(Site.World, FVector(0, 0, 0), nullptr, Site.Main, 0.f, Site.Branch, false);
    ASSERT_NE(Cast<AZorvTrackSwitch>(Switch), nullptr);
    AZorvRail* Far = Site.Rail(FVector(0, 200, 0), FVector(0, 600, 0));
    FText Why;
    ASSERT_TRUE(Far->TakeUp(Track, nullptr, Why));
    EXPECT_FALSE(Switch->IsActorBeingDestroyed()) << "a rail 2 m away leaves the switch";
    ASSERT_TRUE(Site.Branch->TakeUp(Track, nullptr, Why));
    EXPECT_TRUE(Switch->IsActorBeingDestroyed()) << "two ends left: no junction, no switch";
}
