#pragma once
// UZorvSessionSubsystem: co-operative play for the whole run. It advertises the hosted site on
// the local network (or the friends service when one runs), keeps the lists of sites others
// host for the join page, joins a site from a list or by a typed address, and turns every
// network, travel and join failure into one short sentence for the player (the status line).
// It outlives map changes, so a join started on the menu is still tracked while the site loads.
//
// No friends service ships with this build: Steam counts as off and co-op is LAN and join by
// address; tests plug a scripted service in with SetSteamService. Game thread only.

#include "Engine/Core/Delegate.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/GameInstanceSubsystem.h"
#include "Engine/World/PlayerController.h"
#include "Zorvane/Online/ZorvSiteListing.h"

#include <optional>

class IZorvOnlineSessions;
class IZorvSteamService;
class FZorvLanSessions;
class UWorld;
enum class ENetworkFailure : uint8;
enum class ETravelFailure : uint8;
enum class EZorvJoinResult : uint8;

class UZorvSessionSubsystem : public UGameInstanceSubsystem
{
    ZCLASS(UZorvSessionSubsystem, UGameInstanceSubsystem, Zorvane)
public:
    UZorvSessionSubsystem();
    ~UZorvSessionSubsystem() override;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    /// The session subsystem of WorldContextObject's game instance; null without one.
    static UZorvSessionSubsystem* Get(const UObject* WorldContextObject);

    // --- Identity (no subsystem needed) ---
    static FString GetBuildId();
    static FString GetGameVersion();
    static FString GetVersionLine();
    static bool IsSteamOnline();
    static FString GetSteamId();
    static FString GetSteamName();
    /// The build id of a BuildId.txt text (its trimmed first 40 characters, "dev" when blank).
    static FString BuildIdFromText(const FString* FileText);
    /// The network version this build talks to: "zorvane-" and the build id.
    static FString NetworkVersionFor(const FString& BuildId);
    /// Plugs the friends service in (tests); null: Steam is off.
    static void SetSteamService(TSharedPtr<IZorvSteamService> Service);
    /// The friends service plugged in; null when none is.
    static IZorvSteamService* GetSteamService();
    /// The LAN service of the subsystem (tests set its beacon port).
    FZorvLanSessions* GetLanSessions() const { return Lan.get(); }
    bool HasSteamSession() const;

    // --- Status ---
    void SetStatus(const FString& Text);
    void LeaveSessions();
    /// The sentence for a network failure (without the host check or side effects).
    static FString NetworkFailureSentence(ENetworkFailure Failure, const FString& ErrorText, bool bJoining, const FString& LastAddress);
    /// The name of a travel failure kind; "Unknown ETravelFailure error occurred." out of range.
    static FString TravelFailureName(int32 Kind);
    void OnNetworkFailure(UWorld* World, ENetworkFailure Failure, const FString& ErrorText);
    void OnTravelFailure(UWorld* World, ETravelFailure Failure, const FString& ErrorText);
    void OnMapLoaded(UWorld* World);
    /// The periodic check (every 0.25 s): invites, Steam look-up time-out, overlay hint, join
    /// time-out. Now is the seconds clock.
    void TickCheck(double Now);

    // --- Hosting ---
    void AdvertiseSite(const FString& SiteName, int32 Day, int32 Crew, int32 MaxCrew);
    void UpdateAdvertisedSite(int32 Day, int32 Crew);
    void EndHostedSession();
    bool ShowSteamInvite();
    /// The New Site form's line on how friends join: the same address as the pause menu's, with
    /// the port the site will listen on.
    static FString GetInviteHint(const UWorld* World);
    static FString GetPauseJoinHint(const UObject* WorldContextObject);
    static FString GetJoinAddress(const UWorld* World);
    /// The port of GetJoinAddress alone: the LAN beacon answers with it every frame, and the
    /// address's IP costs a walk of the machine's interfaces.
    static int32 GetJoinPort(const UWorld* World);
    static FString GetLocalIPv4();
    /// Depth in whole metres as advertised: rounded down, never below 0.
    static int32 AdvertisedDepth(float DeepestM);
    void WriteSiteSettings(struct FZorvSessionSettings& Settings) const;

