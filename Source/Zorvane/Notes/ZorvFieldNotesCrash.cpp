// Crash reports: the crash folders a crashed run left behind are offered on the next launch
// (form HX-9); SEND turns each into a pending report of the upload queue. A folder is marked
// "sent" only when the service has accepted its report, so a report that could not be written
// or sent is offered again. This platform leaves no minidump: only the scrubbed crash context and
// log go out, and the form says so.
#include "Zorvane/Notes/ZorvFieldNotes.h"
#include "Zorvane/Notes/ZorvFieldNotesTesters.h"

#include "Engine/Core/Compression.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/Async.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/Render/GameViewport.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/UI/ZorvPalette.h"
#include "Zorvane/UI/ZorvUIContext.h"
#include "Zorvane/ZorvLog.h"

namespace
{
// FindUnansweredCrashes tests just for the presence of this file, so a "not sent" marker stops
// further offers as surely as a "sent" one.
constexpr const char* MarkerName = "ZorvHandled.txt";
constexpr const char* ContextName = "CrashContext.runtime-xml";
// Limit for the scrubbed context kept in a report. The raw file is loaded with four times this
// figure, as the cut is made after scrubbing.
constexpr int64 ContextMaxChars = 512000;
constexpr int64 LogCapBytes = 2000000;

FString IsoNow() { return FDateTime::UtcNow().ToString("%Y-%m-%dT%H:%M:%S.%sZ"); }
} // namespace

namespace
{
FString CrashFolderOf(const FString& PendingJson);
}

FString UZorvFieldNotes::CrashesDir() { return FPaths::CrashesDir(); }

// A plain text search, not an XML parser: ErrorMessage around "Boom" yields "Boom", but an opening
// tag with attributes is not matched and entities stay encoded. Returns an empty string when
// either tag is missing. The opening tag is found in a lowercased copy and its offset is then used
// on the original text, which relies on both having the same length.
FString UZorvFieldNotes::XmlElementText(FStringView Xml, FStringView Tag)
{
    const FString Open = "<" + FString(Tag) + ">";
    const FString Close = "</" + FString(Tag) + ">";
    const FString Lower = Str::ToLower(Xml);
    const size_t Start = Lower.find(Str::ToLower(Open));
    if (Start == FString::npos)
    {
        return {};
    }
    const size_t From = Start + Open.size();
    const size_t End = FString(Xml).find(Close, From);
    return End == FString::npos ? FString() : FString(Xml.substr(From, End - From));
}

namespace
{
// Reads back the crash folder that FileCrashReports stored under "local" in a pending report. An
// empty result covers an unreadable file, broken JSON, a report of another kind and a folder
// outside the crash directory.
FString CrashFolderOf(const FString& PendingJson)
{
    FString Text;
    if (!FFileManager::Get().LoadFileToString(Text, PendingJson, 64 << 20, FFileManager::ELinks::Refuse))
    {
        return {};
    }
    // Parses with exceptions turned off: bad JSON gives a discarded value, which fails the
    // is_object test below.
    const FZorvJson Item = FZorvJson::parse(Text, nullptr, false);
    if (!Item.is_object() || !Item.contains("local") || !Item["local"].is_object() || Item["local"].value("kind", "") != "crash")
    {
        return {};
    }
    const FString Folder = Item["local"].value("crash_folder", "");
    // Only a folder directly inside the crash folder: a crafted item writes nowhere else.
    const FString Root = UZorvFieldNotes::CrashesDir();
    const FString Name = FPaths::GetCleanFilename(Folder);
    // Rebuilding the path from its last part and comparing it with the stored one is what enforces
    // this. Root/X passes, while Root/sub/X rebuilds to Root/X, differs and is refused.
    return !Name.empty() && FPaths::IsSafeFileName(Name) && FPaths::Combine(Root, Name) == Folder ? Folder : FString();
}
} // namespace

// Finds the folder through the pending JSON of this Id, so it has to run while that file still
// exists. If the folder has been deleted meanwhile, nothing is written.
void UZorvFieldNotes::MarkCrashFolderSent(const FString& Id)
{
    const FString Folder = CrashFolderOf(FPaths::Combine(GetPendingDir(), Id + ".json"));
    if (!Folder.empty() && FFileManager::Get().DirectoryExists(Folder))
    {
        WriteHandledMarker(Folder, true);
    }
}

