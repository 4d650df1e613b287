#pragma once
// The site generation record: the seed, generator version and trait bits from which every
// machine builds the same ground. The game mode fills it and the game state replicates it.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/ScriptStruct.h"

struct FZorvTerrainConfig;

struct FZorvSiteGen
{
    ZSTRUCT(FZorvSiteGen)

    int32 Seed = 0;
    /// Generator version: 2 for every new site, 1 for the classic ground of old saves.
    int32 Version = 2;
    /// Trait bits of the site presets (ZorvSitePresets).
    int32 Traits = 0;
    bool bValid = false;
    /// Ground signature of the host's generated ground; 0 until the host computed it.
    int32 Signature = 0;

    bool operator==(const FZorvSiteGen& Other) const = default;

    /// The record of a new site with Seed: version 2, traits rolled from the seed
    /// (AZorvSiteTerrain::RollSiteTraits), valid. Any thread.
    static FZorvSiteGen FromSeed(int32 Seed);

    /// Palette lookups the layout needs: the id of a palette index (none outside the palette)
    /// and its lowest tool tier (0 outside).
    using FPaletteIdLookup = TFunction<FName(int32)>;
    using FPaletteTierLookup = TFunction<int32(int32)>;

    /// Lays this site's geology out in Config, which holds the level's configuration with the
    /// palette's strata and veins: seeds, vein shapes, traits, stratum rise limits, chamber
    /// roughness, the grotto's reach and karst caves. Version 1 sets only the seed and
    /// version. Deterministic: the same record and configuration give the same result on
    /// every machine. Any thread.
    void LayOutGeology(FZorvTerrainConfig& Config, const FPaletteIdLookup& PaletteId, const FPaletteTierLookup& PaletteTier) const;

    static void DeclareProperties(TPropertyBuilder<FZorvSiteGen>& P)
    {
        ZPROP(P, Seed);
        ZPROP(P, Version);
        ZPROP(P, Traits);
        ZPROP(P, bValid);
        ZPROP(P, Signature);
    }
};
