/*
 * Sends the items waiting on disk to the notes service one at a time and files each by the answer.
 * Initialize reads the settings, sets the hooks and bounds the folders; seconds later Tick calls
 * RescanPending, which fills SendQueue from the pending folder. SendNext takes the head, builds
 * its body and hands it to PostUpload; OnUploadReply then moves the files and calls SendNext
 * again, or keeps the item for a later try. InFlightRequest and InFlightId mark the upload under
 * way and are set and cleared together. The files are the lasting state: SendQueue holds only ids.
 */
#include "Zorvane/Notes/ZorvFieldNotes.h"

#include "Engine/Core/Base64.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Ticker.h"
#include "Engine/Input/PlatformClipboard.h"
#include "Engine/Object/Class.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/HUD.h"
#include "Engine/World/World.h"
#include "Zorvane/Notes/ZorvHttpRequest.h"
#include "Zorvane/Notes/ZorvLogCapture.h"
#include "Zorvane/UI/ZorvUIContext.h"
#include "Zorvane/ZorvLog.h"

ZCLASS_IMPL(UZorvFieldNotes)

namespace
{
constexpr const char* ConfigSection = "/Script/Zorvane.ZorvFieldNotes";
// Every file an item may have, attachments first: the ".json" goes last, because an item is in
// a folder exactly when its ".json" is there.
const char* const ItemExtensions[] = {".jpg", ".log.gz", ".dmp.gz", ".reason.txt", ".json"};

// Ids are compared without case, so one item is not queued twice under two spellings.
bool ContainsIgnoreCase(const TArray<FString>& List, const FString& Id)
{
    return std::any_of(List.begin(), List.end(), [&Id](const FString& Entry) { return Str::EqualsIgnoreCase(Entry, Id); });
}

void RemoveIgnoreCase(TArray<FString>& List, const FString& Id)
{
    std::erase_if(List, [&Id](const FString& Entry) { return Str::EqualsIgnoreCase(Entry, Id); });
}

// The ".json" is deleted last, so a deletion cut short leaves the item listed and a later purge
// can finish it.
void DeleteItemFiles(const FString& Folder, const FString& Id)
{
    for (const char* Extension : ItemExtensions)
    {
        const FString Path = FPaths::Combine(Folder, Id + Extension);
        if (FFileManager::Get().FileExists(Path))
        {
            FFileManager::Get().Delete(Path);
        }
    }
}

/// The base64 text of the item's attachment: the file of the item's id with a fixed extension
/// in the pending folder, never a name read from the item (which could point anywhere).
FString AttachmentBase64(const FString& Id, const char* Extension)
{
    const FString Path = FPaths::Combine(UZorvFieldNotes::GetPendingDir(), Id + Extension);
    TArray<uint8> Bytes;
    // A missing file or a failed load gives an empty text, so the item still goes out, without
    // that attachment. The limit passed is 64 MB.
    if (!FFileManager::Get().FileExists(Path) || !FFileManager::Get().LoadFileToArray(Bytes, Path, int64(64) << 20, FFileManager::ELinks::Refuse))
    {
        return {};
    }
    return FBase64::Encode(Bytes);
}

// A value of another type reads as absent, because nlohmann's get would throw on it. Local must be
// a JSON object; the callers check that first.
FString LocalString(const FZorvJson& Local, const char* Key)
{
    const auto It = Local.find(Key);
    return It != Local.end() && It->is_string() ? It->get<FString>() : FString();
}

// Only a JSON true counts: the number 1 or the text "true" reads as false.
bool LocalBool(const FZorvJson& Local, const char* Key)
{
    const auto It = Local.find(Key);
    return It != Local.end() && It->is_boolean() && It->get<bool>();
}
} // namespace

// Control+V pastes from the system clipboard; tests hand in their own.
UZorvFieldNotes::UZorvFieldNotes() { ClipboardFn = [] { return FPlatformClipboard::Get(); }; }
UZorvFieldNotes::~UZorvFieldNotes()
{
    // A game instance freed without its shutdown must not leave the log or the ticker calling
    // into an object that is gone.
    FTSTicker::GetCoreTicker().RemoveTicker(TickHandle);
    AHUD::OnPostRender.Remove(PostRenderHandle);
    // Null after a normal Deinitialize, which has already taken the device out of the log.
    if (LogCapture)
    {
        FLog::RemoveOutputDevice(LogCapture.get());
    }
}

