// The host under careless and hostile clients: what a client can make the host keep, and how
// long a joiner that never finishes can hold a slot.

#include "NetTestObjects.h"
#include "NetTestSite.h"

#include "Engine/Object/Archive.h"

#include <gtest/gtest.h>

namespace
{
/// A server call as a client writes it: net id, subobject, function name, arguments.
TArray<uint8> CallMessage(uint32 NetId, const FString& Subobject, const FString& Function, const TArray<uint8>& Arguments = {})
{
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    Ar.Write<uint8>(20);
    Ar.Write<uint32>(NetId);
    Ar.WriteString(Subobject);
    Ar.WriteString(Function);
    for (uint8 Byte : Arguments)
    {
        Ar.Write<uint8>(Byte);
    }
    return Bytes;
}

} // namespace

TEST(NetAbuse, UnknownFunctionNamesAreNotKept)
{
    FNetTestSite Site;
    FNetTestClient& Attacker = Site.Join("Attacker");
    (void)Attacker;
    FNetObjectParams Params;
    Params.OwnerConnectionId = Site.ConnectionIdOf("Attacker");
    UNetTestActor* Actor = NewObject<UNetTestActor>(Site.ServerRoot);
    const uint32 NetId = Site.Server->AddReplicatedObject(Actor, Params);
    Site.Pump();
    const FNetPeerId Peer = Site.PeerOf("Attacker");
    ASSERT_NE(Peer, 0u);

    // Names no class has, on the object and on a subobject the object has not.
    const FString Names[] = {"ZorvNetAbuse_NoSuchCall_1", "ZorvNetAbuse_NoSuchCall_2"};
    const FString Subobjects[] = {"", "ZorvNetAbuse_NoSuchPart"};
    for (const FString& Name : Names)
    {
        for (const FString& Subobject : Subobjects)
        {
            Site.ServerTransport->InjectReceived(Peer, ENetChannelType::Reliable, CallMessage(NetId, Subobject, Name));
        }
    }
    Site.Pump(1);
    for (const FString& Name : Names)
    {
        EXPECT_TRUE(FName::Find(Name).IsNone()) << Name;
    }
    EXPECT_TRUE(FName::Find("ZorvNetAbuse_NoSuchPart").IsNone());
    EXPECT_EQ(Site.Server->GetStats().MalformedMessages, 4u);
}

namespace
{
/// A client that is welcomed and never reports its map loaded.
struct FStalledJoiner
{
    UObject* Root = nullptr;
    TUniquePtr<FNetDriver> Driver;
    bool bWelcomed = false;
};

TUniquePtr<FStalledJoiner> JoinAndStall(FNetTestSite& Site, const FString& Name)
{
    auto Joiner = std::make_unique<FStalledJoiner>();
    Joiner->Root = NewObject<UObject>(nullptr, FName(Str::Printf("NetAbuseStalled_%s", Name.c_str())));
    Joiner->Driver = std::make_unique<FNetDriver>(std::make_unique<FLoopbackTransport>(Site.Wire), Joiner->Root);
    FStalledJoiner* Raw = Joiner.get();
    Joiner->Driver->OnLoadMap = [Raw](const FString&) { Raw->bWelcomed = true; };
    FString Error;
    Joiner->Driver->Connect("127.0.0.1", FNetTestSite::Port, Name, FString(), Error);
    for (int32 Frame = 0; Frame < 4; ++Frame)
    {
        Joiner->Driver->Tick(1.0 / 30.0);
        Site.Pump(1);
    }
    return Joiner;
}
} // namespace

