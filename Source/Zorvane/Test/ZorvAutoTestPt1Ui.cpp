// "clicks" (and "pt1ui", whose steps are in ZorvAutoTestFirstShift): every mouse-driven screen of the in-game interface worked with real clicks through
// the input hooks: the pause menu and the settings, RESUME with a held press that must not dig,
// alt-tab pausing a solo site, a field note over the pause menu, the catalog terminal, the
// collector-bot panel, the staff locker, the end-of-shift report and QUIT TO DESKTOP. A failed
// click never stops the run: each step forces the state its next check needs, so every check
// measures its own click.

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/Engine.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvLocker.h"
#include "Zorvane/Building/ZorvTerminal.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Notes/ZorvFieldNotes.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestFieldNotes.h"
#include "Zorvane/Test/ZorvAutoTestFirstShift.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvAutoTestUi.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

namespace
{
/// What the steps keep from one tick to the next; one runner a process.
struct FClicksRun
{
    // RunOf compares this pointer to tell whether the record belongs to the runner now ticking;
    // nothing here reads the runner through it.
    const AZorvAutoTest* Runner = nullptr;
    // Place inside the steps that wait for events instead of running on fixed times, the field
    // note and the shift report. Advance puts it back to 0, so every step starts from its own
    // first sub-step.
    int32 SubStep = 0;
    // StepTime at the moment the current sub-step began; SubAfter measures from it. After Advance
    // it is -1, a time before the new step's clock starts.
    float SubStepMark = -1.f;
    float LitresBefore = 0.f;
    int64 MoneyBefore = 0;
    int32 SelectionBefore = 0;
    float RadiusBefore = 0.f;
    float ZoomBefore = 0.f;
    // Index of the pickaxe in the HUD's CatalogRows, and the number in its "Sel_" hit box. While
    // it is -1 the BUY click is skipped and the purchase check fails.
    int32 WantedRow = -1;
    // Taken when the note is filed and read one sub-step later, where it gives the names of the
    // note's .json and .jpg files.
    FString NoteId;
    // Weak, because the bot belongs to the world and may go before the step ends; the step then
    // skips the radius clicks and has nothing to destroy.
    TWeakObjectPtr<AZorvCollectorBot> Bot;
};

// Hands out the single static record and wipes it when a different runner asks. A runner that
// starts after another stopped at sub-step 5 thus begins at sub-step 0, with no note id or bot
// left over.
FClicksRun& RunOf(const AZorvAutoTest* Runner)
{
    static FClicksRun Run;
    if (Run.Runner != Runner)
    {
        Run = FClicksRun();
        Run.Runner = Runner;
    }
    return Run;
}

// Returns the first actor in the iterator's order, so with several of a type the choice is not
// controlled. Gives null when the world has none; the steps that use it then record a failure and
// move on.
template <typename T> T* FirstActor(UWorld* World)
{
    for (TActorIterator<T> It(World); It; ++It)
    {
        return *It;
    }
    return nullptr;
}

// Joins the string entries with ", " and skips the others: ["pause", 3, "map"] gives "pause, map".
// Anything that is not an array gives an empty string. The note step splits the result on the same
// separator.
FString JoinedStrings(const nlohmann::ordered_json& Array)
{
    FString Out;
    if (!Array.is_array())
    {
        return Out;
    }
    for (const auto& Item : Array)
    {
        if (Item.is_string())
        {
            Out += (Out.empty() ? "" : ", ") + Item.get<std::string>();
        }
    }
    return Out;
}
} // namespace

