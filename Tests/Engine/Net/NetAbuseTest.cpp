// The host under careless and hostile clients: what a client can make the host keep, and how
// long a joiner that never finishes can hold a slot.

#include "NetTestObjects.h"
#include "NetTestSite.h"

#include "Engine/Object/Archive.h"

#include <gtest/gtest.h>

namespace
{
/// A server call as a client writes it: net id, subobject, function name, arguments.
TArray<uint8> CallMessage(uint32 NetId, const FString& Subobject, const FString& Function, const TArray<uint8>& Arguments = {})
{
    TArray<uint8> Bytes;
    FArchiveWriter Ar(Bytes);
    Ar.Write<uint8>(20);
    Ar.Write<uint32>(NetId);
    Ar.WriteString(Subobject);
    Ar.WriteString(Function);
    for (uint8 Byte : Arguments)
    {
        Ar.Write<uint8>(Byte);
    }
    return Bytes;
}

FNetPeerId ServerPeerOf(FNetTestSite& Site, const FString& PlayerName)
{
    for (FNetConnection* Connection : Site.Server->GetConnections())
    {
        if (Connection->PlayerName == PlayerName)
        {
            return Connection->Peer;
        }
    }
    return 0;
}
} // namespace

TEST(NetAbuse, UnknownFunctionNamesAreNotKept)
{
    FNetTestSite Site;
    FNetTestClient& Attacker = Site.Join("Attacker");
    (void)Attacker;
    FNetObjectParams Params;
    Params.OwnerConnectionId = Site.ConnectionIdOf("Attacker");
    UNetTestActor* Actor = NewObject<UNetTestActor>(Site.ServerRoot);
    const uint32 NetId = Site.Server->AddReplicatedObject(Actor, Params);
    Site.Pump();
    const FNetPeerId Peer = ServerPeerOf(Site, "Attacker");
    ASSERT_NE(Peer, 0u);

    // Names no class has, on the object and on a subobject the object has not.
    const FString Names[] = {"ZorvNetAbuse_NoSuchCall_1", "ZorvNetAbuse_NoSuchCall_2"};
    const FString Subobjects[] = {"", "ZorvNetAbuse_NoSuchPart"};
    for (const FString& Name : Names)
    {
        for (const FString& Subobject : Subobjects)
        {
            Site.ServerTransport->InjectReceived(Peer, ENetChannelType::Reliable, CallMessage(NetId, Subobject, Name));
        }
    }
    Site.Pump(1);
    for (const FString& Name : Names)
    {
        EXPECT_TRUE(FName::Find(Name).IsNone()) << Name;
    }
    EXPECT_TRUE(FName::Find("ZorvNetAbuse_NoSuchPart").IsNone());
    EXPECT_EQ(Site.Server->GetStats().MalformedMessages, 4u);
}
