/*
 * Implements the capture's class; its settings are plain fields.
 */
#include "Engine/Render/Components/SceneCaptureComponent.h"

ZCLASS_IMPL(USceneCaptureComponent)

USceneCaptureComponent::USceneCaptureComponent() = default;
