// Finds in the ground, gas pockets and spilled material on a small site of the game's content.

#include "Engine/Core/RandomStream.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvContentEnums.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/FX/ZorvGasCloud.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Site/ZorvFinds.h"
#include "Zorvane/Site/ZorvGeology.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSupportBeam.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"
#include "ZorvTerrain/Public/ZorvGroundQueries.h"
#include "ZorvTerrain/ZorvWorkersHeld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
TEST(ZorvFinds, ChancesAndSizes)
{
    const struct
    {
        float Total, Factor, Chance;
    } Nodes[] = {{0.1f, 1.f, 0.35f}, {0.1f, 1.6f, 0.56f}, {1.0f, 1.f, 0.85f}, {1.0f, 1.6f, 0.92f}, {0.f, 1.6f, 0.f}};
    for (const auto& Case : Nodes)
    {
        EXPECT_NEAR(ZorvFinds::NodeChance(Case.Total, Case.Factor), Case.Chance, 1e-6f) << Case.Total << " x " << Case.Factor;
    }
    const struct
    {
        double Litres;
        float Expected, Chance;
    } Spills[] = {{1000.0, 1.f, 0.5f}, {4000.0, 1.f, 2.f}, {100.0, 0.03f, 0.0015f}, {0.0, 1.f, 0.f}};
    for (const auto& Case : Spills)
    {
        EXPECT_NEAR(ZorvFinds::SpillFindChance(Case.Litres, Case.Expected), Case.Chance, 1e-6f) << Case.Litres;
    }
    EXPECT_NEAR(ZorvFinds::InstanceScale(true, 1.f, 34.f), 0.5f, 1e-6f);
    EXPECT_EQ(ZorvFinds::InstanceScale(true, 1.f, 1.f), 4.f);
    EXPECT_NEAR(ZorvFinds::InstanceScale(false, 1.f, 100.f), 0.13f, 1e-6f);
    EXPECT_TRUE(ZorvFinds::IsHeld(-7));
    EXPECT_FALSE(ZorvFinds::IsHeld(-8));
}

TEST(ZorvFinds, PickWalksTheDropsWithAResource)
{
    UZorvResourceDef* A = NewObject<UZorvResourceDef>();
    UZorvResourceDef* B = NewObject<UZorvResourceDef>();
    const TArray<FZorvDropEntry> Drops = {{A, 0.03f}, {nullptr, 5.f}, {B, 0.01f}};
    const float Total = ZorvFinds::TotalPerCubicMetre(Drops);
    EXPECT_NEAR(Total, 0.04f, 1e-7f);
    EXPECT_EQ(ZorvFinds::PickDrop(Drops, Total, 0.f), 0);
    EXPECT_EQ(ZorvFinds::PickDrop(Drops, Total, 0.74f), 0);
    EXPECT_EQ(ZorvFinds::PickDrop(Drops, Total, 0.76f), 2);
    EXPECT_EQ(ZorvFinds::PickDrop(Drops, Total, 0.9999f), 2);
    EXPECT_EQ(ZorvFinds::PickDrop({{nullptr, 1.f}}, 0.f, 0.5f), -1);
    // The drops resolved for the workers' rolls walk the same way, a destroyed resource counting
    // as none.
    TArray<FZorvDropEntry> Gone = Drops;
    UZorvResourceDef* C = NewObject<UZorvResourceDef>();
    Gone.push_back({C, 0.02f});
    C->MarkAsGarbage();
    const TArray<FZorvResolvedDrop> Resolved = ZorvFinds::Resolve(Gone);
    ASSERT_EQ(Resolved.size(), size_t(4));
    EXPECT_EQ(Resolved[0].Resource, A);
    EXPECT_EQ(Resolved[1].Resource, nullptr);
    EXPECT_EQ(Resolved[3].Resource, nullptr);
    EXPECT_NEAR(ZorvFinds::TotalPerCubicMetre(Resolved), 0.04f, 1e-7f);
    EXPECT_EQ(ZorvFinds::PickResolvedDrop(Resolved, Total, 0.74f), 0);
    EXPECT_EQ(ZorvFinds::PickResolvedDrop(Resolved, Total, 0.76f), 2);
    EXPECT_EQ(ZorvFinds::PickResolvedDrop(Resolved, Total, 0.9999f), 2);
}

// The ground's height under a point: a line down from 50 m above it onto the terrain.
double GroundUnder(UWorld* World, const FVector& At)
{
    FHitResult Hit;
    const bool bHit = World->LineTraceSingleByChannel(Hit, At + FVector(0, 0, 5000), At - FVector(0, 0, 5000), ECC_WorldStatic);
    EXPECT_TRUE(bHit) << "no ground under " << At.X << " " << At.Y;
    return bHit ? Hit.ImpactPoint.Z : 0.0;
}

class ZorvSiteFindsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Registry = NewObject<UZorvContentRegistry>();
        Registry->EnsureLoaded();
        ASSERT_FALSE(Registry->GeoMaterials.empty());
        World = UWorld::CreateWorld(nullptr, FName("L_SiteFinds"), NM_Standalone);
        World->BeginPlay();
    }
    void TearDown() override
    {
        World->EndWorld(EEndPlayReason::Quit, true);
        Registry->MarkAsGarbage();
        FObjectTable::Get().PurgeGarbage();
    }

    // Blasts a hall 14 m across and 3 m high, its floor 9 m down, and lets it settle; returns
    // the site's surface height.
    double DigHall(AZorvSiteTerrain* Terrain)
    {
        const double Surface = Terrain->Config.SurfaceBaseZ;
        FZorvOp Hall;
        Hall.Shape = EZorvOpShape::Box;
        Hall.Center = FVector(0, 0, Surface - 750.0);
        Hall.HalfExtents = FVector(700, 700, 150);
        Hall.Strength = 254.f;
        Hall.Power = 1000.f;
        Hall.Tier = 99;
        Hall.ToolClass = static_cast<uint8>(EZorvToolClass::Explosive);
        Terrain->ApplyOpAuthority(Hall);
        for (int32 Frame = 0; Frame < 10; ++Frame)
        {
            World->Tick(LEVELTICK_All, 1.f / 30.f);
        }
        // The checks trace the hall's new walls: its ground is in, whatever else the workers
        // are still doing for the new site.
        Terrain->FinishPendingRemesh();
        return Surface;
    }
    // The warning is a roll (35 % for the hall's span): rolls the stability check at At up to
    // 200 times until a warning comes; whether one came.
    static bool RollForWarning(AZorvSiteTerrain* Terrain, const FVector& At)
    {
        const double Before = Terrain->LastRockfallTime;
        for (int32 Try = 0; Try < 200 && Terrain->LastRockfallTime == Before; ++Try)
        {
            Terrain->CheckStability(At);
        }
        return Terrain->LastRockfallTime != Before;
    }
    /// A site with DigHall's hall whose floor point has rolled for its first warning.
    struct FWarnedHall
    {
        AZorvSiteTerrain* Terrain = nullptr;
        double Surface = 0.0;
        FVector Floor;
        bool bWarned = false;
    };
    FWarnedHall WarnInAHall()
    {
        FWarnedHall Hall;
        Hall.Terrain = PlaceTerrain(42, 0);
        Hall.Surface = DigHall(Hall.Terrain);
        Hall.Floor = FVector(0, 0, Hall.Surface - 880.0);
        Hall.bWarned = RollForWarning(Hall.Terrain, Hall.Floor);
        return Hall;
    }
    AZorvSiteTerrain* PlaceTerrain(int32 Seed, int32 Candidates = 36)
    {
        FActorSpawnParameters Params;
        Params.bDeferConstruction = true;
        AZorvSiteTerrain* Terrain = Cast<AZorvSiteTerrain>(World->SpawnActor(AZorvSiteTerrain::StaticClass(), nullptr, Params));
        Terrain->ContentRegistry = Registry;
        Terrain->Config.Seed = Seed;
        Terrain->Config.SiteMinVoxel = FIntVector(-64, -64, -400);
        Terrain->Config.SiteMaxVoxel = FIntVector(64, 64, 32);
        Terrain->Config.BorderChunks = 0;
        Terrain->NodeCandidatesPerChunk = Candidates;
        Terrain->FinishSpawning(FTransform::Identity);
        return Terrain;
    }

    /// A seed-42 site streamed in, with a closed round cave of Radius blasted 6 m under the
    /// ground at (300, 300) and its colliders in; gives the ground's height there.
    double SiteWithCave(AZorvSiteTerrain*& OutTerrain, float Radius)
    {
        OutTerrain = PlaceTerrain(42, 0);
        OutTerrain->FinishStreaming();
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        OutTerrain->FinishPendingColliders();
        const double Surface = GroundUnder(World, FVector(300, 300, 0));
        FZorvOp Cave = AZorvSiteTerrain::MakeBlastCut(FVector(300, 300, Surface - 600.0), Radius);
        OutTerrain->ApplyOpAuthority(Cave);
        OutTerrain->FinishPendingRemesh();
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        OutTerrain->FinishPendingColliders();
        return Surface;
    }

    /// A sphere dug out by a tool that cuts anything.
    static FZorvOpResult DigSphere(AZorvSiteTerrain* Terrain, const FVector& At, float Radius)
    {
        FZorvOp Op;
        Op.Center = At;
        Op.Radius = Radius;
        Op.Strength = 254.f;
        Op.Power = 1000.f;
        Op.Tier = 99;
        return Terrain->ApplyOpAuthority(Op);
    }

    template <typename T> int32 Count() const
    {
        int32 N = 0;
        for (T* Actor : TActorRange<T>(World))
        {
            N += IsValid(Actor) ? 1 : 0;
        }
        return N;
    }

    UZorvContentRegistry* Registry = nullptr;
    UWorld* World = nullptr;
};

