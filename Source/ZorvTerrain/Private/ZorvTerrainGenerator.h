#pragma once
// The deterministic generator of a site's undug ground.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntPoint.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "ZorvTerrain/Private/ZorvChamberFootprint.h"
#include "ZorvTerrain/Private/ZorvChamberKeep.h"
#include "ZorvTerrain/Private/ZorvChamberShape.h"
#include "ZorvTerrain/Private/ZorvColumnCache.h"
#include "ZorvTerrain/Private/ZorvFault.h"
#include "ZorvTerrain/Private/ZorvStratumShape.h"
#include "ZorvTerrain/Public/ZorvTerrainConfig.h"

struct FZorvVoxelChunk;

namespace ZorvTerrain
{
/// Fold amplitude (metres) at DepthM from points (depth, amplitude) in ascending depth,
/// interpolated linearly and held at both ends; 0 without points.
float InterpolateAmplitude(const TArray<FVector2D>& Points, float DepthM);

/// A soft maximum of V and 0 in single precision: log(1 + exp(V)) as std::log and std::exp
/// give it, V itself past SoftPlusIsVAboveF (where they give V too) and 0 below -20.
float SoftPlus(float V);

/// Past this V, std::log(1.0f + std::exp(V)) gives V itself in single precision (exp(-V) is less
/// than half V's last place; at this V the library's rounded 1 + exp(V) still tips it). SoftPlus
/// returns V there without either call.
inline constexpr float SoftPlusIsVAboveF = 0x1.d58cfep+3f; // 14.673461
}

/// Turns a terrain configuration into the natural ground of a site: a rolling surface with an
/// optional flat area, a top layer, strata (flat with a warp in version 1; folded, dipping and
/// faulted from version 2 on), ore veins, authored chambers with their linings, a claim column
/// cut into bedrock and bedrock below the site box. Its answers depend on nothing but the
/// configuration, so every machine that builds one from an equal configuration gets the same
/// ground.
///
/// Built in one step and immutable afterwards: every query is const and safe from any number
/// of threads at once. The only mutable state a query touches is the caller's
/// FZorvColumnCache and, for FillChunk, the calling thread's memo of the chunk columns it
/// filled last (what a column's voxels share whatever their height, so that a chunk under one
/// just filled takes it from there: the same values, computed once). Voxel (x, y, z) is sampled at (25x, 25y, 25z) cm; density is 32 units per
/// 25 cm voxel, positive inside the ground; material is a palette index (0 air, 255 bedrock).
class FZorvTerrainGenerator
{
public:
    explicit FZorvTerrainGenerator(const FZorvTerrainConfig& InConfig);
    ~FZorvTerrainGenerator();

    FZorvTerrainGenerator(const FZorvTerrainGenerator&) = default;
    FZorvTerrainGenerator& operator=(const FZorvTerrainGenerator&) = default;

    // --- Surface ---

    /// Height in cm of the natural surface at map position (XCm, YCm).
    float GetSurfaceHeightCm(float XCm, float YCm) const;
    /// GetSurfaceHeightCm at the centre of voxel column (X, Y).
    float GetSurfaceHeightAtColumn(int32 X, int32 Y) const;
    /// GetSurfaceHeightCm(XCm[I], YCm[I]) for I < Count into OutCm[I], the same values, the
    /// noise of neighbouring points worked out together.
    void GetSurfaceHeightsCm(const float* XCm, const float* YCm, int32 Count, float* OutCm) const;
    /// The lowest natural surface height (cm) over the site box's columns (first strictly
    /// lowest in y-outer, x-inner order); SurfaceBaseZ when the box has no columns, and then
    /// OutColumn is left untouched.
    float FindLowestSurface(FIntPoint* OutColumn = nullptr) const;

    // --- Voxels ---

