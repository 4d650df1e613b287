#pragma once
// FNetConnection: the server's record of one client (and a client's record of its server):
// where the handshake stands, who the player is, and what this connection has been sent of
// every replicated object (its spawn, and the last value of each replicated property, which is
// how changes are found per connection). Owned by the net driver; game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/LogRateLimit.h"
#include "Engine/Net/NetTypes.h"
#include "Engine/Object/WeakObjectPtr.h"

class UObject;

enum class ENetConnectionState : uint8
{
    AwaitingHello, ///< server: transport connected, no hello yet; client: hello sent, no answer yet
    LoadingMap,    ///< welcomed; the client is loading the server's map
    Open,          ///< logged in: objects replicate and remote calls flow
    Closed,
};

/// What a connection has been sent of one replicated object.
struct FNetObjectShadow
{
    /// Per part (the object, then its replicated subobjects) the wire bytes of each replicated
    /// property as last sent; indexed by replication index.
    TArray<TArray<TArray<uint8>>> PartValues;
    /// The wire bytes of the transform as last sent.
    TArray<uint8> TransformBytes;
    /// A dormant object's last state has gone out on this connection: nothing more is sent.
    bool bDormantSent = false;
};

class FNetConnection
{
public:
    /// The driver's id of this connection (1, 2, ...; never reused in a run).
    uint32 ConnectionId = 0;
    FNetPeerId Peer = 0;
    ENetConnectionState State = ENetConnectionState::AwaitingHello;
    /// The player's name, control characters removed, at most NetLimits::MaxPlayerNameBytes.
    FString PlayerName;
    /// The unique net id the server gave this player.
    FString UniqueNetId;
    FString BuildId;
    /// Options of the player's join URL (after the map), as sent; the game reads them.
    FString Options;
    /// World seconds (driver clock) of the connect and of the last message from the peer.
    double ConnectTime = 0.0;
    double LastReceiveTime = 0.0;
    /// Server: world seconds (driver clock) the connection entered its current stage before
    /// play (the connect, the welcome, a travel); a stage that lasts too long closes it.
    double StageTime = 0.0;
    /// Malformed messages and refused calls from this peer in the window that began at
    /// StrikeWindowStart (driver clock); too many close the connection.
    int32 MalformedCount = 0;
    double StrikeWindowStart = 0.0;
    /// Server: each kind of line about this peer gets a few lines a window (floods of one peer
    /// cost the log no more than that): its dropped messages, its refused calls, and whatever the
    /// bodies of its calls log (a shared budget, as a body may close the connection it runs for).
    FLogRateLimit MalformedLog;
    FLogRateLimit RefusedLog;
    TSharedPtr<FLogRateLimit> CallLog = std::make_shared<FLogRateLimit>(8, 10.0);
    /// Server: the peer's address as the transport saw it ("10.0.0.7"; empty when unknown).
    FString Address;
    /// Server: the client reported its copy of the current map loaded (it logs in once the
    /// host's map is loaded too).
    bool bClientMapLoaded = false;
    /// Server: the player was logged in before (in an earlier map of this run).
    bool bLoggedInBefore = false;
    /// The game's player controller for this connection (set by the game mode's login).
    TWeakObjectPtr<UObject> PlayerController;

    /// Net id -> what this connection holds of that object.
    TSortedMap<uint32, FNetObjectShadow> Shadows;

    bool IsOpen() const { return State == ENetConnectionState::Open; }
};
