#pragma once
// A server and its clients in one process over the loopback transport, stepped frame by frame.

#include "Engine/Net/LoopbackTransport.h"
#include "Engine/Net/NetDriver.h"
#include "Engine/Object/Object.h"

#include <memory>

struct FNetTestClient
{
    UObject* Root = nullptr;
    FLoopbackTransport* Transport = nullptr;
    TUniquePtr<FNetDriver> Driver;
    TArray<std::pair<ENetworkFailure, FString>> Failures;
    TArray<FString> MapsLoaded;
    bool bLoadMapsAtOnce = true;
};

class FNetTestSite
{
public:
    static constexpr uint16 Port = 7777;

    TSharedPtr<FLoopbackNetwork> Wire = std::make_shared<FLoopbackNetwork>();
    UObject* ServerRoot = nullptr;
    FLoopbackTransport* ServerTransport = nullptr;
    TUniquePtr<FNetDriver> Server;
    TArray<TUniquePtr<FNetTestClient>> Clients;
    TArray<FString> Logins;
    TArray<FString> Logouts;

    explicit FNetTestSite(int32 MaxPlayers = 4, FString BuildId = "dev")
    {
        ServerRoot = NewObject<UObject>(nullptr, FName(Str::Printf("NetTestServer_%d", NextSite)));
        auto Transport = std::make_unique<FLoopbackTransport>(Wire);
        ServerTransport = Transport.get();
        FNetDriverSettings Settings;
        Settings.BuildId = std::move(BuildId);
        Settings.MaxPlayers = MaxPlayers;
        Settings.MapUrl = "/Game/Zorvane/Maps/L_Site";
        Settings.HostPlayerName = "Host";
        Server = std::make_unique<FNetDriver>(std::move(Transport), ServerRoot, Settings);
        Server->OnLogin = [this](FNetConnection& Connection) { Logins.push_back(Connection.PlayerName); };
        Server->OnLogout = [this](FNetConnection& Connection) { Logouts.push_back(Connection.PlayerName); };
        FString Error;
        Server->Listen(Port, Error);
        ++NextSite;
    }

    ~FNetTestSite()
    {
        Clients.clear();
        Server.reset();
        for (UObject* Root : Roots)
        {
            Root->MarkAsGarbage();
        }
        ServerRoot->MarkAsGarbage();
    }

    FNetTestClient& Join(const FString& Name, const FString& BuildId = "dev", const FString& UniqueId = FString())
    {
        auto Client = std::make_unique<FNetTestClient>();
        Client->Root = NewObject<UObject>(nullptr, FName(Str::Printf("NetTestClient_%d_%d", NextSite, NextClient++)));
        Roots.push_back(Client->Root);
        auto Transport = std::make_unique<FLoopbackTransport>(Wire);
        Client->Transport = Transport.get();
        FNetDriverSettings Settings;
        Settings.BuildId = BuildId;
        Client->Driver = std::make_unique<FNetDriver>(std::move(Transport), Client->Root, Settings);
        FNetTestClient* Raw = Client.get();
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
        Pump();
        return *Clients.back();
    }

    /// Steps every driver Frames times by DeltaSeconds.
    void Pump(int32 Frames = 4, double DeltaSeconds = 1.0 / 30.0)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            Server->Tick(DeltaSeconds);
            for (auto& Client : Clients)
            {
                Client->Driver->Tick(DeltaSeconds);
            }
        }
    }

    /// The client's copy of a server object, or null.
    template <typename T> T* CopyOf(FNetTestClient& Client, const UObject* ServerObject) const
    {
        return Cast<T>(Client.Driver->FindObject(Server->GetNetId(ServerObject)));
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
    static inline int32 NextSite = 0;
    int32 NextClient = 0;
    TArray<UObject*> Roots;
};
