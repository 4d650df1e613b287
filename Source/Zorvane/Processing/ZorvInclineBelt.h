#pragma once
// AZorvInclineBelt: the cleated belt for slopes. It climbs to 35 degrees where a flat belt stops
// at 20; otherwise it carries, hands over and saves as a flat belt does. Its rubber cleats stand
// across the carrying run and travel with the belt while it runs (instances of one mesh, moved
// every frame on machines that draw). Game thread only.

#include "Zorvane/Processing/ZorvConveyor.h"

class AZorvInclineBelt : public AZorvConveyor
{
    ZCLASS(AZorvInclineBelt, AZorvConveyor, Zorvane)
public:
    AZorvInclineBelt();
    bool IsCleated() const override;

    /// Centimetres between two cleats along the belt.
    static constexpr float CleatSpacingCm = 40.f;
    TObjectPtr<UInstancedStaticMeshComponent> CleatISM;
    /// How far the first cleat stands from the start (0 ... the spacing); grows as the belt runs.
    float CleatPhaseCm = 0.f;

    void RebuildPieces() override;
    void Tick(float DeltaSeconds) override;
    /// Puts one cleat every CleatSpacingCm from CleatPhaseCm to the end, upright on the belt.
    void RefreshCleats();
};
