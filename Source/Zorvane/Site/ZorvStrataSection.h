#pragma once
// ZorvStrataSection: a tuning picture of the ground a seed generates. Four vertical sections
// (two overviews through the claim centre, the top 42 m close up, and 40 m to 260 m deep beside
// it) drawn voxel by voxel in the geology's colours, caves dark and sky pale, with depth ticks
// every 10 m, saved as "strata_seed_<seed>.png" under the saved folder's "StrataSections". The
// columns are drawn on worker threads; the rest runs on the calling thread.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Site/ZorvSiteGen.h"

class AZorvSiteTerrain;
class UWorld;
struct FImage;
struct FZorvTerrainConfig;

/// One section drawn into the picture.
struct FZorvStrataPanel
{
    int32 X0 = 0, Y0 = 0;
    int32 Columns = 0, Rows = 0;
    int32 PixelsPerCell = 1;
    /// Runs along x at a fixed y; otherwise along y at a fixed x.
    bool bAlongX = true;
    float FixedCm = 0.f;
    float StartCm = 0.f;
    /// Depth of the top row below the base surface, metres (negative is above).
    float TopDepthM = 0.f;
    int32 VoxelsPerCell = 1;
};

namespace ZorvStrataSection
{
/// The four panels of a configuration's picture.
TArray<FZorvStrataPanel> LayOutPanels(const FZorvTerrainConfig& Config);
/// The picture's size for those panels (the rightmost and the lowest panel edge).
void ImageSize(const TArray<FZorvStrataPanel>& Panels, int32& OutWidth, int32& OutHeight);
/// Draws and saves the picture of Gen's ground at Path; returns the summary line.
FString Render(const AZorvSiteTerrain* Terrain, const FZorvSiteGen& Gen, const FString& Path);
inline FString RenderToPng(const AZorvSiteTerrain* Terrain, const FZorvSiteGen& Gen, const FString& Path) { return Render(Terrain, Gen, Path); }
/// The console command: each argument a seed (empty and 0 skipped); none usable: this site's.
void HandleCommand(const TArray<FString>& Args, UWorld* World);
/// Where the picture of Seed goes.
FString PathForSeed(int32 Seed);
} // namespace ZorvStrataSection
