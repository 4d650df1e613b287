#pragma once
// AZorvCrusher: the jaw crusher. It breaks ore and waste rock into crushed ore; its flywheel
// spins up while it runs and it throws dust at the chute. Game thread only.

#include "Zorvane/Processing/ZorvProcessor.h"

class AZorvCrusher : public AZorvProcessor
{
    ZCLASS(AZorvCrusher, AZorvProcessor, Zorvane)
public:
    AZorvCrusher();

    TObjectPtr<UStaticMeshComponent> Flywheel;
    FVector FlywheelLocation = FVector(-10.0, 0.0, 95.0);
    /// Degrees a second now.
    float FlywheelSpeed = 0.f;
    float DustTimer = 0.f;

    FText DescribeInputs() const override;
    void TickVisuals(float DeltaSeconds) override;
    void OnRep_Source() override;
};
