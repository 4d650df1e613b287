#include "ZorvGroundFixtures.h"
#include "ZorvTestCrate.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "ZorvWorkersHeld.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "ZorvTerrain/Public/ZorvOpWire.h"
#include "ZorvTerrain/Public/ZorvTerrainBlob.h"
#include "ZorvTerrain/Public/ZorvTerrainSyncComponent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

using namespace ZorvGroundFixtures;

// A terrain on the test site that records the ops it applied.
class AZorvSyncTestTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvSyncTestTerrain, AZorvTerrainActor, ZorvTerrain)
public:
    TArray<uint32> AppliedSeqs;
    int32 Snapshots = 0;
    int32 Prepared = 0;
    bool bSeedKnown = true;
    bool CanInitialize() override { return bSeedKnown; }
    void PrepareGeneration() override
    {
        ++Prepared;
        Config = MakeFlatTestConfig();
        Palette = MakeTestPalette();
    }
    void OnOpApplied(const FZorvOp& Op, const FZorvOpResult&) override { AppliedSeqs.push_back(Op.Seq); }
    void OnSnapshotLoaded() override { ++Snapshots; }
};
ZCLASS_IMPL(AZorvSyncTestTerrain)

// A player standing somewhere: a pawn with a place in the world.
class AZorvSyncTestPawn : public APawn
{
    ZCLASS(AZorvSyncTestPawn, APawn, ZorvTerrain)
public:
    AZorvSyncTestPawn() { RootComponent = CreateDefaultSubobject<USceneComponent>("Root"); }
};
ZCLASS_IMPL(AZorvSyncTestPawn)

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
    // Installed at once (the snapshot was cut at 6); the synced line, with the hash of the ground
    // at 7 (the op in flight is in) as the host has it, once the chunks have streamed in.
    int32 Bytes = 0;
    for (const TArray<uint8>& Part : Parts)
    {
        Bytes += int32(Part.size());
    }
    EXPECT_TRUE(Log.Has(Str::Printf("Client terrain installed: %d bytes, seq 6; ", Bytes)));
    const uint32 HostHash = Server->GetTerrainHash();
    for (int32 Frame = 0; Frame < 100000 && !Log.Has("Client terrain synced: "); ++Frame)
    {
        ClientWorld->Tick(LEVELTICK_All, 1.f / 30.f);
        std::this_thread::yield();
    }
    EXPECT_TRUE(Log.Has(Str::Printf("Client terrain synced: %d bytes, seq 7, hash %08x.", Bytes, HostHash)));
    EXPECT_EQ(Log.Count("Client terrain synced: "), 1);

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
    EXPECT_TRUE(Log.Has(Str::Printf("Client terrain synced: %d bytes, seq 0, hash %08x.", int32(Parts[0].size()), Server->GetTerrainHash())));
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

TEST_F(ZorvTerrainSyncTest, ARefusedSnapshotIsAskedForAgainAndNeverSyncsOnTheClientsOwnGround)
{
    ServerEdit(0, 0);
    TArray<TArray<uint8>> Parts;
    uint32 Seq = 0;
    Server->BuildSnapshotParts(Parts, Seq);
    const FZorvOp Later = ServerEdit(200, 0);
    TArray<TArray<uint8>> Damaged = Parts;
    Damaged.back().back() ^= 0x5A;
    int32 Requests = 0;
    Client->RequestSnapshotAgain = [&] { ++Requests; };
    FLogCapture Log;
    Client->BeginSnapshot(Seq, int32(Damaged.size()));
    Client->MulticastApplyOps_Implementation({Later});
    for (size_t I = 0; I < Damaged.size(); ++I)
    {
        Client->ReceiveSnapshotPart(int32(I), Damaged[I]);
    }
    EXPECT_TRUE(Log.Has("Client terrain snapshot failed to load."));
    EXPECT_TRUE(Log.Has("Client terrain snapshot failed to load; asking the host again (1 of 3)."));
    EXPECT_FALSE(Client->bSynced);
    EXPECT_EQ(Requests, 1);
    EXPECT_EQ(Client->LastSeq, 0u);
    EXPECT_EQ(Client->SnapshotNumParts, -1) << "parts of the refused snapshot are not collected any more";
    EXPECT_EQ(Client->QueuedOps.size(), 1u) << "ops keep waiting for the fresh snapshot";

    // The fresh snapshot syncs, and the queued op newer than it is applied once.
    Client->BeginSnapshot(Seq, int32(Parts.size()));
    for (size_t I = 0; I < Parts.size(); ++I)
    {
        Client->ReceiveSnapshotPart(int32(I), Parts[I]);
    }
    EXPECT_TRUE(Client->bSynced);
    EXPECT_EQ(Client->GetTerrainHash(), Server->GetTerrainHash());
    EXPECT_EQ(Client->Snapshots, 1);
}

