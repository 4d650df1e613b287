// UZorvFieldNotes: filing a note (the note file and its attachments) and the play time heartbeat.
#include "Zorvane/Notes/ZorvFieldNotes.h"

#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/Async.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/World.h"
#include "Zorvane/Notes/ZorvHttpRequest.h"
#include "Zorvane/ZorvLog.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
/// Set at shutdown: filings still waiting for their photo or log stop waiting and write now.
std::atomic<bool> GHurryFilings{false};
std::atomic<int32> GFilingsRunning{0};

/// Everything a filing needs, copied off the note on the game thread; the worker owns it.
struct FNoteFiling
{
    FString Id;
    FString CreatedUtc;
    FString Version;
    FString Build;
    FZorvJson Tester;
    FString Text;
    FString Category;
    TOptional<int32> Severity;
    FZorvJson Context;
    double SecondsWriting = 0;
    bool bFullLog = false;
    bool bAutoTest = false;
    TSharedPtr<FZorvNotePhoto> Photo;
    TSharedPtr<FZorvLogGather> Log;
    // What the filing ends with, logged on the game thread.
    bool bWritten = false;
    FString LogLine;
};

/// Waits until Done says yes, at most Seconds (or until shutdown hurries every filing along).
template <typename F> void WaitFor(F&& Done, double Seconds)
{
    const double Until = FPlatformTime::Seconds() + Seconds;
    while (!Done() && FPlatformTime::Seconds() < Until && !GHurryFilings)
    {
        std::this_thread::sleep_for(std::chrono::duration<double>(UZorvFieldNotes::FilingWaitSliceSeconds.load()));
    }
}

/// Builds the note file and writes it with its attachments. Runs on a worker; at shutdown on
/// the game thread with no waiting at all.
void RunFiling(FNoteFiling& Job, double PhotoSeconds, double LogSeconds)
{
    WaitFor([&Job] { return !Job.Photo || Job.Photo->bDone.load(); }, PhotoSeconds);
    const bool bPhoto = Job.Photo && Job.Photo->bDone && !Job.Photo->Jpeg.empty();
    WaitFor([&Job] { return !Job.Log || Job.Log->bDone.load(); }, LogSeconds);
    const TArray<uint8>* LogBytes = nullptr;
    bool bFull = false;
    int32 Lines = 0;
    if (Job.Log && Job.Log->bDone)
    {
        bFull = Job.bFullLog && !Job.Log->FullLog.empty();
        LogBytes = bFull ? &Job.Log->FullLog : &Job.Log->Excerpt;
        Lines = bFull ? Job.Log->TotalLines - Job.Log->FullLinesCut : Job.Log->ExcerptLines;
        if (LogBytes->empty())
        {
            LogBytes = nullptr;
            bFull = false;
        }
    }

    FZorvJson Context = Job.Context.is_object() ? Job.Context : FZorvJson::object();
    Context["seconds_writing"] = Job.SecondsWriting;
    if (bPhoto)
    {
        const FZorvNotePhoto& P = *Job.Photo;
        Context["screenshot"] = {{"width", P.Width}, {"height", P.Height}, {"bytes", int64(P.Jpeg.size())}, {"quality", P.Quality},
                                 {"frame", Str::Printf("%dx%d", P.FrameWidth, P.FrameHeight)}};
    }
    if (LogBytes)
    {
        Context["log"] = {{"full", bFull}, {"lines", Lines}, {"gz_bytes", int64(LogBytes->size())}};
    }
    FString Player;
    if (Context.contains("player") && Context["player"].is_object() && Context["player"].contains("name") && Context["player"]["name"].is_string())
    {
        Player = Context["player"]["name"].get<FString>();
    }

    FZorvJson Note;
    Note["schema"] = 1;
    Note["id"] = Job.Id;
    Note["created_utc"] = Job.CreatedUtc;
    Note["version"] = Job.Version;
    Note["build"] = Job.Build;
    Note["tester"] = Job.Tester;
    Note["player"] = Player;
    Note["text"] = Job.Text;
    Note["category"] = Job.Category;
    Note["severity"] = Job.Severity ? FZorvJson(*Job.Severity) : FZorvJson(nullptr);
    Note["context"] = std::move(Context);
    Note["screenshot_jpg_b64"] = "";
    Note["local"] = {{"kind", "note"},
                     {"jpg", bPhoto ? Job.Id + ".jpg" : FString()},
                     {"log", LogBytes ? Job.Id + ".log.gz" : FString()},
                     {"log_full", bFull},
                     {"autotest", Job.bAutoTest}};
    Job.bWritten = UZorvFieldNotes::WriteNoteFiles(Job.Id, Note, bPhoto ? &Job.Photo->Jpeg : nullptr, LogBytes);
    const FString PhotoPart = bPhoto ? Str::Printf(", photo %dx%d %d KB", Job.Photo->Width, Job.Photo->Height, int32(Job.Photo->Jpeg.size() / 1024))
                                     : FString(", no photo");
    Job.LogLine = Str::Printf("FieldNotes: filed %s [%s] %d chars%s%s", Job.Id.c_str(), Job.Category.c_str(), UZorvFieldNotes::CountChars(Job.Text), PhotoPart.c_str(),
                              Job.bWritten ? "" : " - COULD NOT WRITE IT TO DISK");
}
} // namespace

