#include "Zorvane/Rails/ZorvRail.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvRail)

AZorvRail::AZorvRail() = default;

bool AZorvRail::CheckTrackSlope(const UWorld*, const FVector&, float) { return true; }
