/*
 * Answers from the site when the world's game state implements IZorvWorkerSite, and otherwise
 * falls back to the tool's own definition or the game's registry.
 */
#include "Zorvane/Items/ZorvWorkerSite.h"

#include "Engine/World/GameStateBase.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvToolDef.h"

IZorvWorkerSite* IZorvWorkerSite::Find(const UWorld* World)
{
    // The cast is checked at run time, so a null game state or one without the interface gives
    // null.
    return World ? dynamic_cast<IZorvWorkerSite*>(World->GetGameState()) : nullptr;
}

float ZorvWorkerSite::ToolUseIntervalSeconds(const UWorld* World, const UZorvToolDef* Tool)
{
    if (const IZorvWorkerSite* Site = IZorvWorkerSite::Find(World))
    {
        return Site->GetToolUseIntervalSeconds(Tool);
    }
    return Tool ? Tool->UseInterval : 0.6f;
}

float ZorvWorkerSite::ToolRangeCm(const UWorld* World, const UZorvToolDef* Tool)
{
    if (const IZorvWorkerSite* Site = IZorvWorkerSite::Find(World))
    {
        return Site->GetToolRangeCm(Tool);
    }
    return Tool ? Tool->RangeCm : 0.f;
}

UZorvContentRegistry* ZorvWorkerSite::Content(const UObject* WorldContext)
{
    const IZorvWorkerSite* Site = WorldContext ? IZorvWorkerSite::Find(WorldContext->GetWorld()) : nullptr;
    UZorvContentRegistry* Registry = Site ? Site->GetContentRegistry() : nullptr;
    // Two cases end here: no site, or a site that keeps the default null answer of
    // GetContentRegistry.
    return Registry ? Registry : UZorvContentRegistry::Get(WorldContext);
}
