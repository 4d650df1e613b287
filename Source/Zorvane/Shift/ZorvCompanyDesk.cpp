/*
 * Finds the company's desk by casting the world's game state to the interface.
 */
#include "Zorvane/Shift/ZorvCompanyDesk.h"

#include "Engine/World/GameStateBase.h"
#include "Engine/World/World.h"

IZorvCompanyDesk* IZorvCompanyDesk::Find(const UWorld* World)
{
    return World ? dynamic_cast<IZorvCompanyDesk*>(World->GetGameState()) : nullptr;
}
