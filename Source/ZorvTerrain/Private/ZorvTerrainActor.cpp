#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include "Engine/Core/ConsoleManager.h"
#include "Engine/Render/TerrainDetailTexture.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Core/Tasks/TaskPool.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/Render/RenderSettings.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Physics/PhysicsWorldSubsystem.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Physics/ProceduralMeshCollision.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerStart.h"
#include "ZorvTerrain/Private/ZorvChunkMesher.h"
#include "ZorvTerrain/Private/ZorvColliderWait.h"
#include "ZorvTerrain/Private/ZorvGroundStream.h"
#include "ZorvTerrain/Private/ZorvRemeshQueue.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvTerrainModule.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvOpWire.h"
#include "ZorvTerrain/Public/ZorvSolidQuery.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

ZCLASS_IMPL(AZorvTerrainActor)

ZNET_FUNCTION(AZorvTerrainActor, MulticastApplyOpBytes, Multicast, Reliable, (const TArray<uint8>& OpBytes), OpBytes)

namespace
{
constexpr double VoxelsPerCm = 0.04;
constexpr double ChunkSizeCm = 800.0;

uint32 PackLook(const uint8 Look[4])
{
    return uint32(Look[0]) | (uint32(Look[1]) << 8) | (uint32(Look[2]) << 16) | (uint32(Look[3]) << 24);
}

int32 FloorToInt(double V) { return int32(std::floor(V)); }


// The terrain a host-only console command may edit, or null (logged with the command's name)
// when this machine has no authority over one.
AZorvTerrainActor* FindHostTerrain(UWorld* World, const char* Command, const char* Refusal)
{
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    if (!Terrain || !Terrain->HasAuthority() || World->GetNetMode() == NM_Client)
    {
        UE_LOG(LogZorvTerrain, Warning, "%s: no terrain this machine has authority over; %s.", Command, Refusal);
        return nullptr;
    }
    return Terrain;
}

// The chunks with the voxels from each one's box to the nearest of Places (local voxels), nearest
// first, equals in their given order; without bVertical only the horizontal distance counts.
TArray<std::pair<double, FIntVector>> ByNearestPlace(const TArray<FIntVector>& Coords, const TArray<FVector>& Places, bool bVertical)
{
    constexpr double Size = FZorvVoxelChunk::Size;
    const auto Outside = [](double V, int32 Chunk) { return std::max({0.0, Chunk * Size - V, V - (Chunk * Size + Size)}); };
    TArray<std::pair<double, FIntVector>> Sorted;
    Sorted.reserve(Coords.size());
    for (const FIntVector& Coord : Coords)
    {
        double Best = std::numeric_limits<double>::max();
        for (const FVector& At : Places)
        {
            const double DX = Outside(At.X, Coord.X), DY = Outside(At.Y, Coord.Y), DZ = bVertical ? Outside(At.Z, Coord.Z) : 0.0;
            Best = std::min(Best, std::sqrt(DX * DX + DY * DY + DZ * DZ));
        }
        Sorted.emplace_back(Best, Coord);
    }
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    return Sorted;
}

// The console commands' round dig: a strong subtract that any stratum gives way to.
void DigRound(AZorvTerrainActor& Terrain, const FVector& Center, float RadiusCm)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Center = Center;
    Op.Radius = RadiusCm;
    Op.Strength = 254.0f;
    Op.Power = 200.0f;
    Op.Tier = 5;
    Terrain.ApplyOpAuthority(Op);
}

// Host-side test driver: shovel-sized digs on a 10 x 10 grid of 3 m around the terrain's origin
// (row by row, the grid repeating after 100), one every Interval seconds of game time, so a run
// can watch edits travel to players who join meanwhile.
// Bounded counts and intervals; anything else is refused with a log line and changes nothing.
void ScheduleScriptedDigs(const TArray<FString>& Args, UWorld* World)
{
    constexpr int32 MaxDigs = 1000;
    int32 Count = 0;
    double Interval = 0.0;
    char* End = nullptr;
    bool bValid = Args.size() == 2;
    if (bValid)
    {
        const long ParsedCount = std::strtol(Args[0].c_str(), &End, 10);
        bValid = End && *End == '\0' && ParsedCount >= 1 && ParsedCount <= MaxDigs;
        Count = int32(ParsedCount);
    }
    if (bValid)
    {
        Interval = std::strtod(Args[1].c_str(), &End);
        bValid = End && *End == '\0' && Interval >= 0.01 && Interval <= 600.0;
    }
    if (!bValid)
    {
        UE_LOG(LogZorvTerrain, Warning, "ZorvTerrainDigs: expected <count 1-%d> <interval 0.01-600 s>; nothing scheduled.",
               MaxDigs);
        return;
    }
    AZorvTerrainActor* Terrain = FindHostTerrain(World, "ZorvTerrainDigs", "nothing scheduled");
    if (!Terrain)
    {
        return;
    }
    struct FScript
    {
        int32 Done = 0;
        FTimerHandle Handle;
    };
    TSharedPtr<FScript> Script = std::make_shared<FScript>();
    TWeakObjectPtr<AZorvTerrainActor> WeakTerrain(Terrain);
    TWeakObjectPtr<UWorld> WeakWorld(World);
    World->GetTimerManager().SetTimer(
        Script->Handle, Terrain,
        [Script, WeakTerrain, WeakWorld, Count] {
            AZorvTerrainActor* Target = WeakTerrain.Get();
            if (!Target)
            {
                return;
            }
            const FVector Origin = Target->GetActorLocation();
            const int32 Cell = Script->Done % 100;
            const double X = Origin.X + 300.0 * (Cell % 10 - 5);
            const double Y = Origin.Y + 300.0 * (Cell / 10 - 5);
            const double SurfaceZ = Origin.Z + 100.0 * Target->GetDepthBelowSurfaceM(FVector(X, Y, Origin.Z));
            DigRound(*Target, FVector(X, Y, SurfaceZ), 90.0f);
            UE_LOG(LogZorvTerrain, Log, "ZorvTerrainDigs: dig %d of %d, seq %u, hash %08x.", Script->Done + 1, Count,
                   Target->LastSeq, Target->GetTerrainHash());
            if (++Script->Done >= Count)
            {
                if (UWorld* Current = WeakWorld.Get())
                {
                    Current->GetTimerManager().ClearTimer(Script->Handle);
                }
            }
        },
        float(Interval), true);
    UE_LOG(LogZorvTerrain, Log, "ZorvTerrainDigs: %d digs scheduled, one every %.2f s.", Count, Interval);
}

// "ZorvTerrainDigAt X Y Depth Radius" (cm): one round dig centred Depth below the ground at
// (X, Y) of the terrain, host only; logs the ground's height there. Pits and tunnels for
// looking at the ground's cut faces are a few of these in a row.
void DigAt(const TArray<FString>& Args, UWorld* World)
{
    double V[4] = {};
    bool bValid = Args.size() == 4;
    for (size_t I = 0; bValid && I < 4; ++I)
    {
        char* End = nullptr;
        V[I] = std::strtod(Args[I].c_str(), &End);
        bValid = End && *End == '\0' && std::isfinite(V[I]) && std::fabs(V[I]) < 1e6;
    }
    if (!bValid || V[3] < 10.0 || V[3] > 1000.0)
    {
        UE_LOG(LogZorvTerrain, Warning, "ZorvTerrainDigAt: expected X Y Depth Radius (cm, radius 10-1000); nothing dug.");
        return;
    }
    AZorvTerrainActor* Terrain = FindHostTerrain(World, "ZorvTerrainDigAt", "nothing dug");
    if (!Terrain)
    {
        return;
    }
    const FVector Origin = Terrain->GetActorLocation();
    const double X = Origin.X + V[0], Y = Origin.Y + V[1];
    const double SurfaceZ = Origin.Z + 100.0 * Terrain->GetDepthBelowSurfaceM(FVector(X, Y, Origin.Z));
    DigRound(*Terrain, FVector(X, Y, SurfaceZ - V[2]), float(V[3]));
    UE_LOG(LogZorvTerrain, Log, "ZorvTerrainDigAt: dug %.0f cm round at (%.0f, %.0f, %.0f); ground there at z %.0f.", V[3], X, Y,
           SurfaceZ - V[2], SurfaceZ);
}

