// "story" and "storycheck": the story layer of a site. "story" plays a fresh site forward: the
// act 1 work-order chain and its side jobs, who speaks each radio line, the act change by
// depth, the catalog item a work order clears, the shift-start and shift-end lines, the crew-
// scaled iron quota of act 2 and the journal's pages; then it saves the slot "StoryCheck".
// "storycheck" continues that site in a new process and checks that the story survived the
// load without replaying lines.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Core/ZorvRadioLogEntry.h"
#include "Zorvane/Core/ZorvWorkOrderState.h"
#include "Zorvane/Data/ZorvActDef.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvStoryBeatDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestQueries.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
using ZorvAutoTest::HasStoryFlag;
using ZorvAutoTest::IsOrderActive;
using ZorvAutoTest::IsOrderCompleted;
using ZorvAutoTest::RadioLineSpeaker;

// Kept as an int32 because RadioLineSpeaker's result is compared with plain integers throughout;
// the other speakers are cast the same way where they are used.
constexpr int32 Duruda = int32(EZorvRadioSpeaker::Duruda);

// What has to outlive a single call. The scenario functions run again on every tick, so anything
// one tick or step learns for a later one is kept here rather than in locals.
struct FStoryRun
{
    // World time at which the awaited line was first seen as heard; negative means not seen yet. A
    // step that used HeardFor must put it back to -1, or the next wait would measure from the old
    // line. Step 4 also parks it at 1e9 as a "shot taken" mark, and step 7 stores a plain time in
    // it for step 8.
    double HeardAt = -1.0;
    // Ids of orders seen active during step 5. Completed orders are looked up elsewhere, so this
    // is the proof that an order was really offered first.
    std::set<FName> Offered;
    // Beats already played when "storycheck" takes its snapshot; one of these turning up in the
    // radio log afterwards counts as a replay.
    std::set<FName> HeardBefore;
    // Sampled before Q02 is completed, so the check can tell a fresh unlock from a tool that was
    // open all along.
    bool bSpadeWasLocked = false;
};

// One instance for the whole process, built on first use. Nothing resets it as a whole: each step
// clears the fields it depends on.
FStoryRun& Run()
{
    static FStoryRun State;
    return State;
}

// Without a world the clock stands at 0, so no delay ever runs out.
double Now(const FZorvScenarioContext& C) { return C.World ? C.World->GetTimeSeconds() : 0.0; }

/// The line has counted as heard for more than Delay seconds (heard-at set on the first tick it
/// counts). With bMustBeLast the line must also be the last one on air when it is first seen.
bool HeardFor(FZorvScenarioContext& C, const char* Line, double Delay, bool bMustBeLast)
{
    FStoryRun& S = Run();
    // The last-on-air condition matters only until the time is latched. A later line taking over
    // the radio does not restart the wait.
    const bool bHeard = HasStoryFlag(C.GameState, Line) && (!bMustBeLast || ZorvAutoTest::LastRadioBeat(C.GameState) == FName(Line));
    if (bHeard && S.HeardAt < 0.0)
    {
        S.HeardAt = Now(C);
    }
    // Strictly more than Delay: a line first seen at 40.0 s with a delay of 2.5 s passes on the
    // first tick after 42.5 s. The latch is left set, and the caller clears it.
    return S.HeardAt >= 0.0 && Now(C) - S.HeardAt > Delay;
}

// An unknown tool id reads as locked. A "was locked" test alone would therefore pass on a missing
// definition, which is why step 2 also requires the tool to be unlocked afterwards.
bool ToolUnlocked(const FZorvScenarioContext& C, const char* ToolId)
{
    const UZorvToolDef* Tool = ZorvAutoTest::FindToolDef(C.Registry, FName(ToolId));
    return Tool && C.GameState->IsToolUnlocked(Tool);
}

const FZorvWorkOrderState* Q20(const AZorvGameState* GameState) { return ZorvAutoTest::FindQ20Order(GameState->ActiveOrders); }

/// "Q20 Iron Quota" progress and target, -1 and -1 without its record.
std::pair<float, float> Q20Numbers(const AZorvGameState* GameState)
{
    const FZorvWorkOrderState* Order = Q20(GameState);
    return Order ? std::make_pair(Order->Progress, Order->GetEffectiveTarget()) : std::make_pair(-1.f, -1.f);
}

