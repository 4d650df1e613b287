// Finds in the ground, gas pockets and spilled material on a small site of the game's content.

#include "Engine/Object/ObjectTable.h"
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

#include <gtest/gtest.h>

#include <cmath>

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
        return Surface;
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
    AZorvSiteTerrain* Terrain = PlaceTerrain(42, 0);
    const double Surface = DigHall(Terrain);
    const FVector Floor(0, 0, Surface - 880.0);
    // The warning is a roll (35 % for a span this wide); a quiet spell holds further ones back.
    for (int32 Try = 0; Try < 200 && Terrain->LastRockfallTime < 0.0; ++Try)
    {
        Terrain->CheckStability(Floor);
    }
    ASSERT_GE(Terrain->LastRockfallTime, 0.0) << "no warning";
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
} // namespace
