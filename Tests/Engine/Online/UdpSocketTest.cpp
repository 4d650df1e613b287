#include "Engine/Online/UdpSocket.h"

#include "Engine/Core/StringUtil.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
/// A socket on the loopback at a port the system picks, so tests never fight over one.
void OpenOnLoopback(FUdpSocket& Socket)
{
    FString Error;
    ASSERT_TRUE(Socket.Open(FUdpAddress::Loopback(0), false, Error)) << Error;
    ASSERT_GT(Socket.GetLocalPort(), 0);
}

bool Send(FUdpSocket& From, const FString& Text, const FUdpAddress& To)
{
    return From.SendTo(reinterpret_cast<const uint8*>(Text.data()), Text.size(), To);
}

/// Waits (a few seconds at most) for the next datagram.
bool ReceiveSoon(FUdpSocket& Socket, FUdpDatagram& Out, size_t MaxBytes)
{
    const double GiveUp = FUdpSocket::Now() + 5;
    while (!Socket.Receive(Out, MaxBytes))
    {
        if (FUdpSocket::Now() > GiveUp)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

FString Text(const FUdpDatagram& Datagram)
{
    return FString(Datagram.Bytes.begin(), Datagram.Bytes.end());
}
} // namespace

TEST(UdpSocket, ADatagramArrivesWithItsSenderAndAReplyFindsTheWayBack)
{
    FUdpSocket Asker, Answerer;
    OpenOnLoopback(Asker);
    OpenOnLoopback(Answerer);
    FUdpDatagram Got;
    EXPECT_FALSE(Answerer.Receive(Got, 64)) << "nothing waits, and the read does not block";

    ASSERT_TRUE(Send(Asker, "who is there", FUdpAddress::Loopback(Answerer.GetLocalPort())));
    ASSERT_TRUE(ReceiveSoon(Answerer, Got, 64));
    EXPECT_EQ(Text(Got), "who is there");
    EXPECT_EQ(Got.From, FUdpAddress::Loopback(Asker.GetLocalPort()));
    EXPECT_EQ(Got.From.IpText(), "127.0.0.1");

    ASSERT_TRUE(Send(Answerer, "0123456789", Got.From));
    FUdpDatagram Reply;
    ASSERT_TRUE(ReceiveSoon(Asker, Reply, 4));
    EXPECT_EQ(Text(Reply), "0123") << "a longer datagram is cut to the read";
    EXPECT_FALSE(Asker.Receive(Reply, 64)) << "and its rest is gone";
    EXPECT_TRUE(Reply.Bytes.empty());
}

TEST(UdpSocket, ADatagramKeepsTheTimeItArrivedNotTheTimeItWasRead)
{
    FUdpSocket Sender, Reader;
    OpenOnLoopback(Sender);
    OpenOnLoopback(Reader);
    // The system switches arrival stamps on a moment after a process's first socket asks for
    // them (the switch is deferred to a kernel worker); until then a datagram is stamped only
    // when it is read. Wait for the switch: a datagram read 30 ms after it was sent says so.
    bool bStamping = false;
    for (int32 Try = 0; Try < 100 && !bStamping; ++Try)
    {
        ASSERT_TRUE(Send(Sender, "warm", FUdpAddress::Loopback(Reader.GetLocalPort())));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        FUdpDatagram Warm;
        ASSERT_TRUE(ReceiveSoon(Reader, Warm, 64));
        bStamping = FUdpSocket::Now() - Warm.ReceivedAt > 0.02;
    }
    ASSERT_TRUE(bStamping) << "the system never stamped an arrival";
    const double Before = FUdpSocket::Now();
    ASSERT_TRUE(Send(Sender, "stamp", FUdpAddress::Loopback(Reader.GetLocalPort())));
    const double Sent = FUdpSocket::Now();
    // The reader looks only much later, as a busy frame would.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    FUdpDatagram Got;
    ASSERT_TRUE(ReceiveSoon(Reader, Got, 64));
    const double Read = FUdpSocket::Now();
    ASSERT_GE(Read - Sent, 0.99);
    EXPECT_GE(Got.ReceivedAt, Before - 0.001);
    // Loopback delivers within the send, though a loaded machine can hold the delivery back for
    // a good fraction of a second; the margin allows that and stays half the second short of
    // when the reader looked.
    EXPECT_LE(Got.ReceivedAt, Sent + 0.5) << "read " << (Read - Got.ReceivedAt) << " s after its arrival";
}

TEST(UdpSocket, WhatTheSystemRefusesIsReportedAndLeavesTheSocketClosed)
{
    // A port another program holds for itself alone.
    const int Holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(Holder, 0);
    sockaddr_in Held{};
    Held.sin_family = AF_INET;
    Held.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t HeldSize = sizeof(Held);
    ASSERT_EQ(::bind(Holder, reinterpret_cast<const sockaddr*>(&Held), sizeof(Held)), 0);
    ASSERT_EQ(::getsockname(Holder, reinterpret_cast<sockaddr*>(&Held), &HeldSize), 0);
    const int32 HeldPort = ntohs(Held.sin_port);

    FUdpSocket Socket;
    FString Error;
    EXPECT_FALSE(Socket.Open(FUdpAddress::Loopback(HeldPort), false, Error));
    ::close(Holder);
    EXPECT_TRUE(Str::StartsWith(Error, Str::Printf("UDP %d: ", HeldPort))) << Error;
    EXPECT_FALSE(Socket.IsOpen());
    EXPECT_EQ(Socket.GetLocalPort(), 0);
    FUdpDatagram Got;
    EXPECT_FALSE(Socket.Receive(Got, 64));
    EXPECT_FALSE(Send(Socket, "x", FUdpAddress::Loopback(9)));

    OpenOnLoopback(Socket);
    EXPECT_FALSE(Send(Socket, "x", FUdpAddress::Broadcast(9))) << "broadcast needs a socket opened for it";
    EXPECT_FALSE(Socket.GetLastError().empty());
    Socket.Close();
    EXPECT_FALSE(Socket.IsOpen());
    EXPECT_EQ(Socket.GetLocalPort(), 0);
}
