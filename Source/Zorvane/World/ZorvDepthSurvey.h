#pragma once
// FZorvDepthSurvey: the survey of a site's dug ground in square column cells, as the daily
// site report draws it. Each cell keeps the top and bottom height of the dug span of its column
// and, in the baseline, the bottom at the start of the shift. Heights in world cm, cell size in
// cm. The game state owns one on the server through a shared pointer; the end of shift works on
// a copy. A plain value: game thread, or any thread on a copy.
//
// Filling the cells from terrain edits belongs to the site terrain: NoteColumn is the one entry
// it feeds, NoteOp and RebuildFromWorld call it from the terrain actor's edits and dug chunks.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntPoint.h"
#include "Zorvane/World/ZorvSurveyCell.h"

struct FZorvOp;
class FZorvVoxelWorld;

class FZorvDepthSurvey
{
public:
    struct FCell
    {
        /// Highest and lowest dug height in the column, world cm.
        float TopZ = 0.f;
        float BottomZ = 0.f;
    };

    /// Column cell edge, cm.
    float CellSizeCm = 50.f;
    /// Cells by column index (floor of world x, y over the cell size), in index order.
    TSortedMap<std::pair<int32, int32>, FCell> Cells;
    /// The bottoms at the start of the shift, by column index.
    TSortedMap<std::pair<int32, int32>, float> Baseline;

    int32 NumCells() const { return static_cast<int32>(Cells.size()); }

    /// Widens the dug span of the column under world (X, Y) to reach TopZ and BottomZ (cm).
    void NoteColumn(double X, double Y, float TopZ, float BottomZ);

    /// The cells in an applied terrain edit's footprint, from the edit's centre and size.
    void NoteOp(const FZorvVoxelWorld* World, const FZorvOp& Op);
    /// Rebuilds every cell from the dug ground of a voxel world (its modified chunks). Until the
    /// site terrain provides the column scan this clears the survey.
    void RebuildFromWorld(const FZorvVoxelWorld* World);

    /// Copies every cell's bottom into the baseline.
    void MarkBaseline();
    /// While there are more than MaxCells cells, merges 2 x 2 blocks (keeping the extreme
    /// heights) and doubles the cell size. MaxCells below 1 does nothing; ground on both sides
    /// of the origin stops at the coarsest it can reach (one cell per quadrant).
    void Coarsen(int32 MaxCells);

    /// Writes the survey as a "ZVS1" blob, version 2, appending to OutBytes.
    void SaveBlob(TArray<uint8>& OutBytes) const;
    /// Installs cells and baseline from a "ZVS1" blob of version 1 or 2. False (survey
    /// unchanged) for an empty, truncated or foreign blob.
    bool LoadBlob(const TArray<uint8>& Bytes);

    /// The cells of a saved survey as the depth map draws them, with its cell size and zero
    /// height (cm). False (no cells, 50 cm, zero 0) for a blob that does not load.
    static bool BuildDrawModel(const TArray<uint8>& Bytes, TArray<FZorvSurveyCell>& OutCells, float& OutCellSizeCm, float& OutZeroCm);

private:
    std::pair<int32, int32> CellOf(double X, double Y) const;
};
