#pragma once
// A cone of light along the component's forward axis (head lamps). Cone angles are half
// angles in degrees: full light inside the inner cone, none outside the outer. Game thread only.

#include "Engine/Render/Components/PointLightComponent.h"

class USpotLightComponent : public UPointLightComponent
{
    ZCLASS(USpotLightComponent, UPointLightComponent, Engine)
public:
    USpotLightComponent();

    void SetInnerConeAngle(float Degrees) { InnerConeAngle = Degrees; }
    void SetOuterConeAngle(float Degrees) { OuterConeAngle = Degrees; }

    float InnerConeAngle = 20.0f;
    float OuterConeAngle = 35.0f;
};