// How the stored chunks of a terrain hold their voxels, one log line.
void LogVoxelStats(const AZorvTerrainActor& Terrain)
{
    const FZorvVoxelStorage S = Terrain.VoxelWorld->MeasureVoxelStorage();
    UE_LOG(LogZorvTerrain, Log,
           "ZorvTerrainVoxelStats: %d chunks stored (%d modified); one value for the densities of %d, the materials of %d, both of %d; "
           "%d whole planes of one value; voxels hold %.1f MiB.",
           S.Chunks, Terrain.VoxelWorld->CountModifiedChunks(), S.CompactDensity, S.CompactMaterial, S.CompactBoth, S.FullUniformPlanes,
           double(S.BytesHeld) / (1024.0 * 1024.0));
}

// "ZorvTerrainVoxelStats [delay s]": LogVoxelStats now, or after the delay of game time (so that a
// command file can ask for it once the ground below the surface has streamed in).
void VoxelStats(const TArray<FString>& Args, UWorld* World)
{
    double Delay = 0.0;
    char* End = nullptr;
    if (Args.size() > 1 || (Args.size() == 1 && ((Delay = std::strtod(Args[0].c_str(), &End)), !End || *End != '\0' || !(Delay >= 0.0 && Delay <= 3600.0))))
    {
        UE_LOG(LogZorvTerrain, Warning, "ZorvTerrainVoxelStats: expected [delay 0-3600 s]; nothing logged.");
        return;
    }
    AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    if (!Terrain || !Terrain->VoxelWorld)
    {
        UE_LOG(LogZorvTerrain, Warning, "ZorvTerrainVoxelStats: no terrain; nothing logged.");
        return;
    }
    if (Delay <= 0.0)
    {
        LogVoxelStats(*Terrain);
        return;
    }
    TWeakObjectPtr<AZorvTerrainActor> WeakTerrain(Terrain);
    FTimerHandle Handle;
    World->GetTimerManager().SetTimer(
        Handle, Terrain,
        [WeakTerrain] {
            if (const AZorvTerrainActor* Target = WeakTerrain.Get(); Target && Target->VoxelWorld)
            {
                LogVoxelStats(*Target);
            }
        },
        float(Delay), false);
}

FAutoConsoleCommand VoxelStatsCommand("ZorvTerrainVoxelStats", "ZorvTerrainVoxelStats [delay s]: logs how the stored chunks hold their voxels.",
                                      TFunction<void(const TArray<FString>&, UWorld*)>(&VoxelStats));

FAutoConsoleCommand DigAtCommand("ZorvTerrainDigAt", "ZorvTerrainDigAt X Y Depth Radius: host only; one round dig Depth cm below the ground at (X, Y).",
                                 TFunction<void(const TArray<FString>&, UWorld*)>(&DigAt));

FAutoConsoleCommand ScriptedDigsCommand("ZorvTerrainDigs",
                                        "ZorvTerrainDigs <count> <interval s>: host only; digs a row of holes over time.",
                                        TFunction<void(const TArray<FString>&, UWorld*)>(&ScheduleScriptedDigs));
} // namespace

AZorvTerrainActor::AZorvTerrainActor()
{
    PrimaryActorTick.bCanEverTick = true;
    bReplicates = true;
    bAlwaysRelevant = true;
    NetUpdateFrequency = 2.0f;
    USceneComponent* Root = CreateDefaultSubobject<USceneComponent>("Root");
    Root->SetMobility(EComponentMobility::Static);
    RootComponent = Root;
}

AZorvTerrainActor::~AZorvTerrainActor()
{
    // The jobs still generating and meshing read the world: they finish before it goes.
    GroundStream.reset();
    RemeshQueue.reset();
    ColliderWait.reset();
}

void AZorvTerrainActor::DeclareProperties(TPropertyBuilder<AZorvTerrainActor>& P)
{
    ZPROP(P, Config).Edit();
    ZPROP(P, Palette).Edit();
    ZPROP(P, TerrainMaterial).Edit();
    ZPROP(P, WetBandsM).Edit();
}

// --- Life cycle ---

void AZorvTerrainActor::BeginPlay()
{
    AActor::BeginPlay();
    // A client's map places its own copy, which begins play with the authority role before the
    // net layer takes it over; it still has to wait for the host's ground.
    bSynced = HasAuthority() && GetNetMode() != NM_Client;
    if (CanInitialize())
    {
        PrepareGeneration();
        InitializeTerrain();
    }
    else
    {
        bInitPending = true;
        UE_LOG(LogZorvTerrain, Log, "Terrain init deferred (waiting for the site seed).");
    }
}

void AZorvTerrainActor::EndPlay(EEndPlayReason Reason)
{
    if (GroundStream)
    {
        GroundStream->Stop();
    }
    if (RemeshQueue)
    {
        RemeshQueue->WaitForAll();
    }
    AActor::EndPlay(Reason);
}

void AZorvTerrainActor::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    if (bInitPending && CanInitialize())
    {
        bInitPending = false;
        PrepareGeneration();
        InitializeTerrain();
        if (bSnapshotHeld)
        {
            bSnapshotHeld = false;
            InstallSnapshot(std::exchange(HeldSnapshot, TArray<uint8>()));
        }
    }
    if (VoxelWorld && !bAfterFirstFrameStarted && TicksSinceInit >= 1)
    {
        // The first frame is done: the deep ground's generation and the far ground's colliders
        // go to the workers now, which had the first frame's own work to do until then.
        bAfterFirstFrameStarted = true;
        GroundStream->Launch(std::max(1, FTaskPool::Get().GetNumWorkers() / 2));
        ColliderWait->Launch();
    }
    TakeCookedColliders();
    TakeStreamedChunks();
    BuildStreamingNearMovers();
    QueueStreamRemeshAfterFrame();
    SwapInFinishedMeshes();
    LogGroundUnderPawns();
    LogSyncedOnceStreamed();
    // The snapshot travels in real seconds: a client stepping its game faster than real time
    // (fixed steps, a busy machine catching up) must not give up on a host that is merely slow.
    const double Now = SnapshotWaitClock ? SnapshotWaitClock() : FPlatformTime::Seconds();
    const double Elapsed = LastSnapshotWaitTick >= 0.0 ? std::max(0.0, Now - LastSnapshotWaitTick) : 0.0;
    LastSnapshotWaitTick = Now;
    TickSnapshotWait(float(Elapsed));
    if (HasAuthority() && !BatchedOps.empty())
    {
        MulticastApplyOps(BatchedOps);
        BatchedOps.clear(); // keeps its storage for the next frame
    }
    // The host saves the site: dug chunks that have settled get their save records encoded in
    // the background, so an autosave finds them ready instead of encoding them in its frame.
    if (HasAuthority() && VoxelWorld && GetWorld())
    {
        const double WorldNow = GetWorld()->GetTimeSeconds();
        // A few at a time keeps meshing most of the pool; while settled ones wait for a free
        // encode they are taken each frame, so a thousand dug chunks are ready in seconds (for
        // a player joining just after) rather than in a minute of half-second looks.
        if (bSettledRecordsWaiting || LastRecordEncodeCheck < 0.0 || WorldNow - LastRecordEncodeCheck >= RecordEncodeCheckSeconds)
        {
            LastRecordEncodeCheck = WorldNow;
            bSettledRecordsWaiting = VoxelWorld->EncodeSettledRecords(WorldNow);
        }
    }
    if (VoxelWorld)
    {
        ++TicksSinceInit;
    }
}

