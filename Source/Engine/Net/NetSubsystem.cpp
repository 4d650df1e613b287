/*
 * Keeps one net driver across map changes and gives it a fresh binding for each world it serves.
 * On the host, the world-created delegate does the work: the first listen-server world opens the
 * port, and later ones reuse the driver. On a client, the engine's travel handler calls
 * JoinByAddress, the driver's OnLoadMap callback requests the host's map, and HandleWorldCreated
 * binds the world that results. bAwaitingClientMap links those last two steps. A binding is built
 * on the driver, so it is reset first wherever both are torn down.
 */
#include "Engine/Net/NetSubsystem.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/EnetTransport.h"
#include "Engine/Net/NetDriver.h"
#include "Engine/Net/NetWorldBinding.h"
#include "Engine/World/Controller.h"
#include "Engine/World/Engine.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/GameSession.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/URL.h"
#include "Engine/World/World.h"

ZCLASS_IMPL(UNetSubsystem)

namespace
{
bool GNetEnabled = false;
FString GNetworkVersion;

FString BuildIdFromCommandLine()
{
    // The command line is read last and so wins: with version "1.4" and -NetBuildId=test the
    // result is "test". Stripping comes after that, because the option's text has not been cleaned
    // yet.
    FString BuildId = GNetworkVersion.empty() ? FString("dev") : GNetworkVersion;
    FParse::Value(FCommandLine::Get(), "NetBuildId=", BuildId);
    return Str::StripControlChars(BuildId);
}
} // namespace

UNetSubsystem::UNetSubsystem() = default;
UNetSubsystem::~UNetSubsystem() = default;

void UNetSubsystem::SetEnabledForProcess(bool bEnabled)
{
    GNetEnabled = bEnabled;
}

void UNetSubsystem::SetNetworkVersion(const FString& Version)
{
    GNetworkVersion = Str::StripControlChars(Version);
}

FString UNetSubsystem::GetNetworkVersion()
{
    return BuildIdFromCommandLine();
}

int32 UNetSubsystem::GetListenPort() const
{
    // ListenPort keeps its old value after the driver goes, so the driver's role decides whether
    // it still counts. A host on 7777 that then joins another game gets 0 here.
    return Driver && Driver->IsServer() ? ListenPort : 0;
}

int32 UNetSubsystem::GetConfiguredListenPort()
{
    int32 Port = NetLimits::DefaultPort;
    FParse::Value(FCommandLine::Get(), "NetPort=", Port);
    return Port;
}

bool UNetSubsystem::CancelPendingConnection()
{
    // Once the host has named a map, bAwaitingClientMap is set and the join is no longer pending,
    // so it cannot be cancelled here.
    if (!Driver || !Driver->IsClient() || Driver->IsConnectedToServer() || bAwaitingClientMap)
    {
        return false;
    }
    UE_LOG(LogNet, Log, "Join cancelled before the host answered");
    Binding.reset();
    Driver->Shutdown();
    Driver.reset();
    LeaveJoinWaitWorld(GEngine);
    return true;
}

void UNetSubsystem::LeaveJoinWaitWorld(UEngine* Engine)
{
    // The weak pointer gives null if that world is already gone. It is copied and cleared first,
    // so the wait is over whether or not a travel follows.
    UWorld* Waiting = JoinWaitWorld.Get();
    JoinWaitWorld = nullptr;
    // Nothing is shown there: the player reads why on the default map.
    if (Engine && Waiting && Engine->GetCurrentWorld() == Waiting)
    {
        Engine->RequestTravel(Engine->DefaultMap);
    }
}

bool UNetSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    (void)Outer;
    return GNetEnabled;
}

void UNetSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    FString Name;
    if (FParse::Value(FCommandLine::Get(), "NetName=", Name) && GetGameInstance())
    {
        GetGameInstance()->SetLocalPlayerName(Name);
    }
    // Both lambdas capture this, so the handles are kept for Deinitialize to remove them by.
    WorldCreatedHandle = FWorldDelegates::OnPostWorldInitialization.AddLambda([this](UWorld* World) { HandleWorldCreated(World); });
    WorldCleanupHandle = FWorldDelegates::OnWorldCleanup.AddLambda([this](UWorld* World, bool, bool) { HandleWorldCleanup(World); });
    if (GEngine)
    {
        GEngine->ClientTravelHandler = [this](UEngine* Engine, const FURL& URL, FString& OutError) { return JoinByAddress(Engine, URL, OutError); };
    }
}

