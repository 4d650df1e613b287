/*
 * Ties the session services to the engine: start-up hooks network, travel, map and service
 * callbacks to this object, and shut-down unhooks them. One ticker pumps the services every frame,
 * another runs the waits and time-outs. A non-empty JoinLabel marks a join under way, and a loaded
 * map, a failure or a cancel clears it. Network and travel failures end in Fail, which shows a
 * sentence and leaves the sessions. The friends service is shared by the whole process and has to
 * be set before Initialize for its callbacks to be attached.
 */
#include "Zorvane/Online/ZorvSessionSubsystem.h"

#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/Ticker.h"
#include "Engine/Net/NetSubsystem.h"
#include "Engine/Net/NetTypes.h"
#include "Engine/World/Engine.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/GameplayStatics.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvHandedClass.h"
#include "Zorvane/Online/ZorvLanSessions.h"
#include "Zorvane/Online/ZorvSteamService.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cstdio>

ZCLASS_IMPL(UZorvSessionSubsystem)

namespace
{
// A function-local static, built on first use and returned by reference so that SetSteamService
// can replace it.
TSharedPtr<IZorvSteamService>& SteamService()
{
    static TSharedPtr<IZorvSteamService> Service;
    return Service;
}

/// The friends service when it is the Steam one; null otherwise.
IZorvSteamService* Steam()
{
    IZorvSteamService* Service = SteamService().get();
    return Service && Service->GetName() == "STEAM" ? Service : nullptr;
}

/// The "(count/cap)" a host's full refusal carries ("Server full (1/1)."); false when the text
/// holds no sane pair, which leaves the game's own crew size to show.
bool ReadCrewNumbers(const FString& Text, int32& OutCrew, int32& OutCap)
{
    // Each opening bracket is tried in turn: "Server (EU) full (1/4)" passes over "(EU)" and gives
    // 1 and 4.
    for (size_t Open = Text.find('('); Open != FString::npos; Open = Text.find('(', Open + 1))
    {
        int32 Crew = -1;
        int32 Cap = -1;
        int32 Used = 0;
        // %n isn't counted in sscanf's result and is written only after the closing bracket has
        // matched. "(1/4" therefore reads two numbers but leaves Used at 0 and is refused.
        if (std::sscanf(Text.c_str() + Open, "(%d/%d)%n", &Crew, &Cap, &Used) == 2 && Used > 0 && Cap >= 1 && Cap <= 64 && Crew >= 0 &&
            Crew <= 64)
        {
            OutCrew = Crew;
            OutCap = Cap;
            return true;
        }
    }
    return false;
}
} // namespace

UZorvSessionSubsystem::UZorvSessionSubsystem() = default;
UZorvSessionSubsystem::~UZorvSessionSubsystem() = default;

UZorvSessionSubsystem* UZorvSessionSubsystem::Get(const UObject* WorldContextObject)
{
    if (!WorldContextObject)
    {
        return nullptr;
    }
    // The context may be the game instance itself, which is then used directly instead of being
    // looked up through a world.
    const UGameInstance* GameInstance = Cast<UGameInstance>(WorldContextObject);
    if (!GameInstance)
    {
        GameInstance = UGameplayStatics::GetGameInstance(WorldContextObject);
    }
    return GameInstance ? GameInstance->GetSubsystem<UZorvSessionSubsystem>() : nullptr;
}

IZorvSteamService* UZorvSessionSubsystem::GetSteamService()
{
    // Hands out the service whatever its name; callers that need Steam compare GetName, as Steam()
    // does.
    return SteamService().get();
}

void UZorvSessionSubsystem::SetSteamService(TSharedPtr<IZorvSteamService> Service)
{
    SteamService() = std::move(Service);
}

void UZorvSessionSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Brings the net subsystem up first, so its failure delegate can be bound here.
    UNetSubsystem* Net = Collection.InitializeDependency<UNetSubsystem>();
    if (Net)
    {
        // The lambda holds a bare pointer to this object, as the others below do, so the handle is
        // kept for Deinitialize to remove.
        NetFailureHandle = Net->OnNetworkFailure.AddLambda(
            [this](ENetworkFailure Failure, const FString& Text) { OnNetworkFailure(GetWorld(), Failure, Text); });
    }
    if (GEngine)
    {
        TravelFailureHandle = GEngine->OnTravelFailure.AddLambda(
            [this](UWorld* World, ETravelFailure Failure, const FString& Text) { OnTravelFailure(World, Failure, Text); });
        MapLoadedHandle = GEngine->OnPostLoadMap.AddLambda([this](UWorld* World) { OnMapLoaded(World); });
        // A join started with an address waits for its host in a world of nothing: it shows
        // whom it is calling, as the menu's join does, not a black window.
        WorldCreatedHandle = FWorldDelegates::OnPostWorldInitialization.AddLambda([this](UWorld* World) {
            UClass* Card = TZorvHandedClass<FZorvJoinWaitHUDSlot>::Get();
            if (World && Card && !JoinLabel.empty() && World->GetMapName() == "Joining")
            {
                FActorSpawnParameters Params;
                Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
                World->SpawnActor<AActor>(Card, FTransform(), Params);
            }
        });
        // "zorvane 10.0.0.5:7777" joins like a typed address (the join's time-out and its
        // sentences), but at once, without the menu.
        GEngine->StartAddressHandler = [this](const FString& Address) { return TakeStartAddress(Address); };
    }
    Lan = std::make_unique<FZorvLanSessions>();
    Lan->BeaconPort = FZorvLanBeacon::PortFromCommandLine();
    // Asked for at each use instead of stored, because the port can change once a site listens or
    // a host's map is loaded.
    Lan->GamePort = [this]() { return GetJoinPort(GetWorld()); };
    Lan->OnCreateSessionComplete = [this](const FString& Name, bool bOk) { OnLanSessionCreated(Name, bOk); };
    Lan->OnDestroySessionComplete = [this](const FString& Name, bool bOk) { OnLanSessionDestroyed(Name, bOk); };
    Lan->OnFindSessionsComplete = [this](bool bOk, const TArray<FZorvSessionSearchResult>& R) { OnLanSearchComplete(bOk, R); };
    Lan->OnJoinSessionComplete = [this](const FString& Name, EZorvJoinResult R) { OnLanJoinComplete(Name, R); };
    if (IZorvOnlineSessions* SteamSide = SteamSessions())
    {
        SteamSide->OnDestroySessionComplete = [this](const FString& Name, bool bOk) { OnSteamSessionDestroyed(Name, bOk); };
        SteamSide->OnJoinSessionComplete = [this](const FString& Name, EZorvJoinResult R) { OnSteamJoinComplete(Name, R); };
        UE_LOG(LogZorvane, Log, "Steam online: %s (SteamID %s), ZORVANE v%s build %s. Co-op hosts Steam lobbies; LAN and join by IP stay available.",
               GetSteamName().c_str(), GetSteamId().c_str(), GetGameVersion().c_str(), GetBuildId().c_str());
    }
    else
    {
        UE_LOG(LogZorvane, Log, "Steam is off (not running, or -nosteam): co-op is LAN and join by IP. ZORVANE v%s build %s.",
               GetGameVersion().c_str(), GetBuildId().c_str());
    }
    // Returning true keeps the ticker going; it runs until Deinitialize removes it.
    TickHandle = FTSTicker::GetCoreTicker().AddTicker(
        [this](float) {
            TickCheck(FPlatformTime::Seconds());
            return true;
        },
        0.25f);
    // The services answer every frame, so a ping is not the check's quarter second.
    ServiceTickHandle = FTSTicker::GetCoreTicker().AddTicker(
        [this](float) {
            if (Lan)
            {
                Lan->Tick();
            }
            // Looked up each frame instead of captured, since SetSteamService can replace the
            // service at any time.
            if (IZorvOnlineSessions* SteamSide = SteamSessions())
            {
                SteamSide->Tick();
            }
            return true;
        },
        0.f);
    // Every build, "dev" included, talks only to the same build.
    UNetSubsystem::SetNetworkVersion(NetworkVersionFor(GetBuildId()));
}

void UZorvSessionSubsystem::Deinitialize()
{
    FTSTicker::GetCoreTicker().RemoveTicker(TickHandle);
    FTSTicker::GetCoreTicker().RemoveTicker(ServiceTickHandle);
    if (UGameInstance* GameInstance = GetGameInstance())
    {
        if (UNetSubsystem* Net = GameInstance->GetSubsystem<UNetSubsystem>())
        {
            Net->OnNetworkFailure.Remove(NetFailureHandle);
        }
    }
    if (GEngine)
    {
        GEngine->OnTravelFailure.Remove(TravelFailureHandle);
        GEngine->OnPostLoadMap.Remove(MapLoadedHandle);
        FWorldDelegates::OnPostWorldInitialization.Remove(WorldCreatedHandle);
        GEngine->StartAddressHandler = nullptr;
    }
    if (IZorvOnlineSessions* SteamSide = SteamSessions())
    {
        // The shared Steam service can outlive this object, so the callbacks that point here are
        // emptied. Lan is owned here, and its callbacks go with it.
        SteamSide->OnDestroySessionComplete = nullptr;
        SteamSide->OnJoinSessionComplete = nullptr;
    }
    Lan.reset();
    Super::Deinitialize();
}

