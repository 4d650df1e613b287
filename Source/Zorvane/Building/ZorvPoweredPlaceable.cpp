/*
 * Adds to a placeable the tick and the values a power network reads, with defaults that derived
 * machines can override.
 */
#include "Zorvane/Building/ZorvPoweredPlaceable.h"

#include "Engine/Object/Class.h"
#include "Engine/World/SceneComponent.h"

ZCLASS_IMPL(AZorvPoweredPlaceable)

AZorvPoweredPlaceable::AZorvPoweredPlaceable()
{
    PrimaryActorTick.bCanEverTick = true;
}

void AZorvPoweredPlaceable::DeclareProperties(TPropertyBuilder<AZorvPoweredPlaceable>& P)
{
    ZPROP(P, bPowered).Replicated();
    ZPROP(P, PowerDemandKW).Edit();
}

// A machine asks for power at all times unless its class overrides this.
bool AZorvPoweredPlaceable::NeedsPower() const
{
    return true;
}

float AZorvPoweredPlaceable::PowerDistanceTo(const FVector& From) const
{
    const USceneComponent* Root = GetRootComponent();
    return float(FVector::Dist(From, Root ? Root->GetComponentLocation() : FVector::ZeroVector));
}
