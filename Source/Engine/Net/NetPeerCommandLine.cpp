/*
 * Turns the command line into one of two time-limited loops, a listening host or a joining client,
 * each ticking its own FNetDriver over FEnetTransport about thirty times a second. Driver
 * callbacks write what happened into locals captured by reference, and the loop reads those locals
 * between ticks. The host option is looked for first, so a line that holds both options runs as a
 * host. Once a loop ends, the driver is shut down before its root object is marked as garbage.
 */
#include "Engine/Net/NetPeerCommandLine.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/EnetTransport.h"
#include "Engine/Net/NetDriver.h"

#include <chrono>
#include <thread>

namespace
{
constexpr double FrameSeconds = 1.0 / 30.0;
const char* const LoopbackAddress = "127.0.0.1";

void SleepFrame()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
}

int RunHost(int32 Port, double Seconds, int32 MaxPlayers, const FString& Name)
{
    UObject* Root = NewObject<UObject>(nullptr, FName("NetPeerHost"));
    FNetDriverSettings Settings;
    Settings.MaxPlayers = MaxPlayers;
    Settings.HostPlayerName = Name;
    Settings.MapUrl = "/Game/Zorvane/Maps/L_Site";
    FNetDriver Driver(std::make_unique<FEnetTransport>(), Root, Settings);
    int32 Seen = 0;
    Driver.OnLogin = [&Seen](FNetConnection& Connection) {
        ++Seen;
        UE_LOG(LogNet, Log, "Host sees player %s", Connection.PlayerName.c_str());
    };
    FString Error;
    if (!Driver.Listen(static_cast<uint16>(Port), Error, LoopbackAddress))
    {
        Root->MarkAsGarbage();
        return 3;
    }
    const double Start = FPlatformTime::Seconds();
    // The limit is read from the platform clock rather than summed from FrameSeconds, because a
    // real frame takes the 33 ms sleep plus the tick's own work.
    while (FPlatformTime::Seconds() - Start < Seconds)
    {
        Driver.Tick(FrameSeconds);
        // Seen only rises, so it tells "nobody has come yet" from "everybody has left". With two
        // clients the player count falls back from 3 to 1, the host itself, while Seen stays at 2.
        if (Seen > 0 && Driver.GetNumPlayers() == 1)
        {
            UE_LOG(LogNet, Log, "Every client has left; the host closes");
            break;
        }
        SleepFrame();
    }
    Driver.Shutdown();
    Root->MarkAsGarbage();
    return 0;
}

int RunClient(const FString& Address, double Seconds, const FString& Name)
{
    FString Host = Address;
    int32 Port = NetLimits::DefaultPort;
    // The last colon splits host from port; without one, the whole text is the host and the
    // default port stands.
    const size_t Colon = Address.rfind(':');
    if (Colon != FString::npos)
    {
        Host = Address.substr(0, Colon);
        const TOptional<int32> Parsed = Str::ToInt32(Address.substr(Colon + 1));
        // Text that is no number becomes 0, so the one range check rejects it too. A port of 70000
        // must stop here, since the later cast to uint16 would wrap it to 4464.
        Port = Parsed ? *Parsed : 0;
        if (Port <= 0 || Port > 65535)
        {
            UE_LOG(LogNet, Error, "'%s' is not an address with a port", Str::StripControlChars(Address).c_str());
            return 3;
        }
    }
    if (Host != LoopbackAddress)
    {
        UE_LOG(LogNet, Error, "This test mode joins 127.0.0.1 only");
        return 3;
    }
    UObject* Root = NewObject<UObject>(nullptr, FName("NetPeerClient"));
    FNetDriver Driver(std::make_unique<FEnetTransport>(), Root);
    // A negative value means no verdict yet; the failure callback ends the loop by setting 2 or 3.
    int Result = -1;
    Driver.OnNetworkFailure = [&Result](ENetworkFailure Failure, const FString& Text) {
        Result = Failure == ENetworkFailure::FailureReceived || Failure == ENetworkFailure::OutdatedClient ? 2 : 3;
        UE_LOG(LogNet, Log, "Join failed (%s): %s", LexToString(Failure), Text.c_str());
    };
    FString Error;
    if (!Driver.Connect(Host, static_cast<uint16>(Port), Name, FString(), Error))
    {
        Root->MarkAsGarbage();
        return 3;
    }
    double WelcomedAt = -1.0;
    const double Start = FPlatformTime::Seconds();
    // The outer limit covers the longest handshake and the full stay after it. With the default
    // stay of 3 seconds that is 3 + 15 + 2 = 20 seconds.
    while (Result < 0 && FPlatformTime::Seconds() - Start < Seconds + NetLimits::HandshakeTimeoutSeconds + 2.0)
    {
        Driver.Tick(FrameSeconds);
        if (WelcomedAt < 0.0 && Driver.IsConnectedToServer())
        {
            WelcomedAt = FPlatformTime::Seconds();
            UE_LOG(LogNet, Log, "Client sees host %s", Driver.GetConnections()[0]->PlayerName.c_str());
        }
        // The stay is counted from the welcome, not from Start, so a slow handshake does not
        // shorten it.
        if (WelcomedAt >= 0.0 && FPlatformTime::Seconds() - WelcomedAt >= Seconds)
        {
            Result = 0;
            break;
        }
        SleepFrame();
    }
    // The clock ran out with neither a failure nor a completed stay.
    if (Result < 0)
    {
        Result = 3;
    }
    UE_LOG(LogNet, Log, "Client leaves");
    Driver.Shutdown();
    Root->MarkAsGarbage();
    return Result;
}
} // namespace

bool HandleNetPeerCommandLine(int& OutExitCode)
{
    const FString& Line = FCommandLine::Get();
    FString Name;
    double Seconds = 0.0;
    int32 Port = 0;
    if (FParse::Value(Line, "NetHost=", Port))
    {
        Name = "Host";
        Seconds = 20.0;
        int32 MaxPlayers = 4;
        FParse::Value(Line, "NetName=", Name);
        FParse::Value(Line, "NetSeconds=", Seconds);
        FParse::Value(Line, "NetMaxPlayers=", MaxPlayers);
        if (Port <= 0 || Port > 65535)
        {
            UE_LOG(LogNet, Error, "-NetHost needs a port number");
            OutExitCode = 3;
            // True means the option was found and dealt with, even when the port was bad;
            // OutExitCode is left untouched only when neither option is present.
            return true;
        }
        OutExitCode = RunHost(Port, Seconds, MaxPlayers, Str::StripControlChars(Name));
        return true;
    }
    FString Address;
    if (FParse::Value(Line, "NetJoin=", Address))
    {
        Name = "Player";
        Seconds = 3.0;
        FParse::Value(Line, "NetName=", Name);
        FParse::Value(Line, "NetSeconds=", Seconds);
        OutExitCode = RunClient(Address, Seconds, Name);
        return true;
    }
    return false;
}
