// The comedy director: callers find the live one or none, a cameo without a critter changes
// nothing; the shift awards, the plaque, the incident sign, the suggestions, the hat's pick-up
// reach and the director's state through a save.

#include "../Core/ZorvTestSite.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvCritterLinks.h"
#include "Zorvane/Comedy/ZorvComedyText.h"
#include "Zorvane/Comedy/ZorvFlyingHat.h"
#include "Zorvane/Comedy/ZorvIncidentSign.h"
#include "Zorvane/Comedy/ZorvShiftPlaque.h"
#include "Zorvane/Comedy/ZorvSuggestionBox.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Engine/World/GameInstance.h"
#include "Zorvane/Core/ZorvShiftSummaryLine.h"
#include "Zorvane/Physics/ZorvSlapCause.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvLook.h"
#include "Zorvane/Save/ZorvSavedComedy.h"

#include <algorithm>

#include <gtest/gtest.h>

TEST(ZorvComedyDirector, CallersFindTheLiveDirectorOrNone)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    EXPECT_EQ(AZorvComedyDirector::Get(Site.GS), nullptr);
    EXPECT_EQ(AZorvComedyDirector::Get(nullptr), nullptr);
    AZorvComedyDirector* Director = Site.World->SpawnActor<AZorvComedyDirector>();
    ASSERT_NE(Director, nullptr);
    EXPECT_EQ(AZorvComedyDirector::Get(Site.GS), Director);
    // No Kevin has been placed on this site, so the attempt must leave no unlock behind that
    // starts with his prefix.
    Director->TryKevinCameo(Site.GS, "Dispenser");
    EXPECT_EQ(Site.GS->CountUnlocksWithPrefix("Kevin."), 0);
    Director->Destroy();
    // Asked for right after Destroy with no tick between, so the lookup has to pass over a
    // director that is on its way out.
    EXPECT_EQ(AZorvComedyDirector::Get(Site.GS), nullptr);
}

namespace
{
struct FComedySite
{
    FZorvTestSite Site;
    AZorvComedyDirector* Director = nullptr;

    FComedySite()
    {
        // Play begins first, so the director is spawned into a running world, as in the test
        // above.
        Site.World->BeginPlay();
        Director = Site.World->SpawnActor<AZorvComedyDirector>();
    }

    // Fills the figures the awards compare and leaves the rest of the line at its defaults.
    // Ragdolled and Launched are both int32 and stand side by side, so swapping them compiles
    // without a word.
    FZorvShiftSummaryLine Line(const char* Name, float Litres, int32 Ragdolled, int32 Launched, int64 Cents, int32 Built)
    {
        FZorvShiftSummaryLine L;
        L.Name = Name;
        L.Litres = Litres;
        L.Ragdolled = Ragdolled;
        L.Launched = Launched;
        L.ValueCents = Cents;
        L.Built = Built;
        return L;
    }

    TArray<FString> Titles() const
    {
        TArray<FString> Out;
        for (const FZorvAward& Award : Director->Awards)
        {
            Out.push_back(Award.Title);
        }
        return Out;
    }
};
} // namespace

