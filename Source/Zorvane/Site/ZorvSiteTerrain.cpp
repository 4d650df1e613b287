/*
 * Turns the geological materials and a site seed into the ground's palette and layout, then keeps
 * the finds, gas pockets, grass and piles in step as that ground is meshed and dug. CanInitialize
 * holds a client back until the host's seed arrives or a wait runs out. PrepareGeneration then
 * builds the layout, and the signature, lake, site zero and backdrop follow from it.
 * OnGroundGenerated rolls the finds, and the mesh, dig and snapshot hooks update them. A client
 * compares its ground signature with the host's from Tick, since either value may arrive late, and
 * tells the player when they differ.
 */
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/DateTime.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/SeedMix.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/Task.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Site/ZorvBackdrop.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Site/ZorvSitePresets.h"
#include "Zorvane/Site/ZorvSiteGround.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvSiteTerrain)

// The excavator, a floor below, digs only the site's own terrain.
static const bool GZorvSiteTerrainHandedIn = (TZorvHandedClass<FZorvSiteTerrainSlot>::Set(&AZorvSiteTerrain::StaticClass), true);
ZNET_FUNCTION(AZorvSiteTerrain, MulticastRockfallWarning, Multicast, Unreliable, (const FVector& At), At)

namespace
{
constexpr const char* TraitSeparator = "  \xC2\xB7  ";
// Salts of the site's streams; frozen, since every saved site is rebuilt from them.
constexpr uint32 TraitSalt = 2048351981u;
constexpr uint32 GrassSalt = 424533u;
// The site floor lies at least this deep (voxels): 610 m.
constexpr int32 SiteFloorVoxel = -2440;

constexpr const char* TerrainMaterialV2Path = "/Game/Zorvane/Terrain/M_Terrain_v2.M_Terrain_v2";
constexpr const char* WaterMaterialPath = "/Game/Zorvane/Terrain/M_Water.M_Water";
constexpr const char* PlaneMeshPath = "/Engine/BasicShapes/Plane.Plane";


// Returns the first chamber with the tag, or null when there is none. The pointer leads into
// Config.Chambers, so it holds only until that array changes.
const FZorvChamber* FindChamber(const FZorvTerrainConfig& Config, FName Tag)
{
    for (const FZorvChamber& Chamber : Config.Chambers)
    {
        if (Chamber.Tag == Tag)
        {
            return &Chamber;
        }
    }
    return nullptr;
}
} // namespace

AZorvSiteTerrain::AZorvSiteTerrain()
{
    // This holds until PrepareGeneration replaces the whole of SiteGen; when no materials are
    // found, that method returns early and the value stays.
    SiteGen.Version = 2;
}

void AZorvSiteTerrain::DeclareProperties(TPropertyBuilder<AZorvSiteTerrain>& P)
{
    ZPROP(P, NodeCandidatesPerChunk).Edit();
    ZPROP(P, NodeDisplayScale).Edit();
    ZPROP(P, SafeSpanCm).Edit();
    ZPROP(P, bRockfallsEnabled).Edit();
    ZPROP(P, GrassDensity).Edit();
    ZPROP(P, DressingDensity).Edit();
}

// --- Palette and strata from the materials ---

