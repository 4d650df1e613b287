/*
 * Reshapes input values component by component or by length. Each modifier works on a copy and
 * keeps no state between calls, so one instance can serve several mappings; the tick's duration is
 * ignored.
 */
#include "Engine/Input/InputModifiers.h"

#include <algorithm>
#include <cmath>

FInputActionValue UInputModifierNegate::ModifyRaw(const FInputActionValue& Value, float)
{
    FInputActionValue Out = Value;
    Out.X = bX ? -Value.X : Value.X;
    Out.Y = bY ? -Value.Y : Value.Y;
    Out.Z = bZ ? -Value.Z : Value.Z;
    return Out;
}

// The order's name tells which input component feeds X, Y and Z in turn: YZX makes (1, 2, 3) into
// (2, 3, 1).
FInputActionValue UInputModifierSwizzleAxis::ModifyRaw(const FInputActionValue& Value, float)
{
    FInputActionValue Out = Value;
    const float X = Value.X, Y = Value.Y, Z = Value.Z;
    switch (Order)
    {
    case EInputAxisSwizzle::YXZ: Out.X = Y; Out.Y = X; Out.Z = Z; break;
    case EInputAxisSwizzle::ZYX: Out.X = Z; Out.Y = Y; Out.Z = X; break;
    case EInputAxisSwizzle::XZY: Out.X = X; Out.Y = Z; Out.Z = Y; break;
    case EInputAxisSwizzle::YZX: Out.X = Y; Out.Y = Z; Out.Z = X; break;
    case EInputAxisSwizzle::ZXY: Out.X = Z; Out.Y = X; Out.Z = Y; break;
    }
    return Out;
}

FInputActionValue UInputModifierDeadZone::ModifyRaw(const FInputActionValue& Value, float)
{
    const float Lower = std::max(LowerThreshold, 0.0f);
    // The floor avoids division by zero when the upper threshold is not above the lower.
    const float Range = std::max(UpperThreshold - Lower, 1e-6f);
    auto Remap = [&](float Magnitude) { return std::clamp((Magnitude - Lower) / Range, 0.0f, 1.0f); };
    FInputActionValue Out = Value;
    if (Type == EDeadZoneType::Axial)
    {
        // Remaps the size and puts the sign back: with thresholds 0.2 and 1, -0.6 becomes -0.5.
        for (float* C : {&Out.X, &Out.Y, &Out.Z})
        {
            *C = std::copysign(Remap(std::fabs(*C)), *C) * (*C != 0 ? 1.0f : 0.0f);
        }
        return Out;
    }
    const float Magnitude = Value.GetMagnitude();
    if (Magnitude <= 0)
    {
        return Out;
    }
    // One factor for all components keeps the direction; the early return above avoids dividing by
    // a zero length.
    const float Scale = Remap(Magnitude) / Magnitude;
    Out.X *= Scale;
    Out.Y *= Scale;
    Out.Z *= Scale;
    return Out;
}

FInputActionValue UInputModifierScalar::ModifyRaw(const FInputActionValue& Value, float)
{
    FInputActionValue Out = Value;
    Out.X *= ScalarX;
    Out.Y *= ScalarY;
    Out.Z *= ScalarZ;
    return Out;
}
