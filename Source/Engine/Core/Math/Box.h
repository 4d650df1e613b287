#pragma once
// FBox: an axis-aligned box in centimetres. A default box is invalid (empty); adding a point to
// an invalid box makes it the point. Plain value type; safe from any thread.

#include "Engine/Core/Math/Vector.h"

struct FBox
{
    FVector Min = FVector::ZeroVector;
    FVector Max = FVector::ZeroVector;
    /// False for an empty box: its Min and Max mean nothing.
    bool IsValid = false;

    /// An empty (invalid) box.
    constexpr FBox() = default;
    constexpr FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), IsValid(true) {}
    /// The smallest box holding every point; empty for no points.
    explicit FBox(const TArray<FVector>& Points);
    /// Box of Origin +- Extent.
    static constexpr FBox BuildAABB(const FVector& Origin, const FVector& Extent)
    {
        return FBox(Origin - Extent, Origin + Extent);
    }

    /// Grows to hold the point (or becomes it, when empty).
    FBox& operator+=(const FVector& P);
    /// Grows to hold the other box; an empty other changes nothing.
    FBox& operator+=(const FBox& Other);
    FBox operator+(const FVector& P) const { return FBox(*this) += P; }
    FBox operator+(const FBox& Other) const { return FBox(*this) += Other; }
    bool operator==(const FBox& Other) const
    {
        return IsValid == Other.IsValid && (!IsValid || (Min == Other.Min && Max == Other.Max));
    }
    bool operator!=(const FBox& Other) const { return !(*this == Other); }
    bool Equals(const FBox& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return IsValid == Other.IsValid && (!IsValid || (Min.Equals(Other.Min, Tolerance) && Max.Equals(Other.Max, Tolerance)));
    }

    /// Grown by W on every side (negative shrinks).
    FBox ExpandBy(double W) const { return FBox(Min - FVector(W), Max + FVector(W)).KeepValidity(IsValid); }
    FBox ExpandBy(const FVector& V) const { return FBox(Min - V, Max + V).KeepValidity(IsValid); }
    FBox ExpandBy(const FVector& Neg, const FVector& Pos) const { return FBox(Min - Neg, Max + Pos).KeepValidity(IsValid); }
    FBox ShiftBy(const FVector& Offset) const { return FBox(Min + Offset, Max + Offset).KeepValidity(IsValid); }
    /// Same size, centred on Destination.
    FBox MoveTo(const FVector& Destination) const { return ShiftBy(Destination - GetCenter()); }

    constexpr FVector GetCenter() const { return (Min + Max) * 0.5; }
    /// Half the size.
    constexpr FVector GetExtent() const { return (Max - Min) * 0.5; }
    constexpr FVector GetSize() const { return Max - Min; }
    constexpr double GetVolume() const { return (Max.X - Min.X) * (Max.Y - Min.Y) * (Max.Z - Min.Z); }
    void GetCenterAndExtents(FVector& OutCenter, FVector& OutExtent) const
    {
        OutExtent = GetExtent();
        OutCenter = Min + OutExtent;
    }

    /// True when the boxes overlap or touch (both must be valid).
    bool Intersect(const FBox& Other) const;
    /// The overlap of two boxes; empty when they do not intersect.
    FBox Overlap(const FBox& Other) const;
    /// Strictly inside (points on a face are outside).
    bool IsInside(const FVector& P) const
    {
        return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z && P.Z < Max.Z;
    }
    /// Inside or on a face.
    bool IsInsideOrOn(const FVector& P) const
    {
        return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y && P.Z >= Min.Z && P.Z <= Max.Z;
    }
    /// Other lies strictly inside this box.
    bool IsInside(const FBox& Other) const { return IsInside(Other.Min) && IsInside(Other.Max); }
    /// Horizontal (X, Y) containment only.
    bool IsInsideXY(const FVector& P) const { return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y; }
    /// The point of the box nearest to P (P itself when inside).
    FVector GetClosestPointTo(const FVector& P) const { return P.BoundToBox(Min, Max); }
    /// Squared distance from P to the box; 0 inside.
    double ComputeSquaredDistanceToPoint(const FVector& P) const
    {
        return FVector::DistSquared(P, GetClosestPointTo(P));
    }
    /// Bounds of this box after the transform (the box of its eight transformed corners).
    FBox TransformBy(const FTransform& T) const;

    FString ToString() const;

private:
    constexpr FBox KeepValidity(bool bValid) const
    {
        FBox B = *this;
        B.IsValid = bValid;
        return B;
    }
};
