#pragma once
// UZorvFieldNotes: the playtesters' field notes (F8) and the road they take to the notes service.
// A game-instance subsystem, so one lives for the whole run, menu and site alike, ticking every
// frame (also while paused). Every item is written to disk before any attempt to send it, so
// nothing is lost when the service cannot be reached or the game ends; exactly one upload is in
// flight at any time; the service's answer decides where an item's files go: accepted items
// leave the pending folder, refused ones go to a folder of their own with the reason, and
// everything else stays pending for a later try.
//
// No address is built in: with none configured the notes stay on disk and the start line says
// where they would go. Uploads and heartbeats go only over https (plain http only to 127.0.0.1).
// Everything here runs on the game thread, except the log capture (any thread, own lock), the log
// gathering and the note writing (worker threads, each publishing one shared record).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/DateTime.h"
#include "Engine/Core/Delegate.h"
#include "Engine/Core/Math/IntPoint.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Image/Image.h"
#include "Engine/Input/InputKey.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/GameInstanceSubsystem.h"
#include "Zorvane/Notes/ZorvTester.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <deque>
#include <thread>

class AHUD;
class FInputDeviceState;
class FRenderTexture;
class FZorvHttpRequest;
class FZorvLogCapture;
struct FZorvUIContext;
class APlayerController;
class UWorld;

using FZorvJson = nlohmann::ordered_json;

/// The log of one open note, gathered on a worker; the game thread reads it after bDone.
struct FZorvLogGather
{
    TArray<uint8> Excerpt;     ///< gzip of the scrubbed excerpt
    TArray<uint8> FullLog;     ///< gzip of the scrubbed whole log
    int32 ExcerptLines = 0;
    int32 TotalLines = 0;
    int32 FullLinesCut = 0;
    std::atomic<bool> bDone{false};
};

/// The photo of one open note (taken by the note form's photo step); read after bDone.
struct FZorvNotePhoto
{
    TArray<uint8> Jpeg;
    int32 Width = 0;
    int32 Height = 0;
    int32 Quality = 0;
    int32 FrameWidth = 0;
    int32 FrameHeight = 0;
    FImage Thumb;            ///< at most ThumbMaxWidth wide; empty when no picture was made
    std::atomic<bool> bDone{false};
};

/// One key press handed to an open form, with the modifiers held at the time.
struct FZorvFormKey
{
    FKey Key;
    bool bShift = false;
    bool bControl = false;
    bool bAlt = false;
    bool bRepeat = false;
};

/// A control of the last drawn form frame, in the UI kit's virtual units.
struct FZorvFormHitBox
{
    FString Id;
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
};

/// What the heartbeat and the context snapshot read of the play on a site. The site folders
/// stand above this one and fill it through IZorvFieldNotesWorld.
struct FZorvNotesPlay
{
    FString Version;              ///< the game version
    FString Build;                ///< the build id
    bool bSteam = false;          ///< the friends service is online
    bool bGameController = false; ///< the first local player controller is the game's own
    bool bOnSite = false;         ///< a game controller and a game state with a site name
    bool bClient = false;         ///< the world runs as a network client
    FString SiteName;
    FString HostName;
    int32 Seed = 0;
    int32 Crew = 1;
    float DepthM = 0;             ///< the worker's depth below the site's zero height, >= 0
    FString PlayerName;           ///< the player state's name; empty without one
    float PingMs = -1;            ///< a client's ping; below 0 when not known
    FZorvJson OpenUi;             ///< the names of the open screens; null without a game controller
    FZorvJson Site;               ///< the context's "site" object; null without a game state
    FZorvJson Extra;              ///< "holding", "hotbar_slot" and "where", in order; null for none
    FZorvJson Video;              ///< the context's "video" object; null when not known
    FString Gpu;                  ///< the graphics adapter, its driver and the rendering interface
    FString GpuDriver;
    FString Rhi;
};