// Both scenarios use this, so the numbers that step 9 produces are the ones expected after the
// load: 100 L sold against a target of 240 L, each within 1 L. Changing the amount sold or the
// quota means changing it here too.
bool Q20Kept(const AZorvGameState* GameState)
{
    const auto [Progress, Target] = Q20Numbers(GameState);
    return Q20(GameState) && std::fabs(Progress - 100.f) <= 1.f && std::fabs(Target - 240.f) <= 1.f;
}

// A brace left in the message means a placeholder was never filled in. A missing line fails as
// well, so callers may pass null.
bool IsShiftLineFine(const FZorvRadioLogEntry* Line)
{
    return Line && Line->Kind == EZorvRadioSpeaker::Duruda && !Str::Contains(Line->Message, "{");
}

AZorvHUD* GameHud(const FZorvScenarioContext& C) { return C.Controller ? C.Controller->GetHUD<AZorvHUD>() : nullptr; }

// A state machine driven by Runner.Step: each call does one tick of the current step and leaves by
// break until its condition holds. Waits for story events also end on a timeout, so a line that
// never comes shows up as a failed check instead of a hung run. The steps build on each other's
// game state and cannot be reordered.
void StoryRun(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvGameState* GS = C.GameState;
    AZorvCharacter* Pawn = C.Character;
    FStoryRun& S = Run();
    switch (Runner.Step)
    {
    case 0:
    {
        // This wait has no timeout: nothing is checked before the terrain is ready.
        if (!Runner.After(4.0f) || !C.IsTerrainReady())
        {
            break;
        }
        // Shortens the pauses between radio lines so the waits below fit their timeouts.
        GS->RadioGapScale = 0.15f;
        S.Offered.clear();
        int32 Main = 0, Side = 0, Waiting = 0, WithLine = 0;
        for (const UZorvWorkOrderDef* Order : C.Registry->WorkOrders)
        {
            if (!Order)
            {
                continue;
            }
            (Order->bSideQuest ? Side : Main) += 1;
            // Waiting is only reported in the message; it does not decide the check.
            Waiting += Order->RequiresFeature.empty() ? 0 : 1;
            WithLine += Order->Flavour.IsEmpty() ? 0 : 1;
        }
        // Exact counts, 79 orders in all, so adding or removing a work order means updating this
        // line. The radio line count further down is only a lower bound and tolerates additions.
        Runner.Check(Main == 65 && Side == 14, Str::Printf("quest list loaded: %d main, %d side (%d wait on systems not built yet)", Main, Side, Waiting));
        Runner.Check(WithLine == Main + Side, Str::Printf("every quest has a Duruda line (%d / %d)", WithLine, Main + Side));
        const int32 Beats = int32(C.Registry->StoryBeats.size());
        Runner.Check(Beats >= 48, Str::Printf("%d radio lines loaded", Beats));
        const int32 Acts = int32(C.Registry->Acts.size());
        Runner.Check(Acts == 5, Str::Printf("%d acts loaded", Acts));
        Runner.Check(GS->CurrentAct == 1 && IsOrderActive(GS, FName("Q01")), Str::Printf("new site: act %d, first order Q01 Clock In", GS->CurrentAct));
        Runner.NextStep();
        break;
    }
    case 1:
        if (HeardFor(C, "R00", 2.5, false))
        {
            S.HeardAt = -1.0;
            // The follow-ups are checked in this same tick, so completing an order has to offer
            // its successors before the call returns.
            const bool bDone = GS->ForceCompleteOrder(FName("Q01"));
            Runner.Check(RadioLineSpeaker(GS, FName("R00")) == Duruda, "the first radio call is Duruda's");
            Runner.Shot("01_radio_duruda");
            Runner.Check(bDone, "Q01 completed");
            Runner.Check(IsOrderActive(GS, FName("Q02")) && IsOrderActive(GS, FName("Q03")) && IsOrderActive(GS, FName("S01")),
                         "Q01 unlocks its follow-ups (Q02, Q03) and the first side job (S01)");
            Runner.NextStep();
        }
        else if (Runner.After(12.0f))
        {
            // The run carries on after this failure so that the later steps still report. Q01 is
            // not completed on this path.
            S.HeardAt = -1.0;
            Runner.Check(false, "no welcome call on the radio");
            Runner.NextStep();
        }
        break;
    case 2:
        if (HasStoryFlag(GS, "R01") || Runner.After(12.0f))
        {
            S.bSpadeWasLocked = !ToolUnlocked(C, "Spade2");
            // The purchase has to be noted before Q02 is completed. Q04 is not on offer yet at
            // that point, which is the case under test: an earlier purchase must count once the
            // order appears.
            GS->NotePurchase(ZorvAutoTest::FindToolDef(C.Registry, FName("Pickaxe")));
            GS->ForceCompleteOrder(FName("Q02"));
            Runner.Check(RadioLineSpeaker(GS, FName("R01")) == Duruda, "completing Q01 plays Duruda's R01");
            // The company level is part of the condition because it shows that the order, and not
            // a level gain, opened the tool.
            Runner.Check(S.bSpadeWasLocked && ToolUnlocked(C, "Spade2") && GS->CompanyLevel < 2,
                         Str::Printf("Q02 clears the Steel Spade before company level 2 (level %d)", GS->CompanyLevel));
            Runner.Check(IsOrderCompleted(GS, FName("Q04")) && !IsOrderActive(GS, FName("Q04")),
                         "Q02 unlocks Q04 Pick Up a Pick, and the pick bought earlier counts for it");
            Runner.NextStep();
        }
        break;
    case 3:
        if (C.bFirstTickOfStep)
        {
            // Starts from the surface; the drop follows half a second later in the same step.
            ZorvAutoTest::PlacePawn(Pawn, ZorvAutoTest::SurfacePoint(C.World, -1500.0, -400.0) + FVector(0.0, 0.0, 100.0));
        }
        if (Runner.AtTime(0.5f) && C.Controller)
        {
            C.Controller->ConsoleCommand("ZorvTeleportDepth 22");
        }
        // R11 must be the latest line when first seen, so the screenshot is timed from its own
        // moment on air. The delay then lets the call stay up for a while before the shot.
        if (HeardFor(C, "R11", 3.0, true))
        {
            AZorvAutoTest::LookAt(Pawn, Pawn->GetActorLocation() + FVector(400.0, 0.0, -40.0));
            S.HeardAt = -1.0;
            const FZorvRadioLogEntry* Band3 = ZorvAutoTest::FindRadioLine(GS, FName("R11"));
            Runner.Check(Band3 && Band3->Kind == EZorvRadioSpeaker::Band3 && Band3->bUnknown, "at 18 m band 3 cuts in (distorted, its own colour)");
            Runner.Check(RadioLineSpeaker(GS, FName("R06")) == Duruda && RadioLineSpeaker(GS, FName("R09")) == Duruda,
                         "Duruda's 6 m and 12 m calls played on the way down");
            const float Depth = ZorvDepth::GetActorDepthBelowSurfaceM(Pawn);
            // A loose bound: the teleport asks for 22, and anything deeper than 14 m passes.
            Runner.Check(Depth > 14.f, Str::Printf("player is %.1f m down", Depth));
            Runner.Shot("02_radio_band3");
            Runner.NextStep();
        }
        else if (Runner.After(30.0f))
        {
            S.HeardAt = -1.0;
            Runner.Check(false, Str::Printf("no band 3 at 18 m (depth %.1f m)", ZorvDepth::GetActorDepthBelowSurfaceM(Pawn)));
            Runner.NextStep();
        }
        break;
    case 4:
        if (C.bFirstTickOfStep)
        {
            // Wider gaps than in the other steps, because the shot below needs R20 to be still the
            // last line more than 3 s after it was first seen.
            GS->RadioGapScale = 0.6f;
            // Only reports a depth; this step does not move the pawn. From 125 m, the calls at 108
            // m and 120 m lie 17 m and 5 m back and are expected on air, while the 50 m one lies
            // 75 m back and is expected to be marked heard without playing.
            GS->NoteDepth(125.f, Pawn->GetPlayerState<AZorvPlayerState>());
        }
        if (Runner.AtTime(2.5f))
        {
            Runner.Check(GS->CurrentAct == 2, Str::Printf("reaching 125 m starts act 2 (act %d)", GS->CurrentAct));
            Runner.Shot("03_act2_card");
        }
        // HeardFor comes first so that it can latch the time on every tick. The line is tested
        // again as the last one because another call may have followed during the 3 s.
        if (HeardFor(C, "R20", 3.0, true) && S.HeardAt < 1e8 && ZorvAutoTest::LastRadioBeat(GS) == FName("R20"))
        {
            // Makes the shot happen once. With the time at 1e9 the elapsed time is negative, so
            // HeardFor stays false, and since the value is not negative it is not latched again.
            S.HeardAt = 1e9;
            Runner.Shot("04_radio_vale");
        }
        if (HasStoryFlag(GS, "R22") || Runner.After(40.0f))
        {
            // Also removes the 1e9 mark, which would otherwise block later waits.
            S.HeardAt = -1.0;
            GS->RadioGapScale = 0.15f;
            Runner.Check(RadioLineSpeaker(GS, FName("R20")) == int32(EZorvRadioSpeaker::Vale), "Vale's tape at 108 m is Vale's voice");
            Runner.Check(RadioLineSpeaker(GS, FName("R21")) == Duruda && HasStoryFlag(GS, "R22"), "the Old Cage calls at 120 m are Duruda's");
            // The line counts as heard but never went on air: it is nowhere in the radio log.
            Runner.Check(HasStoryFlag(GS, "R16") && !ZorvAutoTest::FindRadioLine(GS, FName("R16")),
                         "a line the crew dropped far past (50 m) is marked heard and is not in the radio log");
            Runner.NextStep();
        }
        break;
    case 5:
    {
        // Runs on each tick before an order is completed, so every order is recorded while it is
        // still in the active list. Repeats are harmless in a set.
        for (const FZorvWorkOrderState& Order : GS->ActiveOrders)
        {
            if (Order.Def)
            {
                S.Offered.insert(Order.Def->OrderId);
            }
        }
        const bool bQ16 = IsOrderCompleted(GS, FName("Q16"));
        // Completes at most one order per tick. Completing one changes the active list, so the
        // search starts afresh next time, and newly offered orders pass through the loop above
        // first. After 20 s the step falls through and the checks report how far the chain got.
        if (!bQ16 && Runner.StepTime < 20.f)
        {
            const auto Next = std::find_if(GS->ActiveOrders.begin(), GS->ActiveOrders.end(), [](const FZorvWorkOrderState& Order) {
                // Side jobs and act 2 orders are left alone. Q17 and Q20 must still be active when
                // the chain ends, and Q20 is needed again in step 9.
                return Order.Def && !Order.Def->bSideQuest && Order.Def->Act == 1;
            });
            if (Next != GS->ActiveOrders.end())
            {
                GS->ForceCompleteOrder(Next->Def->OrderId);
            }
            break;
        }
        Runner.Check(bQ16, Str::Printf("act 1 chain completes through Q16 (%d orders done)", int32(GS->CompletedOrders.size())));
        const UZorvWorkOrderDef* Q06 = ZorvAutoTest::FindWorkOrderDef(C.Registry, FName("Q06"));
        Runner.Check(S.Offered.count(FName("Q06")) && S.Offered.count(FName("Q14")) && Q06 && !GS->IsOrderSkipped(Q06) && GS->IsOrderDone(FName("Q14")),
                     "quests for systems built tonight (Q06 headframe, Q14 hoist) are offered and complete in the chain");
        Runner.Check(GS->IsUnlocked(FName("Tool.Excavator")),
                     "a waived quest still clears its catalog item (Q14 -> Mini Excavator)");
        Runner.Check(IsOrderActive(GS, FName("Q17")) && IsOrderActive(GS, FName("Q20")), "act 2 work orders offered after Q16");
        Runner.NextStep();
        break;
    }
    case 6:
        if (HasStoryFlag(GS, "R14") || Runner.After(15.0f))
        {
            // This unlock sets off the exchange that step 7 waits for. It is granted on the
            // timeout path too, so a missing memo does not take the next step down with it.
            GS->GrantUnlock(FName("Read.Postcard"));
            Runner.Check(RadioLineSpeaker(GS, FName("R14")) == int32(EZorvRadioSpeaker::Compliance), "Q16 plays the Compliance memo (R14)");
            Runner.NextStep();
        }
        break;
    case 7:
        // R35d is the last line of the exchange that is checked, so the earlier ones should be in
        // the log by then.
        if (HasStoryFlag(GS, "R35d") || Runner.After(30.0f))
        {
            S.HeardAt = Now(C);
            const int32 Harold = int32(EZorvRadioSpeaker::Harold);
            Runner.Check(RadioLineSpeaker(GS, FName("R33")) == Duruda && RadioLineSpeaker(GS, FName("R34")) == Harold,
                         "the postcard plays Duruda, then Harold's first live call");
            Runner.Check(RadioLineSpeaker(GS, FName("R35a")) == Duruda && RadioLineSpeaker(GS, FName("R35b")) == Harold &&
                             RadioLineSpeaker(GS, FName("R35d")) == Harold,
                         "the funeral exchange alternates Duruda / Harold");
            Runner.NextStep();
        }
        break;
    case 8:
        // HeardAt here is the time step 7 ended, not a HeardFor latch.
        if (Runner.AtTime(2.2f) && Now(C) - S.HeardAt > 2.0)
        {
            Runner.Shot("05_radio_harold");
        }
        if (Runner.After(2.6f))
        {
            // Lets the shift run out by itself almost at once, so the game's own end of shift
            // produces the lines that step 9 looks for.
            GS->ShiftSecondsRemaining = 0.05f;
            Runner.NextStep();
        }
        break;
    case 9:
    {
        const FZorvRadioLogEntry* End = ZorvAutoTest::FindShiftEndLine(GS->RadioLog);
        const FZorvRadioLogEntry* Start = ZorvAutoTest::FindShiftStartLine(GS->RadioLog);
        // On a timeout either pointer may be null; the checks and their messages below allow for
        // that.
        if ((End && Start) || Runner.After(15.0f))
        {
            Runner.Check(IsShiftLineFine(End), Str::Printf("end of shift: %s", End ? End->Message.c_str() : "(none)"));
            Runner.Check(IsShiftLineFine(Start), Str::Printf("start of shift: %s", Start ? Start->Message.c_str() : "(none)"));
            GS->ConfirmShiftReport();
            if (AZorvSellHopper* Hopper = ZorvAutoTest::FindSellHopper(C.World))
            {
                // Selling 100 L of iron ore is what moves Q20 to 100 / 240, the target being 600 x
                // 0.4 for one player. The progress is read back a few lines down in the same tick,
                // and the save in step 11 carries it into "storycheck".
                Hopper->SellLitres(C.Registry->FindResource(FName("IronOre")), 100.f, Pawn);
            }
            if (C.Controller)
            {
                // Opened here so that step 10 begins with the first page already showing.
                C.Controller->bJournalOpen = true;
                C.Controller->JournalPage = 0;
            }
            const auto [Progress, Target] = Q20Numbers(GS);
            Runner.Check(Q20Kept(GS), Str::Printf("Q20 Iron Quota: %.0f / %.0f L (600 L x0.4 for a solo crew)", Progress, Target));
            Runner.NextStep();
        }
        break;
    }
    case 10:
        // Each page gets 1.2 s on screen before its shot: opened at 0, shot at 1.2; turned at 1.5,
        // shot at 2.7; turned at 3.0, shot at 4.2. Moving one of these times means moving its
        // partner.
        if (Runner.AtTime(1.2f))
        {
            Runner.Shot("06_journal_quests");
        }
        if (Runner.AtTime(1.5f) && C.Controller)
        {
            if (const AZorvHUD* Hud = GameHud(C))
            {
                // The index comes from the HUD, so the shot still finds the radio page if the
                // number of pages before it changes.
                C.Controller->JournalPage = Hud->JournalRadioPage;
            }
        }
        if (Runner.AtTime(2.7f))
        {
            Runner.Shot("07_journal_radio_notes");
        }
        if (Runner.AtTime(3.0f) && C.Controller)
        {
            C.Controller->JournalPage += 1;
        }
        if (Runner.AtTime(4.2f))
        {
            Runner.Shot("08_journal_records");
        }
        if (Runner.After(4.5f))
        {
            if (C.Controller)
            {
                // Goes one past the records page. Only the page number is written here; that the
                // journal closes as a result is what step 11 checks.
                C.Controller->JournalPage += 1;
            }
            Runner.NextStep();
        }
        break;
    case 11:
        if (Runner.After(0.5f))
        {
            AZorvGameMode* GameMode = C.World->GetAuthGameMode<AZorvGameMode>();
            const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make("StoryCheck");
            // The order of the tests matters: the slot is dereferenced only once it is known to
            // hold a value.
            const bool bSaved = GameMode && Slot && GameMode->SaveWorld(*Slot, true, false);
            UE_LOG(LogZorvane, Display, "AUTOTEST story saved: act %d, %d orders done, %d active, %d unlocks", GS->CurrentAct, int32(GS->CompletedOrders.size()),
                   int32(GS->ActiveOrders.size()), int32(GS->Unlocks.size()));
            Runner.Check(C.Controller && !C.Controller->bJournalOpen, "J past the last journal page closes it");
            Runner.Check(bSaved, "saved slot StoryCheck");
            Runner.Finish();
        }
        break;
    default:
        break;
    }
}

