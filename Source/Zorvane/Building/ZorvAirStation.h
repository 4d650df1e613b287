#pragma once
// AZorvAirStation: the ventilation fan. A worker closer than RadiusCm to it breathes freely, and
// a gas cloud that the reach touches ages three times as fast. The reach follows the fan
// family's upgrade cards every tick; the blades turn. Game thread only.

#include "Zorvane/FX/ZorvGasVent.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Building/ZorvPlaceable.h"

class AZorvAirStation : public AZorvPlaceable, public IZorvFreshAir, public IZorvGasVent
{
    ZCLASS(AZorvAirStation, AZorvPlaceable, Zorvane)
public:
    AZorvAirStation();
    static void DeclareProperties(TPropertyBuilder<AZorvAirStation>& P);

    /// The reach without upgrade cards, cm.
    static constexpr float BaseRadiusCm = 1400.f;
    /// cm around the fan within which the air is good (BaseRadiusCm x the "Radius" card).
    float RadiusCm = BaseRadiusCm;

    bool GivesAirAt(const FVector& Location) const override;
    /// Gas clouds within the fan's reach age faster.
    float GetVentReachCm() const override { return RadiusCm; }
    /// "Ventilation fan - fresh air within {0} m.  [E] pick up".
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void OnRep_Source() override;
    void Tick(float DeltaSeconds) override;
    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
};
