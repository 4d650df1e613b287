#include "Zorvane/Comedy/ZorvComedyDirector.h"

#include "Engine/Object/Class.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"

ZCLASS_IMPL(AZorvComedyDirector)

AZorvComedyDirector::AZorvComedyDirector() = default;

AZorvComedyDirector* AZorvComedyDirector::Get(const UObject* WorldContext)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    for (AZorvComedyDirector* Director : TActorRange<AZorvComedyDirector>(World))
    {
        if (!Director->IsActorBeingDestroyed())
        {
            return Director;
        }
    }
    return nullptr;
}

void AZorvComedyDirector::TryKevinCameo(AActor* Player, const FString& Tag)
{
    // Kevin is not on the site yet: there is nobody to stage.
    (void)Player;
    (void)Tag;
}