void AZorvTerrainActor::InitializeTerrain()
{
    if (VoxelWorld)
    {
        return;
    }
    const double Start = FPlatformTime::Seconds();
    InitStartSeconds = Start;
    VoxelWorld = std::make_unique<FZorvVoxelWorld>(Config, Palette);
    FZorvMeshContext Context;
    Context.Generator = &VoxelWorld->Generator;
    Context.Palette = &VoxelWorld->Palette;
    Context.SurfaceMaterial = Config.SurfaceMaterial;
    for (const FVector2D& Band : WetBandsM)
    {
        Context.WetBands.emplace_back(float(Band.X), float(Band.Y));
    }
    RemeshQueue = std::make_unique<FZorvRemeshQueue>(*VoxelWorld, std::move(Context));
    RemeshQueue->bBuildsDrawnStreams = !ProcessDrawsNothing();
    ColliderWait = std::make_unique<FZorvColliderWait>();
    TicksSinceInit = 0;
    bAfterFirstFrameStarted = false;
    MakeChunkMaterial();

    TArray<FIntVector> Coords;
    VoxelWorld->CollectSiteChunks(Coords);
    // What can be seen from the open air or stood on is built before the first frame; the rooms
    // and caves below the surface stream in on the workers afterwards, nearest the surface first.
    const FZorvTerrainGenerator& Generator = VoxelWorld->Generator;
    TArray<FIntVector> Deep;
    TArray<FIntVector> Surface;
    for (const FIntVector& Coord : Coords)
    {
        (bStreamBelowSurface && Generator.IsChunkBelowSurface(Coord) ? Deep : Surface).push_back(Coord);
    }
    std::stable_sort(Deep.begin(), Deep.end(), [](const FIntVector& A, const FIntVector& B) { return A.Z > B.Z; });
    // A joining player waits for the ground it stands on, not for the whole site's: on a
    // client the surface away from the players streams in too, nearest them first, ahead of
    // the deep ground.
    TArray<FIntVector> FarSurface;
    if (bStreamBelowSurface && GetNetMode() == NM_Client)
    {
        SplitOffFarSurface(Surface, FarSurface);
    }
    TArray<TUniquePtr<FZorvVoxelChunk>> NewChunks(Surface.size());
    ParallelFor(int32(Surface.size()), [&](int32 I) {
        TUniquePtr<FZorvVoxelChunk> Chunk = std::make_unique<FZorvVoxelChunk>(Surface[size_t(I)]);
        Generator.FillChunk(*Chunk);
        NewChunks[size_t(I)] = std::move(Chunk);
    });
    for (TUniquePtr<FZorvVoxelChunk>& Chunk : NewChunks)
    {
        VoxelWorld->InsertChunk(std::move(Chunk));
    }

    const double Generated = FPlatformTime::Seconds();
    // A self-test builds everything before play, colliders included, so its physics runs the
    // same on any machine.
    const TSet<FIntVector, FZorvChunkCoordHash> CanWait =
        bStreamBelowSurface ? CollidersThatCanWait(Surface) : TSet<FIntVector, FZorvChunkCoordHash>();
    // The workers mesh the surface while the game thread hands the generated ground to the
    // subclass (both only read the world); the meshes go in after both are done.
    RemeshChunks(Surface, &CanWait, [this] { OnGroundGenerated(); });
    const double Meshed = FPlatformTime::Seconds();
    GroundStream = std::make_unique<FZorvGroundStream>(Generator);
    GroundStream->LineUp(FarSurface);
    GroundStream->LineUp(Deep);
    UE_LOG(LogZorvTerrain, Log,
           "Terrain init: %d chunks generated in %.0f ms, meshed in %.0f ms, %d mesh components; %d chunks of the surface away from the players and %d below the surface stream in, %d colliders cook after the first frame.",
           int32(Surface.size()), (Generated - Start) * 1000.0, (Meshed - Generated) * 1000.0, int32(ChunkComponents.size()),
           int32(FarSurface.size()), int32(Deep.size()), ColliderWait->Num());
}

TArray<FVector> AZorvTerrainActor::GetPlayerPlaces() const
{
    TArray<FVector> Places;
    if (UWorld* World = GetWorld())
    {
        for (TActorIterator<APawn> It(World); It; ++It)
        {
            Places.push_back(ToLocalVoxel(It->GetActorLocation()));
        }
        // Where a player who has no worker yet will come in.
        for (TActorIterator<APlayerStart> It(World); It; ++It)
        {
            Places.push_back(ToLocalVoxel(It->GetActorLocation()));
        }
    }
    return Places;
}

void AZorvTerrainActor::SplitOffFarSurface(TArray<FIntVector>& InOutNear, TArray<FIntVector>& OutFar) const
{
    const TArray<FVector> Places = GetPlayerPlaces();
    if (Places.empty())
    {
        return; // nobody's place is known: all of it is near
    }
    const double NearVoxels = PlayerGroundNearCm * VoxelsPerCm;
    TArray<std::pair<double, FIntVector>> Sorted = ByNearestPlace(InOutNear, Places, false);
    InOutNear.clear();
    for (const auto& [Voxels, Coord] : Sorted)
    {
        (Voxels <= NearVoxels ? InOutNear : OutFar).push_back(Coord);
    }
}

void AZorvTerrainActor::SortNearestPlayersFirst(TArray<FIntVector>& InOutCoords) const
{
    const TArray<FVector> Places = GetPlayerPlaces();
    if (Places.empty() || InOutCoords.size() < 2)
    {
        return;
    }
    TArray<std::pair<double, FIntVector>> Sorted = ByNearestPlace(InOutCoords, Places, true);
    for (size_t I = 0; I < Sorted.size(); ++I)
    {
        InOutCoords[I] = Sorted[I].second;
    }
}

// --- Streaming ground ---

void AZorvTerrainActor::TakeStreamedChunks()
{
    if (!GroundStream || GroundStream->NumPending() == 0)
    {
        return;
    }
    TArray<TUniquePtr<FZorvVoxelChunk>> Generated;
    GroundStream->TakeGenerated(Generated);
    if (Generated.empty())
    {
        return;
    }
    TArray<FIntVector> Stored;
    {
        FZorvGroundEditScope Edit(RemeshQueue->Gate);
        for (TUniquePtr<FZorvVoxelChunk>& Chunk : Generated)
        {
            // A chunk an edit, a load or a hurried build stored meanwhile is newer than this copy.
            if (!VoxelWorld->FindChunk(Chunk->Coord))
            {
                Stored.push_back(Chunk->Coord);
                VoxelWorld->InsertChunk(std::move(Chunk));
            }
        }
    }
    RemeshQueue->Queue(Stored);
}

void AZorvTerrainActor::BuildStreamingNow(const TArray<FIntVector>& Coords)
{
    if (Coords.empty() || !VoxelWorld)
    {
        return;
    }
    TArray<FIntVector> Missing;
    for (const FIntVector& Coord : Coords)
    {
        if (!VoxelWorld->FindChunk(Coord))
        {
            GroundStream->Withdraw(Coord);
            Missing.push_back(Coord);
        }
    }
    TArray<TUniquePtr<FZorvVoxelChunk>> NewChunks(Missing.size());
    const FZorvTerrainGenerator& Generator = VoxelWorld->Generator;
    ParallelFor(int32(Missing.size()), [&](int32 I) {
        NewChunks[size_t(I)] = std::make_unique<FZorvVoxelChunk>(Missing[size_t(I)]);
        Generator.FillChunk(*NewChunks[size_t(I)]);
    });
    if (!NewChunks.empty())
    {
        FZorvGroundEditScope Edit(RemeshQueue->Gate);
        for (TUniquePtr<FZorvVoxelChunk>& Chunk : NewChunks)
        {
            VoxelWorld->InsertChunk(std::move(Chunk));
        }
    }
    RemeshChunks(Coords);
}

void AZorvTerrainActor::VoxelBoxCovering(const FVector& LocalA, const FVector& LocalB, FIntVector& OutMin, FIntVector& OutMax)
{
    OutMin = FIntVector(FloorToInt(std::min(LocalA.X, LocalB.X)), FloorToInt(std::min(LocalA.Y, LocalB.Y)), FloorToInt(std::min(LocalA.Z, LocalB.Z)));
    OutMax = FIntVector(FloorToInt(std::max(LocalA.X, LocalB.X)), FloorToInt(std::max(LocalA.Y, LocalB.Y)), FloorToInt(std::max(LocalA.Z, LocalB.Z)));
}

