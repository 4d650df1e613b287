// The crowd side of the host soak (NetHostSoakTwoProcess.sh): a real game host runs in another
// process on 127.0.0.1, and this process comes at it as a long evening of careless and hostile
// players would: hundreds of joins and leaves, joiners that stall before playing, and a flood of
// refused calls at about a megabyte a second from abusers who come back whenever they are
// closed. Then a real player joins and must be in within two seconds. Skipped unless the script
// names the host's port (ZORV_SOAK_PORT); ZORV_SOAK_LONG=1 runs the long evening.

#include "Engine/Core/StringUtil.h"
#include "Engine/Net/EnetTransport.h"
#include "Engine/Net/NetDriver.h"
#include "Engine/Object/Archive.h"
#include "Engine/Object/Object.h"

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

void Nap()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The build id the script gives the host (ZORV_SOAK_BUILD).
FString SoakBuildId()
{
    const char* Value = std::getenv("ZORV_SOAK_BUILD");
    return Value && *Value ? FString(Value) : FString("dev");
}

// One player joining through a real driver. Logged in once the host sends the objects it owns
// (their copies are not made here: the crowd has no world).
struct FCrowdPlayer
{
    UObject* Root = nullptr;
    TUniquePtr<FNetDriver> Driver;
    bool bIn = false;
    bool bFailed = false;
    FString Failure;

    FCrowdPlayer(uint16 Port, const FString& Name, bool bLoadsMap)
    {
        static int32 Next = 0;
        Root = NewObject<UObject>(nullptr, FName(Str::Printf("SoakPlayer_%d", Next++).c_str()));
        FNetDriverSettings Settings;
        Settings.BuildId = SoakBuildId();
        Driver = std::make_unique<FNetDriver>(std::make_unique<FEnetTransport>(), Root, Settings);
        Driver->OnSpawnObject = [this](UClass*, FName, const FTransform&, bool) -> UObject* {
            bIn = true;
            return nullptr;
        };
        if (!bLoadsMap)
        {
            Driver->OnLoadMap = [](const FString&) {}; // never says it has loaded
        }
        Driver->OnNetworkFailure = [this](ENetworkFailure, const FString& Text) {
            bFailed = true;
            Failure = Text;
        };
        FString Error;
        if (!Driver->Connect("127.0.0.1", Port, Name, FString(), Error))
        {
            bFailed = true;
            Failure = Error;
        }
    }
    ~FCrowdPlayer()
    {
        Driver.reset();
        Root->MarkAsGarbage();
    }
    void Leave()
    {
        Driver->Shutdown();
    }
};

// A client that speaks the handshake by hand, then sends server calls on objects it does not own
// until the host closes it.
struct FAbuser
{
    FEnetTransport Transport;
    FNetPeerId Host = 0;
    bool bWelcomed = false;
    bool bClosed = false;

    FAbuser(uint16 Port, int32 Index)
    {
        FString Error;
        Host = Transport.Connect("127.0.0.1", Port, Error);
        bClosed = Host == 0;
        Name = Str::Printf("Abuser%d", Index);
    }
    void Pump()
    {
        TArray<FNetTransportEvent> Events;
        Transport.Poll(Events);
        for (FNetTransportEvent& Event : Events)
        {
            using EKind = FNetTransportEvent::EKind;
            if (Event.Kind == EKind::Connected)
            {
                TArray<uint8> Hello;
                FArchiveWriter Ar(Hello);
                Ar.Write<uint8>(1);
                Ar.Write<uint32>(0x54454E5Au);
                Ar.Write<uint16>(1);
                Ar.WriteString(SoakBuildId());
                Ar.WriteString(Name);
                Ar.WriteString("");
                Ar.WriteString("");
                Transport.Send(Host, ENetChannelType::Reliable, std::move(Hello));
            }
            else if (Event.Kind == EKind::Received && !Event.Bytes.empty() && Event.Bytes[0] == 2 && !bWelcomed)
            {
                bWelcomed = true;
                Transport.Send(Host, ENetChannelType::Reliable, TArray<uint8>{4});
            }
            else if (Event.Kind == EKind::Disconnected || Event.Kind == EKind::TimedOut)
            {
                bClosed = true;
            }
        }
        Transport.Flush();
    }
    // A call on someone else's object: about a kilobyte with its made-up arguments.
    void SendCalls(size_t Bytes, uint32& NextNetId)
    {
        for (size_t Sent = 0; Sent < Bytes && bWelcomed && !bClosed;)
        {
            TArray<uint8> Call;
            FArchiveWriter Ar(Call);
            Ar.Write<uint8>(20);
            Ar.Write<uint32>(1 + (NextNetId++ % 64));
            Ar.WriteString("");
            Ar.WriteString("ServerSetCrewName");
            Ar.WriteString(FString(1000, 'x'));
            Sent += Call.size();
            Transport.Send(Host, ENetChannelType::Reliable, std::move(Call));
        }
        Transport.Flush();
    }
    FString Name;
};

