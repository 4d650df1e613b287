/*
 * Registers the conveyor class, whose constructor adds nothing to the plain actor.
 */
#include "Zorvane/Rails/ZorvConveyor.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvConveyor)

AZorvConveyor::AZorvConveyor() = default;
