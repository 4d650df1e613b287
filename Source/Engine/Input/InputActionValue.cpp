/*
 * Stores each value with the components its type lacks set to zero, so the code that combines and
 * measures values can treat all types alike.
 */
#include "Engine/Input/InputActionValue.h"

#include <cmath>

FInputActionValue::FInputActionValue(EInputActionValueType InType, float InX, float InY, float InZ)
    : Type(InType)
    , X(InX)
    , Y(InType >= EInputActionValueType::Axis2D ? InY : 0)
    , Z(InType == EInputActionValueType::Axis3D ? InZ : 0)
{
    if (Type == EInputActionValueType::Boolean)
    {
        X = X != 0 ? 1.0f : 0.0f;
    }
}

float FInputActionValue::GetMagnitude() const
{
    return std::sqrt(X * X + Y * Y + Z * Z);
}

FInputActionValue FInputActionValue::ConvertTo(EInputActionValueType NewType) const
{
    if (NewType == EInputActionValueType::Boolean)
    {
        // Uses the magnitude, not X alone, so a 2D value of (0, 0.5) converts to 1.
        return {NewType, GetMagnitude() != 0 ? 1.0f : 0.0f};
    }
    return {NewType, X, Y, Z};
}
