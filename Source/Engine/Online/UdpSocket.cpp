/*
 * Wraps one system UDP socket, whose handle is -1 whenever it is closed; the other calls test for
 * that. Open always starts from a closed socket and leaves none behind when the bind fails.
 * Receive asks the system for a datagram together with its arrival stamp, then ArrivalTime turns
 * that stamp into a time on the Now clock. Failed sends and reads leave their reason in LastError,
 * while Open reports through its own argument.
 */
#include "Engine/Online/UdpSocket.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
sockaddr_in ToSockaddr(const FUdpAddress& Address)
{
    sockaddr_in Out{};
    Out.sin_family = AF_INET;
    Out.sin_addr.s_addr = htonl(Address.Ip);
    Out.sin_port = htons(uint16(Address.Port));
    return Out;
}

int64 Nanoseconds(const timespec& Time)
{
    return int64(Time.tv_sec) * 1'000'000'000 + int64(Time.tv_nsec);
}

/// The arrival stamp of a received message, moved from the wall clock (the only clock the
/// system stamps arrivals on) to the monotonic one by its age; the time of reading when the
/// message carries no stamp or the wall clock stepped back since.
double ArrivalTime(msghdr& Message)
{
    // Both clocks are read back to back, so that the age taken from one can be subtracted from the
    // other.
    const double ReadAt = FUdpSocket::Now();
    timespec Wall{};
    ::clock_gettime(CLOCK_REALTIME, &Wall);
    for (cmsghdr* Header = CMSG_FIRSTHDR(&Message); Header; Header = CMSG_NXTHDR(&Message, Header))
    {
        if (Header->cmsg_level != SOL_SOCKET || Header->cmsg_type != SCM_TIMESTAMPNS)
        {
            continue;
        }
        timespec Stamp{};
        std::memcpy(&Stamp, CMSG_DATA(Header), sizeof(Stamp));
        // With the wall clock at 100.5 s and a stamp of 100.2 s the age is 0.3 s, so a read at
        // 40.0 s on the monotonic clock gives an arrival at 39.7 s.
        const int64 AgeNs = Nanoseconds(Wall) - Nanoseconds(Stamp);
        return AgeNs > 0 ? ReadAt - double(AgeNs) * 1e-9 : ReadAt;
    }
    return ReadAt;
}
} // namespace

FUdpSocket::~FUdpSocket()
{
    Close();
}

double FUdpSocket::Now()
{
    return FPlatformTime::Seconds();
}

bool FUdpSocket::Open(const FUdpAddress& Address, bool bBroadcast, FString& OutError)
{
    Close();
    Handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (Handle < 0)
    {
        OutError = std::strerror(errno);
        return false;
    }
    const int One = 1;
    ::setsockopt(Handle, SOL_SOCKET, SO_REUSEADDR, &One, sizeof(One));
    if (bBroadcast)
    {
        ::setsockopt(Handle, SOL_SOCKET, SO_BROADCAST, &One, sizeof(One));
    }
    // Arrivals stamped by the system, so a late read still knows when a datagram came.
    ::setsockopt(Handle, SOL_SOCKET, SO_TIMESTAMPNS, &One, sizeof(One));
    const sockaddr_in Bind = ToSockaddr(Address);
    if (::bind(Handle, reinterpret_cast<const sockaddr*>(&Bind), sizeof(Bind)) != 0)
    {
        // The reason is taken before Close, which may change errno.
        OutError = Str::Printf("UDP %d: %s", Address.Port, std::strerror(errno));
        Close();
        return false;
    }
    return true;
}

void FUdpSocket::Close()
{
    if (Handle >= 0)
    {
        ::close(Handle);
        // Marks the socket closed, so a second Close, or the destructor after one, does not close
        // a handle number the system may have given to something else.
        Handle = -1;
    }
}

FUdpAddress FUdpSocket::GetLocalAddress() const
{
    sockaddr_in Bound{};
    socklen_t Size = sizeof(Bound);
    if (Handle < 0 || ::getsockname(Handle, reinterpret_cast<sockaddr*>(&Bound), &Size) != 0)
    {
        return FUdpAddress{};
    }
    // The system reports address and port in network byte order.
    return FUdpAddress{ntohl(Bound.sin_addr.s_addr), ntohs(Bound.sin_port)};
}

int32 FUdpSocket::GetLocalPort() const
{
    return GetLocalAddress().Port;
}

bool FUdpSocket::SendTo(const uint8* Data, size_t Size, const FUdpAddress& To)
{
    if (Handle < 0)
    {
        LastError = "socket not open";
        return false;
    }
    const sockaddr_in Target = ToSockaddr(To);
    if (::sendto(Handle, Data, Size, 0, reinterpret_cast<const sockaddr*>(&Target), sizeof(Target)) < 0)
    {
        LastError = std::strerror(errno);
        return false;
    }
    return true;
}

bool FUdpSocket::Receive(FUdpDatagram& Out, size_t MaxBytes)
{
    if (Handle < 0)
    {
        return false;
    }
    // At least one byte is allocated, so the buffer pointer is real even when MaxBytes is 0; the
    // length given to the system below stays MaxBytes.
    Out.Bytes.resize(std::max<size_t>(MaxBytes, 1));
    iovec Buffer{Out.Bytes.data(), MaxBytes};
    sockaddr_in From{};
    // The system writes control messages here, and the CMSG macros read their headers in place,
    // hence the alignment.
    alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(timespec)) * 2];
    msghdr Message{};
    Message.msg_name = &From;
    Message.msg_namelen = sizeof(From);
    Message.msg_iov = &Buffer;
    Message.msg_iovlen = 1;
    Message.msg_control = Control;
    Message.msg_controllen = sizeof(Control);
    const ssize_t Got = ::recvmsg(Handle, &Message, 0);
    if (Got < 0)
    {
        // These two codes only mean that nothing is waiting, so the last real error is kept.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
        {
            LastError = std::strerror(errno);
        }
        Out.Bytes.clear();
        return false;
    }
    // Cuts the buffer to what arrived. An empty datagram is valid in UDP, so 0 bytes still counts
    // as a success.
    Out.Bytes.resize(size_t(Got));
    Out.From = {ntohl(From.sin_addr.s_addr), ntohs(From.sin_port)};
    Out.ReceivedAt = ArrivalTime(Message);
    return true;
}