const TArray<FString>& UZorvFieldNotes::GetCategoryIds()
{
    static const TArray<FString> Ids = {"bug",   "confusing", "slow-boring", "too-easy",    "looks-off", "feels-off",
                                        "sound", "text",      "multiplayer", "performance", "idea",      "loved-it"};
    return Ids;
}

double UZorvFieldNotes::RoundTo(double X, int32 Digits)
{
    // Dividing by the power of ten (not multiplying by 0.1) gives the double nearest the
    // rounded decimal, which the JSON writer prints short: 0.3, not 0.30000000000000004.
    const double Scale = std::pow(10.0, Digits);
    return std::floor(X * Scale + 0.5) / Scale;
}

FString UZorvFieldNotes::MakeNoteId(FDateTime CreatedUtc, const FString& NoteGuid) { return CreatedUtc.ToString("%Y%m%dT%H%M%SZ") + "_" + NoteGuid; }

void UZorvFieldNotes::OpenNoteForm()
{
    if (NoteFormState != 0)
    {
        return;
    }
    NoteId = FZorvTester::NewGuid();
    NoteCreatedUtc = FDateTime::UtcNow();
    NoteOpenTime = FPlatformTime::Seconds();
    NoteText.clear();
    CategoryIndex = -1;
    Severity = 0;
    bFullLog = false;
    FormFrames = 0;
    UGameInstance* GameInstance = GetGameInstance();
    UWorld* World = GetWorld();
    NoteContext = std::make_shared<FZorvJson>(CaptureContext(World, GameInstance ? GameInstance->GetFirstLocalPlayerController(World) : nullptr));
    NotePhoto.reset();
    Thumb.reset();
    NoteCaret = 0;
    bDiscardArmed = false;
    FocusId.clear();
    bFocusShown = false;
    StartLogGather();
    // Invisible until the next frame is captured, so the photo shows the game, not the form.
    NoteFormState = 1;
    RequestPhoto();
    CaptureFormInput();
    // The first note of a tester without a name asks who is filing.
    if (SignInPromptsEnabled() && FZorvTester::IsSignInDue(true))
    {
        OpenSignIn(1);
    }
}

