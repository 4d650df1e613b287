#include "Zorvane/FX/ZorvFXSubsystem.h"

#include "Engine/Object/Class.h"
#include "Engine/World/World.h"

ZCLASS_IMPL(UZorvFXSubsystem)

UZorvFXSubsystem* UZorvFXSubsystem::Get(const UObject* WorldContext)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    return World ? World->GetSubsystem<UZorvFXSubsystem>() : nullptr;
}

void UZorvFXSubsystem::SpawnDebris(const FVector& Location, const FVector& Direction, const FLinearColor& Colour, int32 Count, float Speed,
                                   float Size)
{
    (void)Location, (void)Direction, (void)Colour, (void)Count, (void)Speed, (void)Size;
}

void UZorvFXSubsystem::PlaySfx(EZorvSfx Cue, const FVector& Location, float Volume)
{
    (void)Cue;
    (void)Location;
    (void)Volume;
    if (!bCueTableLoaded)
    {
        return;
    }
}

void UZorvFXSubsystem::PlaySiteCall(EZorvSfx Cue, float Volume)
{
    (void)Cue;
    (void)Volume;
    if (!bCueTableLoaded)
    {
        return;
    }
}

void UZorvFXSubsystem::SpawnFlyingClod(const FVector& From, AActor* Catcher, const FLinearColor& Color, float SizeCm)
{
    (void)From;
    (void)Catcher;
    (void)Color;
    (void)SizeCm;
}

bool UZorvFXSubsystem::IsMenuWorld() const
{
    const UWorld* World = GetWorld();
    return World && World->GetMapName() == "L_Menu";
}
