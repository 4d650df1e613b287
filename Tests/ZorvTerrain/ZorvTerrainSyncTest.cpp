#include "ZorvGroundFixtures.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvTerrainSyncComponent.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace ZorvGroundFixtures;

// A terrain on the test site that records the ops it applied.
class AZorvSyncTestTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvSyncTestTerrain, AZorvTerrainActor, ZorvTerrain)
public:
    TArray<uint32> AppliedSeqs;
    int32 Snapshots = 0;
    void PrepareGeneration() override
    {
        Config = MakeFlatTestConfig();
        Palette = MakeTestPalette();
    }
    void OnOpApplied(const FZorvOp& Op, const FZorvOpResult&) override { AppliedSeqs.push_back(Op.Seq); }
    void OnSnapshotLoaded() override { ++Snapshots; }
};
ZCLASS_IMPL(AZorvSyncTestTerrain)

namespace
{
// Collects the terrain log lines written while it lives.
class FLogCapture : public FOutputDevice
{
public:
    FLogCapture() { FLog::AddOutputDevice(this); }
    ~FLogCapture() override { FLog::RemoveOutputDevice(this); }
    void Serialize(const FLogLine& Line) override
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        Lines.push_back(Line.Message);
    }
    bool Has(const FString& Text) const
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        for (const FString& Line : Lines)
        {
            if (Line.find(Text) != FString::npos)
            {
                return true;
            }
        }
        return false;
    }
    int32 Count(const FString& Text) const
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        int32 N = 0;
        for (const FString& Line : Lines)
        {
            N += Line.find(Text) != FString::npos ? 1 : 0;
        }
        return N;
    }

private:
    mutable std::mutex Mutex;
    TArray<FString> Lines;
};

FZorvOp Dig(double X, double Y)
{
    FZorvOp Op = MakeToolDigOp(FVector(X, Y, 0), 60, 100);
    Op.Strength = 254;
    return Op;
}

// A server world and a client world, each with its own terrain; the tests carry the messages.
class ZorvTerrainSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServerWorld = UWorld::CreateWorld(nullptr, FName("SyncServer"), NM_ListenServer);
        ServerWorld->BeginPlay();
        Server = ServerWorld->SpawnActor<AZorvSyncTestTerrain>();
        ClientWorld = UWorld::CreateWorld(nullptr, FName("SyncClient"), NM_Client);
        ClientWorld->BeginPlay();
        Client = ClientWorld->SpawnActorDeferred<AZorvSyncTestTerrain>(nullptr, FTransform::Identity);
        Client->SetRole(ROLE_SimulatedProxy);
        Client->FinishSpawning(FTransform::Identity);
    }
    void TearDown() override
    {
        ServerWorld->EndWorld(EEndPlayReason::Quit, true);
        ClientWorld->EndWorld(EEndPlayReason::Quit, true);
    }

    // Applies an edit on the server and returns it as it travels (numbered).
    FZorvOp ServerEdit(double X, double Y)
    {
        FZorvOp Op = Dig(X, Y);
        Server->ApplyOpAuthority(Op);
        return Op;
    }

    void SendSnapshot(bool bReverse = false)
    {
        TArray<TArray<uint8>> Parts;
        uint32 Seq = 0;
        Server->BuildSnapshotParts(Parts, Seq);
        Client->BeginSnapshot(Seq, int32(Parts.size()));
        for (int32 I = 0; I < int32(Parts.size()); ++I)
        {
            const int32 Index = bReverse ? int32(Parts.size()) - 1 - I : I;
            Client->ReceiveSnapshotPart(Index, Parts[size_t(Index)]);
        }
    }

    UWorld* ServerWorld = nullptr;
    UWorld* ClientWorld = nullptr;
    AZorvSyncTestTerrain* Server = nullptr;
    AZorvSyncTestTerrain* Client = nullptr;
};
} // namespace

