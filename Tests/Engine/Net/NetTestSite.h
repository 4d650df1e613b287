#pragma once
// A server and its clients in one process over the loopback transport, stepped frame by frame.
// The peers are bare objects, or worlds joined to their drivers by a net world binding.

#include "Engine/Core/StringUtil.h"
#include "Engine/Net/LoopbackTransport.h"
#include "Engine/Net/NetDriver.h"
#include "Engine/Net/NetWorldBinding.h"
#include "Engine/Object/Object.h"
#include "Engine/World/World.h"

#include <memory>

struct FNetTestClient
{
    UObject* Root = nullptr;
    /// The client's world when it joined with one (JoinWorld), else null.
    UWorld* World = nullptr;
    FLoopbackTransport* Transport = nullptr;
    TUniquePtr<FNetDriver> Driver;
    TUniquePtr<FNetWorldBinding> Binding;
    TArray<std::pair<ENetworkFailure, FString>> Failures;
    TArray<FString> MapsLoaded;
    bool bLoadMapsAtOnce = true;
};

/// Picks the site whose server driver runs on a world the test owns, with no world binding.
struct FBareDriverOnWorld
{
    /// Whether Pump ticks that world before the server's driver.
    bool bTickWorld = false;
};

class FNetTestSite
{
public:
    static constexpr uint16 Port = 7777;

    TSharedPtr<FLoopbackNetwork> Wire = std::make_shared<FLoopbackNetwork>();
    UObject* ServerRoot = nullptr;
    /// The server's world on a world site, else null.
    UWorld* ServerWorld = nullptr;
    FLoopbackTransport* ServerTransport = nullptr;
    TUniquePtr<FNetDriver> Server;
    TUniquePtr<FNetWorldBinding> ServerBinding;
    TArray<TUniquePtr<FNetTestClient>> Clients;
    /// Players the server logged in and out; on a world site the world's game mode does that
    /// instead, and these stay empty.
    TArray<FString> Logins;
    TArray<FString> Logouts;

    /// A site whose server is a bare object.
    explicit FNetTestSite(int32 MaxPlayers = 4, FString BuildId = "dev")
    {
        Listen(NewObject<UObject>(nullptr, FName(Str::Printf("NetTestServer_%d", NextSite))), MaxPlayers, std::move(BuildId));
    }

    /// A site whose server is HostWorld (its map placed and playing), bound to the server's
    /// driver. Pump ticks the worlds, and each binding ticks its driver after its world. The
    /// site ends the worlds of all its peers when it goes.
    explicit FNetTestSite(UWorld* HostWorld, int32 MaxPlayers = 4, FString BuildId = "dev")
    {
        ServerWorld = HostWorld;
        Listen(HostWorld, MaxPlayers, std::move(BuildId));
        ServerBinding = std::make_unique<FNetWorldBinding>(HostWorld, *Server);
    }

    /// A site whose server driver sits on HostWorld without a binding: the test says which
    /// actors replicate (Replicate), force-net-updates reach the driver, and clients are bare
    /// objects whose copies are simulated proxies. The world stays the test's to end.
    FNetTestSite(UWorld* HostWorld, FBareDriverOnWorld Options, int32 MaxPlayers = 4)
    {
        BareHostWorld = HostWorld;
        bTickBareHostWorld = Options.bTickWorld;
        Listen(HostWorld, MaxPlayers, "dev");
        HostWorld->Hooks.OnForceNetUpdate = [this](AActor* Actor) { Server->ForceNetUpdate(Actor); };
    }

    ~FNetTestSite()
    {
        for (auto& Client : Clients)
        {
            Client->Binding.reset();
        }
        ServerBinding.reset();
        TArray<UWorld*> Worlds;
        for (auto& Client : Clients)
        {
            if (Client->World)
            {
                Worlds.push_back(Client->World);
            }
        }
        Clients.clear();
        Server.reset();
        for (UObject* Root : Roots)
        {
            Root->MarkAsGarbage();
        }
        if (ServerWorld)
        {
            ServerWorld->EndWorld(EEndPlayReason::Quit, true);
        }
        else if (BareHostWorld)
        {
            BareHostWorld->Hooks.OnForceNetUpdate = nullptr;
        }
        else
        {
            ServerRoot->MarkAsGarbage();
        }
        for (UWorld* World : Worlds)
        {
            World->EndWorld(EEndPlayReason::Quit, true);
        }
    }

    FNetTestSite(const FNetTestSite&) = delete;
    FNetTestSite& operator=(const FNetTestSite&) = delete;

    /// A bare client object joins as Name, and the site is pumped until it is in.
    FNetTestClient& Join(const FString& Name, const FString& BuildId = "dev", const FString& UniqueId = FString())
    {
        auto Client = std::make_unique<FNetTestClient>();
        Client->Root = NewObject<UObject>(nullptr, FName(Str::Printf("NetTestClient_%d_%d", SiteIndex, NextClient++)));
        Roots.push_back(Client->Root);
        FNetTestClient& Joined = Connect(std::move(Client), Name, BuildId, UniqueId);
        Pump();
        return Joined;
    }

    /// ClientWorld (a client world with its map placed and playing) joins as Name through a
    /// binding of its own. The site is not stepped: the join goes on in the frames that follow,
    /// alongside whatever the test does meanwhile.
    FNetTestClient& JoinWorld(UWorld* ClientWorld, const FString& Name)
    {
        auto Client = std::make_unique<FNetTestClient>();
        Client->Root = ClientWorld;
        Client->World = ClientWorld;
        FNetTestClient& Joined = Connect(std::move(Client), Name, "dev", FString());
        Joined.Binding = std::make_unique<FNetWorldBinding>(ClientWorld, *Joined.Driver);
        return Joined;
    }

