#include "Engine/Core/PlatformTime.h"
#include "Zorvane/Online/ZorvLanBeacon.h"
#include "Zorvane/Online/ZorvLanSessions.h"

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

/// A fixed test port moved into this build's band (ZORV_TEST_PORT_OFFSET, set by ctest).
int32 TestPort(int32 Base)
{
    const char* Offset = std::getenv("ZORV_TEST_PORT_OFFSET");
    const long Value = Offset ? std::strtol(Offset, nullptr, 10) : 0;
    return Base + int32(Value > 0 && Value < 30000 ? Value : 0);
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

// The list's ping is the query's round trip, not how long the searcher's frames took to look.
TEST(ZorvLanBeacon, ThePingIsTheRoundTripNotTheWaitBeforeReading)
{
    const int32 Port = TestPort(28543);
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
    // Every answer was back by now; the searcher reads them only much later, as a loaded
    // machine's frame would.
    const double RoundTripBoundMs = std::ceil((Answered - Asked) * 1000.0) + 1;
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
