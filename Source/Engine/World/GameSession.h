#pragma once
// AGameSession: the server's session rules: how many players may join. The session and net
// layers read and enforce MaxPlayers.

#include "Engine/World/Actor.h"

class AGameSession : public AActor
{
    ZCLASS(AGameSession, AActor, Engine)
public:
    AGameSession();
    /// Reads MaxPlayers from the travel options ("?MaxPlayers=4"); a bad value is ignored.
    virtual void InitOptions(const FString& Options);
    int32 MaxPlayers = 16;
};
