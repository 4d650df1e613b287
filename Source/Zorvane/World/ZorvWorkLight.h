#pragma once
// AZorvWorkLight: the tripod work light a worker puts down from its kit. Game thread only.

#include "Zorvane/World/ZorvPlaceable.h"

class AZorvWorkLight : public AZorvPlaceable
{
    ZCLASS(AZorvWorkLight, AZorvPlaceable, Zorvane)
public:
    AZorvWorkLight();
};