/// Reads the play for the field notes; implemented by the game's site layer.
class IZorvFieldNotesWorld
{
public:
    virtual ~IZorvFieldNotesWorld() = default;
    /// The play on World; bForContext also fills what only the context snapshot shows (the
    /// site object, where the worker stands, the video settings), which the per-frame
    /// heartbeat does without.
    virtual FZorvNotesPlay ReadPlay(UWorld* World, APlayerController* Controller, bool bForContext) const = 0;
    /// Shows the first-note radio line on this machine only; false where no site game runs.
    virtual bool ShowFirstNoteLine(UWorld* World) const = 0;
    /// An open form takes (bHold) or gives back the local player's input: the cursor shows,
    /// the game ignores keys and clicks, and a solo site pauses. Taking answers whether the form
    /// paused the site; giving back unpauses when bPausedByForm and the player did not pause it.
    virtual bool HoldFormInput(UWorld* World, APlayerController* Controller, bool bHold, bool bPausedByForm = false) const
    {
        (void)World, (void)Controller, (void)bHold, (void)bPausedByForm;
        return false;
    }
    /// Whether Controller is the site's own player controller (not the menu's).
    virtual bool IsSiteController(const APlayerController* Controller) const
    {
        (void)Controller;
        return false;
    }
};

class UZorvFieldNotes : public UGameInstanceSubsystem
{
    ZCLASS(UZorvFieldNotes, UGameInstanceSubsystem, Zorvane)
public:
    UZorvFieldNotes();
    ~UZorvFieldNotes() override;

    /// The field-notes subsystem of WorldContext's game instance; null without one.
    static UZorvFieldNotes* Get(const UObject* WorldContext);

    bool ShouldCreateSubsystem(UObject* Outer) const override { (void)Outer; return true; }
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    /// Once a frame with the platform clock's now (seconds) and the frame's delta (seconds).
    void Tick(double Now, float DeltaSeconds);

    /// A run whose command line holds "ZorvAutoTest=" anywhere, in any letter case.
    static bool IsSelfTestRun();
    /// Whether the sign-in slips may come up by themselves: always for players; in a self-test
    /// only with the switch "ZorvSlips" (the field-note tests, which answer them).
    bool SignInPromptsEnabled() const { return !IsSelfTestRun() || bSlipsSwitch; }
    /// Whether the crash prompt may come up: always for players; in a self-test only with the
    /// switch "ZorvCrashPrompt".
    bool CrashPromptEnabled() const { return !IsSelfTestRun() || bCrashPromptSwitch; }

    // --- Configuration ("/Script/Zorvane.ZorvFieldNotes" of the game configuration) ---
    FString UploadUrl;
    /// Sent in "X-Zorv-Key"; only ever over https (or to 127.0.0.1), never logged.
    FString UploadKey;
    float RetrySeconds = 120;
    /// Seconds an upload may take (heartbeats take half).
    double UploadTimeoutSeconds = 30;

    // --- Run settings ---
    FString TestUrl;
    FString NotesUrlOverride;
    FString ApiBase;
    double HeartbeatSeconds = 300;
    bool bTestCrash = false;
    bool bSlipsSwitch = false;
    bool bCrashPromptSwitch = false;

    // --- Folders and addresses ---
    static FString GetNotesDir();
    static FString GetPendingDir();
    static FString GetRejectedDir();
    /// The address of endpoint Name ("notes", "crash" or "heartbeat").
    FString GetEndpointUrl(FStringView Name) const;
    static FString DeriveEndpointUrl(FStringView Base, FStringView Name);
    /// Whether any address is set (test, API base, override or configured).
    bool HasEndpoint() const;
    /// Whether a self-test run has no test address, so its items and heartbeats stay home.
    bool IsSelfTestWithoutEndpoint() const;

    // --- Upload queue ---
    TArray<FString> SendQueue;
    TSharedPtr<FZorvHttpRequest> InFlightRequest;
    FString InFlightId;
    TMap<FString, int32> LastReplyCodes;
    int32 SentCount = 0;
    int32 FailedCount = 0;
    double NextRescanTime = -1;
    int32 TimedRetries = 0;
    TArray<FString> FiledCrashIds;
    bool bShuttingDown = false;