void UNetSubsystem::Deinitialize()
{
    // The delegates and the travel handler all call into this object, so they are unhooked before
    // anything is torn down; one left behind would run on a destroyed subsystem.
    FWorldDelegates::OnPostWorldInitialization.Remove(WorldCreatedHandle);
    FWorldDelegates::OnWorldCleanup.Remove(WorldCleanupHandle);
    if (GEngine)
    {
        GEngine->ClientTravelHandler = nullptr;
    }
    Binding.reset();
    if (Driver)
    {
        Driver->Shutdown();
        Driver.reset();
    }
    Super::Deinitialize();
}

void UNetSubsystem::HandleWorldCreated(UWorld* World)
{
    // The delegate is global, so worlds of other game instances arrive here too.
    if (World->GetGameInstance() != GetGameInstance())
    {
        return;
    }
    if (Driver && Driver->IsClient())
    {
        // Only a map the host named is bound. After a failure the flag is cleared, so a default
        // map opened while the driver is still a client's gets no binding.
        if (!bAwaitingClientMap)
        {
            return;
        }
        bAwaitingClientMap = false;
        Driver->SetRoot(World);
        Binding = std::make_unique<FNetWorldBinding>(World, *Driver);
        // The order matters: the world's own game actors are removed before the driver hears that
        // the map is loaded.
        Binding->OnFirstTick = [this, World]() {
            ConvertToClientWorld(World);
            Driver->NotifyMapLoaded();
        };
        return;
    }
    if (World->GetNetMode() != NM_ListenServer)
    {
        return;
    }
    // Must be read before the block below, which creates a server driver and would make a first
    // map look like a later one.
    const bool bTravelling = Driver && Driver->IsServer();
    if (!Driver)
    {
        const FString& Line = FCommandLine::Get();
        const int32 Port = GetConfiguredListenPort();
        FString Address;
        FParse::Value(Line, "NetBindAddress=", Address);
        FNetDriverSettings Settings;
        Settings.BuildId = BuildIdFromCommandLine();
        Settings.HostPlayerName = GetGameInstance() ? GetGameInstance()->GetLocalPlayerName() : FString("Host");
        Settings.HostUniqueNetId = GetGameInstance() ? GetGameInstance()->GetLocalPlayerId() : FString();
        Driver = std::make_unique<FNetDriver>(std::make_unique<FEnetTransport>(), World, Settings);
        FString Error;
        // The range check runs before the cast, which would turn 65536 into 0. A port it rejects
        // never reaches Listen, so Error stays empty and the log says "bad port". Dropping the
        // driver lets the next listen map try again.
        if (Port <= 0 || Port > 65535 || !Driver->Listen(static_cast<uint16>(Port), Error, Address))
        {
            UE_LOG(LogNet, Error, "The site is not open to other players: %s", Error.empty() ? "bad port" : Error.c_str());
            Driver.reset();
            return;
        }
        ListenPort = Port;
    }
    // A reused driver still has the previous map's world as its root; for a new one this repeats
    // what its constructor was given.
    Driver->SetRoot(World);
    Binding = std::make_unique<FNetWorldBinding>(World, *Driver);
    Binding->OnFirstTick = [this, World, bTravelling]() {
        // Clients are told the map as the host opened it, without the host's own switches.
        FURL ClientURL = World->GetURL();
        ClientURL.RemoveOption("listen");
        // False for the map that opened the port, as no clients came along from an earlier one;
        // the map URL is set in both cases.
        if (bTravelling)
        {
            Driver->BeginTravel(ClientURL.ToString());
            Driver->EndTravel();
        }
        Driver->SetMapUrl(ClientURL.ToString());
    };
}

void UNetSubsystem::HandleWorldCleanup(UWorld* World)
{
    (void)World;
    // The binding belongs to the world that goes; the driver stays for the next map.
    Binding.reset();
}

