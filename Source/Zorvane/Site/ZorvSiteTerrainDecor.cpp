// The site terrain's grass, ground scatter and wall dressing: rebuilt from the chunk meshes
// after they are meshed, batched once a tick; the grass cells grow on the workers.

#include "Zorvane/Site/ZorvSiteTerrain.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Render/RenderSettings.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/Tasks/Task.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/Pawn.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Site/ZorvDressing.h"
#include "Zorvane/Site/ZorvGrassCell.h"
#include "Zorvane/Site/ZorvGroundScatter.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_set>

namespace
{
constexpr float ChunkCm = 800.f;

UStaticMesh* LoadMeshQuietly(const FString& Path) { return Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(Path)); }

// The larger horizontal half extent of a mesh's bounds; 0 without a mesh.
float HalfExtentOf(const UStaticMesh* Mesh)
{
    if (!Mesh || !Mesh->GetRenderMesh())
    {
        return 0.f;
    }
    FRenderVec3 Min, Max;
    Mesh->GetRenderMesh()->GetLocalBounds(Min, Max);
    return std::max(Max.X - Min.X, Max.Y - Min.Y) * 0.5f;
}

const FRenderMeshSection* ChunkSection(const AZorvTerrainActor& Terrain, const FIntVector& Chunk)
{
    const UProceduralMeshComponent* Component = Terrain.FindChunkComponent(Chunk);
    const FRenderMeshSection* Section = Component ? Component->GetProcMeshSection(0) : nullptr;
    return Section && !Section->Positions.empty() ? Section : nullptr;
}

float DugWeight(const FRenderMeshSection& S, size_t I) { return I < S.UV[1].size() ? S.UV[1][I].Y : 0.f; }

} // namespace

// --- Grass and ground scatter ---

void AZorvSiteTerrain::ScheduleNextTickBuild(UWorld& World, bool AZorvSiteTerrain::*Scheduled, bool AZorvSiteTerrain::*Waited,
                                             void (AZorvSiteTerrain::*Build)())
{
    if (this->*Scheduled)
    {
        return;
    }
    this->*Scheduled = true;
    TWeakObjectPtr<AZorvSiteTerrain> Weak(this);
    auto Run = [Weak, Scheduled, Waited, Build] {
        AZorvSiteTerrain* Terrain = Weak.Get();
        if (!Terrain)
        {
            return;
        }
        if (Terrain->DecorWaitsForMeshes(Terrain->*Waited))
        {
            Terrain->*Scheduled = false;
            if (UWorld* Later = Terrain->GetWorld())
            {
                Terrain->ScheduleNextTickBuild(*Later, Scheduled, Waited, Build);
            }
            return;
        }
        (Terrain->*Build)();
    };
    World.GetTimerManager().SetTimerForNextTick(this, std::move(Run));
}

bool AZorvSiteTerrain::DecorWaitsForMeshes(bool& bWaited)
{
    bWaited = MeshesShownTick == TerrainTicks && !bWaited;
    return bWaited;
}

void AZorvSiteTerrain::QueueGrassCell(const FIntVector& ChunkCoord) { QueueGrassCell(ZorvGroundScatter::CellOfChunk(ChunkCoord)); }

void AZorvSiteTerrain::QueueGrassCell(const FIntPoint& Cell)
{
    // The player's grass level reaches every site terrain of a world the settings are applied to.
    static const bool bFollowsSettings = [] {
        FZorvUserSettings::OnApplyToWorld.AddLambda([](UWorld& Applied, const FZorvUserSettings& Settings) {
            for (TActorIterator<AZorvSiteTerrain> It(&Applied); It; ++It)
            {
                (*It)->SetGrassDensity(FZorvUserSettings::GrassDensity(Settings.GrassLevel));
            }
        });
        return true;
    }();
    (void)bFollowsSettings;
    // Grass is only ever seen, never saved or sent: a process that draws nothing grows none (a
    // headless host would spend seconds on it while its players wait).
    UWorld* World = GetWorld();
    if (!(GrassDensity > 0.f) || !World || ProcessDrawsNothing())
    {
        return;
    }
    PendingGrassCells.insert(Cell);
    ScheduleNextTickBuild(*World, &AZorvSiteTerrain::bGrassBuildScheduled, &AZorvSiteTerrain::bGrassWaited, &AZorvSiteTerrain::BuildPendingGrass);
}

