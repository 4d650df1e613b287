#pragma once
// AZorvPlayerController: the crew member's controller. It carries the player's terrain
// synchronisation ("TerrainSync"): a joining client asks the server once for the ground, and a
// synced client reports its terrain hash every 30 s so the server can log whether the peers'
// ground still agrees.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/World/PlayerController.h"
#include "Zorvane/Player/ZorvLookEditor.h"

class UZorvToolDef;
class UZorvTerrainSyncComponent;

class AZorvPlayerController : public APlayerController
{
    ZCLASS(AZorvPlayerController, APlayerController, Zorvane)
public:
    AZorvPlayerController();

    /// Seconds between two hash reports of a synced client.
    static constexpr float HashReportIntervalSeconds = 30.0f;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    /// Owning client to server (reliable): send me the terrain. The server starts this
    /// player's snapshot on its TerrainSync; later requests are ignored there.
    void ServerRequestTerrainSync();
    virtual void ServerRequestTerrainSync_Implementation();

    // --- Site saves ---
    /// Owning client to server (reliable): save the site. An empty slot saves the session's own
    /// slot and tells every player; a named slot is saved with a thumbnail, its file written by
    /// the save writer, and the player hears once it is on the disk (or is not). The game mode
    /// obeys only the host and only acceptable slot names.
    void ServerSave(const FString& Slot);
    virtual void ServerSave_Implementation(const FString& Slot);
    /// Owning client to server (reliable): reopen the site from a save slot. Host only.
    void ServerLoad(const FString& Slot);
    virtual void ServerLoad_Implementation(const FString& Slot);
    /// Server to the owning client (reliable): the site was saved; remembered for the HUD.
    void ClientSiteSaved(const FString& InSiteName);
    virtual void ClientSiteSaved_Implementation(const FString& InSiteName);
    /// Server to the owning client (reliable): a terminal sold this player something for Cents.
    /// Added to ShopPurchasedCents, which the HUD follows for the purchase toast.
    void ClientShopPurchase(int64 Cents);
    virtual void ClientShopPurchase_Implementation(int64 Cents);
    /// Saves the site without the notice (on the server) and travels to the menu map.
    void QuitToMenu();

    // --- Host-only cheats and the player's name ---
    /// Owning client to server (reliable): a cheat ("money", "endshift", "give", "visit",
    /// "depth"). Only the host's own controller is obeyed: a client's is refused by the net
    /// layer before its body runs (a refused call, counted against that client).
    void ServerCheat(const FString& Cmd, const FString& Arg);
    virtual void ServerCheat_Implementation(const FString& Cmd, const FString& Arg);
    bool ServerCheat_Validate(const FString& Cmd, const FString& Arg) const;
    /// Owning client to server (reliable): the player's name, cleaned on the host.
    void ServerSetCrewName(const FString& InName);
    virtual void ServerSetCrewName_Implementation(const FString& InName);
    /// A line for this player: logged, and added to the message list of the worker this
    /// controller drives (on this machine when it is the player's own, else sent to the player's
    /// machine). Without a worker there is only the log line.
    void ClientMessage(const FString& Message, FName Type = FName(), float LifetimeSeconds = 0.f) override;
    /// The listen host's own controller: local and with authority.
    bool IsHostController() const;
    /// Dollars a money cheat may add or take at once.
    static constexpr int64 MaxCheatDollars = 10000000;
    /// The cents a "money" cheat argument stands for; 0 for anything that is not a whole number
    /// within MaxCheatDollars.
    static int64 CheatMoneyCents(const FString& Arg);
    /// The depth cheat's argument: Metres with at least one decimal (0.0 for a value that is
    /// not finite).
    static FString DepthCheatArg(float Metres);
    /// The visit cheat's place (case ignored); false for an unknown one.
    static bool FindVisitPlace(const FString& Place, FVector& OutLocation);

    // --- Screens ---
    /// Escape: the first of revert video, close settings page, close locker, close a screen
    /// or toggle the pause menu, close the crew board.
    void HandleEscape();
    void SetPauseMenuOpen(bool bOpen);
    /// Closes every screen and gives the keys back to the game.
    void RestoreGameInput();
    void HandleWindowFocus(bool bFocused);
    /// The host's own controller closes an open end-of-shift report; nothing elsewhere.
    void CloseShiftReport();
    /// The window gained or lost the keyboard; a self-test run (ZorvAutoTest=) ignores it.
    void OnWindowFocusChanged(bool bFocused) override;
    /// The keys of the controller (H, Tab, Escape, F5, J, Enter); false when not handled.
    bool HandleScreenKey(const FString& KeyName);
    /// The end-of-shift report is open on this machine.
    bool ReportShowing() const;
    bool bPausedBySelf = false;
    bool bWindowFocused = true;
    double HandbookShowUntil = 0.0;
    int32 JournalPage = 0;
    /// How far the controller has read the device's presses and releases.
    uint64 KeyEventMark = 0;
    /// A key pressed while the locker's name field is typed in: Enter ends the typing, any other
    /// key but Escape (which goes through HandleEscape) goes to the name. True when used.
    bool TypeLockerNameKey(const FKey& Key, bool bShift);

    /// Client: world time of the last save notice (-100 before any) and the site it named.
    double SiteSavedAt = -100.0;
    FString SavedSiteName;
    /// Client: money the host reported this player spent at terminals, summed. Only these
    /// purchases show as "SHOP PURCHASE"; wages, fines, bills and crewmates' buys never do.
    int64 ShopPurchasedCents = 0;