void AZorvSiteTerrain::BuildPaletteAndStrata(const TArray<TObjectPtr<UZorvGeoMaterial>>& Materials, TArray<FZorvVoxelMaterialInfo>& InOutPalette,
                                             FZorvTerrainConfig& InOutConfig, TArray<FVector2D>& OutWetBandsM)
{
    InOutPalette.resize(Materials.size() + 1);
    InOutConfig.Strata.clear();
    InOutConfig.Veins.clear();

    struct FCandidate
    {
        float BottomM;
        uint8 PaletteIndex;
    };
    TArray<FCandidate> Candidates;
    for (size_t I = 0; I < Materials.size(); ++I)
    {
        const UZorvGeoMaterial* Material = Materials[I].Get();
        // The index is stored in a byte, so the numbering holds for up to 255 materials.
        const uint8 P = static_cast<uint8>(I + 1);
        FZorvVoxelMaterialInfo& Entry = InOutPalette[I + 1];
        // A missing material still takes up its slot. Dropping it would shift the palette index of
        // every material after it.
        if (!Material)
        {
            continue;
        }
        Entry.Id = Material->MaterialId;
        Entry.Hardness = Material->Hardness;
        Entry.MaterialClass = static_cast<uint8>(Material->MaterialClass);
        Entry.MinToolTier = Material->MinToolTier;
        Entry.RequiredToolClassMask = 0;
        for (const EZorvToolClass Class : Material->RequiredToolClasses)
        {
            // Each accepted class sets one bit: class value 3 sets 8, and a second class of value
            // 1 makes the mask 10. The modulo keeps the shift inside the 32 bits of the mask.
            Entry.RequiredToolClassMask |= 1 << (static_cast<int32>(Class) % 32);
        }
        // The alpha carries a hardness code for the terrain shader, not a transparency.
        const uint8 HardnessCode = static_cast<uint8>(std::clamp(Material->Hardness * 3.4f, 8.f, 255.f));
        // The material's colour is linear light; the palette holds it as the ground shader reads
        // it, an sRGB byte it turns back into light, so topsoil shows as topsoil and not as a
        // soil nine times darker.
        const FLinearColor Linear(std::clamp(Material->BaseColor.R, 0.f, 1.f), std::clamp(Material->BaseColor.G, 0.f, 1.f),
                                  std::clamp(Material->BaseColor.B, 0.f, 1.f), 1.f);
        Entry.Color = Linear.ToFColor(true);
        // The conversion above writes all four channels, so the alpha has to be set after it.
        // Hardness 10 becomes 34, hardness 2 gives 6.8 and is raised to 8, and hardness 100 gives
        // 340 and is cut to 255.
        Entry.Color.A = HardnessCode;

        switch (Material->Placement)
        {
        case EZorvGeoPlacement::Stratum:
            // Only the bottom depth is kept. A stratum's top is wherever the bed above it ends,
            // which is known once the candidates are sorted.
            Candidates.push_back({Material->DepthRange.Max, P});
            break;
        case EZorvGeoPlacement::Vein:
        {
            FZorvVein Vein;
            Vein.PaletteIndex = P;
            Vein.MinDepthM = Material->DepthRange.Min;
            Vein.MaxDepthM = Material->DepthRange.Max;
            Vein.ScaleM = Material->VeinScaleM;
            Vein.Threshold = Material->VeinThreshold;
            // The offset comes from the material's place in the list (the first gets 5, the third
            // 31), so reordering the materials would give the veins other offsets.
            Vein.SeedOffset = 5 + 13 * static_cast<int32>(I);
            Vein.Flatten = 1.0f;
            Vein.Elongate = 1.0f;
            InOutConfig.Veins.push_back(Vein);
            break;
        }
        case EZorvGeoPlacement::Deep:
            // One deep material and one surface material are kept; if several claim the same role,
            // the last in the list wins.
            InOutConfig.DeepMaterial = P;
            break;
        case EZorvGeoPlacement::SetPiece:
            break;
        case EZorvGeoPlacement::Surface:
            InOutConfig.SurfaceMaterial = P;
            InOutConfig.SurfaceLayerM = Material->DepthRange.Max;
            // The hardness code is at least 8, so an alpha of 0 sets the surface material apart
            // from the other entries filled here.
            Entry.Color.A = 0;
            break;
        }
    }
    // Equal bottoms keep the registry's order.
    std::stable_sort(Candidates.begin(), Candidates.end(), [](const FCandidate& A, const FCandidate& B) { return A.BottomM < B.BottomM; });

    OutWetBandsM.clear();
    const FName Sand("Sand");
    const FName Shale("Shale");
    double Previous = 0.0;
    // Previous holds the bottom of the bed above, which is the top of the current one. Sand is wet
    // around its top and shale around its bottom: sand under a bed that ends at 2 m gives a band
    // from 1.8 to 2.3, and shale that ends at 30 m gives one from 29.5 to 30.5.
    for (const FCandidate& Candidate : Candidates)
    {
        FZorvStratum Stratum;
        Stratum.PaletteIndex = Candidate.PaletteIndex;
        Stratum.BottomDepthM = Candidate.BottomM;
        Stratum.MaxRiseM = 1000.f;
        InOutConfig.Strata.push_back(Stratum);
        const FName Id = InOutPalette[Candidate.PaletteIndex].Id;
        if (Id == Sand)
        {
            OutWetBandsM.push_back(FVector2D(Previous - 0.2, Previous + 0.3));
        }
        else if (Id == Shale)
        {
            OutWetBandsM.push_back(FVector2D(Candidate.BottomM - 0.5, Candidate.BottomM + 0.5));
        }
        Previous = Candidate.BottomM;
    }

    InOutConfig.ClaimColumnDepthM = 40.f;
    InOutConfig.ClaimColumnHalfVoxels = 192;
    InOutConfig.ClaimCenterVoxel = FIntPoint(0, 0);
    // Depth runs downwards, so the smaller Z is the deeper floor. A level floor at -2000 is
    // lowered to -2440, while one at -3000 stays where it is.
    InOutConfig.SiteMinVoxel.Z = std::min(InOutConfig.SiteMinVoxel.Z, SiteFloorVoxel);
}

FName AZorvSiteTerrain::PaletteIdAt(int32 Index) const
{
    // An index outside the palette gives an empty name, so the geology layout may ask about any
    // index it meets.
    return Index >= 0 && Index < static_cast<int32>(Palette.size()) ? Palette[static_cast<size_t>(Index)].Id : FName();
}

int32 AZorvSiteTerrain::PaletteTierAt(int32 Index) const
{
    return Index >= 0 && Index < static_cast<int32>(Palette.size()) ? Palette[static_cast<size_t>(Index)].MinToolTier : 0;
}

// Lays out the geology for Gen on a copy of BaseConfig, so the changes of one call don't pile up
// on those of another. PrepareGeneration must have filled Palette and BaseConfig first, as the two
// callbacks read names and tool tiers from the palette.
FZorvTerrainConfig AZorvSiteTerrain::BuildSiteConfig(const FZorvSiteGen& Gen) const
{
    FZorvTerrainConfig Result = BaseConfig;
    Gen.LayOutGeology(
        Result, [this](int32 Index) { return PaletteIdAt(Index); }, [this](int32 Index) { return PaletteTierAt(Index); });
    return Result;
}

