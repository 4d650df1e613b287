#pragma once
// FNetDriver: one end of a networked game. A listen server (Listen) owns the game state: it
// admits players through a handshake, gives every replicated object a net id and sends each
// connection the objects' spawns, property changes and destructions, and routes remote calls.
// A client (Connect) joins a server, builds the objects it is sent and applies their changes,
// calling OnRep notifications in property order once a whole update is applied.
//
// The driver runs over any INetTransport (UDP or the in-process loopback). It reaches the world
// only through its root object (the world: remote calls of every object inside it are routed
// here) and the hooks below, which the world's glue fills (spawning actors, setting roles,
// logging players in through the game mode, loading maps).
//
// Game thread only. Tick it once per frame after the world ticked: it reads what arrived,
// replicates, and flushes what was sent.
//
// The server trusts no client: messages are size-capped and parsed defensively (a malformed,
// oversized or unknown one is logged and dropped; a peer that keeps sending them is dropped),
// a client's server call runs only on an object that client owns, the objects its arguments
// name must be objects that client was sent (or assets the host has loaded), and names from
// outside have their control characters removed.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/LogRateLimit.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Net/NetConnection.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Net/NetTransport.h"
#include "Engine/Net/NetTypes.h"
#include "Engine/Object/ObjectReferenceMap.h"
#include "Engine/Object/WeakObjectPtr.h"

class FArchiveReader;
class FArchiveWriter;
class FProperty;
class UClass;
class UObject;

/// How the server replicates one object. Defaults suit most actors.
struct FNetObjectParams
{
    /// Updates per second at most (the game state uses 4).
    float NetUpdateFrequency = 100.f;
    /// Sent only to the owning connection (player controllers).
    bool bOnlyRelevantToOwner = false;
    /// The connection that owns the object (0: the server's own, no remote owner). Owning
    /// clients may call the object's server calls and get its owner-only properties.
    uint32 OwnerConnectionId = 0;
    /// Where the object stands, sent with its spawn (actors: their transform); kept current by
    /// the world binding.
    FTransform SpawnTransform;
    /// Also send SpawnTransform whenever it changes (actors that replicate movement).
    bool bReplicateTransform = false;
    /// Sent once more to each connection and then no longer, until flushed or cleared.
    bool bDormant = false;
};

struct FNetDriverSettings
{
    /// Must match between server and client (compared in the handshake).
    FString BuildId = "dev";
    /// Players on the site including the host; joins beyond it are refused as full.
    int32 MaxPlayers = 4;
    /// Server: the map URL a joining client is told to load ("/Game/Zorvane/Maps/L_Site").
    FString MapUrl;
    /// Server: the host player's name, told to joining clients.
    FString HostPlayerName;
    /// Server: the host player's own unique net id; a joiner claiming it is not the host.
    FString HostUniqueNetId;
    /// The clock, in seconds, that a joiner's hello and map load are timed on. Empty: the wall
    /// clock, so a host stepping faster than real time (fixed steps, unpaced) never drops a
    /// joiner that is slow only in real seconds. Loopback tests step it with their frames.
    TFunction<double()> StallClock;
};

/// Traffic counters (diagnostics and benchmarks).
struct FNetDriverStats
{
    uint64 BytesSent = 0;
    uint64 MessagesSent = 0;
    uint64 MalformedMessages = 0;
    uint64 RefusedCalls = 0;
};

class FNetDriver final : public INetCallRouter
{
public:
    /// Root: the object (the world) whose objects this driver replicates and routes calls for.
    FNetDriver(TUniquePtr<INetTransport> InTransport, UObject* InRoot, FNetDriverSettings InSettings = {});
    ~FNetDriver() override;
    FNetDriver(const FNetDriver&) = delete;
    FNetDriver& operator=(const FNetDriver&) = delete;

    // --- Hooks the world's glue fills (all optional) ---

