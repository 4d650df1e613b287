/*
 * Checks a winch that stands at the end of a rail line and hauls mine carts towards it or lowers
 * them away, by hand or on a generator's power. Spawned near a line's end, it ties itself to that
 * rail and gathers the connected rails into a chain. The tests start a haul by a call, by [E],
 * from a saved text or by waiting, then step the site and read the winch's State and Status.
 */
#include "Zorvane/Processing/ZorvInclineWinch.h"

#include "ZorvLiftTestSite.h"
#include "Zorvane/Data/ZorvResourceDef.h"

#include <gtest/gtest.h>

namespace
{
UZorvResourceDef* Soil(FRailSite& Site)
{
    UZorvResourceDef* Def = NewObject<UZorvResourceDef>(Site.Registry);
    Def->ResourceId = FName("Soil");
    return Def;
}

/// A winch put down 150 cm beyond the top end of a line whose top end is at Top, heading along
/// +X (it snaps to 200 cm beyond that end).
AZorvInclineWinch* WinchAt(FRailSite& Site, const FVector& Top)
{
    return Site.World->SpawnActor<AZorvInclineWinch>(AZorvInclineWinch::StaticClass(), FTransform(Top + FVector(150, 0, 0)));
}

/// Seconds stepped until Done answers true (at most Limit).
template <typename F> double StepUntil(FRailSite& Site, double Limit, F Done)
{
    // Done is asked before the first step, so a condition already met gives 0. A result near Limit
    // means that time ran out, and it can overshoot by about one step, 1/60 s.
    double T = 0.0;
    while (T < Limit && !Done())
    {
        Site.Step(1.0 / 60.0);
        T += 1.0 / 60.0;
    }
    return T;
}
} // namespace

TEST(ZorvInclineWinch, HaulsUpA24MetreInclineIn20SecondsByHandAnd12Powered)
{
    struct FCase
    {
        bool bPowered;
        double Seconds;
    };
    for (const FCase& Case : {FCase{false, 20.0}, FCase{true, 12.0}})
    {
        FRailSite Site(0.0, false);
        const double R = 12.0 * UE_DOUBLE_PI / 180.0;
        // The end lies 2400 cm from the origin up a 12 degree slope, at about (2348, 0, 499), so
        // the 24 m are measured along the slope and not on the map. 20 s then mean 120 cm/s, and
        // 12 s mean 200 cm/s.
        const FVector Top(2400 * std::cos(R), 0, 2400 * std::sin(R));
        AZorvRail* Rail = Site.Rail(FVector(0, 0, 0), Top);
        AZorvMineCart* Cart = Site.Cart(Rail, 0.f);
        if (Case.bPowered)
        {
            ZorvLiftTest::Generator(Site, Top + FVector(400, 0, 0));
        }
        AZorvInclineWinch* Winch = WinchAt(Site, Top);
        ASSERT_EQ(Winch->TopRail.Get(), Rail);
        EXPECT_TRUE(Winch->bTopIsEnd);
        EXPECT_NEAR(FVector::Dist2D(Winch->GetActorLocation(), Top), 200.0, 1.0) << "it stands 2 m beyond the rail's end";
        Site.Step(0.5);
        ASSERT_EQ(Winch->bPowered, Case.bPowered);
        ASSERT_TRUE(Winch->HaulNearestCart());
        EXPECT_EQ(Winch->Status, "Hauling a cart up");
        const double Took = StepUntil(Site, 30.0, [&] { return !Winch->IsBusy(); });
        EXPECT_NEAR(Took, Case.Seconds, 0.1) << Case.bPowered;
        EXPECT_EQ(Winch->Status, "Cart at the top");
        EXPECT_NEAR(Cart->Distance, Rail->GetLength(), 0.5f);
        EXPECT_EQ(Cart->Winch.Get(), nullptr);
    }
}

