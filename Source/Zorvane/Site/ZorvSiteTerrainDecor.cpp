// The site terrain's grass, ground scatter and wall dressing: rebuilt from the chunk meshes
// after they are meshed, batched into one build per tick on the game thread.

#include "Zorvane/Site/ZorvSiteTerrain.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Render/Components/MaterialInterface.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvSolidQuery.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Engine/World/EngineUtils.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Settings/ZorvUserSettings.h"
#include "Zorvane/Site/ZorvDressing.h"
#include "Zorvane/Site/ZorvGroundScatter.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>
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

void AZorvSiteTerrain::ScheduleNextTickBuild(UWorld& World, bool& bScheduled, void (AZorvSiteTerrain::*Build)())
{
    if (bScheduled)
    {
        return;
    }
    bScheduled = true;
    TWeakObjectPtr<AZorvSiteTerrain> Weak(this);
    World.GetTimerManager().SetTimerForNextTick(this, [Weak, Build] {
        if (AZorvSiteTerrain* Terrain = Weak.Get())
        {
            (Terrain->*Build)();
        }
    });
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
    // A process that draws nothing grows no grass: it is only seen, never saved or sent, and a
    // headless host would spend seconds on it while its players wait.
    static const bool bDrawsNothing = FParse::Param(FCommandLine::Get(), "nullrhi");
    UWorld* World = GetWorld();
    if (!(GrassDensity > 0.f) || !World || bDrawsNothing)
    {
        return;
    }
    PendingGrassCells.insert(Cell);
    ScheduleNextTickBuild(*World, bGrassBuildScheduled, &AZorvSiteTerrain::BuildPendingGrass);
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

void AZorvSiteTerrain::BuildPendingGrass()
{
    bGrassBuildScheduled = false;
    if (GrassMeshes.empty())
    {
        for (const char* Path : ZorvGroundScatter::ClumpPaths)
        {
            UStaticMesh* Mesh = LoadMeshQuietly(Path);
            if (!Mesh)
            {
                GrassMeshes.clear();
                PendingGrassCells.clear();
                return;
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
    }
    // A whole site's grass takes seconds: a tick rebuilds cells for a few milliseconds (at
    // least one) and leaves the rest to the next, so the game and its connections never stall.
    const double Start = FPlatformTime::Seconds();
    TArray<FIntPoint> Cells(PendingGrassCells.begin(), PendingGrassCells.end());
    std::sort(Cells.begin(), Cells.end(), [](const FIntPoint& A, const FIntPoint& B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; });
    int32 Built = 0;
    for (const FIntPoint& Cell : Cells)
    {
        if (Built > 0 && (FPlatformTime::Seconds() - Start) * 1000.0 >= GrassBuildBudgetMs)
        {
            break;
        }
        PendingGrassCells.erase(Cell);
        ScatterGrassCell(Cell);
        ++Built;
    }
    GrassCellsThisBuild += Built;
    GrassMsThisBuild += (FPlatformTime::Seconds() - Start) * 1000.0;
    if (!PendingGrassCells.empty())
    {
        if (UWorld* World = GetWorld())
        {
            ScheduleNextTickBuild(*World, bGrassBuildScheduled, &AZorvSiteTerrain::BuildPendingGrass);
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

void AZorvSiteTerrain::ScatterGrassCell(const FIntPoint& Cell)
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
    const FTransform ToWorld = GetActorTransform();
    // Without a turn or a scale, chunks far from the cell cannot reach its dug-distance grid (a
    // mesh stays within its box and apron; the grid reaches the margin beyond the cell's
    // meshes), so their meshes are not even looked up. A chunk of slack is kept.
    const FQuat& Turn = ToWorld.GetRotation();
    const bool bPlain = Turn.X == 0.0 && Turn.Y == 0.0 && Turn.Z == 0.0 && Turn.W == 1.0 && ToWorld.GetScale3D() == FVector(1.0, 1.0, 1.0);
    const int32 Reach = 2 + int32(std::ceil((GrassMarginCm + 20.0 + 120.0) / ChunkCm));
    // Without a turn or a scale a local position only moves: the same values as the full
    // transform (which turns by the identity exactly), without its arithmetic.
    const FVector Shift = ToWorld.GetTranslation();
    const auto Place = [&ToWorld, &Shift, bPlain](const FVector& Local) { return bPlain ? Local + Shift : ToWorld.TransformPosition(Local); };
    // The cell's meshed chunks in the terrain's order (which is the grass's order), and the
    // other chunks near enough to matter, whose meshes are looked up only once the cell's
    // bounds are known.
    struct FMeshed
    {
        FIntVector Coord;
        const FRenderMeshSection* Section;
    };
    TArray<FMeshed> CellChunks;
    TArray<FIntVector> Around;
    for (const auto& [Coord, Look] : ChunkLooks)
    {
        (void)Look;
        if (bPlain && (Coord.X < 2 * Cell.X - Reach || Coord.X > 2 * Cell.X + 1 + Reach || Coord.Y < 2 * Cell.Y - Reach || Coord.Y > 2 * Cell.Y + 1 + Reach))
        {
            continue;
        }
        if (ZorvGroundScatter::CellOfChunk(Coord) != Cell)
        {
            Around.push_back(Coord);
        }
        else if (const FRenderMeshSection* Section = ChunkSection(*this, Coord))
        {
            CellChunks.push_back({Coord, Section});
        }
    }
    // The union of the cell's meshes' bounds seen from above, and its vertices in world space,
    // each taken there once.
    FVector2D Min(1e30, 1e30), Max(-1e30, -1e30);
    TArray<TArray<FVector>> WorldPositions(CellChunks.size());
    for (size_t C = 0; C < CellChunks.size(); ++C)
    {
        const FIntVector& Coord = CellChunks[C].Coord;
        const FRenderMeshSection& S = *CellChunks[C].Section;
        const FVector Origin = FVector(Coord.X, Coord.Y, Coord.Z) * double(ChunkCm);
        TArray<FVector>& Out = WorldPositions[C];
        Out.resize(S.Positions.size());
        if (bPlain)
        {
            // Moving is monotonic, so the moved bounds are the bounds of the moved vertices.
            float LoX = S.Positions[0].X, LoY = S.Positions[0].Y, HiX = LoX, HiY = LoY;
            for (size_t I = 0; I < S.Positions.size(); ++I)
            {
                const FRenderVec3& P = S.Positions[I];
                Out[I] = FVector(Origin.X + double(P.X) + Shift.X, Origin.Y + double(P.Y) + Shift.Y, Origin.Z + double(P.Z) + Shift.Z);
                LoX = std::min(LoX, P.X);
                LoY = std::min(LoY, P.Y);
                HiX = std::max(HiX, P.X);
                HiY = std::max(HiY, P.Y);
            }
            Min.X = std::min(Min.X, Origin.X + double(LoX) + Shift.X);
            Min.Y = std::min(Min.Y, Origin.Y + double(LoY) + Shift.Y);
            Max.X = std::max(Max.X, Origin.X + double(HiX) + Shift.X);
            Max.Y = std::max(Max.Y, Origin.Y + double(HiY) + Shift.Y);
            continue;
        }
        for (size_t I = 0; I < S.Positions.size(); ++I)
        {
            const FRenderVec3& P = S.Positions[I];
            const FVector W = Place(Origin + FVector(P.X, P.Y, P.Z));
            Out[I] = W;
            Min.X = std::min(Min.X, W.X);
            Min.Y = std::min(Min.Y, W.Y);
            Max.X = std::max(Max.X, W.X);
            Max.Y = std::max(Max.Y, W.Y);
        }
    }
    TArray<FTransform> Clumps[3];
    TArray<TArray<FTransform>> Scatter(size_t(ZorvGroundScatter::NumKinds));
    if (!CellChunks.empty())
    {
        const double Grow = GrassMarginCm + 20.0;
        Min -= FVector2D(Grow, Grow);
        Max += FVector2D(Grow, Grow);
        FZorvDugGrid Dug(Min, Max, GrassMarginCm);
        const auto AddDugVertices = [&](const FIntVector& Coord, const FRenderMeshSection* Section) {
            // A chunk's mesh stays within its box and the mesher's apron.
            const FVector Lo = ToWorld.TransformPosition(FVector(Coord.X, Coord.Y, Coord.Z) * double(ChunkCm) - FVector(60, 60, 60));
            const FVector Hi = ToWorld.TransformPosition(FVector(Coord.X + 1, Coord.Y + 1, Coord.Z + 1) * double(ChunkCm) + FVector(60, 60, 60));
            if (std::max(Lo.X, Hi.X) < Min.X || std::min(Lo.X, Hi.X) > Max.X || std::max(Lo.Y, Hi.Y) < Min.Y || std::min(Lo.Y, Hi.Y) > Max.Y)
            {
                return;
            }
            const FRenderMeshSection* S = Section ? Section : ChunkSection(*this, Coord);
            if (!S)
            {
                return;
            }
            const FVector Origin = FVector(Coord.X, Coord.Y, Coord.Z) * double(ChunkCm);
            // Vertices without a dug weight count as undug.
            const size_t Weighed = std::min(S->Positions.size(), S->UV[1].size());
            for (size_t I = 0; I < Weighed; ++I)
            {
                if (S->UV[1][I].Y >= 0.25f)
                {
                    const FVector W = Place(Origin + FVector(S->Positions[I].X, S->Positions[I].Y, S->Positions[I].Z));
                    Dug.AddDugVertex(W.X, W.Y);
                }
            }
        };
        for (const FMeshed& Chunk : CellChunks)
        {
            AddDugVertices(Chunk.Coord, Chunk.Section);
        }
        // The other chunks' meshes are looked up only when their boxes reach the grid.
        for (const FIntVector& Coord : Around)
        {
            AddDugVertices(Coord, nullptr);
        }
        const int32 Seed = Config.Seed;
        // The cell's probes read the same few chunks over and over: resolve each once.
        FZorvSolidQuery Solid(*this);
        auto IsSolid = [&Solid](const FVector& P) { return Solid.IsSolidAt(P); };
        const float GrassSpacing = 100.f / std::sqrt(GrassDensity);
        FZorvGrowingSurface Surface;
        size_t MostTriangles = 0;
        for (const FMeshed& Chunk : CellChunks)
        {
            MostTriangles += Chunk.Section->Triangles.size() / 3;
        }
        Surface.Reserve(MostTriangles);
        // Whether grass may grow at each vertex of a chunk: undug top soil facing up or down.
        TArray<uint8> VertexGrows;
        for (size_t C = 0; C < CellChunks.size(); ++C)
        {
            const FRenderMeshSection& S = *CellChunks[C].Section;
            const TArray<FVector>& Corners = WorldPositions[C];
            const size_t NumVerts = S.Positions.size();
            if (S.UV[0].size() != NumVerts || S.Normals.size() != NumVerts)
            {
                continue;
            }
            VertexGrows.resize(NumVerts);
            for (size_t I = 0; I < NumVerts; ++I)
            {
                VertexGrows[I] = S.UV[0][I].X >= 0.5f && std::fabs(S.Normals[I].Z) >= 0.86f;
            }
            for (size_t T = 0; T + 2 < S.Triangles.size(); T += 3)
            {
                const uint32 I0 = S.Triangles[T], I1 = S.Triangles[T + 1], I2 = S.Triangles[T + 2];
                if (I0 >= NumVerts || I1 >= NumVerts || I2 >= NumVerts || !(VertexGrows[I0] & VertexGrows[I1] & VertexGrows[I2]))
                {
                    continue;
                }
                const FZorvGrowingSurface::FFrame Frame(Corners[I0], Corners[I1], Corners[I2]);
                const FVector Cross = Frame.Cross();
                if (std::fabs(Cross.Z) < 1.0)
                {
                    continue;
                }
                // At least 1 long and facing no steeper than 0.6 from up (the normal is turned
                // to face up). A square length of 1 or more and a square z of 0.4 of it or more
                // (z at least 0.63 of the length) pass whatever the rounding, without the root
                // and the division; only the rest are worked out in full.
                const double Square = Cross.X * Cross.X + Cross.Y * Cross.Y + Cross.Z * Cross.Z;
                if (!(Square >= 1.0 && Cross.Z * Cross.Z >= 0.4 * Square))
                {
                    const double Length = Cross.Size();
                    if (Length < 1.0 || std::fabs(Cross.Z) / Length < 0.6)
                    {
                        continue;
                    }
                }
                Surface.Add(Frame);
            }
        }
        // Each kind's candidates over all the growing triangles at once, in triangle order.
        Surface.Finish();
        const auto NormalOf = [&Surface](int32 Index) {
            const FVector Cross = Surface.GetFrame(Index).Cross();
            return FZorvGrowingSurface::FFrame::UpwardNormal(Cross, Cross.Size());
        };
        // A candidate is placed first and its probes read only when the placement keeps it.
        int32 Clump = 0;
        FTransform Transform;
        for (TArray<FTransform>& Kind : Clumps)
        {
            Kind.reserve(size_t(Surface.Num() / 4));
        }
        Surface.Sample(
            GrassSpacing, 0u, Seed, IsSolid,
            [&](int32 Index, const FVector& P, uint32 State) {
                return ZorvGroundScatter::PlaceClump(P, NormalOf(Index), State, GrassNoiseOffset, Dug, ClumpHalfExtents, Clump, Transform);
            },
            [&] { Clumps[Clump].push_back(Transform); });

        for (int32 K = 0; K < ZorvGroundScatter::NumKinds; ++K)
        {
            if (!GroundKindMeshes[size_t(K)])
            {
                continue;
            }
            const FZorvScatterKind& Row = ZorvGroundScatter::Kinds[K];
            const float Spacing = 100.f / std::sqrt((Row.bPatchy ? 2.2f : 1.f) * Row.Density);
            Surface.Sample(
                Spacing, ZorvGroundScatter::KindSalt(K), Seed, IsSolid,
                [&](int32 Index, const FVector& P, uint32 State) {
                    return ZorvGroundScatter::PlaceScatter(K, P, NormalOf(Index), State, GrassNoiseOffset, Dug, KindHalfExtents[size_t(K)], Transform);
                },
                [&] { Scatter[size_t(K)].push_back(Transform); });
        }
    }
    UpdateGrassComponents(Cell, Clumps, Scatter);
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

void AZorvSiteTerrain::UpdateGrassComponents(const FIntPoint& Cell, const TArray<FTransform> (&Clumps)[3], const TArray<TArray<FTransform>>& Scatter)
{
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
    if (!(DressingDensity > 0.f) || !World)
    {
        return;
    }
    PendingDressingChunks.insert(ChunkCoord);
    ScheduleNextTickBuild(*World, bDressingBuildScheduled, &AZorvSiteTerrain::BuildPendingDressing);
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
    const TSet<FIntVector> Chunks = std::move(PendingDressingChunks);
    PendingDressingChunks.clear();
    for (const FIntVector& Chunk : Chunks)
    {
        DressChunk(Chunk);
    }
    if (Chunks.size() >= 9)
    {
        int32 Components = 0, TurfLips = 0;
        const int32 Total = CountDressing(Components, TurfLips);
        UE_LOG(LogZorvane, Log, "ZorvSiteTerrain: dressing rebuilt for %d chunks (%d instances in %d components) in %.0f ms", int32(Chunks.size()),
               Total, Components, (FPlatformTime::Seconds() - Start) * 1000.0);
    }
}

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
