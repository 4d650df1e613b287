#include "Engine/Core/CommandLine.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Online/UdpSocket.h"
#include "Zorvane/Online/ZorvLanBeacon.h"
#include "Zorvane/Online/ZorvLanSessions.h"
#include "TestPort.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace
{
FZorvLanAdvert Advert()
{
    FZorvLanAdvert A;
    A.Settings.Set("ZORVSITE", "SITE 42");
    A.Settings.Set("ZORVDAY", 3);
    A.Settings.Set("ZORVCREW", 2);
    A.Settings.Set("ZORVMAX", 4);
    A.Settings.Set("ZORVHOST", "hana-pc");
    A.Settings.Set("ZORVDEPTH", 12);
    A.Settings.Set("ZORVANE_GAME", "zorvane");
    A.Settings.Set("ZORVANE_BUILD", "dev");
    A.Owner = "Hana";
    A.GamePort = 28540;
    A.SessionId = "abc123";
    return A;
}

bool Read(const FString& Body, FZorvLanAdvert& Out)
{
    TArray<uint8> Bytes = FZorvLanBeacon::MakeReply(7, FZorvLanAdvert{{}, "", 0, ""});
    Bytes.resize(12);
    Bytes.insert(Bytes.end(), Body.begin(), Body.end());
    return FZorvLanBeacon::ReadReply(Bytes.data(), Bytes.size(), 7, Out);
}
} // namespace

TEST(ZorvLanBeacon, ARepliedAdvertReadsBackWhole)
{
    const TArray<uint8> Bytes = FZorvLanBeacon::MakeReply(99, Advert());
    FZorvLanAdvert Read;
    ASSERT_TRUE(FZorvLanBeacon::ReadReply(Bytes.data(), Bytes.size(), 99, Read));
    EXPECT_EQ(Read.Settings.Keys, Advert().Settings.Keys);
    EXPECT_EQ(Read.Owner, "Hana");
    EXPECT_EQ(Read.GamePort, 28540);
    EXPECT_FALSE(FZorvLanBeacon::ReadReply(Bytes.data(), Bytes.size(), 98, Read)) << "an answer to another query";
    uint32 Nonce = 0;
    const TArray<uint8> Query = FZorvLanBeacon::MakeQuery(0xA1B2C3D4u);
    ASSERT_TRUE(FZorvLanBeacon::ReadQuery(Query.data(), Query.size(), Nonce));
    EXPECT_EQ(Nonce, 0xA1B2C3D4u);
}

TEST(ZorvLanBeacon, AnswersOutOfBoundsAreDropped)
{
    const FString Tail = "PORT=7777\nSESSION=s\n";
    struct FCase
    {
        FString Body;
        bool bRead;
    };
    const FCase Cases[] = {
        {"ZORVCREW=4\nZORVMAX=4\n" + Tail, true},
        {"ZORVCREW=65\n" + Tail, false},
        {"ZORVMAX=0\n" + Tail, false},
        {"ZORVCREW=-1\n" + Tail, false},
        {"ZORVDAY=3x\n" + Tail, false},
        {"PORT=0\nSESSION=s\n", false},
        {"PORT=70000\nSESSION=s\n", false},
        {"PORT=7777\n", false},
        {"SESSION=s\n", false},
        {"ZORVSITE=" + FString(97, 'x') + "\n" + Tail, false},
        {"ZORVANE_BUILD=" + FString(41, 'b') + "\n" + Tail, false},
        {"garbage\n" + Tail, false},
        {"ZORVNEWKEY=1\n" + Tail, true},
    };
    for (const FCase& C : Cases)
    {
        FZorvLanAdvert Out;
        EXPECT_EQ(Read(C.Body, Out), C.bRead) << C.Body;
    }
    FZorvLanAdvert Out;
    ASSERT_TRUE(Read("ZORVSITE=Moor\x1b[31m\r\nOWNER=Ha\x07na\n" + Tail, Out));
    FString Name;
    Out.Settings.Get("ZORVSITE", Name);
    EXPECT_EQ(Name, "Moor[31m");
    EXPECT_EQ(Out.Owner, "Hana");
    TArray<uint8> Huge(FZorvLanBeacon::MaxPacketBytes + 1, uint8('a'));
    EXPECT_FALSE(FZorvLanBeacon::ReadReply(Huge.data(), Huge.size(), 7, Out));
}