TEST_F(ZorvTerrainSyncTest, AClientGivesUpPlainlyAfterItsRetries)
{
    int32 Requests = 0;
    TArray<FString> Told;
    Client->RequestSnapshotAgain = [&] { ++Requests; };
    Client->TellPlayer = [&](const FString& Message) { Told.push_back(Message); };
    const TArray<uint8> Junk = {1, 2, 3};
    FLogCapture Log;
    for (int32 Try = 0; Try <= AZorvTerrainActor::MaxSnapshotRetries; ++Try)
    {
        Client->BeginSnapshot(0, 1);
        Client->ReceiveSnapshotPart(0, Junk);
    }
    EXPECT_EQ(Requests, AZorvTerrainActor::MaxSnapshotRetries);
    EXPECT_FALSE(Client->bSynced);
    EXPECT_TRUE(Client->bSyncFailed);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_EQ(Told[0], AZorvTerrainActor::SyncFailedMessage);
    EXPECT_TRUE(Log.Has("gave up after 4 requests"));

    // Nothing afterwards syncs it or piles up.
    Client->BeginSnapshot(0, 0);
    Client->MulticastApplyOps_Implementation({ServerEdit(0, 0)});
    EXPECT_FALSE(Client->bSynced);
    EXPECT_TRUE(Client->QueuedOps.empty());
    EXPECT_EQ(Told.size(), 1u);
}

TEST_F(ZorvTerrainSyncTest, AnnouncementsOutsideTheBoundAreRefused)
{
    int32 Requests = 0;
    Client->RequestSnapshotAgain = [&] { ++Requests; };
    for (int32 Parts : {-1, -1000, AZorvTerrainActor::MaxSnapshotParts + 1})
    {
        Client->BeginSnapshot(5, Parts);
        EXPECT_FALSE(Client->bSynced) << Parts;
        EXPECT_EQ(Client->SnapshotNumParts, -1) << Parts;
    }
    EXPECT_EQ(Requests, 3);
}

TEST_F(ZorvTerrainSyncTest, ASnapshotThatStallsTimesOutAndIsAskedForAgain)
{
    ServerEdit(0, 0);
    TArray<TArray<uint8>> Parts;
    uint32 Seq = 0;
    Server->BuildSnapshotParts(Parts, Seq);
    int32 Requests = 0;
    Client->RequestSnapshotAgain = [&] { ++Requests; };
    ASSERT_TRUE(Client->VoxelWorld);

    // Nothing announced yet: the wait runs from the first tick with a world.
    Client->TickSnapshotWait(AZorvTerrainActor::SnapshotTimeoutSeconds - 1.0f);
    EXPECT_EQ(Requests, 0);
    Client->TickSnapshotWait(1.0f);
    EXPECT_EQ(Requests, 1);

    // An announcement and each part restart the wait; silence after them runs it out.
    Client->BeginSnapshot(Seq, int32(Parts.size()) + 1);
    Client->TickSnapshotWait(AZorvTerrainActor::SnapshotTimeoutSeconds - 1.0f);
    Client->ReceiveSnapshotPart(0, Parts[0]);
    Client->TickSnapshotWait(AZorvTerrainActor::SnapshotTimeoutSeconds - 1.0f);
    EXPECT_EQ(Requests, 1);
    Client->TickSnapshotWait(1.0f);
    EXPECT_EQ(Requests, 2);
    EXPECT_FALSE(Client->bSynced);

    // The actor's tick counts real seconds, not game time: a client stepping its game faster
    // than real time keeps waiting for a slow host.
    double Clock = 100.0;
    Client->SnapshotWaitClock = [&Clock] { return Clock; };
    Client->BeginSnapshot(Seq, int32(Parts.size()) + 1);
    Client->Tick(0.016f);
    Client->Tick(AZorvTerrainActor::SnapshotTimeoutSeconds * 4);
    EXPECT_EQ(Requests, 2) << "a long game step with no real time passing";
    Clock += AZorvTerrainActor::SnapshotTimeoutSeconds + 1.0;
    Client->Tick(0.016f);
    EXPECT_EQ(Requests, 3);

    // A synced terrain never times out; neither does the host's.
    SendSnapshot();
    ASSERT_TRUE(Client->bSynced);
    Client->TickSnapshotWait(1000.0f);
    Server->TickSnapshotWait(1000.0f);
    EXPECT_EQ(Requests, 3);
}

