// Site zero, depths below it and the host's shaft cheat on a small flat site.

#include "Zorvane/Core/ZorvDepth.h"
#include "Zorvane/Core/ZorvTestSiteTerrain.h"

#include "Engine/Core/Tasks/TaskPool.h"
#include "Engine/World/SceneComponent.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include <gtest/gtest.h>

namespace
{
class AZorvZeroProbe : public AActor
{
    ZCLASS(AZorvZeroProbe, AActor, Zorvane)
public:
    AZorvZeroProbe() { RootComponent = CreateDefaultSubobject<USceneComponent>("Root"); }
};
} // namespace
ZCLASS_IMPL(AZorvZeroProbe)

namespace
{
AZorvSiteTerrain* PlaceSite(FZorvTestSite& Site, float AmplitudeCm, const FVector& At)
{
    return SpawnSiteTerrain(Site, FIntVector(-64, -64, -400), FIntVector(64, 64, 32), AmplitudeCm, At);
}

TEST(ZorvSiteZero, ZeroIsTheLowestNaturalGroundAndDepthsCountFromIt)
{
    FZorvTestSite Site;
    Site.GS->SiteGen = FZorvSiteGen::FromSeed(42);
    Site.World->BeginPlay();
    AZorvSiteTerrain* Terrain = PlaceSite(Site, 0.f, FVector(0, 0, 500));
    ASSERT_TRUE(Terrain->VoxelWorld);
    ASSERT_TRUE(Terrain->bSiteZeroKnown);
    // Flat ground at the base height: zero lies there, first column in row order.
    EXPECT_FLOAT_EQ(Terrain->SiteZeroLocalZ, 0.f);
    EXPECT_EQ(Terrain->SiteZeroColumn, FIntPoint(-64, -64));
    ASSERT_TRUE(Site.GS->bSiteZeroSet);
    EXPECT_FLOAT_EQ(Site.GS->GetSiteZeroZ(), 500.f);

    AActor* Probe = Site.World->SpawnActor<AZorvZeroProbe>(FVector(100, 100, 500), FRotator::ZeroRotator);
    EXPECT_FLOAT_EQ(ZorvDepth::GetActorDepthBelowZeroM(Probe), 0.f);
    Probe->SetActorLocation(FVector(100, 100, 200));
    EXPECT_FLOAT_EQ(ZorvDepth::GetActorDepthBelowZeroM(Probe), 3.f);
    Probe->SetActorLocation(FVector(100, 100, 650));
    EXPECT_FLOAT_EQ(ZorvDepth::GetActorDepthBelowZeroM(Probe), -1.5f);
    EXPECT_EQ(ZorvDepth::GetActorDepthBelowZeroM(nullptr), 0.f);

    // Before the game state holds it, the terrain's own zero answers.
    Site.GS->bSiteZeroSet = false;
    EXPECT_FLOAT_EQ(Site.GS->GetSiteZeroZ(), 500.f);
}

TEST(ZorvSiteZero, ShaftSlabs)
{
    // Ground 250 cm above zero, 10 m down: 1310 cm in seven slabs of 180 and one of 50.
    const TArray<ZorvDepth::FShaftSlab> Ten = ZorvDepth::PlanShaftSlabs(250.0, -1000.0);
    ASSERT_EQ(Ten.size(), 8u);
    EXPECT_DOUBLE_EQ(Ten.front().Top, 310.0);
    for (size_t I = 0; I < 7; ++I)
    {
        EXPECT_DOUBLE_EQ(Ten[I].Top - Ten[I].Bottom, 180.0) << I;
    }
    EXPECT_DOUBLE_EQ(Ten.back().Bottom, -1000.0);
    EXPECT_DOUBLE_EQ(Ten.back().Top - Ten.back().Bottom, 50.0);
    // Depth 0 at the zero height: from 60 cm above down to zero.
    const TArray<ZorvDepth::FShaftSlab> Zero = ZorvDepth::PlanShaftSlabs(0.0, 0.0);
    ASSERT_EQ(Zero.size(), 1u);
    EXPECT_DOUBLE_EQ(Zero[0].Top, 60.0);
    EXPECT_DOUBLE_EQ(Zero[0].Bottom, 0.0);
    // A remainder of 1 cm or less is not cut.
    EXPECT_EQ(ZorvDepth::PlanShaftSlabs(0.0, -120.5).size(), 1u);
    EXPECT_EQ(ZorvDepth::PlanShaftSlabs(0.0, -121.5).size(), 2u);

    const FZorvOp Op = ZorvDepth::MakeShaftOp(10.0, 20.0, Ten[0]);
    EXPECT_EQ(Op.Mode, EZorvOpMode::Subtract);
    EXPECT_EQ(Op.Shape, EZorvOpShape::Box);
    EXPECT_EQ(Op.HalfExtents, FVector(100, 100, 90));
    EXPECT_EQ(Op.Center, FVector(10, 20, 220));
    EXPECT_EQ(Op.Tier, 99);
    EXPECT_EQ(Op.Power, 1000.f);
    EXPECT_EQ(Op.ToolClass, 5);
}

TEST(ZorvSiteZero, TheShaftStopsAtTheSiteFloor)
{
    FZorvTestSite Site;
    Site.GS->SiteGen = FZorvSiteGen::FromSeed(42);
    Site.World->BeginPlay();
    AZorvSiteTerrain* Terrain = PlaceSite(Site, 0.f, FVector(0, 0, 0));
    ASSERT_TRUE(Terrain->VoxelWorld);
    // The floor of the site lies 610 m down; a metre of rock stays above it.
    const float Floor = Terrain->GetShaftFloorDepthM();
    EXPECT_FLOAT_EQ(Floor, 609.f);

    const uint32 SeqBefore = Terrain->NextSeq;
    EXPECT_FLOAT_EQ(Site.GS->SinkShaftToDepth(1e7f), Floor);
    const uint32 Ops = Terrain->NextSeq - SeqBefore;
    EXPECT_EQ(Ops, ZorvDepth::PlanShaftSlabs(0.0, -Floor * 100.0).size());
    EXPECT_LE(Ops, 340u);
    // No shaft for a depth that is not a number, none above zero.
    const uint32 SeqAfter = Terrain->NextSeq;
    EXPECT_EQ(Site.GS->SinkShaftToDepth(std::nanf("")), 0.f);
    EXPECT_EQ(Terrain->NextSeq, SeqAfter);
    EXPECT_EQ(Site.GS->SinkShaftToDepth(-5.f), 0.f);
    // A client never digs.
    Site.MakeClient();
    EXPECT_EQ(Site.GS->SinkShaftToDepth(10.f), 0.f);
}

uint64 SiteLookSum(const AZorvSiteTerrain& Terrain)
{
    uint64 Sum = 0;
    for (const auto& [Coord, Look] : Terrain.ChunkLooks)
    {
        Sum += (static_cast<uint64>(Look) + 1) * (static_cast<uint64>(static_cast<uint32>(Coord.X * 73856093 ^ Coord.Y * 19349663 ^ Coord.Z * 83492791)) | 1);
    }
    return Sum;
}

TEST(ZorvSiteZero, TheSameSeedGivesTheSameSiteOnOneWorkerAndOnEight)
{
    int32 Signatures[2] = {};
    size_t Chunks[2] = {};
    uint64 Looks[2] = {};
    const int32 Workers[2] = {1, 8};
    for (int32 Run = 0; Run < 2; ++Run)
    {
        FTaskPool::Get().Start(Workers[Run]);
        FZorvTestSite Site;
        Site.GS->SiteGen = FZorvSiteGen::FromSeed(1337);
        Site.World->BeginPlay();
        AZorvSiteTerrain* Terrain = PlaceSite(Site, 150.f, FVector(0, 0, 0));
        ASSERT_TRUE(Terrain->VoxelWorld);
        Signatures[Run] = Site.GS->SiteGen.Signature;
        Chunks[Run] = Terrain->ChunkLooks.size();
        Looks[Run] = SiteLookSum(*Terrain);
    }
    FTaskPool::Get().Start(FTaskPool::DefaultNumWorkers());
    EXPECT_NE(Signatures[0], 0);
    EXPECT_EQ(Signatures[0], Signatures[1]);
    EXPECT_EQ(Chunks[0], Chunks[1]);
    EXPECT_EQ(Looks[0], Looks[1]);
}
} // namespace