    /// An upload is in flight; a reply code read while this is false is final for its upload.
    bool IsSending() const { return InFlightRequest != nullptr || !InFlightId.empty(); }
    /// Queues every pending item (name order) and starts sending.
    void RescanPending();
    /// Starts the next upload unless one is in flight.
    void SendNext();
    /// Deletes self-test items from all three folders; how many.
    int32 PurgeTestNotes();
    /// Accepted items older than AcceptedKeepDays, and all but the newest AcceptedKeepCount, are
    /// deleted from the notes folder (at start): the folder never grows without bound.
    static constexpr int32 AcceptedKeepDays = 30;
    static constexpr int32 AcceptedKeepCount = 200;
    static int32 PurgeAcceptedNotes(FDateTime NowUtc);
    /// The queue's two folders are bounded too: without a service every note would stay for ever
    /// (up to about 6 MB each). The oldest items go first.
    static constexpr int32 PendingKeepCount = 100;
    static constexpr int64 PendingKeepBytes = int64(250) << 20;
    static constexpr int32 RejectedKeepCount = 50;
    static constexpr int64 RejectedKeepBytes = int64(50) << 20;
    /// Deletes the oldest items of Folder (by their filing time) until at most KeepCount items
    /// of at most KeepBytes bytes in all are left; the item Spare stays whatever its age. How many.
    static int32 PurgeOldestOver(const FString& Folder, int32 KeepCount, int64 KeepBytes, const FString& Spare = FString());
    /// Holds the pending and rejected folders to their bounds (at start and after each item
    /// written), never taking the item in flight.
    void BoundQueueFolders();
    /// How long a filing waiting for its photo or log sleeps between looks (seconds); a test
    /// lengthens it to show that a filing asleep through the shutdown's frame still hurries.
    static inline std::atomic<double> FilingWaitSliceSeconds{0.005};
    /// A crash report's files are written: it goes to the head of the queue.
    void OnCrashReportFiled(const FString& Id);

    // --- Crash reports ---
    /// Full paths of the crash folders nobody answered yet, sorted ignoring case.
    TArray<FString> UnansweredCrashes;
    static FString CrashesDir();
    /// Folders of CrashesDir with a crash context, no marker, at most 30 days old, not the editor's.
    void FindUnansweredCrashes();
    /// Every tick: the launch sign-in, then the crash prompt, a few seconds into the first map.
    void UpdateCrashPrompt(double Now);
    /// SEND: one pending report per waiting folder (the scrubbed context and log; this platform
    /// leaves no minidump). A folder is marked sent only once the service accepted its report.
    void FileCrashReports(const FString& Text);
    /// Writes "ZorvHandled.txt" ("sent" or "not sent" and the UTC time) into Folder.
    static bool WriteHandledMarker(const FString& Folder, bool bSent);
    void DrawCrashForm();
    /// Unpacks one gzip member into text; false for bytes that are not gzip, do not unpack, or
    /// claim (or unpack to) more than GunzipMaxBytes.
    static bool GunzipText(const TArray<uint8>& Bytes, FString& OutText);
    static constexpr int64 GunzipMaxBytes = 83886080;
    /// The text between the first <Tag> (found ignoring case) and the next </Tag>.
    static FString XmlElementText(FStringView Xml, FStringView Tag);
    /// The service accepted pending item Id: when it is a crash report, its crash folder (only
    /// one inside CrashesDir) gets its "sent" marker.
    static void MarkCrashFolderSent(const FString& Id);
    /// The crash folders whose reports wait in the pending folder (not offered twice).
    static TArray<FString> PendingCrashFolders();
    TWeakObjectPtr<UWorld> PromptWorld;
    double PromptWorldStart = 0;
    bool bCrashPromptAsked = false;

    // --- The open note ---
    uint8 NoteFormState = 0;
    FString NoteId;
    FDateTime NoteCreatedUtc;
    double NoteOpenTime = 0;
    FString NoteText;
    int32 CategoryIndex = -1;
    int32 Severity = 0;
    bool bFullLog = false;
    TSharedPtr<FZorvJson> NoteContext;
    TSharedPtr<FZorvNotePhoto> NotePhoto;
    TSharedPtr<FZorvLogGather> LogGather;
    double EmptyNoteHintUntil = -1;
    FString LastFiledId;
    double LastFiledTime = -1;
    bool bFiledBefore = false;
    bool bFirstNoteMessageShown = false;

    /// The category ids in the order of the note form.
    static const TArray<FString>& GetCategoryIds();
    /// Opens the playtester sign-in form; Reason 0 first launch, 1 first F8, 2 settings.
    void OpenSignIn(int32 Reason);

    // --- Forms: state, keys, clicks and the modal buttons ---
    uint8 ModalForm = 0;          ///< 0 none, 1 sign-in, 2 crash prompt
    uint8 SignInReason = 0;       ///< 0 first launch, 1 first F8, 2 settings
    bool bDiscardArmed = false;
    double LastKeyTime = -1;
    double EmptyNameHintUntil = -1;
    bool bInputHeld = false;
    bool bPausedByForm = false;
    FVector2D PointerPos{-1, -1};
    float FormScale = 1;
    float FormOffsetX = 0;
    /// The controls of the last drawn form frame, in the order they were registered.
    TArray<FZorvFormHitBox> FormHitBoxes;
    FString FocusId;
    bool bFocusShown = false;

