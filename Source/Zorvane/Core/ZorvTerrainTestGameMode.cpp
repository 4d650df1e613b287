/*
 * Chooses the classes a player gets on this map and fills in a missing badge number during login.
 * The base login runs last, so the number is already set when it starts.
 */
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"

#include "Engine/Object/Class.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Data/ZorvHandedClass.h"

ZCLASS_IMPL(AZorvTerrainTestGameMode)

AZorvTerrainTestGameMode::AZorvTerrainTestGameMode()
{
    PlayerControllerClass = AZorvPlayerController::StaticClass();
    PlayerStateClass = AZorvPlayerState::StaticClass();
    DefaultPawnClass = AZorvCharacter::StaticClass();
    // With no class in the slot, HUDClass keeps what the base constructor gave it.
    if (UClass* Hud = TZorvHandedClass<FZorvSiteHUDSlot>::Get())
    {
        HUDClass = Hud;
    }
}

void AZorvTerrainTestGameMode::PostLogin(APlayerController* NewPlayer)
{
    if (AZorvPlayerState* PS = NewPlayer ? NewPlayer->GetPlayerState<AZorvPlayerState>() : nullptr; PS && PS->EmployeeNumber == 0)
    {
        PS->EmployeeNumber = AZorvPlayerState::BadgeNumberFor(PS->GetPlayerName());
    }
    AGameModeBase::PostLogin(NewPlayer);
}