UZorvFieldNotes* UZorvFieldNotes::Get(const UObject* WorldContext)
{
    if (!WorldContext)
    {
        return nullptr;
    }
    // The context may be the game instance itself; any other object is followed through its world.
    const UGameInstance* GameInstance = Cast<UGameInstance>(WorldContext);
    if (!GameInstance)
    {
        if (const UWorld* World = WorldContext->GetWorld())
        {
            GameInstance = World->GetGameInstance();
        }
    }
    return GameInstance ? GameInstance->GetSubsystem<UZorvFieldNotes>() : nullptr;
}

bool UZorvFieldNotes::IsSelfTestRun()
{
    // Worked out at the first call and kept, so the answer cannot change during a run.
    static const bool bSelfTest = Str::Contains(FCommandLine::Get(), "ZorvAutoTest=", ESearchCase::IgnoreCase);
    return bSelfTest;
}

FString UZorvFieldNotes::GetNotesDir() { return FPaths::FieldNotesDir(); }
FString UZorvFieldNotes::GetPendingDir() { return FPaths::Combine(GetNotesDir(), "pending"); }
FString UZorvFieldNotes::GetRejectedDir() { return FPaths::Combine(GetNotesDir(), "rejected"); }

void UZorvFieldNotes::Initialize(FSubsystemCollectionBase& Collection)
{
    (void)Collection;
    const FString& Line = FCommandLine::Get();
    FParse::Value(Line, "ZorvNotesUrl=", NotesUrlOverride);
    FParse::Value(Line, "ZorvApiBase=", ApiBase);
    FParse::Value(Line, "ZorvHeartbeatSeconds=", HeartbeatSeconds);
    // Holds the interval to at least one second: 0 or -5 from the command line becomes 1.
    HeartbeatSeconds = std::max(HeartbeatSeconds, 1.0);
    if (GConfig)
    {
        GConfig->GetString(ConfigSection, "UploadUrl", UploadUrl, GGameIni);
        GConfig->GetString(ConfigSection, "UploadKey", UploadKey, GGameIni);
        GConfig->GetFloat(ConfigSection, "RetrySeconds", RetrySeconds, GGameIni);
    }
    FZorvTester::Get();
    // The switch counts only in a self-test run; on a player's command line it does nothing by
    // itself.
    bTestCrash = FParse::Param(Line, "ZorvTestCrash") && IsSelfTestRun();
    bSlipsSwitch = FParse::Param(Line, "ZorvSlips");
    bCrashPromptSwitch = FParse::Param(Line, "ZorvCrashPrompt");

    LogCapture = std::make_shared<FZorvLogCapture>();
    // The log gets a bare pointer and no share in the ownership, so the device must be removed
    // there before LogCapture is released.
    FLog::AddOutputDevice(LogCapture.get());
    if (GConfig)
    {
        GConfig->GetBool("Zorvane.FieldNotes", "FiledBefore", bFiledBefore, GGameUserSettingsIni);
    }
    const double Start = FPlatformTime::Seconds();
    // Tick starts the first rescan four seconds from now, so Initialize itself uploads nothing
    // from the queue.
    NextRescanTime = Start + 4;
    // This lambda and the ticker's below hold a bare this, so both handles must be removed before
    // the object goes.
    PostRenderHandle = AHUD::OnPostRender.AddLambda([this](AHUD* HUD) { DrawForms(HUD); });
    TickHandle = FTSTicker::GetCoreTicker().AddTicker(
        [this](float DeltaSeconds) {
            Tick(FPlatformTime::Seconds(), DeltaSeconds);
            return true;
        },
        0.f);

    FindUnansweredCrashes();
    BoundQueueFolders();
    const int32 Purged = PurgeAcceptedNotes(FDateTime::UtcNow());
    // Counted after BoundQueueFolders, so items it has just removed are not reported as waiting.
    const int32 Waiting = int32(FFileManager::Get().FindFiles(GetPendingDir(), "*.json").size());
    const bool bNoTestUrl = IsSelfTestWithoutEndpoint();
    UE_LOG(LogZorvane, Log, "FieldNotes: F8 ready; notes go to %s (%d waiting from before, %d crash report(s) not answered yet)%s",
           FZorvHttpRequest::LoggableUrl(GetEndpointUrl("notes")).c_str(), Waiting, int32(UnansweredCrashes.size()), bNoTestUrl ? "; an autotest without a test URL sends nothing" : "");
    if (Purged > 0)
    {
        UE_LOG(LogZorvane, Log, "FieldNotes: %d delivered note(s) past their keeping time removed", Purged);
    }
}

