/*
 * Passes messages between transports in one process by writing straight into each other's inboxes
 * through a shared network object. Connecting stores a link on both sides, each holding the
 * other's endpoint id and the peer id used there. Send only queues; Flush looks up the link and
 * then the endpoint, and appends the message to the receiver's inbox, which Poll empties.
 * Connection and disconnection events skip the queue and land in the inbox at once.
 */
#include "Engine/Net/LoopbackTransport.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>

FLoopbackTransport::FLoopbackTransport(TSharedPtr<FLoopbackNetwork> InNetwork) : Network(std::move(InNetwork))
{
    Endpoint = Network->NextEndpoint++;
    Network->Endpoints[Endpoint] = this;
    // The first transport to join seeds the shared stream, so a Seed set after that has no effect.
    if (!Network->bRandomSeeded)
    {
        Network->Random.Initialize(Network->Seed);
        Network->bRandomSeeded = true;
    }
}

FLoopbackTransport::~FLoopbackTransport()
{
    Shutdown();
    Network->Endpoints.erase(Endpoint);
}

bool FLoopbackTransport::Listen(const FString& Address, uint16 Port, int32 InMaxPeers, FString& OutError)
{
    (void)Address;
    if (Network->Listeners.count(Port))
    {
        OutError = Str::Printf("loopback port %u is already in use", unsigned(Port));
        return false;
    }
    Network->Listeners[Port] = this;
    ListenPort = Port;
    MaxPeers = InMaxPeers;
    return true;
}

// Peer ids are local to each transport. If a client's first connection is a server's second, the
// client calls the link 1 and the server calls it 2, and each side stores the other's number.
FNetPeerId FLoopbackTransport::AddLink(uint32 RemoteEndpoint, FNetPeerId RemotePeer)
{
    const FNetPeerId Peer = NextPeer++;
    Links[Peer] = FLink{RemoteEndpoint, RemotePeer};
    return Peer;
}

FNetPeerId FLoopbackTransport::Connect(const FString& Host, uint16 Port, FString& OutError)
{
    (void)Host;
    auto Found = Network->Listeners.find(Port);
    if (Found == Network->Listeners.end() || Found->second == this)
    {
        // Like a UDP connect to a closed port: the attempt is accepted and then times out.
        const FNetPeerId Peer = NextPeer++;
        FNetTransportEvent Event;
        Event.Kind = FNetTransportEvent::EKind::TimedOut;
        Event.Peer = Peer;
        Deliver(std::move(Event));
        (void)OutError;
        return Peer;
    }
    FLoopbackTransport* Server = Found->second;
    // Links counts every link this server holds, including those it opened itself. With MaxPeers 2
    // and two links, a third attempt times out.
    if (static_cast<int32>(Server->Links.size()) >= Server->MaxPeers)
    {
        // The socket layer has no slot: the attempt goes unanswered.
        const FNetPeerId Peer = NextPeer++;
        FNetTransportEvent Event;
        Event.Kind = FNetTransportEvent::EKind::TimedOut;
        Event.Peer = Peer;
        Deliver(std::move(Event));
        return Peer;
    }
    const FNetPeerId MyPeer = NextPeer++;
    const FNetPeerId ServerPeer = Server->AddLink(Endpoint, MyPeer);
    Links[MyPeer] = FLink{Server->Endpoint, ServerPeer};

    FNetTransportEvent ServerEvent;
    ServerEvent.Kind = FNetTransportEvent::EKind::Connected;
    ServerEvent.Peer = ServerPeer;
    ServerEvent.Address = SourceAddress;
    Server->Deliver(std::move(ServerEvent));
    FNetTransportEvent MyEvent;
    MyEvent.Kind = FNetTransportEvent::EKind::Connected;
    MyEvent.Peer = MyPeer;
    Deliver(std::move(MyEvent));
    return MyPeer;
}

void FLoopbackTransport::Send(FNetPeerId Peer, ENetChannelType Channel, TArray<uint8> Bytes)
{
    if (!Links.count(Peer))
    {
        return;
    }
    FPending Pending;
    Pending.Peer = Peer;
    Pending.Channel = Channel;
    Pending.Bytes = std::move(Bytes);
    if (Channel == ENetChannelType::Unreliable)
    {
        // The chance is tested first, so a network without loss draws nothing from the random
        // stream.
        if (Network->UnreliableDropChance > 0.f && Network->Random.GetFraction() < Network->UnreliableDropChance)
        {
            return;
        }
        Pending.FlushesLeft = Network->UnreliableDelayFlushes;
    }
    Outgoing.push_back(std::move(Pending));
}

