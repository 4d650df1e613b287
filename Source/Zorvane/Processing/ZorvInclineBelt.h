#pragma once
// AZorvInclineBelt: the cleated belt for slopes. It climbs to 35 degrees where a flat belt stops
// at 20; otherwise it carries, hands over and saves as a flat belt does. Game thread only.

#include "Zorvane/Processing/ZorvConveyor.h"

class AZorvInclineBelt : public AZorvConveyor
{
    ZCLASS(AZorvInclineBelt, AZorvConveyor, Zorvane)
public:
    AZorvInclineBelt();
    bool IsCleated() const override;
};