TEST_F(ZorvSiteFindsTest, NodesArePlacedOncePerChunkAndFollowTheSeed)
{
    AZorvSiteTerrain* A = PlaceTerrain(42);
    AZorvSiteTerrain* B = PlaceTerrain(42);
    ASSERT_TRUE(A->VoxelWorld && B->VoxelWorld);
    ASSERT_GT(A->CountNodesInGround(), 0);
    EXPECT_EQ(A->CountNodesInGround(), B->CountNodesInGround());
    for (const auto& [Chunk, Nodes] : A->NodeChunks)
    {
        const auto Other = B->NodeChunks.find(Chunk);
        ASSERT_NE(Other, B->NodeChunks.end());
        ASSERT_EQ(Nodes.size(), Other->second.size());
        for (size_t I = 0; I < Nodes.size(); ++I)
        {
            EXPECT_EQ(Nodes[I].Position, Other->second[I].Position);
            EXPECT_EQ(Nodes[I].Resource, Other->second[I].Resource);
        }
        // A second meshing keeps what the first placed.
        const size_t Before = Nodes.size();
        A->PlaceChunkNodes(Chunk);
        EXPECT_EQ(A->NodeChunks.at(Chunk).size(), Before);
    }
    AZorvSiteTerrain* None = PlaceTerrain(42, 0);
    ASSERT_FALSE(None->NodeChunks.empty());
    EXPECT_EQ(None->CountNodesInGround(), 0);
}

// The site's finds are rolled on the workers from the moment its layout is known; every chunk
// gets exactly what its own roll gives it when placed alone.
TEST_F(ZorvSiteFindsTest, TheEarlyRollsGiveEveryChunkTheFindsOfItsOwnRoll)
{
    AZorvSiteTerrain* Early = PlaceTerrain(42);
    AZorvSiteTerrain* Alone = PlaceTerrain(42);
    ASSERT_TRUE(Early->VoxelWorld && Alone->VoxelWorld);
    EXPECT_TRUE(Early->WereFindsRolledEarly());
    ASSERT_GT(Early->CountNodesInGround(), 100);
    size_t Chunks = 0;
    for (const auto& [Chunk, Nodes] : Early->NodeChunks)
    {
        Alone->NodeChunks.erase(Chunk);
        Alone->PlaceChunkNodes(Chunk);
        const TArray<FZorvResourceNode>& Own = Alone->NodeChunks.at(Chunk);
        ASSERT_EQ(Nodes.size(), Own.size()) << Chunk.X << " " << Chunk.Y << " " << Chunk.Z;
        for (size_t I = 0; I < Nodes.size(); ++I)
        {
            EXPECT_EQ(Nodes[I].Position, Own[I].Position);
            EXPECT_EQ(Nodes[I].Rotation, Own[I].Rotation);
            EXPECT_EQ(Nodes[I].Scale, Own[I].Scale);
            EXPECT_EQ(Nodes[I].Size, Own[I].Size);
            EXPECT_EQ(Nodes[I].Resource, Own[I].Resource);
            EXPECT_TRUE(Nodes[I].bInGround);
        }
        ++Chunks;
    }
    EXPECT_EQ(Chunks, Early->NodeChunks.size());
}

TEST_F(ZorvSiteFindsTest, TheNearestNodeAndItsExposure)
{
    AZorvSiteTerrain* Terrain = PlaceTerrain(7, 0);
    UZorvResourceDef* Gear = Registry->GeoMaterials[0]->Drops.empty() ? nullptr : Registry->GeoMaterials[0]->Drops[0].Resource.Get();
    ASSERT_NE(Gear, nullptr);
    // A node deep in solid ground near a chunk's corner, found across the chunk boundary.
    FZorvResourceNode Node;
    Node.Position = FVector(800, 800, -2400);
    Node.Resource = Gear;
    Terrain->NodeChunks[FIntVector(1, 1, -3)].push_back(Node);
    FVector At;
    bool bExposed = true;
    const struct
    {
        FVector Point;
        bool bFound;
    } Cases[] = {{FVector(741, 800, -2400), true}, {FVector(740, 800, -2400), false}, {FVector(800, 800, -2341), true}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Terrain->FindNearestNode(Case.Point, 60.f, At, bExposed) != nullptr, Case.bFound) << Case.Point.X << " " << Case.Point.Z;
    }
    EXPECT_EQ(At, Node.Position);
    EXPECT_FALSE(bExposed);
    TArray<TPair<UZorvResourceDef*, FVector>> Near;
    Terrain->GatherNodesNear(FVector(740, 800, -2400), 60.f, Near);
    EXPECT_EQ(Near.size(), 1u);
    // Two chunks away is never visited by the nearest-node query.
    EXPECT_EQ(Terrain->FindNearestNode(FVector(800, 800, -2400 + 1700), 2000.f, At, bExposed), nullptr);
    // A hole beside it exposes it; prying frees it and throws it out as an item.
    FZorvOp Dig;
    Dig.Center = FVector(800, 800, -2340);
    Dig.Radius = 30.f;
    Dig.Strength = 254.f;
    Dig.Power = 1000.f;
    Dig.Tier = 99;
    Terrain->ApplyOpAuthority(Dig);
    ASSERT_NE(Terrain->FindNearestNode(Node.Position, 60.f, At, bExposed), nullptr);
    EXPECT_TRUE(bExposed);
    EXPECT_EQ(Count<AZorvItemActor>(), 0);
    EXPECT_TRUE(Terrain->PryNodeOut(Node.Position));
    EXPECT_EQ(Count<AZorvItemActor>(), 1);
    EXPECT_EQ(Terrain->CountNodesInGround(), 0);
    EXPECT_FALSE(Terrain->PryNodeOut(Node.Position));
}

TEST_F(ZorvSiteFindsTest, GasPocketsFollowTheSeedAndReleaseOnce)
{
    AZorvSiteTerrain* A = PlaceTerrain(42, 0);
    AZorvSiteTerrain* B = PlaceTerrain(42, 0);
    ASSERT_FALSE(A->GasPockets.empty());
    ASSERT_EQ(A->GasPockets.size(), B->GasPockets.size());
    for (const auto& [Chunk, Pocket] : A->GasPockets)
    {
        EXPECT_EQ(B->GasPockets.at(Chunk).Position, Pocket.Position);
        EXPECT_EQ(B->GasPockets.at(Chunk).RadiusCm, Pocket.RadiusCm);
        EXPECT_GE(Pocket.RadiusCm, 90.f);
        EXPECT_LT(Pocket.RadiusCm, 160.f);
        EXPECT_LE(Pocket.Position.Z, -2500.0);
    }
    const FZorvGasPocket Target = A->GasPockets.begin()->second;
    TArray<FVector> Pockets;
    A->GatherGasPocketsNear(Target.Position, 1.f, Pockets);
    EXPECT_EQ(Pockets.size(), 1u);
    FZorvOp Op;
    Op.Center = Target.Position + FVector(Target.RadiusCm + 20.f, 0, 0);
    Op.Radius = 25.f;
    A->CheckGasPockets(Op);
    EXPECT_EQ(Count<AZorvGasCloud>(), 1);
    A->CheckGasPockets(Op);
    EXPECT_EQ(Count<AZorvGasCloud>(), 1);
    Pockets.clear();
    A->GatherGasPocketsNear(Target.Position, 1.f, Pockets);
    EXPECT_TRUE(Pockets.empty());
}