    // --- Screens the worker's controls respect ---
    /// The terminal or bot panel on screen (local controller).
    TWeakObjectPtr<AActor> OpenTerminalActor;
    TWeakObjectPtr<AActor> BotPanelBot;
    bool bPauseMenuOpen = false;
    /// A field-note form holds this machine's input: the cursor shows and screen keys rest.
    bool bFieldNoteOpen = false;
    bool bPauseSettingsOpen = false;
    bool bHandbookOpen = false;
    bool bLockerOpen = false;
    /// The player id of this controller's employee record, replicated to its own machine, where
    /// the controller is given no player state of its own; -1 until the host knows it.
    int32 OwnPlayerId = -1;
    /// This machine's own employee record: the controller's player state, or on a client the
    /// game state's record with OwnPlayerId; null while neither is known.
    APlayerState* FindOwnPlayerState() const;
    static void DeclareProperties(TPropertyBuilder<AZorvPlayerController>& P);
    /// Above 0: the camera's field of view a self-test holds, in place of the player's setting.
    float TestFieldOfViewDeg = 0.f;
    /// When set: a self-test's camera the player watches through (its place and facing), in
    /// place of the worker's own view.
    TWeakObjectPtr<AActor> TestViewTarget;
    bool bJournalOpen = false;
    bool bCrewBoardOpen = false;
    /// Set when the left button goes down to whether the mouse cursor showed then; cleared
    /// when it comes up, so a click meant for a panel never becomes a tool stroke.
    bool bClickHeldFromUI = false;
    /// Whether the left mouse button is down now (the local input's device state).
    bool bLeftMouseDown = false;
    /// Whether the cursor showed when the button was last looked at (the frame before).
    bool bCursorAtLastMouseNote = false;
    /// The cursor shows because the end-of-shift report opened; it hides again when it closes.
    bool bCursorForShiftReport = false;

    void OpenTerminal(AActor* Terminal);
    /// Asks the host to sell Tool at the open terminal (the pawn's ServerPurchase); nothing
    /// without an open terminal, a worker pawn or a tool.
    void PurchaseFromOpenTerminal(UZorvToolDef* Tool);
    void OpenBotPanel(AActor* Bot);
    /// True while a left-button click that began over a shown cursor is still held.
    bool IsUIClickHeld() const;
    /// The mouse cursor shows (an open screen).
    bool WantsMouseCursor() const;
    /// The left button went down or up (called by the input handling each frame).
    void NoteLeftMouse(bool bDown);

    // --- Looks and the staff locker (Locker.cpp) ---
    /// Owning client to server (reliable): the look the player chose, in its text form. The
    /// host reads it defensively (bounded, unknown pieces dropped) and puts it on the player.
    /// Looks change at most LookChangesPerSecond on average, after a burst of LookChangeBurst: a
    /// change beyond that waits (the latest one wins) and is put on the player when its turn
    /// comes, so nothing chosen is lost and a client alternating looks costs the host two
    /// changes and two log lines a second.
    void ServerSetLook(const FString& LookText);
    virtual void ServerSetLook_Implementation(const FString& LookText);
    static constexpr double LookChangesPerSecond = 2.0;
    static constexpr double LookChangeBurst = 4.0;
    /// Server: the look text waiting for its turn (empty when none waits).
    FString PendingLookText;
    /// Server: changes the player may make now, and the world seconds that was counted at.
    double LookChangesLeft = LookChangeBurst;
    double LookChangesCountedAt = 0.0;
    /// Server to the owning client (reliable): open the locker view at Locker.
    void ClientOpenLocker(AActor* Locker);
    virtual void ClientOpenLocker_Implementation(AActor* Locker);
    /// Owning client: the locker view, its editor and camera.
    void OpenLocker(AActor* Locker);
    void CloseLocker();
    void UpdateLockerCamera(float DeltaSeconds);
    /// Every 2 s on the local controller: the badge on file and the pieces earned on this site.
    void CheckLockerUnlocks();
    /// The locker camera's field of view for a zoom at distance o (cm), degrees.
    static float LockerFieldOfView(float Zoom, float DistanceCm);

    FZorvLookEditor LookEditor;
    TWeakObjectPtr<AActor> LockerActor;
    /// The site's HUD class while the locker's HUD stands in for it.
    UClass* SiteHUDClass = nullptr;
    /// The locker view's camera: where it stands, where it looks and its field of view.
    FVector LockerCamLocation = FVector::ZeroVector;
    FRotator LockerCamRotation = FRotator::ZeroRotator;
    float LockerCamFov = 60.f;
    float LockerZoom = 0.f;
    float BadgeCheckCountdown = 2.f;

    /// The worker's own camera when the pawn is a worker.
    void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;
    void PlayerTick(float DeltaTime) override;

    /// The player's terrain synchronisation, a default subobject named "TerrainSync".
    TObjectPtr<UZorvTerrainSyncComponent> TerrainSync;

    /// Frame time the camera's smoothing uses, s.
    float LastViewDeltaSeconds = 1.f / 60.f;
    bool bMouseCaptured = false;
    /// Gives the worker's camera and the viewport the player's field of view for the frame's shape.
    void UpdateFieldOfView();
    /// The player's preferences have been pushed into the game once (the first frame of play).
    bool bSettingsApplied = false;

    /// Client: the request was sent (once, as soon as the level's terrain has its world).
    bool bTerrainSyncRequested = false;
    /// Client: seconds until the next hash report while the terrain is synced.
    float HashReportCountdown = HashReportIntervalSeconds;
};