// --- Hooks ---

bool AZorvSiteTerrain::CanInitialize()
{
    // Only a client has to wait for a seed from elsewhere; any other machine starts at once.
    if (GetNetMode() != NM_Client)
    {
        return true;
    }
    const IZorvSiteGround* Ground = IZorvSiteGround::Find(GetWorld());
    if (Ground && Ground->GetSiteGen().bValid)
    {
        return true;
    }
    const double Now = FPlatformTime::Seconds();
    // A negative start time means the wait hasn't begun, so the first call without a valid seed
    // starts the clock. Once the limit has passed the answer is true, and PrepareGeneration then
    // falls back to the level's own seed and warns the player.
    if (SeedWaitStartSeconds < 0.0)
    {
        SeedWaitStartSeconds = Now;
    }
    return Now - SeedWaitStartSeconds > SeedWaitLimitSeconds;
}

// Works in a fixed order: palette and base layout from the materials, then the seed, then the
// geology laid out for that seed, and last whatever reads the finished Config. Moving a reader of
// Config, such as the signature or the site zero, ahead of BuildSiteConfig would make it describe
// ground that isn't built.
void AZorvSiteTerrain::PrepareGeneration()
{
    // A self-test's physics must play out the same on every run and machine; the order in which
    // the ground's colliders join the physics scene is part of that, so its site is built whole
    // before play, as it always was, and never streams at the speed of the machine.
    static const bool bSelfTest = Str::Contains(FCommandLine::Get(), "ZorvAutoTest=", ESearchCase::IgnoreCase);
    bStreamBelowSurface = !bSelfTest;
    if (!TerrainMaterial)
    {
        TerrainMaterial = Cast<UMaterialInterface>(FSoftObjectPath(TerrainMaterialPath).TryLoad());
    }
    UZorvContentRegistry* Registry = ContentRegistry ? ContentRegistry.Get() : UZorvContentRegistry::Get(this);
    // On this path the site zero isn't computed; Tick and GetShaftFloorDepthM test bSiteZeroKnown
    // before they go on to use it.
    if (!Registry || Registry->GeoMaterials.empty())
    {
        UE_LOG(LogZorvane, Error, "ZorvSiteTerrain: no geological materials found under /Game/Zorvane/Data - terrain uses fallback palette.");
        ApplyTerrainMaterial();
        return;
    }

    BuildPaletteAndStrata(Registry->GeoMaterials, Palette, Config, WetBandsM);
    UE_LOG(LogZorvane, Log, "ZorvSiteTerrain: %d strata, %d veins, deep=%d, site floor %.0f m", static_cast<int32>(Config.Strata.size()),
           static_cast<int32>(Config.Veins.size()), static_cast<int32>(Config.DeepMaterial), -Config.SiteMinVoxel.Z * 0.25);

    const bool bClient = GetNetMode() == NM_Client;
    IZorvSiteGround* Ground = IZorvSiteGround::Find(GetWorld());
    if (Ground && Ground->GetSiteGen().bValid)
    {
        SiteGen = Ground->GetSiteGen();
    }
    else
    {
        // Without a valid site record the level's seed decides the ground. On a client that ground
        // probably differs from the host's, hence the warning below.
        SiteGen = FZorvSiteGen::FromSeed(Config.Seed);
        if (bClient)
        {
            UE_LOG(LogZorvane, Warning, "ZorvSiteTerrain: the host never sent its site seed; using the level's (%d). Expect a terrain mismatch.",
                   Config.Seed);
            WarnGroundMismatch(Str::Printf("The host never sent its site seed. This machine built the level's own ground (seed %d), which "
                                           "is not the host's: what you dig here may not be what the host digs. Leave and rejoin the site.",
                                           Config.Seed));
        }
    }

    // The plain layout is saved before the next line overwrites Config, since BuildSiteConfig
    // starts from BaseConfig. Swapping the two lines would lay the geology out on an outdated
    // base.
    BaseConfig = Config;
    Config = BuildSiteConfig(SiteGen);

    FindsFactor = SiteGen.Version >= 2 ? ZorvSitePresets::FindsFactorOf(SiteGen.Traits) : 1.0f;

    if (SiteGen.Version > 1)
    {
        // Y is drawn before X, and that order belongs to the result: swapping the draws would
        // exchange the offsets and change the grass of existing seeds. Each offset lies between
        // -40 and 40, so a fraction of 0.25 gives -20.
        FRandomStream Stream(SeedMixStreamSeed(static_cast<uint32>(SiteGen.Seed), GrassSalt));
        const double Y = -40.0 + 80.0 * Stream.GetFraction();
        const double X = -40.0 + 80.0 * Stream.GetFraction();
        GrassNoiseOffset = FVector2D(X, Y);
        for (int32 Index = 0; Index < ZorvSitePresets::Count(); ++Index)
        {
            if (SiteGen.Traits & (1 << Index))
            {
                const TArray<FVector2D>& Extra = ZorvSitePresets::At(Index).ExtraWetBandsM;
                // The traits' bands are added to those BuildPaletteAndStrata found, which cleared
                // the list first. A mask of 2 selects the wet karst row and adds its three bands.
                WetBandsM.insert(WetBandsM.end(), Extra.begin(), Extra.end());
            }
        }
    }

    // The signature and the site's zero each sample the whole site; they are worked out side by
    // side, the signature on a worker.
    const TSharedPtr<FZorvSignatureWork> Work = std::make_shared<FZorvSignatureWork>();
    // The task gets its own copy of Config and a share of Work, so it touches nothing of this
    // actor. Work lives until the last holder lets go, whichever side finishes first.
    const FTask SignatureTask = LaunchTask("GroundSignature", [Layout = Config, Work] {
        const double SignatureStart = FPlatformTime::Seconds();
        Work->Signature = ZorvGroundQueries::ComputeGroundSignature(Layout);
        Work->Milliseconds = (FPlatformTime::Seconds() - SignatureStart) * 1000.0;
    });
    StartEarlyFindsRoll();
    BuildGrottoLake();
    ComputeSiteZero();
    if (bClient)
    {
        // Only the comparison with the host's reads a client's signature: its ground is built
        // and the join goes on while the worker finishes it (see TakeOwnSignature).
        PendingSignature = Work;
        PendingSignatureTask = SignatureTask;
        // The worker may already be done, so the result is tried at once; otherwise Tick asks
        // again.
        TakeOwnSignature();
    }
    else
    {
        // The worker writes Work without a lock, so it may be read only after this wait.
        SignatureTask.Wait();
        OwnSignature = Work->Signature;
        SiteGen.Signature = OwnSignature;
        if (Ground && Ground->IsGroundAuthority())
        {
            Ground->SetSiteSignature(OwnSignature);
        }
        UE_LOG(LogZorvane, Log, "Site ground: %s (generator v%d, %d chambers), signature %08x (%.0f ms)", DescribeSiteGen(SiteGen).c_str(),
               Config.GeneratorVersion, static_cast<int32>(Config.Chambers.size()), static_cast<uint32>(OwnSignature), Work->Milliseconds);
        // A machine that isn't a client has no host to compare with, so its check counts as done.
        bHostSignatureChecked = true;
    }

    if (UWorld* World = GetWorld())
    {
        const double BackdropStart = FPlatformTime::Seconds();
        FActorSpawnParameters Params;
        Params.Owner = this;
        const FTransform Transform = GetActorTransform();
        // The backdrop is handed this terrain after Config and the site zero are final, so it can
        // build from both.
        if (AZorvBackdrop* Backdrop = Cast<AZorvBackdrop>(World->SpawnActor(AZorvBackdrop::StaticClass(), &Transform, Params)))
        {
            ZorvBackdrop::Build(Backdrop, *this);
        }
        UE_LOG(LogZorvane, Log, "ZorvSiteTerrain: backdrop built in %.0f ms", (FPlatformTime::Seconds() - BackdropStart) * 1000.0);
    }
    ApplyTerrainMaterial();
}