// Pockets that join the map after an edit has looked (a chunk rolled later) are reached by the
// next edit like the others; every unreleased pocket an edit reaches is released, in the map's
// order, once; a pocket born released stays quiet.
TEST_F(ZorvSiteFindsTest, AnEditReleasesEveryPocketItReachesInTheMapsOrder)
{
    AZorvSiteTerrain* A = PlaceTerrain(42, 0);
    ASSERT_FALSE(A->GasPockets.empty());
    FZorvOp Far;
    Far.Center = FVector(0, 0, 900000);
    Far.Radius = 25.f;
    A->CheckGasPockets(Far);
    ASSERT_EQ(Count<AZorvGasCloud>(), 0);
    const FVector Spot(123450, 67800, -90000);
    const FIntVector Keys[4] = {FIntVector(900, 900, 900), FIntVector(901, 900, 900), FIntVector(902, 900, 900), FIntVector(903, 900, 900)};
    for (int32 I = 0; I < 4; ++I)
    {
        FZorvGasPocket Pocket;
        Pocket.Position = Spot + FVector(40.0 * I, 0, 0);
        Pocket.RadiusCm = 100.f;
        // The third was open ground when it was placed; the fourth lies beyond the edit's reach.
        Pocket.bBreached = I == 2;
        Pocket.Position += I == 3 ? FVector(0, 400, 0) : FVector::ZeroVector;
        A->GasPockets[Keys[I]] = Pocket;
    }
    FZorvOp Op;
    Op.Center = Spot + FVector(40, 0, 0);
    Op.Radius = 25.f;
    A->CheckGasPockets(Op);
    TArray<FVector> Expected;
    for (const auto& [Chunk, Pocket] : A->GasPockets)
    {
        if (Chunk == Keys[0] || Chunk == Keys[1])
        {
            Expected.push_back(A->GetActorTransform().TransformPosition(Pocket.Position));
        }
    }
    TArray<FVector> Clouds;
    for (AZorvGasCloud* Cloud : TActorRange<AZorvGasCloud>(World))
    {
        Clouds.push_back(Cloud->GetActorLocation());
    }
    EXPECT_EQ(Clouds, Expected);
    EXPECT_TRUE(A->GasPockets.at(Keys[0]).bBreached);
    EXPECT_TRUE(A->GasPockets.at(Keys[1]).bBreached);
    EXPECT_FALSE(A->GasPockets.at(Keys[3]).bBreached);
    A->CheckGasPockets(Op);
    EXPECT_EQ(Count<AZorvGasCloud>(), 2);
    // The one left is reached from its own side.
    Op.Center = Spot + FVector(120, 400, 0);
    A->CheckGasPockets(Op);
    EXPECT_EQ(Count<AZorvGasCloud>(), 3);
    EXPECT_TRUE(A->GasPockets.at(Keys[3]).bBreached);
}

TEST_F(ZorvSiteFindsTest, DeepRockRollsItsFindsAndPocketsBeforeAnyDigOpensIt)
{
    AZorvSiteTerrain* Terrain = PlaceTerrain(42);
    // Every chunk of the site has rolled, down to its floor, though only those near the surface
    // have a mesh.
    FIntVector Lo;
    FIntVector Hi;
    ZorvGroundQueries::GetSiteChunkRange(*Terrain->VoxelWorld, Lo, Hi);
    for (int32 Z = Lo.Z; Z <= Hi.Z; ++Z)
        for (int32 Y = Lo.Y; Y <= Hi.Y; ++Y)
            for (int32 X = Lo.X; X <= Hi.X; ++X)
            {
                EXPECT_EQ(Terrain->NodeChunks.count(FIntVector(X, Y, Z)), 1u) << X << " " << Y << " " << Z;
            }
    EXPECT_LT(Terrain->GetNumChunkComponents(), int32(Terrain->NodeChunks.size()) / 2);
    const FZorvGasPocket* Pocket = nullptr;
    FIntVector PocketChunk;
    for (const auto& [Chunk, Candidate] : Terrain->GasPockets)
    {
        EXPECT_FALSE(Candidate.bBreached);
        if (!Terrain->FindChunkComponent(Chunk))
        {
            Pocket = &Candidate;
            PocketChunk = Chunk;
        }
    }
    ASSERT_NE(Pocket, nullptr) << "no pocket in unmeshed rock";
    int32 InRock = 0;
    for (const FZorvResourceNode& Node : Terrain->NodeChunks.at(PocketChunk))
    {
        InRock += Node.bInGround ? 1 : 0;
    }
    EXPECT_GT(InRock, 0) << "the pocket's chunk holds finds before anyone digs there";

    // The first dig into that rock releases the pocket, and the finds it opened fall out.
    FZorvOp Dig = AZorvSiteTerrain::MakeBlastCut(Pocket->Position, 120.f);
    Terrain->ApplyOpAuthority(Dig);
    Terrain->FinishPendingRemesh();
    EXPECT_NE(Terrain->FindChunkComponent(PocketChunk), nullptr);
    EXPECT_EQ(Count<AZorvGasCloud>(), 1);
    for (const auto& [Chunk, Nodes] : Terrain->NodeChunks)
    {
        for (const FZorvResourceNode& Node : Nodes)
        {
            int8 Density = 0;
            uint8 Material = 0;
            Terrain->VoxelWorld->GetVoxel(int32(std::lround(Node.Position.X / 25.0)), int32(std::lround(Node.Position.Y / 25.0)),
                                          int32(std::lround(Node.Position.Z / 25.0)), Density, Material);
            EXPECT_TRUE(!Node.bInGround || ZorvFinds::IsHeld(Density)) << "a find hangs in the air in chunk " << Chunk.Z;
        }
    }
}

TEST_F(ZorvSiteFindsTest, APocketDugOutBeforeASaveStaysReleasedAfterTheLoad)
{
    AZorvSiteTerrain* Saved = PlaceTerrain(42, 0);
    ASSERT_FALSE(Saved->GasPockets.empty());
    const auto [Chunk, Pocket] = *Saved->GasPockets.begin();
    FZorvOp DigOut = AZorvSiteTerrain::MakeBlastCut(Pocket.Position, 60.f);
    Saved->ApplyOpAuthority(DigOut);
    ASSERT_EQ(Count<AZorvGasCloud>(), 1);
    TArray<uint8> Blob;
    ASSERT_TRUE(Saved->SaveTerrainBlob(Blob));

    AZorvSiteTerrain* Loaded = PlaceTerrain(42, 0);
    ASSERT_FALSE(Loaded->GasPockets.at(Chunk).bBreached);
    ASSERT_TRUE(Loaded->LoadTerrainBlob(Blob));
    EXPECT_TRUE(Loaded->GasPockets.at(Chunk).bBreached);
    EXPECT_EQ(Loaded->GasPockets.size(), Saved->GasPockets.size());
    FZorvOp DigAgain = AZorvSiteTerrain::MakeBlastCut(Pocket.Position, 80.f);
    Loaded->ApplyOpAuthority(DigAgain);
    EXPECT_EQ(Count<AZorvGasCloud>(), 1) << "released again after the load";
}

TEST_F(ZorvSiteFindsTest, AWideUnsupportedSpanWarnsAndItsRoofFallsLater)
{
    const FWarnedHall Hall = WarnInAHall();
    AZorvSiteTerrain* Terrain = Hall.Terrain;
    const double Surface = Hall.Surface;
    const FVector Floor = Hall.Floor;
    ASSERT_TRUE(Hall.bWarned) << "no warning";
    // A quiet spell holds further warnings back.
    const double WarnedAt = Terrain->LastRockfallTime;
    Terrain->CheckStability(Floor);
    EXPECT_EQ(Terrain->LastRockfallTime, WarnedAt);
    const FVector RoofAbove(0, 0, Surface - 600.0 + 40.0);
    EXPECT_TRUE(Terrain->IsSolidAt(RoofAbove));
    EXPECT_EQ(Count<AZorvPileActor>(), 0);
    for (int32 Frame = 0; Frame < 90; ++Frame)
    {
        World->Tick(LEVELTICK_All, 1.f / 30.f);
    }
    EXPECT_TRUE(Terrain->IsSolidAt(RoofAbove)) << "not before 3.5 s";
    for (int32 Frame = 0; Frame < 30; ++Frame)
    {
        World->Tick(LEVELTICK_All, 1.f / 30.f);
    }
    EXPECT_FALSE(Terrain->IsSolidAt(RoofAbove));
    EXPECT_GT(Count<AZorvPileActor>(), 0);
}

TEST_F(ZorvSiteFindsTest, ATimberPropUnderTheRoofHoldsTheSpan)
{
    AZorvSiteTerrain* Terrain = PlaceTerrain(42, 0);
    const double Surface = DigHall(Terrain);
    const FVector Floor(0, 0, Surface - 880.0);
    // A prop 3 m to one side: its 4 m reach covers the roof over the floor point.
    World->SpawnActor<AZorvSupportBeam>(nullptr, Floor + FVector(300, 0, 0), FRotator());
    for (int32 Try = 0; Try < 200; ++Try)
    {
        Terrain->CheckStability(Floor);
    }
    EXPECT_LT(Terrain->LastRockfallTime, 0.0) << "a supported roof never warns";
}

