/*
 * Supplies the class macro and a defaulted constructor; cone angles are handled inline.
 */
#include "Engine/Render/Components/SpotLightComponent.h"

ZCLASS_IMPL(USpotLightComponent)

USpotLightComponent::USpotLightComponent() = default;