TEST(ZorvComedyDirector, AwardsComeInCatalogueOrderSixAtMost)
{
    FComedySite S;
    // Ten awards are earned: employee, clods, launched, incidents caused, camp, hats, clay,
    // attendance, value and building. Only the first six stay.
    APawn* Dave = S.Site.World->SpawnActor<APawn>();
    // The stats come back by reference, so the writes below go straight into the director's tally.
    // The pawn has no player name, and the director calls such a worker Dave.
    FZorvShiftComedyStats& Stats = S.Director->GetShiftStats(Dave);
    // 30 of 40 seconds at camp is the 75% in the note below.
    Stats.CampSeconds = 30.f;
    Stats.AwaySeconds = 10.f;
    Stats.HatsLost = 2;
    Stats.ClaySlips = 1;
    S.Director->KevinThefts = 1;
    // The arguments are the shift number, the workers' lines, the name of the employee of the
    // shift, and whether the shift passed without an incident.
    S.Director->AwardShift(2, {S.Line("Ana", 40.f, 0, 3, 0, 0), S.Line("Bo", 90.f, 2, 0, 25000, 4), S.Line("Cy", 90.f, 1, 1, 0, 0)}, "Ana", true);
    EXPECT_EQ(S.Titles(), (TArray<FString>{"EMPLOYEE OF THE SHIFT", "MOST CLODS MOVED", "MOST TIMES LAUNCHED", "MOST WORKPLACE INCIDENTS CAUSED",
                                           "LEAST SEEN NEAR WORK", "LEAST ATTACHED TO THEIR HARD HAT"}));
    ASSERT_EQ(S.Director->Awards.size(), 6u);
    // Equal litres: the first line keeps the lead.
    EXPECT_EQ(S.Director->Awards[1].Winner, "Bo");
    EXPECT_EQ(S.Director->Awards[1].Note, "8 clods. The clods have been informed.");
    // The 2 is Bo's Ragdolled figure: this award goes by how often a worker was knocked down.
    // Launched decides the next one, incidents caused, which Ana wins with 3.
    EXPECT_EQ(S.Director->Awards[2].Note, "2 times. Frequent Flyer miles do not apply.");
    EXPECT_EQ(S.Director->Awards[3].Winner, "Ana");
    EXPECT_EQ(S.Director->Awards[4].Winner, "Dave");
    EXPECT_EQ(S.Director->Awards[4].Note, "75% of the shift at camp. Last seen near the cooler.");
    EXPECT_EQ(S.Director->Awards[5].Note, "Lost it 2 times. Hard hats are mandatory and decorative.");
    EXPECT_EQ(S.Director->Awards[0].Note, "A person! Logged, with some surprise.");
    EXPECT_EQ(S.Director->AwardsShift, 2);
    // The tallies start again for the next shift.
    EXPECT_EQ(S.Director->GetShiftStats(Dave).HatsLost, 0);
}

