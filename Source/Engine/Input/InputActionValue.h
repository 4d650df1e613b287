#pragma once
// The value of an input action: a bool, or a 1D, 2D or 3D axis, carried as three floats.

#include "Engine/Core/CoreTypes.h"

enum class EInputActionValueType : uint8
{
    Boolean,
    Axis1D,
    Axis2D,
    Axis3D,
};

struct FInputAxis2D
{
    float X = 0, Y = 0;
};

struct FInputActionValue
{
    EInputActionValueType Type = EInputActionValueType::Boolean;
    float X = 0, Y = 0, Z = 0;

    FInputActionValue() = default;
    FInputActionValue(EInputActionValueType InType, float InX, float InY = 0, float InZ = 0);

    /// True when any component is not zero.
    bool GetBool() const { return X != 0 || Y != 0 || Z != 0; }
    float GetAxis1D() const { return X; }
    FInputAxis2D GetAxis2D() const { return {X, Y}; }
    /// Length of the value's vector (for a bool, 0 or 1).
    float GetMagnitude() const;
    /// The same value cut to the components of another type (a bool becomes 0 or 1).
    FInputActionValue ConvertTo(EInputActionValueType NewType) const;
};