// --- Identity ---

FString UZorvSessionSubsystem::BuildIdFromText(const FString* FileText)
{
    // Null stands for a file that is missing or couldn't be read; a blank file gives "dev" as
    // well.
    if (!FileText)
    {
        return "dev";
    }
    const FString Trimmed(Str::Trim(*FileText));
    if (Trimmed.empty())
    {
        return "dev";
    }
    // 40 characters, not bytes, and nothing that could break a log line.
    FString Clean = Str::StripControlChars(Trimmed);
    size_t Bytes = 0;
    for (int32 Chars = 0; Bytes < Clean.size() && Chars < 40; ++Chars)
    {
        ++Bytes;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are taken with it, so the cut
        // never splits one. A line of 50 two-byte letters is cut to 80 bytes, 40 letters.
        while (Bytes < Clean.size() && (static_cast<uint8>(Clean[Bytes]) & 0xC0) == 0x80)
        {
            ++Bytes;
        }
    }
    Clean.resize(Bytes);
    return Clean;
}

FString UZorvSessionSubsystem::NetworkVersionFor(const FString& BuildId)
{
    return "zorvane-" + BuildId;
}

FString UZorvSessionSubsystem::GetBuildId()
{
    // Read once per process, so a changed file shows only after a restart and the id stays the
    // same for adverts, comparisons and the network version.
    static const FString Cached = [] {
        // The project folder is the one that holds the content folder.
        const FString File = FPaths::Combine(FPaths::GetPath(FPaths::ContentDir()), "BuildId.txt");
        FString Text;
        const bool bRead = FFileManager::Get().FileExists(File) && FFileManager::Get().LoadFileToString(Text, File, 4096);
        return BuildIdFromText(bRead ? &Text : nullptr);
    }();
    return Cached;
}

FString UZorvSessionSubsystem::GetGameVersion()
{
    static const FString Cached = [] {
        FString Version;
        if (GConfig)
        {
            GConfig->GetString("/Script/EngineSettings.GeneralProjectSettings", "ProjectVersion", Version, GGameIni);
        }
        const FString Trimmed(Str::Trim(Version));
        return Trimmed.empty() ? FString("0.0.0") : Str::StripControlChars(Trimmed);
    }();
    return Cached;
}

FString UZorvSessionSubsystem::GetVersionLine()
{
    FString Line = IsSteamOnline() ? Str::Printf("v%s  \xC2\xB7  CO-OP 1-4  \xC2\xB7  STEAM %s", GetGameVersion().c_str(), Str::ToUpper(GetSteamName()).c_str())
                                   : Str::Printf("v%s  \xC2\xB7  CO-OP 1-4  \xC2\xB7  LAN %s", GetGameVersion().c_str(), GetLocalIPv4().c_str());
    // A "dev" build, in any letter case, gets no build part in the line.
    if (!Str::EqualsIgnoreCase(GetBuildId(), "dev"))
    {
        Line += "  \xC2\xB7  BUILD " + Str::ToUpper(GetBuildId());
    }
    return Line;
}

bool UZorvSessionSubsystem::IsSteamOnline()
{
    const IZorvSteamService* Service = Steam();
    return Service && Service->IsLoggedIn();
}

FString UZorvSessionSubsystem::GetSteamId()
{
    const IZorvSteamService* Service = Steam();
    return Service ? Str::StripControlChars(Service->GetUserId()) : FString();
}

FString UZorvSessionSubsystem::GetSteamName()
{
    const IZorvSteamService* Service = Steam();
    return Service ? Str::StripControlChars(Service->GetNickname()) : FString();
}

IZorvOnlineSessions* UZorvSessionSubsystem::SteamSessions() const
{
    IZorvSteamService* Service = Steam();
    return Service ? Service->GetSessions() : nullptr;
}

bool UZorvSessionSubsystem::HasSteamSession() const
{
    const IZorvOnlineSessions* SteamSide = SteamSessions();
    return SteamSide && IsSteamOnline() && SteamSide->GetNamedSession(ZorvGameSessionName);
}

