// "hudpages": a tour of the in-game pages with checks and a photograph of each: three radio
// lines captioned one after another, the first-shift tutorial stepping on, the journal's pages
// and its closing, the handbook, the pause menu and a setting changed in its settings view, and
// the catalog terminal listing kit, turning its preview and sending a purchase.

#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/UI/ZorvCatalogPreview.h"
#include "Zorvane/UI/ZorvHUD.h"
#include "Zorvane/World/ZorvTerminal.h"

namespace
{
// Step 1 sends these in array order and compares the caption with the same entries by index, so
// the order here is the order expected on screen.
const char* const RadioLines[] = {
    "Morning, crew. The hopper at camp is open and the market likes clay today.",
    "Reminder: hard hats are compulsory below two metres. Hard hats are also not issued.",
    "Dispatch out. Keep the adit clear for the survey team.",
};

// Hands the id straight to the HUD's click handler, with no cursor moved and no key pressed.
// Callers that check a result on the next line rely on the handler acting within the call.
void Click(AZorvHUD& Hud, const char* Id)
{
    Hud.NotifyHitBoxClick(FName(Id));
}
} // namespace

namespace ZorvScenarios
{
// Runs once per tick as a state machine on Runner.Step, with times counted from the start of the
// current step. The first tick of a step sets it up, AtTime marks do one-off actions and checks,
// and a closing PastTime moves on. Steps follow on from each other, so each page has to be closed
// before the next one opens.
void HudPages(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvHUD* Hud = C.Controller ? C.Controller->GetHUD<AZorvHUD>() : nullptr;
    AZorvGameState* GS = C.GameState;
    // A missing controller also ends here, because it leaves Hud null; the dereference of
    // C.Controller below depends on that. Until both exist the tick does nothing, and after 20 s
    // the run fails instead of waiting on.
    if (!Hud || !GS)
    {
        if (Runner.PastTime(20.0f))
        {
            Runner.Check(false, "the site has its HUD and game state");
            Runner.Finish();
        }
        return;
    }
    AZorvPlayerController& PC = *C.Controller;
    switch (Runner.Step)
    {
    case 0:
        if (Runner.PastTime(3.0f) && C.IsTerrainReady())
        {
            Runner.NextStep();
        }
        break;
    case 1: // three lines at once: captioned one after another, in order
        if (C.bFirstTickOfStep)
        {
            // The site's own lines would go first: start from a quiet radio.
            GS->RadioLog.clear();
            GS->RadioQueue.clear();
            GS->RadioCooldown = 60;
            // A default pacer drops any caption timing already under way, so the marks below count
            // from an idle radio.
            Hud->Radio = FZorvRadioPacer();
            for (const char* Line : RadioLines)
            {
                // All three go out in the same tick, so any spacing between the captions has to
                // come from the receiving side.
                GS->MulticastRadio("Dispatch - Site Office", Line, false);
            }
        }
        if (Runner.AtTime(2.5f))
        {
            Runner.Check(Hud->bCaptionShown && Hud->CaptionMessage == RadioLines[0], "the first radio line is captioned first");
            Runner.Shot("00_radio");
        }
        // The marks at 2.5, 6 and 10.5 s each have to fall within the turn of their own line; a
        // change to the caption pacing means moving them and the 11 s end of the step.
        if (Runner.AtTime(6.0f))
        {
            Runner.Check(Hud->CaptionMessage == RadioLines[1], "the second line follows once the first had its time");
        }
        if (Runner.AtTime(10.5f))
        {
            Runner.Check(Hud->CaptionMessage == RadioLines[2], "the third line follows the second");
            // The bottom edge is compared exactly, so any layout change that shifts it fails here.
            Runner.Check(Hud->CaptionTop > 0 && Hud->CaptionBottom == 904.0f, "the caption box sits above the hotbar");
        }
        if (Runner.PastTime(11.0f))
        {
            Runner.NextStep();
        }
        break;
    case 2: // the tutorial: a step already done still shows for 1.5 s, then the next
        if (C.bFirstTickOfStep)
        {
            Hud->TutorialStep = 0;
            // Restarts the step's clock, so the 1.5 s minimum is measured from this tick and not
            // from when the HUD first showed the tutorial.
            Hud->TutorialStepTime = C.World->GetTimeSeconds();
            if (AZorvPlayerState* State = Cast<AZorvPlayerState>(C.Character->WorkerState.Get()))
            {
                // Done at once so that only the minimum time can still hold the first step: at 1.0
                // s it must be showing, at 2.5 s it must have given way.
                State->bClockedIn = true;
            }
        }
        if (Runner.AtTime(1.0f))
        {
            Runner.Check(Hud->TutorialStep == 0, "CLOCK IN shows for at least 1.5 s");
            Runner.Shot("01_tutorial");
        }
        if (Runner.AtTime(2.5f))
        {
            Runner.Check(Hud->TutorialStep == 1, "clocked in: the tutorial moves on to BREAK GROUND");
            Runner.Shot("02_tutorial_next");
        }
        if (Runner.PastTime(3.0f))
        {
            Runner.NextStep();
        }
        break;
    case 3: // the journal's three pages, then paging past the last one closes it
        if (C.bFirstTickOfStep)
        {
            // The same key opens, pages and closes. Presses at 0, 0.75, 1.25 and 1.75 s give page
            // 0, page 1, page 2 and closed, with the shots at 0.5, 1.0 and 1.5 s in between. One
            // press more or less would shift every later page.
            PC.HandleScreenKey("J");
        }
        if (Runner.AtTime(0.5f))
        {
            Runner.Check(PC.bJournalOpen && PC.JournalPage == 0, "the journal key opens the journal on its first page");
            Runner.Shot("03_journal");
        }
        if (Runner.AtTime(1.0f))
        {
            Runner.Shot("04_journal_radio");
        }
        if (Runner.AtTime(1.5f))
        {
            Runner.Shot("05_journal_records");
        }
        // A shot is taken of the next frame drawn: page on a quarter of a second after it.
        if (Runner.AtTime(0.75f) || Runner.AtTime(1.25f) || Runner.AtTime(1.75f))
        {
            PC.HandleScreenKey("J");
        }
        if (Runner.AtTime(2.0f))
        {
            Runner.Check(!PC.bJournalOpen, "paging past the RECORDS page closes the journal");
        }
        if (Runner.PastTime(2.2f))
        {
            Runner.NextStep();
        }
        break;
    case 4: // the handbook
        if (C.bFirstTickOfStep)
        {
            // Zeroed before the key press, so a count above zero can only come from frames drawn
            // since.
            Hud->HandbookFrames = 0;
            PC.HandleScreenKey("H");
        }
        if (Runner.AtTime(0.5f))
        {
            Runner.Check(Hud->HandbookFrames > 0, "the handbook key shows the handbook");
            Runner.Shot("06_handbook");
        }
        if (Runner.AtTime(0.75f))
        {
            PC.HandleScreenKey("H");
        }
        if (Runner.PastTime(1.0f))
        {
            Runner.NextStep();
        }
        break;
    case 5: // Escape: the pause menu; its settings view changes a setting; back and resume
        if (C.bFirstTickOfStep)
        {
            PC.HandleScreenKey("Escape");
        }
        if (Runner.AtTime(0.5f))
        {
            Runner.Check(PC.bPauseMenuOpen, "Escape opens the pause menu");
            Runner.Shot("07_pause");
        }
        if (Runner.AtTime(0.75f))
        {
            Click(*Hud, "P_Settings");
        }
        if (Runner.AtTime(1.0f))
        {
            // Read before the click and compared strictly: a value that stays the same fails, so
            // the setting must have room to go up.
            const float Before = FZorvUserSettings::Get().FieldOfView;
            Click(*Hud, "S_Fov+");
            Runner.Check(PC.bPauseSettingsOpen && FZorvUserSettings::Get().FieldOfView > Before, "the settings view steps the field of view");
        }
        if (Runner.AtTime(1.5f))
        {
            Runner.Shot("08_settings");
        }
        if (Runner.AtTime(1.75f))
        {
            // The settings view is left first, since RESUME belongs to the pause menu behind it.
            Click(*Hud, "S_Back");
            Click(*Hud, "P_Resume");
        }
        if (Runner.AtTime(2.0f))
        {
            Runner.Check(!PC.bPauseMenuOpen, "RESUME closes the pause menu");
        }
        if (Runner.PastTime(2.2f))
        {
            Runner.NextStep();
        }
        break;
    case 6: // the catalog terminal: lists kit, turns its preview and sends a purchase
    {
        // Looked up again each tick. Without a registry or a pickaxe it is null: the selection
        // check then fails and the purchase is skipped.
        UZorvToolDef* Pick = C.Registry ? C.Registry->FindTool(FName("Pickaxe")) : nullptr;
        if (C.bFirstTickOfStep)
        {
            // The offset is along the world's X axis, whichever way the worker faces; the page is
            // opened directly, without walking up to the terminal.
            const FVector At = C.Character->GetActorLocation() + FVector(150, 0, 0);
            AZorvTerminal* Terminal = C.World->SpawnActor<AZorvTerminal>(nullptr, At, FRotator::ZeroRotator);
            GS->AddMoney(500000, "Scenario");
            PC.OpenTerminal(Terminal);
        }
        if (Runner.AtTime(0.5f))
        {
            Runner.Check(PC.OpenTerminalActor.IsValid() && !Hud->CatalogRows.empty(), "the terminal page lists kit");
            Click(*Hud, "Cat_0");
            for (int32 I = 0; I < int32(Hud->CatalogRows.size()); ++I)
            {
                if (Hud->CatalogRows[size_t(I)].Get() == Pick)
                {
                    // The row's index makes the id, so a pickaxe found at row 3 is clicked as
                    // "Sel_3".
                    Click(*Hud, ("Sel_" + std::to_string(I)).c_str());
                }
            }
        }
        if (Runner.AtTime(2.0f))
        {
            const AZorvCatalogPreview* Stage = Hud->CatalogPreview.Get();
            Runner.Check(Pick && Hud->CatalogSelectedTool == Pick->ToolId, "the pickaxe is selected");
            // Only a yaw other than 35 is asked for, so neither the speed nor the direction of the
            // turn is checked.
            Runner.Check(Stage && Stage->bHasItem && Stage->SpinYaw != 35.0f, "the preview stage turns the pickaxe");
            Runner.Shot("09_catalog");
        }
        if (Runner.AtTime(2.5f) && Pick)
        {
            // Taken before the click to tell the answer from older messages. With a click at
            // 100.00, a message stamped 100.00 passes and one from 99.50 fails. Any text counts as
            // an answer.
            const double Now = C.World->GetTimeSeconds();
            // Unlike the row ids, this one is built from the tool's own id.
            Hud->NotifyHitBoxClick(FName("Buy_" + Pick->ToolId.ToString()));
            Runner.Check(!C.Character->Messages.empty() && C.Character->Messages.back().Time >= Now - 0.01,
                         "the buy click reaches the terminal and its answer comes back");
        }
        if (Runner.AtTime(3.0f))
        {
            Runner.Shot("10_catalog_bought");
        }
        if (Runner.PastTime(3.5f))
        {
            // Nothing earlier in this step undoes OpenTerminal, so this comes before the run ends.
            PC.RestoreGameInput();
            Runner.Finish();
        }
        break;
    }
    default: break;
    }
}
} // namespace ZorvScenarios
