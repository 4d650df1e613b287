#pragma once
// FZorvTrackJunction: where exactly three rail ends meet: the trunk they fork from, the main
// line (the straighter way on) and the branch.

#include "Engine/Core/Math/Vector.h"
#include "Zorvane/Rails/ZorvLineEnd.h"

struct FZorvTrackJunction
{
    bool bFound = false;
    /// The location of the trunk's end.
    FVector Point = FVector::ZeroVector;
    FZorvLineLink Trunk;
    FZorvLineLink Main;
    FZorvLineLink Branch;
};
