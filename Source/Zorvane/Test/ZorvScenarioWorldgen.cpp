// "worldgen" and "worldgencheck": the seeded site generator end to end. The first run, on a
// site whose seed was rolled at random, checks in one tick that the live ground comes from the
// site's seed, that fixed seeds repeat and differ, that 0 m is deterministic, and for three
// seeds that every chamber is open air, every set piece keeps its designed rock, the claim
// column holds at 100 m and no band is met above the depth its tool unlocks; it draws a strata
// cross-section for four seeds, digs a pit and a lit gallery across the limestone base,
// photographs them and saves the site with an expectation file. The check run, a new process
// on that saved site, reads the file back and checks that the ground and its seed survived.

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/HUD.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteInfo.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProbes.h"
#include "Zorvane/Test/ZorvAutoTestQueries.h"
#include "Zorvane/Test/ZorvGalleryLight.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Site/ZorvGeology.h"
#include "Zorvane/Site/ZorvSitePresets.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Site/ZorvStrataSection.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvGroundProbe.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
// Kept for the whole run.
const FVector PitPoint(3000, 3100, 0);      // P
// As with the pit, X and Y alone are used. The heights are worked out from the ground when the
// digging is done.
const FVector GalleryPoint(-1600, -3600, 0); // Q
// This and the two heights below are in centimetres. CutPitAndGallery sets them in step 0 and the
// camera steps read them later, so they must outlive the tick.
double GPitGroundZ = 0.0;                    // G
double GGalleryTop = 0.0;                    // T
double GGalleryBottom = 0.0;                 // B

// Kept in the shot folder, so the check run has to use the same shot folder as the run that wrote
// it.
const char* const ExpectFileName = "worldgen_expect.txt";
const char* const SaveSlotName = "WorldgenCheck";
constexpr uint8 BedrockMaterial = 255;

// Asks the generator and not the dug ground. A density above 0 is rock, while 0 and below is air.
// The material is handed out in both cases, so a caller who needs rock must look at the result
// too.
bool IsSolid(const FZorvGroundProbe& Probe, const FVector& Local, uint8* OutMaterial = nullptr)
{
    int8 Density = 0;
    uint8 Material = 0;
    ZorvAutoTest::SampleGeneratorAt(Probe, Local, Density, Material);
    if (OutMaterial)
    {
        *OutMaterial = Material;
    }
    return Density > 0;
}

// Finds the layer at a depth from the layer bottoms the probe gives for this one column, folds
// included. CheckSetPieces compares it with the flat design.
int32 ActualStratumAt(const FZorvGroundProbe& Probe, const FZorvTerrainConfig& Config, double X, double Y, float DepthM)
{
    return ZorvAutoTest::StratumIndexFolded([&](int32 I) { return Probe.GetStratumBottomM(X, Y, I); }, int32(Config.Strata.size()), DepthM);
}

// --- Generator checks G to J for one seed ---

void CheckChambers(AZorvAutoTest& Runner, int32 Seed, const FZorvTerrainConfig& Config, const FZorvGroundProbe& Probe)
{
    FString Closed;
    bool bAllOpen = true;
    for (const FZorvChamber& Chamber : Config.Chambers)
    {
        FVector Point = Chamber.Center;
        // For shape 1 the test point is moved below the centre by 0.3 of the half height: with a
        // half height of 500 cm it lies 150 cm lower.
        if (Chamber.Shape == 1)
        {
            Point.Z -= 0.3 * Chamber.HalfExtents.Z;
        }
        if (IsSolid(Probe, Point))
        {
            bAllOpen = false;
            // The tags of the closed chambers are gathered so the one check for the seed can name
            // them in its message.
            Closed += Chamber.Tag.ToString() + " ";
        }
    }
    Runner.Check(bAllOpen, Str::Printf("seed %d (%s): all %d chambers are open air %s", Seed, AZorvSiteTerrain::DescribeSiteTraits(AZorvSiteTerrain::RollSiteTraits(Seed)).c_str(),
                                       int32(Config.Chambers.size()), Closed.c_str()));
}