TEST(ZorvInclineWinch, ThePoweredWinchStartsByItselfAfterItsWaits)
{
    // A 30 m level line; the generator stands 24 m behind the winch, out of the carts' reach.
    struct FCase
    {
        float FromTopCm;
        float Litres;
        // Idle and Started lie 0.3 s before and after the wait, such as 9.7 and 10.3 around 10 s.
        // In the last row they are equal, so the second step has no length and the cart must still
        // be left alone.
        double Idle, Started;
        EZorvInclineState State;
    };
    const FCase Cases[] = {
        {1000.f, 150.f, 9.7, 10.3, EZorvInclineState::Hauling}, // half full: 10 s
        {1000.f, 288.f, 1.7, 2.3, EZorvInclineState::Hauling},  // 96 %: 2 s
        {200.f, 0.f, 2.7, 3.3, EZorvInclineState::Lowering},    // empty near the top: 3 s
        {300.f, 0.f, 8.0, 8.0, EZorvInclineState::Idle},        // empty 3 m down: left alone
    };
    for (const FCase& Case : Cases)
    {
        FRailSite Site;
        AZorvRail* Rail = Site.Rail(FVector(0, 0, 0), FVector(3000, 0, 0));
        AZorvMineCart* Cart = Site.Cart(Rail, 3000.f - Case.FromTopCm);
        if (Case.Litres > 0.f)
        {
            ASSERT_EQ(Cart->AddBulk(Soil(Site), Case.Litres, nullptr), Case.Litres);
        }
        // The winch snaps to X = 3200, so the generator at 5600 is 24 m behind it: near enough to
        // power the winch while the cart stays unpowered, as checked below.
        ZorvLiftTest::Generator(Site, FVector(3200 + 2400, 0, 0));
        AZorvInclineWinch* Winch = WinchAt(Site, FVector(3000, 0, 0));
        // The waits count from the check that first sees the cart standing there.
        StepUntil(Site, 2.0, [&] { return Winch->AutoCandidate.Get() == Cart; });
        EXPECT_EQ(Winch->AutoCandidate.Get() == Cart, Case.State != EZorvInclineState::Idle);
        Site.Step(Case.Idle);
        EXPECT_FALSE(Cart->bPowered);
        EXPECT_TRUE(Winch->bPowered);
        EXPECT_EQ(Winch->State, EZorvInclineState::Idle) << Case.FromTopCm << " " << Case.Litres;
        Site.Step(Case.Started - Case.Idle);
        EXPECT_EQ(Winch->State, Case.State) << Case.FromTopCm << " " << Case.Litres;
    }
}

TEST(ZorvInclineWinch, EOnAnIdleWinchLowersACartNearTheTopAndHaulsOneFartherDown)
{
    struct FCase
    {
        float FromTopCm;
        EZorvInclineState State;
    };
    // These carts are empty and there is no generator: [E] hauls an empty cart from 5 m down,
    // while the powered winch left to itself ignores one standing 3 m down.
    for (const FCase& Case : {FCase{200.f, EZorvInclineState::Lowering}, FCase{250.f, EZorvInclineState::Lowering}, FCase{500.f, EZorvInclineState::Hauling}})
    {
        FRailSite Site;
        AZorvRail* Rail = Site.Rail(FVector(0, 0, 0), FVector(3000, 0, 0));
        Site.Cart(Rail, 3000.f - Case.FromTopCm);
        AZorvInclineWinch* Winch = WinchAt(Site, FVector(3000, 0, 0));
        Site.Step(0.1);
        FRailTestWorker Worker;
        Winch->Interact(&Worker);
        EXPECT_EQ(Winch->State, Case.State) << Case.FromTopCm;
        // A second [E] at once is refused and changes nothing; one later stops it by hand.
        Winch->Interact(&Worker);
        EXPECT_EQ(Winch->State, Case.State) << Case.FromTopCm;
        Site.Step(0.3);
        Winch->Interact(&Worker);
        EXPECT_EQ(Winch->State, EZorvInclineState::Idle);
        EXPECT_EQ(Winch->Status, "Stopped (by hand)");
    }
}