TEST(NetAbuse, StalledJoinersDoNotHoldSlots)
{
    FNetTestSite Site(4);
    TArray<TUniquePtr<FStalledJoiner>> Stalled;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        Stalled.push_back(JoinAndStall(Site, Str::Printf("Stalled%d", Index)));
        ASSERT_TRUE(Stalled.back()->bWelcomed);
    }
    EXPECT_EQ(Site.Server->GetNumPlayers(), 4);
    FNetTestClient& Early = Site.Join("Early");
    ASSERT_EQ(Early.Failures.size(), 1u);
    EXPECT_EQ(Early.Failures[0].second, "Server full (4/4).");
    // One connected at the socket and never said hello.
    FLoopbackTransport Silent(Site.Wire);
    FString Error;
    Silent.Connect("127.0.0.1", FNetTestSite::Port, Error);
    Site.Pump(1);
    EXPECT_EQ(Site.Server->GetConnections().size(), 4u);

    // Past the time-out every stalled stage is closed, and a real player gets in.
    Site.Pump(22, 1.0);
    EXPECT_EQ(Site.Server->GetNumPlayers(), 1);
    EXPECT_EQ(Site.Server->GetConnections().size(), 0u);
    FNetTestClient& Late = Site.Join("Late");
    EXPECT_TRUE(Late.Failures.empty());
    EXPECT_EQ(Site.Logins.size(), 1u);
    for (auto& Joiner : Stalled)
    {
        Joiner->Driver.reset();
        Joiner->Root->MarkAsGarbage();
    }
}

TEST(NetAbuse, AHostSteppingFasterThanRealTimeKeepsASlowJoiner)
{
    // A host as the game makes it: stalls timed on the wall clock, not on its own steps.
    TSharedPtr<FLoopbackNetwork> Wire = std::make_shared<FLoopbackNetwork>();
    UObject* HostRoot = NewObject<UObject>(nullptr, "NetAbuseFastHost");
    UObject* JoinerRoot = NewObject<UObject>(nullptr, "NetAbuseSlowJoiner");
    FNetDriverSettings Settings;
    Settings.MapUrl = "/Game/Zorvane/Maps/L_Site";
    {
        FNetDriver Host(std::make_unique<FLoopbackTransport>(Wire), HostRoot, Settings);
        FString Error;
        ASSERT_TRUE(Host.Listen(FNetTestSite::Port, Error)) << Error;
        FNetDriver Joiner(std::make_unique<FLoopbackTransport>(Wire), JoinerRoot);
        bool bWelcomed = false;
        Joiner.OnLoadMap = [&bWelcomed](const FString&) { bWelcomed = true; };
        ASSERT_TRUE(Joiner.Connect("127.0.0.1", FNetTestSite::Port, "Slow", FString(), Error)) << Error;
        // 30 s of fixed steps, run in a small part of one real second, while the joiner loads.
        for (int32 Frame = 0; Frame < 900; ++Frame)
        {
            Host.Tick(1.0 / 30.0);
            Joiner.Tick(1.0 / 30.0);
        }
        EXPECT_TRUE(bWelcomed);
        EXPECT_EQ(Host.GetConnections().size(), 1u);
        EXPECT_TRUE(Joiner.IsConnectedToServer());
    }
    HostRoot->MarkAsGarbage();
    JoinerRoot->MarkAsGarbage();
}

TEST(NetAbuse, IdleSocketsDoNotLockPlayersOut)
{
    FNetTestSite Site(4);
    // More idle sockets than the site has player slots.
    TArray<TUniquePtr<FLoopbackTransport>> Idle;
    for (int32 Index = 0; Index < 6; ++Index)
    {
        Idle.push_back(std::make_unique<FLoopbackTransport>(Site.Wire));
        FString Error;
        Idle.back()->Connect("127.0.0.1", FNetTestSite::Port, Error);
    }
    Site.Pump(1);
    EXPECT_EQ(Site.Server->GetConnections().size(), 6u);

    for (const char* Name : {"Ada", "Bo", "Cy"})
    {
        FNetTestClient& Player = Site.Join(Name);
        EXPECT_TRUE(Player.Failures.empty()) << Name;
    }
    EXPECT_EQ(Site.Logins.size(), 3u);
    // The site is full: the next real player hears so.
    FNetTestClient& Late = Site.Join("Dee");
    ASSERT_EQ(Late.Failures.size(), 1u);
    EXPECT_EQ(Late.Failures[0].first, ENetworkFailure::FailureReceived);
    EXPECT_EQ(Late.Failures[0].second, "Server full (4/4).");
}

