/*
 * Builds an actor around a single point light and turns the lumens and sRGB colour it is given
 * into what the renderer takes.
 */
#include "Zorvane/Test/ZorvGalleryLight.h"

#include "Engine/Render/Components/PointLightComponent.h"

ZCLASS_IMPL(AZorvGalleryLight)

namespace
{
// The lamps' lumens to the renderer's light scale.
constexpr float LumensToIntensity = 0.01f;
} // namespace

AZorvGalleryLight::AZorvGalleryLight()
{
    Light = CreateDefaultSubobject<UPointLightComponent>("Light");
    SetRootComponent(Light.Get());
}

void AZorvGalleryLight::Configure(float Lumens, float AttenuationRadiusCm, const FLinearColor& SrgbColor)
{
    // 5000 lumens become an intensity of 50.
    Light->SetIntensity(Lumens * LumensToIntensity);
    Light->SetAttenuationRadius(AttenuationRadiusCm);
    Light->SetMobility(EComponentMobility::Movable);
    // The light takes linear colour, so each channel is converted; alpha is fixed at 1.
    Light->SetLightColor(FLinearColor(FLinearColor::SRGBToLinear(SrgbColor.R), FLinearColor::SRGBToLinear(SrgbColor.G),
                                      FLinearColor::SRGBToLinear(SrgbColor.B), 1.0f));
}