TEST_F(ZorvSiteFindsTest, SpilledLitresAllGoIntoPiles)
{
    FZorvOpResult Result;
    double Expected = 0.0;
    const double Litres[] = {37.5, 410.25, 1.0};
    for (int32 I = 0; I < 3; ++I)
    {
        const UZorvGeoMaterial* Geo = Registry->GeoMaterials[size_t(I)].Get();
        ASSERT_NE(Geo->BulkResource, nullptr);
        Result.LitresByMaterial.Add(uint8(I + 1), Litres[I]);
        Expected += Litres[I] * Geo->SwellFactor;
    }
    ZorvGeology::SpillDugMaterial(World, Registry, Result, FVector(0, 0, 100), false, true);
    double Sum = 0.0;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(World))
    {
        Sum += Pile->Litres;
    }
    EXPECT_NEAR(Sum, Expected, 1e-3);
    EXPECT_EQ(Count<AZorvItemActor>(), 0);
    // Neither flag: nothing at all.
    const int32 Piles = Count<AZorvPileActor>();
    ZorvGeology::SpillDugMaterial(World, Registry, Result, FVector(0, 0, 100), false, false);
    EXPECT_EQ(Count<AZorvPileActor>(), Piles);
}

TEST_F(ZorvSiteFindsTest, AClientNeverSpills)
{
    UWorld* Client = UWorld::CreateWorld(nullptr, FName("L_SiteFindsClient"), NM_Client);
    Client->BeginPlay();
    FZorvOpResult Result;
    Result.LitresByMaterial.Add(1, 500.0);
    ZorvGeology::SpillDugMaterial(Client, Registry, Result, FVector(0, 0, 100), true, true);
    int32 Spawned = 0;
    for (AActor* Actor : TActorRange<AActor>(Client))
    {
        Spawned += Cast<AZorvPileActor>(Actor) || Cast<AZorvItemActor>(Actor) ? 1 : 0;
    }
    EXPECT_EQ(Spawned, 0);
    Client->EndWorld(EEndPlayReason::Quit, true);
}
// A draw of the seeded stream as the 23-bit value its fraction is made of: the tables below
// hold the draws worked out by hand for seed 42 (stream seed = low 31 bits of the Jenkins mix
// of the chunk's CRC-32/BZIP2 key and the seed's salt), so a changed salt, order or count of
// draws changes the ground they place.
float Draw(uint32 Bits) { return static_cast<float>(Bits) / 8388608.f; }

TEST_F(ZorvSiteFindsTest, NodeCandidatesFollowTheirTwelvePinnedDraws)
{
    const struct
    {
        FIntVector Chunk;
        uint32 Draws[5][12];
    } Chunks[] = {
        {FIntVector(0, 0, -8),
         {{6366913, 2519638, 4982391, 8042683, 870292, 3037117, 8387370, 2065753, 1843060, 206953, 3721376, 1215413},
          {422691, 4171908, 308105, 2739369, 7919556, 4866071, 3829242, 4156910, 2032856, 3470605, 4184418, 6284320},
          {5932610, 5784881, 75925, 8125623, 4640323, 7528491, 6971845, 1624079, 5023613, 7881094, 1392770, 5727072},
          {6751987, 1583787, 4028353, 959173, 1785350, 6880486, 7164881, 1088312, 429176, 8319840, 3456102, 1445011},
          {4395628, 1719586, 1873553, 2730895, 4596323, 7730968, 6850245, 5065672, 3797824, 2229770, 1643219, 7530934}}},
        {FIntVector(-1, 1, -10),
         {{2462620, 7458012, 6448543, 71288, 6590174, 8176479, 5055457, 5838022, 4774319, 5078519, 2300891, 5797284},
          {7184920, 4172981, 4131143, 2227863, 4379652, 4312844, 7214782, 5564798, 1962814, 3823053, 6809532, 980637},
          {7329134, 992554, 6587033, 1957526, 4799519, 95926, 2759312, 140393, 3690171, 7347042, 5028283, 4540282},
          {6878347, 7478657, 3787540, 349579, 5377723, 1819332, 623733, 7855293, 1675859, 2092605, 7352471, 408978},
          {3768895, 6283870, 612630, 351468, 5228871, 5989115, 1495146, 6993422, 6485014, 5453635, 2989039, 4246682}}},
        {FIntVector(1, -2, -1),
         {{6581412, 1345785, 4075232, 6830080, 3681118, 8212193, 5862365, 7001908, 935392, 4063888, 7478917, 7832729},
          {6528972, 5721232, 1063788, 4858471, 5371682, 8162123, 2293379, 6764985, 2692678, 1256715, 4613404, 951433},
          {5072378, 977401, 4405226, 4413361, 1957727, 5561889, 8088830, 4517098, 220663, 3113835, 5564875, 3181776},
          {2838948, 4033442, 1352994, 6789339, 5230761, 2464368, 8137013, 3372390, 5179816, 3727199, 5993879, 86956},
          {3413409, 954329, 2703673, 7330757, 3353080, 147752, 1285230, 4765356, 8071791, 6234742, 5960423, 6289466}}},
    };
    AZorvSiteTerrain* Terrain = PlaceTerrain(42, 5);
    const FZorvVoxelWorld& Ground = *Terrain->VoxelWorld;
    // Very lucky ground (factor 4): every candidate on ground with drops has the 0.92 chance, so
    // the chance roll and the pick roll both show in what is placed.
    Terrain->FindsFactor = 4.f;
    int32 Placed = 0;
    int32 Skipped = 0;
    for (const auto& Row : Chunks)
    {
        Terrain->NodeChunks.erase(Row.Chunk);
        Terrain->PlaceChunkNodes(Row.Chunk);
        const TArray<FZorvResourceNode>& Nodes = Terrain->NodeChunks.at(Row.Chunk);
        size_t Next = 0;
        for (const auto& D : Row.Draws)
        {
            const int32 X = Row.Chunk.X * 32 + int32(32.f * Draw(D[0]));
            const int32 Y = Row.Chunk.Y * 32 + int32(32.f * Draw(D[1]));
            const int32 Z = Row.Chunk.Z * 32 + int32(32.f * Draw(D[2]));
            int8 Density = 0;
            uint8 Material = 0;
            ZorvGroundQueries::SampleGeneratedVoxel(Ground, X, Y, Z, Density, Material);
            const UZorvGeoMaterial* Geo = Registry->GeoMaterialAt(Material);
            float Total = 0.f;
            for (const FZorvDropEntry& Drop : Geo ? Geo->Drops : TArray<FZorvDropEntry>())
            {
                Total += Drop.Resource ? Drop.ExpectedPerCubicMetre : 0.f;
            }
            const float Chance = std::min(4.f * Total * 3.5f, 0.92f);
            if (!ZorvGroundQueries::IsInsideClaim(Ground, X, Y, Z) || Density < 40 || !(Total > 0.f) || Draw(D[3]) > Chance)
            {
                ++Skipped;
                continue;
            }
            // The pick walks the drops that name a resource by their share of the total.
            float Left = Total * Draw(D[4]);
            UZorvResourceDef* Pick = nullptr;
            for (const FZorvDropEntry& Drop : Geo->Drops)
            {
                if (Drop.Resource)
                {
                    Pick = Drop.Resource.Get();
                    Left -= Drop.ExpectedPerCubicMetre;
                    if (!(Left > 0.f))
                    {
                        break;
                    }
                }
            }
            ASSERT_LT(Next, Nodes.size()) << "chunk z " << Row.Chunk.Z << " lacks a node at voxel " << X << " " << Y << " " << Z;
            const FZorvResourceNode& Node = Nodes[Next++];
            const double JitterZ = -0.4f + 0.8f * Draw(D[5]);
            const double JitterY = -0.4f + 0.8f * Draw(D[6]);
            const double JitterX = -0.4f + 0.8f * Draw(D[7]);
            EXPECT_NEAR(Node.Position.X, (X + JitterX) * 25.0, 1e-3) << "chunk z " << Row.Chunk.Z;
            EXPECT_NEAR(Node.Position.Y, (Y + JitterY) * 25.0, 1e-3);
            EXPECT_NEAR(Node.Position.Z, (Z + JitterZ) * 25.0, 1e-3);
            EXPECT_NEAR(Node.Rotation.Roll, -180.0 + 360.0 * Draw(D[8]), 1e-3);
            EXPECT_NEAR(Node.Rotation.Yaw, -180.0 + 360.0 * Draw(D[9]), 1e-3);
            EXPECT_NEAR(Node.Rotation.Pitch, -180.0 + 360.0 * Draw(D[10]), 1e-3);
            EXPECT_NEAR(Node.Scale, (0.8 + 0.45 * Draw(D[11])) * 2.2, 1e-4);
            EXPECT_EQ(Node.Resource, Pick);
            ++Placed;
        }
        EXPECT_EQ(Next, Nodes.size()) << "chunk z " << Row.Chunk.Z << " holds a node its draws do not give";
    }
    // The table must show both outcomes to mean anything.
    EXPECT_GE(Placed, 6);
    EXPECT_GE(Skipped, 2);
}

