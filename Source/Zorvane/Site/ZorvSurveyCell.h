#pragma once
// FZorvSurveyCell: one cell of the depth survey as the depth map draws it. Heights are
// terrain-local cm; cell (CellX, CellY) covers CellX x c to (CellX + 1) x c on the ground (c the
// survey's cell size). A plain value.

#include "Engine/Core/CoreTypes.h"

struct FZorvSurveyCell
{
    int32 CellX = 0;
    int32 CellY = 0;
    /// The generated (undug) ground height of the cell.
    float SurfaceCm = 0.f;
    /// Lower face of the lowest dug voxel.
    float BottomCm = 0.f;
    /// The top as drawn: the surface when the dug span comes within 50 cm of it (a hole open to
    /// the sky), otherwise the span's own top (a cavity under an intact roof).
    float DrawnTopCm = 0.f;
    /// The bottom when the shift began: the deeper of now and the baseline; the surface when the
    /// cell was not dug then.
    float StartBottomCm = 0.f;
};
