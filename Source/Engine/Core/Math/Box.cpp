/*
 * Grows, intersects and transforms boxes. Adding a point underlies the array constructor, box
 * addition and TransformBy, so the empty case is settled there once.
 */
#include "Engine/Core/Math/Box.h"

#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/StringUtil.h"

FBox::FBox(const TArray<FVector>& Points)
{
    for (const FVector& P : Points)
    {
        *this += P;
    }
}

FBox& FBox::operator+=(const FVector& P)
{
    if (IsValid)
    {
        Min = Min.ComponentMin(P);
        Max = Max.ComponentMax(P);
    }
    else
    {
        Min = Max = P;
        IsValid = true;
    }
    return *this;
}

FBox& FBox::operator+=(const FBox& Other)
{
    // A default box has zero corners, and adding them would stretch this box to the origin.
    if (Other.IsValid)
    {
        *this += Other.Min;
        *this += Other.Max;
    }
    return *this;
}

bool FBox::Intersect(const FBox& Other) const
{
    if (!IsValid || !Other.IsValid)
    {
        return false;
    }
    // A gap on one axis is enough to part the boxes. Touching faces leave no gap, so Overlap can
    // return a valid box of zero thickness.
    return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y ||
             Min.Z > Other.Max.Z || Other.Min.Z > Max.Z);
}

FBox FBox::Overlap(const FBox& Other) const
{
    if (!Intersect(Other))
    {
        return FBox();
    }
    return FBox(Min.ComponentMax(Other.Min), Max.ComponentMin(Other.Max));
}

FBox FBox::TransformBy(const FTransform& T) const
{
    if (!IsValid)
    {
        return FBox();
    }
    FBox Result;
    for (int32 Corner = 0; Corner < 8; ++Corner)
    {
        // Bits 0, 1 and 2 of Corner pick Max for X, Y and Z: corner 5 (binary 101) is Max.X,
        // Min.Y, Max.Z.
        const FVector P((Corner & 1) ? Max.X : Min.X, (Corner & 2) ? Max.Y : Min.Y, (Corner & 4) ? Max.Z : Min.Z);
        Result += T.TransformPosition(P);
    }
    return Result;
}

FString FBox::ToString() const
{
    return Str::Printf("IsValid=%d, Min=(%s), Max=(%s)", IsValid ? 1 : 0, Min.ToString().c_str(), Max.ToString().c_str());
}