void AZorvSiteTerrain::QueueNeighbourGrassCells(const FIntVector& ChunkCoord)
{
    const FRenderMeshSection* S = GetWorld() && GrassDensity > 0.f ? ChunkSection(*this, ChunkCoord) : nullptr;
    if (!S)
    {
        return;
    }
    const FIntPoint Cell = ZorvGroundScatter::CellOfChunk(ChunkCoord);
    const bool bLowX = ChunkCoord.X % 2 == 0, bLowY = ChunkCoord.Y % 2 == 0;
    const float M = GrassMarginCm;
    bool bX = false, bY = false, bDiagonal = false;
    for (size_t I = 0; I < S->Positions.size() && !(bX && bY && bDiagonal); ++I)
    {
        if (DugWeight(*S, I) < 0.25f)
        {
            continue;
        }
        const FRenderVec3& P = S->Positions[I];
        const bool bNearX = bLowX ? P.X < M : P.X > ChunkCm - M;
        const bool bNearY = bLowY ? P.Y < M : P.Y > ChunkCm - M;
        bX = bX || bNearX;
        bY = bY || bNearY;
        bDiagonal = bDiagonal || (bNearX && bNearY);
    }
    const int32 DX = bLowX ? -1 : 1, DY = bLowY ? -1 : 1;
    if (bX)
    {
        QueueGrassCell(FIntPoint(Cell.X + DX, Cell.Y));
    }
    if (bY)
    {
        QueueGrassCell(FIntPoint(Cell.X, Cell.Y + DY));
    }
    if (bDiagonal)
    {
        QueueGrassCell(FIntPoint(Cell.X + DX, Cell.Y + DY));
    }
}

struct AZorvSiteTerrain::FGrassJob
{
    FIntPoint Cell = FIntPoint(0, 0);
    /// GrassGeneration when the copy was taken.
    uint32 Generation = 0;
    FZorvGrassCellInput Input;
    FZorvGrassCellResult Result;
    FTask Task;
};

AZorvSiteTerrain::~AZorvSiteTerrain()
{
    for (const TSharedPtr<FGrassJob>& Job : GrassJobs)
    {
        Job->Task.Wait();
    }
    WaitForEarlyFindsRoll();
}

bool AZorvSiteTerrain::LoadGrassMeshes()
{
    if (!GrassMeshes.empty())
    {
        return true;
    }
    for (const char* Path : ZorvGroundScatter::ClumpPaths)
    {
        UStaticMesh* Mesh = LoadMeshQuietly(Path);
        if (!Mesh)
        {
            GrassMeshes.clear();
            PendingGrassCells.clear();
            return false;
        }
        GrassMeshes.push_back(Mesh);
    }
    float Largest = 0.f;
    for (int32 K = 0; K < 3; ++K)
    {
        ClumpHalfExtents[K] = HalfExtentOf(GrassMeshes[size_t(K)].Get());
        Largest = std::max(Largest, ClumpHalfExtents[K]);
    }
    GrassMarginCm = ZorvGroundScatter::Margin(Largest);
    return true;
}

void AZorvSiteTerrain::BuildPendingGrass()
{
    bGrassBuildScheduled = false;
    if (!LoadGrassMeshes())
    {
        return;
    }
    // The cells are grown on the workers from a copy of what they read; this tick only swaps
    // in the finished ones and copies for the next, for a few milliseconds at most, so the
    // game and its connections never stall on a whole site's grass.
    const double Start = FPlatformTime::Seconds();
    SwapInFinishedGrass(Start, false);
    LaunchPendingGrass(Start, false);
    GrassMsThisBuild += (FPlatformTime::Seconds() - Start) * 1000.0;
    if (IsGrassBuildPending())
    {
        // The rest comes back on the next frame, while the workers grow what was started.
        if (UWorld* World = GetWorld())
        {
            ScheduleNextTickBuild(*World, &AZorvSiteTerrain::bGrassBuildScheduled, &AZorvSiteTerrain::bGrassWaited,
                                  &AZorvSiteTerrain::BuildPendingGrass);
        }
        return;
    }
    if (GrassCellsThisBuild >= 9)
    {
        UE_LOG(LogZorvane, Log, "ZorvSiteTerrain: grass rebuilt for %d cells (%d clumps) in %.0f ms", GrassCellsThisBuild, CountGrassClumps(),
               GrassMsThisBuild);
    }
    GrassCellsThisBuild = 0;
    GrassMsThisBuild = 0.0;
}

void AZorvSiteTerrain::FinishPendingGrass()
{
    while (IsGrassBuildPending() && LoadGrassMeshes())
    {
        LaunchPendingGrass(FPlatformTime::Seconds(), true);
        SwapInFinishedGrass(FPlatformTime::Seconds(), true);
    }
}

