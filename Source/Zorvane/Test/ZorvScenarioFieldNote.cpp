// The in-game field-note scenarios, driven the way a playtester works: the sign-in slip at the
// first launch, F8 and the photo of the moment, real keys and pad buttons into the form, kinds and
// severity, filing, the upload to the test's stub beside the game, a 429 and its retry, alt-tab
// mid-note, throwing notes away, renaming the tester in the settings, play time data, and a note
// that cannot go now and goes by itself at the next launch ("fieldnote" then "fieldnotecheck").
// "fnhost" with "fnclient" files one note from each machine of a crew site. Every filed note is
// judged on disk as the notes service will see it.

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Input/EnhancedInputLocalPlayerSubsystem.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Input/PlatformClipboard.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/FrontEnd/ZorvSettingsForm.h"
#include "Zorvane/Notes/ZorvFieldNotes.h"
#include "Zorvane/Notes/ZorvTester.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestFieldNotes.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

namespace
{
using namespace ZorvAutoTestFieldNotes;

/// The scenario's own state; one runner a process.
struct FFieldNoteRun
{
    // Compared by address in RunOf to tell whether the stored state belongs to the runner now
    // ticking; nothing is read through it.
    const AZorvAutoTest* Runner = nullptr;
    // Each is copied from LastFiledId in the tick that files the note, then used to find its files
    // and its reply code. The crew pair files one note a machine and keeps that id in NoteAId.
    FString NoteAId, NoteBId, NoteCId;
    // Place inside the current Step. The values are labels, not an order: the crew pair runs 0, 1,
    // 2, 5, 3, 4, note A passes through 30 between 3 and 4, and note B through 20 between 2 and 3.
    int32 SubStep = 0;
    // The StepTime a later AfterMark counts from; -1 means nothing is marked yet. Two places use
    // it otherwise: step 1 stores the time at which F8 is due, and the crew pair stores -2 once
    // its note's files are judged.
    float SubStepMark = -1;
    // Number of notes in pending/ just before the discard checks; thrown-away and empty notes must
    // leave it unchanged.
    int32 PendingSnapshot = 0;
    /// The crew on the site when the note was opened (its context is taken then): a crewmate
    /// may have left by the time its files are judged.
    int32 CrewAtFiling = -1;
    // Where the employee stood before note A was typed, to show that the typed letters moved
    // nobody.
    FVector PawnAt = FVector::ZeroVector;
};

// Gives the state that must outlive a tick. It is one static record, wiped whenever a different
// runner asks, so ids and sub-steps of an earlier runner are not carried into a new one. Two
// runners ticking in turn would keep wiping each other's state.
FFieldNoteRun& RunOf(const AZorvAutoTest* Runner)
{
    static FFieldNoteRun Run;
    if (Run.Runner != Runner)
    {
        Run = FFieldNoteRun();
        Run.Runner = Runner;
    }
    return Run;
}

// What note A must hold after the editing in step 1, used both for the form's text and for the
// file on disk. Change it together with the key presses there. The line break inside
// "pasted\nline" is a single \n although the clipboard held \r\n.
FString NoteAText()
{
    return "Shovel clipped through the crate lid aZbc\n[note A] second linepasted\nline [unicode] " + UnicodeText;
}

/// Backslashes, line ends, tabs and quotes as escapes, for a label that shows a typed text.
FString Escaped(FStringView Text)
{
    FString Out;
    for (const char C : Text)
    {
        // Works byte by byte. The bytes of a multi-byte UTF-8 character are all above the ASCII
        // range, so they match no case and pass through whole.
        switch (C)
        {
        case '\\': Out += "\\\\"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        case '"': Out += "\\\""; break;
        default: Out += C;
        }
    }
    return Out;
}

// Looks a key up without adding it, which operator[] would do; the polling below can therefore ask
// about a note every tick and leave the map as it was.
int32 MapValue(const TMap<FString, int32>& Map, const FString& Key, int32 Default = 0)
{
    const auto It = Map.find(Key);
    return It == Map.end() ? Default : It->second;
}

FString KindOf(int32 Index)
{
    // The index is tested while still signed, so -1 gives "none" instead of turning into a huge
    // size_t.
    const TArray<FString>& Ids = UZorvFieldNotes::GetCategoryIds();
    return Index >= 0 && Index < int32(Ids.size()) ? Ids[size_t(Index)] : FString("none");
}

FString FolderOf(const FString& Path) { return FPaths::GetPath(Path); }
} // namespace