TEST_F(ZorvTerrainSyncTest, OpsQueuedWhileUnsyncedAreBounded)
{
    int32 Requests = 0;
    Client->RequestSnapshotAgain = [&] { ++Requests; };
    FZorvOp Op = Dig(0, 0);
    TArray<FZorvOp> Batch(size_t(AZorvTerrainActor::MaxQueuedOps), Op);
    for (int32 I = 0; I < int32(Batch.size()); ++I)
    {
        Batch[size_t(I)].Seq = uint32(I + 1);
    }
    Client->MulticastApplyOps_Implementation(Batch);
    EXPECT_EQ(int32(Client->QueuedOps.size()), AZorvTerrainActor::MaxQueuedOps);
    EXPECT_EQ(Requests, 0);
    Op.Seq = uint32(Batch.size() + 1);
    Client->MulticastApplyOps_Implementation({Op});
    EXPECT_EQ(Requests, 1) << "a fresh snapshot, cut after all of these, is asked for";
    EXPECT_TRUE(Client->QueuedOps.empty());
    EXPECT_FALSE(Client->bSynced);
}

TEST_F(ZorvTerrainSyncTest, TheAuthorityIgnoresTheClientsCalls)
{
    ServerEdit(0, 0);
    const uint32 Hash = Server->GetTerrainHash();
    const uint32 Seq = Server->LastSeq;
    FZorvOp Foreign = Dig(300, 300);
    Foreign.Seq = 50;
    Server->MulticastApplyOps_Implementation({Foreign});
    TArray<uint8> Bytes;
    ZorvOpWire::EncodeOps({Foreign}, Bytes);
    Server->MulticastApplyOpBytes_Implementation(Bytes);

    AActor* Player = ServerWorld->SpawnActor<AActor>();
    UZorvTerrainSyncComponent* Sync = NewObject<UZorvTerrainSyncComponent>(Player, nullptr, FName("TerrainSync"));
    Sync->RegisterComponent();
    Sync->ClientBeginSnapshot_Implementation(99, 1);
    Sync->ClientSnapshotPart_Implementation(0, Bytes);
    EXPECT_EQ(Server->GetTerrainHash(), Hash);
    EXPECT_EQ(Server->LastSeq, Seq);
    EXPECT_TRUE(Server->QueuedOps.empty());
    EXPECT_EQ(Server->SnapshotNumParts, -1);
    EXPECT_TRUE(Server->bSynced);
}

TEST_F(ZorvTerrainSyncTest, ASnapshotAskedForAgainIsCutAfreshABoundedNumberOfTimes)
{
    AActor* Player = ServerWorld->SpawnActor<AActor>();
    UZorvTerrainSyncComponent* Sync = NewObject<UZorvTerrainSyncComponent>(Player, nullptr, FName("TerrainSync"));
    Sync->RegisterComponent();
    FLogCapture Log;
    Sync->StartSnapshot();
    ServerEdit(0, 0);
    for (int32 I = 0; I < AZorvTerrainActor::MaxSnapshotRetries + 2; ++I)
    {
        Sync->ServerRequestSnapshotAgain_Implementation();
    }
    EXPECT_EQ(Log.Count(" parts at seq "), 1 + AZorvTerrainActor::MaxSnapshotRetries);
    EXPECT_TRUE(Log.Has(Str::Printf("Terrain sync to %s: 1 parts at seq %u.", Player->GetName().c_str(), Server->LastSeq)));
    EXPECT_TRUE(Log.Has("snapshot asked for again after 3 restarts; refused."));
}

