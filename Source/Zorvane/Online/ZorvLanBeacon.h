#pragma once
// FZorvLanBeacon: how sites on the local network find each other over UDP. A searcher sends a
// short query to the beacon port by broadcast (and to 127.0.0.1, for sites on this machine); a
// hosting process answers each query with its advert: the session's settings keys, its owner,
// its game port and a session id. The searcher takes the host's address from the socket, never
// from the advert's text, and the ping from the socket's clock: the query's sending to the
// answer's arrival, however many frames later the answer is read.
//
// The host's beacon binds the address the game's port binds (-NetBindAddress=, else every
// interface) and answers only machines of private, link-local or loopback addresses, a few
// answers a second per address, so it can be neither reached from the internet nor used to
// reflect traffic at someone.
//
// Answers are outside input: a reply is read only when it is small, carries the query's number
// and every field is within its bounds (text lengths, counts, ports); anything else is dropped.
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Online/UdpSocket.h"
#include "Zorvane/Online/ZorvSessionSettings.h"

/// What a host advertises.
struct FZorvLanAdvert
{
    FZorvSessionSettings Settings;
    FString Owner;
    int32 GamePort = 0;
    FString SessionId;
};

/// One answer a search heard.
struct FZorvLanAnswer
{
    FZorvLanAdvert Advert;
    /// The numeric address the answer came from ("127.0.0.1").
    FString FromIp;
    /// The round trip in ms, from the query's sending to the answer's arrival (not its reading).
    int32 PingMs = 0;
};

class FZorvLanBeacon
{
public:
    /// The beacon port unless -ZorvLanPort= names another.
    static constexpr int32 DefaultPort = 14001;
    /// Largest datagram sent or read.
    static constexpr size_t MaxPacketBytes = 1200;
    /// Longest text of a field, in bytes (longer adverts are refused).
    static constexpr size_t MaxNameBytes = 96;
    static constexpr size_t MaxBuildBytes = 40;
    static constexpr size_t MaxIdBytes = 32;
    /// Highest crew count or crew cap an advert may carry.
    static constexpr int32 MaxCrewValue = 64;

    /// The beacon port of this run: -ZorvLanPort= when it is a port, else DefaultPort.
    static int32 PortFromCommandLine();

    static TArray<uint8> MakeQuery(uint32 Nonce);
    static bool ReadQuery(const uint8* Data, size_t Size, uint32& OutNonce);
    static TArray<uint8> MakeReply(uint32 Nonce, const FZorvLanAdvert& Advert);
    /// Reads a reply to the query Nonce; false for anything malformed, out of bounds or for
    /// another query.
    static bool ReadReply(const uint8* Data, size_t Size, uint32 Nonce, FZorvLanAdvert& Out);

    FZorvLanBeacon() = default;
    ~FZorvLanBeacon();
    FZorvLanBeacon(const FZorvLanBeacon&) = delete;
    FZorvLanBeacon& operator=(const FZorvLanBeacon&) = delete;

    /// Answers a host sends one address per second, at most.
    static constexpr int32 MaxAnswersPerAddressPerSecond = 4;
    /// Addresses whose answer counts a host keeps at once (a flood of made-up senders costs no more).
    static constexpr size_t MaxTrackedAddresses = 256;

    /// The address of -NetBindAddress= when it is a numeric IPv4 address, else empty (every
    /// interface).
    static FString BindAddressFromCommandLine();
    /// Whether a host answers a query from Ip (host byte order): private (10/8, 172.16/12,
    /// 192.168/16), link-local (169.254/16) and loopback (127/8) addresses only.
    static bool IsAnswerable(uint32 Ip);

    /// Host: listens for queries on Port of BindAddress ("" for every interface).
    bool OpenHost(int32 Port, FString& OutError, const FString& BindAddress = FString());
    void CloseHost();
    bool IsHosting() const { return HostSocket.IsOpen(); }
    /// Host: the address its socket is bound to.
    FUdpAddress GetHostAddress() const { return HostSocket.GetLocalAddress(); }
    /// Host: answers every query that arrived with Advert.
    void AnswerQueries(const FZorvLanAdvert& Advert);

    /// Searcher: sends a new query to Port (broadcast and 127.0.0.1).
    bool StartSearch(int32 Port, FString& OutError);
    /// Searcher: sends the search's query again (a host whose answer was lost, in a crowd of
    /// answers that overran the socket, answers again); round trips still count from the first.
    bool RepeatQuery(int32 Port);
    /// Searcher: the answers that arrived since the last call.
    void ReadAnswers(TArray<FZorvLanAnswer>& Out);
    void StopSearch();

private:
    /// Whether From may have one more answer now (counts it when so).
    bool TakeAnswer(uint32 From, double Now);

    struct FAnswerCount
    {
        double WindowStart = 0;
        int32 Count = 0;
    };
    TMap<uint32, FAnswerCount> AnswersTo;
    FUdpSocket HostSocket;
    FUdpSocket SearchSocket;
    uint32 SearchNonce = 0;
    /// When the query went out, on FUdpSocket::Now's clock.
    double SearchSentAt = 0;
};
