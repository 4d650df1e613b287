/*
 * Defines the log category that the net code writes to, and maps failure kinds to fixed names.
 */
#include "Engine/Net/NetTypes.h"

DEFINE_LOG_CATEGORY(LogNet)

const char* LexToString(ENetworkFailure Failure)
{
    // There is no default case, so a compiler can warn when a new kind lacks a name; a value
    // outside the list still yields "Unknown", never null.
    switch (Failure)
    {
    case ENetworkFailure::ConnectionLost: return "ConnectionLost";
    case ENetworkFailure::ConnectionTimeout: return "ConnectionTimeout";
    case ENetworkFailure::OutdatedClient: return "OutdatedClient";
    case ENetworkFailure::OutdatedServer: return "OutdatedServer";
    case ENetworkFailure::FailureReceived: return "FailureReceived";
    case ENetworkFailure::PendingConnectionFailure: return "PendingConnectionFailure";
    case ENetworkFailure::NetDriverListenFailure: return "NetDriverListenFailure";
    case ENetworkFailure::ConnectionDropped: return "ConnectionDropped";
    }
    return "Unknown";
}
