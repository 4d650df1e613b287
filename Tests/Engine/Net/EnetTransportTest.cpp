// The UDP transport against a raw ENet peer on 127.0.0.1: what a hostile client can make the
// host's transport hold.

#include "Engine/Net/EnetTransport.h"
#include "TestPort.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
/// A bare ENet client, sending whatever a test makes it send.
class FRawEnetClient
{
public:
    FRawEnetClient()
    {
        enet_initialize();
        // No address to listen on, room for one peer, two channels and no bandwidth limits.
        Host = enet_host_create(nullptr, 1, 2, 0, 0);
    }
    // The host has to go before ENet itself is shut down. Host is null when its creation failed.
    ~FRawEnetClient()
    {
        if (Host)
        {
            enet_host_destroy(Host);
        }
        enet_deinitialize();
    }
    // A copy would destroy the same host twice.
    FRawEnetClient(const FRawEnetClient&) = delete;
    FRawEnetClient& operator=(const FRawEnetClient&) = delete;

    // Starts a connection and services the host until the connect event comes, since ENet's
    // handshake only moves on while the host is serviced. Returns false when the time runs out.
    // The tests do not poll the transport meanwhile, so it has to answer on its own.
    bool Connect(uint16 Port, int32 Seconds = 5)
    {
        ENetAddress Address{};
        enet_address_set_host_ip(&Address, "127.0.0.1");
        Address.port = Port;
        Peer = enet_host_connect(Host, &Address, 2, 0);
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
        while (std::chrono::steady_clock::now() < Deadline)
        {
            ENetEvent Event;
            if (enet_host_service(Host, &Event, 5) > 0 && Event.type == ENET_EVENT_TYPE_CONNECT)
            {
                return true;
            }
        }
        return false;
    }

    // Sends one message in which every byte is Fill, so a receiver can tell messages apart by
    // their first byte.
    void Send(uint8 Channel, size_t Bytes, uint8 Fill, uint32 Flags)
    {
        TArray<uint8> Data(Bytes, Fill);
        // ENet copies the bytes here, so Data may go out of scope when the function returns.
        ENetPacket* Packet = enet_packet_create(Data.data(), Data.size(), Flags);
        enet_peer_send(Peer, Channel, Packet);
        // Puts the packet on the wire now instead of at the next service call.
        enet_host_flush(Host);
    }

    // Handles whatever is waiting, without blocking. ENet sends acknowledgements, resends and
    // further fragments from here, so a test must call it regularly to keep the connection moving.
    void Service()
    {
        ENetEvent Event;
        while (enet_host_service(Host, &Event, 0) > 0)
        {
            if (Event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                // A received packet belongs to the caller and would leak if it were not destroyed.
                enet_packet_destroy(Event.packet);
            }
        }
    }

    ENetHost* Host = nullptr;
    ENetPeer* Peer = nullptr;
};

