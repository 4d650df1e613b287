/*
 * Asks the world's game mode by cast; without a world or a mode implementing the interface, the
 * answer is false.
 */
#include "Zorvane/Automation/ZorvSiteRestoring.h"

#include "Engine/World/GameModeBase.h"
#include "Engine/World/World.h"

bool IZorvSiteRestoring::IsRestoring(const UWorld* World)
{
    const IZorvSiteRestoring* Mode = World ? dynamic_cast<const IZorvSiteRestoring*>(World->GetAuthGameMode()) : nullptr;
    return Mode && Mode->IsRestoringSite();
}
