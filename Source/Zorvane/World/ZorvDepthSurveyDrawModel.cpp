#include "Zorvane/World/ZorvDepthSurvey.h"

bool FZorvDepthSurvey::BuildDrawModel(const TArray<uint8>& Bytes, TArray<FZorvSurveyCell>& OutCells, float& OutCellSizeCm, float& OutZeroCm)
{
    OutCells.clear();
    OutCellSizeCm = 50.f;
    OutZeroCm = 0.f;
    FZorvDepthSurvey Survey;
    if (!Survey.LoadBlob(Bytes))
        return false;
    OutCellSizeCm = Survey.CellSizeCm;
    // The blob keeps no generated surface: until the site terrain hands over its surface
    // heights, each column counts as open at the top of its dug span, and world zero stands
    // for the site's zero height.
    OutCells.reserve(Survey.Cells.size());
    for (const auto& [Key, Cell] : Survey.Cells)
    {
        FZorvSurveyCell Out;
        Out.X = Key.first;
        Out.Y = Key.second;
        Out.SurfaceCm = Cell.TopZ;
        Out.TopCm = Cell.TopZ;
        Out.BottomCm = Cell.BottomZ;
        const auto Base = Survey.Baseline.find(Key);
        Out.BaselineCm = Base != Survey.Baseline.end() ? Base->second : Cell.TopZ;
        OutCells.push_back(Out);
    }
    return true;
}
