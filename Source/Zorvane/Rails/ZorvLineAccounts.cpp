/*
 * Finds the accounts through the world's game state, giving null if it doesn't implement them.
 */
#include "Zorvane/Rails/ZorvLineAccounts.h"

#include "Engine/World/GameStateBase.h"
#include "Engine/World/World.h"

IZorvLineAccounts* IZorvLineAccounts::Find(const UWorld* World)
{
    return World ? dynamic_cast<IZorvLineAccounts*>(World->GetGameState()) : nullptr;
}
