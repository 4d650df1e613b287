/*
 * Draws the ground a site record would generate and sums it up in one log line. The console
 * command picks a terrain and a list of records, then renders them one after another. Each render
 * builds a configuration and a ground sampler from the record, lays out the panels, fills their
 * columns in parallel, adds depth ticks, saves the picture and measures strata and veins over the
 * claim. Voxels are 25 cm, so factors of 25 turn voxel indices into centimetres and factors of
 * 0.25 turn them into metres.
 */
#include "Zorvane/Site/ZorvStrataSection.h"

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Image/Image.h"
#include "Engine/Image/ImageUtils.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvGroundSampler.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
struct FRGB
{
    uint8 R, G, B;
};
constexpr FRGB Background{22, 22, 26};
// Marks a palette index that resolved to no material, so a gap in the content stands out in the
// picture.
constexpr FRGB Magenta{255, 0, 255};
constexpr FRGB Bedrock{34, 32, 36};
constexpr FRGB Sky{150, 185, 215};
constexpr FRGB Cave{10, 10, 14};
constexpr FRGB Tick{240, 240, 240};

// Halves go up for negative values too: -2.5 gives -2, where std::round would give -3. Voxel
// columns therefore keep an even spacing across zero.
int32 RoundHalfUp(double V) { return int32(std::floor(V + 0.5)); }

// Clips at the right and lower edges only, so X and Y must not be negative. Takes no lock: callers
// on different threads must write different pixels.
void Fill(FImage& Image, int32 X, int32 Y, int32 Size, const FRGB& C)
{
    for (int32 DY = 0; DY < Size; ++DY)
    {
        for (int32 DX = 0; DX < Size; ++DX)
        {
            if (X + DX < Image.Width && Y + DY < Image.Height)
            {
                uint8* P = Image.At(X + DX, Y + DY);
                P[0] = C.R;
                P[1] = C.G;
                P[2] = C.B;
                P[3] = 255;
            }
        }
    }
}

// An index outside the palette gives "none", so the summary can name whatever a configuration
// refers to.
FString PaletteName(const AZorvSiteTerrain& Terrain, int32 Index)
{
    return Index >= 0 && Index < int32(Terrain.Palette.size()) ? Terrain.Palette[size_t(Index)].Id.ToString() : FString("none");
}

void Command(const TArray<FString>& Args, UWorld* World) { ZorvStrataSection::HandleCommand(Args, World); }

FAutoConsoleCommand GStrataCommand("Zorv.StrataSection",
                                   "Render strata cross-sections of this map for the given seeds (default: this site's) to Saved/StrataSections/.",
                                   TFunction<void(const TArray<FString>&, UWorld*)>(&Command));
} // namespace