void AZorvSiteTerrain::LaunchPendingGrass(double Start, bool bAll)
{
    TSet<FIntPoint> Running;
    for (const TSharedPtr<FGrassJob>& Job : GrassJobs)
    {
        if (!Job->Task.IsCompleted())
        {
            Running.insert(Job->Cell);
        }
    }
    // A cell queued again while its build runs waits for that build: the result it swaps in is
    // a few frames old at most, and the next build reads the newer meshes.
    TArray<FIntPoint> Cells;
    for (const FIntPoint& Cell : PendingGrassCells)
    {
        if (!Running.count(Cell))
        {
            Cells.push_back(Cell);
        }
    }
    std::sort(Cells.begin(), Cells.end(), [](const FIntPoint& A, const FIntPoint& B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; });
    const auto OverBudget = [&] { return !bAll && !Running.empty() && (FPlatformTime::Seconds() - Start) * 1000.0 >= GrassBuildBudgetMs; };
    if (Cells.empty() || OverBudget())
    {
        return;
    }
    if (!bAll)
    {
        Cells.resize(std::min(Cells.size(), size_t(std::max(MaxGrassJobs - int32(Running.size()), 0))));
    }
    TArray<TArray<FIntVector>> CellCoords, AroundCoords;
    GatherGrassChunks(Cells, CellCoords, AroundCoords);
    for (size_t I = 0; I < Cells.size(); ++I)
    {
        if (OverBudget())
        {
            break;
        }
        const FIntPoint& Cell = Cells[I];
        PendingGrassCells.erase(Cell);
        // The spare whose buffers last held this cell is taken first: most of its copy stands.
        const auto Held = std::find_if(SpareGrassJobs.begin(), SpareGrassJobs.end(), [&Cell](const TSharedPtr<FGrassJob>& Spare) { return Spare->Cell == Cell; });
        if (Held != SpareGrassJobs.end())
        {
            std::iter_swap(Held, SpareGrassJobs.end() - 1);
        }
        TSharedPtr<FGrassJob> Job = TakeSpareGrassJob();
        Job->Cell = Cell;
        Job->Generation = GrassGeneration;
        TakeGrassCellInput(Cell, CellCoords[I], AroundCoords[I], Job->Input);
        FGrassJob* Raw = Job.get();
        Job->Task = LaunchTask("ZorvGrassCell", [Raw] { ZorvGrassCell::Build(Raw->Input, Raw->Result); });
        GrassJobs.push_back(std::move(Job));
        Running.insert(Cell);
    }
}

const TArray<FIntVector>& AZorvSiteTerrain::ChunksInLookOrder()
{
    // Every grass launch walks all the meshed chunks: a flat copy of the keys walks in a
    // fraction of the time the map's scattered nodes take.
    if (LookOrderVersion != ChunkLooksKeysVersion)
    {
        LookOrder.clear();
        LookOrder.reserve(ChunkLooks.size());
        for (const auto& [Coord, Look] : ChunkLooks)
        {
            (void)Look;
            LookOrder.push_back(Coord);
        }
        LookOrderVersion = ChunkLooksKeysVersion;
    }
    return LookOrder;
}

void AZorvSiteTerrain::GatherGrassChunks(const TArray<FIntPoint>& Cells, TArray<TArray<FIntVector>>& OutCell,
                                         TArray<TArray<FIntVector>>& OutAround)
{
    OutCell.assign(Cells.size(), TArray<FIntVector>());
    OutAround.assign(Cells.size(), TArray<FIntVector>());
    // Without a turn or a scale, chunks far from a cell cannot reach its dug-distance grid (a
    // mesh stays within its box and apron; the grid reaches the margin beyond the cell's
    // meshes), so their meshes are not even looked up. A chunk of slack is kept.
    const bool bPlain = ZorvGrassCell::IsPlain(GetActorTransform());
    const int32 Reach = 2 + int32(std::ceil((GrassMarginCm + 20.0 + 120.0) / ChunkCm));
    // One walk of the terrain's chunks for every cell: a cell's chunks in the terrain's order
    // are the grass's order.
    for (const FIntVector& Coord : ChunksInLookOrder())
    {
        const FIntPoint Own = ZorvGroundScatter::CellOfChunk(Coord);
        for (size_t I = 0; I < Cells.size(); ++I)
        {
            const FIntPoint& Cell = Cells[I];
            if (Own == Cell)
            {
                OutCell[I].push_back(Coord);
            }
            else if (!bPlain || !(Coord.X < 2 * Cell.X - Reach || Coord.X > 2 * Cell.X + 1 + Reach || Coord.Y < 2 * Cell.Y - Reach ||
                                  Coord.Y > 2 * Cell.Y + 1 + Reach))
            {
                OutAround[I].push_back(Coord);
            }
        }
    }
}

void AZorvSiteTerrain::SwapInFinishedGrass(double Start, bool bWait)
{
    size_t Taken = 0;
    for (; Taken < GrassJobs.size(); ++Taken)
    {
        FGrassJob& Job = *GrassJobs[Taken];
        if (!bWait && Taken > 0 && (FPlatformTime::Seconds() - Start) * 1000.0 >= GrassBuildBudgetMs)
        {
            break;
        }
        if (bWait)
        {
            Job.Task.Wait();
        }
        else if (!Job.Task.IsCompleted())
        {
            break;
        }
        if (Job.Generation == GrassGeneration)
        {
            UpdateGrassComponents(Job.Cell, Job.Result);
            ++GrassCellsThisBuild;
        }
        KeepSpareGrassJob(GrassJobs[Taken]);
    }
    GrassJobs.erase(GrassJobs.begin(), GrassJobs.begin() + std::ptrdiff_t(Taken));
}

TSharedPtr<AZorvSiteTerrain::FGrassJob> AZorvSiteTerrain::TakeSpareGrassJob()
{
    if (SpareGrassJobs.empty())
    {
        return std::make_shared<FGrassJob>();
    }
    TSharedPtr<FGrassJob> Job = std::move(SpareGrassJobs.back());
    SpareGrassJobs.pop_back();
    return Job;
}

