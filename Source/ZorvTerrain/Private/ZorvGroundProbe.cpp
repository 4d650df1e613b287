/*
 * Answers ground queries by forwarding them to a terrain generator built from the config in the
 * constructor, so results describe generated ground and not voxels edited later.
 */
#include "ZorvTerrain/Public/ZorvGroundProbe.h"

#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"

FZorvGroundProbe::FZorvGroundProbe(const FZorvTerrainConfig& Config) : Generator(std::make_unique<FZorvTerrainGenerator>(Config)) {}

// Destroying the owned generator needs its complete type, which the private header included above
// supplies.
FZorvGroundProbe::~FZorvGroundProbe() = default;

void FZorvGroundProbe::SampleVoxel(int32 X, int32 Y, int32 Z, int8& OutDensity, uint8& OutMaterial) const
{
    Generator->SampleVoxel(X, Y, Z, OutDensity, OutMaterial);
}

float FZorvGroundProbe::GetSurfaceHeightCm(float XCm, float YCm) const { return Generator->GetSurfaceHeightCm(XCm, YCm); }

float FZorvGroundProbe::GetStratumBottomM(double XCm, double YCm, int32 StratumIndex) const
{
    return Generator->GetStratumBottomM(XCm, YCm, StratumIndex);
}

float FZorvGroundProbe::FindLowestSurface() const { return Generator->FindLowestSurface(); }

int32 FZorvGroundProbe::ComputeGroundSignature() const { return Generator->ComputeGroundSignature(); }
