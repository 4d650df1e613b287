/*
 * Sets the classes the menu's game mode works with in its constructor: a plain APawn beside the
 * menu's own controller, HUD and game state.
 */
#include "Zorvane/UI/ZorvMenuGameMode.h"

#include "Engine/World/Pawn.h"
#include "Zorvane/UI/ZorvAttractGameState.h"
#include "Zorvane/UI/ZorvMenuController.h"
#include "Zorvane/UI/ZorvMenuHUD.h"

ZCLASS_IMPL(AZorvMenuGameMode)

AZorvMenuGameMode::AZorvMenuGameMode()
{
    DefaultPawnClass = APawn::StaticClass();
    PlayerControllerClass = AZorvMenuController::StaticClass();
    HUDClass = AZorvMenuHUD::StaticClass();
    GameStateClass = AZorvAttractGameState::StaticClass();
}
