/*
 * Registers the work light's class and defines its constructor out of line.
 */
#include "Zorvane/World/ZorvWorkLight.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvWorkLight)

AZorvWorkLight::AZorvWorkLight() = default;