namespace
{
/// Frankie as the director sees him: visits this shift, and how often a new shift began.
class AZorvTestFrankie : public AActor, public IZorvFrankieLink
{
    ZCLASS(AZorvTestFrankie, AActor, Zorvane)
public:
    AZorvTestFrankie() { SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root")); }
    // Saving and loading do nothing here, since the test looks at the visits and at the start of a
    // new shift.
    void WriteSaved(FZorvSavedComedy&) const override {}
    void ApplySaved(const FZorvSavedComedy&) override {}
    void NewShift() override { ++NewShifts; }
    int32 GetVisitsThisShift() const override { return Visits; }
    int32 CountThingsLyingAbout() const override { return 0; }
    int32 Visits = 0;
    int32 NewShifts = 0;
};
ZCLASS_IMPL(AZorvTestFrankie)
} // namespace

TEST(ZorvComedyDirector, FrankieIsNominatedSecondWhenHeVisited)
{
    struct FCase
    {
        int32 Visits, Day;
        const char* Note; // null: not nominated
    } Cases[] = {{0, 2, nullptr},
                 {1, 2, "Not on payroll. Left a stick. The stick has been logged. He has been thanked. He apologised."},
                 {3, 4, "Not an employee. Turned up regardless. Said sorry the whole time."}};
    for (const FCase& C : Cases)
    {
        FComedySite S;
        AZorvTestFrankie* Frankie = S.Site.World->SpawnActor<AZorvTestFrankie>();
        Frankie->Visits = C.Visits;
        // Linked by hand, so the director reads the visits set above through the interface.
        S.Director->Frankie = Frankie;
        // Seven earned besides him: employee, clods, launched, incidents caused, value, building
        // and attendance. He pushes the last of the six off.
        S.Director->KevinThefts = 1;
        // One worker takes every award that goes by the lines, which leaves the order of the
        // titles as the thing under test.
        S.Director->AwardShift(C.Day, {S.Line("Ana", 40.f, 1, 3, 25000, 4)}, "Ana", true);
        ASSERT_EQ(S.Director->Awards.size(), 6u) << C.Visits;
        // Without Frankie the six are employee, clods, launched, incidents caused, attendance and
        // value. With him in second place the others move down by one, so attendance lands on
        // index 5 and value drops out.
        if (C.Note)
        {
            EXPECT_EQ(S.Director->Awards[1].Title, "ALSO NOMINATED");
            EXPECT_EQ(S.Director->Awards[1].Winner, "FRANKIE (NOT AN EMPLOYEE)");
            EXPECT_EQ(S.Director->Awards[1].Note, C.Note);
            EXPECT_EQ(S.Director->Awards[5].Title, "BEST ATTENDANCE");
        }
        else
        {
            EXPECT_EQ(S.Director->Awards[1].Title, "MOST CLODS MOVED");
            EXPECT_EQ(S.Director->Awards[5].Title, "MOST VALUE DELIVERED");
        }
        // His shift count starts again with the jingle, after the awards counted it.
        EXPECT_EQ(Frankie->NewShifts, 0);
        S.Director->PlayShiftJingle(C.Day + 1);
        EXPECT_EQ(Frankie->NewShifts, 1);
    }
}

TEST(ZorvComedyDirector, TheCrusherAndTheHopperAreMachines)
{
    FComedySite S;
    // No lines at all still gives an employee of the shift, since that award goes by the name
    // passed in. The name gets a capital first letter for the award and full capitals on the
    // plaque.
    S.Director->AwardShift(4, {}, "the crusher", false);
    ASSERT_FALSE(S.Director->Awards.empty());
    EXPECT_EQ(S.Director->Awards[0].Winner, "The crusher");
    EXPECT_EQ(S.Director->Awards[0].Note, "Never late. Never asked about band 3.");
    EXPECT_EQ(S.Director->Plaque, TArray<FString>{"SHIFT 4   THE CRUSHER"});
    EXPECT_EQ(S.Director->MachineAwards, 1);
    // An empty name stands for the hopper. The new plaque line goes in at the front, so index 0 is
    // the latest shift.
    S.Director->AwardShift(5, {}, "", true);
    EXPECT_EQ(S.Director->Awards[0].Winner, "The Delivery Hopper");
    EXPECT_EQ(S.Director->Awards[0].Note, "Did not take a single break. Is a machine.");
    EXPECT_EQ(S.Director->Plaque[0], "SHIFT 5   THE DELIVERY HOPPER");
    // Two machine awards leave the flag locked; the third, for shift 6, opens it.
    EXPECT_FALSE(S.Site.GS->IsUnlocked(FName("First.Award")));
    S.Director->AwardShift(6, {}, "", true);
    EXPECT_EQ(S.Director->MachineAwards, 3);
    EXPECT_TRUE(S.Site.GS->IsUnlocked(FName("First.Award")));
    // Two shifts without an incident after one with: the sign reads 2, the record too.
    EXPECT_EQ(S.Director->DaysWithoutIncident, 2);
    EXPECT_EQ(S.Director->RecordDays, 2);
}

TEST(ZorvComedyDirector, ThePlaqueKeepsTheNewestSeven)
{
    FComedySite S;
    for (int32 Day = 1; Day <= 8; ++Day)
    {
        // Eight shifts for seven places: each new line goes in front, and the eighth pushes shift
        // 1 off the end.
        S.Director->AwardShift(Day, {}, Str::Printf("worker %d", Day), false);
    }
    ASSERT_EQ(S.Director->Plaque.size(), 7u);
    EXPECT_EQ(S.Director->Plaque.front(), "SHIFT 8   WORKER 8");
    EXPECT_EQ(S.Director->Plaque.back(), "SHIFT 2   WORKER 2");
    // An empty plaque shows a text of its own; otherwise the lines are joined by line breaks with
    // none after the last.
    EXPECT_EQ(AZorvShiftPlaque::TextFor({}), "No awards yet.\nThe first one is at the end of this shift.");
    EXPECT_EQ(AZorvShiftPlaque::TextFor({"SHIFT 2   A", "SHIFT 1   B"}), "SHIFT 2   A\nSHIFT 1   B");
}

TEST(ZorvComedyDirector, CampShareOfTheShift)
{
    struct FCase
    {
        // Both the share and the seconds at camp count. 14 of 20 s is 70% and gets nothing while
        // 15 of 20 s does, so the time at camp itself has a floor. 10 of 30 s is a share of 33%,
        // which is too low.
        float Camp, Away;
        const char* Note; // null: no award
    } Cases[] = {
        {15.f, 10.f, "60% of the shift at camp. Last seen near the cooler."},
        {10.f, 20.f, nullptr},
        {14.f, 6.f, nullptr},
        {8.f, 10.f, nullptr},
        // Two fifths of the shift is enough; a tenth of a second less is not.
        {16.f, 24.f, "40% of the shift at camp. Last seen near the cooler."},
        {15.9f, 24.1f, nullptr},
        {15.f, 5.f, "75% of the shift at camp. Last seen near the cooler."},
    };
    for (const FCase& C : Cases)
    {
        FComedySite S;
        FZorvShiftComedyStats& Stats = S.Director->GetShiftStats(S.Site.World->SpawnActor<APawn>());
        Stats.CampSeconds = C.Camp;
        Stats.AwaySeconds = C.Away;
        S.Director->AwardShift(1, {}, "Ana", true);
        const FZorvAward* Found = nullptr;
        for (const FZorvAward& Award : S.Director->Awards)
        {
            // Walks the whole list and keeps the last match. The pointer stays good because
            // nothing changes the awards before it is read.
            Found = Award.Title == "LEAST SEEN NEAR WORK" ? &Award : Found;
        }
        // Stops the test if the award is there when it should not be, or the other way round, so
        // the note is compared just where one is expected.
        ASSERT_EQ(Found != nullptr, C.Note != nullptr) << C.Camp << " of " << C.Camp + C.Away;
        if (Found)
        {
            EXPECT_EQ(Found->Note, C.Note);
            EXPECT_EQ(Found->Winner, "Dave");
        }
    }
}

TEST(ZorvComedyDirector, TheSignResetsOnceAFrameAndSpeaksOnlyAboveZero)
{
    FComedySite S;
    S.Site.GS->Incidents = 3;
    S.Director->CheckIncidents(); // the first look only takes the count
    EXPECT_EQ(S.Director->SignResets, 0);
    // Gives the sign a number to lose, as the radio line quotes the count from before the reset.
    S.Director->DaysWithoutIncident = 4;
    // The count rises by two between looks, yet that makes one reset: a look asks whether the
    // number grew, not by how much.
    S.Site.GS->Incidents = 5;
    S.Director->CheckIncidents();
    S.Site.GS->Incidents = 6;
    S.Director->CheckIncidents(); // still the same frame
    EXPECT_EQ(S.Director->SignResets, 1);
    EXPECT_EQ(S.Director->DaysWithoutIncident, 0);
    ASSERT_EQ(S.Site.GS->RadioQueue.size(), 1u);
    EXPECT_EQ(S.Site.GS->RadioQueue[0].Text,
              "The sign by the trailer was on 4. It's on zero now. I didn't see who. I've written 'everyone'. Logged.");
    // Moves the world on to a new frame, so the next rise may reset the sign again.
    S.Site.World->Tick(LEVELTICK_All, 0.05f);
    S.Site.GS->Incidents = 7;
    S.Director->CheckIncidents();
    EXPECT_EQ(S.Director->SignResets, 2);
    // The sign was on zero: no second line.
    EXPECT_EQ(S.Site.GS->RadioQueue.size(), 1u);
    // Every Kevin mark is the depth its flag names.
    EXPECT_EQ(AZorvComedyDirector::GetDepthMarks()[0].Metres, 75);
    EXPECT_STREQ(AZorvComedyDirector::GetDepthMarks()[0].Flag, "Kevin.Seen75");
}

TEST(ZorvComedyDirector, SuggestionsDrawTheirTextByNumberOneAtATime)
{
    FComedySite S;
    APawn* Ana = S.Site.World->SpawnActor<APawn>();
    APawn* Bo = S.Site.World->SpawnActor<APawn>();
    const TArray<FString>& Canned = ZorvComedy::GetCannedSuggestions();
    ASSERT_TRUE(S.Director->FileSuggestion(Ana));
    // Refused without side effects: the count below is 3 for the three that were accepted.
    EXPECT_FALSE(S.Director->FileSuggestion(Ana)); // one waits per worker
    ASSERT_TRUE(S.Director->FileSuggestion(Bo));
    ASSERT_TRUE(S.Director->FileSuggestion(S.Site.World->SpawnActor<APawn>()));
    EXPECT_EQ(S.Director->SuggestionsFiled, 3);
    ASSERT_EQ(S.Director->PendingSuggestions.size(), 3u);
    // Gives the text's place in the canned list, or the list's size when it is not there.
    auto IndexOf = [&](const FString& Text) { return int32(std::find(Canned.begin(), Canned.end(), Text) - Canned.begin()); };
    const int32 First = IndexOf(S.Director->PendingSuggestions[0].SuggestionText);
    const int32 Third = IndexOf(S.Director->PendingSuggestions[2].SuggestionText);
    // The first suggestion filed draws from entries 7 to 10 and the third from 3 to 6. Which of
    // the four it gets is left open, so the test checks the range.
    EXPECT_TRUE(First >= 7 && First <= 10) << First;
    EXPECT_TRUE(Third >= 3 && Third <= 6) << Third;
    EXPECT_TRUE(S.Site.GS->IsUnlocked(FName("Comedy.Suggested")));
    // Due replies go out; the others wait.
    S.Director->PendingSuggestions[0].ReplyAt = -1.0;
    // A reply time of -1 lies before any world time, so Ana's suggestion is due at once while the
    // other two stay in the queue.
    S.Director->TickSuggestionReplies();
    EXPECT_EQ(S.Director->RepliesSent, 1);
    EXPECT_EQ(S.Director->PendingSuggestions.size(), 2u);
    EXPECT_NE(std::find(ZorvComedy::GetSuggestionReplies().begin(), ZorvComedy::GetSuggestionReplies().end(), S.Director->LastReply),
              ZorvComedy::GetSuggestionReplies().end());
    // Ana may post again because the reply took her earlier suggestion out of the queue.
    EXPECT_TRUE(S.Director->FileSuggestion(Ana));
    // Once Frankie has been met the next suggestion is the payroll one, once.
    S.Site.GS->GrantUnlock(FName("Frankie.Met"));
    // Emptied so that the rule of one waiting suggestion per worker does not turn Ana and Bo away
    // here.
    S.Director->PendingSuggestions.clear();
    ASSERT_TRUE(S.Director->FileSuggestion(Ana));
    EXPECT_TRUE(S.Director->PendingSuggestions[0].bPayroll);
    EXPECT_EQ(S.Director->PendingSuggestions[0].SuggestionText, ZorvComedy::PayrollSuggestion);
    ASSERT_TRUE(S.Director->FileSuggestion(Bo));
    EXPECT_FALSE(S.Director->PendingSuggestions[1].bPayroll);
}

TEST(ZorvComedyDirector, StateSurvivesSaveAndRestore)
{
    // Declared outside the block, so the saved state outlives the site that wrote it and is
    // restored into a new one.
    FZorvSavedComedy Saved;
    {
        FComedySite S;
        S.Director->AwardShift(1, {}, "", true);
        S.Director->AwardShift(2, {}, "Ana", true);
        S.Director->SuggestionsFiled = 5;
        S.Director->KevinThefts = 2;
        S.Director->FrankieVisits = 3;
        S.Director->SaveState(Saved);
    }
    // Two shifts without an incident give 2 for the sign and the record. The hopper won the first
    // and Ana the second, so there is one machine award.
    EXPECT_EQ(Saved.DaysWithoutIncident, 2);
    EXPECT_EQ(Saved.RecordDays, 2);
    EXPECT_EQ(Saved.MachineAwards, 1);
    EXPECT_EQ(Saved.Plaque, (TArray<FString>{"SHIFT 2   ANA", "SHIFT 1   THE DELIVERY HOPPER"}));
    FComedySite S;
    Saved.RecordDays = 1; // an older record below its own sign
    S.Site.GS->Incidents = 9;
    // Takes 9 as the baseline before the restore. Without a new baseline afterwards, the rise to
    // 12 would count as an incident and wipe the restored days.
    S.Director->CheckIncidents();
    S.Director->RestoreState(Saved);
    EXPECT_EQ(S.Director->DaysWithoutIncident, 2);
    EXPECT_EQ(S.Director->RecordDays, 2);
    EXPECT_EQ(S.Director->SuggestionsFiled, 5);
    EXPECT_EQ(S.Director->KevinThefts, 2);
    // Set level with the restored total, so thefts from before the save do not look like thefts of
    // the current shift.
    EXPECT_EQ(S.Director->KevinTheftsAtShiftEnd, 2);
    EXPECT_EQ(S.Director->FrankieVisits, 3);
    EXPECT_EQ(S.Director->Plaque, Saved.Plaque);
    // The loaded site's incident count is only the new baseline.
    S.Site.GS->Incidents = 12;
    S.Director->CheckIncidents();
    EXPECT_EQ(S.Director->SignResets, 0);
    EXPECT_EQ(S.Director->DaysWithoutIncident, 2);
}

TEST(ZorvComedyDirector, TheSignSpinsFourTimesForAResetAndOnceForADay)
{
    FZorvTestSite Site;
    AZorvIncidentSign* Sign = Site.World->SpawnActor<AZorvIncidentSign>();
    // The arguments are the time, the days, the number of resets and the record. The first call
    // shows its number straight away, without a turn.
    Sign->UpdateCards(0.5, 7, 0, 9);
    EXPECT_EQ(Sign->DigitsShown, 7);
    EXPECT_EQ(Sign->RecordText->Text.ToString(), "RECORD\n9");
    Sign->UpdateCards(1.0, 0, 1, 9); // a reset: four turns of 0.17 s
    // Each turn takes 0.17 s and changes the digits half-way, at 0.085 s. The fourth begins at
    // 0.51 s, so 0.56 s is before its middle and 0.63 s after it.
    Sign->UpdateCards(1.0 + 0.17 * 3 + 0.05, 0, 1, 9);
    EXPECT_EQ(Sign->Flips, 0); // the fourth turn is in its first half
    Sign->UpdateCards(1.0 + 0.17 * 3 + 0.12, 0, 1, 9);
    EXPECT_EQ(Sign->DigitsShown, 0); // half-way through the last turn: the target
    Sign->UpdateCards(1.0 + 0.67, 0, 1, 9);
    // Four turns need 0.68 s, so 0.67 s is just short and 0.69 s is done. Flips goes up once for
    // the whole run, not once per turn.
    EXPECT_EQ(Sign->Flips, 0);
    Sign->UpdateCards(1.0 + 0.69, 0, 1, 9);
    EXPECT_EQ(Sign->Flips, 1);
    EXPECT_EQ(Sign->ShownDays, 0);
    // The reset count stays at 1 and the days change, which makes it a single turn: 0.09 s is past
    // its middle and 0.18 s past its end.
    Sign->UpdateCards(3.0, 1, 1, 9); // a new day: one turn
    Sign->UpdateCards(3.0 + 0.09, 1, 1, 9);
    EXPECT_EQ(Sign->DigitsShown, 1);
    Sign->UpdateCards(3.0 + 0.18, 1, 1, 9);
    EXPECT_EQ(Sign->Flips, 2);
    // Two cards cannot show 123, so the number is held at 99.
    Sign->ShowDigits(123);
    EXPECT_EQ(Sign->DigitTens->Text.ToString(), "9");
    EXPECT_EQ(Sign->DigitOnes->Text.ToString(), "9");
}

TEST(ZorvComedyDirector, AHatIsPickedUpWithinItsBox)
{
    // From this wearer the reach along X takes in 94 and leaves out 96. Downwards 169 is in and
    // 171 out, upwards 109 is in and 111 out. The last case is 67 off on both X and Y, about 95
    // across, and still counts.
    const FVector Wearer(100, 100, 92);
    struct FCase
    {
        FVector Hat;
        bool bReach;
    } Cases[] = {{{150, 100, 20}, true},  {{194, 100, 92}, true},   {{196, 100, 92}, false}, {{100, 100, -77}, true},
                 {{100, 100, -79}, false}, {{100, 100, 201}, true}, {{100, 100, 203}, false}, {{167, 167, 92}, true}};
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(AZorvFlyingHat::IsInPickUpReach(Wearer, C.Hat), C.bReach) << C.Hat.X << " " << C.Hat.Y << " " << C.Hat.Z;
    }
}