int32 EnvInt(const char* Name, int32 Default)
{
    const char* Value = std::getenv(Name);
    return Value && *Value ? std::atoi(Value) : Default;
}

TEST(ZorvHostSoak, Crowd)
{
    const int32 Port = EnvInt("ZORV_SOAK_PORT", 0);
    if (Port <= 0)
    {
        GTEST_SKIP() << "run by NetHostSoakTwoProcess.sh against a host process";
    }
    const bool bLong = EnvInt("ZORV_SOAK_LONG", 0) != 0;
    const int32 Cycles = bLong ? 2000 : 500;
    const double FloodSeconds = bLong ? 60.0 : 5.0;
    const auto Start = FClock::now();

    // 1. Joins and leaves, three at a time (the host and three players fill the site).
    int32 Done = 0, Refused = 0;
    {
        TArray<TUniquePtr<FCrowdPlayer>> Lanes(3);
        TArray<FClock::time_point> Since(3, FClock::now());
        int32 Started = 0;
        while (Done < Cycles)
        {
            for (size_t Lane = 0; Lane < Lanes.size(); ++Lane)
            {
                TUniquePtr<FCrowdPlayer>& Player = Lanes[Lane];
                if (!Player && Started < Cycles)
                {
                    Player = std::make_unique<FCrowdPlayer>(uint16(Port), Str::Printf("Visitor%d", Started % 7), true);
                    Since[Lane] = FClock::now();
                    ++Started;
                }
                if (!Player)
                {
                    continue;
                }
                Player->Driver->Tick(0.001);
                if (Player->bIn)
                {
                    Player->Leave();
                    Player.reset();
                    ++Done;
                }
                else if (Player->bFailed || SecondsSince(Since[Lane]) > 5.0)
                {
                    // Refused as full while an earlier visitor's logout is still on its way:
                    // that visitor comes again.
                    ++Refused;
                    Player.reset();
                    --Started;
                }
            }
            ASSERT_LT(Refused, Cycles) << "the host keeps refusing visitors";
            Nap();
        }
    }
    const double CycleSeconds = SecondsSince(Start);
    std::printf("soak: %d joins and leaves in %.1f s (%d attempts refused or retried)\n", Done, CycleSeconds, Refused);

    // 2. Four joiners that stall before playing: two never say hello, two never finish loading.
    // They hold every transport peer 127.0.0.1 may have; the host must time them out.
    const auto StallStart = FClock::now();
    TArray<TUniquePtr<FEnetTransport>> Silent;
    for (int32 Index = 0; Index < 2; ++Index)
    {
        FString Error;
        Silent.push_back(std::make_unique<FEnetTransport>());
        Silent.back()->Connect("127.0.0.1", uint16(Port), Error);
    }
    TArray<TUniquePtr<FCrowdPlayer>> Stalled;
    for (int32 Index = 0; Index < 2; ++Index)
    {
        Stalled.push_back(std::make_unique<FCrowdPlayer>(uint16(Port), Str::Printf("Stalled%d", Index), false));
    }

    // All four in before the flood begins: the silent ones connected, the others welcomed.
    int32 SilentIn = 0;
    while (SilentIn < 2 || !std::all_of(Stalled.begin(), Stalled.end(), [](const auto& P) { return P->Driver->IsConnectedToServer(); }))
    {
        for (auto& Transport : Silent)
        {
            TArray<FNetTransportEvent> Events;
            Transport->Poll(Events);
            SilentIn += int32(std::count_if(Events.begin(), Events.end(), [](const FNetTransportEvent& E) { return E.Kind == FNetTransportEvent::EKind::Connected; }));
            Transport->Flush();
        }
        for (auto& Player : Stalled)
        {
            Player->Driver->Tick(0.001);
        }
        ASSERT_LT(SecondsSince(StallStart), 10.0) << "the stalled joiners could not connect";
        Nap();
    }
    std::printf("soak: four stalled joiners in after %.2f s\n", SecondsSince(StallStart));

    // 3. The flood: about a megabyte a second of refused calls, alongside the stalled joiners and
    // until the host has timed them out; each abuser closed comes back as a new one.
    int32 Abusers = 0;
    TUniquePtr<FAbuser> Abuser;
    uint32 NextNetId = 0;
    uint64 FloodBytes = 0;
    double FloodBegan = -1.0;
    double StalledGoneAfter = -1.0;
    const double StallDeadline = FloodSeconds + 60.0;
    for (;;)
    {
        for (auto& Transport : Silent)
        {
            TArray<FNetTransportEvent> Events;
            Transport->Poll(Events);
            Transport->Flush(); // answers the transport's pings, says nothing of its own
        }
        for (auto& Player : Stalled)
        {
            Player->Driver->Tick(0.001);
        }
        const bool bStalledGone = std::all_of(Stalled.begin(), Stalled.end(), [](const auto& P) { return P->bFailed; });
        if (bStalledGone && StalledGoneAfter < 0.0)
        {
            StalledGoneAfter = SecondsSince(StallStart);
        }
        ASSERT_LT(SecondsSince(StallStart), StallDeadline) << "the stalled joiners were never timed out";
        if (!Abuser || Abuser->bClosed)
        {
            Abuser = std::make_unique<FAbuser>(uint16(Port), ++Abusers);
        }
        Abuser->Pump();
        if (Abuser->bWelcomed && FloodBegan < 0.0)
        {
            FloodBegan = SecondsSince(StallStart);
        }
        if (FloodBegan >= 0.0)
        {
            // 10 KB every 10 ms.
            Abuser->SendCalls(10 * 1024, NextNetId);
            FloodBytes += 10 * 1024;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The flood goes on until the host has timed out every stalled joiner.
            if (SecondsSince(StallStart) - FloodBegan >= FloodSeconds && bStalledGone)
            {
                break;
            }
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    const double Flooded = SecondsSince(StallStart) - FloodBegan;
    std::printf("soak: stalled joiners timed out after %.1f s; flood of %.1f MB in %.1f s (%.2f MB/s) from %d abusers\n",
                StalledGoneAfter, double(FloodBytes) / (1024.0 * 1024.0), Flooded, double(FloodBytes) / (1024.0 * 1024.0) / Flooded, Abusers);
    Abuser.reset();
    Silent.clear();
    Stalled.clear();
    EXPECT_GT(Abusers, 1) << "abusers are closed";
    EXPECT_GT(StalledGoneAfter, 0.0);

    // 4. A real player gets in within two seconds.
    const auto JoinStart = FClock::now();
    FCrowdPlayer Real(uint16(Port), "Real", true);
    while (!Real.bIn && !Real.bFailed && SecondsSince(JoinStart) < 10.0)
    {
        Real.Driver->Tick(0.001);
        Nap();
    }
    const double JoinSeconds = SecondsSince(JoinStart);
    std::printf("soak: the real player was in after %.3f s\n", JoinSeconds);
    EXPECT_TRUE(Real.bIn) << Real.Failure;
    EXPECT_LT(JoinSeconds, 2.0);
    // The player stays a few seconds: the host's frames meanwhile show what the evening left.
    const auto Playing = FClock::now();
    while (SecondsSince(Playing) < 4.0)
    {
        Real.Driver->Tick(0.001);
        Nap();
    }
    Real.Leave();
    for (int32 Frame = 0; Frame < 20; ++Frame)
    {
        Real.Driver->Tick(0.001);
        Nap();
    }
}
} // namespace