void AZorvTerrainActor::ChunksCovering(const FVector& LocalA, const FVector& LocalB, TArray<FIntVector>& Out) const
{
    FIntVector Min, Max;
    VoxelBoxCovering(LocalA, LocalB, Min, Max);
    VoxelWorld->CollectChunksTouching(Min, Max, Out);
}

bool AZorvTerrainActor::IsGroundReadyBetween(const FVector& WorldA, const FVector& WorldB)
{
    if (!VoxelWorld || !GroundStream || GetNumStreamingChunks() == 0)
    {
        return true;
    }
    TArray<FIntVector> Covering;
    ChunksCovering(ToLocalVoxel(WorldA), ToLocalVoxel(WorldB), Covering);
    // A surface chunk that only waits for its collider has it cooked now: the asker is ready.
    CookWaitingCollidersNow(Covering);
    bool bReady = true;
    for (const FIntVector& Coord : Covering)
    {
        if (GroundStream->IsPending(Coord))
        {
            GroundStream->Hurry(Coord);
            bReady = false;
        }
    }
    return bReady;
}

void AZorvTerrainActor::LogGroundUnderPawns()
{
    if (bGroundUnderPawnsLogged || SnapshotInstalledAt < 0.0 || !GetWorld())
    {
        return;
    }
    int32 Pawns = 0;
    bool bReady = true;
    for (TActorIterator<APawn> It(GetWorld()); It; ++It)
    {
        const FVector At = It->GetActorLocation();
        bReady = IsGroundReadyBetween(At + FVector(0, 0, 200), At - FVector(0, 0, 400)) && bReady;
        ++Pawns;
    }
    if (Pawns > 0 && bReady)
    {
        bGroundUnderPawnsLogged = true;
        UE_LOG(LogZorvTerrain, Log, "Client terrain: the ground under %d pawns is in, %.0f ms after the snapshot's install; %d chunks stream in.",
               Pawns, (FPlatformTime::Seconds() - SnapshotInstalledAt) * 1000.0, GetNumStreamingChunks());
    }
}

int32 AZorvTerrainActor::GetNumStreamingChunks() const { return (GroundStream ? GroundStream->NumPending() : 0) + GetNumCollidersWaiting(); }

int32 AZorvTerrainActor::GetNumCollidersWaiting() const { return ColliderWait ? ColliderWait->Num() : 0; }

TSet<FIntVector, FZorvChunkCoordHash> AZorvTerrainActor::CollidersThatCanWait(const TArray<FIntVector>& Surface) const
{
    // Whatever the level holds (the player starts, the camp, the set pieces, anything that
    // will stand or fall) gets the ground round it with colliders before the first frame, and
    // so does the site's middle, the terrain's own place, where the crew works.
    TSet<FIntVector, FZorvChunkCoordHash> Near;
    if (UWorld* World = GetWorld())
    {
        const double Margin = ColliderNearCm * VoxelsPerCm;
        TArray<FIntVector> Covering;
        for (TActorIterator<AActor> It(World); It; ++It)
        {
            if (!It->GetRootComponent())
            {
                continue;
            }
            const FVector Local = ToLocalVoxel(It->GetActorLocation());
            Covering.clear();
            ChunksCovering(Local - FVector(Margin), Local + FVector(Margin), Covering);
            Near.insert(Covering.begin(), Covering.end());
        }
    }
    TSet<FIntVector, FZorvChunkCoordHash> CanWait;
    for (const FIntVector& Coord : Surface)
    {
        if (!Near.count(Coord))
        {
            CanWait.insert(Coord);
        }
    }
    return CanWait;
}

void AZorvTerrainActor::CookWaitingCollidersNow(const TArray<FIntVector>& Coords)
{
    if (!ColliderWait || ColliderWait->Num() == 0 || Coords.empty())
    {
        return;
    }
    TArray<FZorvColliderWait::FCooked> Cooked;
    ColliderWait->CookNow(Coords, Cooked);
    for (FZorvColliderWait::FCooked& Entry : Cooked)
    {
        if (UProceduralMeshComponent* Component = FindChunkComponent(Entry.first))
        {
            Component->EnableSectionCollision(0, std::move(Entry.second));
        }
    }
}

void AZorvTerrainActor::TakeCookedColliders()
{
    if (!ColliderWait || ColliderWait->Num() == 0)
    {
        return;
    }
    TArray<FZorvColliderWait::FCooked> Cooked;
    ColliderWait->TakeCooked(Cooked);
    for (FZorvColliderWait::FCooked& Entry : Cooked)
    {
        if (UProceduralMeshComponent* Component = FindChunkComponent(Entry.first))
        {
            Component->EnableSectionCollision(0, std::move(Entry.second));
        }
    }
    if (!Cooked.empty() && ColliderWait->Num() == 0)
    {
        UE_LOG(LogZorvTerrain, Log, "Terrain: the far ground's colliders are all in, %.0f ms after its init began.",
               (FPlatformTime::Seconds() - InitStartSeconds) * 1000.0);
    }
}

void AZorvTerrainActor::FinishStreaming()
{
    if (!GroundStream)
    {
        return;
    }
    GroundStream->Stop();
    TakeStreamedChunks();
    FinishPendingRemesh();
    // Whatever the stopped workers never reached is built here.
    BuildStreamingNow(GroundStream->GetPending());
    CookWaitingCollidersNow(ColliderWait->GetWaiting());
}

void AZorvTerrainActor::BuildStreamingNearMovers()
{
    if (!VoxelWorld || !GroundStream || GetNumStreamingChunks() == 0 || !GetWorld())
    {
        return;
    }
    // A chunk of margin around each pawn: a player walks into the next chunk, and looks into it,
    // before the stream would have reached it.
    constexpr double PawnMarginVoxels = 32.0;
    // Two metres round a loose body: the ground it can fall or roll into over the next frames,
    // with a frame's build to spare at any speed it reaches. A dug site's finds lie in its pits,
    // and a chunk of margin round each would have most of the site built in a joiner's frame.
    constexpr double BodyMarginVoxels = 8.0;
    TArray<std::pair<FVector, double>> Movers;
    for (TActorIterator<APawn> It(GetWorld()); It; ++It)
    {
        Movers.emplace_back(It->GetActorLocation(), PawnMarginVoxels);
    }
    if (UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(GetWorld()))
    {
        for (const TWeakObjectPtr<UPrimitiveComponent>& Weak : Physics->GetSimulatedComponents())
        {
            if (const UPrimitiveComponent* Body = Weak.Get())
            {
                Movers.emplace_back(Body->GetComponentLocation(), BodyMarginVoxels);
            }
        }
    }
    // Loose piles lie in heaps: most bodies touch just the chunks of one taken before them,
    // which would add nothing to the list.
    TArray<FIntVector> Covering;
    TArray<std::pair<FIntVector, FIntVector>> ChunkBoxes;
    for (const auto& [At, Margin] : Movers)
    {
        const FVector Local = ToLocalVoxel(At);
        FIntVector Min, Max;
        VoxelBoxCovering(Local - FVector(Margin), Local + FVector(Margin), Min, Max);
        std::pair<FIntVector, FIntVector> Box;
        FZorvVoxelWorld::ChunkBoxTouching(Min, Max, Box.first, Box.second);
        if (std::find(ChunkBoxes.begin(), ChunkBoxes.end(), Box) == ChunkBoxes.end())
        {
            ChunkBoxes.push_back(Box);
            VoxelWorld->CollectChunksTouching(Min, Max, Covering);
        }
    }
    CookWaitingCollidersNow(Covering);
    TArray<FIntVector> Now;
    TSet<FIntVector, FZorvChunkCoordHash> Seen;
    for (const FIntVector& Coord : Covering)
    {
        if (GroundStream->IsPending(Coord) && Seen.insert(Coord).second)
        {
            Now.push_back(Coord);
        }
    }
    BuildStreamingNow(Now);
}

