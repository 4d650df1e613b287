// The machines of the private test network (Tests/Engine/Net/NetLab.sh): each of these runs as
// its own process inside a network namespace of its own, so the host sees it at an address of
// its own. Skipped unless the script names what to do (ZORV_LAB_HOST, ZORV_LAB_BEACON).
//
//   ZorvNetLab.Join       a player joining a real game host; ZORV_LAB_STALL=1: welcomed, never
//                         loads the map. Prints "lab: NAME welcomed", "lab: NAME in" and
//                         "lab: NAME refused: REASON".
//   ZorvNetLab.LanHost    a site advertised on the LAN beacon by a host with 25 ms frames.
//   ZorvNetLab.LanFakes   answers every search with ZORV_LAB_FAKES made-up sites, and one copy
//                         of the session ZORV_LAB_COPY.
//   ZorvNetLab.LanSearch  ZORV_LAB_SEARCHES searches; each must list ZORV_LAB_EXPECT_ID at
//                         ZORV_LAB_EXPECT_AT when those are given. Prints "lab: row ID ADDRESS".
// Every loop is bounded in count and time; nothing here sends to any address but the ones the
// script gives, which are addresses of its own namespaces.

#include "Engine/Core/StringUtil.h"
#include "Engine/Net/EnetTransport.h"
#include "Engine/Net/NetDriver.h"
#include "Engine/Object/Object.h"
#include "Engine/Online/UdpSocket.h"
#include "Zorvane/Online/ZorvLanBeacon.h"
#include "Zorvane/Online/ZorvLanSessions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

namespace
{
using FClock = std::chrono::steady_clock;

double SecondsSince(FClock::time_point Start)
{
    return std::chrono::duration<double>(FClock::now() - Start).count();
}

FString Env(const char* Name, const char* Default = "")
{
    const char* Value = std::getenv(Name);
    return Value && *Value ? FString(Value) : FString(Default);
}

int32 EnvInt(const char* Name, int32 Default)
{
    const FString Value = Env(Name);
    return Value.empty() ? Default : std::atoi(Value.c_str());
}

void Say(const FString& Line)
{
    std::printf("lab: %s\n", Line.c_str());
    std::fflush(stdout);
}

void Nap()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}
} // namespace

TEST(ZorvNetLab, Join)
{
    const FString Host = Env("ZORV_LAB_HOST");
    if (Host.empty())
    {
        GTEST_SKIP() << "run by the private-network tests (NetLab.sh)";
    }
    const FString Name = Env("ZORV_LAB_NAME", "Player");
    const bool bStall = EnvInt("ZORV_LAB_STALL", 0) != 0;
    const double Stay = std::clamp(EnvInt("ZORV_LAB_SECONDS", 10), 1, 120);
    UObject* Root = NewObject<UObject>(nullptr, FName("NetLabPlayer"));
    FNetDriverSettings Settings;
    Settings.BuildId = Env("ZORV_LAB_BUILD", "dev");
    FNetDriver Driver(std::make_unique<FEnetTransport>(), Root, Settings);
    bool bWelcomed = false, bIn = false, bRefused = false;
    Driver.OnLoadMap = [&](const FString&) {
        bWelcomed = true;
        Say(Name + " welcomed");
        if (!bStall)
        {
            Driver.NotifyMapLoaded();
        }
    };
    // The host sends the objects a player has once that player is in (no copies are made here).
    Driver.OnSpawnObject = [&](UClass*, FName, const FTransform&, bool) -> UObject* {
        if (!bIn)
        {
            bIn = true;
            Say(Name + " in");
        }
        return nullptr;
    };
    Driver.OnNetworkFailure = [&](ENetworkFailure, const FString& Text) {
        if (!bRefused)
        {
            bRefused = true;
            Say(Name + " refused: " + Text);
        }
    };
    FString Error;
    ASSERT_TRUE(Driver.Connect(Host, uint16(EnvInt("ZORV_LAB_PORT", 7777)), Name, FString(), Error)) << Error;
    const auto Start = FClock::now();
    // A player stays until it is in and a moment more; a staller holds on for Stay seconds.
    while (!bRefused && SecondsSince(Start) < Stay && !(bIn && !bStall && SecondsSince(Start) > 1.0))
    {
        Driver.Tick(0.002);
        Nap();
    }
    if (bStall)
    {
        EXPECT_TRUE(bWelcomed) << Name << " was never welcomed";
    }
    else
    {
        EXPECT_TRUE(bIn) << Name << " never got in";
    }
    Driver.Shutdown();
    Root->MarkAsGarbage();
}