    /// Server: may refuse a joining player by returning a reason (the game mode's pre-login).
    TFunction<FString(const FNetConnection&)> OnPreLogin;
    /// Server: a client finished loading the map and is in (the game mode's login; set the
    /// connection's PlayerController and make the objects it owns with this connection's id).
    TFunction<void(FNetConnection&)> OnLogin;
    /// Server: a logged-in client left (the game mode's logout).
    TFunction<void(FNetConnection&)> OnLogout;
    /// Client: the server welcomed us (or travels) and names its map; load it and then call
    /// NotifyMapLoaded. Without a hook the client counts as loaded at once.
    TFunction<void(const FString& MapUrl)> OnLoadMap;
    /// Client: makes the local copy of a replicated object. Without a hook the driver makes a
    /// plain object of the class inside the root. bOwnedByUs tells an autonomous proxy from a
    /// simulated one.
    TFunction<UObject*(UClass* Class, FName Name, const FTransform& Transform, bool bOwnedByUs)> OnSpawnObject;
    /// Client: a spawned copy has its initial property values; runs before their OnRep
    /// notifications (finish a deferred actor spawn here).
    TFunction<void(UObject* Object)> OnObjectReady;
    /// Client: a replicated object moved (objects that replicate their transform).
    TFunction<void(UObject* Object, const FTransform& Transform)> OnTransformUpdate;
    /// Client: the server destroyed a replicated object. Without a hook it is marked as garbage.
    TFunction<void(UObject* Object)> OnDestroyObject;
    /// Both: a connection failed (client: to the server; server: listen failures). The game's
    /// session layer turns it into a sentence.
    TFunction<void(ENetworkFailure Failure, const FString& ErrorText)> OnNetworkFailure;

    // --- Starting and stopping ---

    /// Opens the listen server on Port of Address ("" for every interface).
    bool Listen(uint16 Port, FString& OutError, const FString& Address = FString());
    /// Starts joining Host:Port as PlayerName; the result arrives as a welcome (OnLoadMap) or a
    /// network failure. Options are passed on to the server's game mode.
    bool Connect(const FString& Host, uint16 Port, const FString& PlayerName, const FString& UniqueNetId, FString& OutError,
                 const FString& Options = FString());
    /// Closes every connection cleanly (clients hear a goodbye, not a time-out).
    void Shutdown();

    bool IsServer() const { return bServer; }
    bool IsClient() const { return bClient; }
    /// Client: the server welcomed us and we are in (or loading its map).
    bool IsConnectedToServer() const { return ServerConnection && ServerConnection->State != ENetConnectionState::AwaitingHello && ServerConnection->State != ENetConnectionState::Closed; }

    /// Reads what arrived, replicates (server), flushes. DeltaSeconds: world seconds since the
    /// last tick (the driver's clock for update frequencies and time-outs).
    void Tick(double DeltaSeconds);

    // --- Server: replicated objects ---

    /// Starts replicating Object (and its replicated subobjects); returns its net id.
    uint32 AddReplicatedObject(UObject* Object, const FNetObjectParams& Params = {});
    /// Stops replicating Object; clients that have it destroy their copy.
    void RemoveReplicatedObject(const UObject* Object);
    /// Changes how an already replicated object is sent (owner, frequency, transform).
    FNetObjectParams* FindObjectParams(const UObject* Object);
    /// Sends the object's changes with the next tick whatever its update frequency.
    void ForceNetUpdate(const UObject* Object);
    /// A dormant object starts or stops being dormant; either way its current state goes out
    /// once more to every connection that has a copy.
    void SetDormant(const UObject* Object, bool bDormant);
    /// A dormant object's current state goes out once more to every connection.
    void FlushDormancy(const UObject* Object);
    /// The net id of a replicated object (server) or of a received copy (client); 0 when none.
    uint32 GetNetId(const UObject* Object) const;
    /// The object of a net id, or null.
    UObject* FindObject(uint32 NetId) const;

    // --- Server: travel ---

    /// Tells every client to load MapUrl and refuses new joins until EndTravel. The world's glue
    /// loads the map on the host, re-adds its replicated objects, and calls EndTravel.
    void BeginTravel(const FString& MapUrl);
    void EndTravel();
    bool IsTravelling() const { return bTravelling; }

    /// Client: the map named by OnLoadMap is loaded; the server may now log us in.
    void NotifyMapLoaded();

    // --- Connections ---

