/*
 * Sets up a warm point light that starts with room settings; the site office calls SetIndoors on
 * every lamp it spawns, which turns porch lamps down to 500 and 3.
 */
#include "Zorvane/Camp/ZorvOfficeLamp.h"

#include "Engine/Object/Class.h"
#include "Engine/Render/Components/PointLightComponent.h"

ZCLASS_IMPL(AZorvOfficeLamp)

AZorvOfficeLamp::AZorvOfficeLamp()
{
    Light = CreateDefaultSubobject<UPointLightComponent>("Light");
    SetRootComponent(Light.Get());
    Light->SetLightColor(FLinearColor(1.f, 0.86f, 0.66f, 1.f));
    SetIndoors(true);
    Tags.push_back("CampOffice");
}

void AZorvOfficeLamp::SetIndoors(bool bIndoors)
{
    Light->SetAttenuationRadius(bIndoors ? 650.f : 500.f);
    Light->SetIntensity(bIndoors ? 5.f : 3.f);
}
