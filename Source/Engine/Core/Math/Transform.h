#pragma once
// FTransform: scale, then rotation, then translation. A position P maps to
// Rotation * (Scale3D * P) + Translation. A * B applies A first, then B (so
// Child * Parent gives a child's world transform). Plain value type; safe from any thread.

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Rotator.h"

struct FTransform
{
    FQuat Rotation = FQuat::Identity;
    /// Centimetres.
    FVector Translation = FVector::ZeroVector;
    FVector Scale3D = FVector::OneVector;

    static const FTransform Identity;

    constexpr FTransform() = default;
    explicit constexpr FTransform(const FVector& InTranslation) : Translation(InTranslation) {}
    explicit constexpr FTransform(const FQuat& InRotation) : Rotation(InRotation) {}
    explicit FTransform(const FRotator& InRotation) : Rotation(InRotation) {}
    constexpr FTransform(const FQuat& InRotation, const FVector& InTranslation,
                         const FVector& InScale = FVector::OneVector)
        : Rotation(InRotation), Translation(InTranslation), Scale3D(InScale)
    {
    }
    FTransform(const FRotator& InRotation, const FVector& InTranslation, const FVector& InScale = FVector::OneVector)
        : Rotation(InRotation), Translation(InTranslation), Scale3D(InScale)
    {
    }

    /// Composition: the result applies this first, then Other. Exact for uniform scale;
    /// with non-uniform scale and rotation any shear is dropped.
    FTransform operator*(const FTransform& Other) const;
    FTransform& operator*=(const FTransform& Other) { return *this = *this * Other; }
    bool Equals(const FTransform& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const;

    /// Local position to world position (cm).
    FVector TransformPosition(const FVector& P) const;
    /// Local position to world position ignoring scale.
    FVector TransformPositionNoScale(const FVector& P) const;
    /// Local direction/offset to world (scaled and rotated, not translated).
    FVector TransformVector(const FVector& V) const;
    FVector TransformVectorNoScale(const FVector& V) const;
    /// World position to local; a zero scale axis maps to 0 on that axis.
    FVector InverseTransformPosition(const FVector& P) const;
    FVector InverseTransformPositionNoScale(const FVector& P) const;
    FVector InverseTransformVector(const FVector& V) const;
    FVector InverseTransformVectorNoScale(const FVector& V) const;
    FQuat TransformRotation(const FQuat& Q) const { return Rotation * Q; }
    FQuat InverseTransformRotation(const FQuat& Q) const { return Rotation.Inverse() * Q; }
    /// The transform that undoes this one.
    FTransform Inverse() const;
    /// This transform expressed relative to Other: this == result * Other.
    FTransform GetRelativeTransform(const FTransform& Other) const;

    constexpr const FVector& GetLocation() const { return Translation; }
    constexpr const FVector& GetTranslation() const { return Translation; }
    constexpr const FQuat& GetRotation() const { return Rotation; }
    constexpr const FVector& GetScale3D() const { return Scale3D; }
    FRotator Rotator() const { return Rotation.Rotator(); }
    void SetLocation(const FVector& V) { Translation = V; }
    void SetTranslation(const FVector& V) { Translation = V; }
    void SetRotation(const FQuat& Q) { Rotation = Q; }
    void SetScale3D(const FVector& S) { Scale3D = S; }
    void AddToTranslation(const FVector& V) { Translation += V; }
    /// World directions of the local unit axes (rotation only).
    FVector GetUnitAxisX() const { return Rotation.GetAxisX(); }
    FVector GetUnitAxisY() const { return Rotation.GetAxisY(); }
    FVector GetUnitAxisZ() const { return Rotation.GetAxisZ(); }

    FString ToString() const;
};

inline constexpr FTransform FTransform::Identity{};