    static constexpr int32 SignInMaxChars = 40;
    static constexpr int32 CrashMaxChars = 2000;
    static constexpr int32 NoteMaxChars = 4000;

    bool IsAnyFormOpen() const { return NoteFormState != 0 || ModalForm != 0; }
    /// Frames the shown form (the note form or a slip) was drawn since it opened.
    int32 FormFrames = 0;
    /// A form is open and holds the local player's keys (the game sees none of them).
    bool FormHasKeyboard() const { return IsAnyFormOpen() && bInputHeld; }
    /// F8 or the gamepad's left special button from anywhere: opens the note form; whether the
    /// press was used (false while a form is open, so it never reaches the game twice).
    bool HandleOpenKey(const FZorvFormKey& Event);
    void HandleFormKey(const FZorvFormKey& Event);
    void HandleModalKey(const FZorvFormKey& Event);
    /// The pad's d-pad or left stick moves the focus among the drawn controls (the slip's "SL_"
    /// ones on a modal form, all but the text box on the note form); its bottom face button
    /// presses the focused one, or shows the focus first. True when the key was used.
    bool HandleFormNavigation(const FZorvFormKey& Event, bool bModal);
    /// One typed character (UTF-8); control characters and Control chords are not text.
    void OnCharTyped(FStringView Char, bool bControl, bool bAlt);
    /// A left press at viewport pixel Pos.
    void HandleFormPointer(FVector2D Pos);
    void HandleFormClick(const FString& ControlId);
    bool ModalOk();
    void ModalSkip();
    void CloseNoteForm();
    void DiscardNote();
    /// Presses a control of the last drawn frame by id (self-tests); false when it is not there.
    bool ClickControl(const FString& ControlId);
    bool GetControlCenter(const FString& ControlId, FVector2D& OutPixel) const;
    /// Registers a control of the frame being drawn.
    void AddFormHitBox(const FString& Id, float X, float Y, float Width, float Height);
    void CaptureFormInput();
    void ReleaseFormInput();
    void CloseModalForm();

    // --- The keyboard catcher and the drawing hook ---
    /// Sees a press before the game does (the controllers hand each one here first): while a
    /// form is open it goes to the form and the game never sees it; otherwise only F8 is taken.
    /// Mouse presses carry the device's cursor position. True when the press was used.
    bool PreProcessKey(const FKey& Key, const FInputDeviceState& Device);
    /// The text typed since the last call, for the open form (read either way, so nothing
    /// typed before a form opened lands in it).
    void TakeTypedText(const FInputDeviceState& Device);
    uint64 TextMark = 0;
    /// Draws the open form, or the filed-note stamp, over HUD (the local player's).
    void DrawForms(AHUD* HUD);
    void DrawNoteForm();
    void DrawSignInForm();
    void DrawFiledStamp();
    void DrawTextBox(float X, float Y, float Width, int32 VisibleLines, FStringView Placeholder1, FStringView Placeholder2);
    bool DrawFormButton(const FString& Label, const FString& ControlId, float X, float Y, float Width, float Height, bool bPrimary);
    static const TArray<FString>& GetCategoryLabels();
    TUniquePtr<FZorvUIContext> FormUI;
    /// The thumbnail of the ready photo, made on the game thread.
    TSharedPtr<FRenderTexture> Thumb;

    // --- Form text editing ---
    FString ModalText;
    int32 NoteCaret = 0;          ///< byte index into NoteText, always on a character boundary
    int32 ModalCaret = 0;
    TArray<TPair<int32, int32>> LayoutLines; ///< (start, end) byte indexes of each visual line
    FString LayoutSource;
    float LayoutWidth = -1;
    float LayoutScale = -1;
    float LastBoxWidth = -1;      ///< width the last drawn text box laid out at; below 0 before
    int32 FirstLine = 0;
    double TextLeft = 0, TextTop = 0;
    float CaretX = 0;
    static constexpr float LineHeight = 34;
    static constexpr float TextSize = 22;
    /// Measures text in the text box's font at a size; the form layer sets the UI kit's
    /// measure, until then every character is 0.6 of the size wide.
    TFunction<float(FStringView Text, float Size)> MeasureFn;
    /// The system clipboard's text for Control+V; empty without one.
    TFunction<FString()> ClipboardFn;