void AZorvSiteTerrain::KeepSpareGrassJob(const TSharedPtr<FGrassJob>& Job)
{
    // A copy taken into buffers used before costs no fresh pages, and one that last held the
    // same cell keeps the streams a bite left alone: as many are kept as builds run at once,
    // so that the cells dug over and over in turn each find theirs.
    if (SpareGrassJobs.size() < size_t(MaxSpareGrassJobs))
    {
        Job->Task = FTask();
        SpareGrassJobs.push_back(Job);
    }
}

void AZorvSiteTerrain::ScatterGrassCell(const FIntPoint& Cell)
{
    for (auto It = GrassJobs.begin(); It != GrassJobs.end();)
    {
        if ((*It)->Cell == Cell)
        {
            (*It)->Task.Wait();
            It = GrassJobs.erase(It);
        }
        else
        {
            ++It;
        }
    }
    TArray<TArray<FIntVector>> CellCoords, AroundCoords;
    GatherGrassChunks({Cell}, CellCoords, AroundCoords);
    // A copy of its own, taken whole: what the builds on the workers grow is checked against it.
    FGrassJob Job;
    TakeGrassCellInput(Cell, CellCoords[0], AroundCoords[0], Job.Input);
    ZorvGrassCell::Build(Job.Input, Job.Result);
    UpdateGrassComponents(Cell, Job.Result);
}

TSharedPtr<const FZorvGrassMeshFacts> AZorvSiteTerrain::GrassFactsOf(const FIntVector& Coord, const FRenderMeshSection*& OutSection)
{
    const UProceduralMeshComponent* Component = FindChunkComponent(Coord);
    const FRenderMesh* Mesh = Component ? Component->GetRenderMesh().get() : nullptr;
    OutSection = Component ? Component->GetProcMeshSection(0) : nullptr;
    if (!Mesh || !OutSection || OutSection->Positions.empty())
    {
        return nullptr;
    }
    // Most chunks a cell reads have not changed since the last cell read them (those far below
    // it hardly ever): their vertices are walked once for each mesh they get.
    FGrassFactsEntry& Known = GrassFactsByChunk[Coord];
    if (!Known.Facts || Known.MeshId != Mesh->GetId() || Known.Revision != Mesh->GetRevision())
    {
        TSharedPtr<FZorvGrassMeshFacts> Facts = std::make_shared<FZorvGrassMeshFacts>();
        ZorvGrassCell::FindMeshFacts(*OutSection, *Facts);
        Known.MeshId = Mesh->GetId();
        Known.Revision = Mesh->GetRevision();
        Known.Facts = std::move(Facts);
    }
    return Known.Facts;
}