namespace ZorvStrataSection
{
// Panels 0 and 1 are the overviews, at two voxels per cell; 2 and 3 show single voxels. With a
// site 400 voxels wide they start at x = 0, 208, 416 and 416, the 8 pixel gaps included.
TArray<FZorvStrataPanel> LayOutPanels(const FZorvTerrainConfig& Config)
{
    const int32 W = Config.SiteMaxVoxel.X - Config.SiteMinVoxel.X;
    const float CX = float(Config.ClaimCenterVoxel.X) * 25.f, CY = float(Config.ClaimCenterVoxel.Y) * 25.f;
    const int32 ZMin = Config.SiteMinVoxel.Z;
    // An overview cell is half a metre, hence two rows per metre. The 6 rows cover the 3 m above
    // the base surface and the 2.0 adds 2 m below the site's floor: ZMin = -1040 is 260 m down and
    // gives 524 + 6 = 530 rows.
    const int32 OverviewRows = int32(std::ceil(2.0 * (2.0 - double(ZMin) / 4.0) + 6.0));
    TArray<FZorvStrataPanel> Panels(4);
    Panels[0] = {0, 0, W / 2, OverviewRows, 1, true, CY, float(Config.SiteMinVoxel.X) * 25.f, -3.f, 2};
    Panels[1] = {Panels[0].X0 + Panels[0].Columns + 8, 0, W / 2, OverviewRows, 1, false, CX, float(Config.SiteMinVoxel.Y) * 25.f, -3.f, 2};
    Panels[2] = {Panels[1].X0 + Panels[1].Columns + 8, 0, W, 168, 2, true, CY, float(Config.SiteMinVoxel.X) * 25.f, -2.f, 1};
    // Sits under the close-up, which is 168 rows of 2 pixels high, and carries on at the depth
    // where that one ends: -2 m + 168 x 0.25 m = 40 m. Its section is shifted 16 m in y from the
    // claim centre.
    Panels[3] = {Panels[2].X0, 168 * 2 + 8, W, 880, 1, true, CY - 1600.f, float(Config.SiteMinVoxel.X) * 25.f, 40.f, 1};
    return Panels;
}

// An empty list gives 0 by 0, which Render raises to one pixel each way.
void ImageSize(const TArray<FZorvStrataPanel>& Panels, int32& OutWidth, int32& OutHeight)
{
    OutWidth = 0;
    OutHeight = 0;
    for (const FZorvStrataPanel& P : Panels)
    {
        OutWidth = std::max(OutWidth, P.X0 + P.Columns * P.PixelsPerCell);
        OutHeight = std::max(OutHeight, P.Y0 + P.Rows * P.PixelsPerCell);
    }
}

FString PathForSeed(int32 Seed) { return FPaths::Combine(FPaths::ProjectSavedDir(), "StrataSections", Str::Printf("strata_seed_%d.png", Seed)); }

// Samples a configuration built for Gen and does not read the voxel world, so a seed other than
// the site's own can be drawn. A failed save does not stop it: the summary is still returned, with
// a note that the picture was not saved.
FString Render(const AZorvSiteTerrain* Terrain, const FZorvSiteGen& Gen, const FString& Path)
{
    if (!Terrain)
    {
        return "no site terrain";
    }
    const FZorvTerrainConfig Config = Terrain->BuildSiteConfig(Gen);
    const FZorvGroundSampler Ground(Config);

    // One entry for every value a material byte can take, so the lookup by sampled material below
    // needs no range check.
    FRGB Colours[256];
    std::fill(std::begin(Colours), std::end(Colours), Magenta);
    const UZorvContentRegistry* Registry = Terrain->ContentRegistry ? Terrain->ContentRegistry.Get() : UZorvContentRegistry::Get(Terrain);
    // Starts at 1 and stops before 255, which is kept for bedrock. Without a registry these
    // entries all stay magenta.
    for (int32 I = 1; I < int32(Terrain->Palette.size()) && I < 255; ++I)
    {
        if (const UZorvGeoMaterial* Material = Registry ? Registry->GeoMaterialAt(uint8(I)) : nullptr)
        {
            const FColor C = Material->BaseColor.ToFColor(true);
            Colours[I] = {C.R, C.G, C.B};
        }
    }
    Colours[255] = Bedrock;

    const TArray<FZorvStrataPanel> Panels = LayOutPanels(Config);
    int32 Width = 0, Height = 0;
    ImageSize(Panels, Width, Height);
    FImage Image(std::max(Width, 1), std::max(Height, 1), Background.R, Background.G, Background.B, 255);

    const int32 Half = Config.ClaimColumnHalfVoxels;
    TArray<TArray<uint64>> Histograms;
    for (const FZorvStrataPanel& Panel : Panels)
    {
        TArray<uint64> Histogram(256, 0);
        std::mutex Lock;
        // Columns are shared out among workers that write to one image without a lock, which works
        // because each column fills its own strip of pixels. The tally is shared as well and needs
        // the mutex.
        ParallelFor(Panel.Columns, [&](int32 C) {
            // Takes the middle of the cell. With two voxels per cell, column 0 lands one voxel
            // past the start and column 1 three voxels past it.
            const double Run = Panel.StartCm + (C + 0.5) * Panel.VoxelsPerCell * 25.0;
            const double X = Panel.bAlongX ? Run : Panel.FixedCm, Y = Panel.bAlongX ? Panel.FixedCm : Run;
            const int32 VX = RoundHalfUp(X / 25.0), VY = RoundHalfUp(Y / 25.0);
            const int32 Top = RoundHalfUp((Config.SurfaceBaseZ - Panel.TopDepthM * 100.0) / 25.0);
            TArray<int8> Density(size_t(Panel.Rows));
            TArray<uint8> Material(size_t(Panel.Rows));
            const float Surface = Ground.SampleColumnDown(VX, VY, Top, Panel.Rows, Panel.VoxelsPerCell, Density.data(), Material.data());
            const bool bClaim = std::abs(VX - Config.ClaimCenterVoxel.X) <= Half && std::abs(VY - Config.ClaimCenterVoxel.Y) <= Half;
            // Each column counts into its own array and merges once at the end, so the lock is not
            // taken per cell. Columns outside the claim get an empty array, which must not be
            // indexed.
            TArray<uint32> Local(bClaim ? 256 : 0, 0);
            for (int32 R = 0; R < Panel.Rows; ++R)
            {
                FRGB Colour;
                if (Density[size_t(R)] > 0)
                {
                    Colour = Colours[Material[size_t(R)]];
                    if (bClaim)
                    {
                        ++Local[Material[size_t(R)]];
                    }
                }
                else
                {
                    // Empty cells at least 50 cm below the column's surface count as cave; those
                    // nearer to it or above it are sky.
                    Colour = double(Top - R * Panel.VoxelsPerCell) * 25.0 <= Surface - 50.0 ? Cave : Sky;
                }
                Fill(Image, Panel.X0 + C * Panel.PixelsPerCell, Panel.Y0 + R * Panel.PixelsPerCell, Panel.PixelsPerCell, Colour);
            }
            if (bClaim)
            {
                std::lock_guard<std::mutex> Guard(Lock);
                for (int32 M = 0; M < 256; ++M)
                {
                    Histogram[size_t(M)] += Local[size_t(M)];
                }
            }
        });
        // Runs after the columns are done, since they would otherwise paint over the ticks.
        for (int32 R = 0; R < Panel.Rows; ++R)
        {
            const double D = Panel.TopDepthM + R * Panel.VoxelsPerCell * 0.25, P = D - Panel.VoxelsPerCell * 0.25;
            // A tick goes on the first row that reaches a new multiple of 10 m, found by comparing
            // with the row above. In the close-up, row 8 is at 0 m and the row above at -0.25 m,
            // so it gets a tick; row 48, at 10 m, gets the next. Multiples of 50 m, 0 included,
            // get the long one.
            if (std::floor(D / 10.0) != std::floor(P / 10.0))
            {
                const int32 Length = std::floor(D / 50.0) != std::floor(P / 50.0) ? 14 : 6;
                for (int32 DY = 0; DY < Panel.PixelsPerCell; ++DY)
                {
                    for (int32 DX = 0; DX < Length; ++DX)
                    {
                        Fill(Image, Panel.X0 + DX, Panel.Y0 + R * Panel.PixelsPerCell + DY, 1, Tick);
                    }
                }
            }
        }
        Histograms.push_back(std::move(Histogram));
    }

    const FString Folder = FPaths::GetPath(Path);
    // A path without a folder part counts as not saved, and no write is tried.
    bool bSaved = !Folder.empty() && FFileManager::Get().MakeDirectory(Folder, true);
    bSaved = bSaved && FImageUtils::SavePngFile(Image, Path);

    FString Summary = Str::Printf("%s, %d faults%s: ", AZorvSiteTerrain::DescribeSiteGen(Gen).c_str(), Ground.NumFaults(), bSaved ? "" : " (PNG NOT SAVED)");
    const double ClaimCX = Config.ClaimCenterVoxel.X * 25.0, ClaimCY = Config.ClaimCenterVoxel.Y * 25.0, Reach = Half * 25.0;
    for (int32 S = 0; S < int32(Config.Strata.size()); ++S)
    {
        float Low = 1e30f, High = -1e30f;
        // Samples the claim every 4 m, edges included; the small tolerance keeps rounding from
        // dropping the last row or column. A half width of 64 voxels reaches 1600 cm each way and
        // gives 9 by 9 points.
        for (double Y = ClaimCY - Reach; Y <= ClaimCY + Reach + 1e-3; Y += 400.0)
        {
            for (double X = ClaimCX - Reach; X <= ClaimCX + Reach + 1e-3; X += 400.0)
            {
                const float Bottom = Ground.GetStratumBottomM(X, Y, S);
                Low = std::min(Low, Bottom);
                High = std::max(High, Bottom);
            }
        }
        // Each boundary is labelled with the material beneath it: the next stratum's, or the deep
        // material under the last. The range is the measured one and the figure in brackets the
        // configured depth.
        const int32 Below = S + 1 < int32(Config.Strata.size()) ? Config.Strata[size_t(S + 1)].PaletteIndex : Config.DeepMaterial;
        Summary += Str::Printf("%s %.1f-%.1f (%.0f)  ", PaletteName(*Terrain, Below).c_str(), Low, High, Config.Strata[size_t(S)].BottomDepthM);
    }
    uint64 All = 0;
    for (const TArray<uint64>& H : Histograms)
    {
        for (const uint64 N : H)
        {
            All += N;
        }
    }
    // A vein's share is its part of all solid claim cells drawn, over the four panels together. A
    // cell counts once whatever its panel's scale, and with no solid cells the share is 0.
    for (const FZorvVein& Vein : Config.Veins)
    {
        uint64 Count = 0;
        for (const TArray<uint64>& H : Histograms)
        {
            Count += H[Vein.PaletteIndex];
        }
        Summary += Str::Printf("| %s %.2f%% ", PaletteName(*Terrain, Vein.PaletteIndex).c_str(), All ? double(Count) * 100.0 / double(All) : 0.0);
    }
    return Summary;
}

void HandleCommand(const TArray<FString>& Args, UWorld* World)
{
    AZorvSiteTerrain* Terrain = nullptr;
    if (World)
    {
        // The first terrain found is used, even if the world holds more.
        for (TActorIterator<AZorvSiteTerrain> It(World); It; ++It)
        {
            Terrain = *It;
            break;
        }
    }
    if (!Terrain || !Terrain->VoxelWorld)
    {
        UE_LOG(LogZorvane, Warning, "Zorv.StrataSection: no site terrain in this world.");
        return;
    }
    TArray<FZorvSiteGen> Records;
    for (const FString& Arg : Args)
    {
        const int32 Seed = AZorvSiteTerrain::ParseSeedText(Arg);
        if (Seed > 0)
        {
            // The record a new site of that seed would have.
            Records.push_back(FZorvSiteGen::FromSeed(Seed));
        }
    }
    // Also reached when arguments were given but none parsed to a positive seed.
    if (Records.empty())
    {
        Records.push_back(Terrain->SiteGen);
    }
    for (const FZorvSiteGen& Gen : Records)
    {
        // The name depends on the seed alone, so drawing a seed again goes to the same file.
        const FString Path = PathForSeed(Gen.Seed);
        const FString Summary = Render(Terrain, Gen, Path);
        UE_LOG(LogZorvane, Display, "Zorv.StrataSection %s -> %s", Summary.c_str(), Path.c_str());
    }
}
} // namespace ZorvStrataSection
