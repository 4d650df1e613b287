/*
 * Checks that address parsing takes four-part numeric IPv4 text with a port from 0 to 65535, that
 * the text comes back unchanged, and that the machine's own address is readable by the same
 * parser.
 */
#include "Engine/Online/UdpAddress.h"

#include <gtest/gtest.h>

TEST(UdpAddress, OnlyDottedNumericAddressesAndRealPortsRead)
{
    struct FCase
    {
        const char* Text;
        int32 Port;
        bool bRead;
        uint32 Ip;
    };
    const FCase Cases[] = {
        {"127.0.0.1", 14001, true, 0x7F000001u},
        {"192.168.1.23", 7777, true, 0xC0A80117u},
        {"255.255.255.255", 0, true, 0xFFFFFFFFu},
        {"0.0.0.0", 65535, true, 0u},
        {"256.1.1.1", 7777, false, 0},
        {"1.2.3", 7777, false, 0},
        {"1.2.3.4.5", 7777, false, 0},
        {" 1.2.3.4", 7777, false, 0},
        {"localhost", 7777, false, 0},
        {"", 7777, false, 0},
        {"1.2.3.4", 65536, false, 0},
        {"1.2.3.4", -1, false, 0},
    };
    for (const FCase& C : Cases)
    {
        FUdpAddress Out{0x01020304u, 9};
        EXPECT_EQ(FUdpAddress::Parse(C.Text, C.Port, Out), C.bRead) << C.Text << ":" << C.Port;
        if (C.bRead)
        {
            EXPECT_EQ(Out, (FUdpAddress{C.Ip, C.Port})) << C.Text;
            EXPECT_EQ(Out.IpText(), C.Text);
        }
        else
        {
            EXPECT_EQ(Out, (FUdpAddress{0x01020304u, 9})) << "a refused text leaves the address alone: " << C.Text;
        }
    }
    EXPECT_EQ(FUdpAddress::Loopback(5).IpText(), "127.0.0.1");
    EXPECT_EQ(FUdpAddress::Broadcast(5).IpText(), "255.255.255.255");
    EXPECT_EQ(FUdpAddress::Any(5).IpText(), "0.0.0.0");
}

TEST(UdpAddress, TheLocalAddressIsANumericAddressOtherThanAnyInterface)
{
    const FString Local = FUdpAddress::LocalIPv4();
    FUdpAddress Read;
    ASSERT_TRUE(FUdpAddress::Parse(Local, 0, Read)) << Local;
    EXPECT_NE(Read.Ip, 0u) << Local;
}