// Folders whose reports are already queued. They carry no marker until the upload is accepted, so
// FindUnansweredCrashes needs this list to avoid offering them a second time.
TArray<FString> UZorvFieldNotes::PendingCrashFolders()
{
    TArray<FString> Out;
    for (const FString& File : FFileManager::Get().FindFiles(GetPendingDir(), "crash_*.json"))
    {
        if (FString Folder = CrashFolderOf(FPaths::Combine(GetPendingDir(), File)); !Folder.empty())
        {
            Out.push_back(std::move(Folder));
        }
    }
    return Out;
}

// Rebuilds the list from disk. A folder qualifies when it has no marker, has a context file less
// than 30 days old, is not already queued and did not come from the editor.
void UZorvFieldNotes::FindUnansweredCrashes()
{
    UnansweredCrashes.clear();
    const TArray<FString> Waiting = PendingCrashFolders();
    const FString Root = CrashesDir();
    const FDateTime Cutoff = FDateTime::UtcNow() - FTimespan::FromDays(30);
    FFileManager& Files = FFileManager::Get();
    for (const FString& Name : Files.FindDirectories(Root))
    {
        const FString Folder = FPaths::Combine(Root, Name);
        const FString Context = FPaths::Combine(Folder, ContextName);
        // The comparison with Waiting is by exact string. It works because CrashFolderOf accepts a
        // path just when it equals Combine(Root, Name), the same form Folder has here.
        if (Files.FileExists(FPaths::Combine(Folder, MarkerName)) || !Files.FileExists(Context) || Files.GetTimeStamp(Context) < Cutoff ||
            std::find(Waiting.begin(), Waiting.end(), Folder) != Waiting.end())
        {
            continue;
        }
        FString Xml;
        // The result is ignored on purpose of the test below: a context that can't be read leaves
        // no "Editor" mode to find, so the folder is still offered.
        Files.LoadFileToString(Xml, Context, 4 * ContextMaxChars, FFileManager::ELinks::Refuse);
        if (Str::EqualsIgnoreCase(Str::Trim(XmlElementText(Xml, "EngineMode")), "Editor"))
        {
            continue;
        }
        UnansweredCrashes.push_back(Folder);
    }
    // Sorting by path gives a stable order that does not depend on how the file system lists
    // directories.
    std::sort(UnansweredCrashes.begin(), UnansweredCrashes.end(), [](const FString& A, const FString& B) { return Str::CompareIgnoreCase(A, B) < 0; });
}

bool UZorvFieldNotes::WriteHandledMarker(const FString& Folder, bool bSent)
{
    return FFileManager::Get().SaveStringToFile(Str::Printf("%s %s\n", bSent ? "sent" : "not sent", IsoNow().c_str()), FPaths::Combine(Folder, MarkerName));
}

// Unpacks gzip bytes to text. OutText is assigned after all checks have passed, so on failure it
// keeps its old content.
bool UZorvFieldNotes::GunzipText(const TArray<uint8>& Bytes, FString& OutText)
{
    // 18 bytes is the smallest gzip frame, a 10-byte header plus an 8-byte trailer, and 31, 139 is
    // the gzip signature. The length test also has to come first for the indexing here and at N -
    // 4 to stay in range.
    if (Bytes.size() < 18 || Bytes[0] != 31 || Bytes[1] != 139)
    {
        return false;
    }
    const size_t N = Bytes.size();
    // The last four bytes hold the unpacked size, lowest byte first: 0, 1, 0, 0 reads as 256. Each
    // byte is widened to uint32 before shifting so that the top one can't run into a sign bit.
    const uint32 Claimed = uint32(Bytes[N - 4]) | uint32(Bytes[N - 3]) << 8 | uint32(Bytes[N - 2]) << 16 | uint32(Bytes[N - 1]) << 24;
    // The trailer is only a claim: a larger one is refused, and the unpacking itself stops at
    // the cap, so a crafted file never sizes a buffer.
    if (int64(Claimed) > GunzipMaxBytes)
    {
        return false;
    }
    TArray<uint8> Out;
    // The unpacked size must equal the claimed one exactly, so a truncated or mismatched stream is
    // rejected even when it unpacks without error.
    if (!FCompression::UncompressBounded(Out, Bytes.data(), int64(N), GunzipMaxBytes, ECompressionFormat::Gzip) || Out.size() != Claimed)
    {
        return false;
    }
    OutText.assign(reinterpret_cast<const char*>(Out.data()), Out.size());
    return true;
}

