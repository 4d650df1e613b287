#include "Zorvane/Processing/ZorvInclineBelt.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvInclineBelt)

AZorvInclineBelt::AZorvInclineBelt()
{
    BoxSizeCm = FVector(200.0, 74.0, 190.0);
    // The default piece climbs from its foot to its head.
    BeltStartLocal = FVector(22.4, 0.0, 101.2);
    BeltEndLocal = FVector(184.3, 0.0, 182.1);
}

bool AZorvInclineBelt::IsCleated() const { return true; }
