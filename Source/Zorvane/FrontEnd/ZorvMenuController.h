#pragma once
// AZorvMenuController: the player controller of the menu level. It holds everything the front
// end knows: the page shown, the title and idle clocks, the new-site form, the join address,
// the saved sites with their thumbnails, the armed SHRED button and the one-line toast. It
// turns keys and gamepad buttons into focus moves, activations, typing and page changes; the
// menu HUD draws the page it names and hands hit-box clicks to HandleClick.
//
// Leaving the menu goes through the travel sink (tests record it instead of travelling), and
// site files are listed and shredded through the site store (tests keep them in memory). Game
// thread only.

#include "Engine/Core/StringUtil.h"
#include "Engine/Input/InputKey.h"
#include "Engine/World/PlayerController.h"
#include "Zorvane/Player/ZorvLookEditor.h"
#include "Zorvane/Save/ZorvSiteInfo.h"
#include "Zorvane/FrontEnd/ZorvMenuAutomation.h"
#include "Zorvane/FrontEnd/ZorvMenuPage.h"

class FRenderTexture;

/// The site that StartNewSite last opened (slot, display name, seed), for the self-tests.
struct FZorvStartedSite
{
    FString Slot;
    FString DisplayName;
    int32 Seed = 0;
};

/// Where the front end's saved sites come from and go to.
struct FZorvMenuSiteStore
{
    /// Saved sites, newest first.
    TFunction<TArray<FZorvSiteInfo>()> ListSites;
    /// Deletes a slot's files without holding up the caller; OnDone runs later on the game
    /// thread with whether the save file is gone.
    TFunction<void(const FString& Slot, TFunction<void(bool bDeleted)> OnDone)> DeleteSite;
    /// The slot's thumbnail as a texture; null when there is none or it cannot be read.
    TFunction<TSharedPtr<FRenderTexture>(const FString& Slot)> LoadThumbnail;
    /// A slot name no save uses yet.
    TFunction<FString()> MakeNewSlotName;

    /// The store on the player's SaveGames folder.
    static FZorvMenuSiteStore OnDisk();
};

class AZorvAttractDirector;
class AZorvLookPreview;

class AZorvMenuController : public APlayerController
{
    ZCLASS(AZorvMenuController, APlayerController, Zorvane)
public:
    AZorvMenuController();

    /// The Locker page's look editor and the figure that wears its look.
    FZorvLookEditor LookEditor;
    TWeakObjectPtr<AZorvLookPreview> LookPreview;

    void BeginPlay() override;
    void PlayerTick(float DeltaTime) override;
    /// The view target's eye when one is set (the attract site's camera), else the pawn's.
    void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;

    /// What the player looks through: the attract director's camera once the site stands.
    TWeakObjectPtr<AActor> ViewTarget;
    /// The working site behind the menu; found on the first frames (null on a bare menu map).
    TWeakObjectPtr<AZorvAttractDirector> Director;

    /// One key press (or release) reaching the front end; true when it consumed the key.
    /// Releases and analogue axes are never consumed.
    bool InputKey(const FKey& Key, bool bPressed = true);
    /// The per-frame clocks (title, idle, fade), with the mouse position of this frame (x < 0
    /// when unknown).
    void TickMenu(float DeltaSeconds, float MouseX, float MouseY);

    void SetPage(EZorvMenuPage NewPage);
    void LeaveTitle();
    /// Shows a page as it stands Seconds after it opened (the title at that title clock).
    void ShowPageAsOf(EZorvMenuPage NewPage, float Seconds);
    void RefreshSites();
    void ShowToast(const FString& Text);
    void TypeIntoField(const FKey& Key);
    /// Types Text key by key into the field that has the keyboard (the self-tests' typing).
    void TypeText(FStringView Text);
    void Back();
    void ContinueNewestSite();
    void StartNewSite();
    void OpenSite(const FString& Slot);
    void JoinTypedAddress();
    /// Hands an address the game was started with and the check refused (the session's pending
    /// start address) to JoinTypedAddress, which shows why on the join page; nothing without one.
    void JoinStartAddress();
    /// A click on a network site's row; a friends' site's row (ZorvMenuControllerJoin.cpp).
    void JoinLanRow(int32 Index);
    void JoinSteamRow(int32 Index);
    /// The join page's searches and the session's status as the toast; every menu frame.
    void TickSessions(float DeltaSeconds);
    /// A list row's id: Prefix and its index in 1 to 3 digits ("L_0"); false for anything else.
    static bool ReadRowIndex(FStringView Id, FStringView Prefix, int32& OutIndex);
    /// Escape while a join is under way: cancels it. True when there was one.
    bool CancelPendingJoin();
    /// SITES' invite button: arms the friends' invite for the site about to be opened, or
    /// disarms it, and says which. Nothing without a session subsystem.
    void ToggleSteamInvite();
    /// How long the Locker page's figure faces front when the page opens, and after each change.
    static constexpr double LockerFrontHoldSeconds = 1.5;
    static constexpr double LookChangeFrontHoldSeconds = 2.5;
    /// Without the session subsystem: the typed text travelled to, once it is an address.
    void TravelToTypedAddress(const FString& Text);
    void ShredSite(const FString& Slot);
    void CloseHrMemo(bool bOpenFile);
    void MakeSuggestedName();
    void RollLeaseNumber();
    void QuitGame();
    void EnterLockerPage();
    /// Leaving the Locker page closes the editor and keeps its saved look in the profile.
    void LeaveLockerPage();
    /// The click map: what a click on (or the confirm key over) a widget id does.
    void HandleClick(const FString& Id);
    /// The slot's thumbnail, looked up once per menu visit (a miss is cached too).
    TSharedPtr<FRenderTexture> GetThumbnail(const FString& Slot);

