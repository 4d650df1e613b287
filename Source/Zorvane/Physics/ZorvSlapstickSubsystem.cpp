#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"

#include "Engine/Object/Class.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvWorkerSite.h"

ZCLASS_IMPL(UZorvSlapstickSubsystem)

UZorvSlapstickSubsystem* UZorvSlapstickSubsystem::Get(const AActor* Actor)
{
    UWorld* World = Actor ? Actor->GetWorld() : nullptr;
    return World ? World->GetSubsystem<UZorvSlapstickSubsystem>() : nullptr;
}

uint8 UZorvSlapstickSubsystem::GetSiteMode() const
{
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
    return Site ? Site->GetSlapstickModeIndex() : 0;
}

FString UZorvSlapstickSubsystem::GetModeName(uint8 Mode)
{
    switch (Mode)
    {
    case 0: return "FULL";
    case 1: return "FRIENDLY";
    default: return "OFF";
    }
}

bool UZorvSlapstickSubsystem::RecordIncident(AZorvCharacter*, const FVector&, EZorvSlapCause, AZorvCharacter*, bool, const FString&)
{
    return false;
}

void UZorvSlapstickSubsystem::TrackFlyingItem(AActor*, AActor*, bool) {}

void UZorvSlapstickSubsystem::ApplyBlast(const FVector&, float, AActor*, const FVector&, const FString&, AActor*, bool) {}