// Looks at the rock just above and just below a chamber and asks whether the folded ground has the
// same layer there as the flat design. It shows that folding leaves the rock around set pieces
// where it was designed.
void CheckSetPieces(AZorvAutoTest& Runner, int32 Seed, const FZorvTerrainConfig& Config, const FZorvGroundProbe& Probe)
{
    FString Misses;
    int32 Matching = 0;
    int32 Probes = 0;
    for (const FZorvChamber& Chamber : Config.Chambers)
    {
        const FString Tag = Chamber.Tag.ToString();
        // Chambers with these tags are left out of the comparison and are not counted in the
        // totals.
        if (Str::EqualsIgnoreCase(Tag, "GrottoReach") || Str::StartsWith(Tag, "Karst", ESearchCase::IgnoreCase))
        {
            continue;
        }
        // Extra height for chambers whose top can rise above their half height; shape 0 has none.
        // With roughness 100 and half extents of 800 by 600 it is 130 + 330 = 460 cm.
        const double Roof =
            Chamber.Shape == 0 ? 0.0 : Chamber.Roughness * 1.3 + 0.55 * std::min(Chamber.HalfExtents.X, Chamber.HalfExtents.Y);
        // Both points lie 150 cm clear of the chamber, one above the roof allowance and one under
        // the floor, so rock is tested and not the open air inside.
        const double Heights[] = {Chamber.Center.Z + Chamber.HalfExtents.Z + Roof + 150.0, Chamber.Center.Z - Chamber.HalfExtents.Z - 150.0};
        const double Surface = Probe.GetSurfaceHeightCm(float(Chamber.Center.X), float(Chamber.Center.Y));
        for (const double Z : Heights)
        {
            ++Probes;
            // Depth counts from the surface over this chamber's centre, in metres, because the
            // layer bottoms are given that way. A surface at 200 cm and a point at -7800 cm make
            // 80 m.
            const float DepthM = float((Surface - Z) / 100.0);
            if (ActualStratumAt(Probe, Config, Chamber.Center.X, Chamber.Center.Y, DepthM) == ZorvAutoTest::StratumIndexFlat(Config, DepthM))
            {
                ++Matching;
            }
            else
            {
                Misses += Str::Printf("%s@%.0fm ", Tag.c_str(), DepthM);
            }
        }
    }
    Runner.Check(Misses.empty(),
                 Str::Printf("seed %d: every set piece keeps its designed rock above and below (%d/%d) %s", Seed, Matching, Probes, Misses.c_str()));
}

void CheckClaimColumn(AZorvAutoTest& Runner, int32 Seed, const FZorvTerrainConfig& Config, const FZorvGroundProbe& Probe)
{
    // A voxel is 25 cm wide, so the claim's centre and half width are turned from voxels into
    // centimetres here.
    const double Cx = Config.ClaimCenterVoxel.X * 25.0;
    const double Cy = Config.ClaimCenterVoxel.Y * 25.0;
    const double W = Config.ClaimColumnHalfVoxels * 25.0;
    uint8 Inside = 0;
    uint8 Outside = 0;
    // The two points lie 3 m either side of the column's edge in X, at 100 m below local zero.
    // Inside there must be rock other than bedrock, and outside there must be bedrock.
    const bool bInsideSolid = IsSolid(Probe, FVector(Cx + W - 300, Cy, -10000), &Inside);
    const bool bOutsideSolid = IsSolid(Probe, FVector(Cx + W + 300, Cy, -10000), &Outside);
    Runner.Check(bInsideSolid && bOutsideSolid && Inside != BedrockMaterial && Outside == BedrockMaterial,
                 Str::Printf("seed %d: the claim column holds at 100 m (inside: material %d, outside: bedrock %d)", Seed, Inside, Outside));
}

