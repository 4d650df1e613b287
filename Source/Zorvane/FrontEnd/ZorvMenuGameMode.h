#pragma once
// AZorvMenuGameMode: the game mode of the menu level. The local player gets the menu
// controller and the menu HUD, and a plain pawn that only holds the camera; the attract
// director that runs the working site behind the menu is spawned as play starts. Game thread
// only.

#include "Engine/World/GameModeBase.h"

class AZorvMenuGameMode : public AGameModeBase
{
    ZCLASS(AZorvMenuGameMode, AGameModeBase, Zorvane)
public:
    AZorvMenuGameMode();
    void StartPlay() override;
};
