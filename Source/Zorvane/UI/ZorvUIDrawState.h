#pragma once
// FZorvUIDrawState: the kit's process-wide drawing state, shared by every UI context: the
// paper theme and the draw rotation. Drawing code that changes either restores it before it
// returns. Game thread only (all interface drawing happens there), so it is not locked.

#include "Engine/Core/Math/Vector2D.h"

struct FZorvUIDrawState
{
    /// Fills and text colours are remapped to ink on paper; text loses its soft shadow.
    bool bPaperTheme = false;
    /// A draw rotation is in force (the absolute angle exceeds 0.01 degree).
    bool bRotationActive = false;
    float RotationDeg = 0;
    float RotationCos = 1;
    float RotationSin = 0;
    /// Pivot of the rotation in canvas pixels (inside the content area's translation).
    FVector2D RotationPivot = FVector2D::ZeroVector;

    /// The one instance of the process.
    static FZorvUIDrawState& Get();
    /// Back to no rotation: inactive, angle 0, cosine 1, sine 0, pivot (0, 0).
    void ClearRotation();
    /// Turns a pixel point about the pivot by the rotation (unchanged while none is active).
    FVector2D Rotate(const FVector2D& Point) const;
};
