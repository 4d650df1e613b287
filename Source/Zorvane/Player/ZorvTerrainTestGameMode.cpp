#include "Zorvane/Player/ZorvTerrainTestGameMode.h"

#include "Zorvane/Player/ZorvPlayerController.h"

ZCLASS_IMPL(AZorvTerrainTestGameMode)

AZorvTerrainTestGameMode::AZorvTerrainTestGameMode() { PlayerControllerClass = AZorvPlayerController::StaticClass(); }
