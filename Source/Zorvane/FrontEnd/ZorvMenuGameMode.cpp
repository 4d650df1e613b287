#include "Zorvane/FrontEnd/ZorvMenuGameMode.h"

#include "Engine/World/Pawn.h"
#include "Zorvane/FrontEnd/ZorvAttractGameState.h"
#include "Zorvane/FrontEnd/ZorvMenuController.h"
#include "Zorvane/FrontEnd/ZorvMenuHUD.h"

ZCLASS_IMPL(AZorvMenuGameMode)

AZorvMenuGameMode::AZorvMenuGameMode()
{
    DefaultPawnClass = APawn::StaticClass();
    PlayerControllerClass = AZorvMenuController::StaticClass();
    HUDClass = AZorvMenuHUD::StaticClass();
    GameStateClass = AZorvAttractGameState::StaticClass();
}
