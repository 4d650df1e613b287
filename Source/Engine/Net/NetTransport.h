#pragma once
// INetTransport: moves whole messages between this process and its peers. The net driver talks
// only to this interface, so the same driver runs over UDP (FEnetTransport) and inside one
// process (FLoopbackTransport). A server listens and gets one peer per client; a client connects
// and gets one peer, the server. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Net/NetTypes.h"

#include <cstdint>

/// Something that happened on a transport since the last poll.
struct FNetTransportEvent
{
    enum class EKind : uint8
    {
        Connected,    ///< a peer connected (server: a new client; client: the server answered)
        Disconnected, ///< the connection closed (by the peer, or by this side: see bDroppedHere)
        TimedOut,     ///< a peer stopped answering, or a connect attempt found nobody
        Received,     ///< a message arrived
    };
    EKind Kind = EKind::Received;
    FNetPeerId Peer = 0;
    ENetChannelType Channel = ENetChannelType::Reliable;
    TArray<uint8> Bytes;
    /// Connected: the peer's address (its IP, without the port) when the transport knows it.
    FString Address;
    /// Disconnected: this transport dropped the peer itself, because more arrived from it than
    /// the game had read and this side may hold; the peer never said goodbye.
    bool bDroppedHere = false;
};

class INetTransport
{
public:
    virtual ~INetTransport() = default;

    /// Server: opens Port on Address ("127.0.0.1", or "" for every interface) for up to MaxPeers
    /// clients. False with a reason when the port cannot be opened.
    virtual bool Listen(const FString& Address, uint16 Port, int32 MaxPeers, FString& OutError) = 0;
    /// Client: starts connecting to Host:Port. Returns the server's peer id (the Connected or
    /// TimedOut event follows), or 0 with a reason when the address is unusable.
    virtual FNetPeerId Connect(const FString& Host, uint16 Port, FString& OutError) = 0;
    /// Queues one message for a peer; nothing leaves before Flush. Unknown peers are ignored. A
    /// client may send to the server before the Connected event: the message goes as soon as the
    /// connection stands.
    virtual void Send(FNetPeerId Peer, ENetChannelType Channel, TArray<uint8> Bytes) = 0;
    /// Sends everything queued (the driver calls it once per frame).
    virtual void Flush() = 0;
    /// Closes the connection to a peer after what was queued for it; no event follows for it.
    virtual void Disconnect(FNetPeerId Peer) = 0;
    /// Moves the events that arrived since the last call into OutEvents (appended, in order), at
    /// most MaxEvents of them; the rest stay for the next call.
    virtual void Poll(TArray<FNetTransportEvent>& OutEvents, size_t MaxEvents = SIZE_MAX) = 0;
    /// Closes every connection and the port.
    virtual void Shutdown() = 0;
    /// The smoothed round trip to a connected peer in milliseconds; below 0 when not known.
    virtual float GetRoundTripMs(FNetPeerId Peer) const
    {
        (void)Peer;
        return -1.f;
    }
};