TEST_F(ZorvTerrainSyncTest, OpsInFlightDuringTheSnapshotAreAppliedOnceAfterIt)
{
    for (int32 I = 0; I < 4; ++I)
    {
        ServerEdit(100.0 * I, 0);
    }
    const FZorvOp Op5 = ServerEdit(-200, 100);
    const FZorvOp Op6 = ServerEdit(-300, 100);
    TArray<TArray<uint8>> Parts;
    uint32 Seq = 0;
    Server->BuildSnapshotParts(Parts, Seq);
    EXPECT_EQ(Seq, 6u);
    const FZorvOp Op7 = ServerEdit(-400, 100);

    // The batches arrive before the snapshot, out of order.
    Client->MulticastApplyOps_Implementation({Op7});
    Client->MulticastApplyOps_Implementation({Op5, Op6});
    EXPECT_EQ(Client->QueuedOps.size(), 3u);
    EXPECT_TRUE(Client->AppliedSeqs.empty());

    FLogCapture Log;
    Client->BeginSnapshot(Seq, int32(Parts.size()));
    for (int32 I = int32(Parts.size()) - 1; I >= 0; --I)
    {
        EXPECT_FALSE(Client->bSynced);
        Client->ReceiveSnapshotPart(I, Parts[size_t(I)]);
    }
    EXPECT_TRUE(Client->bSynced);
    EXPECT_EQ(Client->AppliedSeqs, (TArray<uint32>{7}));
    EXPECT_EQ(Client->LastSeq, 7u);
    EXPECT_EQ(Client->Snapshots, 1);
    EXPECT_EQ(Client->GetTerrainHash(), Server->GetTerrainHash());
    EXPECT_TRUE(Log.Has(Str::Printf("Client terrain synced: ")));

    // Repeats change nothing; a new op is applied at once.
    Client->MulticastApplyOps_Implementation({Op6, Op7});
    EXPECT_EQ(Client->AppliedSeqs, (TArray<uint32>{7}));
    const FZorvOp Op8 = ServerEdit(0, -300);
    Client->MulticastApplyOps_Implementation({Op8});
    EXPECT_EQ(Client->AppliedSeqs, (TArray<uint32>{7, 8}));
    EXPECT_EQ(Client->GetTerrainHash(), Server->GetTerrainHash());
}

