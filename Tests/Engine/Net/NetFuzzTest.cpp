/*
 * Feeds damaged network messages to a live server and to a live client, and checks that both go on
 * working afterwards. Real messages are taken off the loopback wire as seeds, MakeGarbage derives
 * broken variants from them, and InjectReceived puts those into a transport as if a known peer had
 * sent them. The random seeds are fixed numbers, so a failing run can be repeated with the same
 * bytes. Each test ends with an ordinary exchange, because surviving means still replicating, not
 * merely not crashing.
 */
#include "NetTestObjects.h"
#include "NetTestSite.h"

#include "Engine/Core/RandomStream.h"

#include <gtest/gtest.h>

namespace
{
/// Copies of every message a client sent, as raw material for broken ones.
TArray<TArray<uint8>> CaptureClientMessages(FNetTestSite& Site, UNetTestActor* Actor, FNetTestClient& Client)
{
    // Call this only once the actor has replicated to the client, since the calls are made on the
    // client's own copy.
    TArray<TArray<uint8>> Messages;
    // The loopback wire hands the server what the client sent; read it from the server's inbox
    // by sending while the server does not poll.
    UNetTestActor* Copy = Site.CopyOf<UNetTestActor>(Client, Actor);
    Copy->ServerSetHealth(321);
    Copy->Component->ServerBump(2);
    // Only the client driver ticks here. A full Site.Pump() would let the server driver take the
    // messages before the Poll below could copy them.
    Client.Driver->Tick(0.0);
    TArray<FNetTransportEvent> Events;
    Site.ServerTransport->Poll(Events);
    for (FNetTransportEvent& Event : Events)
    {
        if (Event.Kind == FNetTransportEvent::EKind::Received)
        {
            Messages.push_back(Event.Bytes);
        }
    }
    // A hello and a ready, as a fresh client writes them.
    TArray<uint8> Hello = {1, 'Z', 'N', 'E', 'T', 1, 0, 3, 0, 0, 0, 'd', 'e', 'v', 1, 0, 0, 0, 'x', 0, 0, 0, 0, 0, 0, 0, 0};
    Messages.push_back(Hello);
    Messages.push_back({4});
    return Messages;
}

// Seeds must hold no empty message, because the bit flips index into a byte of each. A seed of n
// bytes gives n truncations and 64 flipped copies, so the one-byte {4} adds 65 entries. The 500
// random messages and three oversized cases follow once, whatever the seeds.
TArray<TArray<uint8>> MakeGarbage(const TArray<TArray<uint8>>& Seeds, int32 Seed)
{
    TArray<TArray<uint8>> Out;
    FRandomStream Random(Seed);
    for (const TArray<uint8>& Message : Seeds)
    {
        // Stops short of the full size, so each entry lacks at least its last byte; length 0 gives
        // an empty message.
        for (size_t Length = 0; Length < Message.size(); ++Length)
        {
            Out.push_back(TArray<uint8>(Message.begin(), Message.begin() + Length));
        }
        for (int32 Flip = 0; Flip < 64; ++Flip)
        {
            TArray<uint8> Broken = Message;
            // Flips exactly one bit of one byte, which keeps the length right and leaves the rest
            // of the message believable.
            Broken[static_cast<size_t>(Random.RandHelper(static_cast<int32>(Broken.size())))] ^= static_cast<uint8>(1u << Random.RandHelper(8));
            Out.push_back(std::move(Broken));
        }
    }
    const uint8 Types[] = {1, 2, 3, 4, 10, 11, 12, 20, 30, 99};
    for (int32 Index = 0; Index < 500; ++Index)
    {
        // The length can be 0, hence the check before the first byte is overwritten.
        TArray<uint8> Bytes(static_cast<size_t>(Random.RandHelper(200)));
        for (uint8& Byte : Bytes)
        {
            Byte = static_cast<uint8>(Random.GetUnsignedInt());
        }
        if (!Bytes.empty())
        {
            // A listed first byte steers the random rest towards different message handlers. The
            // 10 has to match the number of entries in Types.
            Bytes[0] = Types[Random.RandHelper(10)];
        }
        Out.push_back(std::move(Bytes));
    }
    // Lengths that claim far more than is there.
    Out.push_back({20, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    Out.push_back({11, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    // One byte over the limit, the smallest size that must be refused for its length alone.
    Out.push_back(TArray<uint8>(NetLimits::MaxMessageBytes + 1, 20));
    return Out;
}

} // namespace

TEST(NetFuzz, ServerSurvivesBrokenMessagesAndKeepsServingTheCrew)
{
    FNetTestSite Site;
    // Good is used again after all the waves, so the reference from Join has to stay valid while
    // more clients join.
    FNetTestClient& Good = Site.Join("Good");
    FNetTestClient& Attacker = Site.Join("Attacker");
    FNetObjectParams Params;
    // Each actor belongs to a different connection, so the seeds come from calls the sender was
    // entitled to make.
    Params.OwnerConnectionId = Site.ConnectionIdOf("Attacker");
    UNetTestActor* AttackerActor = NewObject<UNetTestActor>(Site.ServerRoot);
    Site.Server->AddReplicatedObject(AttackerActor, Params);
    Params.OwnerConnectionId = Site.ConnectionIdOf("Good");
    UNetTestActor* GoodActor = NewObject<UNetTestActor>(Site.ServerRoot);
    Site.Server->AddReplicatedObject(GoodActor, Params);
    Site.Pump();

    const TArray<TArray<uint8>> Seeds = CaptureClientMessages(Site, AttackerActor, Attacker);
    ASSERT_GE(Seeds.size(), 4u);
    const TArray<TArray<uint8>> Garbage = MakeGarbage(Seeds, 7);
    // In rounds: a peer that sends too much garbage is dropped, so fresh ones take over, some
    // logged in and some still in the handshake.
    constexpr size_t Round = 40;
    // Wave 0 takes entries 0 to 39, wave 1 takes 40 to 79, and so on; the last wave may be
    // shorter. Even waves log in and odd ones stay in the handshake.
    for (size_t First = 0, Wave = 0; First < Garbage.size(); First += Round, ++Wave)
    {
        FNetPeerId Peer = 0;
        FNetTestClient* Joined = nullptr;
        // Declared outside the branch so the connection outlives it; inside, the transport would
        // be destroyed before its garbage was injected.
        TUniquePtr<FLoopbackTransport> Raw;
        if (Wave % 2 == 0)
        {
            Joined = &Site.Join(Str::Printf("Wave%zu", Wave));
            Peer = Site.PeerOf(Str::Printf("Wave%zu", Wave));
        }
        else
        {
            // Connected at the socket level, never said hello.
            Raw = std::make_unique<FLoopbackTransport>(Site.Wire);
            FString Error;
            Raw->Connect("127.0.0.1", FNetTestSite::Port, Error);
            Site.Pump(1);
            for (FNetConnection* Connection : Site.Server->GetConnections())
            {
                // The highest id is taken for the newest connection, which relies on peer ids
                // growing. The Pump(1) above gives the server a chance to list the connection
                // first.
                Peer = std::max(Peer, Connection->Peer);
            }
        }
        ASSERT_NE(Peer, 0u);
        for (size_t Index = First; Index < std::min(Garbage.size(), First + Round); ++Index)
        {
            // Indexes 0, 3, 6 and so on go in as unreliable, the other two thirds as reliable.
            Site.ServerTransport->InjectReceived(Peer, Index % 3 ? ENetChannelType::Reliable : ENetChannelType::Unreliable, Garbage[Index]);
        }
        Site.Pump(1);
        if (Joined)
        {
            Joined->Driver->Shutdown();
        }
        if (Raw)
        {
            Raw->Shutdown();
        }
        // Lets the server notice the departure before the next wave connects.
        Site.Pump(1);
    }
    Site.Pump();

    // Guards against an empty success: if no garbage had been counted as malformed, the other
    // checks would prove little.
    EXPECT_GT(Site.Server->GetStats().MalformedMessages, 0u);
    EXPECT_LE(GoodActor->Health, 1000);
    // The crew carries on.
    UNetTestActor* GoodCopy = Site.CopyOf<UNetTestActor>(Good, GoodActor);
    ASSERT_NE(GoodCopy, nullptr);
    // The call tests client to server and the label tests server to client, so both directions
    // must still work.
    GoodCopy->ServerSetHealth(77);
    GoodActor->Label = "after";
    Site.Pump();
    EXPECT_EQ(GoodActor->Health, 77);
    EXPECT_EQ(GoodCopy->Label, "after");
    EXPECT_TRUE(Good.Failures.empty());
}

TEST(NetFuzz, ClientSurvivesBrokenMessagesFromTheHost)
{
    FNetTestSite Site;
    FNetTestClient& Client = Site.Join("Ann");
    UNetTestActor* Actor = NewObject<UNetTestActor>(Site.ServerRoot);
    Actor->Label = "before";
    Site.Server->AddReplicatedObject(Actor);
    Site.Pump();
    UNetTestActor* Copy = Site.CopyOf<UNetTestActor>(Client, Actor);
    ASSERT_NE(Copy, nullptr);

    // Real host messages to break: an update and a call.
    Actor->Label = "changed";
    Actor->Items = {4, 5, 6};
    Actor->MulticastReliable(9);
    // Ticks the server alone, so the messages wait in the client's transport for the test to poll
    // instead of reaching the client driver.
    Site.Server->Tick(0.1);
    TArray<FNetTransportEvent> Events;
    Client.Transport->Poll(Events);
    TArray<TArray<uint8>> Seeds;
    for (FNetTransportEvent& Event : Events)
    {
        Seeds.push_back(Event.Bytes);
    }
    ASSERT_FALSE(Seeds.empty());
    const FString LabelBefore = Copy->Label;
    const FNetPeerId ServerPeer = Client.Driver->GetConnections()[0]->Peer;
    // Only the first captured message is used as a seed. The returned list lives for the whole
    // loop, so its entries can be moved out.
    for (TArray<uint8>& Bytes : MakeGarbage({Seeds[0]}, 11))
    {
        Client.Transport->InjectReceived(ServerPeer, ENetChannelType::Reliable, std::move(Bytes));
    }
    Client.Driver->Tick(0.03);
    // Broken updates never apply half: the label is either untouched or fully replaced.
    EXPECT_TRUE(Copy->Label == LabelBefore || Copy->Label == "changed") << Copy->Label;
    // A value not used before, so the copy can only show it if a new update arrives and is applied
    // after the garbage.
    Actor->Label = "later";
    Site.Pump();
    EXPECT_EQ(Copy->Label, "later");
}
