#include "../../ZorvTerrain/ZorvGroundFixtures.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetTestSite.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <mutex>

// The ground of the test site; it remembers the sequence numbers it applied, in order.
class AZorvNetTestTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvNetTestTerrain, AZorvTerrainActor, Zorvane)
public:
    TArray<uint32> AppliedSeqs;
    void PrepareGeneration() override
    {
        Config = ZorvGroundFixtures::MakeFlatTestConfig();
        Palette = ZorvGroundFixtures::MakeTestPalette();
    }
    void OnOpApplied(const FZorvOp& Op, const FZorvOpResult&) override { AppliedSeqs.push_back(Op.Seq); }
};
ZCLASS_IMPL(AZorvNetTestTerrain)

namespace
{
class FLogLines : public FOutputDevice
{
public:
    FLogLines() { FLog::AddOutputDevice(this); }
    ~FLogLines() override { FLog::RemoveOutputDevice(this); }
    void Serialize(const FLogLine& Line) override
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        Lines.push_back(Line.Message);
    }
    TArray<FString> Containing(const FString& Text) const
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        TArray<FString> Found;
        for (const FString& Line : Lines)
        {
            if (Line.find(Text) != FString::npos)
            {
                Found.push_back(Line);
            }
        }
        return Found;
    }

private:
    mutable std::mutex Mutex;
    TArray<FString> Lines;
};

AZorvNetTestTerrain* PlaceTerrain(UWorld* World)
{
    // Every peer's map places the same actor under the same name.
    FActorSpawnParameters Params;
    Params.Name = FName("Terrain");
    Params.bDeferConstruction = true;
    AZorvNetTestTerrain* Terrain =
        Cast<AZorvNetTestTerrain>(World->SpawnActor(AZorvNetTestTerrain::StaticClass(), nullptr, Params));
    Terrain->FinishSpawning(FTransform::Identity);
    return Terrain;
}

// A host world over the loopback wire, and clients that join it while the host keeps digging.
struct FJoinCase
{
    const char* Label;
    int32 Players;
    /// Host strokes before the first player joins and between two joins.
    int32 DigsBeforeJoin;
};

void PrintTo(const FJoinCase& Case, std::ostream* Out) { *Out << Case.Label; }

class ZorvTerrainNetTest : public ::testing::TestWithParam<FJoinCase>
{
protected:
    void SetUp() override
    {
        UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_TerrainNetHost"), NM_ListenServer);
        AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
        HostWorld->SetGameMode(GameMode);
        FString Error;
        GameMode->InitGame("L_TerrainNetHost", "", Error);
        GameMode->InitGameState();
        HostWorld->BeginPlay();
        HostTerrain = PlaceTerrain(HostWorld);
        Site = std::make_unique<FNetTestSite>(HostWorld);
        ASSERT_TRUE(Site->Server->IsServer());
    }
    void TearDown() override
    {
        Site.reset();
        FObjectTable::Get().PurgeGarbage();
    }

    void Join(const FString& Name)
    {
        UWorld* World = UWorld::CreateWorld(nullptr, FName("L_TerrainNet" + Name), NM_Client);
        World->BeginPlay();
        PlaceTerrain(World);
        ASSERT_TRUE(Site->JoinWorld(World, Name).Driver->IsClient());
    }

    void Pump(int32 Frames, float DeltaSeconds = 1.f / 30.f) { Site->Pump(Frames, DeltaSeconds); }

    // One stroke on the host, spread over the flat middle of the site so that many chunks change.
    void HostDig()
    {
        const int32 I = Digs++;
        FZorvOp Op = ZorvGroundFixtures::MakeToolDigOp(FVector(-900.0 + 137.0 * (I % 14), -900.0 + 151.0 * ((I / 14) % 12), -40.0 * (I % 3)),
                                                       70.f + 10.f * float(I % 4), 200.f);
        Op.Strength = 254;
        Op.Tier = 5;
        HostTerrain->ApplyOpAuthority(Op);
        HostHashAt[HostTerrain->LastSeq] = HostTerrain->GetTerrainHash();
    }

