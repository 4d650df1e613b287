/*
 * Drives two self-tests from the core ticker, since they begin before a site is there to run them:
 * the crash prompt at the next launch, and the note form on the main menu. The start hook fills
 * one static state record and adds Tick, which finds the engine's objects afresh on each call and
 * passes them to the step function of the scenario. Steps press keys, record checks and shots, and
 * move the record on; pauses are measured from the time of the last move. Whatever ends the steps,
 * the run leaves through ResultStep, which logs the totals, and ExitStep, which closes the game.
 */
#include "Zorvane/Test/ZorvAutoTestFieldNoteTicker.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/CoreDelegates.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Ticker.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/Engine.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/HUD.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/FrontEnd/ZorvMenuHUD.h"
#include "Zorvane/Notes/ZorvFieldNotes.h"
#include "Zorvane/Notes/ZorvTester.h"
#include "Zorvane/Test/ZorvAutoTestFieldNotes.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"
#include "Zorvane/ZorvLog.h"

namespace ZorvAutoTestFieldNotes
{
namespace
{
// Looked for in the crash folders once the report has its answer, as the sign that a folder is
// settled.
constexpr const char* CrashHandledName = "ZorvHandled.txt";
// Compared whole with the filed note's text field, so a single lost or doubled key fails the
// check.
constexpr const char* MenuNoteText = "Menu note: the shift board needs a coffee ring [note menu]";

// Installed before main: the hook waits for the engine, which reads the command line first.
bool RegisterStartHook()
{
    FCoreDelegates::OnPostEngineInit.AddStatic(&OnPostEngineInit);
    return true;
}
const bool GStartHookRegistered = RegisterStartHook();

FString FileIn(const FString& Folder, FStringView Name) { return FPaths::Combine(Folder, FString(Name)); }

/// The note's JSON where it is: still pending, or already taken by the stub and moved on.
nlohmann::ordered_json LoadFiledNote(const FString& Id)
{
    // The notes folder is read only for a note that is sent and no longer pending. One that is
    // still pending, or is in neither state, is looked for in pending/.
    const FString Folder = IsPending(Id) || !IsSent(Id) ? UZorvFieldNotes::GetPendingDir() : UZorvFieldNotes::GetNotesDir();
    return LoadJson(FileIn(Folder, Id + ".json"));
}

// Gives -1 while no reply is recorded. Callers wait for 0 or more and judge the code afterwards: a
// 500 ends the wait as well as a 201 does, but fails the check.
int32 ReplyCode(const UZorvFieldNotes& Notes, const FString& Id)
{
    const auto It = Notes.LastReplyCodes.find(Id);
    return It == Notes.LastReplyCodes.end() ? -1 : It->second;
}

/// The form is shown with no slip over it, drawn twice, and its photo is in or not coming.
bool NoteFormReady(const UZorvFieldNotes& Notes, double SinceMark)
{
    return Notes.ModalForm == 0 && IsFormReady(Notes, float(SinceMark));
}

// Moves on and restarts the pause clock. Code that jumps to ResultStep sets the step alone, which
// is enough because Tick stamps the time again when it leaves that step.
void NextStep(FZorvFieldNoteTestState& State, double Now, int32 Step)
{
    State.Step = Step;
    State.StepMark = Now;
}

// Null while the controller has no input subsystem; the step functions then return and try again
// on the next tick.
FInputDeviceState* DeviceOf(APlayerController& Controller)
{
    UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::Get(&Controller);
    return Input ? &Input->GetDeviceState() : nullptr;
}
} // namespace

// One record for the process, built at first use. The ticker's lambda reaches it through here and
// so has nothing to capture that could go out of scope.
FZorvFieldNoteTestState& GetTestState()
{
    static FZorvFieldNoteTestState State;
    return State;
}

// Covers more names than this file's hook starts: "fieldnotesample" is on the list because it runs
// on the core ticker too, but it has its own hook and its own Tick. Case is ignored.
bool IsTickerScenario(FStringView Name)
{
    return Str::EqualsIgnoreCase(Name, "fieldnotemenu") || Str::EqualsIgnoreCase(Name, "crashsend") ||
           Str::EqualsIgnoreCase(Name, "fieldnotesample");
}

void OnPostEngineInit()
{
    const FString Name = FZorvRunMode::Get().Scenario;
    if (!Str::EqualsIgnoreCase(Name, "fieldnotemenu") && !Str::EqualsIgnoreCase(Name, "crashsend"))
    {
        return;
    }
    FZorvFieldNoteTestState& State = GetTestState();
    State = FZorvFieldNoteTestState();
    State.Scenario = Name;
    UE_LOG(LogZorvane, Display, "AUTOTEST start scenario=%s", ZorvAutoTest::CleanForLog(Name).c_str());
    FTSTicker::GetCoreTicker().AddTicker([](float) { return Tick(GetTestState()); }, 0.05f);
}

// Counts and logs, and does not stop anything: after a failed check the steps go on unless the
// caller also sets ResultStep, so one run can report several failures.
void Check(FZorvFieldNoteTestState& State, bool bOk, const FString& Label)
{
    (bOk ? State.PassCount : State.FailCount) += 1;
    UE_LOG(LogZorvane, Display, "AUTOTEST %s: %s", bOk ? "PASS" : "FAIL", ZorvAutoTest::CleanForLog(Label).c_str());
}

void Shot(const FZorvFieldNoteTestState& State, const FString& Name)
{
    const FString Folder = FPaths::AutoTestDir();
    FFileManager::Get().MakeDirectory(Folder, true);
    const FString Path = FileIn(Folder, ZorvAutoTest::ShotFileName(State.Scenario, Name));
    if (FGameViewport* Viewport = FGameViewport::GetActive())
    {
        Viewport->GetRenderer().RequestScreenshot(Path);
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST shot %s", ZorvAutoTest::CleanForLog(Path).c_str());
}

// Needs both parts: the context file under its exact name and at least one .log file of any name.
bool IsCompleteCrashFolder(const FString& Folder)
{
    FFileManager& Files = FFileManager::Get();
    return Files.FileExists(FileIn(Folder, "CrashContext.runtime-xml")) && !Files.FindFiles(Folder, "*.log").empty();
}

// Stays on the ticker until the exit request has been made. The step functions' own return values
// are not used here.
bool Tick(FZorvFieldNoteTestState& State)
{
    const double Now = FPlatformTime::Seconds();
    if (State.StartTime < 0)
    {
        State.StartTime = Now;
    }
    // Set each call: the viewport may come after the engine, and a map load makes a new one.
    ZorvAutoTest::DrawOffscreenOnlyWhenAsked();
    UWorld* World = GEngine ? GEngine->GetCurrentWorld() : nullptr;
    UGameInstance* Instance = GEngine ? GEngine->GetGameInstance() : nullptr;
    UZorvFieldNotes* Notes = Instance ? Instance->GetSubsystem<UZorvFieldNotes>() : nullptr;
    APlayerController* Controller = Instance && World ? Instance->GetFirstLocalPlayerController(World) : nullptr;
    FGameViewport* Viewport = FGameViewport::GetActive();
    // A limit on the whole run, counted from the first tick, for waits that have no deadline of
    // their own. The test against ResultStep keeps a run that is already finishing from being
    // failed a second time.
    if (Now - State.StartTime > StallSeconds && State.Step < ResultStep)
    {
        Check(State, false, Str::Printf("%s stalled at step %d", State.Scenario.c_str(), State.Step));
        State.Step = ResultStep;
    }
    // Reached one tick after a step function asks for it, or in the same call after a stall.
    // Moving straight on to ExitStep keeps the result line to one per run.
    if (State.Step == ResultStep)
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST RESULT scenario=%s pass=%d fail=%d", ZorvAutoTest::CleanForLog(State.Scenario).c_str(),
               State.PassCount, State.FailCount);
        NextStep(State, Now, ExitStep);
        return true;
    }
    if (State.Step == ExitStep)
    {
        // The 2 s count from the result line and leave the game time to finish what was asked for
        // last, such as a screenshot.
        if (Now - State.StepMark > 2 && GEngine)
        {
            GEngine->RequestExit("field notes core test done");
            return false;
        }
        return true;
    }
    // Until all of these exist the call does nothing, so a slow load costs time from the stall
    // limit but fails no check by itself.
    if (Notes && Controller && Viewport && Controller->GetHUD())
    {
        if (Str::EqualsIgnoreCase(State.Scenario, "crashsend"))
        {
            StepCrashSend(State, Now, World, *Notes, *Controller, *Viewport);
        }
        else
        {
            StepFieldNoteMenu(State, Now, World, *Notes, *Controller, *Viewport);
        }
    }
    return true;
}