void AZorvSiteTerrain::TakeGrassCellInput(const FIntPoint& Cell, const TArray<FIntVector>& CellCoords, const TArray<FIntVector>& Around,
                                          FZorvGrassCellInput& Out)
{
    if (GroundKindMeshes.size() != size_t(ZorvGroundScatter::NumKinds))
    {
        GroundKindMeshes.assign(size_t(ZorvGroundScatter::NumKinds), nullptr);
        KindHalfExtents.assign(size_t(ZorvGroundScatter::NumKinds), 0.f);
        for (int32 K = 0; K < ZorvGroundScatter::NumKinds; ++K)
        {
            GroundKindMeshes[size_t(K)] = LoadMeshQuietly(ZorvGroundScatter::Kinds[K].MeshPath);
            KindHalfExtents[size_t(K)] = HalfExtentOf(GroundKindMeshes[size_t(K)].Get());
        }
    }
    Out.Cell = Cell;
    Out.ToWorld = GetActorTransform();
    Out.Seed = Config.Seed;
    Out.GrassDensity = GrassDensity;
    Out.MarginCm = GrassMarginCm;
    Out.NoiseOffset = GrassNoiseOffset;
    std::copy(std::begin(ClumpHalfExtents), std::end(ClumpHalfExtents), Out.ClumpHalfExtents);
    for (int32 K = 0; K < ZorvGroundScatter::NumKinds; ++K)
    {
        Out.KindHalfExtents[K] = KindHalfExtents[size_t(K)];
        Out.bKindMeshes[K] = GroundKindMeshes[size_t(K)] != nullptr;
    }
    const bool bPlain = ZorvGrassCell::IsPlain(Out.ToWorld);
    // The cell's meshed chunks, the copies of those that may grow grass and the box those fill
    // (terrain cm). The entries of an earlier copy keep their buffers: only the counts shrink.
    FVector Lo(1e30, 1e30, 1e30), Hi(-1e30, -1e30, -1e30);
    FVector2D CellLo(1e30, 1e30), CellHi(-1e30, -1e30);
    FIntVector LoChunk(INT32_MAX, INT32_MAX, INT32_MAX), HiChunk(INT32_MIN, INT32_MIN, INT32_MIN);
    Out.CellFacts.clear();
    Out.AroundChunks.clear();
    size_t NumCopied = 0;
    for (const FIntVector& Coord : CellCoords)
    {
        const FRenderMeshSection* S = nullptr;
        TSharedPtr<const FZorvGrassMeshFacts> Facts = GrassFactsOf(Coord, S);
        if (!Facts)
        {
            continue;
        }
        Out.CellFacts.push_back({Coord, Facts});
        const FVector Origin = FVector(Coord.X, Coord.Y, Coord.Z) * double(ChunkCm);
        CellLo = FVector2D(std::min(CellLo.X, Origin.X + Facts->Min.X), std::min(CellLo.Y, Origin.Y + Facts->Min.Y));
        CellHi = FVector2D(std::max(CellHi.X, Origin.X + Facts->Max.X), std::max(CellHi.Y, Origin.Y + Facts->Max.Y));
        // A turned or scaled terrain finds the cell's bounds from every vertex in world space.
        if (!Facts->bGrows && bPlain)
        {
            continue;
        }
        FZorvGrassChunk& Chunk = NumCopied < Out.CellChunks.size() ? Out.CellChunks[NumCopied] : Out.CellChunks.emplace_back();
        ++NumCopied;
        // A bite remeshes one or two of a cell's chunks: a build whose buffers last held this
        // cell keeps the streams of the others, which are still those of their meshes.
        if (Chunk.Coord != Coord || Chunk.CopiedFrom != Facts)
        {
            Chunk.Coord = Coord;
            Chunk.Section.Positions = S->Positions;
            Chunk.Section.Triangles = S->Triangles;
            Chunk.Section.Normals = S->Normals;
            Chunk.Section.UV[0] = S->UV[0];
            Chunk.Section.UV[1] = S->UV[1];
            Chunk.CopiedFrom = Facts;
        }
        Lo = Lo.ComponentMin(Origin + FVector(Facts->Min.X, Facts->Min.Y, Facts->Min.Z));
        Hi = Hi.ComponentMax(Origin + FVector(Facts->Max.X, Facts->Max.Y, Facts->Max.Z));
        LoChunk = FIntVector(std::min(LoChunk.X, Coord.X), std::min(LoChunk.Y, Coord.Y), std::min(LoChunk.Z, Coord.Z));
        HiChunk = FIntVector(std::max(HiChunk.X, Coord.X), std::max(HiChunk.Y, Coord.Y), std::max(HiChunk.Z, Coord.Z));
    }
    Out.CellChunks.resize(NumCopied);
    if (Out.CellChunks.empty())
    {
        Out.Ground.Take(*this, FIntVector(0, 0, 0), FIntVector(-1, -1, -1));
        return;
    }
    // The chunks round the cell with dug vertices whose boxes (with the mesher's apron) may
    // reach the dug-distance grid: the cell's meshes grown by the margin and a square.
    const double Grow = GrassMarginCm + 20.0 + 60.0 + 1.0;
    for (const FIntVector& Coord : Around)
    {
        const FVector Origin = FVector(Coord.X, Coord.Y, Coord.Z) * double(ChunkCm);
        if (bPlain && (Origin.X > CellHi.X + Grow || Origin.X + ChunkCm < CellLo.X - Grow || Origin.Y > CellHi.Y + Grow ||
                       Origin.Y + ChunkCm < CellLo.Y - Grow))
        {
            continue;
        }
        const FRenderMeshSection* S = nullptr;
        TSharedPtr<const FZorvGrassMeshFacts> Facts = GrassFactsOf(Coord, S);
        if (Facts && !Facts->DugPositions.empty())
        {
            Out.AroundChunks.push_back({Coord, std::move(Facts)});
        }
    }
    // The ground the probes read: 32 cm round and 22 cm below a point of the meshes, each with
    // the voxels on its far side for the blend (and a centimetre for rounding). A turned or
    // scaled terrain takes every chunk beside the cell's.
    constexpr double VoxelsPerCm = 1.0 / 25.0;
    const auto VoxelOf = [](double Cm) { return int32(std::floor(Cm * VoxelsPerCm)); };
    const FIntVector LoVoxel = bPlain ? FIntVector(VoxelOf(Lo.X - 33.0), VoxelOf(Lo.Y - 33.0), VoxelOf(Lo.Z - 23.0))
                                      : (LoChunk - FIntVector(1, 1, 1)) * 32;
    const FIntVector HiVoxel = bPlain ? FIntVector(VoxelOf(Hi.X + 33.0) + 1, VoxelOf(Hi.Y + 33.0) + 1, VoxelOf(Hi.Z - 21.0) + 1)
                                      : (HiChunk + FIntVector(2, 2, 2)) * 32 - FIntVector(1, 1, 1);
    Out.Ground.Take(*this, LoVoxel, HiVoxel);
}

UInstancedStaticMeshComponent* AZorvSiteTerrain::MakeDecorComponent(UStaticMesh* Mesh, float FadeStartCm, float CullCm, bool bShadow)
{
    UInstancedStaticMeshComponent* Component = NewObject<UInstancedStaticMeshComponent>(this, nullptr, FName());
    Component->SetStaticMesh(Mesh);
    Component->SetMobility(EComponentMobility::Movable);
    Component->SetCollisionProfileName(FName("NoCollision"));
    Component->SetCanEverAffectNavigation(false);
    Component->SetCastShadow(bShadow);
    // Pieces thin out over the band instead of vanishing on a line.
    Component->SetCullDistances(FadeStartCm, CullCm);
    // Thousands of still pieces a cell: drawn as one mesh, not one draw each.
    Component->bMergeInstances = true;
    Component->SetupAttachment(GetRootComponent());
    Component->RegisterComponent();
    return Component;
}

