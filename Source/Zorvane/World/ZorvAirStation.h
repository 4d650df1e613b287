#pragma once
// AZorvAirStation: the ventilation fan. A worker closer than RadiusCm to it breathes freely.
// Game thread only.

#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/World/ZorvPlaceable.h"

class AZorvAirStation : public AZorvPlaceable, public IZorvFreshAir
{
    ZCLASS(AZorvAirStation, AZorvPlaceable, Zorvane)
public:
    AZorvAirStation();
    static void DeclareProperties(TPropertyBuilder<AZorvAirStation>& P);

    /// cm around the fan within which the air is good.
    float RadiusCm = 1200.f;

    bool GivesAirAt(const FVector& Location) const override;
    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
};
