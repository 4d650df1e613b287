#pragma once
// FRotator: an orientation as three angles in degrees. Yaw turns about +Z (X toward Y),
// Pitch lifts the forward axis toward +Z, Roll turns about the forward axis. Applied in the
// order roll, then pitch, then yaw. Plain value type; safe from any thread.

#include "Engine/Core/Math/Vector.h"

struct FRotator
{
    /// Degrees; positive looks up.
    double Pitch = 0.0;
    /// Degrees; positive turns from +X toward +Y.
    double Yaw = 0.0;
    /// Degrees about the forward axis.
    double Roll = 0.0;

    static const FRotator ZeroRotator;

    constexpr FRotator() = default;
    explicit constexpr FRotator(double V) : Pitch(V), Yaw(V), Roll(V) {}
    constexpr FRotator(double InPitch, double InYaw, double InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
    explicit FRotator(const FQuat& Q);

    constexpr FRotator operator+(const FRotator& R) const { return {Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll}; }
    constexpr FRotator operator-(const FRotator& R) const { return {Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll}; }
    constexpr FRotator operator-() const { return {-Pitch, -Yaw, -Roll}; }
    constexpr FRotator operator*(double S) const { return {Pitch * S, Yaw * S, Roll * S}; }
    constexpr FRotator& operator+=(const FRotator& R) { Pitch += R.Pitch; Yaw += R.Yaw; Roll += R.Roll; return *this; }
    constexpr FRotator& operator-=(const FRotator& R) { Pitch -= R.Pitch; Yaw -= R.Yaw; Roll -= R.Roll; return *this; }
    constexpr FRotator& operator*=(double S) { Pitch *= S; Yaw *= S; Roll *= S; return *this; }
    /// Exact equality; use Equals to compare orientations with wrap-around.
    constexpr bool operator==(const FRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
    constexpr bool operator!=(const FRotator& R) const { return !(*this == R); }

    /// Same orientation within Tolerance degrees per axis, treating 360 turns as equal.
    bool Equals(const FRotator& R, double Tolerance = UE_KINDA_SMALL_NUMBER) const;
    bool IsNearlyZero(double Tolerance = UE_KINDA_SMALL_NUMBER) const;
    constexpr bool IsZero() const { return Pitch == 0.0 && Yaw == 0.0 && Roll == 0.0; }

    /// Angle brought into [0, 360).
    static double ClampAxis(double Angle);
    /// Angle brought into (-180, 180].
    static double NormalizeAxis(double Angle);
    /// Every axis in (-180, 180].
    FRotator GetNormalized() const;
    void Normalize() { *this = GetNormalized(); }
    /// Every axis in [0, 360).
    FRotator Clamp() const;
    /// The rotation that undoes this one.
    FRotator GetInverse() const;

    /// Unit forward direction (cm-free).
    FVector Vector() const;
    FQuat Quaternion() const;
    /// (Roll, Pitch, Yaw) as X, Y, Z in degrees.
    FVector Euler() const { return {Roll, Pitch, Yaw}; }
    /// From (Roll, Pitch, Yaw) in X, Y, Z degrees.
    static FRotator MakeFromEuler(const FVector& Euler) { return {Euler.Y, Euler.Z, Euler.X}; }
    /// V rotated by this orientation (local to world).
    FVector RotateVector(const FVector& V) const;
    /// V rotated by the inverse orientation (world to local).
    FVector UnrotateVector(const FVector& V) const;
    /// The local axes of this orientation in world space.
    FVector GetForwardVector() const;
    FVector GetRightVector() const;
    FVector GetUpVector() const;

    FString ToString() const;
};

inline constexpr FRotator FRotator::ZeroRotator{0.0, 0.0, 0.0};