// For each layer boundary, finds the shallowest and deepest point at which the rock under it
// begins within the claim column, and compares the shallowest with the depth at which the tool for
// that rock is unlocked.
void CheckBandTops(AZorvAutoTest& Runner, int32 Seed, const FZorvTerrainConfig& Config, const FZorvGroundProbe& Probe,
                   const TArray<FZorvVoxelMaterialInfo>& Palette)
{
    const double Cx = Config.ClaimCenterVoxel.X * 25.0;
    const double Cy = Config.ClaimCenterVoxel.Y * 25.0;
    const double W = Config.ClaimColumnHalfVoxels * 25.0;
    const int32 NumStrata = int32(Config.Strata.size());
    FString Tops;
    FString Violations;
    for (int32 I = 0; I < NumStrata; ++I)
    {
        const int32 Below = I + 1 < NumStrata ? Config.Strata[I + 1].PaletteIndex : Config.DeepMaterial;
        // A material outside the palette gets tier 0 and the name None. It still shows up in the
        // log, but the tool rule below does not apply to it.
        const bool bInPalette = Below >= 0 && Below < int32(Palette.size());
        const int32 Tier = bInPalette ? Palette[Below].MinToolTier : 0;
        const FString Name = bInPalette ? Palette[Below].Id.ToString() : FString("None");
        // Started far outside the range of real depths, so the first sample replaces both.
        double Min = 1e9;
        double Max = -1e9;
        // Samples stand 4 m apart in both directions, starting on the column's edge. A peak
        // narrower than that can lie between them.
        for (double Y = Cy - W; Y <= Cy + W; Y += 400.0)
        {
            for (double X = Cx - W; X <= Cx + W; X += 400.0)
            {
                const double Bottom = Probe.GetStratumBottomM(X, Y, I);
                Min = std::min(Min, Bottom);
                Max = std::max(Max, Bottom);
            }
        }
        Tops += Str::Printf("%s %.0f-%.0f ", Name.c_str(), Min, Max);
        const float Unlock = ZorvGeology::TierDepthM(Tier);
        // Tiers below 2 are exempt. For the others the boundary must stay at least 1.5 m below the
        // unlock depth: if a tool unlocks at 40 m, a band met at 41 m is reported and one at 42 m
        // passes.
        if (Tier >= 2 && Min < Unlock + 1.5)
        {
            Violations += Str::Printf("%s from %.1f m (G%d unlocks at %.0f) ", Name.c_str(), Min, Tier, Unlock);
        }
        if (Name == "Basalt")
        {
            Runner.Check(Min > 140.0 && Max < 180.0,
                         Str::Printf("seed %d: basalt is met between %.1f and %.1f m in the claim column (design 160 m)", Seed, Min, Max));
        }
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST worldgen seed %d band tops in the claim column: %s", Seed, Tops.c_str());
    Runner.Check(Violations.empty(), Str::Printf("seed %d: no band is met above the depth its tool unlocks %s", Seed, Violations.c_str()));
}

// Draws the site's own seed and three more, one picture each, and logs how long each took. No
// ground is dug for it: the sections come from the generator settings.
void DrawStrataSections(AZorvAutoTest& Runner, const AZorvSiteTerrain& Site, int32 KarstSeed)
{
    const FZorvSiteGen Gens[] = {Site.SiteGen, FZorvSiteGen::FromSeed(1001), FZorvSiteGen::FromSeed(2002), FZorvSiteGen::FromSeed(KarstSeed)};
    FFileManager& Files = FFileManager::Get();
    for (const FZorvSiteGen& Gen : Gens)
    {
        const FString Name = Str::Printf("strata_seed_%d.png", Gen.Seed);
        const FString Path = FPaths::Combine(Runner.ShotDir, Name);
        // A picture from an earlier run is removed first, or it would pass the check below when
        // this run had written nothing.
        Files.Delete(Path);
        const auto Start = std::chrono::steady_clock::now();
        const FString Summary = ZorvStrataSection::Render(&Site, Gen, Path);
        const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        UE_LOG(LogZorvane, Display, "AUTOTEST worldgen section seed %d (%.1f s): %s", Gen.Seed, Seconds, Summary.c_str());
        // The size limit catches a file that was created but holds next to no picture.
        Runner.Check(Files.FileExists(Path) && Files.FileSize(Path) > 10000, Str::Printf("strata cross-section of seed %d written (%s)", Gen.Seed, Name.c_str()));
    }
}

// Tries seeds from 3001 upwards and returns the first with the trait, so the same rules give the
// same seed in each run. If none up to 3999 has it, 4000 comes back without having been tested.
int32 FindKarstSeed()
{
    for (int32 Seed = 3001; Seed < 4000; ++Seed)
    {
        if (ZorvSitePresets::HasTrait(AZorvSiteTerrain::RollSiteTraits(Seed), "WetKarst"))
        {
            return Seed;
        }
    }
    return 4000;
}

// Letters A to J of the test, run in step 0. It first checks the live site, then builds
// configurations for other seeds next to it. Those are examined through probes and do not replace
// the ground the player stands on.
void RunGeneratorChecks(FZorvScenarioContext& C, AZorvSiteTerrain& Site)
{
    AZorvAutoTest& Runner = C.Runner;
    const FZorvTerrainConfig& Live = Site.VoxelWorld->Config;
    const FZorvSiteGen& Gen = Site.SiteGen;
    const FZorvSiteGen& Advertised = C.GameState->SiteGen;
    const FZorvGroundProbe Own(Live);
    UE_LOG(LogZorvane, Display, "AUTOTEST worldgen site: %s, %d chambers", AZorvSiteTerrain::DescribeSiteGen(Gen).c_str(), int32(Live.Chambers.size()));

    // A, B, C: the live ground comes from the site's own, freshly rolled seed.
    Runner.Check(Advertised.bValid && Advertised.Seed == Gen.Seed && Gen.Seed == Live.Seed && Live.GeneratorVersion == 2,
                 Str::Printf("the terrain is generated from the site's seed (%s, generator v%d)", AZorvSiteTerrain::DescribeSiteGen(Gen).c_str(),
                             Live.GeneratorVersion));
    Runner.Check(Gen.Seed != 1337 && Gen.Seed > 0, Str::Printf("?seed=random rolled a fresh seed (%d)", Gen.Seed));
    Runner.Check(Own.ComputeGroundSignature() == Advertised.Signature,
                 Str::Printf("the live ground matches the signature the host advertises (%08x)", uint32(Advertised.Signature)));

    // D, E: fixed seeds repeat, different seeds differ, 0 m is deterministic.
    const FZorvTerrainConfig Config1 = Site.BuildSiteConfig(FZorvSiteGen::FromSeed(1001));
    // Built a second time from scratch and not copied, so equal signatures show that the build
    // itself repeats.
    const FZorvTerrainConfig Config1Again = Site.BuildSiteConfig(FZorvSiteGen::FromSeed(1001));
    const FZorvTerrainConfig Config2 = Site.BuildSiteConfig(FZorvSiteGen::FromSeed(2002));
    const FZorvGroundProbe Probe1(Config1);
    const FZorvGroundProbe Probe1Again(Config1Again);
    const FZorvGroundProbe Probe2(Config2);
    const uint32 S1 = uint32(Probe1.ComputeGroundSignature());
    const uint32 S1Again = uint32(Probe1Again.ComputeGroundSignature());
    const uint32 S2 = uint32(Probe2.ComputeGroundSignature());
    Runner.Check(S1 == S1Again && AZorvSiteTerrain::RollSiteTraits(1001) == AZorvSiteTerrain::RollSiteTraits(1001),
                 Str::Printf("the same seed gives the same ground (seed %d: %08x twice)", 1001, S1));
    Runner.Check(S1 != S2, Str::Printf("two seeds give different ground (seed %d %08x, seed %d %08x)", 1001, S1, 2002, S2));
    const float Z1 = Probe1.FindLowestSurface();
    const float Z1Again = Probe1Again.FindLowestSurface();
    const float Z2 = Probe2.FindLowestSurface();
    const float Z0 = Own.FindLowestSurface();
    // The probe gives the height in the terrain's own space while the game state holds a world
    // height, so it is converted before the two are compared, to within 1 cm.
    const double ZeroWorldZ = ZorvDepth::TerrainToWorld(&Site, FVector(0, 0, Z0)).Z;
    Runner.Check(Z1 == Z1Again && Site.bSiteZeroKnown && Site.SiteZeroLocalZ == Z0 && C.GameState->bSiteZeroSet &&
                     std::abs(C.GameState->SiteZeroZ - ZeroWorldZ) < 1.0,
                 Str::Printf("0 m is deterministic: seed %d %.1f cm twice, seed %d %.1f cm, this site (%d) %.1f cm and the GameState has it", 1001, Z1,
                             2002, Z2, Gen.Seed, Z0));

    // F to J, for three seeds.
    const int32 KarstSeed = FindKarstSeed();
    // Two fixed seeds and one with the wet karst trait, so the chamber and layer checks also cover
    // a site of that kind.
    for (const int32 Seed : {1001, 2002, KarstSeed})
    {
        const FZorvTerrainConfig Config = Site.BuildSiteConfig(FZorvSiteGen::FromSeed(Seed));
        const FZorvGroundProbe Probe(Config);
        CheckChambers(Runner, Seed, Config, Probe);
        CheckSetPieces(Runner, Seed, Config, Probe);
        CheckClaimColumn(Runner, Seed, Config, Probe);
        CheckBandTops(Runner, Seed, Config, Probe, Site.Palette);
    }
    DrawStrataSections(Runner, Site, KarstSeed);
}

void CutPitAndGallery(FZorvScenarioContext& C, AZorvSiteTerrain& Site)
{
    // K: a pit 28 m by 16 m and 18 m deep.
    const FVector P = PitPoint;
    // The ground height is looked up at the pit's centre and kept for the camera in step 1. The
    // cut starts 4 m above it, so ground that rises towards the edges is removed as well.
    GPitGroundZ = ZorvAutoTest::WorldgenGroundZ(C.World, C.Character, P);
    const double G = GPitGroundZ;
    ZorvAutoTest::CarveBox(&Site, FVector(P.X + 1400, P.Y + 800, G + 400), FVector(P.X - 1400, P.Y - 800, G - 1800), 4);

    // L: a gallery 40 m long, 16 m wide and 14 m high, centred on the limestone base.
    const FZorvTerrainConfig& Live = Site.VoxelWorld->Config;
    const FZorvGroundProbe Own(Live);
    const FVector Q = GalleryPoint;
    // The loop does not stop at a match, so if limestone occurs in several layers the deepest in
    // the list is used. It stays -1 when there is none, and the gallery is then centred at 90 m.
    int32 Limestone = -1;
    for (int32 I = 0; I < int32(Live.Strata.size()); ++I)
    {
        const int32 Index = Live.Strata[I].PaletteIndex;
        if (Index < int32(Site.Palette.size()) && Site.Palette[Index].Id == FName("Limestone"))
        {
            Limestone = I;
        }
    }
    const double L = Limestone >= 0 ? Own.GetStratumBottomM(Q.X, Q.Y, Limestone) : 90.0;
    const double S = Own.GetSurfaceHeightCm(float(Q.X), float(Q.Y));
    // Depths become heights by counting down from the surface. With the surface at 200 cm and the
    // base at 90 m, the top is -8100 and the bottom -9500, which is 14 m of wall with the boundary
    // in the middle.
    GGalleryTop = S - (L - 7.0) * 100.0;
    GGalleryBottom = S - (L + 7.0) * 100.0;
    ZorvAutoTest::CarveBox(&Site, FVector(Q.X + 2000, Q.Y + 800, GGalleryTop), FVector(Q.X - 2000, Q.Y - 800, GGalleryBottom), 4);
    // Five lights 8.5 m apart, the outer two 3 m from the gallery's ends. They hang at half height
    // and 2.5 m towards the wall that the cameras look at.
    for (const double Dx : {-1700.0, -850.0, 0.0, 850.0, 1700.0})
    {
        if (AZorvGalleryLight* Light = C.World->SpawnActor<AZorvGalleryLight>())
        {
            Light->SetActorLocation(FVector(Q.X + Dx, Q.Y + 250, (GGalleryTop + GGalleryBottom) / 2.0));
            Light->Configure(9000.0f, 2600.0f, FLinearColor(1.0f, 0.93f, 0.82f, 1.0f));
        }
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST worldgen gallery across the limestone base at %.1f m (%.1f-%.1f m)", L, L - 7.0, L + 7.0);
}

// The speed is cleared before the move, or the character would carry its old motion on from the
// new place and drift out of the camera position.
void Teleport(AZorvCharacter& Character, const FVector& To)
{
    if (UCharacterMovementComponent* Movement = Character.GetCharacterMovement())
    {
        Movement->Velocity = FVector::ZeroVector;
    }
    Character.SetActorLocation(To, false, nullptr, ETeleportType::TeleportPhysics);
}


void ShowViewModel(AZorvCharacter& Character, bool bShow)
{
    if (Character.ViewModel)
    {
        Character.ViewModel->SetVisibility(bShow, false);
    }
}

/// One view step: teleport on the first tick, look every tick, the shot at 2.5 s, on after 3 s.
void ViewStep(FZorvScenarioContext& C, const FVector& From, const FVector& LookAt, const char* ShotName)
{
    if (C.bFirstTickOfStep)
    {
        Teleport(*C.Character, From);
    }
    AZorvAutoTest::LookAt(C.Character, LookAt);
    if (C.Runner.AtTime(2.5f))
    {
        C.Runner.Shot(ShotName);
    }
    if (C.Runner.PastTime(3.0f))
    {
        C.Runner.NextStep();
    }
}

// --- The check run ---

struct FExpectation
{
    // The starting values of -1 stand for nothing read. They also appear in the check messages
    // when the file is missing.
    int32 Seed = -1;
    int32 Version = -1;
    int32 Traits = -1;
    uint32 Signature = 0;
    bool bRead = false;
};

// Reads back the four numbers step 4 of "worldgen" wrote: seed, generator version, traits and
// signature, in that order. On a missing file, too few pieces or a piece that is not a number, the
// result keeps its defaults with bRead false.
FExpectation ReadExpectation(const FString& Path)
{
    FExpectation Out;
    FString Text;
    if (!FFileManager::Get().LoadFileToString(Text, Path))
    {
        return Out;
    }
    // Tabs and line ends become spaces because the split below knows one separator.
    for (char& Ch : Text)
    {
        if (Ch == '\t' || Ch == '\r' || Ch == '\n')
        {
            Ch = ' ';
        }
    }
    const TArray<FString> Pieces = Str::Split(Text, " ", true);
    const TOptional<int32> Seed = Pieces.size() >= 4 ? Str::ToInt32(Pieces[0]) : TOptional<int32>();
    const TOptional<int32> Version = Pieces.size() >= 4 ? Str::ToInt32(Pieces[1]) : TOptional<int32>();
    const TOptional<int32> Traits = Pieces.size() >= 4 ? Str::ToInt32(Pieces[2]) : TOptional<int32>();
    // The signature is written as an unsigned 32-bit number, so it can be as large as 4294967295.
    // That does not fit an int32, so it is read as 64 bits and cut down to 32.
    const TOptional<uint64> Signature = Pieces.size() >= 4 ? Str::ToUInt64(Pieces[3]) : TOptional<uint64>();
    if (Seed && Version && Traits && Signature)
    {
        Out = {*Seed, *Version, *Traits, uint32(*Signature & 0xffffffffu), true};
    }
    return Out;
}

// The "worldgencheck" run. It compares the loaded site with the expectation file and then ends.
// The checks that use the file ask for bRead or compare with its values, so a missing file shows
// up as failures.
void CheckRun(FZorvScenarioContext& C, AZorvSiteTerrain& Site)
{
    AZorvAutoTest& Runner = C.Runner;
    const FExpectation Saved = ReadExpectation(FPaths::Combine(Runner.ShotDir, ExpectFileName));
    const FZorvTerrainConfig& Live = Site.VoxelWorld->Config;
    // Worked out again from the loaded configuration, so it proves that the generator gives the
    // same ground. It knows nothing of digging, which the count of modified chunks covers below.
    const uint32 Signature = uint32(FZorvGroundProbe(Live).ComputeGroundSignature());
    Runner.Check(Saved.bRead && Live.Seed == Saved.Seed && Live.GeneratorVersion == Saved.Version && Site.SiteGen.Traits == Saved.Traits &&
                     C.GameState->SiteGen.Seed == Saved.Seed,
                 Str::Printf("save and load keeps the seed: loaded %s (saved seed %d, traits %d)", AZorvSiteTerrain::DescribeSiteGen(Site.SiteGen).c_str(),
                             Saved.Seed, Saved.Traits));
    Runner.Check(Saved.bRead && Signature == Saved.Signature,
                 Str::Printf("the loaded site regenerates the same ground (signature %08x, saved %08x)", Signature, Saved.Signature));
    const int32 Modified = Site.GetModifiedChunkCount();
    Runner.Check(Modified >= 1, Str::Printf("the dug pit and gallery came back with it (%d modified chunks)", Modified));
    FZorvSiteInfo Info;
    const bool bListed = ZorvSiteList::ReadSiteInfo(SaveSlotName, Info);
    Runner.Check(bListed && Info.Seed == Saved.Seed && Info.Gen == Saved.Version,
                 Str::Printf("the sites page lists its seed (\"%s\")", bListed ? Info.GroundLine().c_str() : "not listed"));
    Runner.Finish();
}
} // namespace

namespace ZorvScenarios
{
// Entry point for both scenarios. "worldgencheck" does its work in one tick once the site is
// ready. "worldgen" checks and digs in step 0, takes three pictures in steps 1 to 3 and saves in
// step 4, so the save holds the finished cuts.
void Worldgen(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Character = *C.Character;
    AZorvSiteTerrain* Site = Cast<AZorvSiteTerrain>(C.Terrain);
    const bool bReady = Site && Site->VoxelWorld && C.GameState;
    if (Str::EqualsIgnoreCase(Runner.Scenario, "worldgencheck"))
    {
        if (Runner.Step == 0 && Runner.PastTime(4.0f) && bReady)
        {
            CheckRun(C, *Site);
        }
        return;
    }
    // Half height of the gallery. It is 0 until step 0 has dug, and steps 2 and 3, which use it,
    // come after that.
    const double M = (GGalleryTop + GGalleryBottom) / 2.0;
    const FVector Q = GalleryPoint;
    switch (Runner.Step)
    {
    case 0:
        if (!Runner.PastTime(4.0f) || !bReady || !C.Registry)
        {
            return;
        }
        C.GameState->bRelaxed = true;
        // Rockfalls are switched off before the digging, so the cut walls stay as carved for the
        // pictures and the save.
        Site->bRockfallsEnabled = false;
        if (UCharacterMovementComponent* Movement = Character.GetCharacterMovement())
        {
            // Without gravity the character stays where it is put. The camera points hang in open
            // air, the first one 7 m below the ground in the middle of the pit's height.
            Movement->GravityScale = 0.0f;
        }
        RunGeneratorChecks(C, *Site);
        CutPitAndGallery(C, *Site);
        ZorvAutoTest::ShowHud(C.Controller, false);
        ShowViewModel(Character, false);
        Runner.NextStep();
        return;
    case 1:
        // The camera stands 1 m from the near wall, 7 m below the ground, and looks across the 16
        // m of the pit, slightly down, at the far wall.
        ViewStep(C, FVector(PitPoint.X, PitPoint.Y - 700, GPitGroundZ - 700), FVector(PitPoint.X, PitPoint.Y + 800, GPitGroundZ - 950), "pit_wall");
        return;
    case 2: ViewStep(C, FVector(Q.X, Q.Y - 650, M - 150), FVector(Q.X, Q.Y + 800, M - 150), "deep_wall"); return;
    // From 1.5 m inside one end, looking along the length of the gallery to the far wall, so the
    // boundary is seen running across it.
    case 3: ViewStep(C, FVector(Q.X - 1850, Q.Y - 650, M + 200), FVector(Q.X + 1500, Q.Y + 800, M - 100), "deep_wall_long"); return;
    case 4:
        if (Runner.PastTime(0.5f))
        {
            AZorvGameMode* GameMode = C.World->GetAuthGameMode<AZorvGameMode>();
            const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make(SaveSlotName);
            const bool bSaved = GameMode && Slot && GameMode->SaveWorld(*Slot, true, false);
            // The order and the spaces must match what ReadExpectation takes apart. The signature
            // is printed unsigned for the same reason that it is read as 64 bits there.
            const FString Expect = Str::Printf("%d %d %d %u", Site ? Site->SiteGen.Seed : -1, Site ? Site->VoxelWorld->Config.GeneratorVersion : -1,
                                               Site ? Site->SiteGen.Traits : -1,
                                               Site ? uint32(FZorvGroundProbe(Site->VoxelWorld->Config).ComputeGroundSignature()) : 0u);
            FFileManager::Get().SaveStringToFile(Expect, FPaths::Combine(Runner.ShotDir, ExpectFileName));
            ShowViewModel(Character, true);
            Runner.Check(bSaved, "saved slot WorldgenCheck");
            Runner.Finish();
        }
        return;
    default: return;
    }
}
} // namespace ZorvScenarios
