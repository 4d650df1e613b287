/*
 * Holds a 2D box as two corners plus a validity flag, all inline. Adding points or boxes grows it
 * in place, while shifting, expanding and overlapping return new boxes. Equality, box addition and
 * the intersection test honour the flag; the size, containment and distance methods read the
 * corners as they are, so their results have meaning only for a valid box.
 */
#pragma once
// FBox2D: an axis-aligned 2D box (map areas, screen rectangles). A default box is invalid
// (empty). Plain value type; safe from any thread.

#include "Engine/Core/Math/Vector2D.h"

struct FBox2D
{
    FVector2D Min = FVector2D::ZeroVector;
    FVector2D Max = FVector2D::ZeroVector;
    bool bIsValid = false;

    constexpr FBox2D() = default;
    // The corners are stored unsorted and the box is marked valid, so InMin must not exceed InMax
    // on either axis.
    constexpr FBox2D(const FVector2D& InMin, const FVector2D& InMax) : Min(InMin), Max(InMax), bIsValid(true) {}

    FBox2D& operator+=(const FVector2D& P)
    {
        if (bIsValid)
        {
            Min = Min.ComponentMin(P);
            Max = Max.ComponentMax(P);
        }
        else
        {
            // The first point replaces both corners; a minimum against the default zeros would
            // pull the origin into the box.
            Min = Max = P;
            bIsValid = true;
        }
        return *this;
    }
    FBox2D& operator+=(const FBox2D& Other)
    {
        if (Other.bIsValid)
        {
            *this += Other.Min;
            *this += Other.Max;
        }
        return *this;
    }
    FBox2D operator+(const FVector2D& P) const { return FBox2D(*this) += P; }
    FBox2D operator+(const FBox2D& Other) const { return FBox2D(*this) += Other; }
    bool operator==(const FBox2D& Other) const
    {
        return bIsValid == Other.bIsValid && (!bIsValid || (Min == Other.Min && Max == Other.Max));
    }
    bool operator!=(const FBox2D& Other) const { return !(*this == Other); }

    FBox2D ExpandBy(double W) const
    {
        FBox2D B(Min - FVector2D(W), Max + FVector2D(W));
        // The two-corner constructor marks its result valid, so the flag is copied back to keep an
        // empty box empty.
        B.bIsValid = bIsValid;
        return B;
    }
    FBox2D ShiftBy(const FVector2D& Offset) const
    {
        FBox2D B(Min + Offset, Max + Offset);
        B.bIsValid = bIsValid;
        return B;
    }
    constexpr FVector2D GetCenter() const { return (Min + Max) * 0.5; }
    constexpr FVector2D GetExtent() const { return (Max - Min) * 0.5; }
    constexpr FVector2D GetSize() const { return Max - Min; }
    constexpr double GetArea() const { return (Max.X - Min.X) * (Max.Y - Min.Y); }

    /// True when the boxes overlap or touch.
    bool Intersect(const FBox2D& Other) const
    {
        return bIsValid && Other.bIsValid && !(Min.X > Other.Max.X || Other.Min.X > Max.X) &&
               !(Min.Y > Other.Max.Y || Other.Min.Y > Max.Y);
    }
    /// The overlap; empty when the boxes do not intersect.
    FBox2D Overlap(const FBox2D& Other) const
    {
        if (!Intersect(Other))
        {
            return FBox2D();
        }
        // The larger minimum and the smaller maximum: 0..10 and 6..15 give 6..10.
        return FBox2D(Min.ComponentMax(Other.Min), Max.ComponentMin(Other.Max));
    }
    /// Strictly inside.
    bool IsInside(const FVector2D& P) const { return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y; }
    bool IsInsideOrOn(const FVector2D& P) const
    {
        return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y;
    }
    // Both corners must be strictly inside, so a box is not inside itself.
    bool IsInside(const FBox2D& Other) const { return IsInside(Other.Min) && IsInside(Other.Max); }
    FVector2D GetClosestPointTo(const FVector2D& P) const
    {
        // Each axis is clamped alone: with a box of 0..10 on both axes, (13, 4) goes to (10, 4), a
        // squared distance of 9.
        return {FMath::Clamp(P.X, Min.X, Max.X), FMath::Clamp(P.Y, Min.Y, Max.Y)};
    }
    double ComputeSquaredDistanceToPoint(const FVector2D& P) const
    {
        return FVector2D::DistSquared(P, GetClosestPointTo(P));
    }
};
