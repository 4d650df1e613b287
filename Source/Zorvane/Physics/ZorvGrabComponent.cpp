#include "Zorvane/Physics/ZorvGrabComponent.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(UZorvGrabComponent)

UZorvGrabComponent::UZorvGrabComponent() = default;
