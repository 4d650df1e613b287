/*
 * Drives a host and its clients over a loopback wire in one process and checks what each end sees.
 * The tests follow a session's life: joining and being refused, copying objects and their values,
 * calling functions across the wire, and moving to the next map. A step on one end reaches the
 * other only when the drivers tick, so a test changes something, pumps frames, then reads the
 * other end. Failures, logins and loaded maps are collected in lists, so the checks can count them
 * as well as look at them.
 */
#include "NetTestObjects.h"
#include "NetTestSite.h"

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

namespace
{
// Registers the actor at once, so anything the caller sets afterwards is set on an object the
// driver already knows. Tests that need special values in place before registration create the
// actor by hand instead.
UNetTestActor* SpawnServerActor(FNetTestSite& Site, const FNetObjectParams& Params = {})
{
    UNetTestActor* Actor = NewObject<UNetTestActor>(Site.ServerRoot);
    Site.Server->AddReplicatedObject(Actor, Params);
    return Actor;
}
} // namespace

// --- Handshake ---

TEST(NetHandshake, JoinLogsInAndStripsControlCharacters)
{
    FNetTestSite Site;
    // The hex escape ends at the g, which is no hex digit, so the name holds a bell character and
    // a newline. Both are taken out and the plain space stays, which gives "Digger Dan".
    FNetTestClient& Client = Site.Join("Dig\x07ger\n Dan");
    ASSERT_EQ(Site.Logins.size(), 1u);
    EXPECT_EQ(Site.Logins[0], "Digger Dan");
    EXPECT_TRUE(Client.Failures.empty());
    ASSERT_EQ(Client.MapsLoaded.size(), 1u);
    EXPECT_EQ(Client.MapsLoaded[0], "/Game/Zorvane/Maps/L_Site");
    // Seen from the client, its only connection is the one to the host, so the player name there
    // is the host's.
    EXPECT_EQ(Client.Driver->GetConnections()[0]->PlayerName, "Host");
    // The host counts as a player: one host and one client make 2.
    EXPECT_EQ(Site.Server->GetNumPlayers(), 2);
}

TEST(NetHandshake, UniqueNetIdsStayUniqueAndNoneIsMadeUp)
{
    // An id already on the site (another joiner's, or the host's own) is not given twice: two
    // copies of the game sharing one profile are two players, the later one a numbered copy of
    // the id. A missing one stays missing: the host invents no id, so a player without one is
    // known by name however often they come back.
    FNetTestSite Site(8);
    // The first holder keeps "same-id" as it is. B then gets "same-id.2" and E "same-id.3", while
    // D collides with the host's own id and becomes "host-id.2". C brings no id and keeps an empty
    // one.
    Site.Join("A", "dev", "same-id");
    FNetTestClient& B = Site.Join("B", "dev", "same-id");
    Site.Join("C");
    Site.Join("D", "dev", "host-id");
    Site.Join("E", "dev", "same-id");
    TArray<FString> Ids;
    for (FNetConnection* Connection : Site.Server->GetConnections())
    {
        Ids.push_back(Connection->UniqueNetId);
    }
    // Sorted so the check doesn't depend on the order of the connections. The empty id comes
    // first, and "same-id" comes before its numbered copies because it is their prefix.
    std::sort(Ids.begin(), Ids.end());
    EXPECT_EQ(Ids, (TArray<FString>{"", "host-id.2", "same-id", "same-id.2", "same-id.3"}));
    // The numbered copy is told the id it joins with.
    ASSERT_EQ(B.Driver->GetConnections().size(), 1u);
    EXPECT_EQ(B.Driver->GetConnections()[0]->UniqueNetId, "same-id.2");
}