// The order matters. An open note is filed and the filings are waited for while the log capture
// still stands, the last heartbeat is sent before the heartbeat requests are unbound, and the
// capture goes last, so that the steps before it can still log.
void UZorvFieldNotes::Deinitialize()
{
    bDeinitializing = true;
    // A note still being written is filed, not lost; a form with only blanks in it is left alone.
    if (NoteFormState != 0 && !Str::Trim(NoteText).empty())
    {
        FileNote();
    }
    WaitForFilingsAtShutdown();
    bShuttingDown = true;
    if (bSessionRunning)
    {
        SendHeartbeat("end");
        bSessionRunning = false;
    }
    for (const TSharedPtr<FZorvHttpRequest>& Request : HeartbeatRequests)
    {
        // Unbound so that a late reply does not call into this object. These requests are not
        // cancelled, unlike the upload below.
        Request->Unbind();
    }
    HeartbeatRequests.clear();
    FTSTicker::GetCoreTicker().RemoveTicker(TickHandle);
    AHUD::OnPostRender.Remove(PostRenderHandle);
    if (InFlightRequest)
    {
        // The item stays pending; the next run sends it again.
        InFlightRequest->Unbind();
        InFlightRequest->Cancel();
        InFlightRequest.reset();
        InFlightId.clear();
    }
    StopScreenshotCapture();
    if (LogCapture)
    {
        FLog::RemoveOutputDevice(LogCapture.get());
        LogCapture.reset();
    }
}

void UZorvFieldNotes::Tick(double Now, float DeltaSeconds)
{
    FrameHistory.emplace_back(Now, DeltaSeconds);
    // Keeps the frames of the last ten seconds: at Now 25 an entry from 14.9 goes and one from 15
    // stays.
    while (!FrameHistory.empty() && Now - FrameHistory.front().first > 10)
    {
        FrameHistory.pop_front();
    }
    UpdateHeartbeat(Now);
    // A negative delta counts as 0, so this clock never runs backwards.
    FrameClockSeconds += std::max(double(DeltaSeconds), 0.0);
    TickForms(FrameClockSeconds);
    UpdateCrashPrompt(Now);
    if (NextRescanTime > 0 && Now >= NextRescanTime)
    {
        // Cleared before the call, because RescanPending can reach PostUpload, which sets a new
        // time when its request does not start. Clearing it afterwards would wipe out that retry.
        NextRescanTime = -1;
        RescanPending();
    }
}

// --- Addresses ---

FString UZorvFieldNotes::DeriveEndpointUrl(FStringView Base, FStringView Name)
{
    // Swaps the last part of the path: a base ending in "/api/notes" asked for "crash" ends in
    // "/api/crash". A base without a path keeps its whole text and gets the name appended.
    FString Result(Base);
    if (Str::EndsWith(Result, "/notes", ESearchCase::IgnoreCase))
    {
        Result.resize(Result.size() - 6);
    }
    else
    {
        // Any other ending is cut at its last slash, so "/api/" becomes "/api" and the name
        // follows with one slash. In an https address the scheme's slashes stand at 6 and 7, and
        // even a one-letter host puts the first path slash at 9, which still counts.
        const size_t Slash = Result.rfind('/');
        // The two slashes after a scheme stand below position 9 and never count.
        if (Slash != FString::npos && Slash >= 9)
        {
            Result.resize(Slash);
        }
    }
    return Result + "/" + FString(Name);
}

FString UZorvFieldNotes::GetEndpointUrl(FStringView Name) const
{
    // The order of precedence is TestUrl, ApiBase, NotesUrlOverride, UploadUrl. ApiBase is a root
    // that gets "/api/" and the name; the other three are full endpoint addresses whose last part
    // is swapped.
    if (!TestUrl.empty())
    {
        return DeriveEndpointUrl(TestUrl, Name);
    }
    if (ApiBase.empty())
    {
        return DeriveEndpointUrl(!NotesUrlOverride.empty() ? NotesUrlOverride : UploadUrl, Name);
    }
    FString Base = ApiBase;
    // Takes off any number of trailing slashes, so that "/api/" does not follow another slash.
    while (!Base.empty() && Base.back() == '/')
    {
        Base.pop_back();
    }
    return Base + "/api/" + FString(Name);
}

