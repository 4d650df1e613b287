#include "Zorvane/Online/ZorvLanBeacon.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/PlatformTime.h"
#include "Zorvane/ZorvLog.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr char QueryMagic[] = "ZORVLANQ";
constexpr char ReplyMagic[] = "ZORVLANR";
constexpr size_t MagicBytes = 8;

void PutNonce(TArray<uint8>& Out, uint32 Nonce)
{
    for (int32 Shift = 0; Shift < 32; Shift += 8)
    {
        Out.push_back(uint8(Nonce >> Shift));
    }
}

uint32 GetNonce(const uint8* Data)
{
    return uint32(Data[0]) | uint32(Data[1]) << 8 | uint32(Data[2]) << 16 | uint32(Data[3]) << 24;
}

/// Text of a field: no control characters, no line breaks, not longer than Limit bytes.
bool CleanField(FStringView Value, size_t Limit, FString& Out)
{
    Out = Str::StripControlChars(Value);
    return Out.size() <= Limit;
}

bool ReadBoundedInt(FStringView Text, int32 Min, int32 Max, int32& Out)
{
    if (Text.empty() || Text.size() > 11)
    {
        return false;
    }
    int32 Value = 0;
    const auto [Ptr, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Error != std::errc() || Ptr != Text.data() + Text.size() || Value < Min || Value > Max)
    {
        return false;
    }
    Out = Value;
    return true;
}

struct FIntBound
{
    const char* Key;
    int32 Min;
    int32 Max;
};
constexpr FIntBound IntKeys[] = {
    {"ZORVDAY", 0, 1000000},
    {"ZORVCREW", 0, FZorvLanBeacon::MaxCrewValue},
    {"ZORVMAX", 1, FZorvLanBeacon::MaxCrewValue},
    {"ZORVDEPTH", 0, 1000000},
};
struct FTextBound
{
    const char* Key;
    size_t Limit;
};
constexpr FTextBound TextKeys[] = {
    {"ZORVSITE", FZorvLanBeacon::MaxNameBytes},
    {"ZORVHOST", FZorvLanBeacon::MaxNameBytes},
    {"ZORVANE_GAME", 16},
    {"ZORVANE_BUILD", FZorvLanBeacon::MaxBuildBytes},
};

int OpenUdp(int32 BindPort, bool bBroadcast, FString& OutError)
{
    const int Socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (Socket < 0)
    {
        OutError = std::strerror(errno);
        return -1;
    }
    const int One = 1;
    ::setsockopt(Socket, SOL_SOCKET, SO_REUSEADDR, &One, sizeof(One));
    if (bBroadcast)
    {
        ::setsockopt(Socket, SOL_SOCKET, SO_BROADCAST, &One, sizeof(One));
    }
    ::fcntl(Socket, F_SETFL, ::fcntl(Socket, F_GETFL, 0) | O_NONBLOCK);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_ANY);
    Address.sin_port = htons(uint16(BindPort));
    if (::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0)
    {
        OutError = Str::Printf("UDP %d: %s", BindPort, std::strerror(errno));
        ::close(Socket);
        return -1;
    }
    return Socket;
}
} // namespace

int32 FZorvLanBeacon::PortFromCommandLine()
{
    FString Text;
    int32 Port = DefaultPort;
    if (FParse::Value(FCommandLine::Get(), "ZorvLanPort=", Text) && !ReadBoundedInt(Text, 1, 65535, Port))
    {
        UE_LOG(LogZorvane, Warning, "-ZorvLanPort=%s is no port; the LAN beacon uses %d.", Str::StripControlChars(Text).c_str(), DefaultPort);
        Port = DefaultPort;
    }
    return Port;
}

TArray<uint8> FZorvLanBeacon::MakeQuery(uint32 Nonce)
{
    TArray<uint8> Out(QueryMagic, QueryMagic + MagicBytes);
    PutNonce(Out, Nonce);
    return Out;
}

bool FZorvLanBeacon::ReadQuery(const uint8* Data, size_t Size, uint32& OutNonce)
{
    if (Size != MagicBytes + 4 || std::memcmp(Data, QueryMagic, MagicBytes) != 0)
    {
        return false;
    }
    OutNonce = GetNonce(Data + MagicBytes);
    return true;
}

TArray<uint8> FZorvLanBeacon::MakeReply(uint32 Nonce, const FZorvLanAdvert& Advert)
{
    TArray<uint8> Out(ReplyMagic, ReplyMagic + MagicBytes);
    PutNonce(Out, Nonce);
    FString Body;
    auto Line = [&Body](const FString& Key, const FString& Value) { Body += Key + "=" + Str::StripControlChars(Value) + "\n"; };
    for (const TPair<FString, FString>& Entry : Advert.Settings.Keys)
    {
        Line(Entry.first, Entry.second);
    }
    Line("OWNER", Advert.Owner);
    Line("PORT", Str::Printf("%d", Advert.GamePort));
    Line("SESSION", Advert.SessionId);
    Out.insert(Out.end(), Body.begin(), Body.end());
    if (Out.size() > MaxPacketBytes)
    {
        Out.resize(MaxPacketBytes);
    }
    return Out;
}

