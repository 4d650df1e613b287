#include "Engine/Net/EnetTransport.h"

#include "Engine/Core/StringUtil.h"

#include <enet/enet.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
std::mutex GEnetInitMutex;
int32 GEnetUsers = 0;

bool AcquireEnet()
{
    std::lock_guard<std::mutex> Lock(GEnetInitMutex);
    if (GEnetUsers == 0 && enet_initialize() != 0)
    {
        return false;
    }
    ++GEnetUsers;
    return true;
}

void ReleaseEnet()
{
    std::lock_guard<std::mutex> Lock(GEnetInitMutex);
    if (--GEnetUsers == 0)
    {
        enet_deinitialize();
    }
}

constexpr size_t ChannelCount = 2;

// ENet would otherwise put together packets of up to 32 MB, and hold as much per peer, before
// the driver's size check ever sees them: a peer never gets to make us hold more than one
// message's worth.
void CapHost(ENetHost* Host)
{
    Host->maximumPacketSize = NetLimits::MaxMessageBytes;
    Host->maximumWaitingData = NetLimits::MaxMessageBytes;
}
} // namespace

struct FEnetTransport::FState
{
    struct FOutgoing
    {
        enum class EKind : uint8 { Message, Disconnect } Kind = EKind::Message;
        FNetPeerId Peer = 0;
        ENetChannelType Channel = ENetChannelType::Reliable;
        TArray<uint8> Bytes;
    };

    bool bEnetAcquired = false;
    /// Connected to a host rather than listening: its one peer may queue the larger backlog.
    bool bHearsItsHost = false;
    ENetHost* Host = nullptr;
    std::thread Thread;
    std::atomic<bool> bStop{false};

    std::mutex Mutex;
    std::condition_variable Wake;
    TArray<FOutgoing> Queued;  // game thread -> service thread, moved over on Flush
    TArray<FOutgoing> Flushed; // waiting for the service thread
    TArray<FNetTransportEvent> Events; // service thread -> game thread
    // Per peer: received messages in Events, and their bytes.
    struct FBacklog
    {
        size_t Events = 0;
        size_t Bytes = 0;
    };
    TMap<FNetPeerId, FBacklog> Backlogs;
    // Per connected peer: ENet's smoothed round trip (ms), copied out by the service thread.
    TMap<FNetPeerId, uint32> RoundTrips;

    // Service thread only.
    TMap<FNetPeerId, ENetPeer*> Peers;
    // A listening host's half-open peers: when each was first seen, and from where.
    struct FHandshake
    {
        double Since = 0.0;
        uint32 From = 0; // the address, network byte order
        uint32 ConnectId = 0; // a slot ENet gave to a new request is a new handshake
    };
    TMap<ENetPeer*, FHandshake> Handshakes;
    int32 HandshakesLetGo = 0;
    double HandshakesLoggedAt = 0.0;
    // Messages to a peer whose connection does not stand yet (a client's hello), sent on connect.
    TMap<FNetPeerId, TArray<FOutgoing>> WaitingForConnect;
    FNetPeerId NextPeer = 1;
    // Game thread reserves ids for connect attempts; the service thread binds them.
    struct FConnectRequest
    {
        FNetPeerId Peer = 0;
        ENetAddress Address{};
    };
    TArray<FConnectRequest> Connects;
    std::atomic<FNetPeerId> NextReservedPeer{1u << 30};

    void Start()
    {
        Thread = std::thread([this] { Run(); });
    }