// Meant to be called repeatedly with a running clock. Each call passes through the gates in order
// and opens at most one form, with sign-in ahead of the crash question.
void UZorvFieldNotes::UpdateCrashPrompt(double Now)
{
    UGameInstance* GameInstance = GetGameInstance();
    UWorld* World = GetWorld();
    // A change of world restarts the wait, so the delays below count from entering the current
    // world and not from launch.
    if (PromptWorld.Get() != World)
    {
        PromptWorld = World;
        PromptWorldStart = Now;
    }
    // The crash a scripted run asked for, a few seconds into a world with a player, so the next
    // launch has a real crash folder to offer.
    if (bTestCrash && GameInstance && World && GameInstance->GetFirstLocalPlayerController(World) && Now - PromptWorldStart > 4.0)
    {
        // Cleared before the call so that the request is used up once.
        bTestCrash = false;
        ZorvFieldNotesTesters::TestCrash();
    }
    // Nobody sits at an offscreen or headless run (tools, CI) to answer a prompt, and self-tests
    // go without them, except the field-note tests, which switch them on and answer them as a
    // tester would.
    FGameViewport* Viewport = FGameViewport::GetActive();
    const bool bWindow = Viewport && Viewport->IsWindow();
    const bool bNotesTest = IsSelfTestRun() && Viewport;
    // A form already on screen, modal or note, holds the prompt back. Nothing is marked as asked
    // yet, so a later call tries again.
    if (!SignInPromptsEnabled() || (!bWindow && !bNotesTest) || ModalForm != 0 || NoteFormState != 0 || !GameInstance || !World)
    {
        return;
    }
    APlayerController* Controller = GameInstance->GetFirstLocalPlayerController(World);
    if (!Controller || !Controller->GetHUD())
    {
        return;
    }
    const IZorvFieldNotesWorld* Reader = WorldReader();
    // The wait depends on whether the controller belongs to a site. Without a reader it counts as
    // not being one.
    if (Now - PromptWorldStart < LaunchPromptWait(Reader && Reader->IsSiteController(Controller)))
    {
        return;
    }
    if (FZorvTester::IsSignInDue(false))
    {
        // Returns without touching bCrashPromptAsked, so the crash question is still open once
        // sign-in is no longer due.
        OpenSignIn(0);
        return;
    }
    if (UnansweredCrashes.empty() || bCrashPromptAsked || !CrashPromptEnabled())
    {
        return;
    }
    // Set as the form opens, not when it is answered, so closing the form does not bring it
    // straight back on the next call.
    bCrashPromptAsked = true;
    // The non-zero value also makes the ModalForm test above turn away later calls while this form
    // is up.
    ModalForm = 2;
    FormFrames = 0;
    ModalText.clear();
    ModalCaret = 0;
    FocusId.clear();
    bFocusShown = false;
    // Input that is already held is not captured a second time.
    if (!bInputHeld)
    {
        CaptureFormInput();
    }
    UE_LOG(LogZorvane, Log, "FieldNotes: asking about %d crash report(s)", int32(UnansweredCrashes.size()));
}