void AZorvTerrainActor::MakeChunkMaterial()
{
    // The shader blends the chunk's four look materials by the mesher's weights; it finds their
    // colours in row 0 of a 256 x 2 palette texture, sampled texel by texel, and in row 1 the
    // kind of grain each material shows (soil, clay, rock or gravel, as 0, 85, 170, 255).
    FImage PaletteImage(256, 2);
    for (int32 I = 0; I < 256 && I < int32(VoxelWorld->Palette.size()); ++I)
    {
        const FZorvVoxelMaterialInfo& Info = VoxelWorld->Palette[size_t(I)];
        uint8* Texel = PaletteImage.At(I, 0);
        Texel[0] = Info.Color.R, Texel[1] = Info.Color.G, Texel[2] = Info.Color.B, Texel[3] = 255;
        uint8* Kind = PaletteImage.At(I, 1);
        Kind[0] = uint8(85 * int32(TerrainDetail::LookFor(Info.MaterialClass, Info.Id.ToString())));
    }
    TSharedPtr<FRenderMaterial> Material;
    if (TerrainMaterial)
    {
        Material = TerrainMaterial->GetRenderMaterial()->CreateInstance();
    }
    else
    {
        Material = std::make_shared<FRenderMaterial>(TerrainMaterialPath, EMaterialShader::Terrain);
        Material->SetScalarParameterValue("Roughness", 0.9f);
    }
    Material->SetTextureParameterValue("BaseTexture", std::make_shared<FRenderTexture>(std::move(PaletteImage), false));
    // The ground is closed: its back faces never need drawing.
    Material->bTwoSided = false;
    ChunkMaterial = UMaterialInterface::Create(this, FName("M_Terrain"), std::move(Material));
}

// --- Meshing ---

void AZorvTerrainActor::RemeshChunks(const TArray<FIntVector>& Coords) { RemeshChunks(Coords, nullptr, nullptr); }

void AZorvTerrainActor::RemeshChunks(const TArray<FIntVector>& Coords, const TSet<FIntVector, FZorvChunkCoordHash>* DeferColliders,
                                     const TFunction<void()>& Meanwhile)
{
    if (!VoxelWorld || Coords.empty())
    {
        if (Meanwhile)
        {
            Meanwhile();
        }
        return;
    }
    TArray<FZorvBuiltChunkMesh> Meshes(Coords.size());
    const FZorvRemeshQueue& Queue = *RemeshQueue;
    const auto Build = [&](int32 I) {
        const FIntVector& Coord = Coords[size_t(I)];
        Queue.BuildChunk(Coord, Meshes[size_t(I)], !DeferColliders || !DeferColliders->count(Coord));
    };
    if (!Meanwhile)
    {
        ParallelFor(int32(Coords.size()), Build);
    }
    else
    {
        // The workers take the chunks one by one from a shared count; the game thread joins
        // them once its own work is done, and a helper that never started finds nothing left.
        std::atomic<int32> Next{0};
        const auto Work = [&] {
            for (int32 I = Next.fetch_add(1); I < int32(Coords.size()); I = Next.fetch_add(1))
            {
                Build(I);
            }
        };
        TArray<FTask> Helpers;
        for (int32 W = std::min(FTaskPool::Get().GetNumWorkers(), int32(Coords.size())); W > 0; --W)
        {
            Helpers.push_back(LaunchTask("TerrainStartMesh", Work));
        }
        Meanwhile();
        Work();
        for (const FTask& Helper : Helpers)
        {
            Helper.Wait();
        }
    }
    for (FZorvBuiltChunkMesh& Built : Meshes)
    {
        RemeshQueue->MarkShown(Built);
        ShowChunkMesh(Built);
    }
}

void AZorvTerrainActor::QueueRemesh(const TArray<FIntVector>& Coords)
{
    if (RemeshQueue)
    {
        RemeshQueue->Queue(Coords);
    }
}

bool AZorvTerrainActor::HasPendingRemesh() const
{
    return (RemeshQueue && RemeshQueue->NumPending() > 0) || !HeldStreamMeshes.empty() || !StreamRemeshAfterFrame.empty();
}

bool AZorvTerrainActor::AreCollidersCurrent() const
{
    if (HasPendingRemesh() || GetNumCollidersWaiting() > 0)
    {
        return false;
    }
    for (const auto& [Coord, Weak] : ChunkComponents)
    {
        if (const UProceduralMeshComponent* Component = Weak.Get(); Component && !IsComponentColliderIn(*Component))
        {
            return false;
        }
    }
    return true;
}

bool AZorvTerrainActor::IsComponentColliderIn(const UProceduralMeshComponent& Component) const
{
    UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(GetWorld());
    if (!Physics || Component.GetNumSections() == 0)
    {
        return true; // no physics, or no triangles: no collider to wait for
    }
    // A new chunk's collider is made at the next physics step; a changed one cooks on a worker.
    const UPrimitiveComponent* Collider = Physics->GetMeshColliders().FindCollider(&Component);
    return Collider && !Collider->IsCollisionCookPending();
}

uint64 AZorvTerrainActor::GetGroundVersion() const { return RemeshQueue ? RemeshQueue->Gate.GetEditCount() : 0; }

bool AZorvTerrainActor::IsChunkColliderCurrent(const FIntVector& ChunkCoord, uint64 SinceVersion) const
{
    if (!VoxelWorld)
    {
        return true;
    }
    if ((GroundStream && GroundStream->IsPending(ChunkCoord)) || (ColliderWait && ColliderWait->IsWaiting(ChunkCoord)))
    {
        return false;
    }
    // Every edit that changed the chunk queued its re-mesh: with one waiting, the mesh shown is
    // current only when it was read after the asked-for edit already.
    if (RemeshQueue->HasJobFor(ChunkCoord) && RemeshQueue->GetShownVersion(ChunkCoord) < SinceVersion)
    {
        return false;
    }
    const UProceduralMeshComponent* Component = FindChunkComponent(ChunkCoord);
    return !Component || IsComponentColliderIn(*Component);
}

bool AZorvTerrainActor::AreCollidersCurrentBetween(const FVector& WorldA, const FVector& WorldB, uint64 SinceVersion)
{
    if (!VoxelWorld)
    {
        return true;
    }
    bool bCurrent = IsGroundReadyBetween(WorldA, WorldB);
    TArray<FIntVector> Covering;
    ChunksCovering(ToLocalVoxel(WorldA), ToLocalVoxel(WorldB), Covering);
    for (const FIntVector& Coord : Covering)
    {
        bCurrent = bCurrent && IsChunkColliderCurrent(Coord, SinceVersion);
    }
    return bCurrent;
}

double AZorvTerrainActor::GetSiteFloorWorldZ() const
{
    if (!VoxelWorld)
    {
        return 0.0;
    }
    return GetActorTransform().TransformPosition(FVector(0.0, 0.0, Config.SiteMinVoxel.Z / VoxelsPerCm)).Z;
}

void AZorvTerrainActor::QueueStreamRemeshAfterFrame()
{
    if (StreamRemeshAfterFrame.empty() || !RemeshQueue)
    {
        return;
    }
    TArray<FIntVector> Coords = std::exchange(StreamRemeshAfterFrame, TArray<FIntVector>());
    // What was built round the movers meanwhile is in already.
    std::erase_if(Coords, [this](const FIntVector& Coord) { return !GroundStream || !GroundStream->IsPending(Coord); });
    RemeshQueue->Queue(Coords);
}

void AZorvTerrainActor::FinishPendingRemesh()
{
    QueueStreamRemeshAfterFrame();
    if (RemeshQueue)
    {
        RemeshQueue->WaitForAll();
        SwapInFinishedMeshes();
    }
    ShowHeldStreamMeshes(-1.0);
}

void AZorvTerrainActor::FinishPendingColliders()
{
    if (ColliderWait)
    {
        CookWaitingCollidersNow(ColliderWait->GetWaiting());
    }
    UPhysicsWorldSubsystem* Physics = UPhysicsWorldSubsystem::Get(GetWorld());
    if (!Physics)
    {
        return;
    }
    const FProceduralMeshCollision& Colliders = Physics->GetMeshColliders();
    for (const auto& [Coord, Weak] : ChunkComponents)
    {
        if (UPrimitiveComponent* Collider = Weak.Get() ? Colliders.FindCollider(Weak.Get()) : nullptr; Collider && Collider->IsCollisionCookPending())
        {
            Collider->PollCollisionCook(true);
        }
    }
}