    void Stop()
    {
        if (Thread.joinable())
        {
            {
                std::lock_guard<std::mutex> Lock(Mutex);
                bStop = true;
            }
            Wake.notify_all();
            Thread.join();
        }
        if (Host)
        {
            // Peers get a moment to hear the goodbye (queued messages first, then the
            // disconnect), so the other side logs a clean leave instead of a time-out.
            for (auto& Pair : Peers)
            {
                enet_peer_disconnect_later(Pair.second, 1);
            }
            for (int32 Round = 0; Round < 100 && AnyPeerConnected(); ++Round)
            {
                ENetEvent Event;
                while (enet_host_service(Host, &Event, 2) > 0)
                {
                    if (Event.type == ENET_EVENT_TYPE_RECEIVE)
                    {
                        enet_packet_destroy(Event.packet);
                    }
                }
            }
            for (size_t Index = 0; Index < Host->peerCount; ++Index)
            {
                if (Host->peers[Index].state != ENET_PEER_STATE_DISCONNECTED)
                {
                    enet_peer_disconnect_now(&Host->peers[Index], 1);
                }
            }
            enet_host_flush(Host);
            enet_host_destroy(Host);
            Host = nullptr;
        }
        Peers.clear();
        WaitingForConnect.clear();
        Handshakes.clear();
        bStop = false;
    }

    bool AnyPeerConnected() const
    {
        for (size_t Index = 0; Index < Host->peerCount; ++Index)
        {
            const ENetPeerState State = Host->peers[Index].state;
            if (State != ENET_PEER_STATE_DISCONNECTED && State != ENET_PEER_STATE_ZOMBIE)
            {
                return true;
            }
        }
        return false;
    }