// Takes over the worker's result once it is ready and compares it with the host's. Clearing
// PendingSignature makes this happen a single time: later calls find it null and return. With no
// site record, 0 is passed on, which stands for an unknown host signature.
void AZorvSiteTerrain::TakeOwnSignature()
{
    if (!PendingSignature || !PendingSignatureTask.IsCompleted())
    {
        return;
    }
    OwnSignature = PendingSignature->Signature;
    PendingSignature.reset();
    const IZorvSiteGround* Ground = IZorvSiteGround::Find(GetWorld());
    CheckHostSignature(Ground ? Ground->GetSiteGen().Signature : 0);
}

void AZorvSiteTerrain::CheckHostSignature(int32 HostSignature)
{
    const char* Verdict = HostSignature == 0 ? "host not known yet" : (HostSignature == OwnSignature ? "MATCH" : "DIFFERENT");
    UE_LOG(LogZorvane, Log, "Site ground from host: %s (generator v%d), signature %08x, host %08x: %s", DescribeSiteGen(SiteGen).c_str(),
           Config.GeneratorVersion, static_cast<uint32>(OwnSignature), static_cast<uint32>(HostSignature), Verdict);
    // Zero means that the host's signature hasn't arrived. The flag stays false, so Tick tries
    // again when one does.
    if (HostSignature == 0)
    {
        return;
    }
    // The flag is set whether the signatures match or not, so a mismatch is reported once and not
    // on every tick.
    bHostSignatureChecked = true;
    if (HostSignature != OwnSignature)
    {
        UE_LOG(LogZorvane, Error, "ZorvSiteTerrain: this machine's ground (signature %08x) is not the host's (%08x); the ground-sync hash "
               "reports will show the split.", static_cast<uint32>(OwnSignature), static_cast<uint32>(HostSignature));
        WarnGroundMismatch(Str::Printf("Your ground is not the host's (signature %08x, host %08x): what you dig here may not be what the "
                                       "host digs. Leave and rejoin the site.",
                                       static_cast<uint32>(OwnSignature), static_cast<uint32>(HostSignature)));
    }
}

