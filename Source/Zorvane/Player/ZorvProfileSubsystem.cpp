/*
 * Asks the profile for the player id as the subsystem starts and hands it to the game instance,
 * when there is one.
 */
#include "Zorvane/Player/ZorvProfileSubsystem.h"

#include "Engine/World/GameInstance.h"
#include "Zorvane/Player/ZorvProfile.h"

ZCLASS_IMPL(UZorvProfileSubsystem)

void UZorvProfileSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    if (UGameInstance* Instance = GetGameInstance())
    {
        Instance->SetLocalPlayerId(ZorvProfile::GetPlayerId());
    }
}
