#pragma once
// AZorvGameMode: the rules of a site session, on the server (the listen-server host) only.
// It reads the travel options the site map was opened with, picks the save slot and the
// site's ground, restores a saved site or starts a new one, greets the crew, badges every
// arriving worker and hands out the starter kit (or the kit they had), keeps a leaving
// worker's kit for a rejoin, autosaves every AutosaveSeconds and makes one final save when
// the game ends. After that exit save the session saves no more.
//
// Travel options (case-insensitive): listen, new, load=<slot>, site=<slot>, sitename=<url
// name>, seed=<number | text | random>, slapstick=<off | friendly>, relaxed, MaxPlayers=<n>.
// The command-line switch -ZorvNewGame also asks for a new site. Slot names from options and
// from players are checked once, where they come in (FZorvSaveSlot::Make): a refused one is
// ignored with a log line, so no file outside the save folder is touched and no option can be
// smuggled in. The saves and the restore then take the checked FZorvSaveSlot.
//
// A save runs straight down: its trigger (autosave, shift end, exit, a host's command) calls
// SaveWorld with the slot, which hands the game state (as the site's record) and the session's
// FZorvSiteSession (site name, crew records, dug ground per slot) to ZorvSiteGather::SaveSite;
// that gathers and writes, and nothing there calls back into the game mode.
//
// Game thread only.

#include "Engine/Core/Delegate.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/GameModeBase.h"
#include "Zorvane/Core/ZorvSlapstickMode.h"
#include "Zorvane/Online/ZorvSessionHost.h"
#include "Zorvane/Player/ZorvSiteCommands.h"
#include "Zorvane/Automation/ZorvSiteRestoring.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteSession.h"
#include "Zorvane/Site/ZorvSiteGen.h"

#include <atomic>

class AZorvCharacter;
class AZorvGameState;
class UZorvContentRegistry;
class UZorvSaveGame;

class AZorvGameMode : public AGameModeBase, public IZorvSiteCommands, public IZorvSessionHost, public IZorvSiteRestoring
{
    ZCLASS(AZorvGameMode, AGameModeBase, Zorvane)
public:
    AZorvGameMode();

    static void DeclareProperties(TPropertyBuilder<AZorvGameMode>& P);

    /// The seed of a new site whose options name none.
    static constexpr int32 DefaultSeed = 1337;
    /// A new site's starting money: twenty dollars.
    static constexpr int64 StartingBalanceCents = 2000;
    /// How soon the next autosave comes after a worker arrives, and after one leaves, seconds.
    static constexpr float ArrivalSaveSeconds = 5.0f;
    static constexpr float DepartureSaveSeconds = 2.0f;
    /// Delay of the "is on site" announcement after a login, seconds.
    static constexpr float AnnounceDelaySeconds = 1.5f;

    // --- Session state (fixed by InitGame unless noted) ---
    /// The slot this session saves to.
    FZorvSaveSlot SlotName = FZorvSaveSlot::Autosave();
    /// The site's display name, the crew's records and the dug ground each slot holds.
    FZorvSiteSession Session;
    /// The site generation record chosen in InitGame.
    FZorvSiteGen SiteGen;
    /// Game-thread milliseconds of the last SaveWorld.
    double LastSaveMs = 0.0;
    /// Crew limit advertised for the site, and the session's MaxPlayers unless the options give one.
    int32 MaxCrew = 4;
    /// Tool ids of the kit a worker without a saved record gets (configurable).
    TArray<FName> StarterKit;
    /// Autosave interval, seconds; 0 or less switches the autosave off (configurable).
    float AutosaveSeconds = 90.f;
    /// The slot StartPlay restores; none for a new site.
    TOptional<FZorvSaveSlot> LoadSlot;
    bool bRelaxed = false;
    EZorvSlapstickMode SlapstickMode = EZorvSlapstickMode::Full;
    /// StartPlay has finished: from now on the autosave runs and the exit save may happen.
    bool bSiteStarted = false;
    /// Seconds until the next autosave.
    float AutosaveCountdown = 0.f;
    /// A new site's crates, barrels and boulders wait for its ground; seconds left to wait.
    bool bCampBreakablesPending = false;
    float CampBreakablesWaitSeconds = 0.f;
    /// The exit save has run; no other save of this session follows.
    bool bExitSaveDone = false;
    /// The exit save reached the disk (or, while its write is queued, was handed to the writer).
    bool bExitSaveSucceeded = false;
    /// The queued exit save's result once the writer has run it: -1 until then, 1 on the disk,
    /// 0 not. Empty without a queued exit save.
    TSharedPtr<std::atomic<int32>> ExitSaveWritten;
    /// Handed from SaveOnExit to the next SaveWorld, which passes it on to the writer's worker
    /// with the write's result.
    TFunction<void(bool bWritten)> ExitSaveReport;
    /// Whether InitGame asked for a new site (option new or -ZorvNewGame).
    bool bNewSiteWanted = false;