    /// Density and material of one undug voxel.
    void SampleVoxel(int32 X, int32 Y, int32 Z, int8& OutDensity, uint8& OutMaterial) const;
    /// Count voxels of column (X, Y) at z = StartZ + i * Step, into OutDensity[i] and
    /// OutMaterial[i]; the surface height is computed once.
    void SampleColumn(int32 X, int32 Y, int32 StartZ, int32 Count, int32 Step, int8* OutDensity,
                      uint8* OutMaterial) const;
    /// SampleColumn(X[C], Y[C], StartZ, Count, 1, ...) for C < NumColumns, column C's voxels at
    /// OutDensity[C x Count + I] and OutMaterial[C x Count + I]: the same values, the columns'
    /// surface heights, strata bottoms and top layer worked out together.
    void SampleColumns(const int32* X, const int32* Y, int32 NumColumns, int32 StartZ, int32 Count, int8* OutDensity,
                       uint8* OutMaterial) const;
    /// Every voxel of a chunk by local index (FZorvVoxelChunk::LocalIndex) into arrays of
    /// 32768 entries each.
    void FillChunk(const FIntVector& ChunkCoord, int8* OutDensity, uint8* OutMaterial) const;
    /// Densities only of Count voxels of column (X, Y) upwards from StartZ, given the column's
    /// surface height; the same values SampleColumn gives.
    void SampleDensityRun(int32 X, int32 Y, int32 StartZ, int32 Count, float SurfaceCm, int8* OutDensity) const;
    void FillChunk(const FIntVector& ChunkCoord, TArray<int8>& OutDensity, TArray<uint8>& OutMaterial) const;
    /// Every voxel of Chunk at its Coord, each plane then folded to one value where its voxels
    /// share it. Only by the chunk's owner: a generation slot before it is inserted, or the game
    /// thread for a chunk an edit creates.
    void FillChunk(FZorvVoxelChunk& Chunk) const;
    /// Most chunk columns one thread's memo holds (the least recently filled one goes first).
    static constexpr int32 MemoChunkColumns = 8;
    /// Empties the calling thread's memo of chunk columns: the next chunk of every column is
    /// worked out from nothing (as a bench's pass over cold ground wants it).
    static void ForgetChunkColumns();
    /// How many chunk columns the calling thread's memo holds now.
    static int32 NumChunkColumnsRemembered();

    /// Whether edits may change this voxel: inside the site box and not in the bedrock
    /// outside the claim column.
    bool IsInsideClaim(int32 X, int32 Y, int32 Z) const;

    /// 32-bit summary of the generated ground, cheap to compare between machines.
    int32 ComputeGroundSignature() const;

    // --- Site chunks ---

    /// Inclusive chunk range of the site box widened by BorderChunks in X and Y.
    void GetSiteChunkRange(FIntVector& OutMin, FIntVector& OutMax) const;
    /// True when the chunk, with the two-voxel apron below it, lies more than 1 m above the
    /// highest natural surface: all air.
    bool IsChunkAboveGround(const FIntVector& ChunkCoord) const;
    /// True when the chunk and its apron lie more than 1 m below the lowest natural surface:
    /// nothing in it can be seen from the open air or stood on before a dig or a room opens it.
    bool IsChunkBelowSurface(const FIntVector& ChunkCoord) const;
    /// True when the chunk and its apron lie more than 1 m below the lowest natural surface
    /// and out of reach of every chamber: solid throughout, without surface.
    bool IsChunkBuriedSolid(const FIntVector& ChunkCoord) const;

    // --- Chambers ---

    /// Signed distance in voxel lengths from PointCm to the nearest chamber wall (negative
    /// inside) and, in OutLiningMaterial, the lining of the first chamber reaching it. The
    /// largest float and material 0 without chambers.
    float GetChamberDistance(const FVector& PointCm, uint8* OutLiningMaterial = nullptr) const;
    /// GetChamberDistance as a generated density needs it, over the listed chambers (indices
    /// into Config.Chambers) as CollectChambersNear gives them for a box holding PointCm: the
    /// same value wherever it lies within six voxel lengths of zero, elsewhere one on the same
    /// side beyond six.
    float GetGroundChamberDistance(const FVector& PointCm, const int32* ChamberList, int32 NumChambers) const;
    /// The chambers that can reach a voxel of the box MinVoxel ... MaxVoxel (inclusive): those
    /// left out lie more than six voxel lengths from every voxel of it.
    void CollectChambersNear(const FIntVector& MinVoxel, const FIntVector& MaxVoxel, TArray<int32>& OutChambers) const;

