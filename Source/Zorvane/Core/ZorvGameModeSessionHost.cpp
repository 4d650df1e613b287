// What the co-op advert asks of the site game mode.
#include "Zorvane/Core/ZorvGameMode.h"

#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"

float AZorvGameMode::GetDeepestMetres() const
{
    const UWorld* World = GetWorld();
    const AZorvGameState* GS = World ? Cast<AZorvGameState>(World->GetGameState()) : nullptr;
    return GS ? GS->DeepestM : 0.f;
}