    /// Server: the client connections (in connection order). Client: the server connection.
    TArray<FNetConnection*> GetConnections() const;
    FNetConnection* FindConnection(uint32 ConnectionId) const;
    /// Server: closes a client's connection (kick), logging it out.
    void CloseConnection(uint32 ConnectionId, const FString& Reason);
    /// The crew on the site (server): the host, logged-in players and players loading the next
    /// map of a travel. Joiners still loading the map hold no crew slot.
    int32 GetNumPlayers() const;

    const FNetDriverSettings& GetSettings() const { return Settings; }
    /// Moves the driver to another root (the next world after travel): remote calls of that
    /// world's objects go through this driver from now on.
    void SetRoot(UObject* NewRoot);
    /// Server: the map URL joining clients are told to load.
    void SetMapUrl(const FString& MapUrl) { Settings.MapUrl = MapUrl; }
    const FNetDriverStats& GetStats() const { return Stats; }
    INetTransport& GetTransport() { return *Transport; }
    /// Client: the round trip to the host in milliseconds; below 0 when not known.
    float GetServerRoundTripMs() const { return ServerConnection ? Transport->GetRoundTripMs(ServerConnection->Peer) : -1.f; }

    // INetCallRouter
    bool RouteCall(UObject* Object, const FNetFunction& Function, const TArray<uint8>& Arguments) override;
    const IObjectReferenceMap* GetCallReferenceMap() const override { return CallReferences.get(); }

private:
    struct FReplicatedObject
    {
        TWeakObjectPtr<UObject> Object;
        uint32 NetId = 0;
        FNetObjectParams Params;
        double NextUpdateTime = 0.0;
        bool bForceUpdate = true;
    };

    // Messages.
    void HandleEvent(FNetTransportEvent& Event);
    void HandleMessage(FNetConnection& Connection, ENetChannelType Channel, const TArray<uint8>& Bytes);
    bool HandleServerMessage(FNetConnection& Connection, uint8 Type, FArchiveReader& Ar);
    bool HandleClientMessage(FNetConnection& Connection, uint8 Type, FArchiveReader& Ar);
    void SendMessage(FNetConnection& Connection, ENetChannelType Channel, TArray<uint8> Bytes);
    void Malformed(FNetConnection& Connection, const char* What);
    /// Counts and logs (rate-limited) a server call the host refused.
    void RefuseCall(FNetConnection& Connection, const FString& Line);
    /// One more malformed message or refused call; too many in a window close the connection
    /// (Connection is gone then).
    void Strike(FNetConnection& Connection);
    static FString WhoIs(const FNetConnection& Connection);

    // Handshake.
    /// Server: whether a new connection from Address may stay (see NetLimits' half-open caps).
    bool AdmitConnection(const FString& Address) const;
    /// Server: a join from Address timed out; its next joins wait longer.
    void NoteTimedOutJoin(const FString& Address);
    /// Server: seconds Address must still wait before joining again (0: none).
    double JoinBackoffLeft(const FString& Address) const;
    bool ReceiveHello(FNetConnection& Connection, FArchiveReader& Ar);
    /// Server: the net id Connection joins with: Claimed, or the first ".2", ".3"... of it that
    /// neither the host nor another connection holds.
    FString FreeUniqueNetId(const FNetConnection& Connection, const FString& Claimed) const;
    void Refuse(FNetConnection& Connection, ENetworkFailure Kind, const FString& Reason);
    void SendWelcome(FNetConnection& Connection, const FString& MapUrl);
    /// Logs in a joiner that has loaded the map, or refuses it when the crew filled meanwhile.
    void LogInIfRoom(FNetConnection& Connection);
    void LogIn(FNetConnection& Connection);
    void DropConnection(FNetConnection& Connection, bool bTellTransport);
    void RaiseFailure(ENetworkFailure Failure, const FString& ErrorText);