void AZorvSiteTerrain::UpdateGrassComponents(const FIntPoint& Cell, const FZorvGrassCellResult& Result)
{
    const TArray<FTransform>(&Clumps)[3] = Result.Clumps;
    const TArray<TArray<FTransform>>& Scatter = Result.Scatter;
    GrassGroundMisses += Result.GroundMisses;
    if (Result.GroundMisses > 0 && !bGrassMissReported)
    {
        bGrassMissReported = true;
        UE_LOG(LogZorvane, Warning, "ZorvSiteTerrain: grass cell (%d, %d) probed %d points outside its ground copy", Cell.X, Cell.Y, Result.GroundMisses);
    }
    if (!bDressPlantMatTried)
    {
        bDressPlantMatTried = true;
        DressPlantMat = Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Dressing/M_DressingPlant.M_DressingPlant"));
    }
    if (!DressingMat)
    {
        DressingMat = Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Dressing/M_Dressing.M_Dressing"));
    }
    TArray<TObjectPtr<UInstancedStaticMeshComponent>>& Kinds = ScatterComponents[Cell];
    Kinds.resize(size_t(ZorvGroundScatter::NumKinds));
    for (int32 K = 0; K < ZorvGroundScatter::NumKinds; ++K)
    {
        UStaticMesh* Mesh = GroundKindMeshes[size_t(K)].Get();
        if (!Mesh)
        {
            continue;
        }
        const FZorvScatterKind& Row = ZorvGroundScatter::Kinds[K];
        if (!Kinds[size_t(K)] && !Scatter[size_t(K)].empty())
        {
            UInstancedStaticMeshComponent* Component = MakeDecorComponent(Mesh, 0.6f * Row.CullCm, Row.CullCm, Row.bShadow);
            UMaterialInterface* Material = ZorvGroundScatter::IsPlant(K) && DressPlantMat ? DressPlantMat.Get() : DressingMat.Get();
            if (Material)
            {
                Component->SetMaterial(0, Material);
                Component->SetNumCustomDataFloats(3);
            }
            Kinds[size_t(K)] = Component;
        }
        UInstancedStaticMeshComponent* Component = Kinds[size_t(K)].Get();
        if (!Component)
        {
            continue;
        }
        Component->ClearInstances();
        Component->AddInstances(Scatter[size_t(K)], true);
        if (Component->GetNumCustomDataFloats() >= 3)
        {
            for (int32 J = 0; J < Component->GetInstanceCount(); ++J)
            {
                const FLinearColor Tint = ZorvGroundScatter::InstanceTint(K, J);
                Component->SetCustomDataValue(J, 0, Tint.R);
                Component->SetCustomDataValue(J, 1, Tint.G);
                Component->SetCustomDataValue(J, 2, Tint.B, J + 1 == Component->GetInstanceCount());
            }
        }
    }
    TMap<FIntPoint, TObjectPtr<UInstancedStaticMeshComponent>>* Maps[3] = {&GrassA, &GrassB, &GrassC};
    for (int32 C = 0; C < 3; ++C)
    {
        auto Found = Maps[C]->find(Cell);
        if (Found == Maps[C]->end())
        {
            if (Clumps[C].empty())
            {
                continue;
            }
            Found = Maps[C]->emplace(Cell, MakeDecorComponent(GrassMeshes[size_t(C)].Get(), 3200.f, 5200.f, false)).first;
        }
        Found->second->ClearInstances();
        Found->second->AddInstances(Clumps[C], true);
    }
}

void AZorvSiteTerrain::SetGrassDensity(float Value)
{
    if (std::fabs(Value - GrassDensity) <= 1e-8f)
    {
        return;
    }
    GrassDensity = Value;
    // Builds still running grow the old density: they are dropped when they finish.
    ++GrassGeneration;
    for (auto* Map : {&GrassA, &GrassB, &GrassC})
    {
        for (auto& [Cell, Component] : *Map)
        {
            (void)Cell;
            if (Component)
            {
                Component->ClearInstances();
            }
        }
    }
    if (GrassDensity > 0.f)
    {
        for (const auto& [Coord, Look] : ChunkLooks)
        {
            (void)Look;
            if (FindChunkComponent(Coord))
            {
                QueueGrassCell(Coord);
            }
        }
    }
}

int32 AZorvSiteTerrain::CountGrassClumps() const
{
    int32 Total = 0;
    for (const auto* Map : {&GrassA, &GrassB, &GrassC})
    {
        for (const auto& [Cell, Component] : *Map)
        {
            (void)Cell;
            Total += Component ? Component->GetInstanceCount() : 0;
        }
    }
    return Total;
}

