#include "Zorvane/FX/ZorvGasCloud.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvGasCloud)

AZorvGasCloud::AZorvGasCloud()
{
    bReplicates = true;
    RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
}

void AZorvGasCloud::DeclareProperties(TPropertyBuilder<AZorvGasCloud>& P)
{
    ZPROP(P, RadiusCm).Replicated();
    ZPROP(P, AirDrainPerSec);
}