// Depends on the slot that "story" saved, and compares against values set there: act 2, Q20 at 100
// / 240 and the lines heard on the way. Like StoryRun it is called once per tick and moves on
// through Runner.Step.
void StoryCheckRun(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvGameState* GS = C.GameState;
    FStoryRun& S = Run();
    if (Runner.Step == 0)
    {
        if (!Runner.After(5.0f) || !C.IsTerrainReady())
        {
            return;
        }
        // Taken before the radio gap is shortened and before the listening step, so lines that
        // first play during that step do not count as replays.
        S.HeardBefore.clear();
        for (const UZorvStoryBeatDef* Beat : C.Registry->StoryBeats)
        {
            if (Beat && GS->HasStoryBeatPlayed(Beat))
            {
                S.HeardBefore.insert(Beat->BeatId);
            }
        }
        GS->RadioGapScale = 0.3f;
        // The step advances first, but this branch is already chosen, so the checks below still
        // run in this tick and step 1 begins with the next call.
        Runner.NextStep();
        Runner.Check(GS->CurrentAct == 2, Str::Printf("act survived the load (act %d)", GS->CurrentAct));
        Runner.Check(IsOrderCompleted(GS, FName("Q01")) && IsOrderCompleted(GS, FName("Q16")) && GS->IsOrderDone(FName("Q06")),
                     Str::Printf("completed work orders survived (%d done, Q06 still waived)", int32(GS->CompletedOrders.size())));
        const auto [Progress, Target] = Q20Numbers(GS);
        Runner.Check(Q20Kept(GS), Str::Printf("active order progress survived (Q20 %.0f / %.0f L)", Progress, Target));
        Runner.Check(HasStoryFlag(GS, "R11") && HasStoryFlag(GS, "R14") && HasStoryFlag(GS, "R20") && HasStoryFlag(GS, "R35d"),
                     "radio progress survived (band 3, Compliance, Vale, Harold lines marked heard)");
        Runner.Check(ToolUnlocked(C, "Spade2"), "quest catalog unlock survived (Steel Spade)");
    }
    else if (Runner.Step == 1)
    {
        // Nine seconds of listening, with short gaps, give a wrongly queued line time to reach the
        // log before it is counted.
        if (Runner.After(9.0f))
        {
            if (C.Controller)
            {
                C.Controller->bJournalOpen = true;
                C.Controller->JournalPage = 0;
            }
            Runner.NextStep();
        }
    }
    else if (Runner.Step == 2)
    {
        if (Runner.After(0.5f))
        {
            int32 Replayed = 0;
            int32 ShiftStarts = 0;
            // Relies on the log holding only this session's lines; entries carried over from the
            // save would be counted as replays. Entries are counted, not distinct beats, so a line
            // played twice adds 2.
            for (const FZorvRadioLogEntry& Entry : GS->RadioLog)
            {
                Replayed += S.HeardBefore.count(Entry.BeatId) ? 1 : 0;
                // Shift-start lines are recognised by the id prefix "SS", in either case.
                ShiftStarts += Str::StartsWith(Entry.BeatId.ToString(), "SS", ESearchCase::IgnoreCase) ? 1 : 0;
            }
            if (const AZorvHUD* Hud = GameHud(C); Hud && C.Controller)
            {
                // Turned one step ahead of the screenshot, which gives the page 1.2 s to appear.
                C.Controller->JournalPage = Hud->JournalRadioPage;
            }
            Runner.Check(Replayed == 0, Str::Printf("no heard story line replays after the load (%d replayed, %d lines this session)", Replayed, int32(GS->RadioLog.size())));
            Runner.Check(ShiftStarts > 0, "Duruda's shift-start line greets the loaded crew");
            Runner.NextStep();
        }
    }
    else if (Runner.Step == 3)
    {
        if (Runner.After(1.2f))
        {
            Runner.Shot("journal_radio_after_load");
            Runner.NextStep();
        }
    }
    else if (Runner.Step == 4)
    {
        if (Runner.After(0.8f))
        {
            if (C.Controller)
            {
                // Closes the journal before the run is reported as finished.
                C.Controller->bJournalOpen = false;
            }
            Runner.Finish();
        }
    }
}
} // namespace

namespace ZorvScenarios
{
// Entry point for both scenarios: any name other than "storycheck", compared without regard to
// case, runs "story".
void Story(FZorvScenarioContext& C)
{
    // The steps use the game state and the registry without testing them, so a tick that lacks
    // either does nothing and the step stays where it is.
    if (!C.GameState || !C.Registry)
    {
        return;
    }
    if (Str::EqualsIgnoreCase(C.Runner.Scenario, "storycheck"))
    {
        StoryCheckRun(C);
    }
    else
    {
        StoryRun(C);
    }
}
} // namespace ZorvScenarios
