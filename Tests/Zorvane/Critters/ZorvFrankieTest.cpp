// Frankie's visit plan (the choice of a visit, the delays before and after one, the shift start
// and the saved delay), his gift tiers and tool groups, the clearances of a drop spot, and his
// lines, all worked out by hand.

#include "Zorvane/Critters/ZorvFrankieGifts.h"
#include "Zorvane/Critters/ZorvFrankieLines.h"
#include "Zorvane/Critters/ZorvFrankieVisitPlan.h"

#include <gtest/gtest.h>

namespace
{
using EVisit = EZorvFrankieVisit;

// The rows pin both the rules and the order in which they win. The second row has a full stash,
// five visits since a return and a low draw, and the shift's limit still gives no visit.
TEST(ZorvFrankieVisitPlan, ChoosesTheVisitDueNow)
{
    struct FCase
    {
        bool bDirector;
        // SinceReturn counts visits since Kevin's loot was last brought back. Stash and Lying are
        // how many things are in the dumpster and how many lie about.
        int32 VisitsThisShift, SinceReturn, Stash, Lying;
        float R;
        EVisit Expected;
    };
    // Rows come in pairs on either side of a limit, so a changed comparison shows up. A draw of
    // 0.29 returns loot and 0.3 does not; with two things lying about, 0.24 gives a stick and 0.25
    // timber. That 0.24 row has an empty stash, so a draw under 0.3 alone does not bring a return.
    const FCase Cases[] = {
        {false, 0, 0, 0, 0, 0.9f, EVisit::None},   // no director
        {true, 2, 5, 3, 0, 0.1f, EVisit::None},    // two visits this shift, whatever the stash holds
        {true, 0, 2, 1, 0, 0.9f, EVisit::Return},  // two visits since the last return
        {true, 0, 0, 1, 0, 0.29f, EVisit::Return}, // a lucky draw
        {true, 0, 0, 1, 0, 0.3f, EVisit::Timber},  // unlucky: a gift instead
        {true, 1, 0, 0, 5, 0.9f, EVisit::None},    // five things lying about
        {true, 1, 0, 0, 4, 0.9f, EVisit::Stick},
        {true, 1, 0, 0, 3, 0.9f, EVisit::Stick},
        {true, 1, 0, 0, 2, 0.24f, EVisit::Stick},
        {true, 1, 0, 0, 2, 0.25f, EVisit::Timber},
    };
    for (const FCase& C : Cases)
    {
        // A new plan for each row keeps the counters of one case out of the next.
        FZorvFrankieVisitPlan Plan;
        Plan.VisitsThisShift = C.VisitsThisShift;
        Plan.VisitsSinceReturn = C.SinceReturn;
        EXPECT_EQ(Plan.ChooseVisit({C.bDirector, C.Stash, C.Lying}, C.R), C.Expected)
            << C.VisitsThisShift << " " << C.SinceReturn << " " << C.Stash << " " << C.Lying << " " << C.R;
    }
}

TEST(ZorvFrankieVisitPlan, SchedulesVisitsAcrossAShift)
{
    // One plan runs through the whole test, and each step starts from the state the step before
    // left, so the blocks cannot be reordered.
    FZorvFrankieVisitPlan Plan;
    // The middle argument is a draw from 0 to 1. At 0.5 the wait is 420 x 1.05 = 441 s, counted
    // from the current time of 100.
    Plan.ScheduleFirst(100.0, 0.5f, false);
    EXPECT_DOUBLE_EQ(Plan.NextVisitTime, 541.0); // 420 x (0.9 + 0.15)
    Plan.ScheduleFirst(100.0, 0.5f, true);
    EXPECT_EQ(Plan.NextVisitTime, FZorvFrankieVisitPlan::Never);

    // The visit is counted when it begins, not when it ends, and the next time is cleared so that
    // nothing falls due while he is out.
    Plan.BeginVisit(541.0, EVisit::Timber);
    EXPECT_EQ(Plan.VisitsThisShift, 1);
    EXPECT_EQ(Plan.VisitsSinceReturn, 1);
    EXPECT_EQ(Plan.NextVisitTime, FZorvFrankieVisitPlan::Never);
    // NextVisitTime is Never at this point, so there is no remaining time to subtract and a fixed
    // 60 s is saved instead.
    EXPECT_FLOAT_EQ(Plan.SavedDelay(600.0, true), 60.f);
    Plan.EndVisit(600.0, 1.f, false);
    EXPECT_DOUBLE_EQ(Plan.NextVisitTime, 2475.0); // 600 + 1500 x 1.25
    // Only 10 s remain until 2475, but the saved delay is never below 30 s. With 500 s left, as on
    // the next line, the true remainder is saved.
    EXPECT_FLOAT_EQ(Plan.SavedDelay(2465.0, false), 30.f);
    EXPECT_FLOAT_EQ(Plan.SavedDelay(1975.0, false), 500.f);

    // A return resets the count since the last return but still uses up one of the shift's two
    // visits.
    Plan.BeginVisit(2475.0, EVisit::Return);
    EXPECT_EQ(Plan.VisitsThisShift, 2);
    EXPECT_EQ(Plan.VisitsSinceReturn, 0);
    Plan.EndVisit(2500.0, 0.f, false);
    EXPECT_DOUBLE_EQ(Plan.NextVisitTime, 7000.0); // the shift's visits are used up: 4500 s

    // The visit at 7000 is 4000 s away, so it is drawn in to 3000 + 975 = 3975. The shift's count
    // goes back to zero as well.
    Plan.StartShift(3000.0, 0.5f); // 4000 s away is more than 3000: it moves to 1500 x 0.65
    EXPECT_EQ(Plan.VisitsThisShift, 0);
    EXPECT_DOUBLE_EQ(Plan.NextVisitTime, 3975.0);
    Plan.StartShift(3100.0, 0.5f); // 875 s away stays
    EXPECT_DOUBLE_EQ(Plan.NextVisitTime, 3975.0);

    Plan.DecideAgainIn(4000.0, 90.f);
    EXPECT_DOUBLE_EQ(Plan.NextVisitTime, 4090.0);
    // A negative delay counts as zero, so the next decision is due at once and never lies in the
    // past.
    Plan.DecideAgainIn(4000.0, -5.f);
    EXPECT_DOUBLE_EQ(Plan.NextVisitTime, 4000.0);

    // A saved delay of 0 is read as no delay at all, and the plain 420 s wait is used: 10 + 420 =
    // 430.
    Plan.ApplySaved(10.0, 1, 3, 0.f, false);
    EXPECT_EQ(Plan.VisitsThisShift, 1);
    EXPECT_EQ(Plan.VisitsSinceReturn, 3);
    EXPECT_DOUBLE_EQ(Plan.NextVisitTime, 430.0);
    Plan.StartShift(20.0, 0.5f);
    // With the last argument true the saved 200 s are ignored and no visit is planned.
    Plan.ApplySaved(10.0, 1, 3, 200.f, true);
    EXPECT_EQ(Plan.NextVisitTime, FZorvFrankieVisitPlan::Never);
    Plan.StartShift(20.0, 0.5f); // never stays never
    EXPECT_EQ(Plan.NextVisitTime, FZorvFrankieVisitPlan::Never);
}

TEST(ZorvFrankieGifts, TierOpensTheToolGroups)
{
    // Level and flags can each raise the tier. Level 4 alone gives 1, but flags of 2 lift it to 2,
    // and flags of 3 give 2 even at level 0. Flags of -1 add nothing, although every bit of that
    // number is set.
    const struct
    {
        int32 Level, Flags, Tier;
    } Tiers[] = {{2, 0, 0}, {3, 0, 1}, {4, 0, 1}, {5, 0, 2}, {9, 0, 2}, {0, 1, 1}, {0, 3, 2}, {4, 2, 2}, {1, -1, 0}};
    for (const auto& C : Tiers)
    {
        EXPECT_EQ(ZorvFrankieGifts::GiftTier(C.Level, C.Flags), C.Tier) << C.Level << " " << C.Flags;
    }
    const TArray<FString> Group1 = {"AirCanister", "WorkLight", "Bucket", "Shovel", "GardenRake"};
    EXPECT_EQ(ZorvFrankieGifts::GiftToolIds(0), Group1);
    // The arrays are compared element by element, so the order counts too. Each tier keeps the
    // tools of the one below and appends its own: five, then nine up to the Ladder, then all
    // twelve.
    const TArray<FString> All = {"AirCanister", "WorkLight", "Bucket",    "Shovel",      "GardenRake", "TimberLadder",
                                 "Pickaxe",     "BigBucket", "Ladder",    "SupportBeam", "Spade2",     "Scanner"};
    EXPECT_EQ(ZorvFrankieGifts::GiftToolIds(2), All);
    EXPECT_EQ(ZorvFrankieGifts::GiftToolIds(1).size(), 9u);
    EXPECT_EQ(ZorvFrankieGifts::GiftToolIds(1).back(), "Ladder");
}

TEST(ZorvFrankieGifts, DropSpotKeepsItsClearances)
{
    using namespace ZorvFrankieGifts;
    // The spot lies 1000 cm from the claim, well past the 480 cm kept clear there, so a refusal
    // below comes from the neighbour under test.
    const FVector P(1000, 0, 0);
    // Each call starts from an empty set and fills one kind of neighbour, so that one clearance
    // decides the result.
    auto Clear = [&](auto&& Fill) {
        FNeighbours Near;
        Fill(Near);
        return IsClearOf(P, Near);
    };
    // The claim's limit is inclusive: 470 cm is refused and exactly 480 cm is accepted.
    EXPECT_FALSE(IsClearOf(FVector(470, 0, 0), FNeighbours{}));
    EXPECT_TRUE(IsClearOf(FVector(0, 480, 0), FNeighbours{}));
    // Hoppers keep 240 cm: 239 is refused and 240 passes.
    EXPECT_FALSE(Clear([](FNeighbours& N) { N.Hoppers = {FVector(1239, 0, 0)}; }));
    EXPECT_TRUE(Clear([](FNeighbours& N) { N.Hoppers = {FVector(1240, 0, 900)}; }));
    // A belt is measured to its line, not to its origin far away.
    auto Belt = [](double X) {
        // The origin is put 5000 cm off to the side while the line crosses the spot's own y. The
        // distance is then X - 1000, so 1300 is 300 cm away and passes, and 1279 is 279 cm away
        // and fails.
        FPlaced B;
        B.Location = FVector(X, 5000, 0);
        B.bSpline = true;
        B.SplineA = FVector(X, -500, 0);
        B.SplineB = FVector(X, 500, 0);
        B.SplineLength = 1000.f;
        return B;
    };
    EXPECT_TRUE(Clear([&](FNeighbours& N) { N.Placeables = {Belt(1300)}; }));
    EXPECT_FALSE(Clear([&](FNeighbours& N) { N.Placeables = {Belt(1279)}; }));
    // Without a spline a placeable is measured from its Location, here 150 cm from the spot.
    FPlaced Machine;
    Machine.Location = FVector(1150, 0, 0);
    EXPECT_FALSE(Clear([&](FNeighbours& N) { N.Placeables = {Machine}; }));
    Machine.Location.Z = 400; // on another floor altogether
    EXPECT_TRUE(Clear([&](FNeighbours& N) { N.Placeables = {Machine}; }));
    // The near face of this box is 40 cm from the spot and that of the next is 50 cm. The third
    // hangs right over the spot, but its underside is 390 cm up, so it does not block.
    EXPECT_FALSE(Clear([](FNeighbours& N) { N.LooseItems = {FBox(FVector(1040, -10, 0), FVector(1060, 10, 20))}; }));
    EXPECT_TRUE(Clear([](FNeighbours& N) { N.LooseItems = {FBox(FVector(1050, -10, 0), FVector(1070, 10, 20))}; }));
    EXPECT_TRUE(Clear([](FNeighbours& N) { N.LooseItems = {FBox(FVector(990, -10, 390), FVector(1010, 10, 410))}; }));
    // Props keep 75 cm, and exactly 75 passes.
    EXPECT_FALSE(Clear([](FNeighbours& N) { N.Props = {FVector(1074, 0, 0)}; }));
    EXPECT_TRUE(Clear([](FNeighbours& N) { N.Props = {FVector(1075, 0, 0)}; }));
}

TEST(ZorvFrankieLines, PicksLinesByCount)
{
    // The first greeting of a site counts 1.
    EXPECT_EQ(ZorvFrankieLines::GreetingLine(1),
              "Frankie (not an employee): \"Oh, sorry, didn't see you there. Brought you a little something. Sorry.\"");
    EXPECT_EQ(ZorvFrankieLines::GreetingLine(3),
              "Frankie (not an employee): \"Sorry! Sorry. Just dropping this off. Sorry.\"");
    // A negative count must still pick a line rather than index outside the list.
    EXPECT_EQ(ZorvFrankieLines::ThankYouLine(-1), "Frankie (not an employee): \"It's nothing, eh. Sorry it's not more.\"");
    EXPECT_EQ(ZorvFrankieLines::GiftRadioLine(2, "a Shovel", "Ada"),
              "Frankie has left a Shovel by Ada. Unrequested. Unbilled. Head office is unsettled. Logged.");
    EXPECT_EQ(ZorvFrankieLines::GiftRadioLine(7, "an Ingot", "the claim"),
              "Another delivery from Frankie: an Ingot. He filled in the delivery note himself. Twice. Logged.");
    // The fifth gift has a line of its own that uses neither the item nor the place passed in.
    EXPECT_EQ(ZorvFrankieLines::GiftRadioLine(5, "a Bucket", "Ada"),
              "Frankie has submitted a timesheet. Frankie is not on payroll. Logged.");
    EXPECT_EQ(ZorvFrankieLines::StickRadioLine(4),
              "One (1) stick, from Frankie. Logged, tagged and insured. The insurance cost more than the stick.");
}
} // namespace

