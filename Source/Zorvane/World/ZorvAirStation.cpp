/*
 * Keeps the fan in the worker fixtures while it is in play and tells whether a point lies within
 * its replicated reach.
 */
#include "Zorvane/World/ZorvAirStation.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvAirStation)

AZorvAirStation::AZorvAirStation() = default;

void AZorvAirStation::DeclareProperties(TPropertyBuilder<AZorvAirStation>& P)
{
    ZPROP(P, RadiusCm).Replicated();
}

bool AZorvAirStation::GivesAirAt(const FVector& Location) const
{
    // Strictly less: a point exactly RadiusCm away gets no air.
    return FVector::Dist(GetActorLocation(), Location) < double(RadiusCm);
}

void AZorvAirStation::BeginPlay()
{
    AZorvPlaceable::BeginPlay();
    ZorvWorkerFixtures::Add(this);
}

void AZorvAirStation::EndPlay(EEndPlayReason Reason)
{
    ZorvWorkerFixtures::Remove(this);
    AZorvPlaceable::EndPlay(Reason);
}
