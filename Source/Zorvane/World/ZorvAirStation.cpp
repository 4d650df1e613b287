#include "Zorvane/World/ZorvAirStation.h"

#include "Engine/Object/Class.h"
#include "Engine/World/SceneComponent.h"

ZCLASS_IMPL(AZorvAirStation)

AZorvAirStation::AZorvAirStation()
{
    SetReplicates(true);
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

void AZorvAirStation::DeclareProperties(TPropertyBuilder<AZorvAirStation>& P) { ZPROP(P, RadiusCm).Edit().Replicated(); }