    // --- Lists and joins ---
    void FindLanSites();
    void FindSteamSites();
    bool JoinLanSite(int32 Index, APlayerController* Controller);
    bool JoinSteamSite(int32 Index, APlayerController* Controller);
    bool JoinByAddress(const FString& Text, APlayerController* Controller);
    /// An address the game was started with: one that passes the check is joined at once, with
    /// the connecting label and the join's time-out as for a typed one, and nothing of the menu
    /// built first (false: the engine connects); a refused one waits for the menu, which shows
    /// the refusal with the address in its field (true: the engine opens the menu).
    bool TakeStartAddress(const FString& Text);
    /// The address check of JoinByAddress: true with host and port, else the refusal sentence.
    static bool ParseJoinAddress(const FString& Text, FString& OutHost, int32& OutPort, FString& OutRefusal);
    /// The friends service's word that the player accepted an invite (bOk: it opened).
    void OnSteamInviteAccepted(bool bOk, const FZorvSessionSearchResult& Invite);
    /// The refusals of a full site and of another build's.
    static FString FullSentence(const FZorvSiteListing& Site);
    static FString DifferentBuildSentence(const FZorvSiteListing& Site);
    /// Empties the join under way (the menu's Escape): the pending connection is dropped too.
    void CancelJoin();
    /// Puts the lists as a search would have left them (tests and screenshots).
    void SetListsForTest(TArray<FZorvSiteListing> InLanSites, TArray<FZorvSiteListing> InSteamSites);

    // --- Hosted site ---
    FString SiteName;
    int32 Day = 1;
    int32 Crew = 1;
    int32 MaxCrew = 4;

    // --- Status line ---
    FString StatusText;
    int32 StatusCounter = 0;
    double StatusTime = -1;
    bool bStatusIsError = false;

    // --- Join in progress ---
    FString JoinLabel;
    double JoinStartTime = -1;
    FString LastJoinAddress;
    TWeakObjectPtr<APlayerController> JoinRequester;
    /// The address last typed for a join that passed the check, as typed: the join page shows it
    /// again after the join failed, so a retry needs no retyping.
    FString TypedJoinAddress;
    /// An address given on the command line that the check refused: the menu takes it into its
    /// join page's field at its start, says why, and empties this.
    FString PendingStartAddress;

    // --- Hosting flags ---
    bool bHostedSessionUp = false;
    bool bHostingSteam = false;
    bool bRecreateLanSession = false;
    bool bRecreateSteamLobby = false;
    bool bInviteWhenLobbyReady = false;

    // --- Pending joins ---
    int32 PendingLanJoinIndex = -1;
    std::optional<FZorvSessionSearchResult> PendingSteamJoin;
    FString PendingSteamJoinName;
    std::optional<FZorvSessionSearchResult> PendingInviteJoin;
    FString PendingInviteJoinName;

    // --- Site lists ---
    TArray<FZorvSessionSearchResult> LanResults;
    TArray<FZorvSiteListing> LanSites;
    bool bLanSearching = false;
    double LanListTime = -1;
    TArray<FZorvSessionSearchResult> SteamResults;
    TArray<FZorvSiteListing> SteamSites;
    TArray<FZorvSessionSearchResult> WorkingSteamResults;
    TArray<FZorvSiteListing> WorkingSteamSites;
    TArray<FString> FriendsToAsk;
    bool bSteamSearching = false;
    bool bAwaitingFriendSession = false;
    double SteamSearchStartTime = -1;
    double SteamListTime = -1;

    // --- Overlay ---
    bool bOverlayOpen = false;
    bool bAwaitingOverlay = false;
    double InviteDialogTime = -1;

    /// Seconds a join may take before it is given up.
    static constexpr double JoinTimeoutSeconds = 45.0;
    /// The port a typed address without one joins.
    static constexpr int32 DefaultGamePort = 7777;

private:
    IZorvOnlineSessions* SteamSessions() const;
    APlayerController* FirstLocalController() const;
    void OnLanSessionCreated(const FString& Name, bool bSuccess);
    void OnLanSessionDestroyed(const FString& Name, bool bSuccess);
    void OnLanSearchComplete(bool bSuccess, const TArray<FZorvSessionSearchResult>& Results);
    void OnLanJoinComplete(const FString& Name, EZorvJoinResult Result);
    void OnSteamSessionDestroyed(const FString& Name, bool bSuccess);
    void OnSteamJoinComplete(const FString& Name, EZorvJoinResult Result);
    void CreateLanSession();
    void AskNextFriend();
    void PublishSteamSites();
    bool JoinSteamResult(const FZorvSessionSearchResult& Result, const FString& Name, APlayerController* Controller);
    void TravelTo(APlayerController* Controller, const FString& Address);
    /// A join by an address that passed the check begins: the label, the time-out's start, the
    /// address kept for a retry; the sessions held are left.
    void BeginAddressJoin(const FString& Text, const FString& Host, int32 Port);
    void Fail(const FString& Sentence);

    TUniquePtr<FZorvLanSessions> Lan;
    FDelegateHandle TickHandle;
    FDelegateHandle ServiceTickHandle;
    FDelegateHandle NetFailureHandle;
    FDelegateHandle TravelFailureHandle;
    FDelegateHandle MapLoadedHandle;
    FDelegateHandle WorldCreatedHandle;
};
