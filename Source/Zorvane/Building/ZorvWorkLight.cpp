/*
 * Sets up the floodlight's box and mesh name, makes its body block pawns and hangs a spot light on
 * the mesh so that both move together.
 */
#include "Zorvane/Building/ZorvWorkLight.h"

#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/SpotLightComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"

ZCLASS_IMPL(AZorvWorkLight)

AZorvWorkLight::AZorvWorkLight()
{
    BoxSizeCm = FVector(40.0, 40.0, 170.0);
    OwnMeshName = "SM_WorkLight";
    Body->SetCollisionResponseToChannel(ECC_Pawn, ECR_Block);
    Light = CreateDefaultSubobject<USpotLightComponent>("Light");
    Light->SetupAttachment(Mesh.Get());
    Light->SetAbsolute(false, false, true);
    Light->SetRelativeLocation(FVector(10.0, 0.0, 165.0));
    Light->SetRelativeRotation(FRotator(-20.0, 0.0, 0.0));
    // The unit is chosen before the intensity, so the number that follows is meant as lumens from
    // the start.
    Light->SetIntensityUnits(ELightUnits::Lumens);
    Light->SetIntensity(Lumens);
    Light->SetInnerConeAngle(30.f);
    Light->SetOuterConeAngle(60.f);
    Light->SetAttenuationRadius(3200.f);
    Light->SetLightColor(FLinearColor::FromSRGBColor(FColor(255, 242, 224)));
}