TEST_F(ZorvSiteFindsTest, GasPocketsFollowTheirPinnedDraws)
{
    // The five draws of each chunk's pocket stream; the first decides whether there may be a
    // pocket at all (at most 0.08), the next three its voxel and the last its radius. Every
    // chunk here lies in deep solid rock, so the first draw alone decides.
    const struct
    {
        FIntVector Chunk;
        uint32 Draws[5];
    } Chunks[] = {
        {FIntVector(-2, -2, -12), {471461, 7630876, 2937309, 5502709, 8040920}},
        {FIntVector(-2, -1, -12), {295662, 6341115, 7591479, 6624099, 7830124}},
        {FIntVector(1, -1, -11), {282341, 8013021, 3195842, 6339140, 6005506}},
        {FIntVector(-2, 0, -11), {69808, 5805466, 5073691, 2744838, 6439615}},
        {FIntVector(1, -1, -9), {85722, 910908, 4824410, 2029875, 5124047}},
        {FIntVector(-1, -1, -6), {621774, 1960968, 7906870, 3368752, 3237382}},
        {FIntVector(0, -1, -11), {908513, 3571896, 4562416, 870036, 2275151}},
        {FIntVector(1, 1, -12), {1018013, 3835040, 916596, 13728, 5750571}},
        {FIntVector(-1, -2, -12), {2065032, 2379604, 4367557, 4240242, 5567666}},
        {FIntVector(1, -2, -12), {2602348, 7788814, 3883752, 3337528, 5484828}},
        {FIntVector(-1, -1, -11), {2828732, 7990484, 7604473, 6993452, 701029}},
        {FIntVector(0, 0, -9), {3331271, 7434351, 4903031, 7421256, 6359517}},
    };
    AZorvSiteTerrain* Terrain = PlaceTerrain(42, 0);
    const FZorvVoxelWorld& Ground = *Terrain->VoxelWorld;
    int32 With = 0;
    int32 Without = 0;
    for (const auto& Row : Chunks)
    {
        const int32 X = Row.Chunk.X * 32 + 4 + int32(std::floor(24.f * Draw(Row.Draws[1])));
        const int32 Y = Row.Chunk.Y * 32 + 4 + int32(std::floor(24.f * Draw(Row.Draws[2])));
        const int32 Z = Row.Chunk.Z * 32 + 4 + int32(std::floor(24.f * Draw(Row.Draws[3])));
        int8 Density = 0;
        uint8 Material = 0;
        ZorvGroundQueries::SampleGeneratedVoxel(Ground, X, Y, Z, Density, Material);
        ASSERT_TRUE(ZorvGroundQueries::IsInsideClaim(Ground, X, Y, Z) && Density >= 40 &&
                    ZorvGroundQueries::GetSurfaceHeightAtColumn(Ground, X, Y) - 25.f * Z >= 2500.f)
            << "chunk " << Row.Chunk.X << " " << Row.Chunk.Y << " " << Row.Chunk.Z << " is no place for a pocket";
        const auto Found = Terrain->GasPockets.find(Row.Chunk);
        if (Draw(Row.Draws[0]) > 0.08f)
        {
            EXPECT_EQ(Found, Terrain->GasPockets.end()) << "a pocket rolled at " << Draw(Row.Draws[0]) << " in chunk z " << Row.Chunk.Z;
            ++Without;
            continue;
        }
        ++With;
        ASSERT_NE(Found, Terrain->GasPockets.end()) << "no pocket in chunk " << Row.Chunk.X << " " << Row.Chunk.Y << " " << Row.Chunk.Z;
        EXPECT_EQ(Found->second.Position, FVector(25.0 * X, 25.0 * Y, 25.0 * Z));
        EXPECT_NEAR(Found->second.RadiusCm, 90.f + 70.f * Draw(Row.Draws[4]), 1e-3f);
        EXPECT_FALSE(Found->second.bBreached);
    }
    EXPECT_EQ(With, 6);
    EXPECT_EQ(Without, 6);
}

TEST_F(ZorvSiteFindsTest, AfterAWarningTheGroundStaysQuietForTwelveSeconds)
{
    const FWarnedHall Hall = WarnInAHall();
    ASSERT_TRUE(Hall.bWarned) << "no warning";
    AZorvSiteTerrain* Terrain = Hall.Terrain;
    const double WarnedAt = Terrain->LastRockfallTime;
    // World time moves on: at 6 s and at 11.5 s after the warning the hall is still as wide and
    // still unsupported away from the lump that fell, and 200 rolls at 35 % would surely warn,
    // but the quiet spell holds.
    const FVector Aside = Hall.Floor + FVector(350, 350, 0);
    const struct
    {
        int32 Frames;
        bool bMayWarn;
    } Steps[] = {{180, false}, {165, false}, {30, true}};
    for (const auto& Step : Steps)
    {
        for (int32 Frame = 0; Frame < Step.Frames; ++Frame)
        {
            World->Tick(LEVELTICK_All, 1.f / 30.f);
        }
        const double Now = World->GetTimeSeconds();
        RollForWarning(Terrain, Aside);
        if (Step.bMayWarn)
        {
            EXPECT_GT(Terrain->LastRockfallTime, WarnedAt + 12.0) << "no second warning " << Now - WarnedAt << " s on";
        }
        else
        {
            EXPECT_EQ(Terrain->LastRockfallTime, WarnedAt) << "warned again " << Now - WarnedAt << " s after the last";
        }
    }
}

TEST_F(ZorvSiteFindsTest, SpilledMaterialRollsItsFindsThroughTheSite)
{
    // A material of two drops of one find per cubic metre each and no loose ground of its own.
    UZorvResourceDef* Gem = NewObject<UZorvResourceDef>(Registry);
    UZorvResourceDef* Ore = NewObject<UZorvResourceDef>(Registry);
    UZorvGeoMaterial* Vein = NewObject<UZorvGeoMaterial>(Registry);
    Vein->Drops = {{Gem, 1.f}, {nullptr, 50.f}, {Ore, 1.f}, {Gem, 0.f}};
    Registry->GeoMaterials.push_back(Vein);
    const uint8 Byte = uint8(Registry->GeoMaterials.size());
    AZorvSiteTerrain* Terrain = PlaceTerrain(42, 0);
    const auto Spill = [&](double Litres, int32 Times)
    {
        const int32 Before = Count<AZorvItemActor>();
        FZorvOpResult Result;
        Result.LitresByMaterial.Add(Byte, Litres);
        for (int32 I = 0; I < Times; ++I)
        {
            Terrain->SpillDugMaterial(Result, FVector(0, 0, 200), true, false);
        }
        return Count<AZorvItemActor>() - Before;
    };
    // 4 m3 is a sure find of each of the two drops, and never more than one of each.
    EXPECT_EQ(Spill(4000.0, 1), 2);
    EXPECT_EQ(Spill(4000.0, 3), 6);
    // 1 m3 is an even chance per drop: 100 spills roll 200 times, 100 finds give or take 7.
    const int32 Even = Spill(1000.0, 100);
    EXPECT_GT(Even, 60);
    EXPECT_LT(Even, 140);
    // A bucketful (10 l) is a 0.5 % chance per drop: about one find in 100 spills, never 20.
    EXPECT_LT(Spill(10.0, 100), 20);
    EXPECT_EQ(Count<AZorvPileActor>(), 0);
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
    {
        EXPECT_NEAR(Item->GetActorLocation().Z, 230.0, 30.0);
    }
}

TEST_F(ZorvSiteFindsTest, ASnapshotLoadTakesDugNodesOutWithoutDrops)
{
    AZorvSiteTerrain* Saved = PlaceTerrain(42);
    // The first find in deep rock, dug out.
    const FZorvResourceNode* Target = nullptr;
    for (const auto& [Chunk, Nodes] : Saved->NodeChunks)
    {
        for (const FZorvResourceNode& Node : Nodes)
        {
            Target = !Target && Chunk.Z < -3 && Node.bInGround ? &Node : Target;
        }
    }
    ASSERT_NE(Target, nullptr);
    const FVector At = Target->Position;
    const int32 InGround = Saved->CountNodesInGround();
    FZorvOp Dig = AZorvSiteTerrain::MakeBlastCut(At, 40.f);
    Saved->ApplyOpAuthority(Dig);
    const int32 Out = InGround - Saved->CountNodesInGround();
    ASSERT_GT(Out, 0);
    const int32 Items = Count<AZorvItemActor>();
    ASSERT_EQ(Items, Out) << "each find dug out falls out as one item";
    TArray<uint8> Blob;
    ASSERT_TRUE(Saved->SaveTerrainBlob(Blob));

    AZorvSiteTerrain* Loaded = PlaceTerrain(42);
    ASSERT_EQ(Loaded->CountNodesInGround(), InGround);
    ASSERT_TRUE(Loaded->LoadTerrainBlob(Blob));
    EXPECT_EQ(Loaded->CountNodesInGround(), InGround - Out);
    EXPECT_EQ(Count<AZorvItemActor>(), Items) << "the load threw the dug finds out again";
}
} // namespace

