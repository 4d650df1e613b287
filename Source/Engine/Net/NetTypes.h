#pragma once
// Shared types of the net layer: the failure kinds raised to the game, the channels, the
// limits every peer enforces on what it receives, and the LogNet category.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogNet, Log, All)

/// Why a connection failed, as the game's session layer hears it.
enum class ENetworkFailure : uint8
{
    ConnectionLost,           ///< an open connection closed from the other side
    ConnectionTimeout,        ///< no answer within the time-out
    OutdatedClient,           ///< the server runs a newer build than this client
    OutdatedServer,           ///< the server runs an older build than this client
    FailureReceived,          ///< the server refused the connection with a reason (the error text)
    PendingConnectionFailure, ///< the connection never opened (bad address, refused at the socket)
    NetDriverListenFailure,   ///< the host could not open its port
    ConnectionDropped,        ///< this side dropped an open connection: more arrived than it could hold
};

/// The failure kind's name ("ConnectionLost"), for log lines.
const char* LexToString(ENetworkFailure Failure);

/// A connection's channel: reliable messages arrive once and in order per connection; unreliable
/// ones may be lost, and arrive in order when they arrive.
enum class ENetChannelType : uint8
{
    Reliable = 0,
    Unreliable = 1,
};

/// Identifies a peer inside one transport; 0 is never a peer.
using FNetPeerId = uint32;

namespace NetLimits
{
/// The UDP port a listen server opens unless its URL names another.
inline constexpr uint16 DefaultPort = 7777;
/// Transport peers a listen server keeps, well beyond the site's players: idle or half-open
/// sockets must not lock real players out, and a player refused for a full site still hears why.
inline constexpr int32 MaxTransportPeers = 32;
/// Transport peers one address may hold at once (a whole crew can join from one machine).
inline constexpr int32 MaxPeersPerAddress = 4;
/// Connections one address may hold before saying hello, and all addresses together: idle or
/// half-open sockets from a few machines cannot fill the transport. An address that holds no
/// connection is always let in while the transport has a slot, and the last
/// SlotsKeptForNewAddresses slots are only for such addresses. The host's own machine (a
/// loopback address) is held to the totals only.
inline constexpr int32 MaxHalfOpenPerAddress = 2;
inline constexpr int32 MaxHalfOpenConnections = 16;
inline constexpr int32 SlotsKeptForNewAddresses = 2;
/// Server: connection requests the transport holds before their handshake finishes (ENet's
/// half-open peers, which the driver never sees), in slots of their own beside MaxTransportPeers:
/// at most MaxHandshakesPerAddress from one address (loopback: the total only), for at most
/// HandshakeSeconds (a real client finishes within a round trip or two; ENet alone would keep
/// such a peer for half a minute). Requests from up to MaxHandshakes / MaxHandshakesPerAddress
/// addresses are all held; beyond that the oldest gives way to the newest, so a flood of
/// requests that never finish keeps the transport's own slots, and a real joiner's request,
/// the newest, its turn.
inline constexpr int32 MaxHandshakes = 16;
inline constexpr int32 MaxHandshakesPerAddress = 2;
inline constexpr double HandshakeSeconds = 3.0;
/// Server: seconds a new connection has to say hello (a client sends it the moment it connects).
inline constexpr double HelloTimeoutSeconds = 5.0;
/// Server: an address whose joins keep timing out (no hello, or the map never loaded) waits
/// before its next join: JoinBackoffSeconds after the first, doubling to MaxJoinBackoffSeconds.
inline constexpr double JoinBackoffSeconds = 5.0;
inline constexpr double MaxJoinBackoffSeconds = 120.0;
/// Transport events the driver handles in one frame; the rest wait in the transport for the
/// next, so a flood costs frames no more than this.
inline constexpr size_t MaxEventsPerTick = 1024;
/// Received messages, and their bytes, the transport holds for one peer before the game reads
/// them; a peer that sends faster than that is disconnected.
inline constexpr size_t MaxQueuedEventsPerPeer = 4096;
inline constexpr size_t MaxQueuedBytesPerPeer = 4 * 256 * 1024;
/// What a client holds from its host, the one peer it hears: a join's burst (the ground's
/// snapshot, several MiB on a dug site) arrives while the joiner's first frames are long, and
/// the host's limit would drop the joiner before its site is built.
inline constexpr size_t MaxQueuedEventsFromHost = 64 * 1024;
inline constexpr size_t MaxQueuedBytesFromHost = 64 * 1024 * 1024;
/// Largest message a peer accepts; anything longer is logged and dropped. Leaves room for a
/// 32 KiB terrain snapshot part and a full frame of terrain ops.
inline constexpr size_t MaxMessageBytes = 256 * 1024;
/// Longest player name kept after control characters are removed (bytes of UTF-8).
inline constexpr size_t MaxPlayerNameBytes = 64;
/// Longest build id or reason text in a handshake.
inline constexpr size_t MaxHandshakeTextBytes = 256;
/// Longest class path, object name or function name in a message.
inline constexpr size_t MaxIdentifierBytes = 512;
/// Most replicated properties or subobjects named in one update.
inline constexpr uint32 MaxEntriesPerUpdate = 4096;
/// Client: replicated values kept waiting for objects the host has not sent yet.
inline constexpr size_t MaxPendingReferences = 4096;
/// Seconds without a word from the peer before a connection is closed as timed out.
inline constexpr double TimeoutSeconds = 20.0;
/// Seconds a client waits for the server's answer to its hello.
inline constexpr double HandshakeTimeoutSeconds = 15.0;
/// A gap between a client's frames longer than this is a hold-up of its own (a renderer
/// starting on a busy machine), which the wait for the server's answer does not count.
inline constexpr double OwnHoldUpSeconds = 5.0;
} // namespace NetLimits
