#pragma once
// FLoopbackTransport: the in-process transport. Transports that share one FLoopbackNetwork reach
// each other by port number, so a test runs a server and its clients in one process, one frame
// after another, with no sockets and no threads. Messages queued with Send are delivered by
// Flush; the receiver sees them at its next Poll, in order. Unreliable messages can be dropped
// or held back for a few flushes to exercise the paths real networks take.
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Net/NetTransport.h"

class FLoopbackTransport;

/// The shared "wire" of loopback transports. Create one per test and hand it to every transport.
class FLoopbackNetwork
{
public:
    /// Chance (0..1) that an unreliable message is lost, drawn from a stream seeded with Seed.
    float UnreliableDropChance = 0.f;
    /// Flushes an unreliable message waits before it is delivered (0: at once).
    int32 UnreliableDelayFlushes = 0;
    int32 Seed = 1;

private:
    friend class FLoopbackTransport;
    TMap<uint16, FLoopbackTransport*> Listeners;
    TMap<uint32, FLoopbackTransport*> Endpoints;
    uint32 NextEndpoint = 1;
    FRandomStream Random{1};
    bool bRandomSeeded = false;
};

class FLoopbackTransport final : public INetTransport
{
public:
    explicit FLoopbackTransport(TSharedPtr<FLoopbackNetwork> InNetwork);
    ~FLoopbackTransport() override;

    bool Listen(const FString& Address, uint16 Port, int32 MaxPeers, FString& OutError) override;
    FNetPeerId Connect(const FString& Host, uint16 Port, FString& OutError) override;
    void Send(FNetPeerId Peer, ENetChannelType Channel, TArray<uint8> Bytes) override;
    void Flush() override;
    void Disconnect(FNetPeerId Peer) override;
    void Poll(TArray<FNetTransportEvent>& OutEvents, size_t MaxEvents = SIZE_MAX) override;
    void Shutdown() override;

    /// The address a listener sees this transport connect from ("127.0.0.1" unless set), so
    /// tests can play many machines.
    void SetSourceAddress(FString InAddress) { SourceAddress = std::move(InAddress); }

    /// Test use: puts raw bytes into this transport's inbox as if Peer had sent them.
    void InjectReceived(FNetPeerId Peer, ENetChannelType Channel, TArray<uint8> Bytes);

private:
    struct FLink
    {
        uint32 RemoteEndpoint = 0; ///< the other side's endpoint id
        FNetPeerId RemotePeer = 0; ///< the id under which the other side knows us
    };
    struct FPending
    {
        FNetPeerId Peer = 0;
        ENetChannelType Channel = ENetChannelType::Reliable;
        TArray<uint8> Bytes;
        int32 FlushesLeft = 0;
    };

    void Deliver(FNetTransportEvent Event) { Inbox.push_back(std::move(Event)); }
    FNetPeerId AddLink(uint32 RemoteEndpoint, FNetPeerId RemotePeer);
    void DropLink(FNetPeerId Peer, bool bTellOther);

    TSharedPtr<FLoopbackNetwork> Network;
    FString SourceAddress = "127.0.0.1";
    uint32 Endpoint = 0;
    uint16 ListenPort = 0;
    int32 MaxPeers = 0;
    FNetPeerId NextPeer = 1;
    TMap<FNetPeerId, FLink> Links;
    TArray<FPending> Outgoing;
    TArray<FNetTransportEvent> Inbox;
};