namespace
{
/// Counts the LogNet warnings written while it is attached.
class FWarningCounter final : public FOutputDevice
{
public:
    FWarningCounter() { FLog::AddOutputDevice(this); }
    ~FWarningCounter() override { FLog::RemoveOutputDevice(this); }
    FWarningCounter(const FWarningCounter&) = delete;
    FWarningCounter& operator=(const FWarningCounter&) = delete;
    void Serialize(const FLogLine& Line) override
    {
        if (Line.Category == &LogNet && Line.Verbosity == ELogVerbosity::Warning)
        {
            ++Warnings;
        }
    }
    int32 Warnings = 0;
};
} // namespace

TEST(NetAbuse, AFloodOfRefusedCallsIsQuietAndClosesTheAbuser)
{
    FNetTestSite Site;
    FNetTestClient& Good = Site.Join("Good");
    Site.Join("Abuser");
    FNetObjectParams Params;
    Params.OwnerConnectionId = Site.ConnectionIdOf("Good");
    UNetTestActor* GoodActor = NewObject<UNetTestActor>(Site.ServerRoot);
    const uint32 GoodId = Site.Server->AddReplicatedObject(GoodActor, Params);
    Params.OwnerConnectionId = Site.ConnectionIdOf("Abuser");
    UNetTestActor* AbuserActor = NewObject<UNetTestActor>(Site.ServerRoot);
    const uint32 AbuserId = Site.Server->AddReplicatedObject(AbuserActor, Params);
    Site.Pump();
    const FNetPeerId Peer = Site.PeerOf("Abuser");
    ASSERT_NE(Peer, 0u);

    // Two kinds of refusal: a call on an object the abuser does not own, and arguments that
    // fail validation on its own.
    TArray<uint8> BadHealth;
    {
        FArchiveWriter Ar(BadHealth);
        Ar.Write<int32>(5000);
    }
    FWarningCounter Counter;
    for (int32 Index = 0; Index < 2000; ++Index)
    {
        Site.ServerTransport->InjectReceived(Peer, ENetChannelType::Reliable,
                                             Index % 2 ? CallMessage(GoodId, "", "ServerSetHealth", BadHealth)
                                                       : CallMessage(AbuserId, "", "ServerSetHealth", BadHealth));
    }
    Site.Pump(2);
    EXPECT_EQ(GoodActor->Health, 100);
    EXPECT_EQ(AbuserActor->Health, 100);
    EXPECT_EQ(Site.ConnectionIdOf("Abuser"), 0u) << "the abuser is closed";
    EXPECT_LE(Counter.Warnings, 12);
    EXPECT_LE(Site.Server->GetStats().RefusedCalls, 60u);

    // The good player is unharmed, and an occasional refusal over a long session is no abuse.
    UNetTestActor* GoodCopy = Site.CopyOf<UNetTestActor>(Good, GoodActor);
    ASSERT_NE(GoodCopy, nullptr);
    FNetConnection* GoodConnection = Site.Server->FindConnection(Site.ConnectionIdOf("Good"));
    ASSERT_NE(GoodConnection, nullptr);
    for (int32 Second = 0; Second < 120; ++Second)
    {
        Site.ServerTransport->InjectReceived(GoodConnection->Peer, ENetChannelType::Reliable, CallMessage(GoodId, "", "ServerSetHealth", BadHealth));
        Site.Pump(1, 1.0);
    }
    EXPECT_NE(Site.ConnectionIdOf("Good"), 0u);
    GoodCopy->ServerSetHealth(77);
    Site.Pump();
    EXPECT_EQ(GoodActor->Health, 77);
}

