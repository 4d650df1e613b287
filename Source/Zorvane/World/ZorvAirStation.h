#pragma once
// AZorvAirStation: the ventilation fan placeable. Only what the gas clouds read is here yet:
// the reach of its fan. The placeable itself (building, power, looks) joins it later.

#include "Engine/World/Actor.h"

class AZorvAirStation : public AActor
{
    ZCLASS(AZorvAirStation, AActor, Zorvane)
public:
    AZorvAirStation();

    /// The fan's reach, cm.
    float RadiusCm = 1400.0f;

    static void DeclareProperties(TPropertyBuilder<AZorvAirStation>& P);
};