int32 AZorvSiteTerrain::CountGroundScatter() const
{
    int32 Total = 0;
    for (const auto& [Cell, Kinds] : ScatterComponents)
    {
        (void)Cell;
        for (const auto& Component : Kinds)
        {
            Total += Component ? Component->GetInstanceCount() : 0;
        }
    }
    return Total;
}

// --- Wall dressing ---

void AZorvSiteTerrain::QueueDressing(const FIntVector& ChunkCoord)
{
    UWorld* World = GetWorld();
    // Like grass, the dressing is only ever seen.
    if (!(DressingDensity > 0.f) || !World || ProcessDrawsNothing())
    {
        return;
    }
    PendingDressingChunks.insert(ChunkCoord);
    ScheduleNextTickBuild(*World, &AZorvSiteTerrain::bDressingBuildScheduled, &AZorvSiteTerrain::bDressingWaited,
                          &AZorvSiteTerrain::BuildPendingDressing);
}

void AZorvSiteTerrain::BuildPendingDressing()
{
    bDressingBuildScheduled = false;
    if (!bDressingMeshesTried)
    {
        bDressingMeshesTried = true;
        for (const char* Name : ZorvDressing::MeshNames)
        {
            UStaticMesh* Mesh = LoadMeshQuietly(FString("/Game/Zorvane/Art/Dressing/") + Name + "." + Name);
            if (!Mesh)
            {
                UE_LOG(LogZorvane, Warning, "ZorvSiteTerrain: dressing mesh %s missing - no wall dressing (run import_terrain_dressing)", Name);
                DressingMeshes.clear();
                break;
            }
            DressingMeshes.push_back(Mesh);
        }
    }
    if (DressingMeshes.size() != size_t(ZorvDressing::NumSlots))
    {
        PendingDressingChunks.clear();
        return;
    }
    const double Start = FPlatformTime::Seconds();
    // A join or a start meshes hundreds of chunks at once: their dressing is built nearest the
    // pawns first, for DressingBuildBudgetMs a tick, and the rest waits for the next ticks
    // rather than stretching the first frame.
    TArray<FIntVector> Chunks(PendingDressingChunks.begin(), PendingDressingChunks.end());
    TArray<FVector> Players;
    if (UWorld* World = GetWorld())
    {
        for (TActorIterator<APawn> It(World); It; ++It)
        {
            Players.push_back(GetActorTransform().InverseTransformPosition(It->GetActorLocation()));
        }
    }
    const auto Nearness = [&Players](const FIntVector& Chunk) {
        const FVector Middle = (FVector(Chunk.X, Chunk.Y, Chunk.Z) + FVector(0.5)) * double(ChunkCm);
        double Best = 0.0;
        for (size_t I = 0; I < Players.size(); ++I)
        {
            const double D = FVector::DistSquared(Middle, Players[I]);
            Best = I == 0 ? D : std::min(Best, D);
        }
        return Best;
    };
    std::sort(Chunks.begin(), Chunks.end(), [&](const FIntVector& A, const FIntVector& B) {
        const double NA = Nearness(A), NB = Nearness(B);
        return NA != NB ? NA < NB : std::tie(A.Z, A.Y, A.X) < std::tie(B.Z, B.Y, B.X);
    });
    size_t Dressed = 0;
    while (Dressed < Chunks.size() && (Dressed == 0 || (FPlatformTime::Seconds() - Start) * 1000.0 < DressingBuildBudgetMs))
    {
        PendingDressingChunks.erase(Chunks[Dressed]);
        DressChunk(Chunks[Dressed]);
        ++Dressed;
    }
    if (!PendingDressingChunks.empty())
    {
        if (UWorld* World = GetWorld())
        {
            ScheduleNextTickBuild(*World, &AZorvSiteTerrain::bDressingBuildScheduled, &AZorvSiteTerrain::bDressingWaited,
                                  &AZorvSiteTerrain::BuildPendingDressing);
        }
    }
    if (Dressed >= 9)
    {
        int32 Components = 0, TurfLips = 0;
        const int32 Total = CountDressing(Components, TurfLips);
        UE_LOG(LogZorvane, Log, "ZorvSiteTerrain: dressing rebuilt for %d chunks (%d instances in %d components) in %.0f ms; %d wait", int32(Dressed),
               Total, Components, (FPlatformTime::Seconds() - Start) * 1000.0, int32(PendingDressingChunks.size()));
    }
}

bool AZorvSiteTerrain::IsDressingBuildPending() const { return !PendingDressingChunks.empty(); }