APlayerController* UZorvSessionSubsystem::FirstLocalController() const
{
    const UGameInstance* GameInstance = GetGameInstance();
    return GameInstance ? GameInstance->GetFirstLocalPlayerController(GetWorld()) : nullptr;
}

// --- Status ---

void UZorvSessionSubsystem::SetStatus(const FString& Text)
{
    // Sentences carry names and failure texts from other machines.
    StatusText = Str::StripControlChars(Text);
    StatusTime = FPlatformTime::Seconds();
    // Goes up even when the same sentence comes twice, so a repeat can be told from an old status.
    ++StatusCounter;
    bStatusIsError = false;
    UE_LOG(LogZorvane, Warning, "Co-op: %s", StatusText.c_str());
    if (APlayerController* PC = FirstLocalController())
    {
        PC->ClientMessage(StatusText);
    }
}

void UZorvSessionSubsystem::Fail(const FString& Sentence)
{
    SetStatus(Sentence);
    // Has to follow SetStatus, which clears the flag.
    bStatusIsError = true;
    LeaveSessions();
}

void UZorvSessionSubsystem::LeaveSessions()
{
    // The waiting joins and re-creations are dropped before the destroys; otherwise the destroy
    // callbacks would act on them and open or join a session again.
    PendingLanJoinIndex = -1;
    bRecreateLanSession = false;
    bRecreateSteamLobby = false;
    PendingSteamJoin.reset();
    if (Lan && Lan->GetNamedSession(ZorvGameSessionName))
    {
        Lan->DestroySession(ZorvGameSessionName);
    }
    IZorvOnlineSessions* SteamSide = SteamSessions();
    // When one object serves as both services, the branch above has already dealt with it, and the
    // pointer test avoids a second destroy.
    if (SteamSide && SteamSide != Lan.get() && SteamSide->GetNamedSession(ZorvGameSessionName))
    {
        SteamSide->DestroySession(ZorvGameSessionName);
    }
    bHostedSessionUp = false;
    bHostingSteam = false;
}

FString UZorvSessionSubsystem::NetworkFailureSentence(ENetworkFailure Failure, const FString& ErrorText, bool bJoining,
                                                      const FString& LastAddress)
{
    const FString Text = Str::StripControlChars(ErrorText);
    switch (Failure)
    {
    case ENetworkFailure::ConnectionLost:
        return "The host closed the site.";
    case ENetworkFailure::ConnectionTimeout:
        // The same time-out means two things: outside a join an established connection was lost,
        // during a join the host never answered.
        if (!bJoining)
        {
            return "Lost contact with the host (timed out).";
        }
        if (Str::StartsWith(LastAddress, "steam.", ESearchCase::IgnoreCase))
        {
            return "No answer from the host over Steam. They may have closed the site; try again or ask for a fresh invite.";
        }
        return Str::Printf("No answer from %s. Is the host's site open, and are you on the same network?",
                           Str::StripControlChars(LastAddress).c_str());
    case ENetworkFailure::OutdatedClient:
    case ENetworkFailure::OutdatedServer:
    {
        // Stays as the wording when the config is absent; otherwise GetString may fill in the
        // configured place.
        FString Where = "the place you got this copy";
        if (GConfig)
        {
            GConfig->GetString("/Script/Zorvane.Online", "DownloadLocation", Where, GGameIni);
        }
        return Str::Printf("You and the host are on different versions of the game (yours: v%s, build %s). Update from %s: everyone needs the same version.",
                           GetGameVersion().c_str(), GetBuildId().c_str(), Str::StripControlChars(Where).c_str());
    }
    case ENetworkFailure::FailureReceived:
    case ENetworkFailure::PendingConnectionFailure:
        if (Str::Contains(Text, "full", ESearchCase::IgnoreCase))
        {
            // Shown as 4/4 when the refusal has no usable numbers; "Server full (1/1)." shows 1/1.
            int32 Crew = 4;
            int32 Cap = 4;
            ReadCrewNumbers(Text, Crew, Cap);
            return Str::Printf("That site is full (%d/%d crew).", Crew, Cap);
        }
        if (Str::Contains(Text, "incompatible_unique_net_id", ESearchCase::IgnoreCase))
        {
            return "The host's game doesn't accept this kind of player id. Both of you start ZORVANE the same way (both with Steam, or both without).";
        }
        return "The host turned the connection down: " + Text;
    default:
        return "Connection problem: " + Text;
    }
}