int32 AZorvTerrainActor::SwapInFinishedMeshes()
{
    int32 Shown = 0;
    if (RemeshQueue && RemeshQueue->NumPending() > 0)
    {
        TArray<FZorvBuiltChunkMesh> Finished;
        RemeshQueue->TakeFinished(Finished);
        for (FZorvBuiltChunkMesh& Built : Finished)
        {
            // An edit's chunks go in at once; a streaming chunk waits its turn behind the others.
            if (GroundStream && GroundStream->IsPending(Built.Coord))
            {
                std::erase_if(HeldStreamMeshes, [&](const FZorvBuiltChunkMesh& Held) { return Held.Coord == Built.Coord; });
                HeldStreamMeshes.push_back(std::move(Built));
                continue;
            }
            ShowChunkMesh(Built);
            ++Shown;
        }
    }
    return Shown + ShowHeldStreamMeshes(StreamShowBudgetMs);
}

int32 AZorvTerrainActor::GetNumHeldStreamMeshes() const { return int32(HeldStreamMeshes.size()); }

bool AZorvTerrainActor::IsChunkRemeshQueued(const FIntVector& ChunkCoord) const
{
    return (RemeshQueue && RemeshQueue->HasJobFor(ChunkCoord)) ||
           std::find(StreamRemeshAfterFrame.begin(), StreamRemeshAfterFrame.end(), ChunkCoord) != StreamRemeshAfterFrame.end();
}

int32 AZorvTerrainActor::ShowHeldStreamMeshes(double BudgetMs)
{
    if (HeldStreamMeshes.empty())
    {
        return 0;
    }
    const double Start = FPlatformTime::Seconds();
    size_t Shown = 0;
    while (Shown < HeldStreamMeshes.size() && (BudgetMs < 0.0 || Shown == 0 || (FPlatformTime::Seconds() - Start) * 1000.0 < BudgetMs))
    {
        FZorvBuiltChunkMesh Built = std::move(HeldStreamMeshes[Shown]);
        ++Shown;
        ShowChunkMesh(Built, false);
    }
    HeldStreamMeshes.erase(HeldStreamMeshes.begin(), HeldStreamMeshes.begin() + ptrdiff_t(Shown));
    return int32(Shown);
}

double AZorvTerrainActor::GetEditWaitSeconds() const { return RemeshQueue ? RemeshQueue->Gate.GetEditWaitSeconds() : 0.0; }

void AZorvTerrainActor::ShowChunkMesh(FZorvBuiltChunkMesh& Built, bool bDropHeld)
{
    const FIntVector& Coord = Built.Coord;
    if (bDropHeld && !HeldStreamMeshes.empty())
    {
        // This mesh is newer than a held one of the chunk, which must never follow it.
        std::erase_if(HeldStreamMeshes, [&](const FZorvBuiltChunkMesh& Held) { return Held.Coord == Coord; });
    }
    if (GroundStream)
    {
        GroundStream->MarkShown(Coord);
    }
    auto Found = ChunkComponents.find(Coord);
    UProceduralMeshComponent* Component = Found != ChunkComponents.end() ? Found->second.Get() : nullptr;
    if (ColliderWait)
    {
        ColliderWait->Forget(Coord); // this mesh brings its own collider, or needs none
    }
    if (!Built.bHasTriangles)
    {
        if (Component)
        {
            Component->ClearAllMeshSections();
        }
        ChunkLooksKeysVersion += ChunkLooks.erase(Coord);
        return;
    }
    const bool bNewEntry = Found == ChunkComponents.end();
    if (!Component)
    {
        const FString Name = Str::Printf("Chunk_%d_%d_%d", Coord.X, Coord.Y, Coord.Z);
        Component = NewObject<UProceduralMeshComponent>(this, nullptr, FName(Name));
        Component->bUseAsyncCooking = true;
        // The chunk's surface is the skin of the rock: what lands on it never goes out its back.
        Component->bCollisionSolidBehindFaces = true;
        Component->SetupAttachment(GetRootComponent());
        Component->SetRelativeLocation(FVector(ChunkSizeCm * Coord.X, ChunkSizeCm * Coord.Y, ChunkSizeCm * Coord.Z));
        Component->SetCollisionProfileName(FName("BlockAll"));
        Component->SetCanEverAffectNavigation(true);
        Component->RegisterComponent();
        ChunkComponents[Coord] = Component;
    }
    if (Built.bSectionBuilt)
    {
        Component->SetMeshSection(0, std::move(Built.Section), !Built.bColliderDeferred, std::move(Built.Collision));
        if (Built.bColliderDeferred && ColliderWait)
        {
            ColliderWait->Add(Coord, std::move(Built.ColliderPositions), std::move(Built.ColliderTriangles));
        }
    }
    for (int32 L = 0; L < 4; ++L)
    {
        Component->SetCustomPrimitiveDataFloat(L, float(Built.Look[L]));
    }
    ChunkLooksKeysVersion += ChunkLooks.insert_or_assign(Coord, PackLook(Built.Look)).second ? 1 : 0;
    SetChunkLodMesh(*Component, Built);
    if (ChunkMaterial)
    {
        Component->SetMaterial(0, ChunkMaterial.Get());
    }
    OnChunkMeshed(Coord, bNewEntry);
}

void AZorvTerrainActor::SetChunkLodMesh(UProceduralMeshComponent& Component, FZorvBuiltChunkMesh& Built)
{
    Component.LodRenderMesh.reset();
    Component.FarLodRenderMesh.reset();
    // Only the renderer ever reads the distant view's stand-in: a process that draws nothing
    // keeps none (nor the chunk's own section: its collider comes cooked).
    if (!Built.bLodBuilt || ProcessDrawsNothing())
    {
        return;
    }
    TSharedPtr<FRenderMesh> Lod = std::make_shared<FRenderMesh>();
    Lod->SetSection(0, std::move(Built.LodSection));
    Component.LodRenderMesh = std::move(Lod);
    Component.LodDistanceCm = ChunkLodDistanceCm;
    if (Built.bFarLodBuilt)
    {
        TSharedPtr<FRenderMesh> FarLod = std::make_shared<FRenderMesh>();
        FarLod->SetSection(0, std::move(Built.FarLodSection));
        Component.FarLodRenderMesh = std::move(FarLod);
        Component.FarLodDistanceCm = ChunkFarLodDistanceCm;
    }
}

UProceduralMeshComponent* AZorvTerrainActor::FindChunkComponent(const FIntVector& ChunkCoord) const
{
    const auto Found = ChunkComponents.find(ChunkCoord);
    return Found != ChunkComponents.end() ? Found->second.Get() : nullptr;
}

TArray<FIntVector> AZorvTerrainActor::GetChunkComponentCoords() const
{
    TArray<FIntVector> Coords;
    Coords.reserve(ChunkComponents.size());
    for (const auto& [Coord, Component] : ChunkComponents)
    {
        Coords.push_back(Coord);
    }
    return Coords;
}

// --- Edits ---

FZorvOpResult AZorvTerrainActor::ApplyOpAuthority(FZorvOp& Op)
{
    if (!HasAuthority())
    {
        // Only the server numbers edits; a client edit would split the peers' ground.
        UE_LOG(LogZorvTerrain, Error, "ApplyOpAuthority refused: HasAuthority() is false on %s.", GetName().c_str());
        return FZorvOpResult();
    }
    if (!ZorvTerrain::BoundOpExtents(Op))
    {
        UE_LOG(LogZorvTerrain, Warning, "Terrain edit refused: it carries a number that is not finite.");
        return FZorvOpResult();
    }
    Op.Center = FVector(std::floor(Op.Center.X + 0.5), std::floor(Op.Center.Y + 0.5), std::floor(Op.Center.Z + 0.5));
    Op.Seq = NextSeq++;
    FZorvOpResult Result = ApplyOpLocal(Op);
    if (!Result.ChangedChunks.empty())
    {
        LastChangedSeq = Op.Seq;
        if (GetNetMode() != NM_Standalone)
        {
            BatchedOps.push_back(Op);
        }
    }
    return Result;
}

