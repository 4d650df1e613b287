/*
 * Names the controller and pawn classes in the constructor, so players under this mode get the
 * game's own controller and worker body.
 */
#include "Zorvane/Player/ZorvTerrainTestGameMode.h"

#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"

ZCLASS_IMPL(AZorvTerrainTestGameMode)

AZorvTerrainTestGameMode::AZorvTerrainTestGameMode()
{
    PlayerControllerClass = AZorvPlayerController::StaticClass();
    DefaultPawnClass = AZorvCharacter::StaticClass();
}