bool UZorvFieldNotes::HasEndpoint() const { return !TestUrl.empty() || !ApiBase.empty() || !NotesUrlOverride.empty() || !UploadUrl.empty(); }

// The configured UploadUrl does not count here: a self-test that has only that address is still
// without an endpoint, and SendNext skips its items.
bool UZorvFieldNotes::IsSelfTestWithoutEndpoint() const { return IsSelfTestRun() && TestUrl.empty() && NotesUrlOverride.empty() && ApiBase.empty(); }

// --- Queue ---

void UZorvFieldNotes::RescanPending()
{
    for (const FString& Name : FFileManager::Get().FindFiles(GetPendingDir(), "*.json"))
    {
        const FString Id = FPaths::GetBaseFilename(Name);
        // The item in flight keeps its files in the pending folder until its reply comes, so
        // without the InFlightId test it would be queued and sent a second time.
        if (!ContainsIgnoreCase(SendQueue, Id) && !Str::EqualsIgnoreCase(Id, InFlightId))
        {
            SendQueue.push_back(Id);
        }
    }
    if (!SendQueue.empty())
    {
        UE_LOG(LogZorvane, Log, "FieldNotes: %d note(s) to send", int32(SendQueue.size()));
    }
    SendNext();
}

TOptional<FZorvJson> UZorvFieldNotes::LoadJsonFile(const FString& Path)
{
    FString Text;
    if (!FFileManager::Get().FileExists(Path) || !FFileManager::Get().LoadFileToString(Text, Path, int64(16) << 20, FFileManager::ELinks::Refuse))
    {
        return {};
    }
    // With exceptions switched off a broken text parses to a discarded value, which is no object.
    // Bad JSON and a valid array or number therefore both end as an empty result.
    FZorvJson Object = FZorvJson::parse(Text, nullptr, false);
    if (!Object.is_object())
    {
        return {};
    }
    return Object;
}

void UZorvFieldNotes::SendNext()
{
    // The queue stays as it is; OnUploadReply goes on with it after an accepted or refused item.
    if (InFlightRequest)
    {
        return;
    }
    if (!HasEndpoint())
    {
        // Nothing is built in: the notes wait on disk for a run that has an address.
        if (!SendQueue.empty() && !bSaidNoEndpoint)
        {
            UE_LOG(LogZorvane, Log, "FieldNotes: no notes service address is set; %d note(s) stay in %s", int32(SendQueue.size()), GetPendingDir().c_str());
            bSaidNoEndpoint = true;
        }
        return;
    }
    // Goes round only past items that cannot be sent now; the first usable one is posted and ends
    // the call. A skipped item leaves SendQueue but keeps its files, so a later rescan finds it
    // again.
    while (!SendQueue.empty())
    {
        const FString Id = SendQueue.front();
        SendQueue.erase(SendQueue.begin());
        // The id becomes part of the file paths below, so one that is no plain file name is
        // dropped here.
        if (!FPaths::IsSafeFileName(Id + ".json"))
        {
            continue;
        }
        TOptional<FZorvJson> Loaded = LoadJsonFile(FPaths::Combine(GetPendingDir(), Id + ".json"));
        if (!Loaded)
        {
            continue;
        }
        FZorvJson& Item = *Loaded;
        // A copy, not a reference: the block is erased from Item below, and the attachment fields
        // are still read from it after that.
        const FZorvJson Local = Item.contains("local") && Item["local"].is_object() ? Item["local"] : FZorvJson::object();
        const bool bAutoTest = LocalBool(Local, "autotest");
        // A missing kind means a note. A kind that is no string reads as empty and takes the note
        // path too.
        const FString Kind = Local.contains("kind") ? LocalString(Local, "kind") : FString("note");
        if (bAutoTest && IsSelfTestWithoutEndpoint())
        {
            continue;
        }
        const bool bCrash = Str::EqualsIgnoreCase(Kind, "crash");
        // The block is bookkeeping for this machine, so it must be gone before Item is dumped into
        // the body.
        Item.erase("local");
        // The local block only says whether an attachment exists; its file is always the
        // item's own id with the fixed extension, in the pending folder.
        Item["log_gz_b64"] = LocalString(Local, "log").empty() ? FString() : AttachmentBase64(Id, ".log.gz");
        if (bCrash)
        {
            Item["minidump_gz_b64"] = LocalString(Local, "dmp").empty() ? FString() : AttachmentBase64(Id, ".dmp.gz");
        }
        else
        {
            Item["screenshot_jpg_b64"] = LocalString(Local, "jpg").empty() ? FString() : AttachmentBase64(Id, ".jpg");
            Item["log_full"] = LocalBool(Local, "log_full");
        }
        // The replace handler writes U+FFFD for broken UTF-8; the default one would throw and the
        // item could not be sent.
        PostUpload(Id, Item.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), GetEndpointUrl(bCrash ? "crash" : "notes"));
        return;
    }
}