// A message with FlushesLeft 2 is held by two flushes and delivered by the third. Held messages
// keep their order among themselves, but later reliable ones can overtake them.
void FLoopbackTransport::Flush()
{
    TArray<FPending> Held;
    for (FPending& Pending : Outgoing)
    {
        if (Pending.FlushesLeft > 0)
        {
            --Pending.FlushesLeft;
            Held.push_back(std::move(Pending));
            continue;
        }
        auto Link = Links.find(Pending.Peer);
        if (Link == Links.end())
        {
            // The link went away after Send accepted the message, so it is discarded.
            continue;
        }
        auto Remote = Network->Endpoints.find(Link->second.RemoteEndpoint);
        if (Remote == Network->Endpoints.end())
        {
            continue;
        }
        FNetTransportEvent Event;
        Event.Kind = FNetTransportEvent::EKind::Received;
        Event.Peer = Link->second.RemotePeer;
        Event.Channel = Pending.Channel;
        Event.Bytes = std::move(Pending.Bytes);
        Remote->second->Deliver(std::move(Event));
    }
    Outgoing = std::move(Held);
}

void FLoopbackTransport::DropLink(FNetPeerId Peer, bool bTellOther)
{
    auto Link = Links.find(Peer);
    if (Link == Links.end())
    {
        return;
    }
    // Copied because erasing the entry invalidates the iterator, and the remote ids are still
    // needed below.
    const FLink Copy = Link->second;
    Links.erase(Link);
    if (!bTellOther)
    {
        return;
    }
    auto Remote = Network->Endpoints.find(Copy.RemoteEndpoint);
    if (Remote != Network->Endpoints.end())
    {
        // The other side's half is removed here too, so it needs no Disconnect of its own; it
        // learns of the loss from the event, queued behind messages already delivered.
        Remote->second->Links.erase(Copy.RemotePeer);
        FNetTransportEvent Event;
        Event.Kind = FNetTransportEvent::EKind::Disconnected;
        Event.Peer = Copy.RemotePeer;
        Remote->second->Deliver(std::move(Event));
    }
}

void FLoopbackTransport::Disconnect(FNetPeerId Peer)
{
    // What was queued for the peer still goes out first, as with a graceful UDP disconnect.
    Flush();
    // Unreliable messages still held back after that flush lose their link here, and a later flush
    // discards them.
    DropLink(Peer, true);
}

void FLoopbackTransport::Poll(TArray<FNetTransportEvent>& OutEvents, size_t MaxEvents)
{
    const size_t Count = std::min(MaxEvents, Inbox.size());
    for (size_t Index = 0; Index < Count; ++Index)
    {
        OutEvents.push_back(std::move(Inbox[Index]));
    }
    // Events beyond MaxEvents stay in order for the next Poll.
    Inbox.erase(Inbox.begin(), Inbox.begin() + static_cast<std::ptrdiff_t>(Count));
}

void FLoopbackTransport::Shutdown()
{
    // The ids are collected first because Disconnect erases from Links, which would break a loop
    // over it.
    TArray<FNetPeerId> Peers;
    for (const auto& Pair : Links)
    {
        Peers.push_back(Pair.first);
    }
    for (FNetPeerId Peer : Peers)
    {
        Disconnect(Peer);
    }
    if (ListenPort != 0)
    {
        auto Found = Network->Listeners.find(ListenPort);
        if (Found != Network->Listeners.end() && Found->second == this)
        {
            Network->Listeners.erase(Found);
        }
        ListenPort = 0;
    }
    Outgoing.clear();
}

// Peer is this transport's own id for the sender. No link is required, and the queue, drop chance
// and delay are bypassed.
void FLoopbackTransport::InjectReceived(FNetPeerId Peer, ENetChannelType Channel, TArray<uint8> Bytes)
{
    FNetTransportEvent Event;
    Event.Kind = FNetTransportEvent::EKind::Received;
    Event.Peer = Peer;
    Event.Channel = Channel;
    Event.Bytes = std::move(Bytes);
    Deliver(std::move(Event));
}