TEST(ZorvComedyDirector, AClaySlipSqueaksCountsForTheFloorInspectorAndFlagsTheClayOtherFallsDoNot)
{
    struct FCase
    {
        EZorvSlapCause Cause;
        const char* Cue;
        int32 Slips;
    };
    // Both cases get the same launch and the same knock-down, so any difference in the results
    // comes from the cause.
    for (const FCase& Case : {FCase{EZorvSlapCause::Slip, "SFX_Squeak", 1}, FCase{EZorvSlapCause::Fall, "SFX_Bonk", 0}})
    {
        FComedySite S;
        AZorvCharacter* Worker = S.Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator::ZeroRotator);
        // A slip on clay launches the worker 400 up: no slide whistle, only the impact cue.
        S.Director->OnIncident(Worker, Case.Cause, true, FVector(480, 0, 400), nullptr);
        EXPECT_EQ(S.Director->LastSfx, Case.Cue);
        EXPECT_EQ(S.Director->ClaySlips, Case.Slips);
        // The slip is counted twice over, in the director's total and in the worker's own tally
        // for the shift.
        EXPECT_EQ(S.Director->GetShiftStats(Worker).ClaySlips, Case.Slips);
        EXPECT_EQ(S.Site.GS->IsUnlocked(FName("Slap.Clay")), Case.Slips == 1);
    }
}