// Many chunks opening finds in one tick of play (a crew digging at once, the caves below
// meshed after the start) do not hold that tick while their colliders cook: each cooks on a
// worker and goes in when it is done.
TEST_F(ZorvSiteFindsTest, FindsOpenedDuringPlayCookTheirCollidersOnTheWorkers)
{
    AZorvSiteTerrain* Terrain = PlaceTerrain(42, 0);
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    UZorvResourceDef* Gear = Registry->GeoMaterials[0]->Drops.empty() ? nullptr : Registry->GeoMaterials[0]->Drops[0].Resource.Get();
    ASSERT_NE(Gear, nullptr);
    TArray<FIntVector> Opened;
    for (const auto& [Chunk, Look] : Terrain->ChunkLooks)
    {
        (void)Look;
        if (Opened.size() < 40 && Terrain->FindChunkComponent(Chunk))
        {
            Opened.push_back(Chunk);
        }
    }
    ASSERT_GE(Opened.size(), 20u);
    for (const FIntVector& Chunk : Opened)
    {
        FZorvResourceNode Node;
        Node.Position = FVector(800.0 * Chunk.X + 400.0, 800.0 * Chunk.Y + 400.0, 800.0 * Chunk.Z + 400.0);
        Node.Resource = Gear;
        Terrain->NodeChunks[Chunk].push_back(Node);
        Terrain->OnChunkMeshed(Chunk, true);
    }
    // The colliders hang under the resource's node mesh, one a chunk.
    TArray<const UPrimitiveComponent*> Colliders;
    {
        // With the workers busy the tick could only cook them itself.
        const FZorvWorkersHeld Busy;
        World->Tick(LEVELTICK_All, 1.f / 60.f);
        for (const TObjectPtr<USceneComponent>& Child : Terrain->GetNodeMeshComponent(Gear)->GetAttachChildren())
        {
            if (const UPrimitiveComponent* Collider = Cast<UPrimitiveComponent>(Child.Get()))
            {
                Colliders.push_back(Collider);
            }
        }
        ASSERT_EQ(Colliders.size(), Opened.size());
        for (const UPrimitiveComponent* Collider : Colliders)
        {
            EXPECT_TRUE(Collider->IsCollisionCookPending()) << "cooking on a worker, not in the tick that asked";
        }
    }
    const auto AnyPending = [&] {
        return std::any_of(Colliders.begin(), Colliders.end(), [](const UPrimitiveComponent* C) { return C->IsCollisionCookPending(); });
    };
    for (int32 Tick = 0; Tick < 3000 && AnyPending(); ++Tick)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    for (const UPrimitiveComponent* Collider : Colliders)
    {
        EXPECT_FALSE(Collider->IsCollisionCookPending());
        EXPECT_TRUE(Collider->GetBodyHandle().IsSet()) << "in once cooked";
    }
}

// The traces that find the finds stick to a collider a chunk: finds of one resource in two
// opened chunks are hit on two colliders, so a find dug out rebuilds only its own chunk's.
TEST_F(ZorvSiteFindsTest, EachOpenedChunkTracesItsFindsOnItsOwnCollider)
{
    AZorvSiteTerrain* Terrain = PlaceTerrain(42);
    // The start's colliders are in from the second tick.
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    TMap<UZorvResourceDef*, TMap<FIntVector, const UObject*, ZorvChunkKey::FHasher>> HitBy;
    int32 Hits = 0;
    for (const auto& [Chunk, Nodes] : Terrain->NodeChunks)
    {
        for (const FZorvResourceNode& Node : Nodes)
        {
            if (!Node.bInGround || Node.InstanceIndex < 0)
            {
                continue;
            }
            FHitResult Hit;
            const FVector At = Node.Position; // the terrain stands at the origin
            if (World->LineTraceSingleByChannel(Hit, At + FVector(0, 0, 60), At - FVector(0, 0, 60), ECC_Visibility) &&
                Terrain->IsNodeMeshComponent(Hit.Component.Get()))
            {
                ++Hits;
                const UObject*& Seen = HitBy[Node.Resource.Get()][Chunk];
                EXPECT_TRUE(Seen == nullptr || Seen == Hit.Component.Get()) << "one collider a chunk and resource";
                Seen = Hit.Component.Get();
            }
        }
    }
    ASSERT_GT(Hits, 0);
    int32 SharedAcrossChunks = 0;
    for (const auto& [Resource, ByChunk] : HitBy)
    {
        TSet<const UObject*> Colliders;
        for (const auto& [Chunk, Collider] : ByChunk)
        {
            Colliders.insert(Collider);
        }
        SharedAcrossChunks += Colliders.size() < ByChunk.size() ? 1 : 0;
        EXPECT_EQ(Colliders.size(), ByChunk.size()) << Resource->ResourceId.ToString();
    }
    EXPECT_EQ(SharedAcrossChunks, 0);
    int32 ResourcesInSeveralChunks = 0;
    for (const auto& [Resource, ByChunk] : HitBy)
    {
        ResourcesInSeveralChunks += ByChunk.size() > 1 ? 1 : 0;
    }
    EXPECT_GT(ResourcesInSeveralChunks, 0);
}

// The first frame is drawn while the start's find colliders cook: its tick leaves them out
// and the next one always puts them all in, whether or not they were done by then.
TEST_F(ZorvSiteFindsTest, TheStartsFindCollidersAreInFromTheSecondTick)
{
    AZorvSiteTerrain* Terrain = PlaceTerrain(42);
    const auto FindsHit = [&] {
        int32 Hits = 0;
        for (const auto& [Chunk, Nodes] : Terrain->NodeChunks)
        {
            for (const FZorvResourceNode& Node : Nodes)
            {
                FHitResult Hit;
                if (Node.bInGround && Node.InstanceIndex >= 0 &&
                    World->LineTraceSingleByChannel(Hit, Node.Position + FVector(0, 0, 60), Node.Position - FVector(0, 0, 60), ECC_Visibility) &&
                    Terrain->IsNodeMeshComponent(Hit.Component.Get()))
                {
                    ++Hits;
                }
            }
        }
        return Hits;
    };
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    EXPECT_EQ(FindsHit(), 0) << "left out of the first frame's tick";
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    EXPECT_EQ(FindsHit(), 61) << "all in from the second";
}

