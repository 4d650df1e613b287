#pragma once
// FZorvGroundSampler: the undug ground of a configuration, column by column, for tools that draw
// or measure it without a voxel world (the strata sections). Owns a generator of its own; every
// query is const and safe from any number of threads at once.

#include "Engine/Core/CoreTypes.h"

struct FZorvTerrainConfig;
class FZorvTerrainGenerator;

class FZorvGroundSampler
{
public:
    explicit FZorvGroundSampler(const FZorvTerrainConfig& Config);
    ~FZorvGroundSampler();
    FZorvGroundSampler(const FZorvGroundSampler&) = delete;
    FZorvGroundSampler& operator=(const FZorvGroundSampler&) = delete;

    /// Count voxels of column (X, Y) at z = StartZ - i * Step (downwards) into OutDensity[i] and
    /// OutMaterial[i]; returns the column's generated surface height (cm).
    float SampleColumnDown(int32 X, int32 Y, int32 StartZ, int32 Count, int32 Step, int8* OutDensity, uint8* OutMaterial) const;
    /// Bottom of stratum StratumIndex at a map position, metres below the surface.
    float GetStratumBottomM(double XCm, double YCm, int32 StratumIndex) const;
    /// The number of fault planes the generator placed.
    int32 NumFaults() const;

private:
    TUniquePtr<FZorvTerrainGenerator> Generator;
};
