/*
 * Finds the game instance through the chain of outers and asks it for the world on demand, so no
 * world pointer is kept here.
 */
#include "Engine/World/GameInstanceSubsystem.h"

#include "Engine/World/GameInstance.h"

ZCLASS_IMPL(UGameInstanceSubsystem)

UGameInstance* UGameInstanceSubsystem::GetGameInstance() const
{
    return GetTypedOuter<UGameInstance>();
}

UWorld* UGameInstanceSubsystem::GetWorld() const
{
    UGameInstance* GameInstance = GetGameInstance();
    return GameInstance ? GameInstance->GetWorld() : nullptr;
}