bool UNetSubsystem::JoinByAddress(UEngine* Engine, const FURL& URL, FString& OutError)
{
    // Any earlier session ends here, so a host that joins someone else stops hosting.
    if (Driver)
    {
        Binding.reset();
        Driver->Shutdown();
        Driver.reset();
    }
    // A join begun before any map (the address on the command line) goes straight to the
    // host: the frames go on in an empty world until the host's map replaces it.
    if (!Engine->GetCurrentWorld())
    {
        // At this point no driver exists, so HandleWorldCreated has nothing to bind to this world;
        // the binding is made below, once Connect has succeeded.
        JoinWaitWorld = Engine->OpenEmptyWorld(FName("Joining"), NM_Client);
    }
    FNetDriverSettings Settings;
    Settings.BuildId = BuildIdFromCommandLine();
    UWorld* Waiting = Engine->GetCurrentWorld();
    Driver = std::make_unique<FNetDriver>(std::make_unique<FEnetTransport>(), Waiting ? static_cast<UObject*>(Waiting) : this, Settings);
    Driver->OnLoadMap = [this, Engine](const FString& MapUrl) {
        FURL Map(MapUrl);
        // Without a host the URL names a map to open here, not an address to join.
        Map.Host.clear();
        Map.RemoveOption("listen");
        // Set before the request so that HandleWorldCreated recognises the coming world as the
        // host's map; withdrawn below if the request is refused.
        bAwaitingClientMap = true;
        // Travel at the end of the frame: this runs inside the current world's tick. The map
        // opens as a client's: the host runs the game, so nothing of a game starts here.
        if (!Engine->RequestClientTravel(Map.ToString()))
        {
            bAwaitingClientMap = false;
            UE_LOG(LogNet, Warning, "The host's map '%s' cannot be opened", Str::StripControlChars(MapUrl).c_str());
        }
    };
    // The driver stays in place on failure: it owns this callback, and resetting it here would
    // destroy the lambda while it runs.
    Driver->OnNetworkFailure = [this, Engine](ENetworkFailure Failure, const FString& Text) {
        UE_LOG(LogNet, Warning, "Left the host's site (%s): %s", LexToString(Failure), Text.c_str());
        bAwaitingClientMap = false;
        OnNetworkFailure.Broadcast(Failure, Text);
        UWorld* Current = Engine->GetCurrentWorld();
        JoinWaitWorld = nullptr;
        // True for the empty waiting world and for the host's map. A player who started the join
        // from an ordinary map stays there.
        if (Current && Current->GetNetMode() == NM_Client)
        {
            Engine->RequestTravel(Engine->DefaultMap);
        }
    };
    const FString Name = GetGameInstance() ? GetGameInstance()->GetLocalPlayerName() : FString("Player");
    const FString Id = GetGameInstance() ? GetGameInstance()->GetLocalPlayerId() : FString();
    if (!Driver->Connect(URL.Host, static_cast<uint16>(URL.Port), Name, Id, OutError))
    {
        Driver.reset();
        JoinWaitWorld = nullptr; // the caller opens what comes instead
        return false;
    }
    if (Waiting)
    {
        Binding = std::make_unique<FNetWorldBinding>(Waiting, *Driver);
    }
    return true;
}

void UNetSubsystem::ConvertToClientWorld(UWorld* World)
{
    // The map opens as a client's world already; on a client the host owns the game mode, the
    // game state and every player, so anything of those the map itself placed goes too.
    World->SetNetMode(NM_Client);
    TArray<AActor*> Local;
    // Actors are gathered first and destroyed afterwards, since destroying one may change the list
    // being walked.
    for (AActor* Actor : World->GetActors())
    {
        if (IsValid(Actor) && (Actor->IsA<AGameModeBase>() || Actor->IsA<AGameSession>() || Actor->IsA<AGameStateBase>() ||
                               Actor->IsA<AController>() || Actor->IsA<APawn>()))
        {
            Local.push_back(Actor);
        }
    }
    for (AActor* Actor : Local)
    {
        Actor->Destroy(true);
    }
    // The game mode actor may just have been destroyed, so the world must not go on pointing at
    // it.
    World->SetGameMode(nullptr);
}
