/*
 * Looks up the interface by dynamic_cast, so a game mode of another kind gives null.
 */
#include "Zorvane/Online/ZorvSessionHost.h"

#include "Engine/World/GameModeBase.h"
#include "Engine/World/World.h"

IZorvSessionHost* IZorvSessionHost::Find(const UWorld* World)
{
    return World ? dynamic_cast<IZorvSessionHost*>(World->GetAuthGameMode()) : nullptr;
}
