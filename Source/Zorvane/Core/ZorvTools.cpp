/*
 * Finds the site game state through the context object and asks it for upgraded figures; a null
 * context or missing world leads to the definition's own.
 */
#include "Zorvane/Core/ZorvTools.h"

#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"

namespace ZorvTools
{
FZorvToolStats GetToolStats(const UObject* WorldContext, const UZorvToolDef* Tool)
{
    const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (const AZorvGameState* GameState = World ? World->GetGameState<AZorvGameState>() : nullptr)
    {
        return GameState->GetUpgradedToolStats(Tool);
    }
    return FZorvToolStats::FromDef(Tool);
}
} // namespace ZorvTools