TEST(ZorvSiteZero, TheHostsDepthCheatSinksTheShaftAndPutsTheWorkerOnItsFloor)
{
    FZorvTestSite Site{NM_ListenServer};
    Site.GS->SiteGen = FZorvSiteGen::FromSeed(42);
    AZorvPlayerState* Ann = Site.AddPlayer("Ann");
    AZorvPlayerController* PC = Site.World->SpawnActor<AZorvPlayerController>();
    PC->SetIsLocalPlayerController(true);
    Ann->SetOwner(PC);
    PC->SetPlayerState(Ann);
    Site.World->BeginPlay();
    AZorvSiteTerrain* Terrain = PlaceSite(Site, 0.f, FVector(0, 0, 0));
    AZorvCharacter* Worker = Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 200), FRotator());
    PC->Possess(Worker);

    // A client's controller asks the same: nothing is dug.
    PC->SetIsLocalPlayerController(false);
    const uint32 Before = Terrain->NextSeq;
    PC->ServerCheat("depth", "12.0");
    EXPECT_EQ(Terrain->NextSeq, Before);

    PC->SetIsLocalPlayerController(true);
    PC->ConsoleCommand("ZorvTeleportDepth 12");
    EXPECT_EQ(Terrain->NextSeq - Before, ZorvDepth::PlanShaftSlabs(0.0, -1200.0).size());
    // The worker stands on the shaft's floor, 12 m below zero.
    EXPECT_NEAR(ZorvDepth::GetActorDepthBelowZeroM(Worker), 12.f, 1.2f);
    // Text that is no number digs nothing.
    const uint32 After = Terrain->NextSeq;
    PC->ServerCheat("depth", "deep");
    EXPECT_EQ(Terrain->NextSeq, After);
}
