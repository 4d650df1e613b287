#pragma once
// AZorvTerrainTestGameMode: the rules of the terrain test map. The engine's plain rules, but
// every player gets the crew's controller and a badged worker to walk the ground with, so joining
// players sync the host's ground and report its hash. Server only, like every game mode.

#include "Engine/World/GameModeBase.h"

class AZorvTerrainTestGameMode : public AGameModeBase
{
    ZCLASS(AZorvTerrainTestGameMode, AGameModeBase, Zorvane)
public:
    AZorvTerrainTestGameMode();
    /// Gives the arriving player a badge number from the name, then the engine's start.
    void PostLogin(APlayerController* NewPlayer) override;
};
