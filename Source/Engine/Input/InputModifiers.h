#pragma once
// Modifiers change a key's raw value before triggers see it: negate, swizzle, dead zone and
// scale. Made at run time by the game (std::make_shared) and shared by mappings.

#include "Engine/Input/InputActionValue.h"

class UInputModifier
{
public:
    virtual ~UInputModifier() = default;
    /// Returns the modified value; DeltaTime in seconds of the input tick.
    virtual FInputActionValue ModifyRaw(const FInputActionValue& Value, float DeltaTime) = 0;
};

/// Negates the chosen components.
class UInputModifierNegate : public UInputModifier
{
public:
    bool bX = true;
    bool bY = true;
    bool bZ = true;
    FInputActionValue ModifyRaw(const FInputActionValue& Value, float DeltaTime) override;
};

enum class EInputAxisSwizzle : uint8
{
    YXZ, ///< exchanges X and Y (a key on X becomes a key on Y)
    ZYX,
    XZY,
    YZX,
    ZXY,
};

/// Reorders the components.
class UInputModifierSwizzleAxis : public UInputModifier
{
public:
    EInputAxisSwizzle Order = EInputAxisSwizzle::YXZ;
    FInputActionValue ModifyRaw(const FInputActionValue& Value, float DeltaTime) override;
};

enum class EDeadZoneType : uint8
{
    Axial,  ///< each component on its own
    Radial, ///< the vector's length
};

/// Values below LowerThreshold become 0; the rest is rescaled so LowerThreshold..UpperThreshold
/// maps to 0..1 (and clamps above).
class UInputModifierDeadZone : public UInputModifier
{
public:
    float LowerThreshold = 0.2f;
    float UpperThreshold = 1.0f;
    EDeadZoneType Type = EDeadZoneType::Radial;
    FInputActionValue ModifyRaw(const FInputActionValue& Value, float DeltaTime) override;
};

/// Multiplies each component.
class UInputModifierScalar : public UInputModifier
{
public:
    float ScalarX = 1.0f, ScalarY = 1.0f, ScalarZ = 1.0f;
    FInputActionValue ModifyRaw(const FInputActionValue& Value, float DeltaTime) override;
};