    // --- Strata ---

    /// Bottom of stratum StratumIndex at a map position, metres below the surface: 0 for an
    /// index out of range; the folded bottom from version 2 on; the flat BottomDepthM in
    /// version 1.
    float GetStratumBottomM(double XCm, double YCm, int32 StratumIndex) const;
    /// How much deeper the strata's own depth scale lies than the true depth below the ground
    /// at PointCm, metres. The mesher's wet bands use it to follow the strata.
    float GetStrataShiftM(const FVector& PointCm) const;
    /// GetStrataShiftM of Count points into OutM, the same values, the surface heights and
    /// strata bottoms of the points worked out together.
    void GetStrataShiftsM(const FVector* PointsCm, int32 Count, float* OutM) const;
    /// Folded bottom of one stratum (version 2 tables), metres.
    float GetFoldedStratumBottomM(double XCm, double YCm, int32 StratumIndex) const;
    /// GetFoldedStratumBottomM(XCm[I], YCm[I], StratumIndex) for I < Count into OutM[I], the
    /// same values, the noise of neighbouring columns worked out together.
    void GetFoldedStratumBottomsM(const double* XCm, const double* YCm, int32 Count, int32 StratumIndex, float* OutM) const;
    /// The same through a column's cache (strata beyond the 32nd are not cached).
    float GetCachedStratumBottomM(FZorvColumnCache& Cache, int32 StratumIndex) const;
    /// The stratum holding DepthM at the cache's column (the number of strata when the depth
    /// lies below them all) and, in OutUnfoldedDepthM, the depth mapped onto the flat bands
    /// between the strata's base depths.
    int32 FindStratum(FZorvColumnCache& Cache, float DepthM, float& OutUnfoldedDepthM) const;

    /// The first stratum whose bottom a stratum lookup at least ShallowestM metres deep may
    /// read: the ones above it it passes whatever their bottoms (0 for NaN).
    int32 FirstStratumNeeded(float ShallowestM) const;

    // --- Tables (read only after construction) ---

    /// A copy of the configuration.
    FZorvTerrainConfig Config;
    /// No natural surface lies lower / higher than these, cm.
    float SurfaceMinZ = 0.0f;
    float SurfaceMaxZ = 0.0f;
    /// Offset of every noise lookup but the surface's.
    FVector NoiseOffset = FVector(0, 0, 0);
    /// Offset of the surface noise.
    FVector SurfaceNoiseOffset = FVector(0, 0, 0);
    TArray<FZorvFault> Faults;
    TArray<FZorvStratumShape> StrataShapes;
    /// Each stratum's BaseM, of as many as a column's run of strata takes (32), padded with
    /// zeros to that many (version 2 on).
    TArray<float> StrataBaseM;
    /// Each stratum's band, BaseM - MaxDevM and BaseM + MaxDevM, as a run's strata take them.
    TArray<float> StrataLoM;
    TArray<float> StrataHiM;
    TArray<FZorvChamberFootprint> ChamberFootprints;
    TArray<TArray<FZorvChamberKeep>> ChamberKeeps;
    /// Config.Chambers as they are sampled, with the site's noise offset and chamber seed.
    TArray<FZorvChamberShape> ChamberShapes;
    /// Direction of the fold axis.
    double FoldAxisCos = 1.0;
    double FoldAxisSin = 0.0;
    /// Direction in which the strata dip.
    double DipDirCos = 1.0;
    double DipDirSin = 0.0;
    /// Offset of the fold noise.
    FVector FoldOffset = FVector(0, 0, 0);
    /// Seed of the chambers' random shapes; odd once drawn, 0 in version 1.
    int32 ChamberSeed = 0;

private:
    struct FColumn;
    struct FColumnMemo;
    struct FFoldColumn;
    struct FFoldedVeinInputs;
    struct FOpenColumn;
    struct FStrataMaterials;

