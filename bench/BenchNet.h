#pragma once
// Network helpers of the benches that open a listen host.

#include "Engine/Core/CoreTypes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZorvBench
{
/// A UDP port on 127.0.0.1 that nothing holds right now, so a bench's host never meets a game
/// or another bench on the default port. 0 when none could be had.
inline int32 FreeLoopbackPort()
{
    const int Socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (Socket < 0)
    {
        return 0;
    }
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof(Address);
    int32 Port = 0;
    if (::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0 &&
        ::getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length) == 0)
    {
        Port = ntohs(Address.sin_port);
    }
    ::close(Socket);
    return Port;
}
} // namespace ZorvBench