// Queues one report per folder. The shared values are read on the calling thread. Loading,
// scrubbing, packing and writing run on the thread pool, and the outcome returns through the game
// thread queue.
void UZorvFieldNotes::FileCrashReports(const FString& Text)
{
    // Takes the list over before any work starts, so a second call finds nothing to file. The
    // clear is needed because a moved-from array has no guaranteed content.
    const TArray<FString> Folders = std::move(UnansweredCrashes);
    UnansweredCrashes.clear();
    const FZorvJson Tester = FZorvTester::Get().ToJson();
    const FZorvNotesPlay Play = ReadPlay(false);
    const bool bAutoTest = IsSelfTestRun();
    const FString Pending = GetPendingDir();
    // The tasks can outlive this object. The weak pointer is resolved in the game thread callback,
    // and the notification is skipped if the object is gone.
    const TWeakObjectPtr<UZorvFieldNotes> Weak(this);
    for (const FString& Folder : Folders)
    {
        const FString Id = FZorvTester::NewGuid();
        const FDateTime Filed = FDateTime::UtcNow();
        // The "crash_" prefix has to stay in step with the "crash_*.json" pattern in
        // PendingCrashFolders, or queued folders would be offered again.
        const FString Entry = "crash_" + Filed.ToString("%Y%m%dT%H%M%SZ") + "_" + Id;
        UE_LOG(LogZorvane, Log, "FieldNotes: filing crash report %s from %s", Entry.c_str(), FPaths::GetCleanFilename(Folder).c_str());
        Async(EAsyncExecution::ThreadPool, [=]() {
            FFileManager& Files = FFileManager::Get();
            FString Xml;
            Files.LoadFileToString(Xml, FPaths::Combine(Folder, ContextName), 4 * ContextMaxChars, FFileManager::ELinks::Refuse);
            // Scrubbing comes before the cut, since a name split at the limit might no longer be
            // recognised. A text of 600000 bytes is cut to the limit and then gets the closing
            // note, so the result can slightly exceed ContextMaxChars.
            Xml = ScrubText(Xml);
            if (int64(Xml.size()) > ContextMaxChars)
            {
                Str::CutUtf8(Xml, size_t(ContextMaxChars));
                Xml += "\n<!-- cut at 512 KB -->";
            }
            TArray<uint8> LogGz;
            int32 LogLines = 0;
            const TArray<FString> Logs = Files.FindFiles(Folder, "*.log");
            FString Log;
            // Takes the first log found. A missing or unreadable log does not stop the report,
            // which then goes out with zero log lines.
            if (!Logs.empty() && Files.LoadFileToString(Log, FPaths::Combine(Folder, Logs[0]), int64(256) << 20, FFileManager::ELinks::Refuse))
            {
                const TArray<FString> Lines = Str::Split(Log, "\n");
                int32 Cut = 0;
                LogGz = GzipCapped(ScrubText(Log), LogCapBytes, Cut);
                // Counts the lines kept: 12000 lines with a Cut of 2000 are reported as 10000.
                LogLines = LogGz.empty() ? 0 : int32(Lines.size()) - Cut;
            }
            FString Error = XmlElementText(Xml, "ErrorMessage");
            Str::CutUtf8Chars(Error, 2000);
            FZorvJson Report;
            Report["schema"] = 1;
            Report["id"] = Id;
            Report["tester"] = Tester;
            Report["version"] = Play.Version;
            Report["build"] = Play.Build;
            Report["created_utc"] = Filed.ToString("%Y-%m-%dT%H:%M:%S.%sZ");
            Report["text"] = FString(Str::Trim(Text));
            Report["crash_context_xml"] = Xml;
            // This block carries just the folder's name. The full path stays under "local", where
            // CrashFolderOf looks for it.
            Report["context"] = {{"crash_folder", FPaths::GetCleanFilename(Folder)},
                                 {"crashed_utc", Files.GetTimeStamp(FPaths::Combine(Folder, ContextName)).ToString("%Y-%m-%dT%H:%M:%S.%sZ")},
                                 {"error", ScrubText(Error)},
                                 {"log_lines", LogLines},
                                 {"minidump_bytes", 0},
                                 {"minidump_sent", false}};
            Report["log_gz_b64"] = "";
            Report["minidump_gz_b64"] = "";
            // Bookkeeping for this machine. CrashFolderOf depends on "kind" and "crash_folder":
            // without them an accepted report could not mark its folder, and a waiting one would
            // not be recognised.
            Report["local"] = {{"kind", "crash"}, {"autotest", bAutoTest}, {"log", LogGz.empty() ? FString() : Entry + ".log.gz"}, {"dmp", ""}, {"crash_folder", Folder}};
            (void)Pending;
            const bool bWritten = WriteNoteFiles(Entry, Report, nullptr, LogGz.empty() ? nullptr : &LogGz);
            FGameThreadQueue::Get().Enqueue([Weak, Entry, bWritten, Folder]() {
                if (!bWritten)
                {
                    // No marker is written on this path, which is what leaves the folder eligible
                    // for the next search.
                    UE_LOG(LogZorvane, Warning, "FieldNotes: crash report %s could not be written; %s is offered again next time", Entry.c_str(), Folder.c_str());
                    return;
                }
                if (UZorvFieldNotes* Notes = Weak.Get())
                {
                    Notes->OnCrashReportFiled(Entry);
                }
            });
        });
    }
}