// The kernel turns receive time stamps on for the whole machine a moment after the first socket
// asks for them (deferred work): until then a datagram is stamped when it is read. Waits until a
// datagram sent to itself comes back stamped with its arrival, so a test that reads late sees
// the arrival times it checks.
void WaitForArrivalStamps()
{
    FUdpSocket Self;
    FString Error;
    ASSERT_TRUE(Self.Open(FUdpAddress::Loopback(0), false, Error)) << Error;
    const FUdpAddress To = FUdpAddress::Loopback(Self.GetLocalPort());
    const uint8 Byte = 1;
    for (int32 Try = 0; Try < 100; ++Try)
    {
        ASSERT_TRUE(Self.SendTo(&Byte, 1, To));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        FUdpDatagram Got;
        if (Self.Receive(Got, 8) && FUdpSocket::Now() - Got.ReceivedAt > 0.01)
        {
            return;
        }
    }
}

// The list's ping is the query's round trip, not how long the searcher's frames took to look.
TEST(ZorvLanBeacon, ThePingIsTheRoundTripNotTheWaitBeforeReading)
{
    WaitForArrivalStamps();
    const int32 Port = ZorvTest::TestPort(28543);
    FZorvLanBeacon Host, Searcher;
    FString Error;
    ASSERT_TRUE(Host.OpenHost(Port, Error)) << Error;
    const double Asked = FUdpSocket::Now();
    ASSERT_TRUE(Searcher.StartSearch(Port, Error)) << Error;
    // The host answers at once (for a few milliseconds, whatever copies of the query come in).
    const double AnswerUntil = FUdpSocket::Now() + 0.02;
    while (FUdpSocket::Now() < AnswerUntil)
    {
        Host.AnswerQueries(Advert());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Host.AnswerQueries(Advert());
    const double Answered = FUdpSocket::Now();
    // Every answer was back by now, bar one sent at the last moment and still on its way (a
    // busy machine's scheduler may hold it a few milliseconds); the searcher reads them only
    // much later, as a loaded machine's frame would, and that wait must not count.
    const double RoundTripBoundMs = std::ceil((Answered - Asked) * 1000.0) + 20;
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.3, 3 * (Answered - Asked))));
    TArray<FZorvLanAnswer> Answers;
    Searcher.ReadAnswers(Answers);
    ASSERT_FALSE(Answers.empty());
    for (const FZorvLanAnswer& Answer : Answers)
    {
        EXPECT_EQ(Answer.Advert.SessionId, "abc123");
        EXPECT_GE(Answer.PingMs, 0);
        EXPECT_LE(Answer.PingMs, RoundTripBoundMs) << "from " << Answer.FromIp;
    }
}