FZorvOpResult AZorvTerrainActor::ApplyOpLocal(const FZorvOp& Op)
{
    if (!VoxelWorld)
    {
        return FZorvOpResult();
    }
    FZorvOpResult Result;
    {
        FZorvGroundEditScope Edit(RemeshQueue->Gate);
        Result = VoxelWorld->ApplyOp(Op);
    }
    RemeshQueue->Queue(Result.ChangedChunks);
    if (Op.Seq != 0 && Op.Seq > LastSeq)
    {
        LastSeq = Op.Seq;
    }
    OnOpApplied(Op, Result);
    OnOpAppliedDelegate.Broadcast(Op, Result);
    return Result;
}

void AZorvTerrainActor::MulticastApplyOps(const TArray<FZorvOp>& Ops)
{
    if (SendApplyOps)
    {
        SendApplyOps(Ops);
        return;
    }
    TArray<uint8> Bytes;
    ZorvOpWire::EncodeOps(Ops, Bytes);
    MulticastApplyOpBytes(Bytes);
}

void AZorvTerrainActor::MulticastApplyOpBytes_Implementation(const TArray<uint8>& OpBytes)
{
    if (HasAuthority())
    {
        return;
    }
    TArray<FZorvOp> Ops;
    if (!ZorvOpWire::DecodeOps(OpBytes, Ops))
    {
        UE_LOG(LogZorvTerrain, Error, "Terrain op batch of %d bytes is malformed; dropped.", int32(OpBytes.size()));
        return;
    }
    MulticastApplyOps_Implementation(Ops);
}

void AZorvTerrainActor::MulticastApplyOps_Implementation(const TArray<FZorvOp>& Ops)
{
    if (HasAuthority())
    {
        return;
    }
    for (const FZorvOp& Op : Ops)
    {
        if (!bSynced)
        {
            if (bSyncFailed)
            {
                continue;
            }
            if (int32(QueuedOps.size()) >= MaxQueuedOps)
            {
                RefuseSnapshot(Str::Printf("fell %d edits behind", MaxQueuedOps));
                continue;
            }
            QueuedOps.push_back(Op);
        }
        else if (Op.Seq > LastSeq)
        {
            ApplyOpLocal(Op);
        }
    }
}

bool AZorvTerrainActor::BuildSnapshotParts(TArray<TArray<uint8>>& OutParts, uint32& OutSeq)
{
    OutParts.clear();
    OutSeq = LastSeq;
    if (!VoxelWorld)
    {
        return true;
    }
    TArray<uint8> Blob;
    if (!VoxelWorld->SaveBlob(Blob))
    {
        return false;
    }
    for (size_t Offset = 0; Offset < Blob.size(); Offset += size_t(SnapshotPartBytes))
    {
        const size_t End = std::min(Blob.size(), Offset + size_t(SnapshotPartBytes));
        OutParts.emplace_back(Blob.begin() + ptrdiff_t(Offset), Blob.begin() + ptrdiff_t(End));
    }
    return true;
}

void AZorvTerrainActor::BeginSnapshot(uint32 InSnapshotSeq, int32 NumParts)
{
    if (bSynced || bSyncFailed)
    {
        return; // a synced terrain never goes back; later announcements change nothing
    }
    if (NumParts < 0 || NumParts > MaxSnapshotParts)
    {
        RefuseSnapshot(Str::Printf("announced %d parts (0 to %d expected)", NumParts, MaxSnapshotParts));
        return;
    }
    SnapshotWaitSeconds = 0.0f;
    SnapshotSeq = InSnapshotSeq;
    SnapshotNumParts = NumParts;
    SnapshotParts.clear();
    SnapshotAnnouncedAt = FPlatformTime::Seconds();
    if (NumParts == 0)
    {
        bSynced = true;
        LastSeq = std::max(LastSeq, SnapshotSeq);
        FlushQueuedOps();
        UE_LOG(LogZorvTerrain, Log, "Client terrain synced (empty snapshot, seq %u).", SnapshotSeq);
    }
}

void AZorvTerrainActor::ReceiveSnapshotPart(int32 Index, const TArray<uint8>& Bytes)
{
    if (HasAuthority() || bSynced || SnapshotNumParts < 1)
    {
        return;
    }
    if (Index < 0 || Index >= SnapshotNumParts)
    {
        // Counting it would let the snapshot complete with a real part missing.
        UE_LOG(LogZorvTerrain, Warning, "Terrain snapshot part %d is outside the announced %d parts; ignored.", Index,
               SnapshotNumParts);
        return;
    }
    SnapshotParts[Index] = Bytes;
    SnapshotWaitSeconds = 0.0f;
    if (int32(SnapshotParts.size()) < SnapshotNumParts)
    {
        return;
    }
    TArray<uint8> Blob;
    for (int32 I = 0; I < SnapshotNumParts; ++I)
    {
        const TArray<uint8>& Part = SnapshotParts[I];
        Blob.insert(Blob.end(), Part.begin(), Part.end());
    }
    SnapshotParts.clear();
    UE_LOG(LogZorvTerrain, Log, "Client terrain snapshot: all %d parts in, %.0f ms after its announcement.", SnapshotNumParts,
           (FPlatformTime::Seconds() - SnapshotAnnouncedAt) * 1000.0);
    if (!VoxelWorld && bInitPending)
    {
        // The host sends its ground while this machine still waits for the site's seed: the
        // ground it is laid on has to be built from that seed first.
        HeldSnapshot = std::move(Blob);
        bSnapshotHeld = true;
        return;
    }
    InstallSnapshot(Blob);
}

void AZorvTerrainActor::InstallSnapshot(const TArray<uint8>& Blob)
{
    if (!InstallBlob(Blob, true))
    {
        UE_LOG(LogZorvTerrain, Error, "Client terrain snapshot failed to load.");
        RefuseSnapshot("failed to load");
        return;
    }
    bSynced = true;
    SnapshotInstalledAt = FPlatformTime::Seconds();
    LastSeq = std::max(LastSeq, SnapshotSeq);
    FlushQueuedOps();
    SyncedBlobBytes = int32(Blob.size());
    bSyncLinePending = true;
    if (GetNumStreamingChunks() > 0)
    {
        // The hash of the whole ground waits for the streamed chunks: taken now it would cost
        // the join's frame a pass over every dug chunk.
        UE_LOG(LogZorvTerrain, Log, "Client terrain installed: %d bytes, seq %u; %d chunks stream in.", SyncedBlobBytes, SnapshotSeq,
               GetNumStreamingChunks());
    }
    LogSyncedOnceStreamed();
}

void AZorvTerrainActor::LogSyncedOnceStreamed()
{
    if (!bSyncLinePending || GetNumStreamingChunks() > 0)
    {
        return;
    }
    bSyncLinePending = false;
    // The sequence number the hashed ground stands at, so the line compares with the host's
    // hash at that number (ops that came meanwhile are in both).
    UE_LOG(LogZorvTerrain, Log, "Client terrain synced: %d bytes, seq %u, hash %08x.", SyncedBlobBytes, LastSeq, GetTerrainHash());
}

void AZorvTerrainActor::RefuseSnapshot(const FString& Why)
{
    if (bSynced || bSyncFailed)
    {
        return;
    }
    SnapshotNumParts = -1;
    SnapshotParts.clear();
    SnapshotWaitSeconds = 0.0f;
    if (SnapshotRetries < MaxSnapshotRetries && RequestSnapshotAgain)
    {
        ++SnapshotRetries;
        // A fresh snapshot is cut after every op sent so far, so the queue is no longer needed
        // when it fell behind; ops still arriving are queued for the fresh one.
        if (int32(QueuedOps.size()) >= MaxQueuedOps)
        {
            TArray<FZorvOp>().swap(QueuedOps);
        }
        UE_LOG(LogZorvTerrain, Warning, "Client terrain snapshot %s; asking the host again (%d of %d).", Why.c_str(),
               SnapshotRetries, MaxSnapshotRetries);
        RequestSnapshotAgain();
        return;
    }
    bSyncFailed = true;
    TArray<FZorvOp>().swap(QueuedOps);
    UE_LOG(LogZorvTerrain, Error, "Client terrain snapshot %s; gave up after %d requests: %s", Why.c_str(),
           SnapshotRetries + 1, SyncFailedMessage);
    if (TellPlayer)
    {
        TellPlayer(SyncFailedMessage);
    }
}