// Replaces any warning still waiting and clears both delivery flags, so the new text goes to the
// controller and the pawn even if they already had the earlier one.
void AZorvSiteTerrain::WarnGroundMismatch(const FString& Message)
{
    bGroundMismatch = true;
    UE_LOG(LogZorvane, Warning, "ZorvSiteTerrain: telling the player: %s", Message.c_str());
    PendingGroundWarning = Message;
    bWarningShownOnPawn = false;
    bWarningSentToController = false;
    DeliverGroundWarning();
}

// Can be called every tick until the warning has reached both the local controller and its
// character. The two are tracked apart because they can appear at different times: if the pawn
// comes three ticks after the controller, the controller isn't told again.
void AZorvSiteTerrain::DeliverGroundWarning()
{
    if (PendingGroundWarning.empty())
    {
        return;
    }
    UWorld* World = GetWorld();
    APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    if (World && !Controller)
    {
        // A joining machine's own controller arrives through replication.
        for (AActor* Actor : World->GetActors())
        {
            APlayerController* Candidate = Cast<APlayerController>(Actor);
            if (Candidate && IsValid(Candidate) && Candidate->IsLocalController())
            {
                Controller = Candidate;
                break;
            }
        }
    }
    if (!Controller)
    {
        return;
    }
    if (!bWarningSentToController)
    {
        Controller->ClientMessage(PendingGroundWarning);
        bWarningSentToController = true;
    }
    // The worker's message list is what the HUD shows; the pawn may come after the ground.
    if (AZorvCharacter* Worker = Controller->GetPawn<AZorvCharacter>(); Worker && !bWarningShownOnPawn)
    {
        Worker->ClientMessage_Implementation(FText::FromString(PendingGroundWarning));
        bWarningShownOnPawn = true;
    }
    // An empty text is the sign that nothing is left to deliver, so it is cleared only after both
    // have received it.
    if (bWarningSentToController && bWarningShownOnPawn)
    {
        PendingGroundWarning.clear();
    }
}

void AZorvSiteTerrain::Tick(float DeltaSeconds)
{
    // Before this tick's meshes go in: a find is let go by the same tick whatever the workers'
    // pace, so a self-test's frames (which put every mesh in each frame) play out the same.
    ReleaseHeldFinds();
    ++TerrainTicks;
    // While this flag is set, OnChunkMeshed stamps its meshes with the current tick number. Meshes
    // reported outside the base tick leave the last stamp as it was.
    bInTerrainTick = true;
    AZorvTerrainActor::Tick(DeltaSeconds);
    bInTerrainTick = false;
    // This runs after the base tick, so the chunks that OnChunkMeshed marked during it are already
    // in DirtyNodeColliders.
    RebuildNodeColliders();
    // The rest is the client's comparison with the host, which means nothing before the ground has
    // been prepared.
    if (GetNetMode() != NM_Client || !bSiteZeroKnown)
    {
        return;
    }
    TakeOwnSignature();
    // A host signature that arrives after this machine built its ground is checked then.
    if (!bHostSignatureChecked && !PendingSignature)
    {
        if (const IZorvSiteGround* Ground = IZorvSiteGround::Find(GetWorld()); Ground && Ground->GetSiteGen().Signature != 0)
        {
            CheckHostSignature(Ground->GetSiteGen().Signature);
        }
    }
    DeliverGroundWarning();
}

void AZorvSiteTerrain::OnGroundGenerated()
{
    // Finds and pockets depend on the seed and the generated ground alone, so they are rolled
    // for every chunk before anyone digs: left to a chunk's first mesh, the deep rock (never
    // meshed until a dig opens it) would hide its finds from the scanner, and the dig that
    // opened it would find its pocket already breached and its finds hanging in the air.
    const double Start = FPlatformTime::Seconds();
    FIntVector Lo;
    FIntVector Hi;
    // Both corners belong to the range, hence the <= in the loops: Lo.X = 0 and Hi.X = 2 cover
    // three chunks.
    ZorvGroundQueries::GetSiteChunkRange(*VoxelWorld, Lo, Hi);
    TArray<FIntVector> Chunks;
    for (int32 Z = Lo.Z; Z <= Hi.Z; ++Z)
    {
        for (int32 Y = Lo.Y; Y <= Hi.Y; ++Y)
        {
            for (int32 X = Lo.X; X <= Hi.X; ++X)
            {
                Chunks.push_back(FIntVector(X, Y, Z));
            }
        }
    }
    PlaceNodesOfChunks(Chunks);
    for (const FIntVector& Chunk : Chunks)
    {
        PlaceChunkGasPocket(Chunk);
    }
    UE_LOG(LogZorvane, Log, "Site finds: %d chunks rolled, %d finds and %d gas pockets, in %.0f ms.", int32(NodeChunks.size()), CountNodesInGround(),
           int32(GasPockets.size()), (FPlatformTime::Seconds() - Start) * 1000.0);
}

