/*
 * Finds the attract-scene interface on a world's game state by dynamic cast, or null.
 */
#include "Zorvane/FX/ZorvAttractScene.h"

#include "Engine/World/GameStateBase.h"
#include "Engine/World/World.h"

const IZorvAttractScene* IZorvAttractScene::Find(const UWorld* World)
{
    return World ? dynamic_cast<const IZorvAttractScene*>(World->GetGameState()) : nullptr;
}
