#pragma once
// FQuat: a rotation as a unit quaternion (X, Y, Z, W). A * B is the rotation B followed by A.
// Plain value type; safe from any thread.

#include "Engine/Core/Math/Vector.h"

struct FQuat
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double W = 1.0;

    static const FQuat Identity;

    /// The identity rotation.
    constexpr FQuat() = default;
    constexpr FQuat(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
    /// Rotation of AngleRad radians about the unit Axis (right-handed about the axis).
    FQuat(const FVector& Axis, double AngleRad);
    explicit FQuat(const FRotator& R);

    /// Composition: the result applies Q first, then this.
    FQuat operator*(const FQuat& Q) const;
    FQuat& operator*=(const FQuat& Q) { return *this = *this * Q; }
    /// Rotates a vector (same as RotateVector).
    FVector operator*(const FVector& V) const { return RotateVector(V); }
    constexpr FQuat operator*(double S) const { return {X * S, Y * S, Z * S, W * S}; }
    constexpr FQuat operator+(const FQuat& Q) const { return {X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W}; }
    constexpr FQuat operator-(const FQuat& Q) const { return {X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W}; }
    constexpr bool operator==(const FQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
    constexpr bool operator!=(const FQuat& Q) const { return !(*this == Q); }
    /// Same rotation within Tolerance per component (q and -q count as the same).
    bool Equals(const FQuat& Q, double Tolerance = UE_KINDA_SMALL_NUMBER) const;
    bool IsIdentity(double Tolerance = UE_SMALL_NUMBER) const { return Equals(Identity, Tolerance); }

    static constexpr double Dot(const FQuat& A, const FQuat& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z + A.W * B.W; }
    double Size() const { return std::sqrt(X * X + Y * Y + Z * Z + W * W); }
    constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
    /// Scales to unit length; a degenerate quaternion becomes the identity.
    void Normalize(double Tolerance = UE_SMALL_NUMBER);
    FQuat GetNormalized(double Tolerance = UE_SMALL_NUMBER) const;
    bool IsNormalized() const { return std::fabs(1.0 - SizeSquared()) < 0.01; }
    /// The inverse rotation (conjugate; assumes unit length).
    constexpr FQuat Inverse() const { return {-X, -Y, -Z, W}; }

    FVector RotateVector(const FVector& V) const;
    FVector UnrotateVector(const FVector& V) const;
    FRotator Rotator() const;
    /// (Roll, Pitch, Yaw) in degrees as X, Y, Z.
    FVector Euler() const;
    static FQuat MakeFromEuler(const FVector& Euler);
    static FQuat MakeFromRotator(const FRotator& R) { return FQuat(R); }
    /// The rotation that turns the X, Y and Z axes onto X, Y and Z (orthonormal, right-handed).
    static FQuat MakeFromBasis(const FVector& X, const FVector& Y, const FVector& Z);

    /// The local axes in world space.
    FVector GetAxisX() const { return RotateVector(FVector::XAxisVector); }
    FVector GetAxisY() const { return RotateVector(FVector::YAxisVector); }
    FVector GetAxisZ() const { return RotateVector(FVector::ZAxisVector); }
    FVector GetForwardVector() const { return GetAxisX(); }
    FVector GetRightVector() const { return GetAxisY(); }
    FVector GetUpVector() const { return GetAxisZ(); }

    /// Rotation axis (unit) and angle in radians in [0, 2pi]; the identity gives the X axis.
    void ToAxisAndAngle(FVector& OutAxis, double& OutAngleRad) const;
    double GetAngle() const { return 2.0 * FMath::Acos(W); }
    /// Angle in radians between two rotations, in [0, pi].
    double AngularDistance(const FQuat& Q) const;
    /// Smallest rotation taking unit vector A onto unit vector B.
    static FQuat FindBetweenNormals(const FVector& A, const FVector& B);
    /// Smallest rotation taking the direction of A onto the direction of B.
    static FQuat FindBetweenVectors(const FVector& A, const FVector& B);
    /// Spherical interpolation along the shorter arc; the result is normalised.
    static FQuat Slerp(const FQuat& A, const FQuat& B, double Alpha);

    FString ToString() const;
};

inline constexpr FQuat FQuat::Identity{0.0, 0.0, 0.0, 1.0};