void AZorvSiteTerrain::OnChunkMeshed(const FIntVector& ChunkCoord, bool bNewEntry)
{
    MeshesShownTick = bInTerrainTick ? TerrainTicks : MeshesShownTick;
    // The finds must be placed before they can be shown, and the collider step below looks them up
    // in NodeChunks.
    PlaceChunkNodes(ChunkCoord);
    ShowChunkNodes(ChunkCoord);
    // A chunk opened for the first time brings its finds into the traces' colliders.
    if (const auto Found = NodeChunks.find(ChunkCoord); bNewEntry && Found != NodeChunks.end())
    {
        for (const FZorvResourceNode& Node : Found->second)
        {
            // Finds that have already left the ground are passed over. The marks are kept per
            // resource, so a chunk is listed only under the resources it still holds.
            if (Node.bInGround)
            {
                DirtyNodeColliders[Node.Resource.Get()].insert(ChunkCoord);
            }
        }
    }
    PlaceChunkGasPocket(ChunkCoord);
    QueueGrassCell(ChunkCoord);
    QueueNeighbourGrassCells(ChunkCoord);
    QueueDressing(ChunkCoord);
}

void AZorvSiteTerrain::OnOpApplied(const FZorvOp& Op, const FZorvOpResult& Result)
{
    // Refreshing the changed chunks can add to HeldFinds, and the old size marks where this dig's
    // finds begin. With 3 held before and 5 after, entries 3 and 4 get this dig's chunks and
    // centre, and the first three keep their own.
    const size_t HeldBefore = HeldFinds.size();
    for (const FIntVector& Chunk : Result.ChangedChunks)
    {
        RefreshChunkNodes(Chunk, true);
        PlaceChunkGasPocket(Chunk);
    }
    if (HeldFinds.size() > HeldBefore)
    {
        // The finds share one constant copy of the chunk list, which outlives Result for as long
        // as any of them holds it.
        const TSharedPtr<const TArray<FIntVector>> Dug = std::make_shared<const TArray<FIntVector>>(Result.ChangedChunks);
        for (size_t I = HeldBefore; I < HeldFinds.size(); ++I)
        {
            HeldFinds[I].DugChunks = Dug;
            HeldFinds[I].DugFrom = ToWorld(Op.Center);
        }
    }
    // With a box of changed voxels, only the seals touching that box are looked at. Without one,
    // the update falls back to everything near the changed chunks.
    if (Result.HasChangedVoxelBox())
    {
        UpdateNodeSealsTouching(Result.ChangedVoxelMin, Result.ChangedVoxelMax);
    }
    else
    {
        UpdateNodeSealsNear(Result.ChangedChunks);
    }
    // Smoothing and flattening count as groundwork and skip both the gas check and the stability
    // check.
    const bool bGroundwork = Op.Mode == EZorvOpMode::Smooth || Op.Mode == EZorvOpMode::Flatten;
    if (!bGroundwork)
    {
        CheckGasPockets(Op);
    }
    // Waking piles and testing stability is left to the machine with authority; what comes above
    // runs on clients too.
    if (!HasAuthority() || GetNetMode() == NM_Client)
    {
        return;
    }
    // Piles on ground that moved fall again.
    if (Result.TotalLitres > 0.0 || Result.CutLitres + Result.FillLitres > 0.0)
    {
        // A sphere reaches as far as its radius, any other shape as far as its largest half
        // extent. Half extents of 100, 50 and 200 give 200, and the extra 120 cm wakes piles that
        // rest just beyond the cut.
        const double Reach = Op.Shape == EZorvOpShape::Sphere ? double(Op.Radius)
                                                              : std::max({Op.HalfExtents.X, Op.HalfExtents.Y, Op.HalfExtents.Z});
        AZorvPileActor::WakePilesNear(GetWorld(), GetActorTransform().TransformPosition(Op.Center), float(Reach + 120.0));
    }
    // The stability check follows every dig but the explosive tool class (the rockfall's own
    // cut, prying a find, the shaft).
    if (bRockfallsEnabled && !bGroundwork && Result.TotalLitres > 0.0 && Op.ToolClass != static_cast<uint8>(EZorvToolClass::Explosive))
    {
        CheckStability(ToWorld(Op.Center));
    }
}

void AZorvSiteTerrain::OnSnapshotLoaded()
{
    // Only ground that differs from the generated can have let go of a find: a find is placed in
    // generated rock that holds it, so the finds of the untouched site need no second look.
    TArray<FIntVector> Modified;
    // Without a voxel world the list stays empty and both loops do nothing. The placing loop
    // finishes before the refreshing one starts, so every modified chunk has its finds by the time
    // any chunk is looked at again.
    if (VoxelWorld)
    {
        VoxelWorld->GetModifiedChunkCoords(Modified);
        for (const FIntVector& Chunk : Modified)
        {
            PlaceChunkNodes(Chunk);
        }
    }
    for (const FIntVector& Chunk : Modified)
    {
        RefreshChunkNodes(Chunk, false);
    }
    // Likewise a find's seal changes only where the ground was dug (and across those chunks'
    // borders); the rest are worked out as their chunks are meshed.
    UpdateNodeSealsNear(Modified);
    BreachDugOutPockets();
}

// Plays a sound and throws some debris, and leaves the ground alone. The call is unreliable, so a
// lost one costs a machine only the effect.
void AZorvSiteTerrain::MulticastRockfallWarning_Implementation(const FVector& At)
{
    UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this);
    if (!FX)
    {
        return;
    }
    FX->PlaySfx(EZorvSfx::Drop, At, 1.2f);
    FX->SpawnDebris(At, FVector(0, 0, -1), FLinearColor(0.35f, 0.32f, 0.30f, 1.0f), 30, 120.f, 0.5f);
}

