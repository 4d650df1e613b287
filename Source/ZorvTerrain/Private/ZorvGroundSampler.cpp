/*
 * Samples voxel columns and strata from a generator that it builds from the config and owns.
 */
#include "ZorvTerrain/Public/ZorvGroundSampler.h"

#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"

FZorvGroundSampler::FZorvGroundSampler(const FZorvTerrainConfig& Config) : Generator(std::make_unique<FZorvTerrainGenerator>(Config)) {}

FZorvGroundSampler::~FZorvGroundSampler() = default;

float FZorvGroundSampler::SampleColumnDown(int32 X, int32 Y, int32 StartZ, int32 Count, int32 Step, int8* OutDensity, uint8* OutMaterial) const
{
    // With a Count of zero or less the output buffers are left untouched, yet the surface height
    // is still returned.
    if (Count > 0)
    {
        // The sign flips here: a caller's Step of 2 reaches the generator as -2.
        Generator->SampleColumn(X, Y, StartZ, Count, -Step, OutDensity, OutMaterial);
    }
    return Generator->GetSurfaceHeightAtColumn(X, Y);
}

float FZorvGroundSampler::GetStratumBottomM(double XCm, double YCm, int32 StratumIndex) const
{
    return Generator->GetStratumBottomM(XCm, YCm, StratumIndex);
}

int32 FZorvGroundSampler::NumFaults() const { return int32(Generator->Faults.size()); }