TEST(NetHandshake, RefusalsCarryKindAndReason)
{
    // One way of being turned away, with the failure kind and a piece of the text the client must
    // get. PlayersBefore leaves out the host.
    struct FCase
    {
        const char* Label;
        const char* ClientBuild;
        int32 PlayersBefore;
        bool bTravelling;
        const char* PreLoginReason;
        ENetworkFailure Kind;
        const char* ReasonPart;
    };
    // The site has 4 slots and the host takes one, so 3 earlier players fill it and the late one
    // is the fifth. An empty PreLoginReason lets the joiner pass that check, so the first three
    // rows are refused for another cause.
    const FCase Cases[] = {
        {"other build", "build-b", 0, false, "", ENetworkFailure::OutdatedClient, "build"},
        {"fifth player", "dev", 3, false, "", ENetworkFailure::FailureReceived, "full"},
        {"travelling host", "dev", 0, true, "", ENetworkFailure::FailureReceived, "changing maps"},
        {"game mode says no", "dev", 0, false, "banned", ENetworkFailure::FailureReceived, "banned"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        FNetTestSite Site(4);
        const FString PreLoginReason = Case.PreLoginReason;
        for (int32 Index = 0; Index < Case.PlayersBefore; ++Index)
        {
            Site.Join(Str::Printf("Crew%d", Index));
        }
        // Set only after the earlier players are in, or a row with a reason would turn them away
        // too. The text is captured by value, so the stored callback doesn't lean on a local of
        // this loop.
        Site.Server->OnPreLogin = [PreLoginReason](const FNetConnection&) { return PreLoginReason; };
        if (Case.bTravelling)
        {
            // EndTravel is not called, so the host is still travelling when the late client asks
            // to join.
            Site.Server->BeginTravel("/Game/Zorvane/Maps/L_Site");
        }
        FNetTestClient& Late = Site.Join("Late", Case.ClientBuild);
        Site.Pump();
        // Exactly one failure: being refused and then losing the connection must not be reported
        // as two events.
        ASSERT_EQ(Late.Failures.size(), 1u);
        EXPECT_EQ(Late.Failures[0].first, Case.Kind);
        // The reason is lowered before the search, so each ReasonPart has to be written in lower
        // case.
        EXPECT_NE(Str::ToLower(Late.Failures[0].second).find(Case.ReasonPart), FString::npos) << Late.Failures[0].second;
        EXPECT_FALSE(Late.Driver->IsConnectedToServer());
        EXPECT_EQ(Site.Server->GetNumPlayers(), 1 + Case.PlayersBefore);
        // A refused client must leave no trace in the logins; only the players who came before it
        // are there.
        EXPECT_EQ(static_cast<int32>(Site.Logins.size()), Case.PlayersBefore);
    }
}

// Connect succeeds even with nobody at the other end, since it only starts the attempt. The
// failure comes through OnNetworkFailure on the first tick, after 0.1 s, long before the wait for
// a silent host measured in the next test runs out.
TEST(NetHandshake, NobodyListeningTimesOut)
{
    TSharedPtr<FLoopbackNetwork> Wire = std::make_shared<FLoopbackNetwork>();
    UObject* Root = NewObject<UObject>(nullptr, FName("NetTestLonelyClient"));
    FNetDriver Client(std::make_unique<FLoopbackTransport>(Wire), Root);
    TArray<ENetworkFailure> Failures;
    Client.OnNetworkFailure = [&](ENetworkFailure Failure, const FString&) { Failures.push_back(Failure); };
    FString Error;
    ASSERT_TRUE(Client.Connect("127.0.0.1", 7777, "Solo", "", Error));
    Client.Tick(0.1);
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_EQ(Failures[0], ENetworkFailure::ConnectionTimeout);
    Root->MarkAsGarbage();
}

// The wait for the host's answer counts only the seconds the client listens: not the time before
// its first frame (its renderer starting on a busy machine), nor a hold-up of its own loop.
TEST(NetHandshake, TheWaitForTheHostsAnswerCountsOnlyWhileTheClientListens)
{
    // One timeline: a gap before the first frame, one second of normal frames, an optional second
    // gap, then ListenSeconds of normal frames.
    struct FCase
    {
        const char* Label;
        bool bHostAnswers;
        double HoldUpBeforeFirstFrame; // seconds between asking and the client's first frame
        double HoldUpMidWait;          // one more frame gap after a second of listening
        double ListenSeconds;          // frames of 1/30 s afterwards
        bool bTimesOut;
    };
    // The fixed second of frames adds to ListenSeconds: 1 + 13 = 14 s is still patient and 1 + 15
    // = 16 s is not, so the limit lies between them. With the 30 s gap left out, row four has
    // listened for 1 + 12 = 13 s. In row five the 4 s gap counts, so 1 + 4 + 11 = 16 s times out.
    const FCase Cases[] = {
        {"three minutes of start-up, then the host answers", true, 180.0, 0.0, 1.0, false},
        {"a host that never answers, 14 s of listening", false, 180.0, 0.0, 13.0, false},
        {"a host that never answers, 16 s of listening", false, 180.0, 0.0, 15.0, true},
        {"a 30 s hold-up while waiting does not count", false, 0.0, 30.0, 12.0, false},
        {"a 4 s gap is no hold-up and counts", false, 0.0, 4.0, 11.0, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        // Time moves only when the test adds to it. Both drivers read this variable by reference
        // through StallClock, so it is declared before them and outlives them.
        double Clock = 0.0;
        FNetDriverSettings Settings;
        Settings.StallClock = [&Clock]() { return Clock; };
        Settings.MapUrl = "/Game/Zorvane/Maps/L_Site";
        TSharedPtr<FLoopbackNetwork> Wire = std::make_shared<FLoopbackNetwork>();
        UObject* ServerRoot = NewObject<UObject>(nullptr, FName("NetTestPatientHost"));
        UObject* ClientRoot = NewObject<UObject>(nullptr, FName("NetTestSlowClient"));
        FString Error;
        FNetDriver Server(std::make_unique<FLoopbackTransport>(Wire), ServerRoot, Settings);
        // The host listens in every row, even when it never answers. The client therefore reaches
        // a real listener that stays silent, which is a different path from having nobody there.
        ASSERT_TRUE(Server.Listen(7777, Error));
        FNetDriver Client(std::make_unique<FLoopbackTransport>(Wire), ClientRoot, Settings);
        TArray<ENetworkFailure> Failures;
        Client.OnNetworkFailure = [&](ENetworkFailure Failure, const FString&) { Failures.push_back(Failure); };
        ASSERT_TRUE(Client.Connect("127.0.0.1", 7777, "Slow", "", Error));
        // The clock moves before the ticks, so a driver that reads it during a tick sees the same
        // step it is handed as Seconds.
        const auto Frame = [&](double Seconds)
        {
            Clock += Seconds;
            // A host that never answers is simply one that is never ticked.
            if (Case.bHostAnswers)
            {
                Server.Tick(Seconds);
            }
            Client.Tick(Seconds);
        };
        // The client's first tick since Connect, carrying the whole start-up gap in one step. For
        // rows without a gap it is a frame of zero seconds.
        Frame(Case.HoldUpBeforeFirstFrame);
        for (int32 Step = 0; Step < 30; ++Step)
        {
            Frame(1.0 / 30.0);
        }
        if (Case.HoldUpMidWait > 0.0)
        {
            Frame(Case.HoldUpMidWait);
        }
        // 13 s becomes 390 frames. Adding up 1/30 s steps is not exact, but the rows stay about a
        // second away from the limit, so rounding can't change a result.
        for (int32 Step = 0; Step < int32(Case.ListenSeconds * 30.0); ++Step)
        {
            Frame(1.0 / 30.0);
        }
        EXPECT_EQ(Failures.size(), Case.bTimesOut ? 1u : 0u);
        if (Case.bTimesOut && !Failures.empty())
        {
            EXPECT_EQ(Failures[0], ENetworkFailure::ConnectionTimeout);
        }
        // Without an answer the client is not connected, even in the rows where it is still
        // waiting and has reported no failure.
        EXPECT_EQ(Client.IsConnectedToServer(), Case.bHostAnswers);
        // Both drivers live until the end of the loop body, so they are shut down before the roots
        // they were given are marked as garbage.
        Client.Shutdown();
        Server.Shutdown();
        ServerRoot->MarkAsGarbage();
        ClientRoot->MarkAsGarbage();
    }
}

TEST(NetHandshake, LeavingLogsOutAndHostClosingIsLost)
{
    FNetTestSite Site;
    FNetTestClient& Leaver = Site.Join("Leaver");
    FNetTestClient& Stayer = Site.Join("Stayer");
    Leaver.Driver->Shutdown();
    Site.Pump();
    ASSERT_EQ(Site.Logouts.size(), 1u);
    EXPECT_EQ(Site.Logouts[0], "Leaver");
    // The host and the player who stayed; the one who left is no longer counted.
    EXPECT_EQ(Site.Server->GetNumPlayers(), 2);

    Site.Server->Shutdown();
    // A single tick of the remaining client is enough for it to notice that the host has gone.
    Stayer.Driver->Tick(0.03);
    ASSERT_EQ(Stayer.Failures.size(), 1u);
    EXPECT_EQ(Stayer.Failures[0].first, ENetworkFailure::ConnectionLost);
}

// A client's transport that, when told to, drops its host itself, as one does when the host's
// messages pile up faster than the game reads them.
class FDroppingTransport final : public INetTransport
{
public:
    // Passes each call on to a loopback transport and adds only the staged drop, so the handshake
    // runs as it would over the plain one.
    explicit FDroppingTransport(TSharedPtr<FLoopbackNetwork> Wire) : Inner(std::move(Wire)) {}
    bool Listen(const FString& Address, uint16 Port, int32 MaxPeers, FString& OutError) override
    {
        return Inner.Listen(Address, Port, MaxPeers, OutError);
    }
    FNetPeerId Connect(const FString& Host, uint16 Port, FString& OutError) override
    {
        // Kept because the staged event must name the peer the driver knows as its host.
        HostPeer = Inner.Connect(Host, Port, OutError);
        return HostPeer;
    }
    void Send(FNetPeerId Peer, ENetChannelType Channel, TArray<uint8> Bytes) override { Inner.Send(Peer, Channel, std::move(Bytes)); }
    void Flush() override { Inner.Flush(); }
    void Disconnect(FNetPeerId Peer) override { Inner.Disconnect(Peer); }
    // Real events come first and the staged drop last, so what had already arrived is still handed
    // over. The drop is added on top of MaxEvents.
    void Poll(TArray<FNetTransportEvent>& OutEvents, size_t MaxEvents = SIZE_MAX) override
    {
        Inner.Poll(OutEvents, MaxEvents);
        // Reads the flag and clears it in one step, so one request gives one event and not one on
        // every poll.
        if (std::exchange(bDropNow, false))
        {
            FNetTransportEvent Event;
            Event.Kind = FNetTransportEvent::EKind::Disconnected;
            Event.Peer = HostPeer;
            // Marks the disconnect as this end's own doing; the test expects ConnectionDropped for
            // it, where a host that shuts down gives ConnectionLost.
            Event.bDroppedHere = true;
            OutEvents.push_back(std::move(Event));
        }
    }
    void Shutdown() override { Inner.Shutdown(); }

    // Set by the test from outside; takes effect at the next Poll.
    bool bDropNow = false;

private:
    FLoopbackTransport Inner;
    FNetPeerId HostPeer = 0;
};

TEST(NetHandshake, AClientThatDropsItsHostItselfSaysSoAndDoesNotBlameTheHost)
{
    TSharedPtr<FLoopbackNetwork> Wire = std::make_shared<FLoopbackNetwork>();
    UObject* ServerRoot = NewObject<UObject>(nullptr, FName("NetTestSteadyHost"));
    UObject* ClientRoot = NewObject<UObject>(nullptr, FName("NetTestSwampedClient"));
    FString Error;
    FNetDriverSettings Settings;
    Settings.MapUrl = "/Game/Zorvane/Maps/L_Site";
    FNetDriver Server(std::make_unique<FLoopbackTransport>(Wire), ServerRoot, Settings);
    ASSERT_TRUE(Server.Listen(7777, Error)) << Error;
    auto Transport = std::make_unique<FDroppingTransport>(Wire);
    // Taken before the move, because the driver owns the transport afterwards. It may be used only
    // while Client is alive.
    FDroppingTransport* ClientTransport = Transport.get();
    FNetDriver Client(std::move(Transport), ClientRoot, Settings);
    TArray<std::pair<ENetworkFailure, FString>> Failures;
    Client.OnNetworkFailure = [&](ENetworkFailure Failure, const FString& Text) { Failures.emplace_back(Failure, Text); };
    ASSERT_TRUE(Client.Connect("127.0.0.1", 7777, "Swamped", "", Error)) << Error;
    // Gives the handshake up to 10 frames and stops as soon as it is done; the check after the
    // loop catches a handshake that never finished.
    for (int32 Frame = 0; Frame < 10 && !Client.IsConnectedToServer(); ++Frame)
    {
        Server.Tick(0.03);
        Client.Tick(0.03);
    }
    ASSERT_TRUE(Client.IsConnectedToServer());
    ClientTransport->bDropNow = true;
    Client.Tick(0.03);
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_EQ(Failures[0].first, ENetworkFailure::ConnectionDropped);
    // The text must not speak of a closed connection, which would put the blame on the host.
    EXPECT_EQ(Failures[0].second.find("closed"), FString::npos) << Failures[0].second;
    EXPECT_NE(Failures[0].second.find("this game dropped the host"), FString::npos) << Failures[0].second;
    EXPECT_FALSE(Client.IsConnectedToServer());
    Client.Shutdown();
    Server.Shutdown();
    ServerRoot->MarkAsGarbage();
    ClientRoot->MarkAsGarbage();
}

// --- Replication ---

TEST(NetReplication, SpawnCarriesValuesAndNotifiesAfterWholeUpdate)
{
    FNetTestSite Site;
    FNetTestClient& Client = Site.Join("Ann");
    // Created by hand so the values are in place before the object is registered, and the first
    // thing the client gets is the full state.
    UNetTestActor* Actor = NewObject<UNetTestActor>(Site.ServerRoot);
    Actor->Health = 50;
    Actor->Label = "A";
    Actor->NotReplicated = 7;
    Actor->Component->Charge = 3;
    Site.Server->AddReplicatedObject(Actor);
    Site.Pump();

    UNetTestActor* Copy = Site.CopyOf<UNetTestActor>(Client, Actor);
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->GetName(), Actor->GetName());
    EXPECT_EQ(Copy->Health, 50);
    EXPECT_EQ(Copy->Label, "A");
    // The host's 7 must not arrive: the copy keeps its own default.
    EXPECT_EQ(Copy->NotReplicated, 0);
    EXPECT_EQ(Copy->Component->Charge, 3);
    // Only values that differ from the freshly made copy notify; the items array did not.
    EXPECT_EQ(Copy->Events, (TArray<FString>{"Health 100->50 label=A", "Label A health=50"}));
    EXPECT_EQ(Copy->Component->Events, (TArray<FString>{"Charge 3"}));

    Copy->Events.clear();
    // Label is assigned before Health, yet Health is notified first below, so the order of
    // assignment plays no part. Plain arrives as well but adds no event.
    Actor->Label = "B";
    Actor->Health = 60;
    Actor->Items = {1, 2, 3};
    Actor->Plain = 2.5f;
    Site.Pump();
    // Property order, each notification seeing the other new values, with the old value.
    EXPECT_EQ(Copy->Events, (TArray<FString>{"Health 50->60 label=B", "Label B health=60", "Items 3"}));
    EXPECT_FLOAT_EQ(Copy->Plain, 2.5f);

    Copy->Events.clear();
    Site.Pump();
    EXPECT_TRUE(Copy->Events.empty()); // nothing changed, nothing sent
}

TEST(NetReplication, ConditionsAndRelevance)
{
    FNetTestSite Site;
    FNetTestClient& Owner = Site.Join("Owner");
    FNetTestClient& Other = Site.Join("Other");
    FNetObjectParams Params;
    Params.OwnerConnectionId = Site.ConnectionIdOf("Owner");
    UNetTestActor* Actor = NewObject<UNetTestActor>(Site.ServerRoot);
    // OwnerSecret and FirstValue are set before registration, so they belong to the first state
    // sent. FirstValue goes out only with that state.
    Actor->OwnerSecret = 42;
    Actor->FirstValue = 5;
    Site.Server->AddReplicatedObject(Actor, Params);
    // Copies the owner too, so the two objects differ only in whether others may see them at all.
    FNetObjectParams Private = Params;
    Private.bOnlyRelevantToOwner = true;
    UNetTestActor* OwnerOnly = SpawnServerActor(Site, Private);
    Site.Pump();

    UNetTestActor* OwnerCopy = Site.CopyOf<UNetTestActor>(Owner, Actor);
    UNetTestActor* OtherCopy = Site.CopyOf<UNetTestActor>(Other, Actor);
    ASSERT_TRUE(OwnerCopy && OtherCopy);
    EXPECT_EQ(OwnerCopy->OwnerSecret, 42);
    // The other client has the object but not this value, so it sees the default. An object
    // relevant only to its owner gives it no copy at all.
    EXPECT_EQ(OtherCopy->OwnerSecret, 0);
    EXPECT_EQ(OwnerCopy->FirstValue, 5);
    EXPECT_EQ(OtherCopy->FirstValue, 5);
    EXPECT_NE(Site.CopyOf<UNetTestActor>(Owner, OwnerOnly), nullptr);
    EXPECT_EQ(Site.CopyOf<UNetTestActor>(Other, OwnerOnly), nullptr);

    Actor->FirstValue = 9;
    Actor->Health = 1;
    Site.Pump();
    // Health was changed together with FirstValue, so its arrival proves an update went out and
    // the old FirstValue below is no matter of timing.
    EXPECT_EQ(OwnerCopy->Health, 1);
    EXPECT_EQ(OwnerCopy->FirstValue, 5); // initial-only: never updated
}

TEST(NetReplication, UpdateFrequencyAndForceNetUpdate)
{
    FNetTestSite Site;
    FNetTestClient& Client = Site.Join("Ann");
    FNetObjectParams Params;
    // Four updates a second, so 1 / 4 s = 250 ms between them.
    Params.NetUpdateFrequency = 4.f;
    UNetTestActor* Actor = SpawnServerActor(Site, Params);
    Site.Pump(2, 0.01);
    UNetTestActor* Copy = Site.CopyOf<UNetTestActor>(Client, Actor);
    ASSERT_NE(Copy, nullptr);

    Actor->Health = 7;
    Site.Pump(3, 0.01); // 30 ms: well inside the 250 ms interval
    EXPECT_EQ(Copy->Health, 100);
    // Sends the waiting change now, without waiting for the interval to end.
    Site.Server->ForceNetUpdate(Actor);
    Site.Pump(2, 0.01);
    EXPECT_EQ(Copy->Health, 7);

    // Forcing works once: the next change waits for the interval again, and 20 ms is not enough.
    Actor->Health = 8;
    Site.Pump(2, 0.01);
    EXPECT_EQ(Copy->Health, 7);
    // Three frames of 0.1 s make 300 ms, past the 250 ms interval.
    Site.Pump(3, 0.1);
    EXPECT_EQ(Copy->Health, 8);
}

TEST(NetReplication, LateJoinerSeesSpawnsAndDestroys)
{
    FNetTestSite Site;
    FNetTestClient& Early = Site.Join("Early");
    UNetTestActor* Kept = SpawnServerActor(Site);
    UNetTestActor* Removed = SpawnServerActor(Site);
    UNetTestActor* Destroyed = SpawnServerActor(Site);
    Site.Pump();
    ASSERT_NE(Site.CopyOf<UNetTestActor>(Early, Removed), nullptr);
    // The ids are read while the objects are still registered; later they are the only way to ask
    // a client about them.
    const uint32 RemovedId = Site.Server->GetNetId(Removed);
    const uint32 DestroyedId = Site.Server->GetNetId(Destroyed);
    // Two ways for an object to go: taken out by a call to the driver, or just marked as garbage
    // without telling it. Both must remove the client's copy.
    Site.Server->RemoveReplicatedObject(Removed);
    Destroyed->MarkAsGarbage();
    Site.Pump();
    EXPECT_EQ(Early.Driver->FindObject(RemovedId), nullptr);
    EXPECT_EQ(Early.Driver->FindObject(DestroyedId), nullptr);

    // Changed before the late client joins, so it has to get the current state and not the one
    // sent at spawn.
    Kept->Label = "still here";
    FNetTestClient& Late = Site.Join("Late");
    Site.Pump();
    UNetTestActor* LateCopy = Site.CopyOf<UNetTestActor>(Late, Kept);
    ASSERT_NE(LateCopy, nullptr);
    EXPECT_EQ(LateCopy->Label, "still here");
    EXPECT_EQ(Late.Driver->FindObject(RemovedId), nullptr);
    EXPECT_EQ(Late.Driver->FindObject(DestroyedId), nullptr);
}

// The host names objects in a value before they reach the client (not relevant there yet) and
// sends that value only once: the client reads it again as each named object arrives, and a
// newer value replaces what was waiting.
TEST(NetReplication, AReferenceToAnObjectNotSentYetResolvesWhenItArrives)
{
    FNetTestSite Site;
    FNetTestClient& Client = Site.Join("Ann");
    UNetTestLink* Link = NewObject<UNetTestLink>(Site.ServerRoot, FName("Link"));
    UNetTestLink* Known = NewObject<UNetTestLink>(Site.ServerRoot, FName("Known"));
    UNetTestLink* Late = NewObject<UNetTestLink>(Site.ServerRoot, FName("Late"));
    UNetTestLink* Later = NewObject<UNetTestLink>(Site.ServerRoot, FName("Later"));
    FNetObjectParams Hidden;
    Hidden.bOnlyRelevantToOwner = true; // no owner: sent to nobody
    Site.Server->AddReplicatedObject(Known);
    Site.Server->AddReplicatedObject(Late, Hidden);
    Site.Server->AddReplicatedObject(Later, Hidden);
    // Both references are set before Link is registered, so its first state already names an
    // object the client can't have yet.
    Link->Partner = Late;
    Link->Crew = {Known, Late};
    Site.Server->AddReplicatedObject(Link);
    Site.Pump(3);
    UNetTestLink* Copy = Site.CopyOf<UNetTestLink>(Client, Link);
    UNetTestLink* KnownCopy = Site.CopyOf<UNetTestLink>(Client, Known);
    ASSERT_NE(Copy, nullptr);
    ASSERT_NE(KnownCopy, nullptr);
    ASSERT_EQ(Site.CopyOf<UNetTestLink>(Client, Late), nullptr);
    // The unresolved entry keeps its place in the array: two elements, with only the known one
    // filled in.
    ASSERT_EQ(Copy->Crew.size(), 2u);
    EXPECT_EQ(Copy->Crew[0].Get(), KnownCopy);

    Copy->Events.clear();
    // Changes the driver's stored settings in place, so the object becomes relevant on the next
    // frames without being registered again.
    Site.Server->FindObjectParams(Late)->bOnlyRelevantToOwner = false;
    Site.Pump(3);
    UNetTestLink* LateCopy = Site.CopyOf<UNetTestLink>(Client, Late);
    ASSERT_NE(LateCopy, nullptr);
    // Host and client objects live in one process, so a reference could wrongly end up at the
    // host's own object. It has to be the client's copy.
    ASSERT_NE(LateCopy, Late);
    EXPECT_EQ(Copy->Partner.Get(), LateCopy);
    ASSERT_EQ(Copy->Crew.size(), 2u);
    EXPECT_EQ(Copy->Crew[0].Get(), KnownCopy);
    EXPECT_EQ(Copy->Crew[1].Get(), LateCopy);
    // Link itself did not change on the host. Its two waiting values were read again when Late
    // arrived, and each notified once.
    EXPECT_EQ(Copy->Events, (TArray<FString>{"Partner Late", "Crew Known Late"}));

    // Waiting for Later, then told Known instead: Later's arrival changes nothing.
    Link->Partner = Later;
    // The client must first receive the reference to Later and start waiting. Without frames
    // between the two assignments, only Known would ever be sent.
    Site.Pump(3);
    Link->Partner = Known;
    Site.Pump(3);
    EXPECT_EQ(Copy->Partner.Get(), KnownCopy);
    Copy->Events.clear();
    Site.Server->FindObjectParams(Later)->bOnlyRelevantToOwner = false;
    Site.Pump(3);
    ASSERT_NE(Site.CopyOf<UNetTestLink>(Client, Later), nullptr);
    EXPECT_EQ(Copy->Partner.Get(), KnownCopy);
    // An event here would mean that the older, replaced value was still waiting and had been
    // applied.
    EXPECT_TRUE(Copy->Events.empty());
}

// --- Remote calls ---

TEST(NetCalls, ServerCallsCheckOwnerAndValidation)
{
    FNetTestSite Site;
    FNetTestClient& Owner = Site.Join("Owner");
    FNetTestClient& Other = Site.Join("Other");
    FNetObjectParams Params;
    Params.OwnerConnectionId = Site.ConnectionIdOf("Owner");
    UNetTestActor* Actor = SpawnServerActor(Site, Params);
    Site.Pump();
    UNetTestActor* OwnerCopy = Site.CopyOf<UNetTestActor>(Owner, Actor);
    UNetTestActor* OtherCopy = Site.CopyOf<UNetTestActor>(Other, Actor);
    ASSERT_TRUE(OwnerCopy && OtherCopy);

    // The full round trip: the owner's copy calls, the host checks and runs it, and the new value
    // comes back by replication.
    OwnerCopy->ServerSetHealth(250);
    Site.Pump();
    EXPECT_EQ(Actor->Health, 250);
    EXPECT_EQ(OwnerCopy->Health, 250);

    OwnerCopy->ServerSetHealth(5000); // fails validation: dropped
    Site.Pump();
    EXPECT_EQ(Actor->Health, 250);

    // Compared with a count taken here, so refusals from earlier in the test can't satisfy the
    // check.
    const uint64 RefusedBefore = Site.Server->GetStats().RefusedCalls;
    OtherCopy->ServerSetHealth(1); // not the owner
    Site.Pump();
    EXPECT_EQ(Actor->Health, 250);
    EXPECT_GT(Site.Server->GetStats().RefusedCalls, RefusedBefore);

    // The component was not registered on its own; the call is accepted through the actor that
    // owns it.
    OwnerCopy->Component->ServerBump(4); // a call on a replicated component
    Site.Pump();
    EXPECT_EQ(Actor->Component->Charge, 4);
    EXPECT_EQ(OwnerCopy->Component->Charge, 4);

    // Runs on the host directly, so the result is checked without pumping.
    Actor->ServerSetHealth(2000); // the host's own call is validated too
    EXPECT_EQ(Actor->Health, 250);
}

TEST(NetCalls, ClientCallsReachOnlyTheOwnerAndMulticastsEveryone)
{
    FNetTestSite Site;
    FNetTestClient& Owner = Site.Join("Owner");
    FNetTestClient& Other = Site.Join("Other");
    FNetObjectParams Params;
    Params.OwnerConnectionId = Site.ConnectionIdOf("Owner");
    UNetTestActor* Actor = SpawnServerActor(Site, Params);
    // Called in the frame of the spawn: the spawn must go first.
    Actor->ClientNote("hello");
    Actor->Component->ClientHint("gear");
    // A multicast also runs on the host itself, which is why the host's actor records the 1 too.
    Actor->MulticastReliable(1);
    Site.Pump();
    UNetTestActor* OwnerCopy = Site.CopyOf<UNetTestActor>(Owner, Actor);
    UNetTestActor* OtherCopy = Site.CopyOf<UNetTestActor>(Other, Actor);
    ASSERT_TRUE(OwnerCopy && OtherCopy);
    EXPECT_EQ(OwnerCopy->Events, (TArray<FString>{"Note hello"}));
    EXPECT_EQ(OwnerCopy->Component->Events, (TArray<FString>{"Hint gear"}));
    // The other client did get the actor, so the empty list means the note was not sent to it and
    // not that the spawn was missing.
    EXPECT_TRUE(OtherCopy->Events.empty());
    EXPECT_EQ(Actor->ReliableSeqs, (TArray<int32>{1}));
    EXPECT_EQ(OwnerCopy->ReliableSeqs, (TArray<int32>{1}));
    EXPECT_EQ(OtherCopy->ReliableSeqs, (TArray<int32>{1}));

    // The host's own object: a client call runs on the host.
    UNetTestActor* HostActor = SpawnServerActor(Site);
    HostActor->ClientNote("local");
    EXPECT_EQ(HostActor->Events, (TArray<FString>{"Note local"}));
}

TEST(NetCalls, ReliableOrderHoldsWhileUnreliableDrops)
{
    FNetTestSite Site;
    // Unreliable messages lose about four in ten and arrive late. Reliable ones must not be
    // touched by either setting.
    Site.Wire->UnreliableDropChance = 0.4f;
    Site.Wire->UnreliableDelayFlushes = 2;
    FNetTestClient& Client = Site.Join("Ann");
    UNetTestActor* Actor = SpawnServerActor(Site);
    Site.Pump();
    UNetTestActor* Copy = Site.CopyOf<UNetTestActor>(Client, Actor);
    ASSERT_NE(Copy, nullptr);

    TArray<int32> Expected;
    int32 Seq = 0;
    for (int32 Frame = 0; Frame < 50; ++Frame)
    {
        for (int32 Call = 0; Call < 40; ++Call)
        {
            Actor->MulticastReliable(Seq);
            Actor->MulticastUnreliable(Seq);
            // The number goes up only after both calls, so each reliable call has an unreliable
            // twin with the same number. 50 frames of 40 calls make 2000 of each.
            Expected.push_back(Seq++);
        }
        Actor->Health = Frame;
        Site.Pump(1);
    }
    // Extra frames without new calls, so delayed messages and the last Health value can still
    // arrive.
    Site.Pump(6);
    EXPECT_EQ(Copy->ReliableSeqs, Expected);
    // The last frame's index: the final state arrives however many messages were lost on the way.
    EXPECT_EQ(Copy->Health, 49);
    // With 2000 sends at this loss, all of them getting through is practically impossible.
    EXPECT_LT(Copy->UnreliableSeqs.size(), Expected.size());
    // Gaps and repeats pass this check. What it rules out is a late message running after a newer
    // one.
    EXPECT_TRUE(std::is_sorted(Copy->UnreliableSeqs.begin(), Copy->UnreliableSeqs.end()));
}

// --- Travel ---

TEST(NetTravel, ClientsFollowTheHostToTheNextMap)
{
    FNetTestSite Site;
    FNetTestClient& Client = Site.Join("Ann");
    UNetTestActor* OldActor = SpawnServerActor(Site);
    Site.Pump();
    // Read before travelling, so the old copy can be looked up by id once the host has moved on.
    const uint32 OldId = Site.Server->GetNetId(OldActor);
    ASSERT_NE(Client.Driver->FindObject(OldId), nullptr);

    // From here the client reports a map as loaded only when the test calls NotifyMapLoaded, which
    // holds open the time between the two ends finishing.
    Client.bLoadMapsAtOnce = false;
    Site.Server->BeginTravel("/Game/Zorvane/Maps/L_Site?listen");
    Site.Pump();
    // One map from joining and one from travelling. The second URL arrives whole, with its option.
    ASSERT_EQ(Client.MapsLoaded.size(), 2u);
    EXPECT_EQ(Client.MapsLoaded[1], "/Game/Zorvane/Maps/L_Site?listen");
    EXPECT_EQ(Client.Driver->FindObject(OldId), nullptr);

    // The host's new map: its objects wait until the client has loaded too.
    UNetTestActor* NewActor = SpawnServerActor(Site);
    Site.Server->EndTravel();
    Site.Pump();
    // The host has finished travelling but the client has not, so the new actor must not reach it
    // yet.
    EXPECT_EQ(Site.CopyOf<UNetTestActor>(Client, NewActor), nullptr);
    Client.Driver->NotifyMapLoaded();
    Site.Pump();
    EXPECT_NE(Site.CopyOf<UNetTestActor>(Client, NewActor), nullptr);
    // The same client logs in twice: once on joining and once more after it has loaded the new
    // map.
    EXPECT_EQ(Site.Logins.size(), 2u);
}