TEST(ZorvNetLab, LanHost)
{
    if (Env("ZORV_LAB_BEACON").empty() || EnvInt("ZORV_LAB_LANHOST", 0) == 0)
    {
        GTEST_SKIP() << "run by the private-network tests (NetLab.sh)";
    }
    FZorvLanSessions Lan;
    Lan.BeaconPort = EnvInt("ZORV_LAB_BEACON", FZorvLanBeacon::DefaultPort);
    Lan.GamePort = [] { return 7777; };
    Lan.OwnerName = "Hana";
    FZorvSessionSettings Settings;
    Settings.Set("ZORVSITE", "SITE 42");
    Settings.Set("ZORVANE_BUILD", "lab");
    bool bOpen = false;
    Lan.OnCreateSessionComplete = [&](const FString&, bool bOk) { bOpen = bOk; };
    ASSERT_TRUE(Lan.CreateSession(0, "Site", Settings));
    Lan.Tick();
    ASSERT_TRUE(bOpen);
    Say("host advertising");
    const auto Start = FClock::now();
    // A host busy with its site: a frame every 25 ms, so its answers come after the first fakes'.
    while (SecondsSince(Start) < std::clamp(EnvInt("ZORV_LAB_SECONDS", 30), 1, 120))
    {
        Lan.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

TEST(ZorvNetLab, LanFakes)
{
    const int32 Fakes = EnvInt("ZORV_LAB_FAKES", 0);
    if (Env("ZORV_LAB_BEACON").empty() || Fakes <= 0)
    {
        GTEST_SKIP() << "run by the private-network tests (NetLab.sh)";
    }
    const FString Copy = Env("ZORV_LAB_COPY");
    const FString Tag = Env("ZORV_LAB_NAME", "fake");
    FUdpSocket Socket;
    FString Error;
    ASSERT_TRUE(Socket.Open(FUdpAddress::Any(uint16(EnvInt("ZORV_LAB_BEACON", FZorvLanBeacon::DefaultPort))), true, Error)) << Error;
    Say(Tag + " ready");
    const auto Start = FClock::now();
    int32 Answered = 0;
    // Each query's answers go out ten at a time, a few milliseconds apart: a flood the searcher's
    // socket can take, so what is tested is the list, not the kernel's buffer.
    struct FDue
    {
        FUdpAddress To;
        uint32 Nonce = 0;
        int32 Next = 0;
    };
    TArray<FDue> Due;
    while (SecondsSince(Start) < std::clamp(EnvInt("ZORV_LAB_SECONDS", 30), 1, 120))
    {
        FUdpDatagram Query;
        uint32 Nonce = 0;
        while (Socket.Receive(Query, FZorvLanBeacon::MaxPacketBytes))
        {
            if (FZorvLanBeacon::ReadQuery(Query.Bytes.data(), Query.Bytes.size(), Nonce))
            {
                Due.push_back({Query.From, Nonce, Copy.empty() ? 0 : -1});
                ++Answered;
            }
        }
        for (FDue& Answer : Due)
        {
            // The copy first, then the made-up sites.
            for (int32 Burst = 0; Burst < 10 && Answer.Next < Fakes; ++Burst, ++Answer.Next)
            {
                FZorvLanAdvert Advert;
                Advert.Settings.Set("ZORVSITE", "SITE 42");
                Advert.Settings.Set("ZORVANE_BUILD", "lab");
                Advert.Owner = "Hana";
                Advert.GamePort = 7777;
                Advert.SessionId = Answer.Next < 0 ? Copy : Str::Printf("%s%05d", Tag.substr(0, 8).c_str(), Answer.Next);
                const TArray<uint8> Reply = FZorvLanBeacon::MakeReply(Answer.Nonce, Advert);
                Socket.SendTo(Reply.data(), Reply.size(), Answer.To);
            }
        }
        Due.erase(std::remove_if(Due.begin(), Due.end(), [Fakes](const FDue& D) { return D.Next >= Fakes; }), Due.end());
        Nap();
    }
    Say(Str::Printf("%s answered %d searches", Tag.c_str(), Answered));
}

TEST(ZorvNetLab, LanSearch)
{
    const int32 Searches = EnvInt("ZORV_LAB_SEARCHES", 0);
    if (Env("ZORV_LAB_BEACON").empty() || Searches <= 0)
    {
        GTEST_SKIP() << "run by the private-network tests (NetLab.sh)";
    }
    const FString ExpectId = Env("ZORV_LAB_EXPECT_ID");
    const FString ExpectAt = Env("ZORV_LAB_EXPECT_AT");
    FZorvLanSessions Lan;
    Lan.BeaconPort = EnvInt("ZORV_LAB_BEACON", FZorvLanBeacon::DefaultPort);
    int32 Listed = 0;
    for (int32 Search = 0; Search < std::min(Searches, 20); ++Search)
    {
        bool bDone = false;
        TArray<FZorvSessionSearchResult> Rows;
        Lan.OnFindSessionsComplete = [&](bool, const TArray<FZorvSessionSearchResult>& Results) {
            bDone = true;
            Rows = Results;
        };
        ASSERT_TRUE(Lan.FindSessions(0, 32));
        const auto Start = FClock::now();
        while (!bDone && SecondsSince(Start) < 10.0)
        {
            Lan.Tick();
            Nap();
        }
        ASSERT_TRUE(bDone);
        bool bFound = false;
        for (const FZorvSessionSearchResult& Row : Rows)
        {
            bFound = bFound || (Row.SessionId == ExpectId && Row.HostAddress == ExpectAt);
            if (Searches == 1)
            {
                Say("row " + Row.SessionId + " " + Row.HostAddress);
            }
        }
        Say(Str::Printf("search %d: %d rows%s", Search + 1, int32(Rows.size()), bFound ? ", the host listed" : ""));
        Listed += bFound ? 1 : 0;
    }
    if (!ExpectId.empty())
    {
        EXPECT_EQ(Listed, std::min(Searches, 20)) << "searches that listed " << ExpectId << " at " << ExpectAt;
    }
}