TEST_F(ZorvTerrainSyncTest, NothingIsAnnouncedWhenTheGroundCannotBeSaved)
{
    ServerEdit(0, 0);
    AActor* Player = ServerWorld->SpawnActor<AActor>();
    UZorvTerrainSyncComponent* Sync = NewObject<UZorvTerrainSyncComponent>(Player, nullptr, FName("TerrainSync"));
    Sync->RegisterComponent();
    TArray<TArray<uint8>> Parts = {{1}};
    uint32 Seq = 0;
    FLogCapture Log;
    ZorvTerrain::SetRecordCompressHookForTests([](const uint8*, int32, TArray<uint8>&) { return false; });
    const bool bBuilt = Server->BuildSnapshotParts(Parts, Seq);
    Sync->StartSnapshot();
    TArray<uint8> Blob = {7};
    const bool bSaved = Server->SaveTerrainBlob(Blob);
    ZorvTerrain::SetRecordCompressHookForTests(nullptr);
    EXPECT_FALSE(bBuilt);
    EXPECT_TRUE(Parts.empty());
    EXPECT_FALSE(Sync->bSending);
    EXPECT_EQ(Log.Count(": 0 parts at seq"), 0) << "an empty announcement would sync the client on natural ground";
    EXPECT_TRUE(Log.Has("failed: the ground could not be saved; nothing announced."));
    EXPECT_FALSE(bSaved);
    EXPECT_TRUE(Blob.empty());
    EXPECT_TRUE(Log.Has("Terrain save failed: the dug ground could not be written."));
    TArray<uint8> Good;
    EXPECT_TRUE(Server->SaveTerrainBlob(Good));
    EXPECT_FALSE(Good.empty());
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

// A joined player's snapshot is cut and announced on the host's first tick of its controller,
// before the client asks; the host's own player, a controller the net layer does not send to a
// client, another actor and a client's copy of a controller get none until asked.
TEST_F(ZorvTerrainSyncTest, AJoinedPlayersSnapshotStartsOnItsFirstTickWithoutBeingAskedFor)
{
    ServerEdit(0, 0);
    struct FCase
    {
        const char* Label;
        bool bClientWorld;
        bool bController;
        bool bLocal;
        bool bReplicated;
        bool bStarts;
    };
    const FCase Cases[] = {
        {"a joined player's controller on the host", false, true, false, true, true},
        {"the host's own player", false, true, true, true, false},
        {"a controller the host does not replicate", false, true, false, false, false},
        {"a replicated actor that is no controller", false, false, false, true, false},
        {"a client's copy of a joined controller", true, true, false, true, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        UWorld* World = Case.bClientWorld ? ClientWorld : ServerWorld;
        AActor* Player = nullptr;
        if (Case.bController)
        {
            APlayerController* Controller = World->SpawnActor<APlayerController>();
            Controller->SetIsLocalPlayerController(Case.bLocal);
            Player = Controller;
        }
        else
        {
            Player = World->SpawnActor<AActor>();
        }
        Player->SetReplicates(Case.bReplicated);
        if (Case.bClientWorld)
        {
            Player->SetRole(ROLE_SimulatedProxy);
        }
        UZorvTerrainSyncComponent* Sync = NewObject<UZorvTerrainSyncComponent>(Player, nullptr, FName("TerrainSync"));
        Sync->RegisterComponent();
        FLogCapture Log;
        Sync->TickComponent(0.016f, LEVELTICK_All, nullptr);
        Sync->TickComponent(0.016f, LEVELTICK_All, nullptr);
        EXPECT_EQ(Sync->bSnapshotStarted, Case.bStarts);
        EXPECT_EQ(Log.Count("Terrain sync to " + Player->GetName() + ": 1 parts at seq 1."), Case.bStarts ? 1 : 0);
        if (Case.bStarts)
        {
            Sync->StartSnapshot(); // the client's own request, arriving later
            EXPECT_EQ(Log.Count("Terrain sync to "), 1) << "the request is a repeat of the snapshot already sent";
        }
    }
}

// The snapshot leaves at the component's own pace in real time: a host whose frames are long
// (busy, or slow to draw) sends as much a second as a quick one, and a stall of a whole second
// sends no more in one frame than the frame cap.
TEST_F(ZorvTerrainSyncTest, TheSnapshotLeavesAtItsOwnPaceWhateverTheHostsFrameRate)
{
    struct FCase
    {
        const char* Label;
        TArray<double> SecondsBeforeEachFrame; // the first frame starts the snapshot's clock
        TArray<int32> PartsSentAfterEachFrame;
    };
    // 500 ticks of two parts a second; frame lengths that are exact in binary.
    const double F64 = 1.0 / 64.0;
    const double F1024 = 1.0 / 1024.0;
    const FCase Cases[] = {
        {"64 frames a second: 7 or 8 ticks a frame", {0, F64, F64, F64, F64, F64, F64, F64}, {2, 16, 32, 48, 64, 80, 94, 100}},
        {"8 frames a second: 32 ticks a frame at most", {0, 0.125, 0.125}, {2, 66, 100}},
        {"1024 frames a second: a tick each frame", {0, F1024, F1024, F1024, F1024}, {2, 4, 6, 8, 10}},
        {"a stall of a second, then quick frames: no burst is owed", {0, 1.0, F1024, F1024}, {2, 66, 68, 70}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        AActor* Player = ServerWorld->SpawnActor<AActor>();
        UZorvTerrainSyncComponent* Sync = NewObject<UZorvTerrainSyncComponent>(Player, nullptr, FName("TerrainSync"));
        Sync->RegisterComponent();
        double Clock = 3.0;
        Sync->SendClock = [&Clock] { return Clock; };
        Sync->StartSnapshot();
        Sync->OutgoingParts.assign(100, TArray<uint8>(64, uint8(3)));
        Sync->bSending = true;
        for (size_t Frame = 0; Frame < Case.SecondsBeforeEachFrame.size(); ++Frame)
        {
            Clock += Case.SecondsBeforeEachFrame[Frame];
            Sync->TickComponent(float(Case.SecondsBeforeEachFrame[Frame]), LEVELTICK_All, nullptr);
            EXPECT_EQ(Sync->NextPart, Case.PartsSentAfterEachFrame[Frame]) << "frame " << Frame;
        }
        EXPECT_EQ(Sync->bSending, Sync->NextPart < 100);
        Sync->SendClock = nullptr;
    }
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

TEST_F(ZorvTerrainSyncTest, ASnapshotThatArrivesBeforeTheSeedWaitsForTheGroundItIsLaidOn)
{
    ServerEdit(0, 0);
    ServerEdit(300, 0);
    Client->Destroy();
    Client = ClientWorld->SpawnActorDeferred<AZorvSyncTestTerrain>(nullptr, FTransform::Identity);
    Client->SetRole(ROLE_SimulatedProxy);
    Client->bSeedKnown = false;
    Client->FinishSpawning(FTransform::Identity);
    ASSERT_FALSE(Client->VoxelWorld);

    // Asked for at once, the host's ground comes in full before the seed does.
    SendSnapshot();
    EXPECT_FALSE(Client->VoxelWorld);
    EXPECT_FALSE(Client->bSynced);
    EXPECT_EQ(Client->Prepared, 0);

    Client->bSeedKnown = true;
    ClientWorld->Tick(LEVELTICK_All, 1.f / 60.f);
    ASSERT_TRUE(Client->VoxelWorld);
    EXPECT_EQ(Client->Prepared, 1);
    EXPECT_EQ(Client->VoxelWorld->Config.Seed, MakeFlatTestConfig().Seed);
    EXPECT_TRUE(Client->bSynced);
    EXPECT_EQ(Client->LastSeq, 2u);
    EXPECT_EQ(Client->GetTerrainHash(), Server->GetTerrainHash());
}

namespace
{
TArray<FRenderVec3> ShownPositions(const AZorvTerrainActor& Terrain, const FIntVector& Coord)
{
    const UProceduralMeshComponent* Component = Terrain.FindChunkComponent(Coord);
    const FRenderMeshSection* Section = Component ? Component->GetProcMeshSection(0) : nullptr;
    return Section ? Section->Positions : TArray<FRenderVec3>();
}

bool ShowsTheGroundAsItIs(AZorvTerrainActor& Terrain, const FIntVector& Coord)
{
    const TArray<FRenderVec3> Shown = ShownPositions(Terrain, Coord);
    Terrain.RemeshChunks({Coord});
    const TArray<FRenderVec3> Rebuilt = ShownPositions(Terrain, Coord);
    return Shown.size() == Rebuilt.size() && (Shown.empty() || std::memcmp(Shown.data(), Rebuilt.data(), Shown.size() * sizeof(FRenderVec3)) == 0);
}
} // namespace

TEST_F(ZorvTerrainSyncTest, AJoinBuildsTheDugGroundAroundAPawnAtOnceAndTheRestOnTheWorkers)
{
    // Two pits at opposite corners of the site, a joining player standing in one of them.
    ServerEdit(-1200, -1200);
    ServerEdit(1200, 1200);
    APawn* Player = ClientWorld->SpawnActor<AZorvSyncTestPawn>(FVector(1200, 1200, 50), FRotator::ZeroRotator);
    ASSERT_NE(Player, nullptr);
    ASSERT_EQ(Player->GetActorLocation(), FVector(1200, 1200, 50));
    const FIntVector Near(1, 1, -1);
    const FIntVector Far(-2, -2, -1);
    {
        FZorvWorkersHeld Held;
        SendSnapshot();
        ASSERT_TRUE(Client->bSynced);
        EXPECT_EQ(Client->GetTerrainHash(), Server->GetTerrainHash());
        EXPECT_GT(Client->GetNumStreamingChunks(), 0);
        EXPECT_TRUE(Client->IsGroundReadyBetween(FVector(1200, 1200, 100), FVector(1200, 1200, -200)));
        EXPECT_FALSE(Client->IsGroundReadyBetween(FVector(-1200, -1200, 100), FVector(-1200, -1200, -200)));
        // The player's pit is meshed; the far one still shows the ground from before the dig.
        EXPECT_TRUE(ShowsTheGroundAsItIs(*Client, Near));
        EXPECT_FALSE(ShowsTheGroundAsItIs(*Client, Far));
    }
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Client->GetNumStreamingChunks() > 0 && std::chrono::steady_clock::now() < Deadline)
    {
        ClientWorld->Tick(LEVELTICK_All, 1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Client->GetNumStreamingChunks(), 0);
    EXPECT_TRUE(Client->IsGroundReadyBetween(FVector(-1200, -1200, 100), FVector(-1200, -1200, -200)));
    EXPECT_TRUE(ShowsTheGroundAsItIs(*Client, Far));
}

// The ground round a joining player is built before the rest of the dug site goes to the
// workers, so the workers are free to help with it, and it is never meshed a second time there.
TEST_F(ZorvTerrainSyncTest, AJoinQueuesForTheWorkersOnlyTheDugGroundNotBuiltAroundAPawn)
{
    ServerEdit(-1200, -1200);
    ServerEdit(1200, 1200);
    ClientWorld->SpawnActor<AZorvSyncTestPawn>(FVector(1200, 1200, 50), FRotator::ZeroRotator);
    FZorvWorkersHeld Held;
    SendSnapshot();
    ASSERT_TRUE(Client->bSynced);
    EXPECT_TRUE(ShowsTheGroundAsItIs(*Client, FIntVector(1, 1, -1)));
    EXPECT_FALSE(Client->IsChunkRemeshQueued(FIntVector(1, 1, -1)));
    EXPECT_TRUE(Client->IsChunkRemeshQueued(FIntVector(-2, -2, -1)));
}

// A loose thing lying in a pit of the dug site gets the ground it can fall into at once, not
// the chunks all round it: those come from the workers like the rest.
TEST_F(ZorvTerrainSyncTest, AJoinBuildsAtOnceTheGroundALooseBodyCanReachNotEveryChunkRoundIt)
{
    ServerEdit(-1200, -1200);
    AZorvTestCrate* Crate = ClientWorld->SpawnActor<AZorvTestCrate>(FVector(-1200, -1200, -20), FRotator::ZeroRotator);
    ASSERT_NE(Crate, nullptr);
    FZorvWorkersHeld Held;
    SendSnapshot();
    ASSERT_TRUE(Client->bSynced);
    EXPECT_TRUE(ShowsTheGroundAsItIs(*Client, FIntVector(-2, -2, -1)));
    EXPECT_TRUE(Client->IsGroundReadyBetween(FVector(-1200, -1200, 60), FVector(-1200, -1200, -100)));
    for (const FIntVector& Neighbour : {FIntVector(-1, -2, -1), FIntVector(-2, -1, -1), FIntVector(-3, -2, -1), FIntVector(-2, -3, -1)})
    {
        EXPECT_TRUE(Client->IsChunkRemeshQueued(Neighbour)) << Neighbour.X << " " << Neighbour.Y << " " << Neighbour.Z;
    }
}

TEST_F(ZorvTerrainSyncTest, AStreamedMeshWaitingItsTurnStillGivesACrateDroppedThereTheDugFloor)
{
    // Pits all over the site; the joining client shows one streamed mesh a frame.
    TArray<FVector2D> Pits;
    for (int32 Y = -1; Y <= 1; ++Y)
    {
        for (int32 X = -1; X <= 1; ++X)
        {
            Pits.emplace_back(1200.0 * X + 400.0, 1200.0 * Y + 400.0);
            ServerEdit(Pits.back().X, Pits.back().Y);
        }
    }
    Client->StreamShowBudgetMs = 0.0;
    SendSnapshot();
    ASSERT_TRUE(Client->bSynced);
    // Wait until finished meshes queue for their turn, then drop the crate into a pit whose
    // chunk is still waiting: it shows the ground from before the dig. Each tick shows one, so
    // the ticks are spaced for the workers to build well ahead of them on a busy machine.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Client->GetNumStreamingChunks() > 0 &&
           !(Client->GetNumHeldStreamMeshes() >= 8 && Client->GetNumHeldStreamMeshes() == Client->GetNumStreamingChunks()) &&
           std::chrono::steady_clock::now() < Deadline)
    {
        ClientWorld->Tick(LEVELTICK_All, 1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_GE(Client->GetNumHeldStreamMeshes(), 8);
    ASSERT_EQ(Client->GetNumHeldStreamMeshes(), Client->GetNumStreamingChunks()); // every one built, none shown
    // The first pit still waiting whose bowl is deeper than the crate is tall (the pits on
    // higher ground are shallower below 0; which ones still wait depends on the workers).
    const FVector2D* Waiting = nullptr;
    double FloorZ = 0.0;
    for (const FVector2D& Pit : Pits)
    {
        double PitFloorZ = 0.0;
        while (PitFloorZ > -300.0 && !Server->IsSolidAt(FVector(Pit.X, Pit.Y, PitFloorZ)))
        {
            PitFloorZ -= 1.0;
        }
        if (!Waiting && PitFloorZ < -30.0 && !Client->IsGroundReadyBetween(FVector(Pit.X, Pit.Y, 100), FVector(Pit.X, Pit.Y, -200)))
        {
            Waiting = &Pit;
            FloorZ = PitFloorZ;
        }
    }
    ASSERT_NE(Waiting, nullptr);
    AZorvTestCrate* Crate = ClientWorld->SpawnActor<AZorvTestCrate>(FVector(Waiting->X, Waiting->Y, 60.0), FRotator::ZeroRotator);
    ASSERT_NE(Crate, nullptr);
    for (int32 Frame = 0; Frame < 120; ++Frame)
    {
        ClientWorld->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    // In the dug bowl (it rests on the slopes a little above the lowest point): neither on the
    // old ground at 0, where it would sit at 15, nor fallen through.
    EXPECT_LT(Crate->GetActorLocation().Z, -20.0);
    EXPECT_GT(Crate->GetActorLocation().Z, FloorZ);
    EXPECT_TRUE(Client->IsGroundReadyBetween(FVector(Waiting->X, Waiting->Y, 100), FVector(Waiting->X, Waiting->Y, -200)));
}
