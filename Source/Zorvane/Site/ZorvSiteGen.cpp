/*
 * Turns a site seed into a complete terrain configuration. FromSeed makes the record;
 * LayOutGeology then edits the level's configuration in place, in a fixed order: seeds, vein
 * shapes, traits, rise limits, cave roughness, and last the grotto's reach and the karst caves.
 * Later steps read what earlier ones wrote, and the last two share one random stream, so moving a
 * step or adding a draw changes the ground of existing sites.
 */
#include "Zorvane/Site/ZorvSiteGen.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/SeedMix.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Site/ZorvGeology.h"
#include "Zorvane/Site/ZorvSitePresets.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "ZorvTerrain/Public/ZorvTerrainConfig.h"

#include <algorithm>
#include <cmath>

namespace
{
// Salts of the layout's streams; frozen, since every saved site is laid out from them.
constexpr uint32 LayoutSalt = 1778872337u;

/// A draw in A..B from a seeded stream.
double Draw(FRandomStream& Stream, double A, double B) { return A + (B - A) * static_cast<double>(Stream.GetFraction()); }

// Runs once for each trait bit that is set, on the same Config, so traits stack: scales multiply,
// shifts add up, and floors keep the highest value.
void ApplyTrait(const FZorvSitePreset& Preset, FZorvTerrainConfig& Config, const FZorvSiteGen::FPaletteIdLookup& PaletteId)
{
    if (!Preset.VeinMaterial.IsNone())
    {
        for (FZorvVein& Vein : Config.Veins)
        {
            if (PaletteId(Vein.PaletteIndex) == Preset.VeinMaterial)
            {
                // The clamp holds however many traits add to the threshold: 0.7 with an add of
                // -0.3 ends at 0.5, not 0.4.
                Vein.Threshold = std::clamp(Vein.Threshold + Preset.VeinThresholdAdd, 0.5f, 0.99f);
                Vein.Flatten *= Preset.VeinFlattenScale;
                Vein.Elongate *= Preset.VeinElongateScale;
            }
        }
    }
    if (!Preset.StratumMaterial.IsNone() && Preset.StratumShiftM != 0.f)
    {
        const size_t Count = Config.Strata.size();
        for (size_t K = 0; K < Count; ++K)
        {
            FZorvStratum& Stratum = Config.Strata[K];
            if (PaletteId(Stratum.PaletteIndex) != Preset.StratumMaterial)
            {
                continue;
            }
            // Keeps every shifted boundary at least 2 m from its neighbours, so that the strata
            // stay in depth order. With neighbours at 10 m and 20 m, a bottom of 14 m shifted by 8
            // m stops at 18 m. The first stratum keeps at least 2 m of depth, and the last has
            // practically no lower limit. Where the two limits cross, the upper neighbour wins,
            // because the max is applied last.
            const float Lower = K == 0 ? 2.f : Config.Strata[K - 1].BottomDepthM + 2.f;
            const float Upper = K + 1 < Count ? Config.Strata[K + 1].BottomDepthM - 2.f : 1000000.f;
            Stratum.BottomDepthM = std::max(std::min(Stratum.BottomDepthM + Preset.StratumShiftM, Upper), Lower);
        }
    }
    for (FVector2D& Point : Config.Folds.AmplitudeByDepth)
    {
        Point.Y *= Preset.FoldAmplitudeScale;
    }
    Config.Folds.DipMaxDeg *= Preset.DipScale;
    if (Preset.MaxFaultsFloor > 0)
    {
        // A floor only raises the level's own value: a floor of 4 turns 2 into 4, while a floor of
        // 1 leaves 2 alone.
        Config.Folds.MaxFaults = std::max(Config.Folds.MaxFaults, Preset.MaxFaultsFloor);
    }
    if (Preset.FaultThrowFloorM > 0.f)
    {
        Config.Folds.FaultThrowM = std::max(Config.Folds.FaultThrowM, Preset.FaultThrowFloorM);
    }
    Config.Folds.MinFaults = std::max(Config.Folds.MinFaults, Preset.MinFaultsFloor);
}

/// The grotto's reach: a long cave running from the grotto in one of four directions, as long
/// as the claim column leaves room for.
void AddGrottoReach(FZorvTerrainConfig& Config, const FZorvChamber& Grotto, double GrottoFactor, FRandomStream& Stream)
{
    // Directions 0 to 3 are +X, -X, +Y and -Y. The min keeps a fraction of 1 from giving a fifth
    // direction.
    const int32 Direction = std::min(static_cast<int32>(4.f * Stream.GetFraction()), 3);
    const int32 Axis = Direction < 2 ? 0 : 1;
    const double Sign = (Direction % 2 == 0) ? 1.0 : -1.0;
    const double W = 620.0 * std::min(GrottoFactor, 1.2);
    const double ClaimCx = Config.ClaimCenterVoxel.X * 25.0;
    const double ClaimCy = Config.ClaimCenterVoxel.Y * 25.0;
    // Voxels are 25 cm wide; the reach must end 300 cm inside the claim column's edge.
    const double Limit = Config.ClaimColumnHalfVoxels * 25.0 - 300.0;

    FVector Center;
    FVector Half;
    // Tries up to eight lengths, each 0.88 of the one before, and keeps the first that fits. At a
    // factor of 1 the half length runs from 720 cm down to about 294 cm. The centre is worked out
    // afresh each time, so a shorter reach also moves in towards the grotto. The eighth length is
    // kept even if the test fails.
    for (int32 K = 0; K <= 7; ++K)
    {
        const double L = 720.0 * GrottoFactor * std::pow(0.88, K);
        Center = Grotto.Center;
        Center[Axis] = Grotto.Center[Axis] + Sign * (0.55 * L + Grotto.HalfExtents[Axis]);
        // With a half height of 330 cm, this puts the reach's bottom 40 cm below the grotto's
        // bottom, whatever the grotto's height.
        Center.Z = Grotto.Center.Z - Grotto.HalfExtents.Z - 40.0 + 330.0;
        Half = Axis == 0 ? FVector(L, W, 330.0) : FVector(W, L, 330.0);
        const double Rim = 0.55 * std::min(L, W) + 50.0;
        const bool bFits = std::fabs(Center.X - ClaimCx) + Half.X + Rim <= Limit && std::fabs(Center.Y - ClaimCy) + Half.Y + Rim <= Limit;
        if (bFits)
        {
            break;
        }
    }
    FZorvChamber Reach;
    Reach.Center = Center;
    Reach.HalfExtents = Half;
    Reach.LiningMaterial = 0;
    Reach.Shape = 1;
    Reach.Roughness = 50.f;
    Reach.Tag = FName("GrottoReach");
    Config.Chambers.push_back(Reach);
}

// Scatters caves through the first limestone stratum by drawing a candidate and rejecting it if it
// does not fit. It adds nothing when no trait asked for karst or the palette has no such stratum,
// and in that case takes no draws.
void AddKarst(FZorvTerrainConfig& Config, int32 KarstCount, const FZorvSiteGen::FPaletteIdLookup& PaletteId, FRandomStream& Stream)
{
    const FName Limestone("Limestone");
    int32 StratumIndex = -1;
    for (size_t K = 0; K < Config.Strata.size(); ++K)
    {
        if (PaletteId(Config.Strata[K].PaletteIndex) == Limestone)
        {
            StratumIndex = static_cast<int32>(K);
            break;
        }
    }
    if (KarstCount <= 0 || StratumIndex < 0)
    {
        return;
    }
    const double Top = StratumIndex == 0 ? 0.0 : Config.Strata[static_cast<size_t>(StratumIndex - 1)].BottomDepthM;
    const double Bottom = Config.Strata[static_cast<size_t>(StratumIndex)].BottomDepthM;
    const double H = Config.ClaimColumnHalfVoxels * 25.0;
    const double Cx = Config.ClaimCenterVoxel.X * 25.0;
    const double Cy = Config.ClaimCenterVoxel.Y * 25.0;
    int32 Placed = 0;
    // The attempt limit ends the search on a crowded site: for 2 caves it stops after 60 tries,
    // perhaps with fewer placed.
    for (int32 Attempt = 0; Attempt < 30 * KarstCount && Placed < KarstCount; ++Attempt)
    {
        // All seven values are drawn before any test, so a rejected candidate uses up as many
        // draws as an accepted one. The order of these lines is part of the layout.
        const double R = Draw(Stream, 50.0, 75.0);
        const double Hz = Draw(Stream, 190.0, 300.0);
        const double Hy = Draw(Stream, 260.0, 520.0);
        const double Hx = Draw(Stream, 300.0, 650.0);
        const double FloorDepthM = Draw(Stream, Top + 8.0, Bottom - 6.0);
        // The drawn depth is that of the cave's floor, so the centre sits one half height above
        // it: a floor at 30 m with Hz 200 puts the centre 2800 cm below SurfaceBaseZ.
        const double Z = Config.SurfaceBaseZ - 100.0 * FloorDepthM + Hz;
        const double Y = Draw(Stream, Cy - H, Cy + H);
        const double X = Draw(Stream, Cx - H, Cx + H);

        const double Rim = 0.55 * std::min(Hx, Hy) + R;
        // Distance from the claim's centre: a cave with half extents of 500 and 300 cm must be
        // centred at least 1700 cm away.
        const bool bAwayFromShaft = std::hypot(X - Cx, Y - Cy) >= std::max(Hx, Hy) + 1200.0;
        const bool bInsideClaim = std::fabs(X - Cx) + Hx + Rim <= H - 300.0 && std::fabs(Y - Cy) + Hy + Rim <= H - 300.0;
        const FVector Center(X, Y, Z);
        const FVector Half(Hx, Hy, Hz);
        // Config already holds the grotto's reach and the caves accepted so far, so the overlap
        // test covers them too.
        if (!bAwayFromShaft || !bInsideClaim || ZorvGeology::OverlapsChamber(Config, Center, Half, 800.0))
        {
            continue;
        }
        ++Placed;
        FZorvChamber Cave;
        Cave.Center = Center;
        Cave.HalfExtents = Half;
        Cave.LiningMaterial = 0;
        Cave.Shape = 1;
        Cave.Roughness = static_cast<float>(R);
        Cave.Tag = FName(Str::Printf("Karst%d", Placed));
        Config.Chambers.push_back(Cave);
    }
}
} // namespace