void AZorvSiteTerrain::DressChunk(const FIntVector& ChunkCoord)
{
    TArray<FZorvDressingPiece> Pieces;
    if (const FRenderMeshSection* Section = ChunkSection(*this, ChunkCoord))
    {
        FZorvDressingInput Input;
        Input.Section = Section;
        Input.ChunkOrigin = FVector(ChunkCoord.X, ChunkCoord.Y, ChunkCoord.Z) * double(ChunkCm);
        Input.Salt = ZorvDressing::SaltOf(Config.Seed);
        Input.Density = DressingDensity;
        uint8 Look[4] = {0, 0, 0, 0};
        GetChunkLook(ChunkCoord, Look);
        const UZorvContentRegistry* Registry = ContentRegistry ? ContentRegistry.Get() : UZorvContentRegistry::Get(this);
        for (int32 Slot = 0; Slot < 4; ++Slot)
        {
            Input.Profiles[Slot] = ZorvDressing::MakeProfile(Registry ? Registry->GeoMaterialAt(Look[Slot]) : nullptr);
            Input.bSurfaceSlot[Slot] = Look[Slot] != 0 && Look[Slot] == Config.SurfaceMaterial;
        }
        ZorvDressing::BuildPieces(Input, Pieces);
    }
    auto Found = DressedChunks.find(ChunkCoord);
    if (Found == DressedChunks.end())
    {
        if (Pieces.empty())
        {
            return;
        }
        Found = DressedChunks.emplace(ChunkCoord, FZorvDressedChunk()).first;
    }
    FZorvDressedChunk& Entry = Found->second;
    // Pieces whose spot is open air now fall away as debris.
    if (!Entry.Positions.empty() && VoxelWorld)
    {
        std::unordered_set<FIntVector> Kept;
        for (const FZorvDressingPiece& Piece : Pieces)
        {
            Kept.insert(ZorvDressing::RoundCm(Piece.Transform.GetTranslation()));
        }
        UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this);
        int32 Fallen = 0;
        for (size_t I = 0; I < Entry.Positions.size() && Fallen < ZorvDressing::MaxFallingPerBuild; ++I)
        {
            if (Kept.count(ZorvDressing::RoundCm(Entry.Positions[I])))
            {
                continue;
            }
            const FIntVector Voxel = ZorvDressing::RoundCm(Entry.Positions[I] / 25.0);
            int8 Density = 0;
            uint8 Material = 0;
            VoxelWorld->GetVoxel(Voxel.X, Voxel.Y, Voxel.Z, Density, Material);
            if (Density <= -12)
            {
                ++Fallen;
                ++FallenDressingPieces;
                if (FX)
                {
                    const FVector At = GetRootComponent() ? GetRootComponent()->GetComponentTransform().TransformPosition(Entry.Positions[I])
                                                          : Entry.Positions[I];
                    FX->SpawnDebris(At, FVector(0, 0, 1), Entry.Colours[I], 1, 60.f, 1.2f);
                }
            }
        }
    }
    Entry.Positions.clear();
    Entry.Colours.clear();
    for (const FZorvDressingPiece& Piece : Pieces)
    {
        Entry.Positions.push_back(Piece.Transform.GetTranslation());
        Entry.Colours.push_back(Piece.Colour);
    }
    Entry.Components.resize(size_t(ZorvDressing::NumSlots));
    for (int32 Slot = 0; Slot < ZorvDressing::NumSlots; ++Slot)
    {
        TArray<FTransform> Transforms;
        TArray<FLinearColor> Colours;
        for (const FZorvDressingPiece& Piece : Pieces)
        {
            if (Piece.Slot == Slot)
            {
                Transforms.push_back(Piece.Transform);
                Colours.push_back(Piece.Colour);
            }
        }
        TObjectPtr<UInstancedStaticMeshComponent>& Component = Entry.Components[size_t(Slot)];
        if (!Component && Transforms.empty())
        {
            continue;
        }
        if (!Component)
        {
            // Clods and roots cast no shadow.
            Component = MakeDecorComponent(DressingMeshes[size_t(Slot)].Get(), 2500.f, 4000.f, Slot < 3 || Slot > 6);
            if (DressingMat)
            {
                Component->SetMaterial(0, DressingMat.Get());
            }
            else if (UMaterialInterface* Material =
                         Cast<UMaterialInterface>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Dressing/M_Dressing.M_Dressing")))
            {
                DressingMat = Material;
                Component->SetMaterial(0, Material);
            }
            Component->SetNumCustomDataFloats(3);
            DressingComponents.push_back(Component);
        }
        Component->ClearInstances();
        if (!Transforms.empty())
        {
            Component->AddInstances(Transforms, false);
            for (int32 J = 0; J < int32(Colours.size()); ++J)
            {
                Component->SetCustomDataValue(J, 0, Colours[size_t(J)].R);
                Component->SetCustomDataValue(J, 1, Colours[size_t(J)].G);
                Component->SetCustomDataValue(J, 2, Colours[size_t(J)].B, J + 1 == int32(Colours.size()));
            }
        }
    }
}

int32 AZorvSiteTerrain::CountDressing(int32& OutComponents, int32& OutTurfLips) const
{
    OutComponents = 0;
    OutTurfLips = 0;
    int32 Total = 0;
    for (const auto& [Chunk, Entry] : DressedChunks)
    {
        (void)Chunk;
        for (size_t Slot = 0; Slot < Entry.Components.size(); ++Slot)
        {
            const UInstancedStaticMeshComponent* Component = Entry.Components[Slot].Get();
            if (Component && Component->GetInstanceCount() > 0)
            {
                ++OutComponents;
                Total += Component->GetInstanceCount();
                OutTurfLips += Slot == 9 ? Component->GetInstanceCount() : 0;
            }
        }
    }
    return Total;
}
