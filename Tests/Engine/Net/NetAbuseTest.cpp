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

/// Joins from Address (each stalled joiner its own machine unless told) and never loads.
TUniquePtr<FStalledJoiner> JoinAndStall(FNetTestSite& Site, const FString& Name, const FString& Address = FString())
{
    static int32 NextMachine = 1;
    auto Joiner = std::make_unique<FStalledJoiner>();
    Joiner->Root = NewObject<UObject>(nullptr, FName(Str::Printf("NetAbuseStalled_%s_%d", Name.c_str(), NextMachine)));
    auto Transport = std::make_unique<FLoopbackTransport>(Site.Wire);
    Transport->SetSourceAddress(Address.empty() ? Str::Printf("10.9.%d.%d", NextMachine / 250, NextMachine % 250 + 1) : Address);
    ++NextMachine;
    Joiner->Driver = std::make_unique<FNetDriver>(std::move(Transport), Joiner->Root);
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
    // Joiners still loading hold no crew slot: a real player gets in past them.
    EXPECT_EQ(Site.Server->GetNumPlayers(), 1);
    FNetTestClient& Early = Site.Join("Early");
    EXPECT_TRUE(Early.Failures.empty());
    EXPECT_EQ(Site.Server->GetNumPlayers(), 2);
    // One connected at the socket and never said hello.
    FLoopbackTransport Silent(Site.Wire);
    FString Error;
    Silent.Connect("127.0.0.1", FNetTestSite::Port, Error);
    Site.Pump(1);
    EXPECT_EQ(Site.Server->GetConnections().size(), 5u);

    // Past the time-out every stalled stage is closed, and more real players get in.
    Site.Pump(22, 1.0);
    EXPECT_EQ(Site.Server->GetNumPlayers(), 2);
    EXPECT_EQ(Site.Server->GetConnections().size(), 1u);
    FNetTestClient& Late = Site.Join("Late");
    EXPECT_TRUE(Late.Failures.empty());
    EXPECT_EQ(Site.Logins.size(), 2u);
    for (auto& Joiner : Stalled)
    {
        Joiner->Driver.reset();
        Joiner->Root->MarkAsGarbage();
    }
}

