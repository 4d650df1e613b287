#pragma once
// A local light at the component's location (work lights, lanterns); spot lights derive from
// it. Intensity is a linear scale of the colour at the light, AttenuationRadius in cm.
// Game thread only.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/World/SceneComponent.h"

class UPointLightComponent : public USceneComponent
{
    ZCLASS(UPointLightComponent, USceneComponent, Engine)
public:
    UPointLightComponent();

    void SetIntensity(float NewIntensity) { Intensity = NewIntensity; }
    void SetLightColor(const FLinearColor& NewColor) { LightColor = NewColor; }
    void SetAttenuationRadius(float NewRadius) { AttenuationRadius = NewRadius; }

    float Intensity = 8.0f;
    FLinearColor LightColor = FLinearColor(1, 1, 1, 1);
    float AttenuationRadius = 1000.0f;
};