TSharedPtr<FZorvHttpRequest> UZorvFieldNotes::MakeRequest(const FString& Url, const FString& Body, double TimeoutSeconds) const
{
    auto Request = std::make_shared<FZorvHttpRequest>(Url, "POST");
    Request->SetHeader("X-Zorv-Key", UploadKey);
    Request->SetHeader("Content-Type", "application/json; charset=utf-8");
    Request->SetContent(Body);
    Request->SetTimeout(TimeoutSeconds);
    return Request;
}

void UZorvFieldNotes::PostUpload(const FString& Id, FString Body, const FString& Url)
{
    const TSharedPtr<FZorvHttpRequest> Request = MakeRequest(Url, Body, UploadTimeoutSeconds);
    // The reply may come when this object is gone, so the callback holds a weak pointer and its
    // own copy of the id.
    const TWeakObjectPtr<UZorvFieldNotes> Weak(this);
    Request->OnComplete([Weak, Id](const FZorvHttpRequest& Done, bool bConnected) {
        if (UZorvFieldNotes* Notes = Weak.Get())
        {
            Notes->OnUploadReply(Done, bConnected, Id);
        }
    });
    // Both are set before Process, because the reply clears them and must not find them unset.
    InFlightRequest = Request;
    InFlightId = Id;
    const FString Shown = FZorvHttpRequest::LoggableUrl(Url);
    UE_LOG(LogZorvane, Log, "FieldNotes: sending %s (%d KB) to %s", Id.c_str(), int32(Body.size() / 1024), Shown.c_str());
    if (!Request->Process())
    {
        if (!FZorvHttpRequest::IsAllowedUrl(Url))
        {
            UE_LOG(LogZorvane, Warning, "FieldNotes: %s not sent: %s is not https (plain http goes only to 127.0.0.1), kept for later", Id.c_str(),
                   Shown.c_str());
        }
        InFlightRequest.reset();
        InFlightId.clear();
        // Code 0 stands for no reply. The id has already left SendQueue, but its files are still
        // pending, so the rescan after RetrySeconds (120 unless configured) queues it again. The
        // rest of the queue waits for that too.
        LastReplyCodes[Id] = 0;
        ++FailedCount;
        NextRescanTime = FPlatformTime::Seconds() + RetrySeconds;
    }
}