    // --- Engine overrides (server) ---
    void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) override;
    void StartPlay() override;
    /// True only while this game mode restores a saved site (LoadWorld runs inside StartPlay).
    bool IsRestoringSite() const override { return bRestoringSite; }
    bool bRestoringSite = false;
    void PostLogin(APlayerController* NewPlayer) override;
    void RestartPlayer(AController* NewPlayer) override;
    void Logout(AController* Exiting) override;
    void Tick(float DeltaSeconds) override;
    void EndPlay(EEndPlayReason Reason) override;
    /// A new site's breakables, stood about the camp as soon as its ground is there (given up
    /// after a minute without ground).
    void PlaceCampBreakables(float DeltaSeconds);

    // --- Saving ---
    /// The session's everyday save (autosave, end of shift, save and quit commands): SaveWorld
    /// of SlotName with a thumbnail and a queued write. After the exit save it only logs that it
    /// skipped and returns whether that exit save reached the disk. Returns SaveWorld's result.
    bool SaveSite(bool bNotify) override;
    void NoteCrewRenamed(APlayerController* Player) override;
    /// The game state's deepest depth, for the co-op advert (0 without a game state).
    float GetDeepestMetres() const override;
    /// The final save of the session (ReasonText names the exit event for the log). Runs once,
    /// only after StartPlay and on the server; gathers at once, without a thumbnail, and queues
    /// the file on the save writer, which the process's exit waits for.
    void SaveOnExit(const FString& ReasonText);
    /// Gathers the site into a save record for Slot and writes it: queued on the save writer
    /// (bQueueWrite) or at once; bWithThumbnail asks for a picture. False for a failed gather
    /// or write. OnWritten (may be empty) hears on the game thread whether the file reached the
    /// disk, unless the call returned false. Virtual so tests can watch the saves.
    virtual bool SaveWorld(const FZorvSaveSlot& Slot, bool bWithThumbnail, bool bQueueWrite, FOnSaveWritten OnWritten = {});
    /// Restores the site saved in Slot; false when it cannot be read (nothing is changed then).
    virtual bool LoadWorld(const FZorvSaveSlot& Slot);
    /// Reads the site generation record of Slot's save without restoring it.
    virtual bool PeekSavedSiteGen(const FZorvSaveSlot& Slot, FZorvSiteGen& OutGen) const;

    // --- Player commands (server) ---
    /// A player's save command: an empty slot saves the session's own slot with notification,
    /// a named one saves there with a thumbnail, its file queued on the save writer like every
    /// other save (OnWritten hears how the write went). Obeyed only from the host's own
    /// controller and only for an acceptable slot name. Returns whether a save was made (for a
    /// named slot: gathered and handed to the writer).
    bool HandleSaveCommand(APlayerController* Sender, const FString& Slot, FOnSaveWritten OnWritten = {}) override;
    /// A player's load command: reopens the map with the slot. Host only, checked slot name.
    bool HandleLoadCommand(APlayerController* Sender, const FString& Slot) override;
    /// Reopens the current map as a listen server restoring Slot ("<map>?listen?load=<slot>").
    /// False without a world; the name form is checked first and false for a refused name.
    static bool ReopenSite(const UObject* WorldContextObject, const FZorvSaveSlot& Slot);
    static bool ReopenSite(const UObject* WorldContextObject, const FString& Slot);

    // --- Crew ---
    /// Equips Character from Record, or with the starter kit when Record is null (an empty
    /// hotbar without bStarterKit).
    void ApplySavedPlayer(AZorvCharacter* Character, const FZorvSavedPlayer* Record, bool bStarterKit = true);
    /// Players whose arrival found no record under the name they came with: their first crew
    /// name gets one more look (NoteCrewRenamed).
    TArray<TWeakObjectPtr<AController>> ArrivedWithoutRecord;

    /// Refreshes the advertised session's day and crew (listen server only).
    void UpdateSessionInfo();
    void BindExitHooks();
    void UnbindExitHooks();

    /// The registry this session equips from (the game state's own, else the game instance's).
    UZorvContentRegistry* GetRegistry() const;

private:
    /// Sends Message to the whole crew (the game state logs company messages).
    void TellCrew(const FString& Message) const;
    /// One line to one player's own machine (through the worker's message call).
    static void TellPlayer(APlayerController* Player, const FText& Message);
    /// Turns a slot option into a slot: none when absent or refused (with a log line).
    static TOptional<FZorvSaveSlot> CheckedSlotOption(const FString& Options, const FString& Key);
    bool IsHostController(const APlayerController* Controller) const;

    FDelegateHandle QuitHook;
    FDelegateHandle EngineExitHook;
    bool bHooksBound = false;
};