    FString& ActiveText() { return ModalForm != 0 ? ModalText : NoteText; }
    int32& ActiveCaret() { return ModalForm != 0 ? ModalCaret : NoteCaret; }
    int32 MaxTextChars() const { return ModalForm == 1 ? SignInMaxChars : ModalForm == 2 ? CrashMaxChars : NoteMaxChars; }
    /// Characters (not bytes) in a UTF-8 text, a stray byte counting as one.
    static int32 CountChars(FStringView Text);
    void InsertText(FStringView Text);
    bool HandleTextEditKey(const FZorvFormKey& Event);
    void DeleteBackward(bool bWord);
    void DeleteForward(bool bWord);
    void MoveCaretLines(int32 Delta);
    void LayoutText(float Width, float Size);
    int32 LineOfCaret(int32 Caret) const;
    /// Puts the caret at a point of the last drawn text box (virtual units).
    void PlaceCaretAt(double X, double Y);

    // --- Note photo ---
    /// When the photo was asked for, on FrameClockSeconds.
    double PhotoRequestTime = -1;
    /// Bumped by every request and by StopScreenshotCapture: a frame for an older one is dropped.
    uint32 PhotoRequestSerial = 0;
    static constexpr int64 PhotoMaxBytes = 2000000;
    static constexpr int32 ThumbMaxWidth = 420;
    /// Encodes the last captured photo. A thread of its own, not the shared pool: on a busy site
    /// the pool can hold many seconds of queued ground work, and the tester waits on this picture.
    std::jthread PhotoEncoder;
    /// Asks the viewport for the next frame; without one the form opens at once, photo-less.
    void RequestPhoto();
    /// The captured frame (RGBA8): only while the note form is opening; encodes on a worker.
    void OnPhotoCaptured(FImage&& Pixels);
    /// Steps down the JPEG ladder until the picture fits PhotoMaxBytes, then makes the
    /// thumbnail; sets bDone last. Any thread.
    static void EncodeNotePhoto(FZorvNotePhoto& Record, const FImage& Source);
    bool HasPhoto() const;
    /// A frame came and its JPEG is still being made on the encoder thread.
    bool IsEncodingPhoto() const { return NotePhoto && !NotePhoto->bDone.load(); }
    int32 GetPhotoBytes() const;
    FIntPoint GetPhotoSize() const;
    /// The form's own per-frame duties: giving up on a photo that never came. Now is
    /// FrameClockSeconds.
    void TickForms(double Now);
    /// Whether the opening form stops waiting for its photo, SinceRequest seconds after asking:
    /// after a second, whatever the renderer still holds, since the invisible form holds the
    /// keyboard meanwhile.
    static bool GivesUpOnPhoto(double SinceRequest) { return SinceRequest > 1.0; }
    /// The seconds the frames took since the subsystem started (each frame's delta added up):
    /// the photo's wait runs on it, so the second is the game's own. In play that is real time;
    /// a fixed-step run (the self-tests) counts its steps, so a machine slowed by other work
    /// still gives the frame asked for the frames it needs to arrive.
    double FrameClockSeconds = 0;
    /// How long a new map stands before the launch's sign-in or crash question may come up
    /// on it: the site's own controller soon, any other (the menu, where a joiner only waits
    /// for the host's answer) later.
    static double LaunchPromptWait(bool bSiteController) { return bSiteController ? 3.0 : 6.0; }
    /// Starts a note unless one is open: id, time, context snapshot and the log gathering.
    void OpenNoteForm();
    /// Files the open note: false when none is open or its text is blank. The game thread only
    /// hands the note to a worker, which waits for the photo and log and writes the files; the
    /// note is queued when they are on disk. At shutdown it is written at once with whatever
    /// photo and log are ready.
    bool FileNote();
    /// Notes handed to a worker and not written yet.
    int32 NotesBeingFiled() const { return FilingCount; }
    /// Writes an item's files into the pending folder (attachments first, the JSON last).
    static bool WriteNoteFiles(const FString& Id, const FZorvJson& Note, const TArray<uint8>* Jpeg, const TArray<uint8>* Log);
    void StopScreenshotCapture() { ++PhotoRequestSerial; }

    /// The id of a note made at CreatedUtc with the GUID NoteGuid ("%Y%m%dT%H%M%SZ_<guid>").
    static FString MakeNoteId(FDateTime CreatedUtc, const FString& NoteGuid);
    /// x rounded to Digits decimals, as a double that prints short (0.3, not 0.30000000000000004).
    static double RoundTo(double X, int32 Digits);