TEST(NetAbuse, AJoinerThatFinishesLoadingOnAFullSiteIsToldItIsFull)
{
    FNetTestSite Site(4);
    // Welcomed while the site had room, it loads slowly; three players get in meanwhile.
    TUniquePtr<FStalledJoiner> Slow = JoinAndStall(Site, "Slow");
    ASSERT_TRUE(Slow->bWelcomed);
    bool bRefused = false;
    FString Reason;
    Slow->Driver->OnNetworkFailure = [&](ENetworkFailure, const FString& Text) {
        bRefused = true;
        Reason = Text;
    };
    for (const char* Name : {"Ada", "Bo", "Cy"})
    {
        EXPECT_TRUE(Site.Join(Name).Failures.empty()) << Name;
    }
    EXPECT_EQ(Site.Server->GetNumPlayers(), 4);
    EXPECT_EQ(Site.Join("Dee").Failures.size(), 1u) << "a fourth is refused at once";
    // The slow joiner's map is loaded at last: the crew is full, and it hears so.
    Slow->Driver->NotifyMapLoaded();
    for (int32 Frame = 0; Frame < 6 && !bRefused; ++Frame)
    {
        Slow->Driver->Tick(1.0 / 30.0);
        Site.Pump(1);
    }
    EXPECT_TRUE(bRefused);
    EXPECT_EQ(Reason, "Server full (4/4).");
    EXPECT_EQ(Site.Server->GetNumPlayers(), 4);
    EXPECT_EQ(Site.Logins.size(), 3u);
    Slow->Driver.reset();
    Slow->Root->MarkAsGarbage();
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
        Idle.back()->SetSourceAddress(Str::Printf("10.8.0.%d", Index + 1));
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

namespace
{
/// Keeps the lines written while it is attached that contain Needle.
class FLineCatcher final : public FOutputDevice
{
public:
    explicit FLineCatcher(FString InNeedle) : Needle(std::move(InNeedle)) { FLog::AddOutputDevice(this); }
    ~FLineCatcher() override { FLog::RemoveOutputDevice(this); }
    FLineCatcher(const FLineCatcher&) = delete;
    FLineCatcher& operator=(const FLineCatcher&) = delete;
    void Serialize(const FLogLine& Line) override
    {
        if (Line.Message.find(Needle) != FString::npos)
        {
            Lines.push_back(Line.Message);
        }
    }
    FString Needle;
    TArray<FString> Lines;
};

TArray<uint8> Int32Bytes(int32 Value)
{
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    Ar.Write<int32>(Value);
    return Bytes;
}
} // namespace

TEST(NetAbuse, WhatTheBodiesOfOneClientsValidCallsLogIsCappedPerConnection)
{
    FNetTestSite Site;
    Site.Join("Chatty");
    Site.Join("Quiet");
    UNetTestActor* ChattyActor = NewObject<UNetTestActor>(Site.ServerRoot);
    UNetTestActor* QuietActor = NewObject<UNetTestActor>(Site.ServerRoot);
    FNetObjectParams Params;
    Params.OwnerConnectionId = Site.ConnectionIdOf("Chatty");
    const uint32 ChattyId = Site.Server->AddReplicatedObject(ChattyActor, Params);
    Params.OwnerConnectionId = Site.ConnectionIdOf("Quiet");
    const uint32 QuietId = Site.Server->AddReplicatedObject(QuietActor, Params);
    Site.Pump();

    FLineCatcher Catcher("NetTestChatter");
    for (int32 Seq = 0; Seq < 600; ++Seq)
    {
        Site.ServerTransport->InjectReceived(Site.PeerOf("Chatty"), ENetChannelType::Reliable,
                                             CallMessage(ChattyId, "", "ServerChatter", Int32Bytes(Seq)));
    }
    Site.Pump(1);
    // Every call ran (they are valid, and no strike), but the log heard 8 of them.
    EXPECT_EQ(ChattyActor->Chatter, 600);
    EXPECT_NE(Site.ConnectionIdOf("Chatty"), 0u);
    EXPECT_EQ(Catcher.Lines.size(), 8u);

    // Another player's budget is its own.
    Site.ServerTransport->InjectReceived(Site.PeerOf("Quiet"), ENetChannelType::Reliable,
                                         CallMessage(QuietId, "", "ServerChatter", Int32Bytes(7)));
    Site.Pump(1);
    ASSERT_EQ(Catcher.Lines.size(), 9u);
    EXPECT_EQ(Catcher.Lines[8], "NetTestChatter 7");

    // A window later the chatty player's next line says how many were held back.
    Site.Pump(11, 1.0);
    Site.ServerTransport->InjectReceived(Site.PeerOf("Chatty"), ENetChannelType::Reliable,
                                         CallMessage(ChattyId, "", "ServerChatter", Int32Bytes(600)));
    Site.Pump(1);
    ASSERT_EQ(Catcher.Lines.size(), 10u);
    EXPECT_EQ(Catcher.Lines[9], "NetTestChatter 600 (592 similar lines suppressed)");
}

namespace
{
/// An object argument as the host reads it: a net id and a part's name.
TArray<uint8> NetIdReference(uint32 NetId, const FString& Part = FString())
{
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    Ar.Write<uint8>(1);
    Ar.Write<uint8>(static_cast<uint8>(NetId));
    Ar.Write<uint8>(static_cast<uint8>(Part.size()));
    Ar.WriteBytes(Part.data(), Part.size());
    return Bytes;
}

/// An object argument named by its path, as a string.
TArray<uint8> PathReference(uint8 Tag, const FString& Path)
{
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    if (Tag != 0)
    {
        Ar.Write<uint8>(Tag);
        Ar.Write<uint8>(static_cast<uint8>(Path.size()));
        Ar.WriteBytes(Path.data(), Path.size());
    }
    else
    {
        Ar.WriteString(Path);
    }
    return Bytes;
}
} // namespace

TEST(NetAbuse, ObjectArgumentsNameOnlyObjectsSentToThatClient)
{
    FNetTestSite Site;
    FNetTestClient& Ann = Site.Join("Ann");
    Site.Join("Bo");
    FNetObjectParams Params;
    Params.OwnerConnectionId = Site.ConnectionIdOf("Ann");
    UNetTestActor* Hand = NewObject<UNetTestActor>(Site.ServerRoot, "Hand");
    const uint32 HandId = Site.Server->AddReplicatedObject(Hand, Params);
    UNetTestActor* Crate = NewObject<UNetTestActor>(Site.ServerRoot, "Crate");
    const uint32 CrateId = Site.Server->AddReplicatedObject(Crate, {});
    // Bo's own: never sent to Ann.
    Params.OwnerConnectionId = Site.ConnectionIdOf("Bo");
    Params.bOnlyRelevantToOwner = true;
    UNetTestActor* BosDesk = NewObject<UNetTestActor>(Site.ServerRoot, "BosDesk");
    const uint32 DeskId = Site.Server->AddReplicatedObject(BosDesk, Params);
    // On the host only.
    UNetTestActor* Secret = NewObject<UNetTestActor>(Site.ServerRoot, "Secret");
    Site.Pump();
    ASSERT_LT(DeskId, 128u);

    // The game's way: a client names its copies, the host gets its own objects.
    UNetTestActor* HandCopy = Site.CopyOf<UNetTestActor>(Ann, Hand);
    UNetTestActor* CrateCopy = Site.CopyOf<UNetTestActor>(Ann, Crate);
    ASSERT_TRUE(HandCopy && CrateCopy);
    HandCopy->ServerPoint(CrateCopy);
    Site.Pump(2);
    EXPECT_EQ(Hand->PointedAt, Crate);
    HandCopy->ServerPoint(CrateCopy->Component);
    Site.Pump(2);
    EXPECT_EQ(Hand->PointedAt, Crate->Component);
    HandCopy->ServerPoint(nullptr);
    Site.Pump(2);
    EXPECT_EQ(Hand->PointedAt, nullptr);
    EXPECT_EQ(Hand->Points, 3);
    EXPECT_EQ(Site.Server->GetStats().RefusedCalls, 0u);

    // Anything else is refused and struck: an object never sent to Ann, one on the host only
    // (by its path, written both ways), a part the object lacks, a net id nobody has, an asset
    // path the host has not loaded.
    Hand->PointedAt = Crate;
    const TArray<uint8> Refused[] = {
        NetIdReference(DeskId),
        PathReference(0, Secret->GetPathName()),
        PathReference(2, Secret->GetPathName()),
        NetIdReference(CrateId, "NoSuchPart"),
        NetIdReference(127),
        PathReference(2, "/Game/Zorvane/Data/NoSuchThing.NoSuchThing"),
    };
    for (const TArray<uint8>& Argument : Refused)
    {
        Site.ServerTransport->InjectReceived(Site.PeerOf("Ann"), ENetChannelType::Reliable, CallMessage(HandId, "", "ServerPoint", Argument));
    }
    Site.Pump(1);
    EXPECT_EQ(Hand->Points, 3);
    EXPECT_EQ(Hand->PointedAt, Crate);
    EXPECT_EQ(Site.Server->GetStats().RefusedCalls, std::size(Refused));
    const FNetConnection* AnnsConnection = Site.Server->FindConnection(Site.ConnectionIdOf("Ann"));
    ASSERT_NE(AnnsConnection, nullptr);
    EXPECT_EQ(AnnsConnection->MalformedCount, static_cast<int32>(std::size(Refused)));
}

namespace
{
/// Sockets from one machine that connect and never say a word.
struct FIdleMachine
{
    TArray<TUniquePtr<FLoopbackTransport>> Sockets;
    void Connect(FNetTestSite& Site, const FString& Address, int32 Count)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Sockets.push_back(std::make_unique<FLoopbackTransport>(Site.Wire));
            Sockets.back()->SetSourceAddress(Address);
            FString Error;
            Sockets.back()->Connect("127.0.0.1", FNetTestSite::Port, Error);
        }
    }
};
} // namespace

