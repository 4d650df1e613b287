#pragma once
// FZorvGroundProbe: a generator of the undug ground a configuration generates, for the game's
// questions about another site's ground (the world-generation self-tests compare seeds): voxel
// samples, surface heights, stratum bottoms and the ground signature. Two probes of equal
// configurations answer alike. Owns its generator; game thread.

#include "Engine/Core/CoreTypes.h"

struct FZorvTerrainConfig;
class FZorvTerrainGenerator;

class FZorvGroundProbe
{
public:
    explicit FZorvGroundProbe(const FZorvTerrainConfig& Config);
    ~FZorvGroundProbe();
    FZorvGroundProbe(const FZorvGroundProbe&) = delete;
    FZorvGroundProbe& operator=(const FZorvGroundProbe&) = delete;

    /// The generated density (above 0: solid) and material (255: bedrock outside the claim) of
    /// voxel (X, Y, Z).
    void SampleVoxel(int32 X, int32 Y, int32 Z, int8& OutDensity, uint8& OutMaterial) const;
    /// The generated surface height at terrain-local (XCm, YCm), cm.
    float GetSurfaceHeightCm(float XCm, float YCm) const;
    /// The depth (m) of stratum StratumIndex's bottom at terrain-local (XCm, YCm), folds and
    /// faults included.
    float GetStratumBottomM(double XCm, double YCm, int32 StratumIndex) const;
    /// The lowest natural surface height over the site box, cm.
    float FindLowestSurface() const;
    int32 ComputeGroundSignature() const;

private:
    TUniquePtr<FZorvTerrainGenerator> Generator;
};