TEST(ZorvInclineWinch, ASavedHaulResumesWithTheCartNearestItsDistance)
{
    FString Saved;
    {
        FRailSite Site;
        AZorvRail* Rail = Site.Rail(FVector(0, 0, 0), FVector(3000, 0, 0));
        AZorvMineCart* Cart = Site.Cart(Rail, 3000.f - 812.5f);
        AZorvInclineWinch* Winch = WinchAt(Site, FVector(3000, 0, 0));
        ASSERT_TRUE(Winch->StartHaul(Cart, EZorvInclineState::Hauling));
        // Saved before any step, so the cart has not moved: it stands at 2187.5 on a 3000 cm line,
        // and wdist counts from the winch's end, which gives 812.5.
        Saved = Winch->CaptureSettings();
        EXPECT_NE(Saved.find("wstate=1;wdist=812.5"), FString::npos) << Saved;
    }
    struct FCase
    {
        float Near, Far;
        bool bResumes;
    };
    // Near is how much farther from the winch than the saved place one cart stands; a negative Far
    // puts the other closer to it. At 300 against 500 cm off, the first cart is taken up again; at
    // 450 and 600 both are too far off and the winch stays idle.
    for (const FCase& Case : {FCase{300.f, -500.f, true}, FCase{450.f, -600.f, false}})
    {
        FRailSite Site;
        AZorvRail* Rail = Site.Rail(FVector(0, 0, 0), FVector(3000, 0, 0));
        AZorvMineCart* Nearer = Site.Cart(Rail, 3000.f - 812.5f - Case.Near);
        Site.Cart(Rail, 3000.f - 812.5f - Case.Far);
        AZorvInclineWinch* Winch = WinchAt(Site, FVector(3000, 0, 0));
        Winch->ApplySettings(ZorvLiftTest::ParseSettings(Saved));
        Site.Step(0.05);
        EXPECT_EQ(Winch->State, Case.bResumes ? EZorvInclineState::Hauling : EZorvInclineState::Idle) << Case.Near;
        EXPECT_EQ(Winch->Cart.Get(), Case.bResumes ? Nearer : nullptr);
        EXPECT_EQ(Winch->PendingState, EZorvInclineState::Idle) << "the saved haul is tried once";
    }
}

TEST(ZorvInclineWinch, TheChainStopsAt400RailsAndRoundALoopOnce)
{
    FRailSite Site;
    for (int32 I = 0; I < 401; ++I)
    {
        Site.Rail(FVector(-40.0 * (I + 1), 0, 0), FVector(-40.0 * I, 0, 0));
    }
    AZorvInclineWinch* Winch = WinchAt(Site, FVector(0, 0, 0));
    EXPECT_EQ(Winch->RailChain.size(), 400u);
    EXPECT_NEAR(Winch->GetChainLength(), 16000.f, 2.f);

    FRailSite Loop;
    const FVector Corners[] = {FVector(5000, 0, 0), FVector(5400, 0, 0), FVector(5400, 400, 0), FVector(5000, 400, 0)};
    AZorvRail* First = nullptr;
    for (int32 I = 0; I < 4; ++I)
    {
        AZorvRail* Rail = Loop.Rail(Corners[I], Corners[(I + 1) % 4]);
        First = First ? First : Rail;
    }
    // The loop has no free end and lies 50 m away, so this winch finds no line. Setting TopRail
    // and calling BuildChain directly then starts the walk inside the loop, where a count of four
    // shows that it ends on coming back to the first rail.
    AZorvInclineWinch* Round = Loop.World->SpawnActor<AZorvInclineWinch>(AZorvInclineWinch::StaticClass(), FTransform(FVector(0, 0, 0)));
    EXPECT_EQ(Round->Status, "Not at the end of a rail line");
    Round->TopRail = First;
    Round->bTopIsEnd = false;
    Round->BuildChain();
    EXPECT_EQ(Round->RailChain.size(), 4u);
}

TEST(ZorvInclineWinch, ACartThatLeavesTheLineOrIsGoneStopsTheHaul)
{
    FRailSite Site;
    AZorvRail* Rail = Site.Rail(FVector(0, 0, 0), FVector(3000, 0, 0));
    AZorvMineCart* Cart = Site.Cart(Rail, 1000.f);
    AZorvInclineWinch* Winch = WinchAt(Site, FVector(3000, 0, 0));
    ASSERT_TRUE(Winch->StartHaul(Cart, EZorvInclineState::Lowering));
    Site.Step(0.5);
    EXPECT_LT(Cart->Distance, 1000.f - 50.f) << "lowering takes it away from the winch";
    // Both stops are reported during the call itself, with no step in between, and the first has
    // to leave the winch able to take the next StartHaul.
    Cart->ResnapToTrack(1);
    EXPECT_EQ(Winch->Status, "Stopped (the cart was pushed off the rope)");
    ASSERT_TRUE(Winch->StartHaul(Cart, EZorvInclineState::Hauling));
    Cart->Destroy();
    EXPECT_EQ(Winch->Status, "Stopped (the cart is gone)");
    EXPECT_EQ(Winch->State, EZorvInclineState::Idle);
}
