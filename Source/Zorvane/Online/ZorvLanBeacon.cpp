/*
 * Builds, sends and checks the datagrams by which a searcher and a host find each other. Both
 * packets start with an 8-byte mark and a 4-byte number; the searcher picks the number, the host
 * copies it into its reply, and ReadReply refuses a reply whose number differs. The host path runs
 * from OpenHost to repeated AnswerQueries calls, the search path from StartSearch through
 * RepeatQuery and ReadAnswers to StopSearch. Each path has its own socket, so one object can host
 * and search at once. The limits on text and numbers sit in two tables that ReadReply walks for
 * each line it parses.
 */
#include "Zorvane/Online/ZorvLanBeacon.h"

#include "Engine/Core/CommandLine.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

namespace
{
// Queries and replies carry different marks, so a host never takes a reply for a query and answers
// it.
constexpr char QueryMagic[] = "ZORVLANQ";
constexpr char ReplyMagic[] = "ZORVLANR";
// The terminating zero of the mark is not sent: the arrays hold 9 bytes, the packet 8.
constexpr size_t MagicBytes = 8;

// Appends the number lowest byte first, whatever the machine's own byte order: 0x01020304 goes out
// as 04 03 02 01. GetNonce must read the same order.
void PutNonce(TArray<uint8>& Out, uint32 Nonce)
{
    for (int32 Shift = 0; Shift < 32; Shift += 8)
    {
        Out.push_back(uint8(Nonce >> Shift));
    }
}

// Reads four bytes without a length check, so callers compare the packet's size first.
uint32 GetNonce(const uint8* Data)
{
    // Each byte is widened before its shift; left as uint8 it would be promoted to a signed int,
    // which a high byte shifted by 24 can overflow.
    return uint32(Data[0]) | uint32(Data[1]) << 8 | uint32(Data[2]) << 16 | uint32(Data[3]) << 24;
}

/// Text of a field: no control characters, no line breaks, not longer than Limit bytes.
bool CleanField(FStringView Value, size_t Limit, FString& Out)
{
    Out = Str::StripControlChars(Value);
    // The limit applies to what is left after stripping. Out is already written when this returns
    // false, so a caller has to discard it then.
    return Out.size() <= Limit;
}

// Accepts a whole decimal number within Min and Max and leaves Out alone on failure. from_chars
// takes no leading space or plus sign, and the pointer check refuses trailing text, so "77x" fails
// although 77 was parsed.
bool ReadBoundedInt(FStringView Text, int32 Min, int32 Max, int32& Out)
{
    // Eleven characters hold the longest int32, "-2147483648".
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

// The size must match exactly: 8 bytes of mark and 4 of number make 12. It is tested before
// memcmp, which would otherwise read past a short packet.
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
    // Stripping the value removes line breaks, which would otherwise start a new line in the body
    // and let one value pose as another key.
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

// Parses into a local advert and moves it to Out at the end, so a refused reply leaves Out
// unchanged. One bad line refuses the whole reply, while a key found in no table is passed over.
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
        // Steps past the line break. For a last line without one, End is the body's size, so Start
        // lands beyond it and the loop ends.
        Start = End + 1;
        // Splits at the first equals sign, so a value may contain more of them. An empty line has
        // none and refuses the reply.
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
    // A host without a port cannot be joined, and one without a session id cannot be told apart
    // from others in the results, so both are required.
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

FString FZorvLanBeacon::BindAddressFromCommandLine()
{
    FString Text;
    FUdpAddress Parsed;
    // Parsed with port 0 because just the address text is kept; OpenHost supplies the port.
    if (!FParse::Value(FCommandLine::Get(), "NetBindAddress=", Text) || !FUdpAddress::Parse(Text, 0, Parsed))
    {
        return FString();
    }
    return Parsed.IpText();
}

bool FZorvLanBeacon::IsAnswerable(uint32 Ip)
{
    const uint32 A = Ip >> 24, B = (Ip >> 16) & 0xFF;
    return A == 10 || A == 127 || (A == 172 && B >= 16 && B <= 31) || (A == 192 && B == 168) || (A == 169 && B == 254);
}

bool FZorvLanBeacon::OpenHost(int32 Port, FString& OutError, const FString& BindAddress)
{
    FUdpAddress Bind = FUdpAddress::Any(Port);
    if (!BindAddress.empty() && !FUdpAddress::Parse(BindAddress, Port, Bind))
    {
        OutError = Str::Printf("'%s' is not an IPv4 address", Str::StripControlChars(BindAddress).c_str());
        return false;
    }
    AnswersTo.clear();
    return HostSocket.Open(Bind, false, OutError);
}

// Counts answers in one-second windows per address. With a window opened at 10.0, four queries up
// to 10.3 are answered, a fifth at 10.5 is refused, and one at 11.0 opens a new window. A refused
// query does not extend the window.
bool FZorvLanBeacon::TakeAnswer(uint32 From, double Now)
{
    auto Found = AnswersTo.find(From);
    if (Found == AnswersTo.end())
    {
        if (AnswersTo.size() >= MaxTrackedAddresses)
        {
            // Forget the counts whose second is over; when every one is current, answer nobody new.
            for (auto It = AnswersTo.begin(); It != AnswersTo.end();)
            {
                It = Now - It->second.WindowStart >= 1.0 ? AnswersTo.erase(It) : std::next(It);
            }
            if (AnswersTo.size() >= MaxTrackedAddresses)
            {
                return false;
            }
        }
        // Starts at zero because the shared path below counts this answer.
        Found = AnswersTo.emplace(From, FAnswerCount{Now, 0}).first;
    }
    FAnswerCount& Count = Found->second;
    // A time before the window's start also opens a new one, so a stale count cannot block an
    // address until the clock catches up.
    if (Now - Count.WindowStart >= 1.0 || Now < Count.WindowStart)
    {
        Count = FAnswerCount{Now, 0};
    }
    if (Count.Count >= MaxAnswersPerAddressPerSecond)
    {
        return false;
    }
    ++Count.Count;
    return true;
}

void FZorvLanBeacon::CloseHost()
{
    HostSocket.Close();
}

void FZorvLanBeacon::AnswerQueries(const FZorvLanAdvert& Advert)
{
    // A bounded number a call, so a flood of queries costs a frame no more than this.
    FUdpDatagram Query;
    for (int32 Count = 0; Count < 64 && HostSocket.Receive(Query, 64); ++Count)
    {
        uint32 Nonce = 0;
        // The order matters: TakeAnswer comes last, so malformed packets and senders outside the
        // answerable ranges use up neither an answer nor a tracked address.
        if (!ReadQuery(Query.Bytes.data(), Query.Bytes.size(), Nonce) || !IsAnswerable(Query.From.Ip) ||
            !TakeAnswer(Query.From.Ip, Query.ReceivedAt))
        {
            continue;
        }
        const TArray<uint8> Reply = MakeReply(Nonce, Advert);
        HostSocket.SendTo(Reply.data(), Reply.size(), Query.From);
    }
}

// Ends any running search first, then takes a new number, so late answers to the earlier search no
// longer match.
bool FZorvLanBeacon::StartSearch(int32 Port, FString& OutError)
{
    StopSearch();
    // Port 0 lets the system choose a free port; hosts reply to whatever address and port the
    // query came from.
    if (!SearchSocket.Open(FUdpAddress::Any(0), true, OutError))
    {
        return false;
    }
    static std::mt19937 Random{std::random_device{}()};
    SearchNonce = uint32(Random());
    // Stamped before the first copy leaves, so no answer can seem to come back sooner than it did.
    SearchSentAt = FUdpSocket::Now();
    const bool bSent = RepeatQuery(Port);
    if (!bSent)
    {
        // Copied out before StopSearch closes the socket that holds the error.
        OutError = SearchSocket.GetLastError();
        StopSearch();
    }
    return bSent;
}

// Sends the same number as the first query, so answers to any copy are accepted. True when at
// least one of the two targets could be sent to.
bool FZorvLanBeacon::RepeatQuery(int32 Port)
{
    const TArray<uint8> Query = MakeQuery(SearchNonce);
    bool bSent = false;
    for (const FUdpAddress& Target : {FUdpAddress::Broadcast(Port), FUdpAddress::Loopback(Port)})
    {
        // The loopback is tried even after the broadcast succeeded, since the right side of |= is
        // evaluated each time.
        bSent |= SearchSocket.IsOpen() && SearchSocket.SendTo(Query.data(), Query.size(), Target);
    }
    return bSent;
}

void FZorvLanBeacon::ReadAnswers(TArray<FZorvLanAnswer>& Out)
{
    FUdpDatagram Reply;
    // Asks for one byte more than ReadReply allows, so an oversized datagram, even cut to 1201
    // bytes, is still refused for its size.
    for (int32 Count = 0; Count < 256 && SearchSocket.Receive(Reply, MaxPacketBytes + 1); ++Count)
    {
        FZorvLanAnswer Answer;
        if (!ReadReply(Reply.Bytes.data(), Reply.Bytes.size(), SearchNonce, Answer.Advert))
        {
            continue;
        }
        Answer.FromIp = Reply.From.IpText();
        // Sent at 5.000 and received at 5.012 gives 12 ms. A negative difference becomes 0.
        Answer.PingMs = std::max(0, int32(std::lround((Reply.ReceivedAt - SearchSentAt) * 1000.0)));
        Out.push_back(std::move(Answer));
    }
}

void FZorvLanBeacon::StopSearch()
{
    SearchSocket.Close();
}