TEST(ZorvComedyDirector, KevinsStashComesBackFromTheGameInstancesCatalogueWhenTheGameStateNamesNone)
{
    // The game instance and world are built by hand, because this test needs the catalogue to come
    // from the instance and not from a game state.
    UGameInstance* GameInstance = NewObject<UGameInstance>();
    GameInstance->Init();
    ASSERT_NE(UZorvContentRegistry::Get(GameInstance), nullptr);
    UWorld* World = UWorld::CreateWorld(GameInstance, FName("ComedyStashTest"));
    World->BeginPlay();
    AZorvComedyDirector* Director = World->SpawnActor<AZorvComedyDirector>();
    AZorvKevinDumpster* Dumpster = World->SpawnActor<AZorvKevinDumpster>();
    ASSERT_TRUE(Director && Dumpster);
    Director->Dumpster = Dumpster;
    FZorvSavedComedy Saved;
    // A saved item names its tool by id, so the restore has to look the tool up in a catalogue
    // before the stash can hold it.
    FZorvSavedItem Pick;
    Pick.ToolId = FName("Pickaxe");
    Pick.Amount = 1.f;
    Saved.KevinStash.push_back(Pick);
    Director->RestoreState(Saved);
    ASSERT_EQ(Dumpster->Stash.size(), 1u);
    ASSERT_NE(Dumpster->Stash[0].Tool.Get(), nullptr);
    EXPECT_EQ(Dumpster->Stash[0].Tool->ToolId, FName("Pickaxe"));
    // With no site object to clean up, the test takes everything down itself: the world first,
    // then the instance it was created with, then the purge that frees the objects before the next
    // test.
    World->EndWorld(EEndPlayReason::Quit, true);
    GameInstance->Shutdown();
    GameInstance->MarkAsGarbage();
    FObjectTable::Get().PurgeGarbage();
}

