#pragma once
// What a terrain edit moved.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"
#include "ZorvTerrain/Public/ZorvLitresByMaterial.h"

/// The outcome of one terrain edit (FZorvVoxelWorld::ApplyOp), returned by value and owned by
/// the caller. Litres are exact sums of per-voxel quantities of 15.625 L x fill fraction.
struct FZorvOpResult
{
    /// Litres removed (Subtract, Flatten spoil) or added (Add) per palette material, in the
    /// order of their first contribution.
    FZorvLitresByMaterial LitresByMaterial;
    /// The sum of the contributions to LitresByMaterial.
    double TotalLitres = 0.0;
    /// Groundwork only: litres removed by the edit.
    double CutLitres = 0.0;
    /// Groundwork only: litres added by the edit.
    double FillLitres = 0.0;
    /// A solid voxel the edit meant to change was too hard for the tool, or bedrock.
    bool bBlocked = false;
    /// The palette material of the last voxel that blocked the edit.
    uint8 BlockedMaterial = 0;
    /// Chunks whose meshes must be rebuilt, each at most once.
    TArray<FIntVector> ChangedChunks;
    /// The box (voxels, both ends in) round every voxel the edit wrote; empty (min above max)
    /// when it wrote none or the result was put together by hand.
    FIntVector ChangedVoxelMin = FIntVector(0, 0, 0);
    FIntVector ChangedVoxelMax = FIntVector(-1, -1, -1);

    bool HasChangedVoxelBox() const { return ChangedVoxelMin.X <= ChangedVoxelMax.X; }
};

namespace ZorvTerrain
{
/// Releases the litres map of a result the caller is done with.
inline void FreeLitresMap(FZorvOpResult& Result) { Result.LitresByMaterial.Empty(); }
}