void UZorvFieldNotes::OnUploadReply(const FZorvHttpRequest& Request, bool bConnected, const FString& Id)
{
    // Request is the one in flight, and InFlightRequest may be its last owner: it stays alive
    // here until its reply has been read.
    const TSharedPtr<FZorvHttpRequest> Replied = std::move(InFlightRequest);
    InFlightRequest.reset();
    // Id is the callback's own copy, so clearing InFlightId does not empty it. Both members must
    // be cleared before the calls to SendNext below, which returns at once while InFlightRequest
    // is set.
    InFlightId.clear();
    const int32 Code = Request.GetResponseCode();
    LastReplyCodes[Id] = Code;
    if (Code == 200 || Code == 201)
    {
        ++SentCount;
        // Marked before the move, while the item's files are still in the pending folder.
        MarkCrashFolderSent(Id);
        MoveNoteFiles(GetPendingDir(), GetNotesDir(), Id);
        UE_LOG(LogZorvane, Display, "FieldNotes: %s sent (HTTP %d)", Id.c_str(), Code);
        // Each accepted or refused reply starts the next upload, which is how the queue drains one
        // item at a time.
        SendNext();
        return;
    }
    ++FailedCount;
    // These codes refuse the content itself, so the same body would be refused again. The item
    // leaves the pending folder and is not retried.
    if (Code == 400 || Code == 413)
    {
        MoveNoteFiles(GetPendingDir(), GetRejectedDir(), Id);
        FString Reply = Request.GetResponseBody();
        Str::CutUtf8Chars(Reply, 400);
        // The reason file is named after the item and its extension is in ItemExtensions, so the
        // purges count and delete it together with the item.
        FFileManager::Get().SaveStringToFile(Str::Printf("HTTP %d\n%s\n", Code, Reply.c_str()), FPaths::Combine(GetRejectedDir(), Id + ".reason.txt"));
        UE_LOG(LogZorvane, Warning, "FieldNotes: %s refused (HTTP %d), kept in %s", Id.c_str(), Code, GetRejectedDir().c_str());
        // The rejected folder has just grown, so its bound is applied again.
        BoundQueueFolders();
        SendNext();
        return;
    }
    // A code below 1 means that no HTTP status came: 503 reads "HTTP 503", while 0 reads "no
    // answer" or "no connection".
    const FString Reason = Code >= 1 ? Str::Printf("HTTP %d", Code) : FString(bConnected ? "no answer" : "no connection");
    UE_LOG(LogZorvane, Warning, "FieldNotes: %s not sent (%s), kept for later", Id.c_str(), Reason.c_str());
    // The queue is kept: a note filed meanwhile still goes out at the next try, and the
    // failed item goes back to the end so the others get their turn first.
    if (!ContainsIgnoreCase(SendQueue, Id))
    {
        SendQueue.push_back(Id);
    }
    // The test passes for 0 to 4, so five such failures set a timed rescan; after that the item
    // simply stays pending. SendNext is not called here, since a service that is down would fail
    // the whole queue at once.
    if (TimedRetries <= 4)
    {
        ++TimedRetries;
        NextRescanTime = FPlatformTime::Seconds() + RetrySeconds;
    }
}

// The ".json" moves last, so a move cut short leaves the item listed in From. The file manager's
// Move takes the destination first.
void UZorvFieldNotes::MoveNoteFiles(const FString& From, const FString& To, const FString& Id)
{
    FFileManager::Get().MakeDirectory(To, true);
    for (const char* Extension : ItemExtensions)
    {
        const FString Source = FPaths::Combine(From, Id + Extension);
        if (FFileManager::Get().FileExists(Source))
        {
            FFileManager::Get().Move(FPaths::Combine(To, Id + Extension), Source, true);
        }
    }
}

int32 UZorvFieldNotes::PurgeTestNotes()
{
    int32 Count = 0;
    for (const FString& Folder : {GetPendingDir(), GetNotesDir(), GetRejectedDir()})
    {
        for (const FString& Name : FFileManager::Get().FindFiles(Folder, "*.json"))
        {
            const TOptional<FZorvJson> Item = LoadJsonFile(FPaths::Combine(Folder, Name));
            // Only an item whose local block has autotest set to true is deleted; one that cannot
            // be read or has no such block stays.
            if (!Item || !Item->contains("local") || !(*Item)["local"].is_object() || !LocalBool((*Item)["local"], "autotest"))
            {
                continue;
            }
            const FString Id = FPaths::GetBaseFilename(Name);
            DeleteItemFiles(Folder, Id);
            // The files are gone, so the id must not wait in the queue any longer.
            RemoveIgnoreCase(SendQueue, Id);
            ++Count;
        }
    }
    return Count;
}

int32 UZorvFieldNotes::PurgeAcceptedNotes(FDateTime NowUtc)
{
    const FString Folder = GetNotesDir();
    TArray<FString> Names = FFileManager::Get().FindFiles(Folder, "*.json");
    // Ids begin with their filing time, so the name order is the age order, oldest first.
    std::sort(Names.begin(), Names.end());
    const FDateTime Oldest = NowUtc - FTimespan::FromDays(AcceptedKeepDays);
    int32 Count = 0;
    for (size_t I = 0; I < Names.size(); ++I)
    {
        const FString Id = FPaths::GetBaseFilename(Names[I]);
        const bool bTooMany = Names.size() - I > size_t(AcceptedKeepCount);
        // The age comes from the time stamp of the ".json" file, not from the id. Either rule is
        // enough: a note 31 days old goes even when the folder holds only ten.
        const bool bTooOld = FFileManager::Get().GetTimeStamp(FPaths::Combine(Folder, Names[I])) < Oldest;
        if (!bTooMany && !bTooOld)
        {
            continue;
        }
        DeleteItemFiles(Folder, Id);
        ++Count;
    }
    return Count;
}

