#pragma once
// AZorvGasCloud: a cloud of bad air released from a gas pocket. A worker whose point 60 cm
// above his feet lies within RadiusCm loses AirDrainPerSec of air every second. Game thread only.

#include "Engine/World/Actor.h"

class AZorvGasCloud : public AActor
{
    ZCLASS(AZorvGasCloud, AActor, Zorvane)
public:
    AZorvGasCloud();
    static void DeclareProperties(TPropertyBuilder<AZorvGasCloud>& P);

    /// cm; replicated.
    float RadiusCm = 300.f;
    /// Air lost per second inside the cloud.
    float AirDrainPerSec = 12.f;
};
