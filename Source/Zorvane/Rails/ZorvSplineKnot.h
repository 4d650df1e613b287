#pragma once
// FZorvSplineKnot: one knot of a laid line's curve, in the segment's own frame: where the curve
// passes and its tangent there (cm per span, so a straight 2 m span has a 200 cm tangent).

#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/ScriptStruct.h"

struct FZorvSplineKnot
{
    ZSTRUCT(FZorvSplineKnot)

    FVector P = FVector::ZeroVector;
    FVector T = FVector::ZeroVector;

    bool operator==(const FZorvSplineKnot& Other) const { return P == Other.P && T == Other.T; }

    static void DeclareProperties(TPropertyBuilder<FZorvSplineKnot>& P);
};