TEST(ZorvComedyDirector, IncidentsPlayTheirCuesAndThrowOneHat)
{
    FComedySite S;
    AZorvCharacter* Worker = S.Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator::ZeroRotator);
    // Gives the worker a hard hat with a mesh, without which there would be nothing to knock off.
    AZorvCharacter::ApplyLook(Worker, FZorvLook());
    ASSERT_TRUE(Worker->HardHat && Worker->HardHat->GetStaticMesh());
    // A stagger only bonks.
    int32 Played = S.Director->SfxPlayed;
    S.Director->OnIncident(Worker, EZorvSlapCause::Vehicle, false, FVector(1000, 0, 0), nullptr);
    // Counted as a difference, so cues played earlier do not matter.
    EXPECT_EQ(S.Director->SfxPlayed, Played + 1);
    EXPECT_EQ(S.Director->LastSfx, "SFX_Bonk");
    EXPECT_EQ(AZorvFlyingHat::FindForWearer(Worker), nullptr);
    // A knock-down by a machine at 1000 clangs, whistles and knocks the hat off with a bonk.
    Played = S.Director->SfxPlayed;
    S.Director->OnIncident(Worker, EZorvSlapCause::Vehicle, true, FVector(1000, 0, 0), nullptr);
    EXPECT_EQ(S.Director->SfxPlayed, Played + 3);
    AZorvFlyingHat* Hat = AZorvFlyingHat::FindForWearer(Worker);
    ASSERT_NE(Hat, nullptr);
    // The hat on the head is hidden while the flying one exists, so the worker is not seen with
    // two.
    EXPECT_TRUE(Worker->HardHat->bHiddenInGame);
    EXPECT_EQ(S.Director->HatsKnockedOff, 1);
    // A second knock-down while it flies keeps the one hat.
    S.Director->OnIncident(Worker, EZorvSlapCause::Fall, true, FVector(0, 0, 200), nullptr);
    EXPECT_EQ(S.Director->LastSfx, "SFX_Bonk");
    EXPECT_EQ(S.Director->HatsKnockedOff, 1);
    EXPECT_EQ(S.Director->GetShiftStats(Worker).HatsLost, 1);
    // Nobody walks over it: Rozo brings it back when its time is up.
    FZorvComedyTunables& Tunables = FZorvComedyTunables::Get();
    const float Lifetime = Tunables.FlyingHatLifetimeSeconds;
    // The tunables are shared with the other tests, so the old lifetime is put back after the
    // loop. No assertion that could leave the test early stands between the two writes.
    Tunables.FlyingHatLifetimeSeconds = 0.5f;
    // Twenty ticks of 0.05 s allow one second, twice the shortened lifetime, and the loop ends
    // early once the hat is gone.
    for (int32 Frame = 0; Frame < 20 && AZorvFlyingHat::FindForWearer(Worker); ++Frame)
    {
        S.Site.World->Tick(LEVELTICK_All, 0.05f);
    }
    Tunables.FlyingHatLifetimeSeconds = Lifetime;
    EXPECT_EQ(AZorvFlyingHat::FindForWearer(Worker), nullptr);
    EXPECT_EQ(S.Director->HatsReturned, 1);
    ASSERT_FALSE(Worker->Messages.empty());
    EXPECT_EQ(Worker->Messages.back().Text.ToString(), "Rozo found your hard hat and put it back on you. Rozo also has a plaster.");
    // The hat on the head is checked after one more tick, not in the frame that brought it back.
    S.Site.World->Tick(LEVELTICK_All, 0.05f);
    EXPECT_FALSE(Worker->HardHat->bHiddenInGame);
}