FZorvSiteGen FZorvSiteGen::FromSeed(int32 Seed)
{
    FZorvSiteGen Gen;
    Gen.Seed = Seed;
    Gen.Version = 2;
    Gen.Traits = AZorvSiteTerrain::RollSiteTraits(Seed);
    Gen.bValid = true;
    Gen.Signature = 0;
    return Gen;
}

void FZorvSiteGen::LayOutGeology(FZorvTerrainConfig& Config, const FPaletteIdLookup& PaletteId, const FPaletteTierLookup& PaletteTier) const
{
    // Read before the next line overwrites it; the surface seed below still needs the level's
    // value.
    const int32 LevelSeed = Config.Seed;
    Config.Seed = Seed;
    Config.GeneratorVersion = Version;
    if (Version < 2)
    {
        return;
    }
    // The surface keeps the level's shape whatever the site seed.
    if (Config.SurfaceSeed == 0)
    {
        Config.SurfaceSeed = LevelSeed;
    }

    // The traits multiply Flatten and Elongate, so the base shapes must be in place first.
    for (FZorvVein& Vein : Config.Veins)
    {
        ZorvGeology::VeinShape(PaletteId(Vein.PaletteIndex), Vein.Flatten, Vein.Elongate);
    }

    int32 KarstCount = 0;
    double GrottoFactor = 1.0;
    for (int32 Index = 0; Index < ZorvSitePresets::Count(); ++Index)
    {
        if (!(Traits & (1 << Index)))
        {
            continue;
        }
        const FZorvSitePreset& Preset = ZorvSitePresets::At(Index);
        ApplyTrait(Preset, Config, PaletteId);
        KarstCount += Preset.KarstChambers;
        GrottoFactor *= Preset.GrottoScale;
    }

    // Material that needs a better tool must not rise above the depth where that tool is
    // within the crew's reach.
    for (size_t K = 0; K < Config.Strata.size(); ++K)
    {
        // The material below stratum K is what would rise through its bottom; under the last
        // stratum that is DeepMaterial.
        const int32 Below = K + 1 < Config.Strata.size() ? Config.Strata[K + 1].PaletteIndex : Config.DeepMaterial;
        const int32 Tier = PaletteTier(Below);
        FZorvStratum& Stratum = Config.Strata[K];
        // Uses the bottom depth as the traits left it, so it must come after them. For a bottom at
        // 40 m and a tier depth of 30 m, the rise is limited to 8 m, which leaves 2 m to spare.
        Stratum.MaxRiseM = Tier < 2 ? 1000.f : Stratum.BottomDepthM - ZorvGeology::TierDepthM(Tier) - 2.f;
    }

    for (FZorvChamber& Chamber : Config.Chambers)
    {
        if (Chamber.Shape != 1)
        {
            continue;
        }
        const FString TagText = Chamber.Tag.IsNone() ? FString("None") : Chamber.Tag.ToString();
        // Seeded from the chamber's tag, not its place in the list, so adding or reordering
        // chambers leaves the others' roughness alone. Chambers with equal tags get the same
        // factor, between 0.8 and 1.25.
        FRandomStream Stream(SeedMixStreamSeed(static_cast<uint32>(Seed), FCrc::StrCrc32(TagText)));
        Chamber.Roughness *= 0.8f + 0.45f * Stream.GetFraction();
    }

    FRandomStream Layout(SeedMixStreamSeed(static_cast<uint32>(Seed), LayoutSalt));
    const FName GrottoTag("Grotto");
    const auto Grotto = std::find_if(Config.Chambers.begin(), Config.Chambers.end(), [&](const FZorvChamber& C) { return C.Tag == GrottoTag; });
    if (Grotto != Config.Chambers.end())
    {
        // A copy, because AddGrottoReach appends to Chambers, which may reallocate and leave the
        // iterator dangling.
        const FZorvChamber GrottoCopy = *Grotto;
        AddGrottoReach(Config, GrottoCopy, GrottoFactor, Layout);
    }
    AddKarst(Config, KarstCount, PaletteId, Layout);
}