// --- Lake, zero, material ---

void AZorvSiteTerrain::BuildGrottoLake()
{
    // A lake that already exists is kept, so a second call adds no second component.
    if (!GetWorld() || ReachWater)
    {
        return;
    }
    const FZorvChamber* Grotto = FindChamber(Config, FName("Grotto"));
    const FZorvChamber* Reach = FindChamber(Config, FName("GrottoReach"));
    UStaticMesh* Plane = Cast<UStaticMesh>(FSoftObjectPath(PlaneMeshPath).TryLoad());
    UMaterialInterface* Water = Cast<UMaterialInterface>(FSoftObjectPath(WaterMaterialPath).TryLoad());
    // Both chambers and the plane mesh are required, while a missing water material merely leaves
    // the plane with its own.
    if (!Grotto || !Reach || !Plane)
    {
        return;
    }
    UStaticMeshComponent* Lake = NewObject<UStaticMeshComponent>(this, nullptr, FName("GrottoReachWater"));
    ReachWater = Lake;
    Lake->SetStaticMesh(Plane);
    if (Water)
    {
        Lake->SetMaterial(0, Water);
    }
    Lake->SetupAttachment(GetRootComponent());
    Lake->SetMobility(EComponentMobility::Movable);
    Lake->SetCollisionProfileName(FName("NoCollision"));
    Lake->SetCastShadow(false);
    // The water's height comes from the Grotto's floor and not the reach's, so the surface lies
    // level with the Grotto. A Grotto centred at -5000 with a half height of 300 puts it at -5000
    // - 300 + 55 = -5245.
    Lake->SetRelativeLocation(FVector(Reach->Center.X, Reach->Center.Y, Grotto->Center.Z - Grotto->HalfExtents.Z + 55.0));
    // A half extent in centimetres times 0.02 is the full width in metres: 1500 gives 30. The
    // added 5 carries the plane past the chamber's edges on both sides.
    Lake->SetRelativeScale3D(FVector(Reach->HalfExtents.X * 0.02 + 5.0, Reach->HalfExtents.Y * 0.02 + 5.0, 1.0));
    Lake->RegisterComponent();

    const double Dx = Reach->Center.X - Grotto->Center.X;
    const double Dy = Reach->Center.Y - Grotto->Center.Y;
    // The larger offset names the direction, and a tie goes to north or south. Dx = 800 with Dy =
    // -1200 reads "south". The word is used in the log alone.
    const char* Direction = std::fabs(Dy) >= std::fabs(Dx) ? (Dy > 0 ? "north" : "south") : (Dx > 0 ? "east" : "west");
    UE_LOG(LogZorvane, Log, "ZorvSiteTerrain: the Grotto's lake reaches %s (%.0f x %.0f m)", Direction, Reach->HalfExtents.X * 0.02,
           Reach->HalfExtents.Y * 0.02);
}

// Finds the lowest surface of the finished Config, which becomes the height that depths are
// measured from. Each machine works it out for itself; the site record is a separate step at the
// end.
void AZorvSiteTerrain::ComputeSiteZero()
{
    const double Start = FPlatformTime::Seconds();
    FIntPoint Column(0, 0);
    SiteZeroLocalZ = ZorvGroundQueries::FindLowestSurface(Config, &Column);
    SiteZeroColumn = Column;
    bSiteZeroKnown = true;
    UE_LOG(LogZorvane, Log, "Site zero: 0 m = the lowest natural ground, %.1f cm (terrain-local) at %.2f, %.2f m (seed %d); %.0f ms",
           SiteZeroLocalZ, Column.X * 0.25, Column.Y * 0.25, Config.Seed, (FPlatformTime::Seconds() - Start) * 1000.0);

    IZorvSiteGround* Ground = IZorvSiteGround::Find(GetWorld());
    // Only the ground's authority writes the zero, and only while none is set, so a value already
    // in the site record isn't replaced.
    if (Ground && HasAuthority() && GetNetMode() != NM_Client && !Ground->IsSiteZeroSet() && Ground->IsGroundAuthority())
    {
        Ground->SetSiteZeroZ(static_cast<float>(GetActorTransform().TransformPosition(FVector(0, 0, SiteZeroLocalZ)).Z));
    }
}

float AZorvSiteTerrain::GetShaftFloorDepthM() const
{
    if (!bSiteZeroKnown)
    {
        return 0.f;
    }
    // A metre of rock stays above the site floor, which no edit may cut through.
    const float FloorLocalZ = Config.SiteMinVoxel.Z * 25.f + 100.f;
    // With the floor at voxel -2440, FloorLocalZ is -61000 + 100 = -60900 cm. A site zero at -500
    // cm then leaves (-500 + 60900) * 0.01 = 604 m. A floor above the zero gives 0 and not a
    // negative depth.
    return std::max(0.f, (SiteZeroLocalZ - FloorLocalZ) * 0.01f);
}