namespace
{
// A find sealed in rock is not drawn; digging that opens the rock round it shows it, prying
// it out hides it again. On a whole site the drawn finds are exactly the unsealed ones.
TEST_F(ZorvSiteFindsTest, FindsSealedInRockAreNotDrawnUntilDiggingOpensThem)
{
    AZorvSiteTerrain* Terrain = PlaceTerrain(7, 0);
    UZorvResourceDef* Gear = Registry->GeoMaterials[0]->Drops.empty() ? nullptr : Registry->GeoMaterials[0]->Drops[0].Resource.Get();
    ASSERT_NE(Gear, nullptr);
    // 24 m down; the gear is 13 cm across at most, so its cells' corners run from voxel -98 to
    // -94 upwards (-2450 to -2350 cm) once widened by a voxel.
    FZorvResourceNode Node;
    Node.Position = FVector(800, 800, -2400);
    Node.Resource = Gear;
    // Its voxel (32, 32, -96) lies in chunk (1, 1, -3), where the digs land; it is kept by the
    // chunk across the corner, (0, 0, -4), whose finds count when their cells reach over.
    const FIntVector Chunk(0, 0, -4);
    Terrain->NodeChunks[Chunk].push_back(Node);
    Terrain->OnChunkMeshed(Chunk, true);
    const FZorvResourceNode& Held = Terrain->NodeChunks.at(Chunk).back();
    ASSERT_GE(Held.InstanceIndex, 0);
    UInstancedStaticMeshComponent* Mesh = Terrain->GetNodeMeshComponent(Gear);
    EXPECT_TRUE(Terrain->IsNodeSealed(Held));
    EXPECT_TRUE(Mesh->IsInstanceHidden(Held.InstanceIndex));
    auto Dig = [&](double Z, float Radius) { DigSphere(Terrain, FVector(800, 800, Z), Radius); };
    // A hole whose floor stays 50 cm above the box leaves it sealed.
    Dig(-2250.0, 50.f);
    EXPECT_TRUE(Terrain->IsNodeSealed(Held));
    EXPECT_TRUE(Mesh->IsInstanceHidden(Held.InstanceIndex));
    // One reaching the box's top row opens it, though the find's own voxel still holds it.
    Dig(-2340.0, 30.f);
    ASSERT_TRUE(Held.bInGround);
    EXPECT_FALSE(Terrain->IsNodeSealed(Held));
    EXPECT_FALSE(Mesh->IsInstanceHidden(Held.InstanceIndex));
    EXPECT_TRUE(Terrain->PryNodeOut(Node.Position));
    EXPECT_TRUE(Mesh->IsInstanceHidden(Held.InstanceIndex));

    // A whole site: most finds of the opened chunks lie sealed under the surface.
    AZorvSiteTerrain* Site = PlaceTerrain(42);
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    int32 Shown = 0, Sealed = 0;
    for (const auto& [Where, Nodes] : Site->NodeChunks)
    {
        for (const FZorvResourceNode& Each : Nodes)
        {
            if (Each.InstanceIndex < 0)
            {
                continue;
            }
            const bool bSealed = Site->IsNodeSealed(Each);
            EXPECT_EQ(Site->GetNodeMeshComponent(Each.Resource.Get())->IsInstanceHidden(Each.InstanceIndex), bSealed || !Each.bInGround);
            Sealed += bSealed ? 1 : 0;
            Shown += bSealed ? 0 : 1;
        }
    }
    EXPECT_GT(Sealed, 4 * Shown) << Shown << " shown";
}
// An edit looks again only at the finds whose boxes meet the voxels it wrote: a find elsewhere
// in the same chunk keeps its drawn state untouched (here a wrong one, put there by hand, that
// a look would mend), and one the edit reaches is sealed or shown as the rock round it says.
TEST_F(ZorvSiteFindsTest, AnEditLooksAgainOnlyAtTheFindsItsVoxelsReach)
{
    AZorvSiteTerrain* Terrain = PlaceTerrain(7, 0);
    UZorvResourceDef* Gear = Registry->GeoMaterials[0]->Drops.empty() ? nullptr : Registry->GeoMaterials[0]->Drops[0].Resource.Get();
    ASSERT_NE(Gear, nullptr);
    // Chunk (1, 1, -3) runs from 800 to 1575 cm across and from -2400 to -1625 cm up.
    const FIntVector Chunk(1, 1, -3);
    FZorvResourceNode Node;
    Node.Resource = Gear;
    Node.Position = FVector(900, 900, -2300);
    Terrain->NodeChunks[Chunk].push_back(Node);
    Node.Position = FVector(1450, 1450, -1750);
    Terrain->NodeChunks[Chunk].push_back(Node);
    Terrain->OnChunkMeshed(Chunk, true);
    const FZorvResourceNode& Near = Terrain->NodeChunks.at(Chunk)[0];
    const FZorvResourceNode& Far = Terrain->NodeChunks.at(Chunk)[1];
    ASSERT_GE(Near.InstanceIndex, 0);
    ASSERT_GE(Far.InstanceIndex, 0);
    UInstancedStaticMeshComponent* Mesh = Terrain->GetNodeMeshComponent(Gear);
    ASSERT_TRUE(Terrain->IsNodeSealed(Near) && Terrain->IsNodeSealed(Far));
    ASSERT_TRUE(Mesh->IsInstanceHidden(Near.InstanceIndex) && Mesh->IsInstanceHidden(Far.InstanceIndex));
    Mesh->SetInstanceHidden(Far.InstanceIndex, false);

    auto Dig = [&](const FVector& At, float Radius) { return DigSphere(Terrain, At, Radius); };
    const FZorvOpResult Opened = Dig(FVector(900, 900, -2240), 30.f);
    ASSERT_TRUE(Opened.HasChangedVoxelBox());
    EXPECT_NE(std::find(Opened.ChangedChunks.begin(), Opened.ChangedChunks.end(), Chunk), Opened.ChangedChunks.end())
        << "the dig changed the chunk both finds share";
    EXPECT_FALSE(Terrain->IsNodeSealed(Near));
    EXPECT_FALSE(Mesh->IsInstanceHidden(Near.InstanceIndex)) << "the opened find is shown";
    EXPECT_TRUE(Terrain->IsNodeSealed(Far));
    EXPECT_FALSE(Mesh->IsInstanceHidden(Far.InstanceIndex)) << "the far find of the same chunk was not looked at";

    // Asked about the dig's box the pass looks at the near find alone; about the whole chunk,
    // at both, and the far one is hidden again.
    EXPECT_EQ(Terrain->UpdateNodeSealsTouching(Opened.ChangedVoxelMin, Opened.ChangedVoxelMax), 1);
    EXPECT_FALSE(Mesh->IsInstanceHidden(Far.InstanceIndex));
    EXPECT_EQ(Terrain->UpdateNodeSealsTouching(FIntVector(32, 32, -96), FIntVector(63, 63, -65)), 2);
    EXPECT_TRUE(Mesh->IsInstanceHidden(Far.InstanceIndex));
    EXPECT_FALSE(Mesh->IsInstanceHidden(Near.InstanceIndex));

    // A dig reaching the far find's box shows it, though it was drawn hidden by hand first.
    Dig(FVector(1450, 1450, -1690), 30.f);
    EXPECT_FALSE(Terrain->IsNodeSealed(Far));
    EXPECT_FALSE(Mesh->IsInstanceHidden(Far.InstanceIndex));

    // On a whole site, after strokes round the start, every shown find is drawn as its seal says.
    AZorvSiteTerrain* Site = PlaceTerrain(42);
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    Terrain = Site;
    for (int32 Stroke = 0; Stroke < 24; ++Stroke)
    {
        const double Angle = 0.9 * Stroke;
        Dig(FVector(300.0 * std::cos(Angle), 300.0 * std::sin(Angle), -60.0 - 25.0 * Stroke), 60.f);
    }
    int32 Looked = 0;
    for (const auto& [Where, Nodes] : Site->NodeChunks)
    {
        for (const FZorvResourceNode& Each : Nodes)
        {
            if (Each.InstanceIndex >= 0)
            {
                ++Looked;
                EXPECT_EQ(Site->GetNodeMeshComponent(Each.Resource.Get())->IsInstanceHidden(Each.InstanceIndex),
                          !Each.bInGround || Site->IsNodeSealed(Each));
            }
        }
    }
    EXPECT_GT(Looked, 0);
}

// A find a dig lets go while the workers have not built the dug chunk's new collider yet waits
// where it lay: the hollow under it has no floor until then, and a find thrown into it would
// fall on through the rock for ever. Once the collider is in, the find is thrown as ever and
// comes to rest on the hollow's floor.
TEST_F(ZorvSiteFindsTest, AFindLetGoBeforeTheDugGroundsColliderIsInWaitsForIt)
{
    AZorvSiteTerrain* Terrain = PlaceTerrain(42, 0);
    Terrain->FinishStreaming();
    World->Tick(LEVELTICK_All, 1.f / 60.f);
    Terrain->FinishPendingColliders();
    UZorvResourceDef* Gear = Registry->GeoMaterials[0]->Drops.empty() ? nullptr : Registry->GeoMaterials[0]->Drops[0].Resource.Get();
    ASSERT_NE(Gear, nullptr);
    const double Surface = GroundUnder(World, FVector(300, 300, 0));
    FZorvResourceNode Node;
    Node.Position = FVector(300, 300, Surface - 150.0);
    Node.Resource = Gear;
    Terrain->NodeChunks[FIntVector(0, 0, int32(std::floor(Node.Position.Z / 800.0)))].push_back(Node);
    AZorvItemActor* Find = nullptr;
    {
        const FZorvWorkersHeld Busy;
        // A crater 4 m across round the find, whose floor lies 3.5 m under the old surface.
        FZorvOp Dig = AZorvSiteTerrain::MakeBlastCut(Node.Position, 200.f);
        Terrain->ApplyOpAuthority(Dig);
        for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
        {
            Find = Item;
        }
        ASSERT_NE(Find, nullptr) << "the dig let the find go";
        for (int32 Frame = 0; Frame < 60; ++Frame)
        {
            World->Tick(LEVELTICK_All, 1.f / 60.f);
        }
        EXPECT_EQ(Terrain->GetNumHeldFinds(), 1);
        EXPECT_NEAR(Find->GetActorLocation().Z, Node.Position.Z, 1.0) << "it fell where the ground has no collider yet";
    }
    for (int32 Frame = 0; Frame < 600 && Terrain->GetNumHeldFinds() > 0; ++Frame)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    EXPECT_EQ(Terrain->GetNumHeldFinds(), 0) << "let go once its ground's colliders are in";
    for (int32 Frame = 0; Frame < 180; ++Frame)
    {
        World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    const FVector Rest = Find->GetActorLocation();
    const double Floor = GroundUnder(World, FVector(Rest.X, Rest.Y, Surface));
    EXPECT_LT(Floor, Surface - 100.0) << "the crater's floor";
    EXPECT_GT(Rest.Z, Floor - 5.0) << "fell through the crater's floor";
    EXPECT_LT(Rest.Z, Floor + 60.0);
}

// A find let go with its box reaching into the hollow's wall is moved the least way into the
// open (towards the dig's middle first), and one already clear stays where it is.
TEST_F(ZorvSiteFindsTest, AFindIsLetGoClearOfTheHollowsWall)
{
    AZorvSiteTerrain* Terrain = PlaceTerrain(42, 0);
    Terrain->FinishStreaming();
    const FVector Middle(300, 300, Terrain->Config.SurfaceBaseZ - 600.0);
    FZorvOp Cave = AZorvSiteTerrain::MakeBlastCut(Middle, 150.f);
    Terrain->ApplyOpAuthority(Cave);
    const FVector Half(10, 10, 10);
    EXPECT_EQ(Terrain->ClearOfGround(Middle, Half, Middle), Middle);
    // 140 cm out from the middle: the find's voxel is open, its box is in the wall.
    const FVector AtWall = Middle + FVector(140, 0, 0);
    ASSERT_FALSE(Terrain->IsSolidAt(AtWall));
    const FVector Clear = Terrain->ClearOfGround(AtWall, Half, Middle);
    EXPECT_LT(Clear.X, AtWall.X) << "moved towards the middle";
    EXPECT_NEAR(Clear.Y, AtWall.Y, 0.01);
    EXPECT_NEAR(Clear.Z, AtWall.Z, 0.01);
    EXPECT_GT(Clear.X, Middle.X + 100.0) << "no farther than it had to";
    const double Side = std::sqrt(200.0);
    for (int32 Corner = 0; Corner < 8; ++Corner)
    {
        EXPECT_FALSE(Terrain->IsSolidAt(Clear + FVector(Corner & 1 ? Side : -Side, Corner & 2 ? Side : -Side, Corner & 4 ? 10.0 : -10.0)));
    }
    // Deep in solid rock nothing within a metre is clear: it stays.
    const FVector InRock = Middle + FVector(0, 0, -600);
    EXPECT_EQ(Terrain->ClearOfGround(InRock, Half, Middle), InRock);
}

// Ammonites (flat, a few centimetres thick) thrown about a closed round cave as a dig throws its
// finds, the host's frames slow (six physics steps each), all come to rest in the cave: a hard
// landing on an edge leaves a thin find deep in the floor's faces, and the ground pushes it back
// out into the cave, never on through into the rock behind the floor.
TEST_F(ZorvSiteFindsTest, ThinFindsThrownAboutACaveStayInIt)
{
    AZorvSiteTerrain* Terrain = nullptr;
    const FVector Middle(300, 300, SiteWithCave(Terrain, 150.f) - 600.0);
    UZorvResourceDef* Ammonite = Registry->FindResource(FName("Ammonite"));
    ASSERT_NE(Ammonite, nullptr);
    FRandomStream Throws(70);
    TArray<AZorvItemActor*> Finds;
    for (int32 Find = 0; Find < 150; ++Find)
    {
        const FVector At = Middle + FVector(Throws.FRandRange(-70.0, 70.0), Throws.FRandRange(-70.0, 70.0), Throws.FRandRange(0.0, 90.0));
        const FVector Throw(Throws.FRandRange(-120.0, 120.0), Throws.FRandRange(-120.0, 120.0), Throws.FRandRange(-120.0, 120.0) + 150.0);
        Finds.push_back(AZorvItemActor::SpawnItem(World, FZorvItemInstance::MakeResource(Ammonite, 1.f), At, Throw));
        ASSERT_NE(Finds.back(), nullptr);
        // The same turn every run.
        Finds.back()->SetActorRotation(FRotator(0.0, Throws.FRandRange(0.0, 360.0), 0.0), ETeleportType::TeleportPhysics);
    }
    ASSERT_LT(Finds[0]->Box->GetScaledBoxExtent().Z, 5.0) << "an ammonite is flat";
    for (int32 Frame = 0; Frame < 40; ++Frame)
    {
        World->Tick(LEVELTICK_All, 0.1f);
    }
    int32 Out = 0;
    for (const AZorvItemActor* Find : Finds)
    {
        const FVector At = Find->GetActorLocation();
        // A find at the bottom of the jostling heap may sit with its middle a few centimetres
        // into the floor's faces; one gone on through is farther in than that.
        const FVector Inwards = (Middle - At).GetSafeNormal();
        const bool bInCave = FVector::Dist(At, Middle) < 165.0 && (!Terrain->IsSolidAt(At) || !Terrain->IsSolidAt(At + Inwards * 5.0));
        Out += bInCave ? 0 : 1;
        EXPECT_TRUE(bInCave) << "a find at (" << At.X << ", " << At.Y << ", " << At.Z - Middle.Z << ") from the cave's middle";
    }
    EXPECT_EQ(Out, 0);
}

// A loose item that has fallen far below the site's floor is put back at rest on the first
// ground above where it fell (a cave's floor under the surface there), and one not that deep
// yet is left alone.
TEST_F(ZorvSiteFindsTest, AnItemFallenOutOfTheGroundIsPutBackOnTheGroundAboveIt)
{
    AZorvSiteTerrain* Terrain = nullptr;
    // A closed cave 6 m down under (300, 300).
    const double Surface = SiteWithCave(Terrain, 200.f);
    const double Floor = Terrain->GetSiteFloorWorldZ();
    EXPECT_DOUBLE_EQ(Floor, -2440.0 * 25.0) << "the site floor, 610 m down";
    // An item falling through rock (under the site's floor or under the cave's) is put back as
    // soon as it is seen; one at rest is put back only just under a floor or far below the
    // site's; one falling in the open cave, never.
    const struct
    {
        double Z;
        double FallCmPerSecond;
        bool bPutBack;
    } Cases[] = {{Floor - 1000.0, 0.0, false},
                 {Floor - 1000.0, -2500.0, true},
                 {Floor - AZorvItemActor::FallenBelowFloorCm - 100.0, -2500.0, true},
                 {Floor - 80000.0, -2500.0, true},
                 {Surface - 1100.0, -2500.0, true},
                 {Surface - 1100.0, 0.0, false},
                 // Pushed 20 cm through the cave's floor by a heap's weight, at rest.
                 {Surface - 820.0, 0.0, true},
                 {Surface - 650.0, -2500.0, false}};
    for (const auto& Case : Cases)
    {
        AZorvItemActor* Item = AZorvItemActor::SpawnItem(World, FZorvItemInstance::MakeResource(Registry->GeoMaterials[0]->Drops[0].Resource.Get(), 1.f),
                                                         FVector(310, 290, Case.Z), FVector(0, 0, Case.FallCmPerSecond));
        ASSERT_NE(Item, nullptr);
        EXPECT_EQ(Item->ReturnFallenItem(), Case.bPutBack) << Case.Z << " at " << Case.FallCmPerSecond;
        const FVector At = Item->GetActorLocation();
        if (Case.bPutBack)
        {
            EXPECT_GT(At.Z, Surface - 830.0) << "on the cave's floor";
            EXPECT_LT(At.Z, Surface - 700.0) << "on the cave's floor, not the surface";
            EXPECT_NEAR(Item->Box->GetPhysicsLinearVelocity().Size(), 0.0, 0.01);
            for (int32 Frame = 0; Frame < 60; ++Frame)
            {
                World->Tick(LEVELTICK_All, 1.f / 60.f);
            }
            EXPECT_GT(Item->GetActorLocation().Z, Surface - 830.0) << "stays on the cave's floor";
        }
        else
        {
            EXPECT_NEAR(At.Z, Case.Z, 1.0);
        }
        Item->Destroy();
    }
    // A find pressed into the cave's floor sticks out a few millimetres below it, right over a
    // falling one: the line up meets that find first, and it is still the floor it is put on.
    FHitResult FloorHit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(FloorHit, FVector(310, 290, Surface - 600.0), FVector(310, 290, Surface - 1000.0), ECC_WorldStatic));
    const double CaveFloor = FloorHit.ImpactPoint.Z;
    const FZorvItemInstance Find = FZorvItemInstance::MakeResource(Registry->GeoMaterials[0]->Drops[0].Resource.Get(), 1.f);
    AZorvItemActor* Falling = AZorvItemActor::SpawnItem(World, Find, FVector(310, 290, Surface - 1100.0), FVector(0, 0, -2500.0));
    AZorvItemActor* Pressed = AZorvItemActor::SpawnItem(World, Find, FVector(310, 290, CaveFloor), FVector::ZeroVector);
    ASSERT_NE(Falling, nullptr);
    ASSERT_NE(Pressed, nullptr);
    // Moved down until the falling find's line up meets its underside (its box and the collision
    // margin round it) half a centimetre under the floor.
    FHitResult Underside;
    const auto LookUp = [&] {
        const FCollisionQueryParams Params(FName("ZorvPressedFind"), false, uint64(Falling->GetUniqueID()) + 1);
        const FVector Top(310, 290, Terrain->GetActorLocation().Z + 100000.0);
        return World->LineTraceSingleByChannel(Underside, Falling->GetActorLocation(), Top, ECC_WorldStatic, Params) && Underside.GetActor() == Pressed;
    };
    for (int32 Try = 0; Try < 8 && !(LookUp() && std::abs(Underside.ImpactPoint.Z - (CaveFloor - 0.5)) < 0.05); ++Try)
    {
        const double Down = Underside.GetActor() == Pressed ? Underside.ImpactPoint.Z - (CaveFloor - 0.5) : 1.0;
        Pressed->SetActorLocation(Pressed->GetActorLocation() - FVector(0, 0, Down), false, nullptr, ETeleportType::ResetPhysics);
    }
    ASSERT_TRUE(LookUp());
    ASSERT_NEAR(Underside.ImpactPoint.Z, CaveFloor - 0.5, 0.05);
    EXPECT_TRUE(Falling->ReturnFallenItem());
    EXPECT_GT(Falling->GetActorLocation().Z, CaveFloor) << "on the cave's floor";
    EXPECT_LT(Falling->GetActorLocation().Z, Surface - 700.0) << "on the cave's floor, not the surface";
}
} // namespace
