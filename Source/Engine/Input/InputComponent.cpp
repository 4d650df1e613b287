/*
 * Supplies a defaulted constructor and ZCLASS_IMPL; it adds no behaviour.
 */
#include "Engine/Input/InputComponent.h"
#include "Engine/Object/Class.h"

ZCLASS_IMPL(UInputComponent)

UInputComponent::UInputComponent() = default;
