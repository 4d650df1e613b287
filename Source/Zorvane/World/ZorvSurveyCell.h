#pragma once
// FZorvSurveyCell: one column of the depth survey as the depth map draws it. Heights are world
// cm; the cell covers X x c to (X + 1) x c on the ground (c the survey's cell size). A plain value.

#include "Engine/Core/CoreTypes.h"

struct FZorvSurveyCell
{
    /// Column index along the ground x axis.
    int32 X = 0;
    /// Column index along the ground y axis.
    int32 Y = 0;
    /// Generated ground surface height of the column.
    float SurfaceCm = 0.f;
    /// Bottom of the dug span now.
    float BottomCm = 0.f;
    /// Top of the dug span as drawn (the surface when the span comes within 50 cm of it).
    float TopCm = 0.f;
    /// Bottom of the column when the shift started (the surface when it had none).
    float BaselineCm = 0.f;
};
