/*
 * Registers the day-night actor's class and defines its default constructor.
 */
#include "Zorvane/World/ZorvDayNight.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvDayNight)

AZorvDayNight::AZorvDayNight() = default;
