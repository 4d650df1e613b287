#pragma once
// AZorvGalleryLight: a bare movable point light that the world-generation self-test hangs in
// the gallery it cuts, so its screenshots show the rock. Brightness in lumens as the game's
// lamps give it. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/World/Actor.h"

class UPointLightComponent;

class AZorvGalleryLight : public AActor
{
    ZCLASS(AZorvGalleryLight, AActor, Zorvane)
public:
    AZorvGalleryLight();

    /// Sets brightness (lumens), reach (cm) and colour (sRGB).
    void Configure(float Lumens, float AttenuationRadiusCm, const FLinearColor& SrgbColor);

    TObjectPtr<UPointLightComponent> Light;
};
