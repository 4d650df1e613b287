/*
 * Finds the working day by casting the world's game state; FindSite also turns down the attract
 * scene.
 */
#include "Zorvane/Shift/ZorvWorkingDay.h"

#include "Engine/World/GameStateBase.h"
#include "Engine/World/World.h"

IZorvWorkingDay* IZorvWorkingDay::Find(const UWorld* World)
{
    return World ? dynamic_cast<IZorvWorkingDay*>(World->GetGameState()) : nullptr;
}

IZorvWorkingDay* IZorvWorkingDay::FindSite(const UWorld* World)
{
    IZorvWorkingDay* Day = Find(World);
    return Day && !Day->IsAttractScene() ? Day : nullptr;
}
