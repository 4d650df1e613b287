/*
 * Supplies the class registrations and the remote-call definitions for the objects declared in
 * NetTestObjects.h.
 */
#include "NetTestObjects.h"

// In the calls below, the bracketed parameter list must match the header's declaration, and the
// bare names after it are the arguments passed on.
ZCLASS_IMPL(UNetTestComponent)
ZCLASS_IMPL(UNetTestActor)
ZCLASS_IMPL(UNetTestLink)

ZNET_FUNCTION(UNetTestComponent, ServerBump, Server, Reliable, (int32 Amount), Amount)
ZNET_FUNCTION(UNetTestComponent, ClientHint, Client, Reliable, (const FString& Text), Text)
ZNET_FUNCTION_VALIDATED(UNetTestActor, ServerSetHealth, Server, Reliable, (int32 Value), Value)
ZNET_FUNCTION(UNetTestActor, ServerChatter, Server, Reliable, (int32 Seq), Seq)
ZNET_FUNCTION(UNetTestActor, ServerPoint, Server, Reliable, (UObject * Target), Target)
ZNET_FUNCTION(UNetTestActor, ClientNote, Client, Reliable, (const FString& Text), Text)
ZNET_FUNCTION(UNetTestActor, MulticastReliable, Multicast, Reliable, (int32 Seq), Seq)
ZNET_FUNCTION(UNetTestActor, MulticastUnreliable, Multicast, Unreliable, (int32 Seq), Seq)
