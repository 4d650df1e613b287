#include "Zorvane/Vehicles/ZorvWheelbarrow.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvWheelbarrow)

AZorvWheelbarrow::AZorvWheelbarrow() = default;

AZorvWheelbarrow* AZorvWheelbarrow::FindPushedBy(const AZorvCharacter*) { return nullptr; }