TEST(ZorvComedyDirector, TheSuggestionBoxPostsOnceUntilCompliancesReply)
{
    FComedySite S;
    AZorvSuggestionBox* Box = S.Site.World->SpawnActor<AZorvSuggestionBox>();
    S.Director->SuggestionBox = Box;
    AZorvCharacter* Worker = S.Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator::ZeroRotator);
    EXPECT_EQ(Box->GetPromptText(nullptr).ToString(), "[E] Post a suggestion  (0 filed so far)");
    Box->Interact(Worker);
    EXPECT_EQ(Box->GetPromptText(nullptr).ToString(), "[E] Post a suggestion  (1 filed so far)");
    ASSERT_FALSE(Worker->Messages.empty());
    const FString Posted = Worker->Messages.back().Text.ToString();
    // rfind with position 0 matches at the very start alone, so this is a test for the prefix; the
    // quoted text after it varies.
    EXPECT_EQ(Posted.rfind("Suggestion #1 posted: \"", 0), 0u) << Posted;
    EXPECT_EQ(S.Director->LastSfx, "SFX_PaperSlip");
    // The first suggestion is still waiting, so this press gets a message and files nothing: the
    // count stays at 1.
    Box->Interact(Worker);
    EXPECT_EQ(Worker->Messages.back().Text.ToString(), "Your last suggestion is still with Compliance. Compliance is reading it. Slowly.");
    EXPECT_EQ(S.Director->SuggestionsFiled, 1);
    // The memo quotes the suggestion and gives the reply wrapped at 60.
    S.Director->PendingSuggestions[0].ReplyAt = -1.0;
    S.Director->TickSuggestionReplies();
    EXPECT_EQ(S.Director->LastSfx, "SFX_MemoDing");
    EXPECT_EQ(Worker->NoteTitle, "RE: SUGGESTION #1");
    EXPECT_EQ(Worker->NoteBody.rfind("Your suggestion:\n    \"", 0), 0u) << Worker->NoteBody;
    // The reply is picked from a list, so the expected memo is put together from the reply the
    // director says it sent, wrapped in the same way.
    EXPECT_NE(Worker->NoteBody.find("\n\nOur reply:\n" + ZorvComedy::WrapText(S.Director->LastReply, 60) + "\n\n- Redivaru Zaroraruza Do., Compliance"),
              FString::npos)
        << Worker->NoteBody;
    EXPECT_EQ(S.Director->GetShiftStats(Worker).Suggestions, 1);
}
