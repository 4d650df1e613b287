#pragma once
// FUdpSocket: one non-blocking IPv4 UDP datagram socket. It binds to an address and port, sends
// datagrams (to one address or, when opened for it, by broadcast) and hands back the datagrams
// that arrived, each with its sender and the time it reached this machine. That time is the
// system's own stamp of the arrival, moved onto the socket's monotonic clock (Now), so a
// datagram read a frame or a second late still tells when it came: round trips measured on
// this clock do not include how long the reader took to look.
//
// One thread at a time; the socket closes when it is destroyed.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Online/UdpAddress.h"

/// One datagram a socket received.
struct FUdpDatagram
{
    /// Its bytes, cut to the size the read allowed.
    TArray<uint8> Bytes;
    /// The address and port it came from; a reply sent there reaches the sender.
    FUdpAddress From;
    /// When it arrived, in seconds on FUdpSocket::Now's clock (not when it was read).
    double ReceivedAt = 0;
};

class FUdpSocket
{
public:
    FUdpSocket() = default;
    ~FUdpSocket();
    FUdpSocket(const FUdpSocket&) = delete;
    FUdpSocket& operator=(const FUdpSocket&) = delete;

    /// Seconds on the socket's clock: monotonic (never steps with the wall clock), zero
    /// arbitrary; the clock of FUdpDatagram::ReceivedAt. Any thread.
    static double Now();

    /// Opens the socket bound to Address (FUdpAddress::Any(0): every interface, any free port);
    /// other sockets may bind the same port too. With bBroadcast it may send to
    /// FUdpAddress::Broadcast. An open socket is closed first. False with the reason in
    /// OutError when the system refuses ("UDP <port>: <reason>" when the bind fails).
    bool Open(const FUdpAddress& Address, bool bBroadcast, FString& OutError);
    void Close();
    bool IsOpen() const { return Handle >= 0; }
    /// The port the socket is bound to (the one the system chose for port 0); 0 when closed.
    int32 GetLocalPort() const;
    /// The address and port the socket is bound to (0.0.0.0 for every interface); all zero
    /// when closed.
    FUdpAddress GetLocalAddress() const;

    /// Sends one datagram to To without waiting; false when it could not be sent (closed, or
    /// the system refused: GetLastError says why).
    bool SendTo(const uint8* Data, size_t Size, const FUdpAddress& To);
    /// Takes the oldest datagram waiting, at most MaxBytes of it (the rest of a longer one is
    /// dropped, so read one byte more than the largest datagram wanted to tell it was too
    /// long). False at once when none waits or the socket is closed.
    bool Receive(FUdpDatagram& Out, size_t MaxBytes);

    /// The reason of the last refused send or receive.
    const FString& GetLastError() const { return LastError; }

private:
    int Handle = -1;
    FString LastError;
};