    static AZorvNetTestTerrain* TerrainOf(const FNetTestClient& Client)
    {
        return Cast<AZorvNetTestTerrain>(AZorvTerrainActor::FindTerrainActor(Client.World));
    }
    static AZorvPlayerController* ControllerOf(const FNetTestClient& Client)
    {
        for (AActor* Actor : Client.World->GetActors())
        {
            if (auto* Controller = Cast<AZorvPlayerController>(Actor); Controller && IsValid(Controller))
            {
                return Controller;
            }
        }
        return nullptr;
    }

    TUniquePtr<FNetTestSite> Site;
    AZorvNetTestTerrain* HostTerrain = nullptr;
    int32 Digs = 0;
    /// The host's world hash after each of its digs, by the dig's sequence number.
    TMap<uint32, uint32> HostHashAt;
};
} // namespace

TEST_P(ZorvTerrainNetTest, PlayersWhoJoinWhileTheHostDigsEndOnTheHostsGround)
{
    const FJoinCase& Case = GetParam();
    FLogLines Log;
    for (int32 Player = 0; Player < Case.Players; ++Player)
    {
        for (int32 I = 0; I < Case.DigsBeforeJoin; ++I)
        {
            HostDig();
            Pump(1);
        }
        Join(Str::Printf("Player%d", Player));
        // The host keeps digging while the joiner's snapshot is on the way.
        for (int32 I = 0; I < 12; ++I)
        {
            HostDig();
            Pump(1);
        }
    }
    Pump(60);
    for (int32 I = 0; I < 5; ++I)
    {
        HostDig();
        Pump(1);
    }
    // Past the first hash report of every player (30 s after it synced).
    Pump(400, 0.1f);

    const uint32 HostSeq = HostTerrain->LastSeq;
    const uint32 HostHash = HostTerrain->GetTerrainHash();
    EXPECT_EQ(HostSeq, uint32(Digs));
    ASSERT_EQ(Site->Clients.size(), size_t(Case.Players));
    for (const auto& Client : Site->Clients)
    {
        AZorvNetTestTerrain* Terrain = TerrainOf(*Client);
        AZorvPlayerController* Controller = ControllerOf(*Client);
        ASSERT_NE(Terrain, nullptr);
        ASSERT_NE(Controller, nullptr);
        const FString Name = Controller->GetName();
        SCOPED_TRACE(Name);
        EXPECT_FALSE(Terrain->HasAuthority());
        EXPECT_TRUE(Terrain->bSynced);
        EXPECT_TRUE(Terrain->QueuedOps.empty());
        EXPECT_EQ(Terrain->LastSeq, HostSeq);
        ASSERT_TRUE(Terrain->VoxelWorld);
        EXPECT_EQ(Terrain->VoxelWorld->ComputeHash(), HostHash);

        // Each op after the snapshot was applied once, in order, and none it already held.
        ASSERT_FALSE(Terrain->AppliedSeqs.empty());
        EXPECT_EQ(Terrain->AppliedSeqs.front(), Terrain->SnapshotSeq + 1);
        for (size_t I = 1; I < Terrain->AppliedSeqs.size(); ++I)
        {
            EXPECT_EQ(Terrain->AppliedSeqs[I], Terrain->AppliedSeqs[I - 1] + 1);
        }
        EXPECT_EQ(Terrain->AppliedSeqs.back(), HostSeq);

        // The host compared the player's report with its own ground and found them equal.
        const FString Match = Str::Printf("Terrain hash report from %s: seq %u hash %08x -> server seq %u hash %08x : MATCH",
                                          Name.c_str(), HostSeq, HostHash, HostSeq, HostHash);
        EXPECT_FALSE(Log.Containing(Match).empty()) << Match;
    }
    EXPECT_TRUE(Log.Containing("DIFFERENT").empty());

    // Every snapshot went out in parts of 32768 bytes (the last one the rest), more than one.
    const TArray<FString> Sent = Log.Containing("Terrain sync to ");
    const TArray<FString> Synced = Log.Containing("Client terrain synced: ");
    ASSERT_EQ(Sent.size(), size_t(Case.Players));
    ASSERT_EQ(Synced.size(), size_t(Case.Players));
    for (size_t I = 0; I < Sent.size(); ++I)
    {
        int32 Parts = 0;
        int32 Bytes = 0;
        ASSERT_EQ(std::sscanf(Sent[I].c_str() + Sent[I].find(": ") + 2, "%d parts", &Parts), 1) << Sent[I];
        ASSERT_EQ(std::sscanf(Synced[I].c_str() + Synced[I].find(": ") + 2, "%d bytes", &Bytes), 1) << Synced[I];
        EXPECT_GE(Parts, 2);
        EXPECT_EQ(Parts, (Bytes + AZorvTerrainActor::SnapshotPartBytes - 1) / AZorvTerrainActor::SnapshotPartBytes);
        // The line names the ground's hash once its chunks are in: the host's at that number.
        unsigned Seq = 0, Hash = 0;
        ASSERT_EQ(std::sscanf(Synced[I].c_str() + Synced[I].find(": ") + 2, "%d bytes, seq %u, hash %x.", &Bytes, &Seq, &Hash), 3) << Synced[I];
        ASSERT_TRUE(HostHashAt.count(Seq)) << Synced[I];
        EXPECT_EQ(Hash, HostHashAt[Seq]) << Synced[I];
    }
}

