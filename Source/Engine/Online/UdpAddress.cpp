/*
 * Converts IPv4 addresses between text, the system's network byte order and the host order kept in
 * Ip, and picks an address of this machine to show. Parse writes its result only once every check
 * has passed, so a refused text leaves Out alone.
 */
#include "Engine/Online/UdpAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

bool FUdpAddress::Parse(FStringView IpText, int32 Port, FUdpAddress& Out)
{
    // inet_pton takes exactly four decimal parts of 0..255, nothing shorter or looser.
    if (IpText.empty() || IpText.size() >= INET_ADDRSTRLEN || Port < 0 || Port > 65535)
    {
        return false;
    }
    // inet_pton needs a terminated string, which a view does not promise.
    const FString Text(IpText);
    in_addr Address{};
    if (::inet_pton(AF_INET, Text.c_str(), &Address) != 1)
    {
        return false;
    }
    Out = {ntohl(Address.s_addr), Port};
    return true;
}

FString FUdpAddress::IpText() const
{
    in_addr Address{};
    Address.s_addr = htonl(Ip);
    char Text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &Address, Text, sizeof(Text));
    return Text;
}

FString FUdpAddress::LocalIPv4()
{
    FString Found;
    ifaddrs* List = nullptr;
    if (::getifaddrs(&List) == 0)
    {
        for (const ifaddrs* It = List; It && Found.empty(); It = It->ifa_next)
        {
            // An interface may have no address at all, so the pointer is tested before its family
            // is read.
            if (!It->ifa_addr || It->ifa_addr->sa_family != AF_INET || !(It->ifa_flags & IFF_UP) || (It->ifa_flags & IFF_LOOPBACK))
            {
                continue;
            }
            // The port plays no part in the text, so 0 will do.
            const FUdpAddress Address{ntohl(reinterpret_cast<const sockaddr_in*>(It->ifa_addr)->sin_addr.s_addr), 0};
            Found = Address.IpText();
        }
        ::freeifaddrs(List);
    }
    return Found.empty() || Found == "0.0.0.0" ? FString("127.0.0.1") : Found;
}