// Draws the sheet centred in the content width: at 1920 the left edge P is 510. All positions
// across are offsets from P.
void UZorvFieldNotes::DrawCrashForm()
{
    using namespace ZorvPalette;
    FZorvUIContext& Ui = *FormUI;
    const float P = (Ui.ContentWidth() - 900) / 2;
    const auto Ink60 = Ink.CopyWithNewOpacity(0.6f);
    // Turns about the middle of the sheet, 220 + 548 / 2 = 494. It is cleared after the outline,
    // so the text and buttons are drawn straight.
    Ui.SetRotation(0.5f, P + 450, 494);
    Ui.FillRect(P + 5, 228, 900, 548, FLinearColor(0, 0, 0, 0.35f));
    Ui.FillRect(P, 220, 900, 548, Paper);
    Ui.StrokeRoundedRect(P, 220, 900, 548, 2, 1.2f, Ink.CopyWithNewOpacity(0.3f));
    FZorvUIContext::ClearRotation();
    // At least 1, so an empty list gets the single-report heading and not a count of 0.
    const int32 Count = std::max<int32>(1, int32(UnansweredCrashes.size()));
    Ui.DrawText("REDIVARU ZARORARUZA DO.  \xC2\xB7  INCIDENT", P + 40, 248, 13, Ink60, EZorvUIFont::Typewriter, 40);
    Ui.DrawText(Count == 1 ? FString("FORM HX-9") : Str::Printf("FORM HX-9  \xC2\xB7  %d REPORTS", Count), P + 860, 248, 13, Ink60, EZorvUIFont::Typewriter, 40, 2);
    Ui.DrawText("THE GAME CRASHED LAST TIME.", P + 40, 266, 42, StampRed, EZorvUIFont::CondensedExtraBold, 30);
    Ui.FillRect(P + 40, 322, 820, 2, Ink.CopyWithNewOpacity(0.75f));
    Ui.DrawText("Send the crash report to the dev?", P + 40, 340, 22, Ink, EZorvUIFont::Typewriter);
    Ui.DrawText("WHAT WERE YOU DOING?  OPTIONAL", P + 40, 380, 14, Ink.CopyWithNewOpacity(0.72f), EZorvUIFont::Typewriter, 40);
    DrawTextBox(P + 40, 402, 820, 4, "e.g. digging under the cage with a charge lit", "");
    const TArray<FString> Lines = Ui.WrapText("IT SENDS WHAT THE GAME WROTE WHEN IT CRASHED (THE LOG OF THAT SESSION AND ITS CRASH NOTE, CLEANED UP: YOUR "
                                              "LOGIN NAME, PC NAME AND IP ADDRESSES TAKEN OUT), YOUR TESTER NAME AND THE VERSION. NO MEMORY DUMP IS MADE ON "
                                              "THIS PC. NOTHING IS SENT IF YOU SAY NO.",
                                              13, EZorvUIFont::Typewriter, 820);
    for (int32 N = 0; N < int32(Lines.size()); ++N)
    {
        // Starts below the four-line text box, so the 4 here must match the one passed to
        // DrawTextBox. Lines are 18 apart, which puts the third 36 below the first.
        Ui.DrawText(Lines[N], P + 40, 440 + 4 * LineHeight + 18 * float(N), 13, Ink.CopyWithNewOpacity(0.65f), EZorvUIFont::Typewriter);
    }
    DrawFormButton("SEND", "SL_Ok", P + 660, 680, 200, 58, true);
    DrawFormButton("DON'T SEND", "SL_Skip", P + 444, 680, 200, 58, false);
    // The theme is shared by all contexts, so the previous setting is remembered and put back
    // after the key hints are drawn.
    const bool bPaper = FZorvUIContext::IsPaperTheme();
    FZorvUIContext::SetPaperTheme(true);
    Ui.DrawKeyText("[ENTER] SEND   [ESC] DON'T SEND   [SHIFT+ENTER] NEW LINE", P + 40, 694, 15, 1, false, false, Ink);
    FZorvUIContext::SetPaperTheme(bPaper);
}
