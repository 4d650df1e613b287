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

    /// Spot lights carry lumens at this scale in the renderer's light units (as the head lamp).
    static constexpr float LumensToIntensity = 0.01f;
    static constexpr float Lumens = 3200.f;

    TObjectPtr<USpotLightComponent> Light;
};