    /// Whether the HR memo is pinned on the shift board: not once the file was seen, nor while
    /// a self-test runs whose scenario does not ask for the first-launch memo.
    static bool IsHrMemoArmed(bool bSeenFile, bool bSelfTest, bool bSelfTestWantsMemo);
    /// The badge number the employee file shows: the profile's last badge, else the
    /// case-insensitive hash of the name modulo 9000, plus 1000.
    static int32 BadgeNumberFor(FStringView Name, int32 LastBadge);
    /// Text typed into a form, bounded and stripped of anything that is no printable
    /// character, as it may reach travel options and files.
    static FString CleanTypedText(FStringView Text, int32 MaxChars);

    /// The travel of every departure from the menu: map and options.
    using FTravelSink = TFunction<void(AZorvMenuController& Controller, const FString& Map, const FString& Options)>;
    static FTravelSink& TravelSink();
    /// The site store of every menu controller (the disk unless a test replaced it).
    static FZorvMenuSiteStore& SiteStore();
    /// The site StartNewSite last opened.
    static FZorvStartedSite LastStartedSite;

    /// The map every site opens on.
    static constexpr const char* SiteMap = "/Game/Zorvane/Maps/L_Site";
    static constexpr int32 LeaseDigits = 9;
    static constexpr int32 AddressChars = 40;
    static constexpr int32 NameChars = 34;
    static constexpr float TitleSeconds = 5.5f;
    static constexpr float IdleAfterSeconds = 30.f;

    EZorvMenuPage Page = EZorvMenuPage::Title;
    double PageTime = 0;
    double WakeTime = 0;
    float TitleClock = -1.f;
    float TitleLeftAt = -1.f;
    bool bIdle = false;
    float IdleSeconds = 0;
    float IdleFade = 0;
    uint8 SlapstickChoice = 0;
    TArray<FZorvSiteInfo> Sites;
    bool bHasSites = false;
    FZorvSiteInfo NewestSite;
    FString NewSiteName;
    bool bRelaxedChoice = false;
    bool bEditingName = false;
    FString LeaseNumberText;
    bool bEditingLease = false;
    FString JoinAddress;
    bool bEditingAddress = false;
    float LanSearchTimer = 0;
    FString ShredArmedSlot;
    int32 SitesScroll = 0;
    FString Toast;
    double ToastTime = -100;
    int32 SessionStatusSerial = -1;
    bool bOpenJoinOnStart = false;
    bool bShowHrMemo = false;
    float SteamSearchTimer = 0;
    TMap<FString, TSharedPtr<FRenderTexture>, FStrCaseInsensitiveHash, FStrCaseInsensitiveEqual> Thumbnails;
    double LastMouseX = 0, LastMouseY = 0;
    /// The run mode's self-test scenario, cleaned as typed text; empty outside a self-test.
    FString SelfTestName;
    /// This visit's self-test automation, from IZorvMenuAutomation::Factory when the controller
    /// began play in a self-test; null otherwise. Ticked after every menu frame.
    TUniquePtr<IZorvMenuAutomation> Automation;
    /// Lets the idle screensaver start although a self-test runs (the test asks for it).
    bool bTestAllowScreensaver = false;
    /// Slots whose shredding is under way: hidden from the list until the store answers.
    TArray<FString> ShreddingSlots;

    /// Real time of the world, seconds (0 without one).
    double Now() const;

private:
    bool AnyTextFieldActive() const { return bEditingName || bEditingLease || bEditingAddress; }
    void StopTyping() { bEditingName = bEditingLease = bEditingAddress = false; }
    /// Ends typing the employee file's name, committing the look; nothing when not typing.
    void EndLookNameTyping();
    void PollKeys();
    /// How far PollKeys has read the device's presses and releases.
    uint64 KeyEventMark = 0;
    bool bShiftDown = false;

};
