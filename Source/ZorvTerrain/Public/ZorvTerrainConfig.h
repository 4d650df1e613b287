#pragma once
// The recipe of a site's natural ground.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Box2D.h"
#include "Engine/Core/Math/IntPoint.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Object/ScriptStruct.h"
#include "ZorvTerrain/Public/ZorvChamber.h"
#include "ZorvTerrain/Public/ZorvStrataFolds.h"
#include "ZorvTerrain/Public/ZorvStratum.h"
#include "ZorvTerrain/Public/ZorvVein.h"

/// Everything the site generator needs to build a site's undug ground. Two machines that hold
/// equal configurations generate bit-identical ground. Voxel coordinates are in voxels of
/// 25 cm; heights in cm unless the name says metres (M). Plain value type.
struct FZorvTerrainConfig
{
    ZSTRUCT(FZorvTerrainConfig)

    /// Seed of every random choice of the generator; written into the save blob and
    /// compared when one is loaded.
    int32 Seed = 1337;
    /// 1: flat strata with a noise warp; 2 or more: folded, dipping and faulted strata.
    int32 GeneratorVersion = 2;
    /// When not 0 and not equal to Seed, seeds the surface noise instead of Seed.
    int32 SurfaceSeed = 0;
    /// Lower corner of the site box, voxels, inclusive.
    FIntVector SiteMinVoxel = FIntVector(-256, -256, -384);
    /// Upper corner of the site box, voxels, exclusive.
    FIntVector SiteMaxVoxel = FIntVector(256, 256, 64);
    /// Depth below SurfaceBaseZ, metres, from which everything outside the claim column is
    /// bedrock and out of reach of edits; 0 or less: no column.
    float ClaimColumnDepthM = 0.0f;
    /// Half width of the claim column in X and in Y, voxels.
    int32 ClaimColumnHalfVoxels = 192;
    /// X and Y of the claim column's centre, voxels; also the pivot of the strata dip and the
    /// centre around which faults are placed.
    FIntPoint ClaimCenterVoxel = FIntPoint(0, 0);
    /// Chunks generated around the site box in X and Y (not in Z).
    int32 BorderChunks = 1;
    /// Base height of the natural ground, cm.
    float SurfaceBaseZ = 0.0f;
    /// Height of the surface noise above and below SurfaceBaseZ, cm.
    float SurfaceAmplitudeCm = 150.0f;
    /// Horizontal scale of the surface noise, metres.
    float SurfaceScaleM = 40.0f;
    /// Area kept exactly at SurfaceBaseZ, cm; ignored when not valid.
    FBox2D FlatArea = FBox2D(FVector2D(-6400, -2000), FVector2D(-3200, 2000));
    /// Distance over which the ground blends from the flat area to the free surface, cm.
    float FlatBlendCm = 800.0f;
    /// Palette index of the top layer; 0: no top layer.
    uint8 SurfaceMaterial = 0;
    /// Thickness of the top layer below the ground surface, metres.
    float SurfaceLayerM = 0.35f;
    /// Noise warp of the strata boundaries, metres (generator version 1).
    float StrataWarpM = 1.5f;
    /// Folding and faulting of the strata (generator version 2 or more).
    FZorvStrataFolds Folds;
    /// The layers, from the top down.
    TArray<FZorvStratum> Strata;
    /// Palette index below the last stratum.
    uint8 DeepMaterial = 1;
    /// Ore veins, tested in order (a later vein wins).
    TArray<FZorvVein> Veins;
    /// Authored underground chambers.
    TArray<FZorvChamber> Chambers;

    /// The members a level file may set (the flat area, folds and veins are set by the game's
    /// site code; a level authors its chambers).
    static void DeclareProperties(TPropertyBuilder<FZorvTerrainConfig>& P)
    {
        ZPROP(P, Seed);
        ZPROP(P, GeneratorVersion);
        ZPROP(P, SurfaceSeed);
        ZPROP(P, SiteMinVoxel);
        ZPROP(P, SiteMaxVoxel);
        ZPROP(P, ClaimColumnDepthM);
        ZPROP(P, ClaimColumnHalfVoxels);
        ZPROP(P, ClaimCenterVoxel);
        ZPROP(P, BorderChunks);
        ZPROP(P, SurfaceBaseZ);
        ZPROP(P, SurfaceAmplitudeCm);
        ZPROP(P, SurfaceScaleM);
        ZPROP(P, FlatBlendCm);
        ZPROP(P, SurfaceMaterial);
        ZPROP(P, SurfaceLayerM);
        ZPROP(P, StrataWarpM);
        ZPROP(P, Strata);
        ZPROP(P, DeepMaterial);
        ZPROP(P, Chambers);
    }
};
