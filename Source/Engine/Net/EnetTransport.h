#pragma once
// FEnetTransport: UDP through ENet. One ENet host per transport, serviced by one thread of its
// own (ENet is not thread-safe, so only that thread touches the host): the game thread queues
// sends and asks for a flush each frame, the service thread sends, receives and turns ENet's
// events into FNetTransportEvents that Poll hands back on the game thread. Channel 0 is reliable
// and ordered, channel 1 unreliable and sequenced.
// The public functions are for the game thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Net/NetTransport.h"

class FEnetTransport final : public INetTransport
{
public:
    FEnetTransport();
    ~FEnetTransport() override;

    bool Listen(const FString& Address, uint16 Port, int32 MaxPeers, FString& OutError) override;
    FNetPeerId Connect(const FString& Host, uint16 Port, FString& OutError) override;
    void Send(FNetPeerId Peer, ENetChannelType Channel, TArray<uint8> Bytes) override;
    void Flush() override;
    void Disconnect(FNetPeerId Peer) override;
    void Poll(TArray<FNetTransportEvent>& OutEvents, size_t MaxEvents = SIZE_MAX) override;
    void Shutdown() override;
    float GetRoundTripMs(FNetPeerId Peer) const override;

private:
    struct FState; // ENet types stay in the source file
    TUniquePtr<FState> State;
};