    void BuildFoldedTables(float TanDip, float ReachM);
    float ChamberDistance(const FVector& PointCm, const int32* ChamberList, int32 NumChambers, bool bGroundOnly, uint8* OutLiningMaterial) const;
    /// ChamberShapes from Config.Chambers, once NoiseOffset and ChamberSeed are drawn.
    void BuildChamberShapes();
    /// What a column's folded bottoms share between strata, from its map position in cm.
    FFoldColumn MakeFoldColumn(double XCm, double YCm) const;
    /// GetFoldedStratumBottomsM from the columns' shared fold coordinates.
    void FoldedBottomsOf(const FFoldColumn* const* Columns, int32 Count, int32 StratumIndex, float* OutM) const;
    /// FinishFoldedBottomM of the first columns of a batch, several at a time, into OutM[I]
    /// from their noise at [I]: the same values. Returns how many it did (the last few are left
    /// to FinishFoldedBottomM).
    int32 FinishFoldedBottomsM(const FFoldColumn* const* Columns, int32 Count, int32 StratumIndex, const float* Noise1, const float* Noise2, const float* Noise3,
                               const float* SwellNoise, float* OutM) const;
    /// A folded bottom from its column (metres, and its dip distance from the claim centre) and
    /// its noise: the fold's three octaves and the swell's.
    float FinishFoldedBottomM(double XM, double YM, double Dip, int32 StratumIndex, float Noise1, float Noise2, float Noise3,
                              float SwellNoise) const;
    /// A folded bottom's shift (metres) at (XM, YM) once the stratum's chamber keeps have drawn it
    /// off the chambers they reach, weighing only the keeps whose KeepBit is set in Reaching
    /// (the others must leave the column alone).
    double KeepOffChambers(double XM, double YM, int32 StratumIndex, double Shift, uint64 Reaching = ~uint64(0)) const;
    /// KeepOffChambers of two columns (XM[C], YM[C]) and their shifts InOutShift[C] at once: the
    /// same values.
    void KeepPairOffChambers(const double* XM, const double* YM, int32 StratumIndex, double* InOutShift, uint64 Reaching) const;
    /// The stratum's chamber keeps that may move the bottom of one of the columns, by KeepBit;
    /// 0 where none does.
    uint64 KeepsReach(const FFoldColumn* const* Columns, int32 Count, int32 StratumIndex) const;
    /// Keep J's bit in a set of keeps; keeps past the 63rd share the last bit.
    static uint64 KeepBit(int32 J) { return uint64(1) << (J < 63 ? J : 63); }
    void InitColumn(int32 X, int32 Y, FColumn& Column) const;
    /// Count voxels of one column from StartZ in steps of Step, written OutStride apart.
    void SampleRun(int32 X, int32 Y, int32 StartZ, int32 Count, int32 Step, FColumn& Column, const int32* ChamberList,
                   int32 NumChambers, int8* OutDensity, uint8* OutMaterial, int32 OutStride) const;
    /// Most voxels a geology run takes at once.
    static constexpr int32 GeologyRunMax = 64;
    /// Geology materials of up to GeologyRunMax voxels of one column at z = StartZ + I x Step,
    /// DepthM[I] metres below its surface, written to OutMaterial[I x OutStride] where Needed[I].
    /// The veins' noise is sampled along the column in one go.
    void GeologyRun(int32 X, int32 Y, int32 StartZ, int32 Count, int32 Step, const float* DepthM, const bool* Needed,
                    FColumn& Column, uint8* OutMaterial, int32 OutStride) const;
    /// GeologyRun for the 32 voxels of one chunk column from StartZ upwards whose first
    /// NumNeeded voxels need the geology rules and the rest are air (a column without chambers),
    /// but for the veins: bedrock, top layer and strata (Materials by stratum), the column's
    /// voxels taken as runs of one stratum each, written side by side to OutMaterial. Out
    /// receives the voxels the veins may still claim. False where those runs cannot be relied on
    /// (a value that is not a number, more strata than a column caches); GeologyRun must then do
    /// the column. TopFirstNeeded: FirstStratumNeeded of the depth of voxel NumNeeded - 1 where
    /// known (PrepareStrata's), else -1.
    bool OpenLayeredColumn(int32 X, int32 Y, int32 StartZ, int32 NumNeeded, FColumn& Column, const FStrataMaterials& Materials, uint8* OutMaterial,
                           FOpenColumn& Out, int32 TopFirstNeeded = -1) const;
    /// How many columns LayeredVeins takes at once.
    static constexpr int32 VeinLanes = 8;
    /// The veins of up to VeinLanes columns OpenLayeredColumn has opened (bit L of Lanes for
    /// column (X[L], Y[L]), whose voxels lie at OutMaterial[L], OutStride apart): the same
    /// materials GeologyRun gives them. Inputs holds each vein's noise lookup, in the order of
    /// Config.Veins.
    void LayeredVeins(const int32* X, const int32* Y, int32 Lanes, const FOpenColumn* Columns, const FFoldedVeinInputs* Inputs, uint8* const* OutMaterial,
                      int32 OutStride) const;
    /// The density of one voxel under a column of surface height H, weighing the listed
    /// chambers; also the nearest chamber's scaled distance and its lining.
    int32 DensityAt(int32 X, int32 Y, int32 Z, float H, const int32* ChamberList, int32 NumChambers, float& OutSmallest, uint8& OutLining) const;
    bool IsTopLayerShown(int32 X, int32 Y) const;
    /// IsTopLayerShown of Count columns into OutShown (1 shown, 0 not), the noise of neighbouring
    /// columns worked out together.
    void TopLayersShown(const int32* X, const int32* Y, int32 Count, int8* OutShown) const;
    /// FillChunk as if the site had no chambers; OutHeights receives the surface heights of the
    /// chunk's 32 x 32 columns (x inner), cm.
    void FillOpenChunk(const FIntVector& ChunkCoord, float* OutHeights, int8* OutDensity, uint8* OutMaterial) const;
    /// Cuts the listed chambers (CollectChambersNear of the chunk) into a chunk FillOpenChunk
    /// filled, given its columns' surface heights: the voxels SampleRun gives with them.
    void CutChambers(const FIntVector& ChunkCoord, const float* Heights, const TArray<int32>& Near, int8* OutDensity, uint8* OutMaterial) const;
    /// Fills the strata caches of a chunk's columns (FillChunk without chambers) with every
    /// bottom its voxels will look up, from the columns' surface heights and how many of each
    /// column's lowest voxels are not air (NumGround[I], the rest above them being air).
    /// OutFirstNeeded[I]: FirstStratumNeeded of column I's highest voxel that is not air, where
    /// one of its voxels looks strata up (else left as it was).
    void PrepareStrata(int32 X0, int32 Y0, int32 Z0, const float* Heights, const uint8* NumGround, FColumn* Columns, int32* OutFirstNeeded) const;
    /// Fills Caches[I] with every stratum bottom a lookup at a depth of at most Deepest[I] and no
    /// shallower than the one First[I] (FirstStratumNeeded) was worked out for needs, stratum by
    /// stratum for all of them together. The arrays are only read.
    void FillStrataCaches(FZorvColumnCache** Caches, float* Deepest, int32* First, int32 Count) const;

    /// Per stratum K, the depth (metres) from which a lookup passes strata 0 ... K whatever their
    /// bottoms; empty where the strata's bands are not moderate numbers.
    TArray<float> StrataPassedM;

    /// Indices of all chambers, for queries without a chunk to narrow them down.
    TArray<int32> AllChambers;
    /// Which generator this is to the memo of chunk columns: drawn afresh by every one built
    /// (a copy keeps it, and its ground), so that two generators never share a column.
    uint64 MemoIdentity = 0;
};
