#pragma once
// FUdpAddress: an IPv4 address and a UDP port, what FUdpSocket binds to, sends to and reports
// as a datagram's sender. A plain value; any thread.

#include "Engine/Core/CoreTypes.h"

struct FUdpAddress
{
    /// The IPv4 address in host byte order (127.0.0.1 is 0x7F000001).
    uint32 Ip = 0;
    /// The UDP port, 0 to 65535; binding to port 0 takes any free one.
    int32 Port = 0;

    /// Every interface of this machine (0.0.0.0), for binding.
    static FUdpAddress Any(int32 Port) { return {0u, Port}; }
    /// This machine through the loopback (127.0.0.1).
    static FUdpAddress Loopback(int32 Port) { return {0x7F000001u, Port}; }
    /// Everyone on the local network (255.255.255.255); needs a socket opened for broadcast.
    static FUdpAddress Broadcast(int32 Port) { return {0xFFFFFFFFu, Port}; }

    /// Reads a dotted numeric IPv4 address ("192.168.1.23") with a port in 0..65535; false for
    /// anything else, host names included (nothing is looked up).
    static bool Parse(FStringView IpText, int32 Port, FUdpAddress& Out);
    /// The dotted numeric form of Ip ("127.0.0.1").
    FString IpText() const;

    /// The address of the first interface that is up, is not the loopback and has an IPv4
    /// address, as text; "127.0.0.1" when there is none.
    static FString LocalIPv4();

    bool operator==(const FUdpAddress&) const = default;
};