    /// Steps every peer Frames times by DeltaSeconds: a peer with a world ticks its world, any
    /// other its driver.
    void Pump(int32 Frames = 4, double DeltaSeconds = 1.0 / 30.0)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            Seconds += DeltaSeconds;
            if (ServerWorld)
            {
                ServerWorld->Tick(LEVELTICK_All, float(DeltaSeconds));
            }
            else
            {
                if (BareHostWorld && bTickBareHostWorld)
                {
                    BareHostWorld->Tick(LEVELTICK_All, float(DeltaSeconds));
                }
                Server->Tick(DeltaSeconds);
            }
            for (auto& Client : Clients)
            {
                if (Client->World)
                {
                    Client->World->Tick(LEVELTICK_All, float(DeltaSeconds));
                }
                else
                {
                    Client->Driver->Tick(DeltaSeconds);
                }
            }
        }
    }

    /// Replicates a server actor at its own update frequency (the bare-driver site's way).
    void Replicate(AActor* Actor)
    {
        FNetObjectParams Params;
        Params.NetUpdateFrequency = Actor->NetUpdateFrequency;
        Server->AddReplicatedObject(Actor, Params);
    }

    /// The client's copy of a server object, or null.
    template <typename T> T* CopyOf(FNetTestClient& Client, const UObject* ServerObject) const
    {
        return Cast<T>(Client.Driver->FindObject(Server->GetNetId(ServerObject)));
    }

    /// The server's transport peer of a client (by player name), or 0.
    FNetPeerId PeerOf(const FString& PlayerName) const
    {
        const uint32 Id = ConnectionIdOf(PlayerName);
        const FNetConnection* Connection = Id ? Server->FindConnection(Id) : nullptr;
        return Connection ? Connection->Peer : 0;
    }

    /// The server's connection id of a client (by player name), or 0.
    uint32 ConnectionIdOf(const FString& PlayerName) const
    {
        for (FNetConnection* Connection : Server->GetConnections())
        {
            if (Connection->PlayerName == PlayerName)
            {
                return Connection->ConnectionId;
            }
        }
        return 0;
    }

private:
    void Listen(UObject* Root, int32 MaxPlayers, FString BuildId)
    {
        ServerRoot = Root;
        SiteIndex = NextSite++;
        auto Transport = std::make_unique<FLoopbackTransport>(Wire);
        ServerTransport = Transport.get();
        FNetDriverSettings Settings;
        Settings.BuildId = std::move(BuildId);
        Settings.MaxPlayers = MaxPlayers;
        Settings.MapUrl = "/Game/Zorvane/Maps/L_Site";
        Settings.HostPlayerName = "Host";
        Settings.HostUniqueNetId = "host-id";
        Settings.StallClock = SiteClock();
        Server = std::make_unique<FNetDriver>(std::move(Transport), ServerRoot, Settings);
        Server->OnLogin = [this](FNetConnection& Connection) { Logins.push_back(Connection.PlayerName); };
        Server->OnLogout = [this](FNetConnection& Connection) { Logouts.push_back(Connection.PlayerName); };
        FString Error;
        Server->Listen(Port, Error);
    }

    // Gives the client its driver over the site's wire and starts joining; the client loads
    // every map it is told at once unless the test turns bLoadMapsAtOnce off.
    FNetTestClient& Connect(TUniquePtr<FNetTestClient> Client, const FString& Name, const FString& BuildId,
                            const FString& UniqueId)
    {
        auto Transport = std::make_unique<FLoopbackTransport>(Wire);
        Client->Transport = Transport.get();
        FNetDriverSettings Settings;
        Settings.BuildId = BuildId;
        Settings.StallClock = SiteClock();
        Client->Driver = std::make_unique<FNetDriver>(std::move(Transport), Client->Root, Settings);
        FNetTestClient* Raw = Client.get();
        if (BareHostWorld && !Client->World)
        {
            Client->Driver->OnSpawnObject = [Raw](UClass* Class, FName ObjectName, const FTransform&, bool) {
                UObject* Object = NewObjectOfClass(Raw->Root, Class, ObjectName);
                if (AActor* Actor = Cast<AActor>(Object))
                {
                    Actor->SetRole(ROLE_SimulatedProxy);
                }
                return Object;
            };
        }
        Client->Driver->OnNetworkFailure = [Raw](ENetworkFailure Failure, const FString& Text) { Raw->Failures.emplace_back(Failure, Text); };
        Client->Driver->OnLoadMap = [Raw](const FString& Map) {
            Raw->MapsLoaded.push_back(Map);
            if (Raw->bLoadMapsAtOnce)
            {
                Raw->Driver->NotifyMapLoaded();
            }
        };
        FString Error;
        Client->Driver->Connect("127.0.0.1", Port, Name, UniqueId, Error);
        Clients.push_back(std::move(Client));
        return *Clients.back();
    }

    /// The site's own seconds, stepped by Pump: the drivers time joiners' stalls on it.
    TFunction<double()> SiteClock()
    {
        return [this]() { return Seconds; };
    }

    double Seconds = 0.0;
    UWorld* BareHostWorld = nullptr;
    bool bTickBareHostWorld = false;
    static inline int32 NextSite = 0;
    int32 SiteIndex = 0;
    int32 NextClient = 0;
    TArray<UObject*> Roots;
};