TEST(NetAbuse, EightMachinesOfIdleSocketsCannotKeepARealPlayerOut)
{
    FNetTestSite Site(4);
    TArray<FIdleMachine> Hostile(8);
    // Each machine opens four sockets a second and never says hello, for half a minute.
    for (int32 Second = 0; Second < 30; ++Second)
    {
        for (int32 Machine = 0; Machine < 8; ++Machine)
        {
            Hostile[size_t(Machine)].Connect(Site, Str::Printf("10.7.0.%d", Machine + 1), 4);
        }
        Site.Pump(1);
        // Two half-open per machine at most, and never the transport's last slots.
        EXPECT_LE(Site.Server->GetConnections().size(), 16u + Site.Logins.size()) << Second;
        if (Second == 3 || Second == 17)
        {
            FNetTestClient& Real = Site.Join(Str::Printf("Real%d", Second));
            EXPECT_TRUE(Real.Failures.empty()) << Second;
        }
        Site.Pump(29);
    }
    EXPECT_EQ(Site.Logins.size(), 2u);
    // A silent socket goes within a few seconds.
    Site.Pump(6 * 30);
    EXPECT_EQ(Site.Server->GetConnections().size(), 2u);
}

TEST(NetAbuse, AMachineWhoseJoinsTimeOutHoldsOneLoadingSlotAndWaitsLongerEachTime)
{
    FNetTestSite Site(4);
    const FString Machine = "10.6.0.1";
    TArray<TUniquePtr<FStalledJoiner>> Stalled;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        Stalled.push_back(JoinAndStall(Site, Str::Printf("Hog%d", Index), Machine));
    }
    EXPECT_TRUE(Stalled[0]->bWelcomed);
    EXPECT_FALSE(Stalled[1]->bWelcomed);
    EXPECT_FALSE(Stalled[2]->bWelcomed);
    EXPECT_EQ(Site.Server->GetNumPlayers(), 1) << "a joiner still loading holds no crew slot";
    FNetTestClient& First = Site.Join("First");
    FNetTestClient& Second = Site.Join("Second");
    EXPECT_TRUE(First.Failures.empty());
    EXPECT_TRUE(Second.Failures.empty());

    // The hog's load times out; its machine waits 5 s, then 10 s after the next.
    Site.Pump(21, 1.0);
    EXPECT_EQ(Site.Server->GetNumPlayers(), 3);
    const double Waits[] = {5.0, 10.0};
    for (double Wait : Waits)
    {
        Stalled.push_back(JoinAndStall(Site, "HogAgain", Machine));
        EXPECT_FALSE(Stalled.back()->bWelcomed) << Wait;
        Site.Pump(int32(Wait) - 2, 1.0);
        Stalled.push_back(JoinAndStall(Site, "HogStillWaiting", Machine));
        EXPECT_FALSE(Stalled.back()->bWelcomed) << Wait;
        Site.Pump(3, 1.0);
        Stalled.push_back(JoinAndStall(Site, "HogLater", Machine));
        EXPECT_TRUE(Stalled.back()->bWelcomed) << Wait;
        Site.Pump(21, 1.0);
    }
    for (auto& Joiner : Stalled)
    {
        Joiner->Driver.reset();
        Joiner->Root->MarkAsGarbage();
    }
}