void UZorvSessionSubsystem::OnNetworkFailure(UWorld* World, ENetworkFailure Failure, const FString& ErrorText)
{
    // Read before the label is cleared, because the time-out sentence depends on it.
    const bool bJoining = !JoinLabel.empty();
    JoinLabel.clear();
    // A host keeps its site when a connection fails: Fail would destroy the advertised session.
    if (World && World->GetNetMode() == NM_ListenServer)
    {
        return;
    }
    Fail(NetworkFailureSentence(Failure, ErrorText, bJoining, LastJoinAddress));
}

// Kind indexes the table directly, so the names must stay in the order of the ETravelFailure
// values. Anything outside 0 to 11 gives the general sentence.
FString UZorvSessionSubsystem::TravelFailureName(int32 Kind)
{
    static const char* Names[] = {"NoLevel",      "LoadMapFailure", "InvalidURL",    "PackageMissing",
                                  "PackageVersion", "NoDownload",   "TravelFailure", "CheatCommands",
                                  "PendingNetGameCreateFailure", "CloudSaveFailure", "ServerTravelFailure", "ClientTravelFailure"};
    return Kind >= 0 && Kind < 12 ? FString(Names[Kind]) : FString("Unknown ETravelFailure error occurred.");
}

void UZorvSessionSubsystem::OnTravelFailure(UWorld* World, ETravelFailure Failure, const FString& ErrorText)
{
    (void)World;
    JoinLabel.clear();
    const FString Reason = ErrorText.empty() ? TravelFailureName(int32(Failure)) : Str::StripControlChars(ErrorText);
    Fail("Couldn't reach that site: " + Reason);
}

void UZorvSessionSubsystem::OnMapLoaded(UWorld* World)
{
    (void)World;
    // A loaded map ends the join. Were the label left, TickCheck would time the join out in the
    // new world.
    JoinLabel.clear();
    JoinStartTime = -1;
}

// Now must come from the clock that stamped the stored times, FPlatformTime::Seconds. The checks
// run every quarter second, so a wait can end that much late.
void UZorvSessionSubsystem::TickCheck(double Now)
{
    // An accepted invite waits for a join already running and for a local player whose world has
    // begun play.
    if (PendingInviteJoin && JoinLabel.empty())
    {
        APlayerController* PC = FirstLocalController();
        const UWorld* World = PC ? PC->GetWorld() : nullptr;
        if (World && World->HasBegunPlay())
        {
            // Copied out and cleared first, so the invite is tried once, whatever JoinSteamResult
            // returns.
            const FZorvSessionSearchResult Invite = *PendingInviteJoin;
            PendingInviteJoin.reset();
            JoinSteamResult(Invite, PendingInviteJoinName, PC);
        }
    }
    // A search begun at 100 s is closed by the first check after 115 s. Friends found so far are
    // still published, and the cleared flag makes a late answer be dropped.
    if (bSteamSearching && Now - SteamSearchStartTime > 15.0)
    {
        UE_LOG(LogZorvane, Warning, "Steam: friends' site look-up timed out.");
        bAwaitingFriendSession = false;
        FriendsToAsk.clear();
        PublishSteamSites();
    }
    if (bAwaitingOverlay && Now - InviteDialogTime > 3.0)
    {
        // Cleared so that the hint comes once per invite request.
        bAwaitingOverlay = false;
        SetStatus("No Steam overlay? Turn it on in Steam (Settings > In Game), or invite from your Steam friends list (right-click > Invite to Lobby).");
    }
    // The test above 0 passes over -1, the value that stands for no start time.
    if (!JoinLabel.empty() && JoinStartTime > 0 && Now - JoinStartTime > JoinTimeoutSeconds)
    {
        // The connection that never answered goes too, so it cannot land later unasked. A
        // failed join: a menu that opens after it (one started with the address) says so.
        CancelJoin();
        Fail("Joining took too long. The host may have closed the site; try again.");
    }
}

// Stops a join without a sentence and without leaving held sessions; TickCheck adds both through
// Fail.
void UZorvSessionSubsystem::CancelJoin()
{
    JoinLabel.clear();
    JoinStartTime = -1;
    // The joins that wait for a session's end are dropped too, or a destroy finishing later would
    // start them.
    PendingLanJoinIndex = -1;
    PendingSteamJoin.reset();
    if (UGameInstance* GameInstance = GetGameInstance())
    {
        if (UNetSubsystem* Net = GameInstance->GetSubsystem<UNetSubsystem>())
        {
            Net->CancelPendingConnection();
        }
    }
}