bool UZorvFieldNotes::FileNote()
{
    if (NoteFormState == 0)
    {
        return false;
    }
    const double Now = FPlatformTime::Seconds();
    const FString Text(Str::TrimEnd(NoteText));
    if (Str::Trim(Text).empty())
    {
        EmptyNoteHintUntil = Now + 1.6;
        return false;
    }
    StopScreenshotCapture();
    const FZorvNotesPlay Play = ReadPlay(false);
    auto Job = std::make_shared<FNoteFiling>();
    Job->Id = MakeNoteId(NoteCreatedUtc, NoteId);
    Job->CreatedUtc = NoteCreatedUtc.ToString("%Y-%m-%dT%H:%M:%S.%sZ");
    Job->Version = Play.Version;
    Job->Build = Play.Build;
    Job->Tester = FZorvTester::Get().ToJson();
    Job->Text = Text;
    Job->Category = CategoryIndex >= 0 && CategoryIndex < int32(GetCategoryIds().size()) ? GetCategoryIds()[CategoryIndex] : FString("other");
    if (Severity >= 1 && Severity <= 5)
    {
        Job->Severity = Severity;
    }
    Job->Context = NoteContext ? *NoteContext : FZorvJson::object();
    Job->SecondsWriting = RoundTo(Now - NoteOpenTime, 1);
    Job->bFullLog = bFullLog;
    Job->bAutoTest = IsSelfTestRun();
    Job->Photo = NotePhoto;
    Job->Log = LogGather;
    LastFiledId = Job->Id;

    // The form closes at once; the note is on its way to the disk.
    CloseNoteForm();
    NoteText.clear();
    NoteCaret = 0;
    NotePhoto.reset();
    Thumb.reset();
    LogGather.reset();
    NoteContext.reset();
    LastFiledTime = Now;

    if (bShuttingDown || bDeinitializing)
    {
        // The game is closing: no waiting, the note goes to disk with what is ready now.
        RunFiling(*Job, 0, 0);
        UE_LOG(LogZorvane, Display, "%s", Job->LogLine.c_str());
        OnNoteWritten(Job->Id, Job->bWritten);
        return true;
    }
    ++FilingCount;
    if (GFilingsRunning == 0)
    {
        // A hurry left over from an earlier shutdown (a game instance of the same process).
        GHurryFilings = false;
    }
    ++GFilingsRunning;
    const TWeakObjectPtr<UZorvFieldNotes> Weak(this);
    Async(EAsyncExecution::ThreadPool, [Job, Weak]() {
        RunFiling(*Job, 3, 5);
        --GFilingsRunning;
        FGameThreadQueue::Get().Enqueue([Job, Weak]() {
            UE_LOG(LogZorvane, Display, "%s", Job->LogLine.c_str());
            if (UZorvFieldNotes* Notes = Weak.Get())
            {
                --Notes->FilingCount;
                Notes->OnNoteWritten(Job->Id, Job->bWritten);
            }
        });
    });
    return true;
}