TEST(ZorvLanSessions, AHostOnThisMachineIsFoundWithItsKeysAndJoined)
{
    FZorvLanSessions Host, Searcher;
    Host.BeaconPort = Searcher.BeaconPort = 28541;
    Host.GamePort = [] { return 28540; };
    Host.OwnerName = "Hana";
    FZorvSessionSettings Settings = Advert().Settings;
    bool bCreated = false;
    Host.OnCreateSessionComplete = [&](const FString&, bool bOk) { bCreated = bOk; };
    ASSERT_TRUE(Host.CreateSession(0, ZorvGameSessionName, Settings));
    Host.Tick();
    ASSERT_TRUE(bCreated);
    TArray<FZorvSessionSearchResult> Results;
    bool bDone = false;
    Searcher.OnFindSessionsComplete = [&](bool, const TArray<FZorvSessionSearchResult>& R) {
        Results = R;
        bDone = true;
    };
    ASSERT_TRUE(Searcher.FindSessions(0, 32));
    EXPECT_FALSE(Searcher.FindSessions(0, 32)) << "one search at a time";
    const double GiveUp = FPlatformTime::Seconds() + 10;
    while (!bDone && FPlatformTime::Seconds() < GiveUp)
    {
        Host.Tick();
        Searcher.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(bDone);
    ASSERT_EQ(Results.size(), 1u) << "one host however many ways the query reached it";
    EXPECT_EQ(Results[0].Settings.Keys, Settings.Keys) << "the eight keys";
    EXPECT_EQ(Results[0].OwningUserName, "Hana");
    EXPECT_EQ(Results[0].HostAddress, "127.0.0.1:28540");
    EXPECT_GE(Results[0].PingMs, 0);

    EZorvJoinResult Joined = EZorvJoinResult::UnknownError;
    Searcher.OnJoinSessionComplete = [&](const FString&, EZorvJoinResult R) { Joined = R; };
    ASSERT_TRUE(Searcher.JoinSession(0, ZorvGameSessionName, Results[0]));
    Searcher.Tick();
    EXPECT_EQ(Joined, EZorvJoinResult::Success);
    FString Address;
    ASSERT_TRUE(Searcher.GetResolvedConnectString(ZorvGameSessionName, Address));
    EXPECT_EQ(Address, "127.0.0.1:28540");
    EXPECT_TRUE(Host.DestroySession(ZorvGameSessionName));
    EXPECT_EQ(Host.GetNamedSession(ZorvGameSessionName), nullptr);
}

TEST(ZorvLanBeacon, OnlyPrivateLinkLocalAndLoopbackAddressesAreAnswered)
{
    struct FCase
    {
        const char* Ip;
        bool bAnswered;
    };
    const FCase Cases[] = {
        {"10.1.2.3", true},      {"172.16.0.1", true},   {"172.31.255.254", true}, {"192.168.0.10", true},
        {"169.254.7.7", true},   {"127.0.0.1", true},    {"127.4.5.6", true},      {"172.15.0.1", false},
        {"172.32.0.1", false},   {"192.169.0.1", false}, {"8.8.8.8", false},       {"100.64.0.1", false},
        {"11.0.0.1", false},     {"255.255.255.255", false},
    };
    for (const FCase& Case : Cases)
    {
        FUdpAddress Address;
        ASSERT_TRUE(FUdpAddress::Parse(Case.Ip, 0, Address)) << Case.Ip;
        EXPECT_EQ(FZorvLanBeacon::IsAnswerable(Address.Ip), Case.bAnswered) << Case.Ip;
    }
}

namespace
{
/// Sends Count queries from one socket to the host at To, lets the host answer, and counts the
/// replies that came back.
int32 RepliesToQueries(FZorvLanBeacon& Host, const FUdpAddress& To, int32 Count)
{
    FUdpSocket Asker;
    FString Error;
    EXPECT_TRUE(Asker.Open(FUdpAddress::Any(0), false, Error)) << Error;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const TArray<uint8> Query = FZorvLanBeacon::MakeQuery(uint32(Index));
        Asker.SendTo(Query.data(), Query.size(), To);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Host.AnswerQueries(Advert());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    int32 Replies = 0;
    FUdpDatagram Reply;
    while (Asker.Receive(Reply, FZorvLanBeacon::MaxPacketBytes + 1))
    {
        ++Replies;
    }
    return Replies;
}
} // namespace

TEST(ZorvLanBeacon, OneAddressHearsAFewAnswersASecondHoweverManyQueriesItSends)
{
    const int32 Port = ZorvTest::TestPort(28544);
    FZorvLanBeacon Host;
    FString Error;
    ASSERT_TRUE(Host.OpenHost(Port, Error, "127.0.0.1")) << Error;
    EXPECT_EQ(RepliesToQueries(Host, FUdpAddress::Loopback(Port), 20), FZorvLanBeacon::MaxAnswersPerAddressPerSecond);
}

TEST(ZorvLanBeacon, TheHostBindsTheNetBindAddress)
{
    const int32 Port = ZorvTest::TestPort(28545);
    FString Error;
    const FString Before = FCommandLine::Get();
    FCommandLine::Set("-NetBindAddress=127.0.0.1 -nullrhi");
    const FString Bind = FZorvLanBeacon::BindAddressFromCommandLine();
    FCommandLine::Set("-NetBindAddress=somewhere.example");
    EXPECT_EQ(FZorvLanBeacon::BindAddressFromCommandLine(), "");
    FCommandLine::Set(Before);
    EXPECT_EQ(Bind, "127.0.0.1");
    {
        FZorvLanBeacon Host;
        ASSERT_TRUE(Host.OpenHost(Port, Error, Bind)) << Error;
        EXPECT_EQ(Host.GetHostAddress(), FUdpAddress::Loopback(Port));
        EXPECT_EQ(RepliesToQueries(Host, FUdpAddress::Loopback(Port), 1), 1);
    }
    FZorvLanBeacon Everywhere;
    ASSERT_TRUE(Everywhere.OpenHost(Port, Error)) << Error;
    EXPECT_EQ(Everywhere.GetHostAddress(), FUdpAddress::Any(Port));
    FZorvLanBeacon Bad;
    EXPECT_FALSE(Bad.OpenHost(Port + 1, Error, "not-an-address"));
}

TEST(ZorvLanSessions, HostsAreListedByAddressAndSessionAndTheFirstAddressStays)
{
    const auto Answer = [](const char* FromIp, const char* Session, int32 GamePort) {
        FZorvLanAnswer A;
        A.Advert = Advert();
        A.Advert.SessionId = Session;
        A.Advert.GamePort = GamePort;
        A.FromIp = FromIp;
        return A;
    };
    TArray<FZorvSessionSearchResult> Found;
    const FString LocalIp = "192.168.1.20";
    // A copy of the real host's session id answers first, then the real host, then each again.
    FZorvLanSessions::AddAnswer(Found, Answer("192.168.1.66", "abc123", 7777), 10, LocalIp);
    FZorvLanSessions::AddAnswer(Found, Answer("192.168.1.5", "abc123", 7777), 10, LocalIp);
    FZorvLanSessions::AddAnswer(Found, Answer("192.168.1.5", "abc123", 7777), 10, LocalIp);
    FZorvLanSessions::AddAnswer(Found, Answer("192.168.1.66", "abc123", 9999), 10, LocalIp);
    // A host on this machine, heard at its own address and over the loopback: once, at the loopback.
    FZorvLanSessions::AddAnswer(Found, Answer("192.168.1.20", "local1", 7000), 10, LocalIp);
    FZorvLanSessions::AddAnswer(Found, Answer("127.0.0.1", "local1", 7000), 10, LocalIp);
    FZorvLanSessions::AddAnswer(Found, Answer("192.168.1.20", "local1", 7000), 10, LocalIp);
    // Beyond the limit nothing more is listed.
    FZorvLanSessions::AddAnswer(Found, Answer("192.168.1.7", "other", 7777), 3, LocalIp);
    ASSERT_EQ(Found.size(), 3u);
    EXPECT_EQ(Found[0].HostAddress, "192.168.1.66:7777");
    EXPECT_EQ(Found[1].HostAddress, "192.168.1.5:7777");
    EXPECT_EQ(Found[2].HostAddress, "127.0.0.1:7000");
    EXPECT_EQ(Found[2].SessionId, "local1");
}

TEST(ZorvLanSessions, ACopyOnTheHostsMachineAndAFloodOfFakesCannotTakeTheHostsRow)
{
    const auto Answer = [](const FString& FromIp, const FString& Session) {
        FZorvLanAnswer A;
        A.Advert = Advert();
        A.Advert.SessionId = Session;
        A.Advert.GamePort = 7777;
        A.FromIp = FromIp;
        return A;
    };
    const FString LocalIp = "192.168.1.20";
    TMap<FString, FString> First;
    // The real host on this machine announces its session at its own address; a process of the
    // same machine copies the id and answers over the loopback, in this search and the next,
    // whichever answer comes first.
    for (int32 Search = 0; Search < 2; ++Search)
    {
        TArray<FZorvSessionSearchResult> Found;
        const FZorvLanAnswer Real = Answer(LocalIp, "real01"), Copy = Answer("127.0.0.2", "real01");
        FZorvLanSessions::AddAnswer(Found, Search == 0 ? Real : Copy, 32, LocalIp, &First);
        FZorvLanSessions::AddAnswer(Found, Search == 0 ? Copy : Real, 32, LocalIp, &First);
        ASSERT_EQ(Found.size(), 1u) << Search;
        EXPECT_EQ(Found[0].HostAddress, LocalIp + ":7777") << Search;
    }

    // 2,000 fakes from 8 machines fill the rows before the real host answers: each machine
    // takes four rows at most, and the host still gets one.
    TArray<FZorvSessionSearchResult> Found;
    for (int32 Fake = 0; Fake < 2000; ++Fake)
    {
        FZorvLanSessions::AddAnswer(Found, Answer(Str::Printf("10.0.0.%d", 11 + Fake % 8), Str::Printf("fake%04d", Fake)), 32, LocalIp, &First);
    }
    EXPECT_EQ(Found.size(), size_t(8 * FZorvLanSessions::MaxRowsPerAddress));
    FZorvLanSessions::AddAnswer(Found, Answer("10.0.0.5", "real02"), 32, LocalIp, &First);
    EXPECT_EQ(Found.size(), 32u);
    EXPECT_EQ(std::count_if(Found.begin(), Found.end(), [](const FZorvSessionSearchResult& R) { return R.SessionId == "real02"; }), 1);
    EXPECT_LE(First.size(), FZorvLanSessions::MaxRememberedSessions) << "what a flood of ids makes a searcher keep";
}
