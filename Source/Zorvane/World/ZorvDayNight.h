#pragma once
// AZorvDayNight: the day-night lighting actor that follows the shift clock. The game state
// spawns one, transient, on every machine with a view.

#include "Engine/World/Actor.h"

class AZorvDayNight : public AActor
{
    ZCLASS(AZorvDayNight, AActor, Zorvane)
public:
    AZorvDayNight();
};