void UZorvFieldNotes::WaitForFilingsAtShutdown()
{
    GHurryFilings = true;
    // A filing told to hurry only writes its files; a frame's time is plenty for that.
    const double Until = FPlatformTime::Seconds() + 0.016;
    while (GFilingsRunning > 0 && FPlatformTime::Seconds() < Until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The flag stays up: a filing still asleep in its wait for the photo or the log must see it
    // when it wakes, or it would hold the exit for its whole wait. The next start lowers it.
}

void UZorvFieldNotes::OnNoteWritten(const FString& Id, bool bWritten)
{
    // At shutdown the note stays pending for the next run: an upload started now would only be
    // cancelled a moment later.
    if (!bWritten)
    {
        return;
    }
    ShowFirstNoteMessage();
    if (bShuttingDown || bDeinitializing)
    {
        return;
    }
    BoundQueueFolders();
    std::erase(SendQueue, Id);
    SendQueue.insert(SendQueue.begin(), Id);
    SendNext();
}

bool UZorvFieldNotes::WriteNoteFiles(const FString& Id, const FZorvJson& Note, const TArray<uint8>* Jpeg, const TArray<uint8>* Log)
{
    const FString Folder = GetPendingDir();
    FFileManager& Files = FFileManager::Get();
    bool bOk = Files.MakeDirectory(Folder, true);
    if (Jpeg)
    {
        bOk = Files.SaveArrayToFile(*Jpeg, FPaths::Combine(Folder, Id + ".jpg")) && bOk;
    }
    if (Log)
    {
        bOk = Files.SaveArrayToFile(*Log, FPaths::Combine(Folder, Id + ".log.gz")) && bOk;
    }
    bOk = Files.SaveStringToFile(FZorvTester::ToStoredJson(Note), FPaths::Combine(Folder, Id + ".json")) && bOk;
    if (!bOk)
    {
        UE_LOG(LogZorvane, Error, "FieldNotes: could not write %s to %s", Id.c_str(), Folder.c_str());
    }
    return bOk;
}

void UZorvFieldNotes::ShowFirstNoteMessage()
{
    if (bFiledBefore || !WorldReader() || !WorldReader()->ShowFirstNoteLine(GetWorld()))
    {
        return;
    }
    bFirstNoteMessageShown = true;
    bFiledBefore = true;
    if (GConfig)
    {
        GConfig->SetBool("Zorvane.FieldNotes", "FiledBefore", true, GGameUserSettingsIni);
        GConfig->Flush(GGameUserSettingsIni);
    }
}

// --- Heartbeat ---

FZorvNotesPlay UZorvFieldNotes::ReadPlay(bool bForContext) const
{
    UGameInstance* GameInstance = GetGameInstance();
    UWorld* World = GetWorld();
    if (const IZorvFieldNotesWorld* Reader = WorldReader())
    {
        return Reader->ReadPlay(World, GameInstance ? GameInstance->GetFirstLocalPlayerController(World) : nullptr, bForContext);
    }
    return {};
}

void UZorvFieldNotes::UpdateHeartbeat(double Now)
{
    const FZorvNotesPlay Play = ReadPlay(false);
    UWorld* World = GetWorld();
    if (bSessionRunning && (!Play.bOnSite || SessionWorld.Get() != World))
    {
        SendHeartbeat("end", Now);
        bSessionRunning = false;
    }
    if (!Play.bOnSite)
    {
        return;
    }
    SessionSite = Play.SiteName;
    SessionSeed = Play.Seed;
    SessionCrew = std::max(1, Play.Crew);
    SessionMode = Play.bClient ? "client" : SessionCrew > 1 ? "host" : "solo";
    const float Depth = std::max(0.f, Play.DepthM);
    FString Event = "tick";
    if (bSessionRunning)
    {
        SessionDeepestM = std::max(SessionDeepestM, Depth);
        // A session that began before the tester signed in is announced once they have.
        if (bStartUnsent && FZorvTester::HasName())
        {
            SendHeartbeat("start", Now);
        }
        if (Now < NextBeatTime)
        {
            return;
        }
    }
    else
    {
        bSessionRunning = true;
        SessionWorld = World;
        SessionId = FZorvTester::NewGuid();
        SessionStartTime = Now;
        SessionDeepestM = Depth;
        Event = "start";
    }
    NextBeatTime = Now + HeartbeatSeconds;
    SendHeartbeat(Event, Now);
}

FZorvJson UZorvFieldNotes::MakeHeartbeat(const FString& Event, double Now) const
{
    const FZorvNotesPlay Play = ReadPlay(false);
    FZorvJson Beat;
    Beat["schema"] = 1;
    Beat["tester"] = FZorvTester::Get().ToJson();
    Beat["session"] = SessionId;
    Beat["event"] = Event;
    Beat["utc"] = FDateTime::UtcNow().ToString("%Y-%m-%dT%H:%M:%S.%sZ");
    Beat["version"] = Play.Version;
    Beat["build"] = Play.Build;
    Beat["minutes"] = RoundTo((Now - SessionStartTime) / 60.0, 2);
    Beat["mode"] = SessionMode;
    Beat["crew"] = SessionCrew;
    Beat["depth_m"] = RoundTo(SessionDeepestM, 1);
    Beat["site"] = SessionSite;
    Beat["seed"] = SessionSeed;
    return Beat;
}

void UZorvFieldNotes::SendHeartbeat(const FString& Event, double Now)
{
    // Play time data goes out only for a tester who signed in: the sign-in form says what is sent.
    // A start held back for want of a name goes once the name is there (UpdateHeartbeat).
    const bool bSends = !IsSelfTestWithoutEndpoint() && FZorvTester::HasName();
    if (Event == "start" || Event == "end")
    {
        bStartUnsent = !bSends && Event == "start";
    }
    if (!bSends)
    {
        return;
    }
    Now = Now < 0 ? FPlatformTime::Seconds() : Now;
    const TSharedPtr<FZorvHttpRequest> Request =
        MakeRequest(GetEndpointUrl("heartbeat"), MakeHeartbeat(Event, Now).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 15);
    if (!bShuttingDown)
    {
        const TWeakObjectPtr<UZorvFieldNotes> Weak(this);
        Request->OnComplete([Weak, Event](const FZorvHttpRequest& Done, bool) {
            if (UZorvFieldNotes* Notes = Weak.Get())
            {
                Notes->HeartbeatCodes[Event] = Done.GetResponseCode();
                // Let go only now: a request dropped once its exchange has ended, but before
                // the game thread ran this, would take its answer with it. Done is not used after.
                std::erase_if(Notes->HeartbeatRequests, [&Done](const TSharedPtr<FZorvHttpRequest>& R) { return R.get() == &Done; });
            }
        });
    }
    // One refused before it started has no completion to wait for.
    if (Request->Process())
    {
        HeartbeatRequests.push_back(Request);
    }
    HeartbeatCounts[Event] += 1;
    UE_LOG(LogZorvane, Log, "FieldNotes: play time data %s (%.1f min, %s, crew %d)", Event.c_str(), (Now - SessionStartTime) / 60.0, SessionMode.c_str(),
           SessionCrew);
}
