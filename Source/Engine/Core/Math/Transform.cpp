/*
 * Applies, undoes and combines scale, rotation and translation. Forward mapping scales, rotates,
 * then translates; the inverse mappings take those steps backwards. Inverse and
 * GetRelativeTransform reuse InverseTransformPosition for their translation, and each division by
 * scale goes through SafeReciprocal, so a collapsed axis cannot be recovered.
 */
#include "Engine/Core/Math/Transform.h"

#include "Engine/Core/StringUtil.h"

namespace
{
// Reciprocal of each scale axis; an axis scaled to (nearly) nothing maps back to 0 instead of
// infinity.
FVector SafeReciprocal(const FVector& S)
{
    // The test is on the magnitude, so mirrored axes survive: -2 gives -0.5.
    auto Rcp = [](double V) { return std::fabs(V) <= UE_SMALL_NUMBER ? 0.0 : 1.0 / V; };
    return {Rcp(S.X), Rcp(S.Y), Rcp(S.Z)};
}
} // namespace

FTransform FTransform::operator*(const FTransform& Other) const
{
    FTransform Result;
    // The right-hand quaternion acts first, so this rotation goes on the right.
    Result.Rotation = Other.Rotation * Rotation;
    Result.Scale3D = Scale3D * Other.Scale3D;
    // This translation is a point in Other's space, so it takes Other's full mapping: (1,0,0)
    // under scale 2, no rotation and offset (10,0,0) lands at (12,0,0).
    Result.Translation = Other.Rotation.RotateVector(Other.Scale3D * Translation) + Other.Translation;
    return Result;
}

bool FTransform::Equals(const FTransform& Other, double Tolerance) const
{
    return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance) &&
           Scale3D.Equals(Other.Scale3D, Tolerance);
}

FVector FTransform::TransformPosition(const FVector& P) const { return Rotation.RotateVector(Scale3D * P) + Translation; }

FVector FTransform::TransformPositionNoScale(const FVector& P) const { return Rotation.RotateVector(P) + Translation; }

FVector FTransform::TransformVector(const FVector& V) const { return Rotation.RotateVector(Scale3D * V); }

FVector FTransform::TransformVectorNoScale(const FVector& V) const { return Rotation.RotateVector(V); }

FVector FTransform::InverseTransformPosition(const FVector& P) const
{
    // Scale comes off last because its factors belong to the local axes, which line up only after
    // unrotating.
    return Rotation.UnrotateVector(P - Translation) * SafeReciprocal(Scale3D);
}

FVector FTransform::InverseTransformPositionNoScale(const FVector& P) const
{
    return Rotation.UnrotateVector(P - Translation);
}

FVector FTransform::InverseTransformVector(const FVector& V) const
{
    return Rotation.UnrotateVector(V) * SafeReciprocal(Scale3D);
}

FVector FTransform::InverseTransformVectorNoScale(const FVector& V) const { return Rotation.UnrotateVector(V); }

FTransform FTransform::Inverse() const
{
    FTransform Result;
    Result.Rotation = Rotation.Inverse();
    Result.Scale3D = SafeReciprocal(Scale3D);
    // The new translation is where the world origin lands in local space: offset (10,0,0) with
    // scale 2 and no rotation gives (-5,0,0).
    Result.Translation = InverseTransformPosition(FVector::ZeroVector);
    return Result;
}

FTransform FTransform::GetRelativeTransform(const FTransform& Other) const
{
    FTransform Result;
    // Composing with Other puts its rotation on the left, where it cancels this inverse.
    Result.Rotation = Other.Rotation.Inverse() * Rotation;
    Result.Scale3D = Scale3D * SafeReciprocal(Other.Scale3D);
    Result.Translation = Other.InverseTransformPosition(Translation);
    return Result;
}

FString FTransform::ToString() const
{
    const FRotator R = Rotator();
    return Str::Printf("T=(%.3f %.3f %.3f) R=(P=%.3f Y=%.3f R=%.3f) S=(%.3f %.3f %.3f)", Translation.X, Translation.Y,
                       Translation.Z, R.Pitch, R.Yaw, R.Roll, Scale3D.X, Scale3D.Y, Scale3D.Z);
}