bool FZorvLanBeacon::ReadReply(const uint8* Data, size_t Size, uint32 Nonce, FZorvLanAdvert& Out)
{
    if (Size < MagicBytes + 4 || Size > MaxPacketBytes || std::memcmp(Data, ReplyMagic, MagicBytes) != 0 ||
        GetNonce(Data + MagicBytes) != Nonce)
    {
        return false;
    }
    FZorvLanAdvert Advert;
    const FStringView Body(reinterpret_cast<const char*>(Data) + MagicBytes + 4, Size - MagicBytes - 4);
    bool bPort = false;
    size_t Start = 0;
    while (Start < Body.size())
    {
        size_t End = Body.find('\n', Start);
        if (End == FStringView::npos)
        {
            End = Body.size();
        }
        const FStringView Line = Body.substr(Start, End - Start);
        Start = End + 1;
        const size_t Eq = Line.find('=');
        if (Eq == FStringView::npos)
        {
            return false;
        }
        const FString Key(Line.substr(0, Eq));
        const FStringView Value = Line.substr(Eq + 1);
        FString Text;
        int32 Number = 0;
        bool bKnown = false;
        for (const FIntBound& Bound : IntKeys)
        {
            if (Key == Bound.Key)
            {
                if (!ReadBoundedInt(Value, Bound.Min, Bound.Max, Number))
                {
                    return false;
                }
                Advert.Settings.Set(Key, Number);
                bKnown = true;
            }
        }
        for (const FTextBound& Bound : TextKeys)
        {
            if (Key == Bound.Key)
            {
                if (!CleanField(Value, Bound.Limit, Text))
                {
                    return false;
                }
                Advert.Settings.Set(Key, Text);
                bKnown = true;
            }
        }
        if (Key == "OWNER")
        {
            if (!CleanField(Value, MaxNameBytes, Advert.Owner))
            {
                return false;
            }
        }
        else if (Key == "PORT")
        {
            if (!ReadBoundedInt(Value, 1, 65535, Advert.GamePort))
            {
                return false;
            }
            bPort = true;
        }
        else if (Key == "SESSION")
        {
            if (!CleanField(Value, MaxIdBytes, Advert.SessionId))
            {
                return false;
            }
        }
        else if (!bKnown)
        {
            // A key of a newer build: skipped, within the packet's bound.
        }
    }
    if (!bPort || Advert.SessionId.empty())
    {
        return false;
    }
    Out = std::move(Advert);
    return true;
}

FZorvLanBeacon::~FZorvLanBeacon()
{
    CloseHost();
    StopSearch();
}

bool FZorvLanBeacon::OpenHost(int32 Port, FString& OutError)
{
    CloseHost();
    HostSocket = OpenUdp(Port, false, OutError);
    return HostSocket >= 0;
}

void FZorvLanBeacon::CloseHost()
{
    if (HostSocket >= 0)
    {
        ::close(HostSocket);
        HostSocket = -1;
    }
}

void FZorvLanBeacon::AnswerQueries(const FZorvLanAdvert& Advert)
{
    if (HostSocket < 0)
    {
        return;
    }
    // A bounded number a call, so a flood of queries costs a frame no more than this.
    for (int32 Count = 0; Count < 64; ++Count)
    {
        uint8 Buffer[64];
        sockaddr_in From{};
        socklen_t FromSize = sizeof(From);
        const ssize_t Got = ::recvfrom(HostSocket, Buffer, sizeof(Buffer), 0, reinterpret_cast<sockaddr*>(&From), &FromSize);
        if (Got < 0)
        {
            return;
        }
        uint32 Nonce = 0;
        if (!ReadQuery(Buffer, size_t(Got), Nonce))
        {
            continue;
        }
        const TArray<uint8> Reply = MakeReply(Nonce, Advert);
        ::sendto(HostSocket, Reply.data(), Reply.size(), 0, reinterpret_cast<sockaddr*>(&From), FromSize);
    }
}

bool FZorvLanBeacon::StartSearch(int32 Port, FString& OutError)
{
    StopSearch();
    SearchSocket = OpenUdp(0, true, OutError);
    if (SearchSocket < 0)
    {
        return false;
    }
    static std::mt19937 Random{std::random_device{}()};
    SearchNonce = uint32(Random());
    const TArray<uint8> Query = MakeQuery(SearchNonce);
    bool bSent = false;
    for (const char* Target : {"255.255.255.255", "127.0.0.1"})
    {
        sockaddr_in To{};
        To.sin_family = AF_INET;
        To.sin_port = htons(uint16(Port));
        ::inet_pton(AF_INET, Target, &To.sin_addr);
        bSent |= ::sendto(SearchSocket, Query.data(), Query.size(), 0, reinterpret_cast<sockaddr*>(&To), sizeof(To)) >= 0;
    }
    SearchSentAt = FPlatformTime::Seconds();
    if (!bSent)
    {
        OutError = std::strerror(errno);
        StopSearch();
    }
    return bSent;
}

void FZorvLanBeacon::ReadAnswers(TArray<FZorvLanAnswer>& Out)
{
    if (SearchSocket < 0)
    {
        return;
    }
    for (int32 Count = 0; Count < 256; ++Count)
    {
        uint8 Buffer[MaxPacketBytes + 1];
        sockaddr_in From{};
        socklen_t FromSize = sizeof(From);
        const ssize_t Got = ::recvfrom(SearchSocket, Buffer, sizeof(Buffer), 0, reinterpret_cast<sockaddr*>(&From), &FromSize);
        if (Got < 0)
        {
            return;
        }
        FZorvLanAnswer Answer;
        if (!ReadReply(Buffer, size_t(Got), SearchNonce, Answer.Advert))
        {
            continue;
        }
        char Ip[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &From.sin_addr, Ip, sizeof(Ip));
        Answer.FromIp = Ip;
        Answer.PingMs = int32((FPlatformTime::Seconds() - SearchSentAt) * 1000.0 + 0.5);
        Out.push_back(std::move(Answer));
    }
}

void FZorvLanBeacon::StopSearch()
{
    if (SearchSocket >= 0)
    {
        ::close(SearchSocket);
        SearchSocket = -1;
    }
}
