#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"

#include "Engine/Object/Class.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"

ZCLASS_IMPL(UZorvSlapstickSubsystem)

UZorvSlapstickSubsystem* UZorvSlapstickSubsystem::Get(const AActor* Actor)
{
    UWorld* World = Actor ? Actor->GetWorld() : nullptr;
    return World ? World->GetSubsystem<UZorvSlapstickSubsystem>() : nullptr;
}

EZorvSlapstickMode UZorvSlapstickSubsystem::GetSiteMode() const
{
    const UWorld* World = GetWorld();
    const AZorvGameState* GS = World ? World->GetGameState<AZorvGameState>() : nullptr;
    return GS ? GS->SlapstickMode : EZorvSlapstickMode::Full;
}

bool UZorvSlapstickSubsystem::RecordIncident(AZorvCharacter*, const FVector&, EZorvSlapCause, AZorvCharacter*, bool, const FString&)
{
    return false;
}

void UZorvSlapstickSubsystem::TrackFlyingItem(AActor*, AZorvCharacter*, bool) {}
