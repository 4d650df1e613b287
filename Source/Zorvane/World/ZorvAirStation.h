#pragma once
// AZorvAirStation: the ventilation fan. A worker closer than RadiusCm to it breathes freely, and
// a gas cloud that the reach touches ages three times as fast.
// Game thread only.

#include "Zorvane/FX/ZorvGasVent.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/World/ZorvPlaceable.h"

class AZorvAirStation : public AZorvPlaceable, public IZorvFreshAir, public IZorvGasVent
{
    ZCLASS(AZorvAirStation, AZorvPlaceable, Zorvane)
public:
    AZorvAirStation();
    static void DeclareProperties(TPropertyBuilder<AZorvAirStation>& P);

    /// cm around the fan within which the air is good.
    float RadiusCm = 1200.f;

    bool GivesAirAt(const FVector& Location) const override;
    /// Gas clouds within the fan's reach age faster.
    float GetVentReachCm() const override { return RadiusCm; }
    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
};
