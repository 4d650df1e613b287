/*
 * Implements the light's class; its settings are plain fields.
 */
#include "Engine/Render/Components/PointLightComponent.h"

ZCLASS_IMPL(UPointLightComponent)

UPointLightComponent::UPointLightComponent() = default;
