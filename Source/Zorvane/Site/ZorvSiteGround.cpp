/*
 * Casts the world's game state to the interface; either one missing gives null.
 */
#include "Zorvane/Site/ZorvSiteGround.h"

#include "Engine/World/GameStateBase.h"
#include "Engine/World/World.h"

IZorvSiteGround* IZorvSiteGround::Find(const UWorld* World)
{
    return World ? dynamic_cast<IZorvSiteGround*>(World->GetGameState()) : nullptr;
}
