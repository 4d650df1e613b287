/*
 * Reaches the site commands by cast from the world's authority game mode; null without a world or
 * the interface.
 */
#include "Zorvane/Player/ZorvSiteCommands.h"

#include "Engine/World/GameModeBase.h"
#include "Engine/World/World.h"

IZorvSiteCommands* IZorvSiteCommands::Find(const UWorld* World)
{
    return World ? dynamic_cast<IZorvSiteCommands*>(World->GetAuthGameMode()) : nullptr;
}
