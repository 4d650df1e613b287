#pragma once
// Site ground for the tests: a site terrain with the shipped content over a box of voxels, no
// border, in a test site's world; and the flat ground of the machine tests on seed 42, its
// surface at world z = 500.

#include "Zorvane/Core/ZorvTestSite.h"

#include "Zorvane/Site/ZorvSiteTerrain.h"

/// Loads the shipped content into the site's registry and spawns a site terrain over the voxels
/// from VoxelMin to VoxelMax, its surface noise AmplitudeCm high, at At.
inline AZorvSiteTerrain* SpawnSiteTerrain(FZorvTestSite& Site, const FIntVector& VoxelMin, const FIntVector& VoxelMax, float AmplitudeCm,
                                          const FVector& At)
{
    Site.Registry->bLoaded = false;
    Site.Registry->EnsureLoaded();
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    AZorvSiteTerrain* Terrain = Cast<AZorvSiteTerrain>(Site.World->SpawnActor(AZorvSiteTerrain::StaticClass(), nullptr, Params));
    Terrain->ContentRegistry = Site.Registry;
    Terrain->Config.SurfaceAmplitudeCm = AmplitudeCm;
    Terrain->Config.SiteMinVoxel = VoxelMin;
    Terrain->Config.SiteMaxVoxel = VoxelMax;
    Terrain->Config.BorderChunks = 0;
    Terrain->FinishSpawning(FTransform(FRotator::ZeroRotator, At));
    return Terrain;
}

/// Begins the site's play on seed 42 and spawns flat ground 4 m across each way from the origin,
/// its surface at world z = 500.
inline AZorvSiteTerrain* SpawnFlatSiteTerrain(FZorvTestSite& Site)
{
    Site.GS->SiteGen = FZorvSiteGen::FromSeed(42);
    Site.World->BeginPlay();
    return SpawnSiteTerrain(Site, FIntVector(-32, -32, -64), FIntVector(32, 32, 32), 0.f, FVector(0, 0, 500));
}