TEST(NetAbuse, OneFrameHandlesABoundedShareOfAFlood)
{
    FNetTestSite Site;
    Site.Join("Flooder");
    const FNetPeerId Peer = Site.PeerOf("Flooder");
    ASSERT_NE(Peer, 0u);
    // Calls for an object that is gone are no fault of the sender, so none closes the flooder.
    constexpr size_t Flood = 3000;
    for (size_t Index = 0; Index < Flood; ++Index)
    {
        Site.ServerTransport->InjectReceived(Peer, ENetChannelType::Reliable, CallMessage(999999, "", "ServerSetHealth"));
    }
    Site.Server->Tick(1.0 / 30.0);
    TArray<FNetTransportEvent> Left;
    Site.ServerTransport->Poll(Left);
    EXPECT_EQ(Left.size(), Flood - NetLimits::MaxEventsPerTick);
    EXPECT_NE(Site.ConnectionIdOf("Flooder"), 0u);
}

// Everything at once, as a long evening of a careless and a hostile crowd: hundreds of joins and
// leaves, stalled joiners, and a steady flood of refused calls. A real player still gets in
// within two seconds of frames, and the host keeps nothing of those who left.
TEST(NetAbuse, SoakJoinsStallsAndAFloodThenARealPlayerGetsIn)
{
    FNetTestSite Site(4);
    constexpr double Frame = 1.0 / 30.0;
    for (int32 Cycle = 0; Cycle < 500; ++Cycle)
    {
        FNetTestClient& Visitor = Site.Join("Visitor");
        Visitor.Driver->Shutdown();
        Site.Pump(1);
        Site.Clients.pop_back();
    }
    EXPECT_EQ(Site.Logins.size(), 500u);
    EXPECT_EQ(Site.Logouts.size(), 500u);
    EXPECT_TRUE(Site.Server->GetConnections().empty());

    TArray<TUniquePtr<FStalledJoiner>> Stalled;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        Stalled.push_back(JoinAndStall(Site, Str::Printf("SoakStalled%d", Index)));
    }
    FLoopbackTransport Silent(Site.Wire);
    FString Error;
    Silent.Connect("127.0.0.1", FNetTestSite::Port, Error);

    // About a megabyte a second of refused calls, from abusers who come back when closed.
    FNetObjectParams Params;
    UNetTestActor* HostActor = NewObject<UNetTestActor>(Site.ServerRoot);
    const uint32 HostActorId = Site.Server->AddReplicatedObject(HostActor, Params);
    const TArray<uint8> Call = CallMessage(HostActorId, "", "ServerSetHealth", {1, 0, 0, 0});
    const size_t CallsPerFrame = (1024 * 1024 / 30) / Call.size();
    int32 Abusers = 0;
    for (int32 Step = 0; Step < 25 * 30; ++Step)
    {
        FString Name = Str::Printf("Abuser%d", Abusers);
        if (Abusers == 0 || Site.ConnectionIdOf(Name) == 0)
        {
            Name = Str::Printf("Abuser%d", ++Abusers);
            Site.Join(Name);
        }
        const FNetPeerId Abuser = Site.PeerOf(Name);
        for (size_t Index = 0; Index < CallsPerFrame && Abuser != 0; ++Index)
        {
            Site.ServerTransport->InjectReceived(Abuser, ENetChannelType::Reliable, Call);
        }
        Site.Pump(1, Frame);
    }
    EXPECT_EQ(HostActor->Health, 100);
    EXPECT_GT(Abusers, 1) << "abusers are closed";

    // A real player: the stalled joiners have timed out, and the flood is over.
    EXPECT_LE(Site.Server->GetNumPlayers(), 2);
    FNetTestClient& Real = Site.Join("Real");
    int32 Frames = 0;
    while (Site.ConnectionIdOf("Real") != 0 && !Site.Server->FindConnection(Site.ConnectionIdOf("Real"))->IsOpen() && Frames < 60)
    {
        Site.Pump(1, Frame);
        ++Frames;
    }
    EXPECT_TRUE(Real.Failures.empty());
    ASSERT_NE(Site.ConnectionIdOf("Real"), 0u);
    EXPECT_TRUE(Site.Server->FindConnection(Site.ConnectionIdOf("Real"))->IsOpen());
    EXPECT_LT(Frames, 60);
    for (auto& Joiner : Stalled)
    {
        Joiner->Driver.reset();
        Joiner->Root->MarkAsGarbage();
    }
}
