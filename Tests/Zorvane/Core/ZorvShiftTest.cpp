/*
 * Follows a shift from its announced target through last call to the whistle, the bonus, the
 * summary and the next day's start. The tests set the game state's fields directly and then call a
 * single step or Tick, so each rule is checked without playing a whole shift. The steps feed each
 * other: litres in the hopper decide the bonus, the bonus goes into the balance, and the litres
 * delivered help to set the next target. Volumes are in litres inside the state and are turned
 * into clods of 12 and buckets of 120 for the texts.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Building/ZorvPlaceable.h"

#include <gtest/gtest.h>

namespace
{
// Whether Duruda (or anyone) said a line containing Text on the radio.
bool RadioSaid(const AZorvGameState* GS, const FString& Text)
{
    // Searches the lines already on air. A line that is still waiting in RadioQueue is not found.
    return std::any_of(GS->RadioLog.begin(), GS->RadioLog.end(), [&Text](const FZorvRadioLogEntry& Entry) { return Str::Contains(Entry.Message, Text); });
}
} // namespace

TEST(ZorvShift, TargetsScaleWithCrewActAndTheLastShift)
{
    struct FCase
    {
        int32 Crew, Act;
        float LastHopper;
        float Target;
        const char* Clods;
        const char* Buckets;
    };
    // The larger of two amounts wins: the act's base scaled by crew, or 65 % of the last shift's
    // hopper. With three players in act 2 the base gives 5100, but 10000 litres last time gives
    // 6500. Clods round to the nearest and buckets round up: 6500 / 12 = 541.7 is 542, and 6500 /
    // 120 = 54.2 is 55. An empty crew is treated as one player.
    const FCase Cases[] = {
        {3, 2, 10000.f, 6500.f, "542", "55"},
        {3, 2, 0.f, 5100.f, "425", "43"},
        {1, 1, 0.f, 600.f, "50", "5"},
        {0, 0, 0.f, 600.f, "50", "5"},
        {4, 9, 0.f, 45000.f, "3,750", "375"},
        {2, 3, 200000.f, 130000.f, "10,833", "1,084"},
    };
    for (const FCase& C : Cases)
    {
        FZorvTestSite Site;
        for (int32 Index = 0; Index < C.Crew; ++Index)
        {
            Site.AddPlayer(Str::Printf("P%d", Index));
        }
        Site.GS->CurrentAct = C.Act;
        Site.GS->LastShiftHopperLitres = C.LastHopper;
        // A leftover amount from the previous shift, so that the reset to 0 can be seen.
        Site.GS->ShiftHopperLitres = 77.f;
        Site.GS->AnnounceShiftTarget();
        EXPECT_FLOAT_EQ(Site.GS->ShiftTargetLitres, C.Target) << C.Crew << "/" << C.Act;
        EXPECT_EQ(Site.GS->ShiftHopperLitres, 0.f);
        EXPECT_EQ(AZorvGameState::ClodsText(C.Target), C.Clods);
        EXPECT_EQ(AZorvGameState::BucketsText(C.Target), C.Buckets);
        // No tick has run, so the announcement has to reach the log at once and not wait in the
        // queue.
        EXPECT_TRUE(RadioSaid(Site.GS, Str::Printf("Today's target: %s clods into the hopper. That's %s buckets.", C.Clods, C.Buckets)));
    }
}

TEST(ZorvShift, BonusGrowsWithTheStreakAndNeverFallsBelowFiftyDollars)
{
    struct FCase
    {
        int32 Streak;
        int64 GainCents;
        float Hopper;
        int64 Bonus;
        int32 NewStreak;
        const char* Verdict;
    };
    // The bonus is a share of the shift's gain: 14 % at streak 2 and 20 % at streak 7. The first
    // row is lifted to the 5000 cent minimum. In the last row 999 litres misses a target of 1000
    // although both show as 83 clods, because the comparison uses litres and not the rounded text.
    const FCase Cases[] = {
        {0, 30000, 1000.f, 5000, 1, "SHIFT TARGET MET: 83 / 83 clods   bonus +$50.00   streak 1"},
        {7, 100000, 1200.f, 20000, 8, "SHIFT TARGET MET: 100 / 83 clods   bonus +$200.00   streak 8"},
        {2, 100000, 1000.f, 14000, 3, "SHIFT TARGET MET: 83 / 83 clods   bonus +$140.00   streak 3"},
        {4, 100000, 999.f, 0, 0, "SHIFT TARGET MISSED: 83 / 83 clods   no bonus, streak reset (that's all)"},
    };
    for (const FCase& C : Cases)
    {
        FZorvTestSite Site;
        // The gain is the balance minus this base, so a base other than 0 shows that the
        // subtraction is made.
        Site.GS->ShiftStartBalanceCents = 50000;
        Site.GS->BalanceCents = 50000 + C.GainCents;
        Site.GS->ShiftTargetLitres = 1000.f;
        Site.GS->ShiftHopperLitres = C.Hopper;
        Site.GS->ShiftTargetStreak = C.Streak;
        Site.GS->EvaluateShiftTarget();
        EXPECT_EQ(Site.GS->LastTargetBonusCents, C.Bonus) << C.Verdict;
        EXPECT_EQ(Site.GS->BalanceCents, 50000 + C.GainCents + C.Bonus) << C.Verdict;
        EXPECT_EQ(Site.GS->ShiftTargetStreak, C.NewStreak) << C.Verdict;
        EXPECT_EQ(Site.GS->LastTargetResult, C.Verdict);
        EXPECT_TRUE(Site.Heard(C.Verdict));
        // This amount is kept on a miss as well, and AnnounceShiftTarget uses it for the next
        // target.
        EXPECT_EQ(Site.GS->LastShiftHopperLitres, C.Hopper);
    }
}

TEST(ZorvShift, TheTargetMetIsAnnouncedOnceAtTheExactTarget)
{
    FZorvTestSite Site;
    Site.GS->ShiftTargetLitres = 240.f;
    Site.GS->NoteHopperLitres(120.f);
    // A negative amount is ignored: the total below is 3 * 120 = 360, not 310.
    Site.GS->NoteHopperLitres(-50.f);
    EXPECT_FALSE(Site.GS->bTargetMetAnnounced);
    // Brings the hopper to exactly 240 litres, which already meets the target. The message
    // therefore says 240 / 12 = 20 clods, and the next delivery must not repeat it.
    Site.GS->NoteHopperLitres(120.f);
    Site.GS->NoteHopperLitres(120.f);
    EXPECT_FLOAT_EQ(Site.GS->ShiftHopperLitres, 360.f);
    EXPECT_TRUE(Site.Heard("SHIFT TARGET MET: 20 clods in the hopper. The bonus is paid at the whistle."));
    EXPECT_EQ(std::count_if(Site.Messages.begin(), Site.Messages.end(), [](const FString& M) { return Str::StartsWith(M, "SHIFT TARGET MET"); }), 1);
    EXPECT_TRUE(Site.GS->IsUnlocked("First.TargetMet"));
    EXPECT_EQ(Site.GS->LastSiteCall, static_cast<int32>(EZorvSfx::OrderComplete));
}

TEST(ZorvShift, SummaryTitlesTakeTheFirstRuleThatHolds)
{
    struct FCase
    {
        float Litres;
        int64 ValueCents;
        int32 Built, Launched, Ragdolled;
        const char* Title;
    };
    // Several rows satisfy more than one rule, so reordering the rules would change titles: five
    // launches win over twelve built, and 2000.5 litres wins over nine ragdolls. For 1000 litres
    // the value must exceed 2000 cents to give Logistics Lead; exactly 2000 is still a Digger.
    const FCase Cases[] = {
        {0.f, 0, 12, 5, 0, "Workplace Hazard"}, {0.f, 0, 10, 0, 0, "Master Builder"}, {1000.f, 2001, 0, 0, 0, "Logistics Lead"},
        {1000.f, 2000, 0, 0, 0, "Digger"},       {2000.5f, 0, 0, 0, 9, "Master Digger"}, {200.f, 0, 0, 0, 3, "Frequent Flyer"},
        {0.f, 0, 0, 0, 2, "Break Room Regular"},
    };
    for (const FCase& C : Cases)
    {
        FZorvShiftSummaryLine Line;
        Line.Litres = C.Litres;
        Line.ValueCents = C.ValueCents;
        Line.Built = C.Built;
        Line.Launched = C.Launched;
        Line.Ragdolled = C.Ragdolled;
        EXPECT_EQ(AZorvGameState::ShiftTitleFor(Line), C.Title);
    }
}

TEST(ZorvShift, LastCallSoundsOnceAndTheReportHoldsTheClock)
{
    FZorvTestSite Site;
    Site.GS->ShiftSecondsRemaining = 1200.f;
    // Leaves 51 seconds on the clock. The next second brings it to 50, where the last call is due;
    // those 50 seconds are announced as 30 minutes of shift time.
    Site.GS->Tick(1149.f);
    EXPECT_FALSE(Site.GS->bLastCallFired);
    Site.GS->Tick(1.f);
    EXPECT_TRUE(Site.GS->bLastCallFired);
    EXPECT_TRUE(Site.Heard("LAST CALL: 30 minutes to the whistle. Get your loads to the hopper."));
    Site.GS->Tick(1.f);
    EXPECT_EQ(std::count(Site.Messages.begin(), Site.Messages.end(), FString("LAST CALL: 30 minutes to the whistle. Get your loads to the hopper.")), 1);

    Site.GS->bShiftReportOpen = true;
    // While the report is open, even a tick longer than the 49 seconds left must neither move the
    // clock nor end the shift.
    const float Held = Site.GS->ShiftSecondsRemaining;
    Site.GS->Tick(100.f);
    EXPECT_EQ(Site.GS->ShiftSecondsRemaining, Held);
    Site.GS->ConfirmShiftReport();
    EXPECT_FALSE(Site.GS->bShiftReportOpen);
}

TEST(ZorvShift, EndOfShiftSumsUpAdvancesTheDayAndAsksForTheSave)
{
    FZorvTestSite Site;
    AZorvPlayerState* Ann = Site.AddPlayer("Ann");
    AZorvPlayerState* Bo = Site.AddPlayer("Bo");
    Site.GS->Day = 3;
    Site.GS->ShiftSecondsRemaining = 1200.f;
    // A tick of no length while nobody has earned anything, matching the curve's expected first
    // point of 0.
    Site.GS->Tick(0.f);
    Ann->ShiftLitres = 2400.f;
    Ann->ShiftValueCents = 1999;
    Bo->ShiftLitres = 30.f;
    Site.GS->Tick(600.f);
    Site.GS->DeepestM = 12.f;
    Site.GS->ShiftDeepestM = 12.f;
    int32 Saves = 0;
    Site.GS->OnSaveSiteRequested.AddLambda([&Saves] { ++Saves; });

    // The second half runs the clock down to 0, which ends the shift inside this tick. Everything
    // below is the result of that one call.
    Site.GS->Tick(600.f);
    EXPECT_EQ(Saves, 1);
    EXPECT_TRUE(Site.GS->bShiftReportOpen);
    EXPECT_EQ(Site.GS->Day, 4);
    EXPECT_EQ(Site.GS->ShiftSecondsRemaining, 1200.f);
    EXPECT_EQ(Site.GS->ShiftDeepestM, 0.f);
    // The shift's own depth starts again at 0, while the site record of 12 m becomes the new day's
    // starting depth.
    EXPECT_EQ(Site.GS->DayStartDeepestM, 12.f);
    EXPECT_FALSE(Site.GS->bLastCallFired);
    ASSERT_EQ(Site.GS->ShiftSummary.size(), 2u);
    const FZorvShiftSummaryLine& Line = Site.GS->ShiftSummary[0];
    EXPECT_EQ(Line.Name, "Ann");
    EXPECT_EQ(Line.Title, "Master Digger");
    ASSERT_EQ(Line.Curve.size(), 13u);
    EXPECT_EQ(Line.Curve[0], 0);
    // The curve is in whole dollars with the cents dropped: 1999 cents is 19.
    EXPECT_EQ(Line.Curve[12], 19);
    // The curve has moved into the summary line, and the player state starts the next shift empty,
    // keeping only the previous value.
    EXPECT_TRUE(Ann->ShiftCurve.empty());
    EXPECT_EQ(Ann->ShiftLitres, 0.f);
    EXPECT_EQ(Ann->PrevShiftValueCents, 1999);
    // Day 3 with a top digger and no machines: the digger.
    EXPECT_EQ(Site.GS->LastEmployeeOfShift, "Ann");
    EXPECT_EQ(Site.GS->LastShiftReport.Day, 3);
    // Both players together: 2430 litres / 12 = 202.5, rounded up to 203.
    EXPECT_EQ(Site.GS->LastShiftReport.ClodsMoved, 203);
    EXPECT_EQ(Site.GS->LastShiftReport.DeepestTodayM, 12.f);
    // The players' values were set directly and no money was added to the balance, so the company
    // earned nothing.
    EXPECT_TRUE(Site.Heard("Shift 3 complete. Company earned $0.00."));
    // A reverse search that starts at position 0 can only match there, so this checks how the
    // message begins.
    EXPECT_EQ(Site.GS->RecentMessages.back().Text.rfind("SHIFT 3 COMPLETE - earned $0.00", 0), 0u);
    EXPECT_GT(Site.GS->ShiftTargetLitres, 0.f);
}

TEST(ZorvShift, ALoadedBalanceIsNotCountedAsTheFirstShiftsGain)
{
    // The game state took its base at begin play with an empty balance; the restore then puts
    // the saved balance in place and takes the base again.
    FZorvTestSite Site;
    Site.GS->ShiftStartBalanceCents = 0;
    Site.GS->BalanceCents = 1000000;
    Site.GS->ShiftTargetLitres = 600.f;
    Site.GS->ShiftTargetStreak = 7;
    // Takes the base again from the restored balance. With the base left at 0, the gain below
    // would be 1030000 cents and the 20 % bonus 206000 instead of 6000.
    Site.GS->BeginSitePlay(true);
    EXPECT_EQ(Site.GS->ShiftStartBalanceCents, 1000000);
    EXPECT_EQ(Site.GS->ShiftTargetLitres, 600.f) << "a loaded site keeps its target";

    Site.GS->AddMoney(30000, "Delivery");
    Site.GS->NoteHopperLitres(600.f);
    Site.GS->EndShift();
    // 20 % of the $300.00 gained, not of the whole balance.
    EXPECT_EQ(Site.GS->LastShiftReport.TargetBonusCents, 6000);
    EXPECT_EQ(Site.GS->BalanceCents, 1036000);
    // The earnings include the bonus: $300.00 delivered plus $60.00.
    EXPECT_TRUE(Site.Heard("Shift 1 complete. Company earned $360.00."));
    EXPECT_EQ(Site.GS->ShiftStartBalanceCents, 1036000);
}

TEST(ZorvShift, MachinesShareTheEmployeeOfTheShiftOnTwoDaysOfThree)
{
    FZorvTestSite Site;
    UZorvToolDef* Washer = Site.AddTool("Washer");
    UZorvToolDef* Crusher = Site.AddTool("Crusher");
    UZorvToolDef* Scaffold = Site.AddTool("Scaffold");
    // Construction pieces do not count as machines, so the Scaffold is not expected on any day
    // below.
    Scaffold->ToolClass = EZorvToolClass::Construction;
    TArray<FZorvShiftSummaryLine> Lines(2);
    Lines[0].Name = "Ann";
    Lines[0].Litres = 50.f;
    Lines[1].Name = "Bo";
    Lines[1].Litres = 80.f;
    // Bo leads by litres, 80 against 50. This runs before anything is placed, so a person is
    // chosen whatever the day.
    EXPECT_EQ(Site.GS->PickEmployeeOfShift(Lines), "Bo") << "no machines";
    for (UZorvToolDef* Tool : {Washer, Crusher, Scaffold, Washer})
    {
        Site.World->SpawnActor<AZorvPlaceable>()->SourceTool = Tool;
    }
    const struct
    {
        // Days divisible by three go to the top digger, the other days in the table to a machine.
        int32 Day;
        const char* Name;
    } Cases[] = {{3, "Bo"}, {4, "the Crusher"}, {5, "the Washer"}, {6, "Bo"}};
    for (const auto& C : Cases)
    {
        Site.GS->Day = C.Day;
        EXPECT_EQ(Site.GS->PickEmployeeOfShift(Lines), C.Name) << C.Day;
    }
    Site.GS->Day = 3;
    // Day 3 would be a digger's day, but with no summary lines the choice falls back to a machine.
    EXPECT_EQ(Site.GS->PickEmployeeOfShift({}), "the Washer") << "no digger: a machine";
}
