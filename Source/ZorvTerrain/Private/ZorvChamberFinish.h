#pragma once
// The last step of cutting chambers into a chunk: each cut voxel's density and material.

#include "Engine/Core/CoreTypes.h"

/// Finishes a chunk's cut voxels from their nearest chamber's scaled distance (voxel lengths)
/// and lining: the density from the smaller of that and the ground's own, the material air,
/// lining or the ground's. The voxels come in blocks of two a side, each block named by the
/// local index of its lowest voxel and its voxel K at BlockVoxel[K] from there. Eight voxels
/// at a time where the processor has AVX2, each exactly as one at a time.
class FZorvChamberFinish
{
public:
    static constexpr int32 BlockVoxel[8] = {0, 1, 32, 33, 1024, 1025, 1056, 1057};

    /// Heights: the ground's height of each of the chunk's columns (cm, by X + 32 Y); OriginZ:
    /// the voxel Z of its bottom layer; bDeep: its top layer lies four voxel lengths or more
    /// below the ground everywhere, so a cut voxel's density comes from its chamber distance
    /// alone. bWide false keeps to one voxel at a time.
    FZorvChamberFinish(const float* Heights, int32 OriginZ, bool bDeep, int8* Density, uint8* Material, bool bWide = HasWide());

    /// The blocks of one chamber, with voxel K of block J at Cm[8 J + K], its distance in cm.
    void FromDistances(const int32* Blocks, int32 NumBlocks, const float* Cm, uint8 Lining) const;
    /// The blocks with each voxel's smallest scaled distance and its lining by local index.
    void FromNearest(const int32* Blocks, int32 NumBlocks, const float* Smallest, const uint8* Lining) const;

    /// The density of voxel Z under a column of surface height H given the smallest scaled
    /// distance of the chambers weighed there.
    static int32 ChamberDensity(float H, int32 Z, float Smallest);
    /// The density of a voxel whose smaller scaled distance (the ground's or a chamber's) is F.
    static int32 ScaledDensity(float F);
    /// Whether this processor finishes eight voxels at a time.
    static bool HasWide();

private:
    const float* Heights;
    int32 OriginZ;
    bool bDeep;
    int8* Density;
    uint8* Material;
    bool bWide;
};