// Puts the newer material in place when it loads; if it doesn't, the one chosen earlier stays.
void AZorvSiteTerrain::ApplyTerrainMaterial()
{
    if (UMaterialInterface* Material = Cast<UMaterialInterface>(FSoftObjectPath(TerrainMaterialV2Path).TryLoad()))
    {
        TerrainMaterial = Material;
    }
}

// --- Seeds and traits ---

int32 AZorvSiteTerrain::ParseSeedText(FStringView Text)
{
    const FStringView Trimmed = Str::Trim(Text);
    // Blank text gives 0, and so does a typed "0", so a caller can't tell the two apart.
    if (Trimmed.empty())
    {
        return 0;
    }
    // Nine digits at most reach 999999999, which fits an int32, so the sum below can't overflow.
    // Ten digits or more are hashed like words.
    bool bAllDigits = Trimmed.size() <= 9;
    for (const char C : Trimmed)
    {
        bAllDigits = bAllDigits && C >= '0' && C <= '9';
    }
    if (bAllDigits)
    {
        int32 Value = 0;
        for (const char C : Trimmed)
        {
            Value = Value * 10 + (C - '0');
        }
        return Value;
    }
    // Upper-casing first makes "Quarry" and "quarry" the same seed. The remainder plus 1 lies
    // between 1 and 99999999, so hashed text never gives the 0 of blank text.
    const uint32 Hash = FCrc::Strihash_DEPRECATED(Str::ToUpper(Trimmed));
    return static_cast<int32>(Hash % 99999999u) + 1;
}

int32 AZorvSiteTerrain::MakeRandomSeed()
{
    const uint32 Counter = static_cast<uint32>(FPlatformTime::Cycles64());
    const uint32 Clock = static_cast<uint32>(static_cast<uint64>(FDateTime::Now().GetTicks()));
    // The mask clears the top bit, so the stream's seed is never negative.
    FRandomStream Stream(static_cast<int32>((Counter ^ Clock) & 0x7FFFFFFFu));
    Stream.GetFraction();
    const float Second = Stream.GetFraction() * 100000000.0f;
    // A fraction of 0.5 gives 50000001. The clamp keeps the seed from 1 to 100000000, clear of the
    // 0 that ParseSeedText returns for blank text.
    return std::clamp(static_cast<int32>(Second) + 1, 1, 100000000);
}

// Picks one or two different traits by weight. The stream depends on the seed alone and the draws
// come in a fixed order, first the number of picks and then one per pick, so a seed gives the same
// mask each time. An added or moved draw would change the traits of existing seeds.
int32 AZorvSiteTerrain::RollSiteTraits(int32 Seed)
{
    FRandomStream Stream(SeedMixStreamSeed(static_cast<uint32>(Seed), TraitSalt));
    const int32 Picks = Stream.GetFraction() >= 0.6f ? 2 : 1;
    const int32 Rows = ZorvSitePresets::Count();
    int32 Mask = 0;
    for (int32 Pick = 0; Pick < Picks; ++Pick)
    {
        const float Fraction = Stream.GetFraction();
        float Total = 0.f;
        for (int32 Index = 0; Index < Rows; ++Index)
        {
            if (!(Mask & (1 << Index)))
            {
                // Rows already picked are left out of the total, so the second pick is spread over
                // the remaining ones.
                Total += ZorvSitePresets::At(Index).Weight;
            }
        }
        float Remaining = Fraction * Total;
        for (int32 Index = 0; Index < Rows; ++Index)
        {
            const float Weight = ZorvSitePresets::At(Index).Weight;
            if ((Mask & (1 << Index)) || Weight <= 0.f)
            {
                continue;
            }
            // Walks the rows, taking off weights until nothing remains. With seven weights of 1
            // and a fraction of 0.5, 3.5 drops below 0 at row 3, so the mask is 8. A second 0.5
            // starts from 3.0, as six rows are left, and reaches exactly 0 at row 2, which counts
            // as a hit: the mask becomes 12.
            Remaining -= Weight;
            if (!(Remaining > 0.f))
            {
                Mask |= 1 << Index;
                break;
            }
        }
    }
    return Mask;
}

// Joins the labels in table order, whatever order they were rolled in. Mask 12 gives HARD SHIELD
// and then LUCKY GROUND; mask 0 gives an empty text, and bits beyond the table are ignored.
FString AZorvSiteTerrain::DescribeSiteTraits(int32 Traits)
{
    FString Text;
    for (int32 Index = 0; Index < ZorvSitePresets::Count(); ++Index)
    {
        if (Traits & (1 << Index))
        {
            if (!Text.empty())
            {
                Text += TraitSeparator;
            }
            Text += ZorvSitePresets::At(Index).Label;
        }
    }
    return Text;
}

FString AZorvSiteTerrain::DescribeSiteGen(const FZorvSiteGen& Gen)
{
    // Version 1 sites show the classic label whatever their trait bits hold.
    const FString Traits = Gen.Version > 1 ? DescribeSiteTraits(Gen.Traits) : FString("CLASSIC GROUND");
    // With no trait to name, the seed stands alone, so no separator is left hanging behind it.
    if (Traits.empty())
    {
        return Str::Printf("SEED %d", Gen.Seed);
    }
    return Str::Printf("SEED %d%s%s", Gen.Seed, TraitSeparator, Traits.c_str());
}