INSTANTIATE_TEST_SUITE_P(Crews, ZorvTerrainNetTest,
                         ::testing::Values(FJoinCase{"OnePlayer", 1, 60}, FJoinCase{"ThreePlayers", 3, 25}),
                         [](const ::testing::TestParamInfo<FJoinCase>& Info) { return FString(Info.param.Label); });

// A joined player digs with a shovel in hand: the stroke goes to the host, which cuts the
// ground through its terrain's one door, and every machine ends on the same ground.
TEST_F(ZorvTerrainNetTest, AClientsShovelStrokesReachEveryMachine)
{
    Join("Digger");
    Join("Watcher");
    Pump(90);
    ASSERT_EQ(Site->Clients.size(), size_t(2));
    UZorvToolDef* Shovel = NewObject<UZorvToolDef>();
    Shovel->ToolId = FName("Shovel");
    Shovel->ToolClass = EZorvToolClass::Shovel;
    Shovel->UseInterval = 0.1f;
    // The digger's worker on the host, stood on the flat ground with the shovel in hand.
    AZorvPlayerController* HostSide = nullptr;
    for (AActor* Actor : Site->ServerWorld->GetActors())
    {
        if (auto* PC = Cast<AZorvPlayerController>(Actor); PC && IsValid(PC) && !PC->IsLocalController() && !HostSide)
        {
            HostSide = PC;
        }
    }
    ASSERT_NE(HostSide, nullptr);
    AZorvCharacter* Digger = Cast<AZorvCharacter>(HostSide->GetPawn());
    if (!Digger)
    {
        Digger = Site->ServerWorld->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 93), FRotator());
        HostSide->Possess(Digger);
    }
    Digger->SetActorLocation(FVector(0, 0, 93), false, nullptr, ETeleportType::TeleportPhysics);
    Digger->Inventory->SetSlot(Digger->Inventory->ActiveSlot, FZorvItemInstance::MakeTool(Shovel));
    Pump(30);
    // The digger's own copy sends the strokes, as its held button would.
    AZorvCharacter* Own = nullptr;
    for (AActor* Actor : Site->Clients[0]->World->GetActors())
    {
        if (auto* W = Cast<AZorvCharacter>(Actor); W && W->IsLocallyControlled())
        {
            Own = W;
        }
    }
    ASSERT_NE(Own, nullptr);
    const uint32 SeqBefore = HostTerrain->LastSeq;
    for (int32 I = 0; I < 4; ++I)
    {
        const FVector Camera = Own->Camera->GetComponentLocation();
        Own->ServerPrimary(Camera, (FVector(80.0 + 20.0 * I, 10.0 * I, 0) - Camera).GetSafeNormal());
        Pump(10);
    }
    Pump(30);
    EXPECT_EQ(HostTerrain->LastSeq, SeqBefore + 4);
    EXPECT_GT(HostTerrain->GetModifiedChunkCount(), 0);
    for (const auto& Client : Site->Clients)
    {
        AZorvNetTestTerrain* Terrain = TerrainOf(*Client);
        ASSERT_NE(Terrain, nullptr);
        EXPECT_EQ(Terrain->LastSeq, HostTerrain->LastSeq);
        EXPECT_EQ(Terrain->GetTerrainHash(), HostTerrain->GetTerrainHash());
    }
}