int32 UZorvFieldNotes::PurgeOldestOver(const FString& Folder, int32 KeepCount, int64 KeepBytes, const FString& Spare)
{
    FFileManager& Files = FFileManager::Get();
    struct FItem
    {
        FString Id;
        FString Age;
        int64 Bytes = 0;
    };
    TArray<FItem> Items;
    int64 Total = 0;
    for (const FString& Name : Files.FindFiles(Folder, "*.json"))
    {
        FItem Item;
        Item.Id = FPaths::GetBaseFilename(Name);
        // Ids begin with their filing time; a crash report's after its "crash_".
        Item.Age = Str::StartsWith(Item.Id, "crash_") ? Item.Id.substr(6) : Item.Id;
        for (const char* Extension : ItemExtensions)
        {
            // A negative size, as for a file that is not there, counts as 0 so that it cannot
            // lower the total.
            Item.Bytes += std::max<int64>(Files.FileSize(FPaths::Combine(Folder, Item.Id + Extension)), 0);
        }
        Total += Item.Bytes;
        Items.push_back(std::move(Item));
    }
    // Sorting by Id would put every crash report after the notes, since "c" sorts after the
    // digits, and they would all pass for the newest.
    std::sort(Items.begin(), Items.end(), [](const FItem& A, const FItem& B) { return A.Age < B.Age; });
    int32 Left = int32(Items.size());
    int32 Count = 0;
    for (const FItem& Item : Items)
    {
        // Both bounds must hold before it stops. Three items of 100 MB against 250 MB are few
        // enough but too large, so the oldest goes and 200 MB stay.
        if (Left <= KeepCount && Total <= KeepBytes)
        {
            break;
        }
        // The spared item still counts in Left and Total, so the next oldest goes in its place and
        // the folder can stay over its bounds when nothing else is left.
        if (Str::EqualsIgnoreCase(Item.Id, Spare))
        {
            continue;
        }
        DeleteItemFiles(Folder, Item.Id);
        Total -= Item.Bytes;
        --Left;
        ++Count;
    }
    return Count;
}

void UZorvFieldNotes::BoundQueueFolders()
{
    // The item in flight is spared because its files are still needed: OnUploadReply moves them
    // once the service answers.
    const int32 Pending = PurgeOldestOver(GetPendingDir(), PendingKeepCount, PendingKeepBytes, InFlightId);
    const int32 Rejected = PurgeOldestOver(GetRejectedDir(), RejectedKeepCount, RejectedKeepBytes);
    if (Pending > 0)
    {
        UE_LOG(LogZorvane, Warning, "FieldNotes: %d waiting item(s) removed, oldest first: the pending folder keeps at most %d items and %d MB",
               Pending, PendingKeepCount, int32(PendingKeepBytes >> 20));
        // The purge works on files alone, so ids whose ".json" is gone are taken out of the queue
        // here.
        std::erase_if(SendQueue, [](const FString& Id) { return !FFileManager::Get().FileExists(FPaths::Combine(GetPendingDir(), Id + ".json")); });
    }
    if (Rejected > 0)
    {
        UE_LOG(LogZorvane, Log, "FieldNotes: %d refused item(s) removed, oldest first: the rejected folder keeps at most %d items and %d MB", Rejected,
               RejectedKeepCount, int32(RejectedKeepBytes >> 20));
    }
}

void UZorvFieldNotes::OnCrashReportFiled(const FString& Id)
{
    // The id is used to build file paths later, so it is checked before it is recorded or queued.
    if (!FPaths::IsSafeFileName(Id + ".json"))
    {
        UE_LOG(LogZorvane, Warning, "FieldNotes: a crash report id that is no file name was not queued");
        return;
    }
    FiledCrashIds.push_back(Id);
    BoundQueueFolders();
    // Taken out first, so the id stands in the queue just once, at its head. An upload in flight
    // is not interrupted: SendNext returns, and this report goes next when that item is accepted
    // or refused.
    RemoveIgnoreCase(SendQueue, Id);
    SendQueue.insert(SendQueue.begin(), Id);
    SendNext();
}