// Runs one tick of whichever field-note scenario is named. False means the scenario is none of
// these four; true means the tick was taken, even if it was spent waiting. No wait blocks: each
// tick looks at Step and Run.SubStep, does what is due and returns, so forms, worker threads and
// replies can move on between ticks.
bool AZorvAutoTest::StepFieldNote(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    const bool bSolo = Str::EqualsIgnoreCase(Scenario, "fieldnote");
    const bool bCheck = Str::EqualsIgnoreCase(Scenario, "fieldnotecheck");
    const bool bClient = Str::EqualsIgnoreCase(Scenario, "fnclient");
    if (!bSolo && !bCheck && !bClient && !Str::EqualsIgnoreCase(Scenario, "fnhost"))
    {
        return false;
    }
    UWorld* World = GetWorld();
    AZorvGameState* State = World ? Cast<AZorvGameState>(World->GetGameState()) : nullptr;
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    UZorvFieldNotes* Notes = UZorvFieldNotes::Get(this);
    // The note form pauses a solo site; the run goes on reading it.
    PrimaryActorTick.bTickEvenWhenPaused = true;
    // Holds while no more than one tick's time has passed, so the scale is set at the start of the
    // run and not on every tick.
    if (Elapsed <= LastDeltaSeconds)
    {
        // The photo is the whole frame; the site under the form is drawn at a quarter of it and
        // scaled up, which the software rasteriser can keep up with at the photo's size.
        if (IConsoleVariable* Percentage = IConsoleManager::Get().FindConsoleVariable("r.ScreenPercentage"))
        {
            Percentage->Set("25", ECVF_SetByCode);
        }
    }
    // The comparison has to come before LastSeenStep is updated. It is true in the first tick that
    // sees a new Step, where the one-off key presses and screenshots of a step belong.
    const bool bFirstTick = Step != LastSeenStep;
    LastSeenStep = Step;
    // The pause state as the tick began. Checks that follow a key press use the Paused lambda
    // instead, because opening or filing a note changes the state within the same tick.
    const bool bPaused = World && World->IsPaused();
    const bool bReady = Terrain && Terrain->bSynced && State && Notes && FGameViewport::GetActive();
    UEnhancedInputLocalPlayerSubsystem* Input = Controller ? UEnhancedInputLocalPlayerSubsystem::Get(Controller) : nullptr;
    // Everything below takes references to these three, so a tick without them is spent waiting.
    // bReady is a stricter condition, tested where a step also needs the terrain synced, the game
    // state and a viewport.
    if (!Notes || !Controller || !Input)
    {
        return true;
    }
    FInputDeviceState& Device = Input->GetDeviceState();
    FFieldNoteRun& Run = RunOf(this);
    // Moves to the next Step with a fresh sub-step and mark. The note ids and PendingSnapshot
    // stay, since later steps still read them.
    const auto Advance = [&] {
        NextStep();
        Run.SubStep = 0;
        Run.SubStepMark = -1;
    };
    // True once T seconds of this step have passed since the mark. With the initial mark of -1 a
    // wait of 0.4 s is over at once, as 0 > -0.6, so a step that needs a real wait sets the mark
    // first.
    const auto AfterMark = [&](float T) { return StepTime > Run.SubStepMark + T; };
    const auto Press = [&](const FKey& Key, bool bShift = false, bool bControl = false) { PressKey(*Notes, Device, Key, bShift, bControl); };
    const auto Type = [&](FStringView Text) { TypeText(*Notes, Device, Text); };
    // The last HTTP code recorded for a note, or -1 while there is none. Waits test for >= 0, so a
    // recorded failure ends them as well as a success.
    const auto Status = [&](const FString& Id) { return MapValue(Notes->LastReplyCodes, Id, -1); };
    // The game ignores the player's keys while a form holds them.
    const auto GameIgnoresInput = [&] { return Controller->bFieldNoteOpen; };
    const auto Paused = [&] { return World->IsPaused(); };

    if (bCheck)
    {
        // The next launch: note C, left in pending/, goes out by itself a few seconds in.
        if (!bReady || StepTime <= 1)
        {
            return true;
        }
        FString Found;
        bool bStillPending = false;
        // The note's id was known to the earlier process alone, so the note is found again by its
        // content. Both folders are read because the file changes folder once it is sent.
        for (const FString& Folder : {UZorvFieldNotes::GetPendingDir(), UZorvFieldNotes::GetNotesDir()})
        {
            for (const FString& File : FFileManager::Get().FindFiles(Folder, "*.json"))
            {
                const nlohmann::ordered_json Note = LoadJson(FPaths::Combine(Folder, File));
                // The marker in the text alone could match a note someone typed; the autotest flag
                // in the file limits the search to notes a test filed.
                if (!Note.is_null() && Str::Contains(JsonText(Note, "text"), "[note C]", ESearchCase::IgnoreCase) &&
                    Str::EqualsIgnoreCase(JsonText(Note, "local.autotest"), "true"))
                {
                    Found = FPaths::GetBaseFilename(File);
                    // Once a match has been seen in pending/ this stays true, so a sent copy found
                    // afterwards in the other folder cannot hide one that is still waiting.
                    bStillPending = bStillPending || Folder == UZorvFieldNotes::GetPendingDir();
                }
            }
        }
        const int32 Code = Found.empty() ? -1 : Status(Found);
        // All three are needed: the file exists, it has left pending/, and this process itself
        // recorded a 201. A note sent before this launch would have no reply code here, so Code
        // would be -1 and the check would not pass.
        if (!Found.empty() && !bStillPending && Code == 201)
        {
            Check(true, Str::Printf("the next launch sent note C by itself a few seconds in (%s: 201, out of pending/)", Found.c_str()));
            Finish();
        }
        else if (StepTime > 40)
        {
            Check(false, Str::Printf("note C was not sent at launch (found '%s', pending %d, status %d)", Found.c_str(), bStillPending ? 1 : 0, Code));
            Finish();
        }
        return true;
    }

    if (!bSolo)
    {
        // The crew pair: one note from each machine; neither pauses the site.
        const FString Role = bClient ? "client" : "host";
        const FString Text = bClient ? "Client note: the host's cart rubber-bands [note MP]" : "Host note with a crew on site [note MP host]";
        if (Step == 0)
        {
            // The launch's sign-in slip, when it comes first, is answered as a tester would: a
            // solo site waits under it, and a host waiting there sends a joiner no ground.
            if (Notes->ModalForm == 1 && Notes->FormFrames >= 1)
            {
                Type("MP T\xC3\xABster");
                Press(EKeys::Enter);
            }
            if (bReady && StepTime > 4 && (!bClient || Terrain->bSynced))
            {
                if (!bClient)
                {
                    Notes->PurgeTestNotes();
                }
                Notes->bFiledBefore = false;
                // Covers a launch where the slip did not come up or was not answered within these
                // first seconds; the name is saved directly so the note has a tester.
                if (!FZorvTester::HasName())
                {
                    FZorvTester::Get().Name = "MP T\xC3\xABster";
                    FZorvTester::Get().Save();
                }
                Advance();
            }
            return true;
        }
        if (Step != 1)
        {
            return true;
        }
        // One note's path: 0 opens the form, 1 fills it in, 2 takes the picture, 5 files, 3 judges
        // the files and then the upload, 4 waits for the end. Each stage sets the next one itself.
        switch (Run.SubStep)
        {
        case 0:
            // The host files as soon as its crewmate is on site: the client leaves once its own
            // note is sent, so a host that waited on would find itself alone.
            if ((bClient && StepTime > 2) || (!bClient && State && State->PlayerArray.size() >= 2 && StepTime > 0.5))
            {
                // Counted before F8 goes down, to match the crew list the note takes as it opens.
                Run.CrewAtFiling = State ? int32(State->PlayerArray.size()) : -1;
                Press(EKeys::F8);
                Run.SubStep = 1;
            }
            break;
        case 1:
            if (IsFormReady(*Notes, StepTime))
            {
                Check(!Paused() && Notes->FormHasKeyboard(), bClient ? "client: the form opens and holds the keys; the host's site keeps running"
                                                                     : "host with a crew on site: the form opens, the site keeps running");
                Type(Text);
                Check(Notes->ClickControl("FN_Cat8") && Notes->CategoryIndex == 8, "a click on MULTIPLAYER");
                // The text and the clicked kind were set in this tick; the mark gives the form 0.4
                // s to be drawn with them before the screenshot.
                Run.SubStepMark = StepTime;
                Run.SubStep = 2;
            }
            break;
        case 2:
            if (AfterMark(0.4f))
            {
                Shot("form");
                Run.SubStepMark = StepTime;
                // Filing gets a stage of its own because Enter closes the form: the 0.4 s wait
                // lets the screenshot be taken while the form is still on screen.
                Run.SubStep = 5;
            }
            break;
        case 5:
            if (AfterMark(0.4f))
            {
                Press(EKeys::Enter);
                Run.NoteAId = Notes->LastFiledId;
                Check(Notes->NoteFormState == 0 && !Run.NoteAId.empty(), Str::Printf("filed (%s)", Run.NoteAId.c_str()));
                Run.SubStep = 3;
            }
            break;
        case 3:
            // The note's files are written on a worker; judge them once they are there.
            if (Notes->NotesBeingFiled() == 0 && Run.SubStepMark != -2)
            {
                CheckNoteFiles(*this, World, Run.NoteAId, bClient ? "client note" : "host note", Text, "multiplayer", 0, Role, 960,
                               Run.CrewAtFiling);
                Check(MapValue(Notes->HeartbeatCounts, "start") == 1 && MapValue(Notes->HeartbeatCodes, "start") == 201,
                      Str::Printf("play time data from this machine: 'start' (HTTP %d), %d tick(s) so far", MapValue(Notes->HeartbeatCodes, "start"),
                                  MapValue(Notes->HeartbeatCounts, "tick")));
                Run.SubStepMark = -2;
            }
            else if (Run.SubStepMark == -2 && Status(Run.NoteAId) >= 0 && !Notes->IsSending())
            {
                Check(Status(Run.NoteAId) == 201 && !IsPending(Run.NoteAId) && IsSent(Run.NoteAId),
                      Str::Printf("sent from this machine: %d, out of pending/", Status(Run.NoteAId)));
                Run.SubStepMark = StepTime;
                Run.SubStep = 4;
            }
            break;
        // The client is done as soon as its own note is sent. The host stays until the player
        // count falls below two, so that the client is not cut off before it has finished.
        case 4:
            if (bClient)
            {
                Finish();
            }
            else if (State && State->PlayerArray.size() < 2)
            {
                Check(true, "the client filed its note and left");
                Finish();
            }
            break;
        default:
            break;
        }
        // Stage 4 is left out of the limit, since there this machine's note has already been
        // judged and sent. For a host, the limit also ends a run in which no crewmate ever joined.
        if (Step == 1 && StepTime > 170 && Run.SubStep != 4)
        {
            Check(false, Str::Printf("%s stalled at step %d", Scenario.c_str(), Run.SubStep));
            Finish();
        }
        return true;
    }

    // --- "fieldnote": solo, first launch ---
    FZorvTester& Tester = FZorvTester::Get();
    // The steps build on each other: 0 signs in, 1 files note A, 2 waits for its upload, 3 takes
    // note B through a 429, 4 throws notes away, 5 renames the tester, 6 leaves note C behind.
    // Most stalls are reported and then passed over, so the later steps still run.
    switch (Step)
    {
    case 0:
        if (Run.SubStep == 0 && bReady)
        {
            if (Notes->ModalForm == 1 && Notes->FormFrames >= 2)
            {
                const FString TesterFile = FZorvTester::GetFilePath();
                Check(!FZorvTester::HasName() && Tester.Id.size() == 36 && FFileManager::Get().FileExists(TesterFile) && Notes->FormHasKeyboard() && bPaused,
                      Str::Printf("first launch: PLAYTESTER SIGN-IN comes up by itself (a new tester id %s... made once, in %s; the keys are the slip's; solo pauses)",
                                  Tester.Id.substr(0, 8).c_str(), FolderOf(TesterFile).c_str()));
                Shot("signin");
                Run.SubStepMark = StepTime;
                Run.SubStep = 1;
            }
            else if (StepTime > 25)
            {
                Check(false, "no sign-in slip at the first launch");
                // A missing slip is recorded as a failure, but the run skips the sign-in and
                // carries on with the checks that follow it.
                Run.SubStep = 2;
            }
        }
        else if (Run.SubStep == 1 && AfterMark(0.4f))
        {
            Press(EKeys::Enter);
            // Read between the two Enters: the first, on an empty name, must leave the slip open
            // (1), and the second, after typing, must close it (0). Reading it later would show
            // the closed slip alone.
            const uint8 KindAfterEmpty = Notes->ModalForm;
            Type("Zorvy T\xC3\xABster");
            Press(EKeys::Enter);
            FZorvTester FromFile;
            FromFile.Load();
            Check(KindAfterEmpty == 1 && Notes->ModalForm == 0 && Str::EqualsIgnoreCase(Tester.Name, "Zorvy T\xC3\xABster") && FromFile.Name == Tester.Name &&
                      FromFile.Id == Tester.Id && FromFile.bAskedLaunch && !GameIgnoresInput() && !Paused(),
                  Str::Printf("SIGN IN: refused while empty, then '%s' kept in %s with its id; the game has its keys back", FromFile.Name.c_str(),
                              FolderOf(FZorvTester::GetFilePath()).c_str()));
            Run.SubStep = 2;
        }
        else if (Run.SubStep == 2 && StepTime > 4)
        {
            // Has to come before any note is filed. Step 4 counts files in pending/, and the next
            // launch's check finds note C by its text, so a leftover from an earlier run could be
            // taken for this run's.
            const int32 Purged = Notes->PurgeTestNotes();
            Notes->bFiledBefore = false;
            UE_LOG(LogZorvane, Display, "AUTOTEST fieldnote: cleared %d note(s) earlier tests left", Purged);
            const FString Url = Notes->GetEndpointUrl("notes");
            // The colon or slash after the host is part of the match, so a longer host name that
            // merely begins with the same characters does not pass.
            Check(Str::StartsWith(Url, "http://127.0.0.1:", ESearchCase::IgnoreCase) || Str::StartsWith(Url, "http://127.0.0.1/", ESearchCase::IgnoreCase),
                  Str::Printf("notes go to the test's stub (%s), never to a production host from a test", Url.c_str()));
            // No address and no key ship with the game: a key in the shipped settings would be
            // anyone's to read. A tester's build is given both in its own settings.
            Check(Notes->UploadUrl.empty() && Notes->UploadKey.empty(),
                  Str::Printf("DefaultGame.ini [/Script/Zorvane.ZorvFieldNotes]: UploadUrl '%s', an upload key of %d characters (none built in)",
                              Notes->UploadUrl.c_str(), int32(Notes->UploadKey.size())));
            Check(Notes->NoteFormState == 0 && !Paused() && !GameIgnoresInput(), "before F8: no form, the site running, the game has the keys");
            Advance();
        }
        break;

    case 1:
    {
        if (bFirstTick)
        {
            if (State)
            {
                State->SiteName = UnicodeText;
            }
            Check(MapValue(Notes->HeartbeatCounts, "start") == 1 && MapValue(Notes->HeartbeatCodes, "start") == 201 && Notes->SessionId.size() == 36,
                  Str::Printf("play time data: 'start' sent when the site loaded (%d, HTTP %d, session %s...)", MapValue(Notes->HeartbeatCounts, "start"),
                              MapValue(Notes->HeartbeatCodes, "start"), Notes->SessionId.substr(0, 8).c_str()));
            Shot("before");
            // Used here as a due time rather than a start: F8 waits until 0.4 s into the step,
            // which leaves time for the "before" picture without the form.
            Run.SubStepMark = 0.4f;
        }
        // Tells whether this tick got something done. The stall test below looks at it, so a stage
        // that succeeds just after the 20 s limit is not reported as stalled in the same tick.
        bool bActed = false;
        if (Run.SubStep == 0 && StepTime > Run.SubStepMark)
        {
            Press(EKeys::F8);
            Check(Notes->NoteFormState == 1, "F8: the frame is grabbed first (the form isn't drawn until the photo is in)");
            Run.SubStep = 1;
            bActed = true;
        }
        else if (Run.SubStep == 1 && IsFormReady(*Notes, StepTime))
        {
            bActed = true;
            Check(Paused(), "solo: the site pauses while the form is open");
            Check(Notes->FormHasKeyboard() && Controller->WantsMouseCursor() && GameIgnoresInput(),
                  "the form holds the keyboard, the game viewport ignores input, the mouse is free");
            const FIntPoint Size = Notes->GetPhotoSize();
            Check(Notes->HasPhoto() && Size == FIntPoint(1600, 900) && Notes->GetPhotoBytes() < 2000000,
                  Str::Printf("photo of the moment F8 went down: JPEG %dx%d, %d KB", Size.X, Size.Y, Notes->GetPhotoBytes() / 1024));
            // Taken before the typing, which includes the letters W, A, S and D.
            Run.PawnAt = Character ? Character->GetActorLocation() : FVector::ZeroVector;
            // Traced: Backspace removes the X and leaves "abc"; two Lefts put the caret after the
            // "a"; Z gives "aZbc"; End moves the caret back behind the "c", so that the second
            // line is added at the end and not in the middle of the word.
            Type("Shovel clipped through the crate lid abcX");
            Press(EKeys::BackSpace);
            Press(EKeys::Left);
            Press(EKeys::Left);
            Type("Z");
            Press(EKeys::End);
            Type("\n[note A] second line");
            // The clipboard belongs to the whole machine, so what it held is put back right after
            // the paste.
            const FString Kept = FPlatformClipboard::Get();
            FPlatformClipboard::Set("pasted\r\nline");
            Press(EKeys::V, false, true);
            FPlatformClipboard::Set(Kept);
            Type(" [unicode] " + UnicodeText);
            // The caret is compared with the size in bytes, not in characters, which matters
            // because the text ends in non-ASCII characters.
            Check(Str::EqualsIgnoreCase(Notes->NoteText, NoteAText()) && Notes->NoteCaret == int32(Notes->NoteText.size()),
                  Str::Printf("real typing: characters, Backspace, arrows, End, Shift+Enter, Ctrl+V -> \"%s\"", Escaped(Notes->NoteText).c_str()));
            const FVector Now = Character ? Character->GetActorLocation() : FVector::ZeroVector;
            // A tolerance of one unit on each axis lets the body settle slightly, while a step
            // taken by a walking employee would show.
            Check(std::abs(Now.X - Run.PawnAt.X) <= 1 && std::abs(Now.Y - Run.PawnAt.Y) <= 1 && std::abs(Now.Z - Run.PawnAt.Z) <= 1,
                  "W, A, S and D went into the note, not into the employee's legs");
            Press(EKeys::Tab);
            Press(EKeys::Tab);
            Press(EKeys::Tab, true);
            // Kept before the click overwrites it: two steps forward and one back must give index
            // 0, and the click must then give 4. AfterCtrl3 does the same for the severity.
            const int32 AfterTabs = Notes->CategoryIndex;
            const bool bClicked = Notes->ClickControl("FN_Cat4");
            Check(AfterTabs == 0 && bClicked && Notes->CategoryIndex == 4,
                  Str::Printf("kinds: Tab, Tab, Shift+Tab -> BUG; a click on LOOKS OFF -> %s", KindOf(Notes->CategoryIndex).c_str()));
            Press(EKeys::Three, false, true);
            const int32 AfterCtrl3 = Notes->Severity;
            Notes->ClickControl("FN_Sev4");
            Check(AfterCtrl3 == 3 && Notes->Severity == 4, Str::Printf("how much: Ctrl+3 -> %d, a click on 4 -> %d", AfterCtrl3, Notes->Severity));
            Run.SubStep = 2;
            Run.SubStepMark = StepTime;
        }
        else if (Run.SubStep == 2 && AfterMark(0.4f))
        {
            bActed = true;
            Shot("form");
            Run.SubStepMark = StepTime;
            Run.SubStep = 3;
        }
        else if (Run.SubStep == 3 && AfterMark(0.5f))
        {
            bActed = true;
            Press(EKeys::Enter);
            Run.NoteAId = Notes->LastFiledId;
            Check(Notes->NoteFormState == 0 && !Run.NoteAId.empty(), Str::Printf("Enter files it (%s)", Run.NoteAId.c_str()));
            Run.SubStepMark = StepTime;
            // Filing returns before the files exist, so judging them is a separate stage that
            // waits for NotesBeingFiled to reach 0.
            Run.SubStep = 30;
        }
        else if (Run.SubStep == 30 && Notes->NotesBeingFiled() == 0)
        {
            // The files are written on a worker a moment after Enter.
            bActed = true;
            CheckNoteFiles(*this, World, Run.NoteAId, "note A", NoteAText(), "looks-off", 4, "solo", 1600);
            Check(!Paused() && !Controller->WantsMouseCursor() && !GameIgnoresInput(), "filed: the site runs again, the mouse is captured, the game has the keys");
            bool bBinder = false;
            if (State)
            {
                // The message may sit anywhere in the log, as other radio lines can arrive around
                // it, so the whole log is searched for its phrase.
                for (const auto& Line : State->RadioLog)
                {
                    bBinder = bBinder || Str::Contains(Line.Message, "READ EVENTUALLY", ESearchCase::IgnoreCase);
                }
            }
            Check(Notes->bFirstNoteMessageShown && bBinder, "first note: Duruda has a word about the binder (this machine only)");
            Run.SubStepMark = StepTime;
            Run.SubStep = 4;
        }
        else if (Run.SubStep == 4 && AfterMark(0.25f))
        {
            Shot("stamp");
            Advance();
            // Leaves before the stall test: bActed is not set on this path, and a second Advance
            // in the same tick could jump over step 2.
            break;
        }
        if (!bActed && StepTime > 20)
        {
            Check(false, Str::Printf("note A stalled at step %d (state %d)", Run.SubStep, Notes->NoteFormState));
            Advance();
        }
        break;
    }

    case 2:
        // A recorded code is not enough while a send is still running; the check also looks at
        // which folder the file is in, so it waits until sending is over.
        if (Status(Run.NoteAId) >= 0 && !Notes->IsSending())
        {
            Check(Status(Run.NoteAId) == 201 && !IsPending(Run.NoteAId) && IsSent(Run.NoteAId) && Notes->SentCount >= 1,
                  Str::Printf("sent in the background: the stub said %d and the note moved from pending/ to Saved/FieldNotes/", Status(Run.NoteAId)));
            Advance();
        }
        else if (StepTime > 20)
        {
            Check(false, "note A never got an answer");
            Advance();
        }
        break;

    case 3:
        if (bFirstTick)
        {
            // Opens note B from the pad, where note A used F8, so both ways in are covered.
            Press(EKeys::Gamepad_Special_Left);
        }
        if (Run.SubStep == 0 && IsFormReady(*Notes, StepTime))
        {
            Type("Retry me [stub:429] [note B]");
            // Calls the controller's focus handler directly, so the real window does not have to
            // lose focus during an unattended run.
            Controller->HandleWindowFocus(false);
            Run.SubStepMark = StepTime;
            Run.SubStep = 1;
        }
        else if (Run.SubStep == 1 && AfterMark(0.3f))
        {
            Check(Notes->NoteFormState != 0 && Str::EqualsIgnoreCase(Notes->NoteText, "Retry me [stub:429] [note B]") && Controller->bPauseMenuOpen && Paused(),
                  "alt-tab mid-note (solo): the site pauses and the pause menu waits behind; the note and its text stay");
            Controller->HandleWindowFocus(true);
            Run.SubStepMark = StepTime;
            Run.SubStep = 2;
        }
        else if (Run.SubStep == 2 && AfterMark(0.3f))
        {
            Check(Notes->FormHasKeyboard() && GameIgnoresInput(), "back in: the form has the keys again");
            Type(" after alt-tab");
            Press(EKeys::L, false, true);
            Check(Notes->bFullLog, "Ctrl+L ticks ATTACH MY FULL LOG");
            Press(EKeys::Gamepad_DPad_Down);
            Press(EKeys::Gamepad_DPad_Right);
            Press(EKeys::Gamepad_FaceButton_Bottom);
            // Besides the kind, this shows that the pad presses and Ctrl+L put no characters into
            // the text: it must still end in exactly what was typed last.
            Check(Str::EndsWith(Notes->NoteText, "[note B] after alt-tab", ESearchCase::IgnoreCase) && Notes->CategoryIndex == 1,
                  Str::Printf("typing carries on after alt-tab; d-pad down, right, A -> %s", KindOf(Notes->CategoryIndex).c_str()));
            Press(EKeys::Gamepad_Special_Right);
            Run.NoteBId = Notes->LastFiledId;
            // LastFiledId still holds note A's id if nothing was filed, so testing for a non-empty
            // id would prove nothing here; the id has to be a different one.
            Check(Notes->NoteFormState == 0 && !Str::EqualsIgnoreCase(Run.NoteBId, Run.NoteAId), Str::Printf("Start files it (%s)", Run.NoteBId.c_str()));
            Run.SubStep = 20;
        }
        else if (Run.SubStep == 20 && Notes->NotesBeingFiled() == 0)
        {
            CheckNoteFiles(*this, World, Run.NoteBId, "note B", "Retry me [stub:429] [note B] after alt-tab", "confusing", 0, "solo", 1600);
            Check(LastFullGzBytes > LastExcerptGzBytes,
                  Str::Printf("the full log (%d KB gz) is bigger than the excerpt (%d KB gz)", LastFullGzBytes / 1024, LastExcerptGzBytes / 1024));
            Check(Controller->bPauseMenuOpen && Paused() && Controller->WantsMouseCursor(),
                  "filed: the alt-tab pause menu is still up (RESUME carries on), with the mouse");
            // The menu left by the alt-tab has to be closed here, otherwise the site would stay
            // paused and the discard checks in step 4, which expect it to run, would fail.
            Controller->SetPauseMenuOpen(false);
            Check(!Paused(), "RESUME: the site runs again");
            Run.SubStep = 3;
        }
        else if (Run.SubStep == 3 && Status(Run.NoteBId) >= 0 && !Notes->IsSending())
        {
            if (Status(Run.NoteBId) == 429)
            {
                Check(IsPending(Run.NoteBId) && !IsSent(Run.NoteBId), "the stub said 429 (slow down): the note stays in pending/");
                // Asks for another look at pending/ now instead of waiting for a later retry. The
                // old 429 stays recorded until a new reply comes, so the next stage waits for 201
                // itself and not just for any code.
                Notes->RescanPending();
                Run.SubStepMark = StepTime;
                Run.SubStep = 4;
            }
            else
            {
                Check(false, Str::Printf("note B: expected a 429 first, got %d", Status(Run.NoteBId)));
                Advance();
            }
        }
        else if (Run.SubStep == 4 && Status(Run.NoteBId) == 201 && !Notes->IsSending())
        {
            Check(!IsPending(Run.NoteBId) && IsSent(Run.NoteBId), "the retry sent it: 201, out of pending/");
            Advance();
        }
        // Step is tested again because an Advance above may already have left this step in the
        // same tick; the stall must not then be charged to the next one.
        if (Step == 3 && StepTime > 40)
        {
            Check(false, Str::Printf("note B stalled at step %d", Run.SubStep));
            Advance();
        }
        break;

    case 4:
    {
        if (bFirstTick)
        {
            // Counted before the form opens, so the comparison does not depend on pending/ being
            // empty.
            Run.PendingSnapshot = CountPending();
            Press(EKeys::F8);
        }
        bool bActed = bFirstTick;
        if (Run.SubStep == 0 && IsFormReady(*Notes, StepTime))
        {
            bActed = true;
            Type("throw this away");
            // The first Esc merely arms the discard because there is text; the second, after the
            // picture, carries it out.
            Press(EKeys::Escape);
            Check(Notes->NoteFormState != 0 && Notes->bDiscardArmed, "Esc with something written: THROW THIS NOTE AWAY? (the form stays)");
            Run.SubStepMark = StepTime;
            Run.SubStep = 1;
        }
        else if (Run.SubStep == 1 && AfterMark(0.3f))
        {
            bActed = true;
            Shot("discard");
            Run.SubStepMark = StepTime;
            Run.SubStep = 2;
        }
        else if (Run.SubStep == 2 && AfterMark(0.3f))
        {
            bActed = true;
            Press(EKeys::Escape);
            Check(Notes->NoteFormState == 0 && CountPending() == Run.PendingSnapshot && !Paused(), "Esc again: thrown away, nothing written, the site runs");
            Run.SubStepMark = StepTime;
            Run.SubStep = 3;
        }
        else if (Run.SubStep == 3 && AfterMark(0.3f))
        {
            bActed = true;
            Press(EKeys::F8);
            Run.SubStepMark = StepTime;
            Run.SubStep = 4;
        }
        else if (Run.SubStep == 4 && IsFormReady(*Notes, StepTime - Run.SubStepMark))
        {
            // The form is opened a second time within this step, so its readiness is judged by the
            // time since that second F8. StepTime alone would also count the seconds spent on the
            // first form.
            bActed = true;
            Press(EKeys::Enter);
            // Read before the Esc that follows, to separate the two results: Enter must leave the
            // empty form open, and Esc must then close it without a second press.
            const uint8 AfterEnter = Notes->NoteFormState;
            Press(EKeys::Escape);
            Check(AfterEnter != 0 && Notes->NoteFormState == 0 && CountPending() == Run.PendingSnapshot,
                  "Enter on an empty note files nothing (WRITE SOMETHING FIRST); one Esc closes an empty one");
            Advance();
            break;
        }
        if (!bActed && StepTime > 20)
        {
            Check(false, Str::Printf("discard checks stalled at step %d", Run.SubStep));
            Advance();
        }
        break;
    }

    case 5:
        // Opens, edits and cancels the slip in a single tick. Ctrl+Backspace alters the text
        // first, so an unchanged name afterwards shows that the edit was dropped, not that there
        // was none. The slip is then opened again for the picture and the real change.
        if (Run.SubStep == 0)
        {
            ZorvSettingsForm::HandleClick("S_Tester", this);
            const bool bOpened = Notes->ModalForm == 1 && Str::EqualsIgnoreCase(Notes->ModalText, Tester.Name);
            Press(EKeys::BackSpace, false, true);
            Press(EKeys::Escape);
            Check(bOpened && Notes->ModalForm == 0 && Str::EqualsIgnoreCase(Tester.Name, "Zorvy T\xC3\xABster"),
                  "Settings > PLAYTESTER NAME > CHANGE: the slip with the name filled in; CANCEL keeps it");
            ZorvSettingsForm::HandleClick("S_Tester", this);
            Run.SubStepMark = StepTime;
            Run.SubStep = 1;
        }
        else if (Run.SubStep == 1 && AfterMark(0.4f))
        {
            Shot("signin_settings");
            Run.SubStepMark = StepTime;
            Run.SubStep = 2;
        }
        else if (Run.SubStep == 2 && AfterMark(0.3f))
        {
            // Puts the caret behind the name already filled in, so typing " 2" extends it to the
            // name expected below.
            Press(EKeys::End);
            Type(" 2");
            Press(EKeys::Enter);
            FZorvTester FromFile;
            FromFile.Load();
            Check(Notes->ModalForm == 0 && Str::EqualsIgnoreCase(FromFile.Name, "Zorvy T\xC3\xABster 2") && Tester.Name == FromFile.Name,
                  Str::Printf("SAVE: the name is now '%s' (on the next note and heartbeat)", FromFile.Name.c_str()));
            // This step has no stall test, since its stages wait on time alone; heartbeats had the
            // whole solo run so far to arrive.
            Check(MapValue(Notes->HeartbeatCounts, "tick") >= 1 && MapValue(Notes->HeartbeatCodes, "tick") == 201,
                  Str::Printf("play time data: %d 'tick'(s) on site (sped up to every 4 s for the test), HTTP %d", MapValue(Notes->HeartbeatCounts, "tick"),
                              MapValue(Notes->HeartbeatCodes, "tick")));
            Advance();
        }
        break;

    case 6:
        if (bFirstTick)
        {
            // Sends note C to a local port where no answer is expected, in place of the stub. It
            // is set before the note is filed, and both ways out of this step clear it again.
            Notes->TestUrl = "http://127.0.0.1:9/api/notes";
            Press(EKeys::F8);
        }
        if (Run.SubStep == 0 && IsFormReady(*Notes, StepTime))
        {
            Type("Send me at the next launch [note C]");
            Press(EKeys::Enter);
            Run.NoteCId = Notes->LastFiledId;
            Run.SubStep = 1;
        }
        else if (Run.SubStep == 1 && Status(Run.NoteCId) >= 0 && !Notes->IsSending())
        {
            // The wait above needs a recorded code, so this sees a send that was tried and failed,
            // not one that has yet to start. The note is left in pending/ on purpose:
            // "fieldnotecheck" looks for it at the next launch.
            Check(Status(Run.NoteCId) != 201 && IsPending(Run.NoteCId),
                  Str::Printf("no server (%d): note C stays in pending/ for the next launch", Status(Run.NoteCId)));
            Notes->TestUrl.clear();
            Shot("stamp_later");
            Finish();
        }
        if (Step == 6 && StepTime > 45)
        {
            Notes->TestUrl.clear();
            Check(false, "note C never failed");
            Finish();
        }
        break;

    default:
        break;
    }
    return true;
}
