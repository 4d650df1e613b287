/*
 * Finds the incident book by casting the game state across to the interface.
 */
#include "Zorvane/Physics/ZorvIncidentSite.h"

#include "Engine/World/GameStateBase.h"
#include "Engine/World/World.h"

IZorvIncidentSite* IZorvIncidentSite::Find(const UWorld* World)
{
    return World ? dynamic_cast<IZorvIncidentSite*>(World->GetGameState()) : nullptr;
}
