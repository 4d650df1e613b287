#pragma once
// A local light at the component's location (work lights, lanterns); spot lights derive from
// it. Intensity is in IntensityUnits (LightUnits: lumens, candelas or the older unitless
// scale), AttenuationRadius in cm. Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Render/LightUnits.h"
#include "Engine/World/SceneComponent.h"

class UPointLightComponent : public USceneComponent
{
    ZCLASS(UPointLightComponent, USceneComponent, Engine)
public:
    UPointLightComponent();

    void SetIntensity(float NewIntensity) { Intensity = NewIntensity; }
    void SetLightColor(const FLinearColor& NewColor) { LightColor = NewColor; }
    void SetAttenuationRadius(float NewRadius) { AttenuationRadius = NewRadius; }
    void SetIntensityUnits(ELightUnits NewUnits) { IntensityUnits = NewUnits; }

    float Intensity = 8.0f;
    FLinearColor LightColor = FLinearColor(1, 1, 1, 1);
    float AttenuationRadius = 1000.0f;
    ELightUnits IntensityUnits = ELightUnits::Unitless;
};
