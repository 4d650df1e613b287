#pragma once
// The local player of a HUD test: a controller on the world, taken as this machine's own, with
// the site's HUD.

#include "Engine/World/World.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Player/ZorvPlayerController.h"

namespace ZorvHUDTest
{
/// The local controller spawned on World; its HUD is GetHUD<AZorvHUD>() (null if none was made).
inline AZorvPlayerController* SpawnLocalPlayer(UWorld& World)
{
    AZorvPlayerController* PC = World.SpawnActor<AZorvPlayerController>();
    if (PC)
    {
        PC->SetIsLocalPlayerController(true);
        PC->ClientSetHUD(AZorvHUD::StaticClass());
    }
    return PC;
}
} // namespace ZorvHUDTest
