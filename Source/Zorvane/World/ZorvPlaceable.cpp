/*
 * Gives placed things a replicated source kit, empty settings defaults for derived classes to
 * override, and a lookup of upgrade effects by the kit's family.
 */
#include "Zorvane/World/ZorvPlaceable.h"

#include "Engine/Object/Class.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/World/ZorvWorkingDay.h"

ZCLASS_IMPL(AZorvPlaceable)

AZorvPlaceable::AZorvPlaceable()
{
    SetReplicates(true);
}

void AZorvPlaceable::DeclareProperties(TPropertyBuilder<AZorvPlaceable>& P)
{
    ZPROP(P, SourceTool).Replicated();
}

FString AZorvPlaceable::CaptureSettings() const
{
    return FString();
}

void AZorvPlaceable::ApplySettings(const TMap<FString, FString>& Settings)
{
    (void)Settings;
}

float AZorvPlaceable::CardModifier(FName EffectKey) const
{
    const UWorld* World = GetWorld();
    const IZorvWorkingDay* GameState = IZorvWorkingDay::Find(World);
    const UZorvToolDef* Tool = SourceTool.Get();
    if (!GameState || !Tool)
    {
        // One is the neutral factor, so a caller can multiply by the result without checking for a
        // missing kit or game state.
        return 1.f;
    }
    return GameState->UpgradeModifier(Tool->Family, EffectKey);
}