void AZorvTerrainActor::TickSnapshotWait(float DeltaSeconds)
{
    if (bSynced || bSyncFailed || !VoxelWorld || GetNetMode() != NM_Client || !(DeltaSeconds > 0.0f))
    {
        return;
    }
    SnapshotWaitSeconds += DeltaSeconds;
    if (SnapshotWaitSeconds >= SnapshotTimeoutSeconds)
    {
        RefuseSnapshot(Str::Printf("timed out after %.0f s", double(SnapshotTimeoutSeconds)));
    }
}

void AZorvTerrainActor::FlushQueuedOps()
{
    TArray<FZorvOp> Ops = std::move(QueuedOps);
    QueuedOps.clear();
    std::stable_sort(Ops.begin(), Ops.end(), [](const FZorvOp& A, const FZorvOp& B) { return A.Seq < B.Seq; });
    for (const FZorvOp& Op : Ops)
    {
        if (Op.Seq > LastSeq)
        {
            ApplyOpLocal(Op);
        }
    }
}

// --- Queries ---

AZorvTerrainActor* AZorvTerrainActor::FindTerrainActor(const UWorld* World)
{
    if (!World)
    {
        return nullptr;
    }
    for (TActorIterator<AZorvTerrainActor> It(World); It; ++It)
    {
        if (!It->IsActorBeingDestroyed())
        {
            return *It;
        }
    }
    return nullptr;
}

FVector AZorvTerrainActor::ToLocalVoxel(const FVector& WorldPosition) const
{
    if (const USceneComponent* Root = GetRootComponent())
    {
        return FZorvSolidQuery::ToLocalVoxel(Root->GetComponentTransform(), WorldPosition);
    }
    return WorldPosition * VoxelsPerCm;
}

bool AZorvTerrainActor::IsSolidAt(const FVector& WorldPosition) const { return FZorvSolidQuery(*this).IsSolidAt(WorldPosition); }

uint8 AZorvTerrainActor::GetMaterialAt(const FVector& WorldPosition) const
{
    if (!VoxelWorld)
    {
        return 0;
    }
    const FVector P = ToLocalVoxel(WorldPosition);
    const int32 IX = FloorToInt(P.X), IY = FloorToInt(P.Y), IZ = FloorToInt(P.Z);
    int32 BestDensity = INT32_MIN;
    uint8 BestMaterial = 0;
    for (int32 C = -1; C <= 2; ++C)
    {
        for (int32 B = -1; B <= 2; ++B)
        {
            for (int32 A = -1; A <= 2; ++A)
            {
                int8 Density = 0;
                uint8 Material = 0;
                VoxelWorld->GetVoxel(IX + A, IY + B, IZ + C, Density, Material);
                if (Density > BestDensity)
                {
                    BestDensity = Density;
                    BestMaterial = Material;
                }
            }
        }
    }
    return BestDensity > 0 ? BestMaterial : 0;
}

float AZorvTerrainActor::GetDepthBelowSurfaceM(const FVector& WorldPosition) const
{
    if (!VoxelWorld)
    {
        return 0.0f;
    }
    const FVector P = ToLocalVoxel(WorldPosition);
    const double LocalZCm = P.Z / VoxelsPerCm;
    const float Surface = VoxelWorld->Generator.GetSurfaceHeightAtColumn(FloorToInt(P.X), FloorToInt(P.Y));
    return float((Surface - LocalZCm) * 0.01);
}

void AZorvTerrainActor::GetChunkLook(const FIntVector& ChunkCoord, uint8 OutLook[4]) const
{
    const auto Found = ChunkLooks.find(ChunkCoord);
    const uint32 Packed = Found != ChunkLooks.end() ? Found->second : 0u;
    for (int32 L = 0; L < 4; ++L)
    {
        OutLook[L] = uint8(Packed >> (8 * L));
    }
}

int32 AZorvTerrainActor::GetModifiedChunkCount() const { return VoxelWorld ? VoxelWorld->CountModifiedChunks() : 0; }

uint32 AZorvTerrainActor::GetTerrainHash() const { return VoxelWorld ? VoxelWorld->ComputeHash() : 0u; }

// --- Save blob ---

bool AZorvTerrainActor::SaveTerrainBlob(TArray<uint8>& OutBlob)
{
    if (!VoxelWorld)
    {
        return true;
    }
    FZorvBlobSnapshot Snapshot;
    if (!SaveTerrainSnapshot(Snapshot))
    {
        OutBlob.clear();
        return false;
    }
    Snapshot.WriteBlob(OutBlob);
    return true;
}

bool AZorvTerrainActor::SaveTerrainSnapshot(FZorvBlobSnapshot& OutSnapshot)
{
    if (VoxelWorld && !VoxelWorld->SaveBlobSnapshot(OutSnapshot))
    {
        UE_LOG(LogZorvTerrain, Error, "Terrain save failed: the dug ground could not be written.");
        return false;
    }
    return true;
}

bool AZorvTerrainActor::LoadTerrainBlob(const TArray<uint8>& Blob) { return InstallBlob(Blob, false); }

bool AZorvTerrainActor::InstallBlob(const TArray<uint8>& Blob, bool bStreamMeshes)
{
    if (!VoxelWorld)
    {
        InitializeTerrain();
    }
    const double LoadStart = FPlatformTime::Seconds();
    TArray<FIntVector> Installed;
    bool bLoaded = false;
    {
        FZorvGroundEditScope Edit(RemeshQueue->Gate);
        bLoaded = VoxelWorld->LoadBlob(Blob, &Installed);
    }
    const double Loaded = FPlatformTime::Seconds();
    if (!bLoaded)
    {
        return false;
    }
    // A dug site's chunks touch their neighbours' meshes many times over: each is listed once,
    // in the order first met, through a set (a search of the list each time grows with its square).
    TArray<FIntVector> Touched;
    TArray<FIntVector> Around;
    TSet<FIntVector, FZorvChunkCoordHash> Listed;
    Listed.reserve(Installed.size() * 4);
    for (const FIntVector& C : Installed)
    {
        const FIntVector Min(C.X * 32, C.Y * 32, C.Z * 32);
        Around.clear();
        VoxelWorld->CollectChunksTouching(Min, FIntVector(Min.X + 31, Min.Y + 31, Min.Z + 31), Around);
        for (const FIntVector& Coord : Around)
        {
            if (Listed.insert(Coord).second)
            {
                Touched.push_back(Coord);
            }
        }
    }
    if (bStreamMeshes && GroundStream)
    {
        // A joining player waits for none of the dug site's meshes and colliders but those
        // around things that move; the rest are built on the workers and come in over the next
        // frames, the old ground serving until then. The ground round the movers is built
        // first, while every worker can help with it; only what is still pending after it is
        // queued, so no chunk is meshed twice.
        GroundStream->AddPending(Touched);
        const int32 NumTouched = int32(Touched.size());
        const double Listed = FPlatformTime::Seconds();
        BuildStreamingNearMovers();
        std::erase_if(Touched, [this](const FIntVector& Coord) { return !GroundStream->IsPending(Coord); });
        // The workers take them nearest the players first: the ground one walks onto next. They
        // start after the frame that shows the join, which has the processor to itself.
        SortNearestPlayersFirst(Touched);
        StreamRemeshAfterFrame = Touched;
        UE_LOG(LogZorvTerrain, Log,
               "Terrain install: %d chunks loaded in %.0f ms, %d touched listed in %.0f ms, %d built round the movers in %.0f ms, %d queued.",
               int32(Installed.size()), (Loaded - LoadStart) * 1000.0, NumTouched, (Listed - Loaded) * 1000.0,
               NumTouched - int32(Touched.size()), (FPlatformTime::Seconds() - Listed) * 1000.0, int32(Touched.size()));
    }
    else
    {
        RemeshChunks(Touched);
    }
    OnSnapshotLoaded();
    return true;
}
