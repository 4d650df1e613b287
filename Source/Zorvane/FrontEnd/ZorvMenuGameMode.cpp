/*
 * Sets up the menu level: the constructor names the classes to build it from, and StartPlay makes
 * sure an attract director exists before the base class starts play.
 */
#include "Zorvane/FrontEnd/ZorvMenuGameMode.h"

#include "Engine/World/Pawn.h"
#include "Engine/World/World.h"
#include "Zorvane/FrontEnd/ZorvAttractDirector.h"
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

void AZorvMenuGameMode::StartPlay()
{
    UWorld* World = GetWorld();
    // A director already in the world is kept, so no second one is added; AlwaysSpawn keeps a
    // collision from refusing the new one.
    if (World && !AZorvAttractDirector::Find(World))
    {
        FActorSpawnParameters Params;
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        World->SpawnActor<AZorvAttractDirector>(AZorvAttractDirector::StaticClass(), FVector::ZeroVector, FRotator(), Params);
    }
    AGameModeBase::StartPlay();
}
