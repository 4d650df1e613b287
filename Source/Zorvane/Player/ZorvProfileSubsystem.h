#pragma once
// UZorvProfileSubsystem: hands the player's profile to the engine when the game starts: the
// player's own id (ZorvProfile::GetPlayerId), which the local player logs in with, as the host
// or as a joiner, so the host knows every player by it rather than by a login name that two
// machines (or two copies of the game) may share. Game thread.

#include "Engine/World/GameInstanceSubsystem.h"

class UZorvProfileSubsystem : public UGameInstanceSubsystem
{
    ZCLASS(UZorvProfileSubsystem, UGameInstanceSubsystem, Zorvane)
public:
    void Initialize(FSubsystemCollectionBase& Collection) override;
};