    void PushEvent(FNetTransportEvent Event)
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        Events.push_back(std::move(Event));
    }

    // Counts a received message of Bytes against its peer's backlog; false when the peer
    // already has as much waiting as it may.
    bool Admit(FNetPeerId Peer, size_t Bytes)
    {
        Bytes = std::min(Bytes, NetLimits::MaxMessageBytes + 1);
        std::lock_guard<std::mutex> Lock(Mutex);
        FBacklog& Backlog = Backlogs[Peer];
        const size_t MaxEvents = bHearsItsHost ? NetLimits::MaxQueuedEventsFromHost : NetLimits::MaxQueuedEventsPerPeer;
        const size_t MaxBytes = bHearsItsHost ? NetLimits::MaxQueuedBytesFromHost : NetLimits::MaxQueuedBytesPerPeer;
        if (Backlog.Events + 1 > MaxEvents || Backlog.Bytes + Bytes > MaxBytes)
        {
            return false;
        }
        ++Backlog.Events;
        Backlog.Bytes += Bytes;
        return true;
    }

    FNetPeerId IdOf(ENetPeer* Peer)
    {
        return static_cast<FNetPeerId>(reinterpret_cast<uintptr_t>(Peer->data));
    }

    void SendQueued()
    {
        TArray<FOutgoing> Work;
        TArray<FConnectRequest> NewConnects;
        {
            std::lock_guard<std::mutex> Lock(Mutex);
            Work.swap(Flushed);
            NewConnects.swap(Connects);
        }
        for (const FConnectRequest& Request : NewConnects)
        {
            ENetPeer* Peer = enet_host_connect(Host, &Request.Address, ChannelCount, 0);
            if (!Peer)
            {
                FNetTransportEvent Event;
                Event.Kind = FNetTransportEvent::EKind::TimedOut;
                Event.Peer = Request.Peer;
                PushEvent(std::move(Event));
                continue;
            }
            Peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(Request.Peer));
            Peers[Request.Peer] = Peer;
        }
        for (FOutgoing& Out : Work)
        {
            auto Found = Peers.find(Out.Peer);
            if (Found == Peers.end())
            {
                continue;
            }
            if (Out.Kind == FOutgoing::EKind::Disconnect)
            {
                enet_peer_disconnect_later(Found->second, 1);
                Found->second->data = nullptr;
                WaitingForConnect.erase(Out.Peer);
                Peers.erase(Found);
                continue;
            }
            if (Found->second->state != ENET_PEER_STATE_CONNECTED)
            {
                WaitingForConnect[Out.Peer].push_back(std::move(Out));
                continue;
            }
            SendNow(Found->second, Out);
        }
        enet_host_flush(Host);
    }

    static void SendNow(ENetPeer* Peer, const FOutgoing& Out)
    {
        const bool bReliable = Out.Channel == ENetChannelType::Reliable;
        ENetPacket* Packet = enet_packet_create(Out.Bytes.data(), Out.Bytes.size(), bReliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (Packet && enet_peer_send(Peer, bReliable ? 0 : 1, Packet) != 0)
        {
            enet_packet_destroy(Packet);
        }
    }

    static FString AddressOf(const ENetPeer* Peer)
    {
        char Text[64] = {};
        return enet_address_get_host_ip(&Peer->address, Text, sizeof(Text)) == 0 ? FString(Text) : FString();
    }

    static double Now()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    static bool IsHandshaking(const ENetPeer& Peer)
    {
        return Peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || Peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
               Peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
    }

    void LetGo(ENetPeer* Peer)
    {
        Handshakes.erase(Peer);
        enet_peer_reset(Peer);
        ++HandshakesLetGo;
    }

    // A listening host's requests that never finish their handshake cost a slot of their own
    // for a few seconds at most, two an address, sixteen in all (see NetLimits::MaxHandshakes).
    void TrimHandshakes()
    {
        const double Time = Now();
        for (size_t Index = 0; Index < Host->peerCount; ++Index)
        {
            ENetPeer* Peer = &Host->peers[Index];
            if (IsHandshaking(*Peer) && Peer->data == nullptr)
            {
                const auto [Entry, bNew] = Handshakes.try_emplace(Peer, FHandshake{Time, Peer->address.host, Peer->connectID});
                if (!bNew && Entry->second.ConnectId != Peer->connectID)
                {
                    Entry->second = FHandshake{Time, Peer->address.host, Peer->connectID};
                }
            }
            else
            {
                Handshakes.erase(Peer);
            }
        }
        TArray<std::pair<double, ENetPeer*>> ByAge;
        TMap<uint32, int32> PerAddress;
        for (const auto& [Peer, Handshake] : Handshakes)
        {
            ByAge.emplace_back(Handshake.Since, Peer);
        }
        std::sort(ByAge.begin(), ByAge.end());
        int32 Kept = 0;
        for (const auto& [Since, Peer] : ByAge)
        {
            const uint32 From = Handshakes[Peer].From;
            const bool bLoopback = (ntohl(From) >> 24) == 127;
            if (Time - Since > NetLimits::HandshakeSeconds || (!bLoopback && ++PerAddress[From] > NetLimits::MaxHandshakesPerAddress))
            {
                LetGo(Peer);
                continue;
            }
            ++Kept;
        }
        // Too many addresses at once: the oldest give way, the newest (a real joiner's) stay.
        for (size_t Index = 0; Kept > NetLimits::MaxHandshakes && Index < ByAge.size(); ++Index)
        {
            if (Handshakes.count(ByAge[Index].second))
            {
                LetGo(ByAge[Index].second);
                --Kept;
            }
        }
        if (HandshakesLetGo > 0 && Time - HandshakesLoggedAt >= 5.0)
        {
            UE_LOG(LogNet, Log, "Let go of %d connection requests that did not finish their handshake (%d waiting)", HandshakesLetGo, Kept);
            HandshakesLetGo = 0;
            HandshakesLoggedAt = Time;
        }
    }

    void Run()
    {
        while (!bStop)
        {
            SendQueued();
            ENetEvent Event;
            // Short waits keep the added latency of a send below a millisecond or two.
            int Result = enet_host_service(Host, &Event, 1);
            while (Result > 0)
            {
                Handle(Event);
                Result = enet_host_service(Host, &Event, 0);
            }
            if (!bHearsItsHost)
            {
                TrimHandshakes();
            }
            std::lock_guard<std::mutex> Lock(Mutex);
            RoundTrips.clear();
            for (const auto& Pair : Peers)
            {
                if (Pair.second->state == ENET_PEER_STATE_CONNECTED)
                {
                    RoundTrips[Pair.first] = Pair.second->roundTripTime;
                }
            }
        }
        SendQueued();
    }

    void Handle(ENetEvent& Event)
    {
        switch (Event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
        {
            FNetPeerId Id = IdOf(Event.peer);
            if (Id == 0)
            {
                Id = NextPeer++;
                Event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(Id));
                Peers[Id] = Event.peer;
            }
            FNetTransportEvent Out;
            Out.Kind = FNetTransportEvent::EKind::Connected;
            Out.Peer = Id;
            Out.Address = AddressOf(Event.peer);
            PushEvent(std::move(Out));
            if (auto Waiting = WaitingForConnect.find(Id); Waiting != WaitingForConnect.end())
            {
                for (const FOutgoing& Message : Waiting->second)
                {
                    SendNow(Event.peer, Message);
                }
                WaitingForConnect.erase(Waiting);
                enet_host_flush(Host);
            }
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
        {
            const FNetPeerId Id = IdOf(Event.peer);
            if (Id != 0 && !Admit(Id, Event.packet->dataLength))
            {
                // The game cannot keep up with this peer: it goes instead of our memory.
                enet_packet_destroy(Event.packet);
                enet_peer_disconnect_now(Event.peer, 0);
                Event.peer->data = nullptr;
                Peers.erase(Id);
                FNetTransportEvent Out;
                Out.Kind = FNetTransportEvent::EKind::Disconnected;
                Out.Peer = Id;
                Out.bDroppedHere = true;
                PushEvent(std::move(Out));
                break;
            }
            if (Id != 0)
            {
                FNetTransportEvent Out;
                Out.Kind = FNetTransportEvent::EKind::Received;
                Out.Peer = Id;
                Out.Channel = Event.channelID == 0 ? ENetChannelType::Reliable : ENetChannelType::Unreliable;
                // Oversized packets are cut to one byte past the limit so the driver's size
                // check still sees them, without copying what an attacker sent.
                const size_t Length = std::min(Event.packet->dataLength, NetLimits::MaxMessageBytes + 1);
                Out.Bytes.assign(Event.packet->data, Event.packet->data + Length);
                PushEvent(std::move(Out));
            }
            enet_packet_destroy(Event.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
        {
            const FNetPeerId Id = IdOf(Event.peer);
            if (Id != 0)
            {
                Peers.erase(Id);
                WaitingForConnect.erase(Id);
                FNetTransportEvent Out;
                // ENet reports a dead peer and a refused attempt as a disconnect with no data;
                // a peer that said goodbye sends data 1.
                Out.Kind = Event.data == 1 ? FNetTransportEvent::EKind::Disconnected : FNetTransportEvent::EKind::TimedOut;
                Out.Peer = Id;
                PushEvent(std::move(Out));
            }
            Event.peer->data = nullptr;
            break;
        }
        default:
            break;
        }
    }
};

FEnetTransport::FEnetTransport() : State(std::make_unique<FState>()) {}

FEnetTransport::~FEnetTransport()
{
    Shutdown();
}

bool FEnetTransport::Listen(const FString& Address, uint16 Port, int32 MaxPeers, FString& OutError)
{
    Shutdown();
    if (!AcquireEnet())
    {
        OutError = "ENet could not be initialised";
        return false;
    }
    State->bEnetAcquired = true;
    ENetAddress EnetAddress{};
    EnetAddress.host = ENET_HOST_ANY;
    if (!Address.empty() && enet_address_set_host_ip(&EnetAddress, Address.c_str()) != 0)
    {
        OutError = Str::Printf("'%s' is not an IPv4 address", Address.c_str());
        return false;
    }
    EnetAddress.port = Port;
    // Requests still in their handshake have slots of their own beside the peers asked for.
    State->Host = enet_host_create(&EnetAddress, static_cast<size_t>(std::max(1, MaxPeers) + NetLimits::MaxHandshakes), ChannelCount, 0, 0);
    if (!State->Host)
    {
        OutError = Str::Printf("could not open UDP port %u", unsigned(Port));
        return false;
    }
    CapHost(State->Host);
    // One machine cannot take every peer: ENet ignores further connect attempts from an address
    // that already holds this many.
    State->Host->duplicatePeers = static_cast<size_t>(NetLimits::MaxPeersPerAddress);
    State->Start();
    return true;
}

FNetPeerId FEnetTransport::Connect(const FString& Host, uint16 Port, FString& OutError)
{
    Shutdown();
    if (!AcquireEnet())
    {
        OutError = "ENet could not be initialised";
        return 0;
    }
    State->bEnetAcquired = true;
    ENetAddress EnetAddress{};
    if (enet_address_set_host_ip(&EnetAddress, Host.c_str()) != 0 && enet_address_set_host(&EnetAddress, Host.c_str()) != 0)
    {
        OutError = Str::Printf("unknown host '%s'", Host.c_str());
        return 0;
    }
    EnetAddress.port = Port;
    State->Host = enet_host_create(nullptr, 1, ChannelCount, 0, 0);
    if (!State->Host)
    {
        OutError = "could not open a UDP socket";
        return 0;
    }
    State->bHearsItsHost = true;
    CapHost(State->Host);
    const FNetPeerId Peer = State->NextReservedPeer++;
    {
        std::lock_guard<std::mutex> Lock(State->Mutex);
        State->Connects.push_back(FState::FConnectRequest{Peer, EnetAddress});
    }
    State->Start();
    return Peer;
}

void FEnetTransport::Send(FNetPeerId Peer, ENetChannelType Channel, TArray<uint8> Bytes)
{
    FState::FOutgoing Out;
    Out.Peer = Peer;
    Out.Channel = Channel;
    Out.Bytes = std::move(Bytes);
    State->Queued.push_back(std::move(Out));
}

void FEnetTransport::Flush()
{
    if (State->Queued.empty())
    {
        return;
    }
    {
        std::lock_guard<std::mutex> Lock(State->Mutex);
        for (FState::FOutgoing& Out : State->Queued)
        {
            State->Flushed.push_back(std::move(Out));
        }
    }
    State->Queued.clear();
    State->Wake.notify_all();
}

void FEnetTransport::Disconnect(FNetPeerId Peer)
{
    FState::FOutgoing Out;
    Out.Kind = FState::FOutgoing::EKind::Disconnect;
    Out.Peer = Peer;
    State->Queued.push_back(std::move(Out));
    Flush();
}

void FEnetTransport::Poll(TArray<FNetTransportEvent>& OutEvents, size_t MaxEvents)
{
    std::lock_guard<std::mutex> Lock(State->Mutex);
    const size_t Count = std::min(MaxEvents, State->Events.size());
    for (size_t Index = 0; Index < Count; ++Index)
    {
        FNetTransportEvent& Event = State->Events[Index];
        if (Event.Kind == FNetTransportEvent::EKind::Received)
        {
            auto Found = State->Backlogs.find(Event.Peer);
            if (Found != State->Backlogs.end())
            {
                Found->second.Events -= std::min<size_t>(Found->second.Events, 1);
                Found->second.Bytes -= std::min(Found->second.Bytes, Event.Bytes.size());
            }
        }
        else if (Event.Kind != FNetTransportEvent::EKind::Connected)
        {
            State->Backlogs.erase(Event.Peer);
        }
        OutEvents.push_back(std::move(Event));
    }
    State->Events.erase(State->Events.begin(), State->Events.begin() + static_cast<std::ptrdiff_t>(Count));
}

void FEnetTransport::Shutdown()
{
    if (State->Host)
    {
        // Say goodbye to every peer and give the packets a moment to leave.
        Flush();
        State->Stop();
    }
    State->Queued.clear();
    State->Flushed.clear();
    State->Events.clear();
    State->Backlogs.clear();
    State->Connects.clear();
    State->bHearsItsHost = false;
    if (State->bEnetAcquired)
    {
        ReleaseEnet();
        State->bEnetAcquired = false;
    }
}

float FEnetTransport::GetRoundTripMs(FNetPeerId Peer) const
{
    std::lock_guard<std::mutex> Lock(State->Mutex);
    const auto Found = State->RoundTrips.find(Peer);
    return Found == State->RoundTrips.end() ? -1.f : float(Found->second);
}