    // Replication (server).
    void ReplicateObjects();
    bool IsRelevant(const FReplicatedObject& Entry, const FNetConnection& Connection) const;
    void SerializeCurrent(UObject* Object, TArray<UObject*>& OutParts, TArray<TArray<TArray<uint8>>>& OutValues) const;
    bool WriteChanges(const FReplicatedObject& Entry, FNetConnection& Connection, const TArray<UObject*>& Parts,
                      const TArray<TArray<TArray<uint8>>>& Values, bool bInitial, FArchiveWriter& Ar);
    void SendSpawn(FReplicatedObject& Entry, FNetConnection& Connection);
    void SendDestroy(uint32 NetId, FNetConnection& Connection);

    // Replication (client).
    bool ReceiveSpawn(FArchiveReader& Ar);
    bool ReceiveUpdate(FArchiveReader& Ar);
    bool ReceiveDestroy(FArchiveReader& Ar);
    bool ApplyProperties(UObject* Object, FArchiveReader& Ar, const TFunction<void()>& BeforeNotify = nullptr);
    /// Forgets what waited for Property of Part and, when its new value (Size bytes at Offset
    /// of Whole) names objects not here yet (Missing), keeps it to be read again.
    void NotePendingReference(UObject* Part, const FProperty* Property, const FArchiveReader& Whole, size_t Offset, size_t Size,
                              TArray<uint32> Missing);
    /// The copy of ArrivedNetId is here: the values that named it are read again, notifying.
    void ResolvePendingReferences(uint32 ArrivedNetId);

    // Remote calls.
    bool ReceiveCall(FNetConnection& Connection, FArchiveReader& Ar);
    void SendCall(FNetConnection& Connection, uint32 NetId, const FString& SubobjectName, const FNetFunction& Function,
                  const TArray<uint8>& Arguments);
    /// The replicated object holding Object (itself or its outer) and the subobject's name.
    bool ResolveCallTarget(UObject* Object, uint32& OutNetId, FString& OutSubobject) const;

    TUniquePtr<INetTransport> Transport;
    /// Writes the object references of calls made here (by net id, or an asset's path).
    TUniquePtr<IObjectReferenceMap> CallReferences;
    /// The same for replicated state: references to replicated objects also carry their path.
    TUniquePtr<IObjectReferenceMap> StateReferences;
    TWeakObjectPtr<UObject> Root;
    const UObject* RootKey = nullptr;
    FNetDriverSettings Settings;
    FNetDriverStats Stats;
    bool bServer = false;
    bool bClient = false;
    bool bTravelling = false;
    bool bShutdown = false;
    double Time = 0.0;
    /// Now on the settings' stall clock.
    double StallNow() const;
    /// Client: how long it has listened for the server's answer to its hello (see Tick).
    double ClientHandshakeWait();
    /// Client: the stall clock at its last frame awaiting the answer; below 0 before the first.
    double ClientLastTick = -1.0;

    // Server.
    /// Per address whose joins timed out: how many in a row, and until when it waits.
    struct FJoinBackoff
    {
        int32 TimedOut = 0;
        double Until = 0.0;
    };
    TMap<FString, FJoinBackoff> JoinBackoffs;
    int32 TransportSlots = 0;
    FLogRateLimit TurnedAwayLog;
    TSortedMap<uint32, TUniquePtr<FNetConnection>> Connections;
    TMap<FNetPeerId, uint32> ConnectionOfPeer;
    uint32 NextConnectionId = 1;
    TSortedMap<uint32, FReplicatedObject> Objects;
    TMap<const UObject*, uint32> NetIdOf;
    uint32 NextNetId = 1;
    TArray<std::pair<uint32, uint32>> ScratchEntries;

    // Client.
    TUniquePtr<FNetConnection> ServerConnection;
    FString PendingPlayerName;
    FString PendingUniqueNetId;
    FString PendingOptions;
    TSortedMap<uint32, TWeakObjectPtr<UObject>> ClientObjects;
    TMap<const UObject*, uint32> ClientNetIdOf;
    /// A replicated value that named objects whose copies had not arrived: the host sends a
    /// value again only when it changes, so it is read again here as each of them arrives.
    struct FPendingReference
    {
        TWeakObjectPtr<UObject> Part;
        const FProperty* Property = nullptr;
        TArray<uint8> Bytes;
        TArray<uint32> Missing;
    };
    TArray<FPendingReference> PendingReferences;
};