    // --- Heartbeat ---
    bool bSessionRunning = false;
    FWeakObjectPtr SessionWorld;
    FString SessionId;
    double SessionStartTime = 0;
    double NextBeatTime = 0;
    float SessionDeepestM = 0;
    FString SessionSite;
    int32 SessionSeed = 0;
    int32 SessionCrew = 1;
    FString SessionMode;
    TArray<TSharedPtr<FZorvHttpRequest>> HeartbeatRequests;
    TMap<FString, int32> HeartbeatCounts;
    TMap<FString, int32> HeartbeatCodes;
    /// The session's "start" waits for the tester's name (no play time data without one).
    bool bStartUnsent = false;

    void UpdateHeartbeat(double Now);
    /// Builds and posts one heartbeat; only for a signed-in tester, never retried. Now is the
    /// clock's seconds the minutes are counted to (below 0: the clock now).
    void SendHeartbeat(const FString& Event, double Now = -1);
    FZorvJson MakeHeartbeat(const FString& Event, double Now) const;

    // --- Context snapshot ---
    std::deque<std::pair<double, float>> FrameHistory;
    FZorvJson CaptureContext(UWorld* World, APlayerController* Controller) const;
    /// The "perf" object of a frame history.
    static FZorvJson MakePerf(const std::deque<std::pair<double, float>>& History);
    static void AddOpenPanel(FZorvJson& List, bool bOpen, const char* Name);
    /// The site layer's reader; null before it registers (tests, or a build without sites).
    static void SetWorldReader(const IZorvFieldNotesWorld* Reader);
    static const IZorvFieldNotesWorld* WorldReader();

    // --- Log capture, excerpt and scrubbing ---
    TSharedPtr<FZorvLogCapture> LogCapture;
    void StartLogGather();
    /// Fills Gather from the log file at Path (the gather task's body). Any thread.
    static void GatherLog(FZorvLogGather& Gather, const FString& Path);
    static FString MakeLogExcerpt(const TArray<FString>& Lines, double Minutes, int32 MaxLines, int32& OutKeptLines);
    /// Removes what names the player or the machine: profile paths (Windows and Linux), Steam
    /// ids, MAC, IPv6, IPv4 and e-mail addresses, the computer and user names. Any thread.
    static FString ScrubText(FStringView Text);
    /// ScrubText with a private-word list of one's own (tests).
    static FString ScrubTextWith(FStringView Text, const TArray<FString>& UserNames, const FString& ComputerName, const FString& HomeDir);
    /// Holds every scrub's pattern matching to Limit steps (0: the library's own), so a test can
    /// make the matcher fail; whatever a failed match leaves unread is withheld.
    static void SetScrubMatchLimitForTests(uint32 Limit);
    static TArray<uint8> GzipCapped(FStringView Text, int64 MaxBytes, int32& OutLinesCut);
    static TArray<uint8> GzipText(const TArray<uint8>& Bytes);
    static bool ParseLogTime(FStringView Line, int64& OutTicks);
    static void SplitLogLine(FStringView Line, FString& OutCategory, FString& OutRest);
    static FString PseudonymiseSteamId(FStringView Id);
    /// The groups (0 the whole match) of every match of the regular expression Pattern (PCRE2,
    /// caseless, UTF-8) in Text: for checks that read scrubbed text with the scrubber's rules.
    static TArray<TArray<FString>> FindAllMatches(const char* Pattern, FStringView Text);
    /// The user names, then the computer name: what never leaves the machine. Built once.
    static TArray<FString> GetPrivateWords();

private:
    void PostUpload(const FString& Id, FString Body, const FString& Url);
    void OnUploadReply(const FZorvHttpRequest& Request, bool bConnected, const FString& Id);
    static void MoveNoteFiles(const FString& From, const FString& To, const FString& Id);
    static TOptional<FZorvJson> LoadJsonFile(const FString& Path);
    TSharedPtr<FZorvHttpRequest> MakeRequest(const FString& Url, const FString& Body, double TimeoutSeconds) const;
    void OnNoteWritten(const FString& Id, bool bWritten);
    void ShowFirstNoteMessage();
    FZorvNotesPlay ReadPlay(bool bForContext) const;

    /// Lets the filings still waiting for photo or log write at once, and gives them a frame.
    static void WaitForFilingsAtShutdown();

    FDelegateHandle TickHandle;
    FDelegateHandle PostRenderHandle;
    bool bDeinitializing = false;
    bool bSaidNoEndpoint = false;
    int32 FilingCount = 0;
};