bool StepCrashSend(FZorvFieldNoteTestState& State, double Now, UWorld* World, UZorvFieldNotes& Notes, APlayerController& Controller,
                   FGameViewport& Viewport)
{
    (void)World;
    (void)Viewport;
    FInputDeviceState* Device = DeviceOf(Controller);
    if (!Device)
    {
        return true;
    }
    const double SinceMark = Now - State.StepMark;
    if (State.Step == 0)
    {
        // The sign-in may come before the crash prompt. Two drawn frames are awaited so that the
        // keys go to a form that is really up.
        if (Notes.ModalForm == 1 && Notes.FormFrames >= 2)
        {
            TypeText(Notes, *Device, "Crash T\xC3\xABster");
            PressKey(Notes, *Device, EKeys::Enter);
            Check(State, Str::EqualsIgnoreCase(FZorvTester::Get().Name, "Crash T\xC3\xABster"), "signed in first");
            // The step stays 0, because the crash prompt is expected next and is handled by the
            // branch below.
            State.StepMark = Now;
        }
        else if (Notes.ModalForm == 2 && Notes.FormFrames >= 2)
        {
            // Copied now because the list is expected to be empty after SEND, while step 2 still
            // has to visit these folders.
            State.CrashFolders = Notes.UnansweredCrashes;
            // Starts false for an empty list, so a prompt that names no folder fails instead of
            // passing with nothing looked at.
            bool bAllComplete = !State.CrashFolders.empty();
            for (const FString& Folder : State.CrashFolders)
            {
                bAllComplete = bAllComplete && IsCompleteCrashFolder(Folder);
            }
            // This platform writes no minidump: a crash folder holds the context and the log.
            Check(State, bAllComplete && Notes.FormHasKeyboard(),
                  Str::Printf("next launch: THE GAME CRASHED LAST TIME (%d crash folder(s) in Saved/Crashes, each with "
                              "CrashContext.runtime-xml and the log)",
                              int32(State.CrashFolders.size())));
            Shot(State, "prompt");
            // This stamp starts the half second that step 1 waits, so typing does not change the
            // slip in the tick that asked for its picture.
            NextStep(State, Now, 1);
        }
        else if (Now - State.StartTime > 60)
        {
            Check(State, false, "no crash prompt at the launch after the crash");
            State.Step = ResultStep;
        }
        return true;
    }
    if (State.Step == 1)
    {
        if (SinceMark > 0.5)
        {
            // UnicodeText goes last so that step 2 can test the end of the stored text: a cut or a
            // garbled character shows up there.
            TypeText(Notes, *Device, "Testing the crash path on purpose [crash] " + UnicodeText);
            PressKey(Notes, *Device, EKeys::Enter);
            // A folder is marked only once the service has its report (the next step looks).
            Check(State, Notes.ModalForm == 0 && Notes.UnansweredCrashes.empty() && !Notes.FormHasKeyboard(),
                  "SEND: the slip goes, the crash folder is not offered again, the game has its keys");
            NextStep(State, Now, 2);
        }
        return true;
    }
    if (State.Step == 2)
    {
        const FString CrashId = Notes.FiledCrashIds.empty() ? FString() : Notes.FiledCrashIds.back();
        const int32 Code = CrashId.empty() ? -1 : ReplyCode(Notes, CrashId);
        // Three things must hold before judging: a report was filed, its reply is recorded, and
        // nothing is still being sent. Until then this step waits, for up to 60 s after SEND.
        if (!CrashId.empty() && Code >= 0 && !Notes.IsSending())
        {
            const nlohmann::ordered_json Report = LoadJson(FileIn(UZorvFieldNotes::GetNotesDir(), CrashId + ".json"));
            const FString Xml = Report.is_null() ? FString() : JsonText(Report, "crash_context_xml");
            const FString Text = Report.is_null() ? FString() : JsonText(Report, "text");
            // One folder without the marker file is enough to fail, and so is an empty list.
            bool bMarked = !State.CrashFolders.empty();
            for (const FString& Folder : State.CrashFolders)
            {
                bMarked = bMarked && FFileManager::Get().FileExists(FileIn(Folder, CrashHandledName));
            }
            Check(State,
                  Code == 201 && !Report.is_null() && JsonText(Report, "local.kind") == "crash" &&
                      JsonText(Report, "tester.name") == "Crash T\xC3\xABster" && Str::EndsWith(Text, UnicodeText) &&
                      FindPersonalData(Xml).empty() && JsonText(Report, "local.dmp").empty() && JsonText(Report, "context.minidump_sent") == "false" &&
                      bMarked,
                  Str::Printf("the crash report went (%d): %s, scrubbed context %d KB, no minidump on this platform (%s bytes, sent %s), log %s "
                              "lines; the folder is settled (ZorvHandled.txt)",
                              Code, CrashId.c_str(), int32(Xml.size() / 1024), JsonText(Report, "context.minidump_bytes").c_str(),
                              JsonText(Report, "context.minidump_sent").c_str(), JsonText(Report, "context.log_lines").c_str()));
            // Scans the disk again after the markers were checked, so the empty result comes from
            // the folders and not from the list that SEND had cleared.
            Notes.FindUnansweredCrashes();
            Check(State, Notes.UnansweredCrashes.empty(), "never asked again: a new scan finds nothing to answer");
            State.Step = ResultStep;
        }
        else if (SinceMark > 60)
        {
            Check(State, false, "the crash report never got an answer");
            State.Step = ResultStep;
        }
    }
    return true;
}

