// The site terrain's grass, wall dressing and strata pictures on a small site of the shipped
// materials.

#include "Zorvane/Core/ZorvTestSiteTerrain.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Image/ImageUtils.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/Core/ScopedTempDir.h"
#include "Engine/Physics/PhysicsTriangleMesh.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Physics/Character.h"
#include "Engine/World/EngineUtils.h"
#include "Zorvane/Site/ZorvBackdrop.h"
#include "Zorvane/Site/ZorvBackdropScatter.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "Zorvane/Site/ZorvStrataSection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
AZorvSiteTerrain* PlaceSite(FZorvTestSite& Site)
{
    return SpawnSiteTerrain(Site, FIntVector(-64, -64, -400), FIntVector(64, 64, 32), 0.f, FVector::ZeroVector);
}

void Tick(FZorvTestSite& Site)
{
    // The meshes of the latest edits first: dressing and grass are built from them.
    if (AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(Site.World))
    {
        Terrain->FinishPendingRemesh();
    }
    Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
    Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
    for (int32 Frame = 0; Frame < 200; ++Frame)
    {
        AZorvSiteTerrain* Terrain = Cast<AZorvSiteTerrain>(AZorvTerrainActor::FindTerrainActor(Site.World));
        if (!Terrain || !Terrain->IsGrassBuildPending())
        {
            break;
        }
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    // The cells grow on the workers: a busy machine may need more frames than that.
    if (AZorvSiteTerrain* Terrain = Cast<AZorvSiteTerrain>(AZorvTerrainActor::FindTerrainActor(Site.World)))
    {
        Terrain->FinishPendingGrass();
    }
}

// The site of seed 42 begun, placed and grown.
AZorvSiteTerrain* OpenSite(FZorvTestSite& Site)
{
    Site.GS->SiteGen = FZorvSiteGen::FromSeed(42);
    Site.World->BeginPlay();
    AZorvSiteTerrain* Terrain = PlaceSite(Site);
    Tick(Site);
    return Terrain;
}

// The cut of a pit 4 m across.
FZorvOp PitOp(const FVector& Centre)
{
    FZorvOp Op;
    Op.Mode = EZorvOpMode::Subtract;
    Op.Center = Centre;
    Op.Radius = 200.f;
    Op.Strength = 254.f;
    Op.Power = 200.f;
    Op.Tier = 5;
    return Op;
}

// A pit 4 m across dug by the host, its meshes taken in at once.
void DigPit(AZorvSiteTerrain& Terrain, const FVector& Centre)
{
    FZorvOp Op = PitOp(Centre);
    Terrain.ApplyOpAuthority(Op);
    Terrain.FinishPendingRemesh();
}

TArray<FVector> ClumpSpots(const AZorvSiteTerrain& Terrain)
{
    TArray<FVector> Spots;
    for (const auto* Map : {&Terrain.GrassA, &Terrain.GrassB, &Terrain.GrassC})
    {
        for (const auto& [Cell, Component] : *Map)
        {
            for (int32 I = 0; I < Component->GetInstanceCount(); ++I)
            {
                Spots.push_back(Component->GetInstanceWorldTransform(I).GetTranslation());
            }
        }
    }
    return Spots;
}

TEST(ZorvSiteDecor, GrassOnUndugGroundDressingOnlyWhereDug)
{
    FZorvTestSite Site;
    Site.GS->SiteGen = FZorvSiteGen::FromSeed(42);
    Site.World->BeginPlay();
    AZorvSiteTerrain* Terrain = PlaceSite(Site);
    ASSERT_TRUE(Terrain->VoxelWorld);
    Tick(Site);
    const int32 Clumps = Terrain->CountGrassClumps();
    // 32 m x 32 m of flat top soil at 4 a square metre.
    EXPECT_GT(Clumps, 2500);
    EXPECT_LT(Clumps, 4600);
    int32 Components = 0, TurfLips = 0;
    EXPECT_EQ(Terrain->CountDressing(Components, TurfLips), 0) << "an undug site has no dressing";
    EXPECT_TRUE(Terrain->DressingComponents.empty());

    // The same meshes give the same grass.
    const TArray<FVector> Before = ClumpSpots(*Terrain);
    // Where every clump stands, and how many scatter pieces there are, pinned: a faster grass
    // build must place exactly the same grass.
    const uint32 SpotsCrc = FCrc::MemCrc32(Before.data(), Before.size() * sizeof(FVector), 0);
    EXPECT_EQ(Clumps, 3810);
    EXPECT_EQ(Terrain->CountGroundScatter(), 711);
    EXPECT_EQ(SpotsCrc, 4235179656u);
    Terrain->ScatterGrassCell(FIntPoint(0, 0));
    Terrain->ScatterGrassCell(FIntPoint(-1, -1));
    EXPECT_EQ(ClumpSpots(*Terrain), Before);

    // A pit: its walls are dressed, turf lips along the rim, and no grass grows in it.
    const FVector Pit(350, 350, -60);
    DigPit(*Terrain, Pit);
    // The stroke stays inside chunk (0, 0) and far from its sides: only its own cell regrows.
    Terrain->FinishPendingRemesh();
    EXPECT_EQ(Terrain->GetPendingGrassCells(), TSet<FIntPoint>({FIntPoint(0, 0)}));
    Tick(Site);
    const int32 Pieces = Terrain->CountDressing(Components, TurfLips);
    EXPECT_GT(Pieces, 20);
    EXPECT_GT(TurfLips, 0);
    EXPECT_LE(Pieces, 400 * 8);
    for (const auto& Component : Terrain->DressingComponents)
    {
        for (int32 I = 0; I < Component->GetInstanceCount(); ++I)
        {
            const FVector P = Component->GetInstanceWorldTransform(I).GetTranslation();
            EXPECT_LT(FVector::Dist2D(P, Pit), 260.0) << "dressing lies on the dug ground only";
        }
    }
    for (const FVector& P : ClumpSpots(*Terrain))
    {
        EXPECT_GT(FVector::Dist2D(P, Pit), 170.0) << "no grass in the pit";
    }
    EXPECT_LT(Terrain->CountGrassClumps(), Clumps);

    // Density 0 clears the grass and grows none.
    Terrain->SetGrassDensity(0.f);
    EXPECT_EQ(Terrain->CountGrassClumps(), 0);
}

// Many chunks dug at once (a join's snapshot) are dressed a few a tick, nearest the pawns
// first, until every one is.
TEST(ZorvSiteDecor, DressingOfManyChunksComesInNearestThePawnFirst)
{
    FZorvTestSite Site;
    Site.GS->SiteGen = FZorvSiteGen::FromSeed(42);
    Site.World->BeginPlay();
    AZorvSiteTerrain* Terrain = PlaceSite(Site);
    ASSERT_TRUE(Terrain->VoxelWorld);
    Tick(Site);
    // Nothing left over: one chunk a tick from here on.
    Terrain->DressingBuildBudgetMs = 0.0;
    // Three pits in three chunk columns; the pawn stands over the one of the highest chunk
    // coordinates, which a build in chunk order would dress last.
    const FVector Pits[3] = {FVector(-450, -450, -60), FVector(350, -450, -60), FVector(350, 350, -60)};
    Site.World->SpawnActor<ACharacter>(FVector(350, 350, 150), FRotator::ZeroRotator);
    for (const FVector& Pit : Pits)
    {
        DigPit(*Terrain, Pit);
    }
    Terrain->FinishPendingRemesh();
    const auto PiecesNear = [&](const FVector& Pit) {
        int32 Count = 0;
        for (const auto& Component : Terrain->DressingComponents)
        {
            for (int32 I = 0; I < Component->GetInstanceCount(); ++I)
            {
                Count += FVector::Dist2D(Component->GetInstanceWorldTransform(I).GetTranslation(), Pit) < 260.0 ? 1 : 0;
            }
        }
        return Count;
    };
    Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
    EXPECT_TRUE(Terrain->IsDressingBuildPending());
    EXPECT_GT(PiecesNear(Pits[2]), 0) << "the pawn's pit is dressed first";
    EXPECT_EQ(PiecesNear(Pits[0]), 0);
    EXPECT_EQ(PiecesNear(Pits[1]), 0);
    for (int32 Frame = 0; Frame < 60 && Terrain->IsDressingBuildPending(); ++Frame)
    {
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    EXPECT_FALSE(Terrain->IsDressingBuildPending());
    for (const FVector& Pit : Pits)
    {
        EXPECT_GT(PiecesNear(Pit), 0) << "every pit is dressed in the end";
    }
}

// Every instance of the terrain's grass, scatter and dressing components, component by
// component in the order made: where it stands, how it is turned and scaled.
TArray<double> AllInstances(const AZorvSiteTerrain& Terrain)
{
    TArray<UInstancedStaticMeshComponent*> Layers;
    Terrain.GetComponents(Layers);
    TArray<double> Values;
    for (const UInstancedStaticMeshComponent* Layer : Layers)
    {
        Values.push_back(double(Layer->GetInstanceCount()));
        for (int32 I = 0; I < Layer->GetInstanceCount(); ++I)
        {
            const FTransform T = Layer->GetInstanceWorldTransform(I);
            const FQuat Q = T.GetRotation();
            Values.insert(Values.end(), {T.GetTranslation().X, T.GetTranslation().Y, T.GetTranslation().Z, Q.X, Q.Y, Q.Z, Q.W, T.GetScale3D().X});
        }
    }
    return Values;
}

// Every cell of the test site rebuilt at once on the game thread: the grass the workers grew
// must be this, instance by instance.
void RebuildEveryCell(AZorvSiteTerrain& Terrain)
{
    for (int32 Y = -2; Y <= 1; ++Y)
    {
        for (int32 X = -2; X <= 1; ++X)
        {
            Terrain.ScatterGrassCell(FIntPoint(X, Y));
        }
    }
}

// A pit on the corner where four chunks and four cells meet: the cells round it regrow on the
// workers, the same grass as before the workers grew it and the same as the game thread grows.
TEST(ZorvSiteDecor, GrassBesideDugGroundIsTheSameOnTheWorkersAsOnTheGameThread)
{
    FZorvTestSite Site;
    Site.GS->SiteGen = FZorvSiteGen::FromSeed(42);
    Site.World->BeginPlay();
    AZorvSiteTerrain* Terrain = PlaceSite(Site);
    ASSERT_TRUE(Terrain->VoxelWorld);
    Tick(Site);
    DigPit(*Terrain, FVector(0, 0, -60));
    EXPECT_EQ(Terrain->GetPendingGrassCells().size(), size_t(4));
    Tick(Site);
    EXPECT_FALSE(Terrain->IsGrassBuildPending());
    const TArray<FVector> Spots = ClumpSpots(*Terrain);
    for (const FVector& P : Spots)
    {
        EXPECT_GT(FVector::Dist2D(P, FVector(0, 0, 0)), 170.0) << "no grass in the pit";
    }
    // Pinned: the grass round the pit as the game thread grew it before the workers did.
    EXPECT_EQ(Terrain->CountGrassClumps(), 3727);
    EXPECT_EQ(Terrain->CountGroundScatter(), 701);
    EXPECT_EQ(FCrc::MemCrc32(Spots.data(), Spots.size() * sizeof(FVector), 0), 4061504039u);
    EXPECT_EQ(Terrain->GrassGroundMisses, 0);
    const TArray<double> Grown = AllInstances(*Terrain);
    RebuildEveryCell(*Terrain);
    EXPECT_EQ(AllInstances(*Terrain), Grown);
}

// The grass walks the meshed chunks through a flat copy of their keys: it keeps the map's own
// order, and follows when a dig brings new chunks into the map.
TEST(ZorvSiteDecor, TheGrassWalksTheMeshedChunksInTheTerrainsOrder)
{
    FZorvTestSite Site;
    AZorvSiteTerrain* Terrain = OpenSite(Site);
    const auto Walk = [&] {
        TArray<FIntVector> Keys;
        for (const auto& [Coord, Look] : Terrain->ChunkLooks)
        {
            (void)Look;
            Keys.push_back(Coord);
        }
        return Keys;
    };
    ASSERT_FALSE(Terrain->ChunkLooks.empty());
    EXPECT_EQ(Terrain->ChunksInLookOrder(), Walk());
    const size_t Before = Terrain->ChunkLooks.size();
    const uint64 Version = Terrain->ChunkLooksKeysVersion;
    // A shaft 12 m down opens the chunks under the surface's.
    for (int32 Step = 1; Step <= 6; ++Step)
    {
        DigPit(*Terrain, FVector(400, 400, -200.0 * Step));
    }
    Tick(Site);
    ASSERT_GT(Terrain->ChunkLooks.size(), Before);
    EXPECT_GT(Terrain->ChunkLooksKeysVersion, Version);
    EXPECT_EQ(Terrain->ChunksInLookOrder(), Walk());
    // A look written over an old one keeps the keys and their order.
    const uint64 Settled = Terrain->ChunkLooksKeysVersion;
    DigPit(*Terrain, FVector(450, 400, -600));
    Tick(Site);
    EXPECT_EQ(Terrain->ChunkLooksKeysVersion, Settled);
    EXPECT_EQ(Terrain->ChunksInLookOrder(), Walk());
}

// A cell dug again while its build runs on a worker is built again from the newer meshes: the
// grass ends as the game thread grows it from the last ground, with none in either pit.
TEST(ZorvSiteDecor, ACellDugWhileItsGrassGrowsIsGrownAgain)
{
    FZorvTestSite Site;
    AZorvSiteTerrain* Terrain = OpenSite(Site);
    DigPit(*Terrain, FVector(350, 350, -60));
    // The build starts from the first pit's meshes; the second pit is dug while it runs.
    Terrain->BuildPendingGrass();
    EXPECT_TRUE(Terrain->IsGrassBuildPending());
    DigPit(*Terrain, FVector(1150, 350, -60));
    EXPECT_TRUE(Terrain->GetPendingGrassCells().count(FIntPoint(0, 0)));
    Tick(Site);
    EXPECT_FALSE(Terrain->IsGrassBuildPending());
    for (const FVector& P : ClumpSpots(*Terrain))
    {
        EXPECT_GT(FVector::Dist2D(P, FVector(350, 350, 0)), 170.0);
        EXPECT_GT(FVector::Dist2D(P, FVector(1150, 350, 0)), 170.0) << "no grass left standing in the second pit";
    }
    const TArray<double> Grown = AllInstances(*Terrain);
    RebuildEveryCell(*Terrain);
    EXPECT_EQ(AllInstances(*Terrain), Grown);
}

// Bites one after another in the chunks of one cell: each regrowth keeps the copy of the
// chunks the bite left alone, and the grass is the one grown from a whole copy, with none in
// any pit.
TEST(ZorvSiteDecor, ACellBittenAgainRegrowsFromItsKeptCopyAsFromAWholeOne)
{
    FZorvTestSite Site;
    AZorvSiteTerrain* Terrain = OpenSite(Site);
    const FVector Pits[] = {FVector(350, 350, -60), FVector(1150, 350, -60), FVector(350, 1150, -60), FVector(1150, 1150, -60)};
    for (const FVector& Pit : Pits)
    {
        DigPit(*Terrain, Pit);
        Tick(Site);
        ASSERT_FALSE(Terrain->IsGrassBuildPending());
        for (const FVector& P : ClumpSpots(*Terrain))
        {
            for (const FVector& Dug : Pits)
            {
                if (&Dug <= &Pit)
                {
                    EXPECT_GT(FVector::Dist2D(P, Dug), 170.0) << "no grass in the pit at " << Dug.X << ", " << Dug.Y;
                }
            }
        }
        const TArray<double> Grown = AllInstances(*Terrain);
        RebuildEveryCell(*Terrain);
        EXPECT_EQ(AllInstances(*Terrain), Grown) << "after the pit at " << Pit.X << ", " << Pit.Y;
    }
}

// The grass level applies at once even while cells grow: a change clears the clumps there and
// then, and builds started at the old level never show.
TEST(ZorvSiteDecor, TheGrassLevelAppliesAtOnceWhileCellsGrow)
{
    FZorvTestSite Site;
    AZorvSiteTerrain* Terrain = OpenSite(Site);
    const TArray<FVector> Full = ClumpSpots(*Terrain);
    const int32 Scatter = Terrain->CountGroundScatter();
    ASSERT_EQ(Full.size(), size_t(3810));
    Terrain->SetGrassDensity(1.6f);
    EXPECT_EQ(Terrain->CountGrassClumps(), 0);
    Terrain->BuildPendingGrass();
    EXPECT_TRUE(Terrain->IsGrassBuildPending()) << "the cells at 1.6 grow on the workers";
    Terrain->SetGrassDensity(0.f);
    Tick(Site);
    EXPECT_EQ(Terrain->CountGrassClumps(), 0) << "no build of the old level shows";
    EXPECT_EQ(Terrain->CountGroundScatter(), Scatter);
    Terrain->SetGrassDensity(4.f);
    Tick(Site);
    EXPECT_EQ(ClumpSpots(*Terrain), Full);
}

// The grass and dressing of meshes a tick shows are built on the ticks after, which carry no
// meshes, colliders or edits of their own; once in, they are the grass the game thread grows.
TEST(ZorvSiteDecor, TheDecorOfMeshesATickShowsComesTheTickAfter)
{
    FZorvTestSite Site;
    AZorvSiteTerrain* Terrain = OpenSite(Site);
    ASSERT_FALSE(Terrain->IsGrassBuildPending());
    ASSERT_FALSE(Terrain->IsDressingBuildPending());
    const TArray<double> Before = AllInstances(*Terrain);
    FZorvOp Op = PitOp(FVector(350, 350, -60));
    Terrain->ApplyOpAuthority(Op);
    // The pit's meshes go in during the world's ticks, as the workers finish them, over one tick
    // or several: each tick that shows some leaves their decor waiting.
    bool bWaited = false;
    for (int32 Frame = 0; Frame < 600 && !bWaited; ++Frame)
    {
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
        bWaited = Terrain->IsDressingBuildPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(bWaited) << "the dressing waits for the tick after the meshes";
    EXPECT_FALSE(Terrain->GetPendingGrassCells().empty()) << "so do the grass cells";
    // The ticks after build it, a budget's worth each.
    for (int32 Frame = 0; Frame < 600 && (Terrain->HasPendingRemesh() || Terrain->IsDressingBuildPending() || !Terrain->GetPendingGrassCells().empty());
         ++Frame)
    {
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(Terrain->HasPendingRemesh());
    EXPECT_FALSE(Terrain->IsDressingBuildPending());
    EXPECT_TRUE(Terrain->GetPendingGrassCells().empty()) << "every cell is growing on the workers";
    Tick(Site);
    const TArray<double> Grown = AllInstances(*Terrain);
    EXPECT_NE(Grown, Before);
    RebuildEveryCell(*Terrain);
    EXPECT_EQ(AllInstances(*Terrain), Grown);
    for (const FVector& P : ClumpSpots(*Terrain))
    {
        EXPECT_GT(FVector::Dist2D(P, FVector(350, 350, 0)), 170.0) << "no grass left standing in the pit";
    }
}

// The backdrop's land, river and scenery are made on the workers while the game ticks on; the
// world's own ticks swap them in, the same as a backdrop waited for.
TEST(ZorvSiteDecor, TheBackdropIsSwappedInWhileTheGameTicks)
{
    FZorvTestSite Site;
    Site.GS->SiteGen = FZorvSiteGen::FromSeed(42);
    Site.World->BeginPlay();
    AZorvSiteTerrain* Terrain = PlaceSite(Site);
    AZorvBackdrop* Backdrop = nullptr;
    for (TActorIterator<AZorvBackdrop> It(Site.World); It; ++It)
    {
        Backdrop = *It;
    }
    ASSERT_NE(Backdrop, nullptr);
    ASSERT_NE(Backdrop->GetLand(), nullptr) << "the land's shape is there at once";
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Backdrop->IsBuildPending() && std::chrono::steady_clock::now() < Deadline)
    {
        Site.World->Tick(LEVELTICK_All, 1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(Backdrop->IsBuildPending());
    const FRenderMeshSection* Ring = Backdrop->Mesh->GetProcMeshSection(0);
    ASSERT_NE(Ring, nullptr);
    EXPECT_EQ(Ring->Positions.size(), size_t(Backdrop->Settings.AngularSegments * Backdrop->Settings.Rings));
    ASSERT_NE(Backdrop->Water->GetProcMeshSection(0), nullptr);
    // Every layer's pieces in the order made; counts the layers that have any.
    const auto HashLayers = [](const AZorvBackdrop& Of, int32& OutFilled) {
        uint32 Crc = 0;
        OutFilled = 0;
        for (const auto& Layer : Of.Extra)
        {
            TArray<FTransform> Instances;
            for (int32 I = 0; I < Layer->GetInstanceCount(); ++I)
            {
                Instances.push_back(Layer->GetInstanceWorldTransform(I));
            }
            OutFilled += Instances.empty() ? 0 : 1;
            Crc = ZorvBackdropScatter::HashInstances(Instances, Crc);
        }
        return Crc;
    };
    int32 Filled = 0;
    const uint32 Crc = HashLayers(*Backdrop, Filled);
    EXPECT_EQ(Filled, int32(Backdrop->Extra.size())) << "every scenery layer has its pieces";
    // The river stones, dry and wet, are drawn from coarser stand-ins from FarStoneFromCm at the
    // cheaper levels, as the pines, boulders and bushes are from theirs.
    int32 StoneStandIns = 0;
    for (const auto& Layer : Backdrop->Extra)
    {
        if (Layer->LodRenderMesh && Layer->LodDistanceCm == AZorvBackdrop::FarStoneFromCm)
        {
            ++StoneStandIns;
            EXPECT_LT(Layer->LodRenderMesh->NumTriangles() * 2, Layer->GetStaticMesh()->GetRenderMesh()->NumTriangles());
            EXPECT_GT(Layer->GetInstanceCount(), 0);
        }
    }
    EXPECT_EQ(StoneStandIns, 4) << "two stone meshes, each dry and wet";
    // The pines, bushes and river stones farther still take a second stand-in plainer than the
    // first: every pine mesh from DistantPineFromCm, both bushes and the four stone layers
    // from their own distance.
    int32 DistantPines = 0, DistantBushesAndStones = 0;
    for (const auto& Layer : Backdrop->Extra)
    {
        if (!Layer->FarLodRenderMesh)
        {
            continue;
        }
        ASSERT_TRUE(Layer->LodRenderMesh);
        EXPECT_GT(Layer->FarLodDistanceCm, Layer->LodDistanceCm);
        EXPECT_LE(Layer->FarLodRenderMesh->NumTriangles() * 5, Layer->LodRenderMesh->NumTriangles() * 3) << "at most three fifths";
        EXPECT_TRUE(Layer->FarLodRenderMesh->bClosed);
        DistantPines += Layer->FarLodDistanceCm == AZorvBackdrop::DistantPineFromCm ? 1 : 0;
        DistantBushesAndStones += Layer->FarLodDistanceCm == AZorvBackdrop::DistantStoneFromCm ? 1 : 0;
    }
    EXPECT_EQ(DistantPines, 3);
    EXPECT_EQ(DistantBushesAndStones, 2 + 4);

    // A second build waited for at once lays out the same scenery.
    AZorvBackdrop* Again = Cast<AZorvBackdrop>(Site.World->SpawnActor(AZorvBackdrop::StaticClass(), nullptr, FActorSpawnParameters()));
    ZorvBackdrop::Build(Again, *Terrain);
    Again->FinishBuild();
    EXPECT_FALSE(Again->IsBuildPending());
    ASSERT_EQ(Again->Extra.size(), Backdrop->Extra.size());
    EXPECT_EQ(HashLayers(*Again, Filled), Crc);

    // A backdrop of a process that draws nothing keeps the land's shape and collider only.
    AZorvBackdrop* Undrawn = Cast<AZorvBackdrop>(Site.World->SpawnActor(AZorvBackdrop::StaticClass(), nullptr, FActorSpawnParameters()));
    Undrawn->bKeepsDrawnParts = false;
    ZorvBackdrop::Build(Undrawn, *Terrain);
    Undrawn->FinishBuild();
    const FRenderMeshSection* Bare = Undrawn->Mesh->GetProcMeshSection(0);
    ASSERT_NE(Bare, nullptr);
    EXPECT_EQ(Bare->Positions.size(), Ring->Positions.size());
    EXPECT_EQ(Bare->Triangles, Ring->Triangles);
    EXPECT_TRUE(Bare->Normals.empty() && Bare->Colors.empty() && Bare->UV[0].empty());
    EXPECT_FALSE(Ring->Normals.empty());
    ASSERT_TRUE(Undrawn->Mesh->GetCookedCollision() != nullptr);
    ASSERT_TRUE(Backdrop->Mesh->GetCookedCollision() != nullptr);
    EXPECT_EQ(Undrawn->Mesh->GetCookedCollision()->GetNumTriangles(), Backdrop->Mesh->GetCookedCollision()->GetNumTriangles());
    const FRenderMeshSection* NoRiver = Undrawn->Water->GetProcMeshSection(0);
    EXPECT_TRUE(NoRiver == nullptr || NoRiver->Positions.empty());
    HashLayers(*Undrawn, Filled);
    EXPECT_EQ(Filled, 0);
}

// Reads the width and height from a PNG's header.
bool PngSize(const FString& Path, int32& Width, int32& Height)
{
    TArray<uint8> Bytes;
    if (!FImageUtils::ReadFileBytes(Path, Bytes) || Bytes.size() < 24)
    {
        return false;
    }
    auto Be = [&](size_t At) { return int32(Bytes[At]) << 24 | int32(Bytes[At + 1]) << 16 | int32(Bytes[At + 2]) << 8 | int32(Bytes[At + 3]); };
    Width = Be(16);
    Height = Be(20);
    return true;
}

TEST(ZorvStrataSection, PanelsAndPictureSize)
{
    FZorvTerrainConfig Config;
    Config.SiteMinVoxel = FIntVector(-256, -256, -384);
    Config.SiteMaxVoxel = FIntVector(256, 256, 64);
    int32 Width = 0, Height = 0;
    const TArray<FZorvStrataPanel> Panels = ZorvStrataSection::LayOutPanels(Config);
    ZorvStrataSection::ImageSize(Panels, Width, Height);
    EXPECT_EQ(Width, 1552);
    EXPECT_EQ(Height, 1224);
    EXPECT_EQ(Panels[0].Rows, 202);
    EXPECT_EQ(Panels[1].X0, 264);
    EXPECT_EQ(Panels[3].Y0, 344);
    // The site floor at 610 m: the overviews grow to 1230 rows.
    Config.SiteMinVoxel.Z = -2440;
    ZorvStrataSection::ImageSize(ZorvStrataSection::LayOutPanels(Config), Width, Height);
    EXPECT_EQ(Height, 1230);
}

TEST(ZorvStrataSection, PicturesForTwoSeeds)
{
    FScopedTempDir Temp;
    const FString Previous = FPaths::ProjectSavedDir();
    FPaths::SetProjectSavedDir(Temp.Get());
    {
        FZorvTestSite Site;
        Site.GS->SiteGen = FZorvSiteGen::FromSeed(42);
        Site.World->BeginPlay();
        AZorvSiteTerrain* Terrain = PlaceSite(Site);
        EXPECT_EQ(ZorvStrataSection::Render(nullptr, Terrain->SiteGen, "x.png"), "no site terrain");
        ZorvStrataSection::HandleCommand({"12", "abc", "0"}, Site.World);
        int32 ExpectedWidth = 0, ExpectedHeight = 0;
        ZorvStrataSection::ImageSize(ZorvStrataSection::LayOutPanels(Terrain->Config), ExpectedWidth, ExpectedHeight);
        for (const int32 Seed : {12, AZorvSiteTerrain::ParseSeedText("abc")})
        {
            const FString Path = ZorvStrataSection::PathForSeed(Seed);
            EXPECT_EQ(FPaths::GetPath(Path), FPaths::Combine(Temp.Get(), "StrataSections"));
            int32 Width = 0, Height = 0;
            ASSERT_TRUE(PngSize(Path, Width, Height)) << Path;
            EXPECT_EQ(Width, ExpectedWidth);
            EXPECT_EQ(Height, ExpectedHeight);
            EXPECT_GT(FFileManager::Get().FileSize(Path), 10000);
        }
        EXPECT_FALSE(FFileManager::Get().FileExists(ZorvStrataSection::PathForSeed(0)));
        // A picture that cannot be written still gives the summary, marked.
        const FString Blocker = Temp.Get() + "/blocker";
        ASSERT_TRUE(FImageUtils::WriteFileBytes(Blocker, {1, 2, 3}));
        const FString Summary = ZorvStrataSection::Render(Terrain, Terrain->SiteGen, Blocker + "/x.png");
        EXPECT_EQ(Summary.rfind(AZorvSiteTerrain::DescribeSiteGen(Terrain->SiteGen), 0), 0u);
        EXPECT_NE(Summary.find(" (PNG NOT SAVED): "), FString::npos);
    }
    FPaths::SetProjectSavedDir(Previous);
}
} // namespace