namespace
{
TEST(ZorvFrankieGifts, DropCandidatesRunInTheirOrder)
{
    // By a worker facing +y: the first try is 280 cm straight ahead, the tenth right behind him,
    // the last 720 cm behind.
    const TArray<FVector> Near = ZorvFrankieGifts::DropCandidatesNear(FVector(100, 200, 50), 90.f);
    // Asserted, not expected, because the indexing below would run off a shorter array. The fifty
    // are ten directions at each of five distances, so index 10 is straight ahead again, at 360
    // cm.
    ASSERT_EQ(Near.size(), 50u);
    EXPECT_TRUE(Near[0].Equals(FVector(100, 480, 50), 0.01));
    EXPECT_TRUE(Near[9].Equals(FVector(100, -80, 50), 0.01));
    EXPECT_TRUE(Near[10].Equals(FVector(100, 560, 50), 0.01));
    EXPECT_TRUE(Near[49].Equals(FVector(100, -520, 50), 0.01));

    // By the claim at the origin: base (-640, 260); its seventh angle (0) points straight away
    // from the claim, 270 cm along (-640, 260) / 690.8.
    const TArray<FVector> ByClaim = ZorvFrankieGifts::DropCandidatesByClaim(FVector(0, 0, 0));
    // Nine angles at each of five distances. Index 42 is 4 x 9 + 6, the same angle as index 6 but
    // at the last distance.
    ASSERT_EQ(ByClaim.size(), 45u);
    EXPECT_TRUE(ByClaim[6].Equals(FVector(-640 - 250.15, 260 + 101.62, 0), 0.05));
    EXPECT_TRUE(ByClaim[42].Equals(FVector(-640 - 648.53, 260 + 263.46, 0), 0.05)); // 700 cm, angle 0
}
} // namespace

namespace
{
TEST(ZorvFrankieLines, NotesAndSticksReadRight)
{
    // The F stands in a literal of its own because F is a hex digit: written straight after the
    // escape it would be read as part of it.
    EXPECT_EQ(ZorvFrankieLines::NoteBody(""),
              "Sorry about Kevin. \xE2\x80\x94" "F\n\n(On the back, smaller: \"P.S. Sorry about the note.\")");
    // The postscript is added to a given text too, after a blank line.
    EXPECT_EQ(ZorvFrankieLines::NoteBody("Hi."), "Hi.\n\n(On the back, smaller: \"P.S. Sorry about the note.\")");
    EXPECT_EQ(ZorvFrankieLines::StickFiledLine(3),
              "Stick #3 entered in the asset register (Timber, Miscellaneous, Gnawed). Frankie would be so pleased.");
    EXPECT_EQ(ZorvFrankieLines::ReturnRadioLine("a Pickaxe"),
              "Frankie has brought back a Pickaxe from Kevin's dumpster. There's a note: 'Sorry about Kevin. "
              "\xE2\x80\x94" "F'. Kevin did not authorise this. Logged.");
}
} // namespace
