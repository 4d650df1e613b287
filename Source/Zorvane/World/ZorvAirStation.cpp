#include "Zorvane/World/ZorvAirStation.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvAirStation)

AZorvAirStation::AZorvAirStation() = default;

void AZorvAirStation::DeclareProperties(TPropertyBuilder<AZorvAirStation>& P)
{
    ZPROP(P, RadiusCm).Replicated();
}
