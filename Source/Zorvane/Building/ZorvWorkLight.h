#pragma once
// AZorvWorkLight: the tripod floodlight a worker puts down from its kit: a spot light at the
// head, pitched 20 degrees down, that lights the work in front of it. Game thread only.

#include "Zorvane/Building/ZorvPlaceable.h"

class USpotLightComponent;

class AZorvWorkLight : public AZorvPlaceable
{
    ZCLASS(AZorvWorkLight, AZorvPlaceable, Zorvane)
public:
    AZorvWorkLight();

    /// Its output, given in lumens as the head lamp's is, so the two light a mine wall in one
    /// measure and the eye that adapts to the one is not blinded by the other.
    static constexpr float Lumens = 3200.f;

    TObjectPtr<USpotLightComponent> Light;
};
