#include "Zorvane/Core/ZorvDepth.h"

#include "Engine/World/Actor.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

namespace ZorvDepth
{
float GetActorDepthBelowSurfaceM(const AActor* Actor)
{
    const AZorvTerrainActor* Terrain = Actor ? AZorvTerrainActor::FindTerrainActor(Actor->GetWorld()) : nullptr;
    return Terrain ? Terrain->GetDepthBelowSurfaceM(Actor->GetActorLocation()) : 0.f;
}
} // namespace ZorvDepth
