/*
 * Derives orientations from vectors and formats vectors as text; the quaternion form is built from
 * the rotator that Rotation() returns, so both share its zero roll.
 */
#include "Engine/Core/Math/Vector.h"

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/StringUtil.h"

template <typename T> FRotator TVector<T>::Rotation() const
{
    const double DX = static_cast<double>(X);
    const double DY = static_cast<double>(Y);
    const double DZ = static_cast<double>(Z);
    const double Yaw = FMath::RadiansToDegrees(std::atan2(DY, DX));
    // The horizontal length is never negative, so pitch stays within -90 to 90. The input need not
    // be unit length, and a zero vector gives zero angles because atan2(0, 0) is 0.
    const double Pitch = FMath::RadiansToDegrees(std::atan2(DZ, std::sqrt(DX * DX + DY * DY)));
    return FRotator(Pitch, Yaw, 0.0);
}

template <typename T> FRotator TVector<T>::ToOrientationRotator() const { return Rotation(); }

template <typename T> FQuat TVector<T>::ToOrientationQuat() const { return Rotation().Quaternion(); }

template <typename T> FString TVector<T>::ToString() const
{
    return Str::Printf("X=%.3f Y=%.3f Z=%.3f", static_cast<double>(X), static_cast<double>(Y), static_cast<double>(Z));
}

template <typename T> FString TVector2<T>::ToString() const
{
    return Str::Printf("X=%.3f Y=%.3f", static_cast<double>(X), static_cast<double>(Y));
}

FString FIntVector::ToString() const { return Str::Printf("X=%d Y=%d Z=%d", X, Y, Z); }

FString FIntPoint::ToString() const { return Str::Printf("X=%d Y=%d", X, Y); }

// Members defined here (orientation, text) are provided for both precisions.
template struct TVector<double>;
// Another component type needs its own line here, since the template bodies are visible only in
// this file.
template struct TVector<float>;
template struct TVector2<double>;
template struct TVector2<float>;