// Steps run 0 to 4, then 40, then 5 to 10; the numbers are labels and not an order. Each case acts
// once and moves on, or leaves the step unchanged to be tried again on the next tick.
bool StepFieldNoteMenu(FZorvFieldNoteTestState& State, double Now, UWorld* World, UZorvFieldNotes& Notes, APlayerController& Controller,
                       FGameViewport& Viewport)
{
    (void)Viewport;
    AZorvMenuController* Menu = Cast<AZorvMenuController>(&Controller);
    AZorvMenuHUD* Hud = Menu ? Cast<AZorvMenuHUD>(Menu->GetHUD()) : nullptr;
    FInputDeviceState* Device = Menu ? DeviceOf(*Menu) : nullptr;
    if (!Menu || !Hud || !Device)
    {
        // Loading, or a world that is not the menu's: wait; only the whole run's limit ends it.
        return true;
    }
    const double SinceMark = Now - State.StepMark;
    const FZorvTester& Tester = FZorvTester::Get();
    // The game sees the player's keys again once no form holds them.
    const auto MenuHasKeys = [&Notes] { return !Notes.FormHasKeyboard(); };
    switch (State.Step)
    {
    case 0:
        if (Notes.ModalForm == 1 && Notes.FormFrames >= 2)
        {
            Check(State, !FZorvTester::HasName() && Notes.FormHasKeyboard(), "main menu, first launch: PLAYTESTER SIGN-IN comes up by itself");
            Shot(State, "signin");
            NextStep(State, Now, 1);
        }
        else if (Now - State.StartTime > 40)
        {
            Check(State, false, "no sign-in on the menu at the first launch");
            State.Step = ResultStep;
        }
        break;
    case 1:
        if (SinceMark > 0.4)
        {
            PressKey(Notes, *Device, EKeys::Escape);
            // The two flags are separate: skipping at launch uses up the launch question only,
            // which is why step 3 can expect the sign-in once more at F8.
            Check(State, Notes.ModalForm == 0 && !FZorvTester::HasName() && Tester.bAskedLaunch && !Tester.bAskedF8 && MenuHasKeys(),
                  "SKIP: no name, not asked at launch again; the menu has its keys");
            NextStep(State, Now, 2);
        }
        break;
    case 2:
        if (SinceMark > 1)
        {
            // Done before the first F8, when this run has no note of its own yet.
            Notes.PurgeTestNotes();
            Shot(State, "board");
            NextStep(State, Now, 3);
        }
        break;
    case 3:
        if (SinceMark > 0.6)
        {
            PressKey(Notes, *Device, EKeys::F8);
            // Both states are set at once: the note form is already open underneath while the
            // sign-in lies over it.
            Check(State, Notes.NoteFormState != 0 && Notes.ModalForm == 1,
                  "the first F8 after skipping: the photo is taken and the sign-in asks once more, first");
            NextStep(State, Now, 4);
        }
        break;
    case 4:
        if (Notes.FormFrames >= 2 && SinceMark > 0.4)
        {
            Shot(State, "signin_f8");
            // A step of its own puts 0.3 s between asking for the picture and typing into the form
            // it shows.
            NextStep(State, Now, 40);
        }
        break;
    case 40:
        if (SinceMark > 0.3)
        {
            TypeText(Notes, *Device, "Menu T\xC3\xABster");
            PressKey(Notes, *Device, EKeys::Enter);
            // The escaped bytes are the UTF-8 form of one accented letter, so the name also tests
            // that typing keeps a two-byte character whole.
            Check(State, Notes.ModalForm == 0 && Notes.NoteFormState != 0 && Tester.Name == "Menu T\xC3\xABster" && Tester.bAskedF8,
                  "signed in at F8: on to the note, the name kept");
            NextStep(State, Now, 5);
        }
        break;
    case 5:
        if (NoteFormReady(Notes, SinceMark))
        {
            Check(State, Notes.FormHasKeyboard() && Menu->bShowMouseCursor && !(World && World->IsPaused()),
                  "main menu: the form holds the keys, the mouse stays, nothing pauses");
            TypeText(Notes, *Device, MenuNoteText);
            // The filed note is later expected to carry the category "idea", which comes from this
            // click.
            Notes.ClickControl("FN_Cat10");
            NextStep(State, Now, 6);
        }
        break;
    case 6:
        if (SinceMark > 0.4)
        {
            Shot(State, "form");
            NextStep(State, Now, 7);
        }
        break;
    case 7:
        // Two visits share this step: the first presses Enter and keeps the id, later ones find
        // the id set and wait for the files. Without the empty test Enter would be pressed again
        // on each tick.
        if (SinceMark > 0.4 && State.NoteId.empty())
        {
            PressKey(Notes, *Device, EKeys::Enter);
            State.NoteId = Notes.LastFiledId;
            if (State.NoteId.empty())
            {
                Check(State, false, "the menu note was not filed");
                State.Step = ResultStep;
            }
        }
        else if (!State.NoteId.empty() && Notes.NotesBeingFiled() == 0)
        {
            // The note's files are written on a worker; they are judged once they are there.
            const nlohmann::ordered_json Note = LoadFiledNote(State.NoteId);
            // The label below is built whether or not the check holds, so the lookup gives an
            // empty text when the note could not be loaded.
            const auto Field = [&](FStringView Path) { return Note.is_null() ? FString() : JsonText(Note, Path); };
            Check(State,
                  Notes.NoteFormState == 0 && !Note.is_null() && Field("context.player.role") == "menu" && Field("category") == "idea" &&
                      Field("context.map") == "L_Menu" && Field("local.jpg") == State.NoteId + ".jpg" &&
                      Field("tester.name") == "Menu T\xC3\xABster" && Field("local.log") == State.NoteId + ".log.gz" &&
                      Field("text") == MenuNoteText,
                  Str::Printf("filed from the menu: %s, role %s, map %s, [%s], tester %s, photo + log", State.NoteId.c_str(),
                              Field("context.player.role").c_str(), Field("context.map").c_str(), Field("category").c_str(),
                              Field("tester.name").c_str()));
            bool bStoredFiledBefore = false;
            if (GConfig)
            {
                // The stored setting is read as well as the one in memory, since either being set
                // would take the first-note message away from the site.
                GConfig->GetBool("Zorvane.FieldNotes", "FiledBefore", bStoredFiledBefore, GGameUserSettingsIni);
            }
            Check(State, !Notes.bFirstNoteMessageShown && !Notes.bFiledBefore && !bStoredFiledBefore,
                  "the first note filed on the menu plays no dispatcher's line and leaves FiledBefore unset, for a site's first note");
            Check(State, Menu->bShowMouseCursor && MenuHasKeys(), "closed: the menu has its keys and its cursor back");
            NextStep(State, Now, 8);
        }
        break;
    case 8:
        if (SinceMark > 0.3)
        {
            Shot(State, "stamp");
            NextStep(State, Now, 9);
        }
        break;
    case 9:
    {
        // The braces around this case are needed: without them the jump to a later case would skip
        // the initialisation of Code, which C++ does not allow.
        const int32 Code = ReplyCode(Notes, State.NoteId);
        if (Code >= 0 && !Notes.IsSending())
        {
            Check(State, Code == 201 && IsSent(State.NoteId) && !IsPending(State.NoteId),
                  Str::Printf("sent from the menu (-ZorvApiBase): %d, out of pending/", Code));
            // A second way into the form, tried only now that a name is known: ModalForm has to
            // stay 0, where the first F8 brought up the sign-in.
            Hud->NotifyHitBoxClick(FName("M_FieldNote"));
            Check(State, Notes.NoteFormState != 0 && Notes.ModalForm == 0, "the shift board's FIELD NOTE footer opens the form too (no more asking)");
            NextStep(State, Now, 10);
        }
        else if (SinceMark > 20)
        {
            Check(State, false, "the menu note never got an answer");
            State.Step = ResultStep;
        }
        break;
    }
    case 10:
        if (NoteFormReady(Notes, SinceMark))
        {
            // Nothing was typed since the form opened, so one Esc is expected to close it without
            // a slip asking first.
            PressKey(Notes, *Device, EKeys::Escape);
            Check(State, Notes.NoteFormState == 0 && MenuHasKeys(), "Esc on an empty note closes it; back to the menu");
            State.Step = ResultStep;
        }
        break;
    default:
        break;
    }
    return true;
}
} // namespace ZorvAutoTestFieldNotes