/// Pumps both sides until a message of Fill arrives at the transport (or a few seconds pass).
/// Returns every message received meanwhile.
TArray<FNetTransportEvent> ReceiveUntil(FEnetTransport& Transport, FRawEnetClient& Client, uint8 Fill)
{
    TArray<FNetTransportEvent> Received;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < Deadline)
    {
        // The client is serviced in the same loop because a large or reliable message may need
        // several rounds to get across.
        Client.Service();
        TArray<FNetTransportEvent> Events;
        Transport.Poll(Events);
        for (FNetTransportEvent& Event : Events)
        {
            if (Event.Kind == FNetTransportEvent::EKind::Received)
            {
                // Worked out before the event is moved from, as its bytes are gone afterwards.
                const bool bMarker = !Event.Bytes.empty() && Event.Bytes[0] == Fill;
                Received.push_back(std::move(Event));
                if (bMarker)
                {
                    return Received;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Received;
}
} // namespace

TEST(EnetTransport, PacketsOverTheMessageCapAreNeverReassembled)
{
    FEnetTransport Transport;
    FString Error;
    const uint16 Port = uint16(ZorvTest::TestPort(27791));
    ASSERT_TRUE(Transport.Listen("127.0.0.1", Port, 4, Error)) << Error;
    FRawEnetClient Client;
    ASSERT_TRUE(Client.Connect(Port));

    // A message at the cap still gets through; one a byte over is thrown away by ENet before it
    // is put together, and the peer can go on talking.
    struct FCase
    {
        size_t Bytes;
        uint8 Fill;
        bool bArrives;
    };
    // The refused sizes come first, so the last row also shows that the same connection still
    // carries a full-size message after them.
    const FCase Cases[] = {
        {NetLimits::MaxMessageBytes + 1, 0xAA, false},
        {2 * 1024 * 1024, 0xBB, false},
        {NetLimits::MaxMessageBytes, 0xCC, true},
    };
    for (const FCase& Case : Cases)
    {
        Client.Send(1, Case.Bytes, Case.Fill, ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
        // The small reliable message ends the wait even when the big one never arrives, and its
        // arrival shows that the peer was not dropped.
        Client.Send(0, 8, 0x11, ENET_PACKET_FLAG_RELIABLE);
        const TArray<FNetTransportEvent> Received = ReceiveUntil(Transport, Client, 0x11);
        // Must stop here on an empty list, because back() is read next.
        ASSERT_FALSE(Received.empty()) << Case.Bytes;
        EXPECT_EQ(Received.back().Bytes.size(), 8u);
        bool bBigArrived = false;
        for (const FNetTransportEvent& Event : Received)
        {
            bBigArrived |= !Event.Bytes.empty() && Event.Bytes[0] == Case.Fill;
        }
        EXPECT_EQ(bBigArrived, Case.bArrives) << Case.Bytes;
    }
}

TEST(EnetTransport, OneAddressGetsOnlyAFewPeers)
{
    FEnetTransport Transport;
    FString Error;
    const uint16 Port = uint16(ZorvTest::TestPort(27792));
    // Listens with the full number of peers, so that the limit met below is the one per address.
    ASSERT_TRUE(Transport.Listen("127.0.0.1", Port, NetLimits::MaxTransportPeers, Error)) << Error;
    TArray<TUniquePtr<FRawEnetClient>> Clients;
    for (int32 Index = 0; Index < NetLimits::MaxPeersPerAddress; ++Index)
    {
        // Held by pointer because the client cannot be copied or moved.
        Clients.push_back(std::make_unique<FRawEnetClient>());
        EXPECT_TRUE(Clients.back()->Connect(Port)) << Index;
    }
    // One more from the same address is not answered.
    FRawEnetClient Extra;
    // Failure is expected and uses up the whole wait, hence one second instead of five.
    EXPECT_FALSE(Extra.Connect(Port, 1));
    int32 Connected = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // Keeps polling for half a second instead of stopping at the expected count, so that a
    // connection too many would show up as well.
    while (std::chrono::steady_clock::now() < Deadline)
    {
        for (auto& Client : Clients)
        {
            Client->Service();
        }
        Extra.Service();
        TArray<FNetTransportEvent> Events;
        Transport.Poll(Events);
        for (const FNetTransportEvent& Event : Events)
        {
            Connected += Event.Kind == FNetTransportEvent::EKind::Connected;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(Connected, NetLimits::MaxPeersPerAddress);
}

TEST(EnetTransport, APeerThatOutrunsTheGameIsDisconnected)
{
    FEnetTransport Transport;
    FString Error;
    const uint16 Port = uint16(ZorvTest::TestPort(27793));
    ASSERT_TRUE(Transport.Listen("127.0.0.1", Port, NetLimits::MaxTransportPeers, Error)) << Error;
    FRawEnetClient Client;
    ASSERT_TRUE(Client.Connect(Port));
    // The game reads nothing while the peer sends more messages than the transport holds.
    // Reliable, so that a loaded machine's throttle cannot drop enough of them to stay under.
    const size_t Sent = NetLimits::MaxQueuedEventsPerPeer + 500;
    for (size_t Index = 0; Index < Sent; ++Index)
    {
        Client.Send(1, 16, 0x22, ENET_PACKET_FLAG_RELIABLE);
        // Servicing every 64th message lets ENet take in acknowledgements and gives the transport
        // time to receive during the flood.
        if (Index % 64 == 0)
        {
            Client.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    size_t Received = 0;
    bool bDisconnected = false;
    bool bDroppedHere = false;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!bDisconnected && std::chrono::steady_clock::now() < Deadline)
    {
        // Still needed after the sending loop: reliable messages that have not gone out yet leave
        // only while the client is serviced.
        Client.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        TArray<FNetTransportEvent> Events;
        Transport.Poll(Events);
        for (const FNetTransportEvent& Event : Events)
        {
            Received += Event.Kind == FNetTransportEvent::EKind::Received;
            bDisconnected |= Event.Kind == FNetTransportEvent::EKind::Disconnected;
            bDroppedHere |= Event.Kind == FNetTransportEvent::EKind::Disconnected && Event.bDroppedHere;
        }
    }
    EXPECT_TRUE(bDisconnected);
    EXPECT_TRUE(bDroppedHere); // this side dropped it: the peer never said goodbye
    // An upper bound and not an exact count: what matters is that the game never gets more than
    // the transport may hold for one peer.
    EXPECT_LE(Received, NetLimits::MaxQueuedEventsPerPeer);
}

TEST(EnetTransport, AMessageSentBeforeTheConnectStandsArrivesAfterItWithTheSendersAddress)
{
    const uint16 Port = uint16(ZorvTest::TestPort(27794));
    FEnetTransport Server;
    FString Error;
    ASSERT_TRUE(Server.Listen("127.0.0.1", Port, 8, Error)) << Error;
    FEnetTransport Client;
    const FNetPeerId ToServer = Client.Connect("127.0.0.1", Port, Error);
    // Connect reports failure through the id 0. Any other id can be used for sending at once,
    // before the handshake is done.
    ASSERT_NE(ToServer, 0u) << Error;
    // Sent at once, as a joiner's hello is, long before the connection stands.
    Client.Send(ToServer, ENetChannelType::Reliable, TArray<uint8>{7, 7, 7});
    Client.Flush();
    TArray<FNetTransportEvent> Heard;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Heard is kept across the polls and grows, since the two events may come in different ones.
    while (Heard.size() < 2 && std::chrono::steady_clock::now() < Deadline)
    {
        Server.Poll(Heard);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Exactly two events, with Connected first: the game must know the peer before it gets a
    // message from it.
    ASSERT_EQ(Heard.size(), 2u);
    EXPECT_EQ(Heard[0].Kind, FNetTransportEvent::EKind::Connected);
    EXPECT_EQ(Heard[0].Address, "127.0.0.1");
    EXPECT_EQ(Heard[1].Kind, FNetTransportEvent::EKind::Received);
    EXPECT_EQ(Heard[1].Bytes, (TArray<uint8>{7, 7, 7}));
}

TEST(EnetTransport, AJoinersTransportHoldsItsHostsBurstWhileTheGameIsBusy)
{
    const uint16 Port = uint16(ZorvTest::TestPort(27796));
    FEnetTransport Server;
    FString Error;
    ASSERT_TRUE(Server.Listen("127.0.0.1", Port, 8, Error)) << Error;
    FEnetTransport Client;
    const FNetPeerId ToServer = Client.Connect("127.0.0.1", Port, Error);
    ASSERT_NE(ToServer, 0u) << Error;
    FNetPeerId ToClient = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The server's id for the client is learned only from its Connected event, so nothing can be
    // sent before that has been polled.
    while (ToClient == 0 && std::chrono::steady_clock::now() < Deadline)
    {
        TArray<FNetTransportEvent> Events;
        Server.Poll(Events);
        for (const FNetTransportEvent& Event : Events)
        {
            // Keeps an id already found when other events follow in the same batch.
            ToClient = Event.Kind == FNetTransportEvent::EKind::Connected ? Event.Peer : ToClient;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(ToClient, 0u);
    // A dug site's snapshot: 3 MiB in 32 KiB parts, three times what a host holds for one
    // joiner, sent while the joiner's game reads nothing (it is building its site).
    constexpr size_t Parts = 96;
    for (size_t Part = 0; Part < Parts; ++Part)
    {
        // Each part is filled with its own number; 96 parts fit into a byte without wrapping.
        Server.Send(ToClient, ENetChannelType::Reliable, TArray<uint8>(32 * 1024, uint8(Part)));
    }
    Server.Flush();
    size_t Received = 0;
    bool bDropped = false;
    // The client is not polled during this pause, so its transport has to hold what arrives.
    // Without the pause the loop below would empty the queue as it fills.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto ReadBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Ends early on a drop, since no further parts can come then.
    while (Received < Parts && !bDropped && std::chrono::steady_clock::now() < ReadBy)
    {
        TArray<FNetTransportEvent> Events;
        Client.Poll(Events);
        for (const FNetTransportEvent& Event : Events)
        {
            // Counts only parts of the full 32 KiB, so a cut message would leave the total short.
            Received += Event.Kind == FNetTransportEvent::EKind::Received && Event.Bytes.size() == 32 * 1024 ? 1 : 0;
            // A lost connection can show up as either kind, and both mean that the burst was not
            // held.
            bDropped |= Event.Kind == FNetTransportEvent::EKind::Disconnected || Event.Kind == FNetTransportEvent::EKind::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(bDropped);
    EXPECT_EQ(Received, Parts);
}
