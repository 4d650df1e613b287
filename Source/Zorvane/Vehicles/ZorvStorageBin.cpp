#include "Zorvane/Vehicles/ZorvStorageBin.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvStorageBin)

AZorvStorageBin::AZorvStorageBin()
{
    BoxSizeCm = FVector(150.0, 150.0, 100.0);
    CapacityLitres = 1500.f;
    bIsBin = true;
    SetReplicateMovement(false);
}