TEST_F(ZorvTerrainSyncTest, QueuedOpsAreAppliedInSequenceOrder)
{
    TArray<FZorvOp> Ops;
    for (int32 I = 0; I < 5; ++I)
    {
        Ops.push_back(ServerEdit(80.0 * I, 40.0 * I));
    }
    Client->MulticastApplyOps_Implementation({Ops[3], Ops[1], Ops[4], Ops[0], Ops[2]});
    Client->BeginSnapshot(0, 0);
    EXPECT_TRUE(Client->bSynced);
    EXPECT_EQ(Client->AppliedSeqs, (TArray<uint32>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Client->GetTerrainHash(), Server->GetTerrainHash());
}

TEST_F(ZorvTerrainSyncTest, AnUndugSiteTravelsAsOneHeaderPart)
{
    TArray<TArray<uint8>> Parts;
    uint32 Seq = 99;
    Server->BuildSnapshotParts(Parts, Seq);
    ASSERT_EQ(Parts.size(), 1u);
    EXPECT_EQ(Seq, 0u);
    FLogCapture Log;
    Client->BeginSnapshot(Seq, 1);
    Client->ReceiveSnapshotPart(0, Parts[0]);
    EXPECT_TRUE(Client->bSynced);
    EXPECT_TRUE(Log.Has(Str::Printf("Client terrain synced: %d bytes, seq 0", int32(Parts[0].size()))));
}

TEST_F(ZorvTerrainSyncTest, StrayRepeatedAndLatePartsNeverCompleteASnapshotWrongly)
{
    for (FZorvOp Op : MakeRandomOps(150, 7))
    {
        Server->ApplyOpAuthority(Op);
    }
    TArray<TArray<uint8>> Parts;
    uint32 Seq = 0;
    Server->BuildSnapshotParts(Parts, Seq);
    ASSERT_GE(Parts.size(), 2u);

    Client->ReceiveSnapshotPart(0, Parts[0]); // before any announcement: ignored
    Client->BeginSnapshot(Seq, int32(Parts.size()));
    EXPECT_TRUE(Client->SnapshotParts.empty());

    FLogCapture Log;
    const TArray<uint8> Junk = {1, 2, 3};
    Client->ReceiveSnapshotPart(int32(Parts.size()), Junk); // outside the announced count
    Client->ReceiveSnapshotPart(-1, Junk);
    EXPECT_EQ(Log.Count("outside the announced"), 2);
    EXPECT_TRUE(Client->SnapshotParts.empty());

    Client->ReceiveSnapshotPart(0, Junk); // replaced below, counted once
    Client->ReceiveSnapshotPart(0, Parts[0]);
    EXPECT_EQ(Client->SnapshotParts.size(), 1u);
    for (size_t I = 1; I < Parts.size(); ++I)
    {
        Client->ReceiveSnapshotPart(int32(I), Parts[I]);
    }
    EXPECT_TRUE(Client->bSynced);
    EXPECT_EQ(Client->GetTerrainHash(), Server->GetTerrainHash());

    const uint32 Hash = Client->GetTerrainHash();
    Client->BeginSnapshot(0, 2); // after the sync: changes nothing
    Client->ReceiveSnapshotPart(0, Junk);
    EXPECT_TRUE(Client->bSynced);
    EXPECT_EQ(Client->GetTerrainHash(), Hash);
    EXPECT_EQ(Client->Snapshots, 1);
}

TEST_F(ZorvTerrainSyncTest, ARefusedSnapshotLeavesTheClientSyncedOnItsOwnGround)
{
    ServerEdit(0, 0);
    TArray<TArray<uint8>> Parts;
    uint32 Seq = 0;
    Server->BuildSnapshotParts(Parts, Seq);
    Parts.back().back() ^= 0x5A;
    FLogCapture Log;
    Client->BeginSnapshot(Seq, int32(Parts.size()));
    for (size_t I = 0; I < Parts.size(); ++I)
    {
        Client->ReceiveSnapshotPart(int32(I), Parts[I]);
    }
    EXPECT_TRUE(Log.Has("Client terrain snapshot failed to load."));
    EXPECT_TRUE(Client->bSynced);
    EXPECT_EQ(Client->LastSeq, Seq);
    EXPECT_EQ(Client->GetModifiedChunkCount(), 0);
    EXPECT_EQ(Client->Snapshots, 0);
}

TEST_F(ZorvTerrainSyncTest, TheServerSendsPartsAFewPerTickAndOneSnapshotPerPlayer)
{
    AActor* Player = ServerWorld->SpawnActor<AActor>();
    UZorvTerrainSyncComponent* Sync = NewObject<UZorvTerrainSyncComponent>(Player, nullptr, FName("TerrainSync"));
    Sync->RegisterComponent();

    FLogCapture Log;
    Sync->StartSnapshot();
    EXPECT_TRUE(Sync->bSnapshotStarted);
    EXPECT_EQ(Sync->OutgoingParts.size(), 1u);
    EXPECT_TRUE(Log.Has("Terrain sync to " + Player->GetName() + ": 1 parts at seq 0."));

    // A blob of 100000 bytes: 32768 x 3 + 1696, two parts a tick.
    Sync->OutgoingParts.clear();
    for (int32 Size : {32768, 32768, 32768, 1696})
    {
        Sync->OutgoingParts.emplace_back(size_t(Size), uint8(7));
    }
    Sync->NextPart = 0;
    Sync->bSending = true;
    Sync->TickComponent(0.016f, LEVELTICK_All, nullptr);
    EXPECT_EQ(Sync->NextPart, 2);
    EXPECT_TRUE(Sync->bSending);
    Sync->TickComponent(0.016f, LEVELTICK_All, nullptr);
    EXPECT_EQ(Sync->NextPart, 4);
    EXPECT_FALSE(Sync->bSending);
    EXPECT_TRUE(Sync->OutgoingParts.empty());

    Sync->StartSnapshot(); // a second request of the same player
    EXPECT_EQ(Log.Count("Terrain sync to "), 1);
}

TEST_F(ZorvTerrainSyncTest, HashReportsAreComparedAtMostEvery15Seconds)
{
    ServerEdit(0, 0);
    AActor* Player = ServerWorld->SpawnActor<AActor>();
    UZorvTerrainSyncComponent* Sync = NewObject<UZorvTerrainSyncComponent>(Player, nullptr, FName("TerrainSync"));
    Sync->RegisterComponent();
    FLogCapture Log;
    Sync->ServerReportHash_Implementation(Server->LastSeq, Server->GetTerrainHash());
    EXPECT_EQ(Log.Count(": MATCH"), 1);
    Sync->ServerReportHash_Implementation(Server->LastSeq, Server->GetTerrainHash() ^ 1u);
    EXPECT_EQ(Log.Count("Terrain hash report from"), 1); // within 15 s: dropped unseen
    Sync->LastHashCheckTime -= 15.0;
    Sync->ServerReportHash_Implementation(Server->LastSeq, Server->GetTerrainHash() ^ 1u);
    EXPECT_EQ(Log.Count(": DIFFERENT (seq may differ)"), 1);
}

TEST_F(ZorvTerrainSyncTest, EditsThatChangeNothingDoNotSplitTheHashReport)
{
    ServerEdit(0, 0);
    const uint32 SeqAfterDig = Server->LastSeq;
    const uint32 Hash = Server->GetTerrainHash();
    // A dig high in the air is numbered but changes no chunk, so it is never sent.
    FZorvOp InTheAir = Dig(0, 0);
    InTheAir.Center.Z = 5000.0;
    EXPECT_TRUE(Server->ApplyOpAuthority(InTheAir).ChangedChunks.empty());
    ASSERT_GT(Server->LastSeq, SeqAfterDig);
    ASSERT_EQ(Server->GetTerrainHash(), Hash);

    AActor* Player = ServerWorld->SpawnActor<AActor>();
    UZorvTerrainSyncComponent* Sync = NewObject<UZorvTerrainSyncComponent>(Player, nullptr, FName("TerrainSync"));
    Sync->RegisterComponent();
    FLogCapture Log;
    Sync->ServerReportHash_Implementation(SeqAfterDig, Hash);
    EXPECT_EQ(Log.Count(": MATCH"), 1);
    // A client that misses the ground-changing edit is still told apart.
    Sync->LastHashCheckTime -= 15.0;
    Sync->ServerReportHash_Implementation(SeqAfterDig - 1, Hash);
    EXPECT_EQ(Log.Count(": DIFFERENT (seq may differ)"), 1);
}
