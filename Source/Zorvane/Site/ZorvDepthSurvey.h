#pragma once
// FZorvDepthSurvey: for every 50 cm square of the site that has been dug, how far the hole goes:
// the untouched ground's height there, the bottom and the top of the dug span, and in the
// baseline the bottom at the start of the shift. A dug voxel is one the generator makes solid
// and that is not solid now: filled ground counts as undug, a natural cavity never as dug.
// Heights are terrain-local cm. The game state keeps the live survey on the server through a
// shared pointer and feeds it every terrain edit; the shift report carries a coarsened copy as a
// "ZVS1" blob. A plain value: game thread, or any thread on a copy.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Site/ZorvSurveyCell.h"

struct FZorvOp;
class FZorvVoxelWorld;
class UObject;

/// The dug span of one cell.
struct FZorvSurveySpan
{
    /// The highest generated surface of the cell's columns; kept from the cell's first scan.
    float SurfaceCm = 0.f;
    /// Lower face of the lowest dug voxel: (z - 0.5) x 25.
    float BottomCm = 0.f;
    /// Upper face of the highest dug voxel: z x 25 + 12.5.
    float TopCm = 0.f;
};

class FZorvDepthSurvey
{
public:
    using FCellKey = std::pair<int32, int32>;

    /// Largest raw payload a blob may claim, bytes.
    static constexpr int32 MaxRawBytes = 67108864;
    /// Cells the shift report's copy is coarsened to.
    static constexpr int32 ReportMaxCells = 2500;

    /// Edge of a cell, cm: 50 for the live survey; each coarsening round doubles it.
    float CellCm = 50.f;
    TSortedMap<FCellKey, FZorvSurveySpan> Cells;
    /// The cells' bottoms at the start of the shift.
    TSortedMap<FCellKey, float> Baseline;

    int32 NumCells() const { return static_cast<int32>(Cells.size()); }

    /// Brings the cells an applied edit can have touched up to date: the edit's height range,
    /// and for a fill that reaches a cell's bottom that cell down to its old bottom.
    void UpdateForOp(const FZorvVoxelWorld* World, const FZorvOp& Op);
    /// Scans a 50 cm cell's four columns from LowZ to HighZ (voxels) and merges the dug span
    /// found (bReplace: replaces the cell's span, removing a cell with none).
    void ScanCell(const FZorvVoxelWorld& World, FCellKey Key, int32 LowZ, int32 HighZ, bool bReplace);
    /// Rebuilds Cells from the dug ground of the world's modified chunks (Baseline kept).
    void RebuildFromWorld(const FZorvVoxelWorld* World);

    /// Makes the current bottoms the shift-start bottoms.
    void MarkBaseline();
    /// Halves the resolution until at most MaxCells cells remain. Ground on both sides of the
    /// origin never merges below four cells, so a budget under 4 counts as 4; a round that
    /// merges nothing also ends it. MaxCells of 0 or less does nothing.
    void Coarsen(int32 MaxCells);
    /// One drawing cell per cell, in the map's order.
    void GetCells(TArray<FZorvSurveyCell>& OutCells) const;

    /// The "ZVS1" blob: 20-byte header and the zlib-compressed records; empty when compression
    /// fails.
    void SaveBlob(TArray<uint8>& OutBytes) const;
    /// SaveBlob in two halves: the records as they stand (quick, where the survey lives), then
    /// their compression into the blob (any thread, on the records alone).
    void SaveRecords(TArray<uint8>& OutRecords) const;
    static void PackBlob(const TArray<uint8>& Records, float CellCm, TArray<uint8>& OutBytes);
    /// Installs a "ZVS1" blob of version 1 or 2. Every size is checked before it is used; false
    /// for anything damaged, leaving an empty survey with its old cell size.
    bool LoadBlob(const TArray<uint8>& Bytes);

    /// The cells of a saved survey (a shift report's blob) for drawing, its cell size and the
    /// site's zero height in the terrain's frame (world height of site zero at x = y = 0 through
    /// the terrain's inverse transform). False, with no cells, when the blob does not load.
    static bool BuildDrawModel(const TArray<uint8>& Bytes, const UObject* WorldContext, TArray<FZorvSurveyCell>& OutCells, float& OutCellCm,
                               float& OutZeroCm);
};