// Runs one tick of the scenario and returns whether the scenario is one of its two, so true also
// comes back on a tick that had no character to work with. Each step sends its input at one time
// and checks the outcome some tenths of a second later, then puts the interface into the state the
// next part needs, whatever the check said. Steps go on through Advance, which also resets the
// sub-step state.
bool AZorvAutoTest::StepPt1Ui(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    const bool bFirstShift = Str::EqualsIgnoreCase(Scenario, "pt1ui");
    if (!bFirstShift && !Str::EqualsIgnoreCase(Scenario, "clicks"))
    {
        return false;
    }
    UWorld* World = GetWorld();
    AZorvGameState* State = World ? Cast<AZorvGameState>(World->GetGameState()) : nullptr;
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
    AZorvPlayerState* PlayerState = Character ? Cast<AZorvPlayerState>(Character->GetPlayerState()) : nullptr;
    UZorvFieldNotes* Notes = UZorvFieldNotes::Get(this);
    // The alt-tab step pauses the site and must go on.
    PrimaryActorTick.bTickEvenWhenPaused = true;
    // One slow frame moves a step's clock by at most 0.1 s, so no timed action is skipped.
    if (LastDeltaSeconds > 0.1f)
    {
        // A frame of 0.35 s takes 0.25 s back off StepTime, leaving a net move of 0.1 s. This
        // stands before the branch below, so both scenarios run on the limited clock.
        StepTime -= LastDeltaSeconds - 0.1f;
        LastDeltaSeconds = 0.1f;
    }
    if (bFirstShift)
    {
        if (Character && Controller)
        {
            ZorvAutoTestFirstShift::Tick(*this, *Character, *Controller);
        }
        return true;
    }
    // True on the first tick that reaches this line in a step; the one-time set-up of the steps
    // hangs on it. It has to be worked out before LastSeenStep is overwritten on the next line.
    const bool bEntered = Step != LastSeenStep;
    LastSeenStep = Step;
    FGameViewport* Viewport = FGameViewport::GetActive();
    // Both sizes are 0 without an active viewport. Step 0 reports that as a failure, and the photo
    // arithmetic in step 4 guards its division against it.
    const int32 ViewW = Viewport ? Viewport->GetRenderer().GetWidth() : 0;
    const int32 ViewH = Viewport ? Viewport->GetRenderer().GetHeight() : 0;
    // Goes into the picture names and many check messages, so the results of runs at different
    // screen sizes can be told apart.
    const FString Res = Str::Printf("%dx%d", ViewW, ViewH);
    if (!Character || !Controller)
    {
        return true;
    }
    FClicksRun& Run = RunOf(this);
    AHUD* Hud = Controller->GetHUD();
    AZorvHUD* ZorvHud = Cast<AZorvHUD>(Hud);
    const auto ShotPrefixed = [&](const FString& Name) { Shot(Res + "_" + Name); };
    // A missing hit box is recorded as a failure here, so callers may ignore the result. True
    // means just that the click was sent: its effect comes when the viewport routes it, after this
    // tick, which is why each outcome is checked at a later time.
    const auto Click = [&](const FString& Id) {
        const bool bSent = ZorvAutoTestUi::ClickHitBox(Controller->GetHUD(), FName(Id));
        if (!bSent)
        {
            Check(false, Str::Printf("%s is on screen to be clicked (%s)", Id.c_str(), Res.c_str()));
        }
        return bSent;
    };
    // Steps are left through this and not through NextStep alone. A sub-step number carried over
    // would make the next step that uses sub-steps start in its middle.
    const auto Advance = [&] {
        NextStep();
        Run.SubStep = 0;
        Run.SubStepMark = -1.f;
    };
    // With a mark of 1.0, SubAfter(0.3) turns true once StepTime has passed 1.3. It stays true
    // until the mark moves, so a branch guarded by it has to change the sub-step to run just once.
    const auto SubAfter = [&](float T) { return StepTime > Run.SubStepMark + T; };
    const auto NextSub = [&] {
        ++Run.SubStep;
        Run.SubStepMark = StepTime;
    };
    // Looked up anew on each call and null when the player has no input subsystem; the note step
    // treats that as a failure.
    const auto Device = [&]() -> FInputDeviceState* {
        UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(Controller);
        return Input ? &Input->GetDeviceState() : nullptr;
    };
    const auto Paused = [&] { return World && World->IsPaused(); };

    switch (Step)
    {
    case 0: // site ready, standing at the claim
        // Waits for as long as it takes: the terrain must be synced and the game state, registry,
        // player state and HUD present before the first click. This step has no time limit of its
        // own.
        if (StepTime > 3 && Terrain && Terrain->bSynced && State && Registry && PlayerState && Hud)
        {
            Check(ViewW > 0, Str::Printf("the site runs at %s, HUD width setting %d (1 = 21:9)", Res.c_str(), FZorvUserSettings::Get().HudWidth));
            Check(!Controller->bEnableClickEvents, "in play, with no menu, click events are off (a dig swing traces nothing under the crosshair)");
            // The claim's centre stays at the world origin.
            const FVector Claim = ZorvAutoTest::SurfacePoint(World, 0, 0);
            // The worker stands about 204 cm from the claim's centre, measured level, and looks at
            // a point 20 cm under its surface. That leaves ground under the crosshair, without
            // which the later check that nothing was dug would mean little.
            const FVector Stand = ZorvAutoTest::SurfacePoint(World, 200, 40);
            ZorvAutoTest::TeleportAndLook(Character, Stand + FVector(0, 0, 100), FVector(0, 0, Claim.Z - 20));
            if (Character->Inventory)
            {
                Character->Inventory->SetActiveSlot(0);
            }
            Advance();
        }
        break;
    case 1: // the pause menu and the settings by mouse
        if (AtTime(0.3f))
        {
            ZorvUI::SimulateKeyPress(EKeys::Escape);
        }
        if (AtTime(0.8f))
        {
            Check(Controller->bPauseMenuOpen && Controller->bShowMouseCursor, "Esc opens the pause menu, with the cursor");
            // If Esc failed, the menu is opened directly, so the clicks that follow are still
            // tested on their own account.
            if (!Controller->bPauseMenuOpen)
            {
                Controller->SetPauseMenuOpen(true);
            }
        }
        if (AtTime(1.0f))
        {
            FVector2D Centre;
            // Moves the cursor without clicking, so that the picture 0.3 s later shows the button
            // hovered. A missing button is passed over here because the click at 1.5 s reports it.
            if (ZorvAutoTestUi::FindHitBoxCentre(Hud, FName("P_Settings"), Centre))
            {
                ZorvUI::WarpCursorToViewport(Centre);
            }
        }
        if (AtTime(1.3f))
        {
            ShotPrefixed("01_pause_hover_settings");
        }
        if (AtTime(1.5f))
        {
            Click("P_Settings");
        }
        if (AtTime(1.8f))
        {
            Check(Controller->bPauseSettingsOpen, Str::Printf("ZORV-01 pause menu: a mouse click on SETTINGS opens the settings (%s)", Res.c_str()));
            // The settings are forced open and set to tab 0. The click on VIDEO then has to change
            // the tab to 1; had the form already stood on tab 1, its check would pass with no
            // click at all.
            Controller->bPauseSettingsOpen = true;
            ZorvSettingsForm::ActiveTab = 0;
        }
        if (AtTime(2.1f))
        {
            Click("ST_Video");
        }
        if (AtTime(2.4f))
        {
            Check(ZorvSettingsForm::ActiveTab == 1, "ZORV-01 settings: a mouse click on the VIDEO tab opens it");
            ShotPrefixed("02_settings_video");
        }
        if (AtTime(2.6f))
        {
            // The same precaution the other way round: the form is put on tab 1 first, so that
            // reaching tab 0 can be credited to the click on GENERAL.
            ZorvSettingsForm::ActiveTab = 1;
            Click("ST_General");
        }
        if (AtTime(2.9f))
        {
            Check(ZorvSettingsForm::ActiveTab == 0, "ZORV-01 settings: a mouse click on the GENERAL tab goes back to it");
        }
        if (AtTime(3.1f))
        {
            Click("S_Back");
        }
        if (AtTime(3.4f))
        {
            Check(!Controller->bPauseSettingsOpen && Controller->bPauseMenuOpen, "ZORV-01 settings: a mouse click on BACK returns to the pause menu");
            Controller->bPauseSettingsOpen = false;
            Advance();
        }
        break;
    case 2: // RESUME with a press still held
        if (bEntered)
        {
            if (!Controller->bPauseMenuOpen)
            {
                Controller->SetPauseMenuOpen(true);
            }
            // Read before the press, as the reference for the digging check at the end of the
            // step.
            Run.LitresBefore = PlayerState ? PlayerState->LitresExcavated : 0.f;
        }
        // Presses the button and leaves it down; the release follows 0.8 s later. A full click
        // would let go at once and could not show whether a held press carries over into play.
        if (AtTime(0.4f) && !ZorvAutoTestUi::PressHitBox(Hud, FName("P_Resume")))
        {
            Check(false, "RESUME is on screen to be clicked");
        }
        if (AtTime(0.7f))
        {
            Check(!Controller->bPauseMenuOpen && !Controller->bShowMouseCursor,
                  "ZORV-01 pause menu: a mouse click on RESUME closes it and takes the mouse back for looking");
        }
        if (AtTime(1.2f))
        {
            // Has to be read before the release on the next line, since the case under test is the
            // button still being down after the menu has closed.
            Check(!Character->bPrimaryHeld, "the press that clicked RESUME, still held, does not swing the shovel");
            ZorvAutoTestUi::ReleaseLeftButton();
        }
        if (AtTime(1.6f))
        {
            const float After = PlayerState ? PlayerState->LitresExcavated : 0.f;
            Check(!Controller->bEnableClickEvents, "back in play, click events are off again");
            // The tolerance is so small that the two readings must in effect be equal. The second
            // is taken 0.4 s after the release, so digging set off by the release would count as
            // well.
            Check(std::fabs(After - Run.LitresBefore) <= 1e-8f,
                  Str::Printf("nothing was dug by the click (%.1f L before, %.1f L after)", Run.LitresBefore, After));
            if (Controller->bPauseMenuOpen)
            {
                Controller->SetPauseMenuOpen(false);
            }
            Advance();
        }
        break;
    case 3: // alt-tab
        if (bEntered)
        {
            // Tells the controller that focus was lost without touching the real window, so the
            // step does not depend on the desktop around it.
            Controller->HandleWindowFocus(false);
        }
        if (AtTime(0.6f))
        {
            Check(Controller->bPausedBySelf && Paused() && Controller->bPauseMenuOpen, "alt-tab: the site pauses behind the pause menu");
            ShotPrefixed("03_alttab_pause");
        }
        if (AtTime(0.8f))
        {
            Click("P_Resume");
        }
        if (AtTime(1.2f))
        {
            Check(!Paused() && !Controller->bPauseMenuOpen, "ZORV-01 back from alt-tab: a mouse click on RESUME carries on");
            if (Controller->bPauseMenuOpen)
            {
                Controller->SetPauseMenuOpen(false);
            }
            // Focus is reported as regained only after the check above, so that check measures the
            // click on RESUME alone.
            Controller->HandleWindowFocus(true);
            Advance();
        }
        break;
    case 4: // a field note over the pause menu
    {
        FInputDeviceState* Keys = Device();
        if (!Notes || !Keys)
        {
            Check(false, "field notes are there");
            Advance();
            break;
        }
        // Overall limit for the sub-steps, some of which wait on work with no fixed length. An
        // open form is discarded and the menu closed, so neither covers the screens of the later
        // steps.
        if (StepTime > 20)
        {
            Check(false, Str::Printf("the note over the pause menu finished (stuck at step %d)", Run.SubStep));
            if (Notes->NoteFormState != 0)
            {
                Notes->DiscardNote();
            }
            Controller->SetPauseMenuOpen(false);
            Advance();
            break;
        }
        if (bEntered)
        {
            ZorvUI::SimulateKeyPress(EKeys::Escape);
        }
        if (Run.SubStep == 0)
        {
            if (AtTime(0.6f) && !Controller->bPauseMenuOpen)
            {
                Check(false, "Esc opened the pause menu again");
                Controller->SetPauseMenuOpen(true);
            }
            if (AtTime(1.0f))
            {
                // The key goes to the notes object directly and the check follows in the same
                // tick, so the form has to open within this call.
                ZorvAutoTestFieldNotes::PressKey(*Notes, *Keys, EKeys::F8);
                Check(Notes->NoteFormState != 0 && Controller->bPauseMenuOpen,
                      "ZORV-10 F8 in the pause menu: the form opens and the menu stays up for the photo");
                NextSub();
            }
        }
        else if (Run.SubStep == 1)
        {
            // Polled on each tick with three outcomes: the photo is ready and gets checked, 6 s
            // have passed with no encoding under way and it counts as failed, or the wait goes on.
            // A slow encoder is thus cut off by the step's 20 s limit, not by the 6 s.
            if (Notes->HasPhoto())
            {
                const int32 WantW = std::min(ViewW, 2560);
                // Scales the height with the width and rounds to the nearest pixel. A 3440x1440
                // screen gives a width of 2560 and 2560 * 1440 / 3440 = 1071.6, so 1072; a
                // 1920x1080 screen keeps its size. The inner max avoids a division by zero, the
                // outer one keeps at least one row.
                const int32 WantH = std::max(1, int32(std::floor(double(WantW) * ViewH / std::max(ViewW, 1) + 0.5)));
                const FIntPoint Size = Notes->GetPhotoSize();
                const int32 Bytes = Notes->GetPhotoBytes();
                Check(Size.X == WantW && Size.Y == WantH && Bytes > 0 && Bytes < 2000000,
                      Str::Printf("ZORV-09 the F8 photo of a %s screen is %dx%d (want %dx%d), %d KB (well under the server's 4 MB)", Res.c_str(),
                                  Size.X, Size.Y, WantW, WantH, Bytes / 1024));
                NextSub();
            }
            else if (SubAfter(6.f) && !Notes->IsEncodingPhoto())
            {
                Check(false, "the F8 photo developed within 6 s");
                NextSub();
            }
        }
        else if (Run.SubStep == 2 && SubAfter(0.4f))
        {
            FVector2D Centre;
            // The form's controls are asked for through the notes object and clicked by position,
            // unlike the menu buttons, which are found as hit boxes of the HUD.
            if (Notes->GetControlCenter("FN_Cat1", Centre))
            {
                ZorvAutoTestUi::ClickAt(Centre);
            }
            else
            {
                Check(false, "the form's kind chips are on screen");
            }
            NextSub();
        }
        else if (Run.SubStep == 3 && SubAfter(0.3f))
        {
            // The menu has to be still open as well: a click that fell through the form could have
            // pressed something in the menu beneath it.
            Check(Notes->NoteFormState != 0 && Notes->CategoryIndex == 1 && Controller->bPauseMenuOpen,
                  "ZORV-10 the form takes the mouse over the pause menu (a kind chip clicked, the menu under it untouched)");
            ZorvAutoTestFieldNotes::TypeText(*Notes, *Keys, "Pause menu note [clicks test]");
            NextSub();
        }
        else if (Run.SubStep == 4 && SubAfter(0.4f))
        {
            ShotPrefixed("04_note_over_pause");
            NextSub();
        }
        else if (Run.SubStep == 5 && SubAfter(0.4f))
        {
            ZorvAutoTestFieldNotes::PressKey(*Notes, *Keys, EKeys::Enter);
            // Read in the same tick as the Enter that files the note, and kept because the files
            // are looked up at least 0.5 s later.
            Run.NoteId = Notes->LastFiledId;
            NextSub();
        }
        else if (Run.SubStep == 6 && SubAfter(0.5f) && Notes->NotesBeingFiled() == 0)
        {
            Check(Notes->NoteFormState == 0 && Controller->bPauseMenuOpen && Controller->bShowMouseCursor,
                  "ZORV-10 filed: the form closes back to the pause menu, with the cursor");
            const FString Pending = UZorvFieldNotes::GetPendingDir();
            // The notes folder is used when the note is marked sent and no longer pending. In
            // every other case, one where neither holds included, the pending folder is searched.
            const FString Folder = ZorvAutoTestFieldNotes::IsPending(Run.NoteId) || !ZorvAutoTestFieldNotes::IsSent(Run.NoteId)
                                       ? Pending
                                       : UZorvFieldNotes::GetNotesDir();
            const nlohmann::ordered_json Note = ZorvAutoTestFieldNotes::LoadJson(FPaths::Combine(Folder, Run.NoteId + ".json"));
            // A note that could not be loaded leaves this empty, so the check for the pause entry
            // fails with an empty list in its message.
            const FString OpenUi = Note.is_null() ? FString() : JoinedStrings(Note["context"]["player"]["open_ui"]);
            bool bPause = false;
            for (const FString& Part : Str::Split(OpenUi, ", "))
            {
                // Compares whole entries and ignores case: "Pause" counts, while a longer word
                // that merely contains it does not.
                bPause = bPause || Str::EqualsIgnoreCase(Part, "pause");
            }
            Check(bPause, Str::Printf("ZORV-10 the note's open_ui lists the pause menu: [%s]", OpenUi.c_str()));
            // The width arrives as text: "2560" becomes 2560, while a missing or unreadable value
            // becomes 0 and so fails the comparison on any real screen.
            const int32 Width = int32(ZorvAutoTestFieldNotes::JsonText(Note, "context.screenshot.width").empty()
                                          ? 0
                                          : std::trunc(Str::ToDouble(ZorvAutoTestFieldNotes::JsonText(Note, "context.screenshot.width")).value_or(0)));
            Check(!Note.is_null() && Width == std::min(ViewW, 2560), Str::Printf("ZORV-09 the filed note's photo is %d px wide", Width));
            const FString Photo = FPaths::Combine(Folder, Run.NoteId + ".jpg");
            const FString Copy = FPaths::Combine(ShotDir, Str::Printf("clicks_%s_05_note_photo.jpg", Res.c_str()));
            // The copy's name holds the screen size and nothing that differs from run to run, so
            // the one left by an earlier run is removed first. Copy takes the target before the
            // source.
            FFileManager::Get().Delete(Copy);
            FFileManager::Get().Copy(Copy, Photo);
            NextSub();
        }
        else if (Run.SubStep == 7)
        {
            // Runs on every tick of this sub-step, so a menu that closes during the 2.6 s wait is
            // opened again before the picture.
            if (!Controller->bPauseMenuOpen)
            {
                Controller->SetPauseMenuOpen(true);
            }
            if (SubAfter(2.6f))
            {
                ShotPrefixed("06_back_to_pause");
                NextSub();
            }
        }
        else if (Run.SubStep == 8 && SubAfter(0.3f))
        {
            Click("P_Resume");
            NextSub();
        }
        else if (Run.SubStep == 9 && SubAfter(0.4f))
        {
            Check(!Controller->bPauseMenuOpen, "ZORV-01 after the note: a mouse click on RESUME closes the pause menu");
            if (Controller->bPauseMenuOpen)
            {
                Controller->SetPauseMenuOpen(false);
            }
            Advance();
        }
        break;
    }
    case 5: // the catalog terminal
    {
        AZorvTerminal* Terminal = FirstActor<AZorvTerminal>(World);
        UZorvToolDef* Pickaxe = Registry ? Registry->FindTool(FName("Pickaxe")) : nullptr;
        if (!Terminal || !Pickaxe || !ZorvHud || !State)
        {
            Check(false, "the catalog terminal and the pickaxe");
            Advance();
            break;
        }
        if (bEntered)
        {
            // Paid in on entry, well before MoneyBefore is read at 1.5 s, so it cannot hide the
            // drop in the balance that the purchase check looks for.
            State->AddMoney(100000, "AutoTest");
            const FVector At = Terminal->GetActorLocation();
            ZorvAutoTest::TeleportAndLook(Character, At + Terminal->GetActorForwardVector() * 160.0 + FVector(0, 0, 100),
                                          At + FVector(0, 0, 130));
            Controller->OpenTerminal(Terminal);
            Run.WantedRow = -1;
        }
        if (AtTime(1.2f))
        {
            for (size_t I = 0; I < ZorvHud->CatalogRows.size(); ++I)
            {
                // Rows are matched by object and not by name. The index found also names the row's
                // hit box: the pickaxe at index 4 is clicked as "Sel_4".
                if (ZorvHud->CatalogRows[I].Get() == Pickaxe)
                {
                    Run.WantedRow = int32(I);
                    break;
                }
            }
            Check(Run.WantedRow != -1, "the pickaxe is in the catalog");
            Click(Str::Printf("Sel_%d", Run.WantedRow));
        }
        if (AtTime(1.5f))
        {
            Check(ZorvHud->CatalogSelection == Run.WantedRow,
                  Str::Printf("ZORV-01 catalog: a mouse click on a row shows that item (page %d, want %d)", ZorvHud->CatalogSelection, Run.WantedRow));
            if (Run.WantedRow >= 0)
            {
                // Shows the pickaxe's page even if the row click failed, so that its BUY button
                // can still be tested.
                ZorvHud->CatalogSelection = Run.WantedRow;
            }
            Run.MoneyBefore = State->BalanceCents;
            ShotPrefixed("07_catalog");
        }
        if (AtTime(1.8f) && Run.WantedRow >= 0)
        {
            // The BUY button is named after the item it sells.
            Click("Buy_" + Pickaxe->ToolId.ToString());
        }
        if (AtTime(3.0f))
        {
            // Any fall in the balance since 1.5 s passes; the amount is not compared with the
            // price. The purchase has 1.2 s to go through.
            Check(Run.WantedRow >= 0 && State->BalanceCents < Run.MoneyBefore,
                  Str::Printf("ZORV-01 catalog: a mouse click on BUY buys it ($%.2f -> $%.2f)", double(Run.MoneyBefore) * 0.01,
                              double(State->BalanceCents) * 0.01));
            // Taken anew after the purchase and just before the arrow is clicked, so the page
            // check compares against the page then showing.
            Run.SelectionBefore = ZorvHud->CatalogSelection;
            Click("Page_Next");
        }
        if (AtTime(3.3f))
        {
            Check(ZorvHud->CatalogSelection != Run.SelectionBefore,
                  Str::Printf("ZORV-01 catalog: a mouse click on the arrow turns the page (%d -> %d)", Run.SelectionBefore, ZorvHud->CatalogSelection));
        }
        if (AtTime(3.5f))
        {
            Click("Cat_1");
        }
        if (AtTime(3.8f))
        {
            Check(ZorvHud->CatalogCategory == 1, "ZORV-01 catalog: a mouse click on a category tab filters the catalog");
            ShotPrefixed("08_catalog_category");
        }
        if (AtTime(4.0f))
        {
            ZorvUI::SimulateKeyPress(EKeys::Escape);
        }
        if (AtTime(4.4f))
        {
            Check(!Controller->OpenTerminalActor.IsValid(), "Esc closes the catalog");
            if (Controller->OpenTerminalActor.IsValid())
            {
                Controller->RestoreGameInput();
            }
            // Takes off the filter set by the click on the category tab, so the catalog does not
            // keep it for whoever opens it next.
            ZorvHud->CatalogCategory = 0;
            Advance();
        }
        break;
    }
    case 6: // the collector-bot panel
        if (bEntered)
        {
            Run.Bot = nullptr;
            // 250 cm behind the worker, lowered or raised to the ground by SurfacePoint.
            const FVector Behind = Character->GetActorLocation() - Character->GetActorForwardVector() * 250.0;
            AZorvPlaceable* Placed = ZorvAutoTest::SpawnKit(World, Registry, FName("CollectorBot"),
                                                            ZorvAutoTest::SurfacePoint(World, Behind.X, Behind.Y), 0.f);
            Run.Bot = Cast<AZorvCollectorBot>(Placed);
            // Catches both a kit that did not spawn and one that is not a collector bot. The step
            // ends here, before any click on a panel that could not open.
            if (!Run.Bot.IsValid())
            {
                Check(false, "a collector bot to set up");
                Advance();
                break;
            }
        }
        if (AZorvCollectorBot* Bot = Run.Bot.Get())
        {
            if (AtTime(1.0f))
            {
                LookAt(Character, Bot->GetActorLocation());
                Controller->OpenBotPanel(Bot);
            }
            if (AtTime(1.5f))
            {
                // Read right before the click. The check wants a smaller value and not a certain
                // one, so the size of one arrow step may change without breaking it.
                Run.RadiusBefore = Bot->RadiusScale;
                Click("Bot_RadDown");
            }
            if (AtTime(1.8f))
            {
                Check(Bot->RadiusScale < Run.RadiusBefore,
                      Str::Printf("ZORV-01 bot setup: a mouse click on the radius arrow changes it (%.2f -> %.2f)", Run.RadiusBefore, Bot->RadiusScale));
                ShotPrefixed("09_bot_panel");
            }
        }
        if (AtTime(2.0f))
        {
            Click("Bot_Close");
        }
        if (AtTime(2.3f))
        {
            Check(!Controller->BotPanelBot.IsValid() && !Controller->bShowMouseCursor, "ZORV-01 bot setup: a mouse click on CLOSE closes the panel");
            if (Controller->BotPanelBot.IsValid())
            {
                Controller->RestoreGameInput();
            }
            if (AZorvCollectorBot* Bot = Run.Bot.Get())
            {
                // Removed whether or not the panel closed, so the bot does not go on working
                // through the remaining steps.
                Bot->Destroy();
            }
            Advance();
        }
        break;
    case 7: // the staff locker
    {
        AZorvLocker* Locker = FirstActor<AZorvLocker>(World);
        if (!Locker)
        {
            Check(false, "a staff locker at camp");
            Advance();
            break;
        }
        const FVector At = Locker->GetActorLocation();
        if (bEntered)
        {
            ZorvAutoTest::PlacePawn(Character, At + Locker->GetActorRotation().Vector() * 230.0 + FVector(0, 0, 100));
        }
        // The view is turned to the locker on each tick up to 1.5 s and then left alone, just
        // before the locker opens at 1.6 s.
        if (StepTime < 1.5f)
        {
            LookAt(Character, At + FVector(0, 0, 110));
        }
        if (AtTime(1.6f))
        {
            Controller->OpenLocker(Locker);
        }
        if (AtTime(3.4f))
        {
            Run.ZoomBefore = Controller->LookEditor.HeadZoom;
            Click("F_Zoom");
        }
        if (AtTime(3.7f))
        {
            // Tests for a difference, not a direction, so the button may zoom in or out from the
            // state it finds.
            Check(Controller->LookEditor.HeadZoom != Run.ZoomBefore, "ZORV-01 locker: a mouse click on the zoom button zooms");
        }
        if (AtTime(4.6f))
        {
            ShotPrefixed("10_locker");
        }
        if (AtTime(4.8f))
        {
            Click("F_Done");
        }
        if (AtTime(5.2f))
        {
            Check(!Controller->bLockerOpen, "ZORV-01 locker: a mouse click on DONE closes the employee file");
            if (Controller->bLockerOpen)
            {
                Controller->CloseLocker();
            }
            Advance();
        }
        break;
    }
    case 8: // the end-of-shift report
        // Covers a report that does not open and one that opens without its button. The report is
        // closed here if need be, so it does not lie over the pause menu of the last step.
        if (StepTime > 15)
        {
            Check(false, "the site report came up with its CLOCK IN card");
            if (State && State->bShiftReportOpen)
            {
                Controller->CloseShiftReport();
            }
            Advance();
            break;
        }
        if (AtTime(0.5f))
        {
            Controller->ConsoleCommand("ZorvEndShift");
        }
        if (Run.SubStep == 0 && StepTime > 3 && State && State->bShiftReportOpen && Hud)
        {
            FVector2D Centre;
            // The button's position is thrown away; finding it shows that the card is drawn. The
            // waits for the picture and the click count from that moment, not from the opening of
            // the report.
            if (ZorvAutoTestUi::FindHitBoxCentre(Hud, FName("Shift_Continue"), Centre))
            {
                NextSub();
            }
        }
        else if (Run.SubStep == 1 && SubAfter(1.2f))
        {
            ShotPrefixed("11_site_report");
            ++Run.SubStep; // the click's 1.6 s counts from the same start as the picture's
        }
        else if (Run.SubStep == 2 && SubAfter(1.6f))
        {
            Click("Shift_Continue");
            NextSub();
        }
        else if (Run.SubStep == 3 && SubAfter(0.5f))
        {
            // Passes on day 2 alone, so the scenario has to begin on day 1 with no other shift
            // ended before this one.
            Check(State && !State->bShiftReportOpen && State->Day == 2,
                  Str::Printf("ZORV-01 end of shift: a mouse click on CLOCK IN starts day %d", State ? State->Day : 0));
            if (State && State->bShiftReportOpen)
            {
                Controller->CloseShiftReport();
            }
            Advance();
        }
        break;
    case 9: // quit
        if (AtTime(1.5f))
        {
            ZorvUI::SimulateKeyPress(EKeys::Escape);
        }
        if (AtTime(2.0f))
        {
            if (!Controller->bPauseMenuOpen)
            {
                Controller->SetPauseMenuOpen(true);
            }
            if (Notes)
            {
                // Done ahead of the click on QUIT, since no later step would get the chance once
                // the quit is under way.
                Notes->PurgeTestNotes();
            }
        }
        if (AtTime(2.3f))
        {
            // The click is carried out when the viewport routes it, after this tick; the quit it
            // sends is seen as it happens.
            static FDelegateHandle QuitSeen;
            // The handle is static, so coming here again replaces the earlier listener instead of
            // adding a second one. The listener has to be in place before the click below, or the
            // quit could pass unseen.
            UEngine::OnExitCommand.Remove(QuitSeen);
            const TWeakObjectPtr<AZorvAutoTest> Weak(this);
            QuitSeen = UEngine::OnExitCommand.AddLambda([Weak] {
                // The engine's delegate can outlive the runner, hence the weak pointer. The step
                // test keeps an exit that comes outside this step from being counted as the
                // click's work.
                if (AZorvAutoTest* Runner = Weak.Get(); Runner && Runner->Step == 9)
                {
                    Runner->Check(true, "ZORV-01 pause menu: a mouse click on QUIT TO DESKTOP quits");
                    Runner->Finish();
                }
            });
            Click("P_Quit");
        }
        // Reached if no quit was seen within 1.2 s of the click. The run is then finished from
        // here, so it ends either way, with a pass or a failure.
        if (PastTime(3.5f))
        {
            Check(false, "ZORV-01 pause menu: a mouse click on QUIT TO DESKTOP quits");
            Finish();
        }
        break;
    default:
        break;
    }
    return true;
}
