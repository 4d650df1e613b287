// A player joins a site over the loopback wire: his machine waits for the host's site record,
// generates the host's site from it and compares ground signatures.

#include "../Save/ZorvSaveTestSupport.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetTestSite.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>


namespace
{
// Every terrain in these tests, host and client alike, gets this one chamber in its configuration
// before it generates. The half extents reach both ways from the centre, so along Z it spans -6850
// - 360 = -7210 to -6490.
FZorvChamber AuthoredGrotto()
{
    FZorvChamber Grotto;
    Grotto.Center = FVector(1800, 1400, -6850);
    Grotto.HalfExtents = FVector(700, 560, 360);
    Grotto.Shape = 1;
    Grotto.Roughness = 60.f;
    Grotto.Tag = FName("Grotto");
    return Grotto;
}

// Sets up a listen-server world with its terrain, and a loopback site that Join adds client worlds
// to. The content registry is shared by all terrains, so a difference in ground cannot come from
// different content.
class ZorvSiteTerrainNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Registry = NewObject<UZorvContentRegistry>();
        Registry->EnsureLoaded();
        ASSERT_FALSE(Registry->GeoMaterials.empty());

        UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_SiteNetHost"), NM_ListenServer);
        AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
        // The class has to be chosen before InitGameState, since the state made there is cast to
        // AZorvGameState below.
        GameMode->GameStateClass = AZorvGameState::StaticClass();
        HostWorld->SetGameMode(GameMode);
        FString Error;
        GameMode->InitGame("L_SiteNetHost", "", Error);
        GameMode->InitGameState();
        HostState = Cast<AZorvGameState>(HostWorld->GetGameState());
        ASSERT_NE(HostState, nullptr);
        // The seed goes into the game state before the terrain is placed, so the record is there
        // when the host's ground is generated.
        HostState->SiteGen = FZorvSiteGen::FromSeed(42);
        HostWorld->BeginPlay();
        HostTerrain = PlaceTerrain(HostWorld, 0.f);
        Site = std::make_unique<FNetTestSite>(HostWorld);
    }
    void TearDown() override
    {
        Site.reset();
        Registry->MarkAsGarbage();
        FObjectTable::Get().PurgeGarbage();
    }

    AZorvSiteTerrain* PlaceTerrain(UWorld* World, float SurfaceBaseZ)
    {
        // Every peer's map places the same terrain under the same name.
        FActorSpawnParameters Params;
        Params.Name = FName("Terrain");
        // Holds construction back until FinishSpawning, so the registry, seed, size and chamber
        // set below are in place when the terrain is built.
        Params.bDeferConstruction = true;
        AZorvSiteTerrain* Terrain = Cast<AZorvSiteTerrain>(World->SpawnActor(AZorvSiteTerrain::StaticClass(), nullptr, Params));
        Terrain->ContentRegistry = Registry;
        // Differs from the 42 in the host's record, so a client whose Config.Seed later reads 42
        // took it from that record.
        Terrain->Config.Seed = 1337;
        Terrain->Config.SurfaceBaseZ = SurfaceBaseZ;
        // A small site keeps the test quick; the layout and the signature work on any size.
        Terrain->Config.SiteMinVoxel = FIntVector(-96, -96, -400);
        Terrain->Config.SiteMaxVoxel = FIntVector(96, 96, 32);
        Terrain->Config.BorderChunks = 0;
        Terrain->Config.Chambers = {AuthoredGrotto()};
        Terrain->FinishSpawning(FTransform::Identity);
        return Terrain;
    }

    // Starts a client world, places its terrain and only then connects it. Both waits are bounded,
    // so a join that fails still returns a terrain, and the caller must check VoxelWorld before
    // relying on it.
    AZorvSiteTerrain* Join(const FString& Name, float SurfaceBaseZ)
    {
        UWorld* World = UWorld::CreateWorld(nullptr, FName("L_SiteNet" + Name), NM_Client);
        World->BeginPlay();
        AZorvSiteTerrain* Terrain = PlaceTerrain(World, SurfaceBaseZ);
        EXPECT_TRUE(Site->JoinWorld(World, Name).Driver->IsClient());
        // Up to 600 frames of 1/30 s, so 20 simulated seconds for the record to arrive and the
        // ground to be built.
        for (int32 Frame = 0; Frame < 600 && !Terrain->VoxelWorld; ++Frame)
        {
            Site->Pump(1, 1.f / 30.f);
        }
        Site->Pump(10, 1.f / 30.f);
        // A client's own signature comes from a worker after its ground is built.
        for (int32 Wait = 0; Wait < 5000 && Terrain->PendingSignature; ++Wait)
        {
            // The worker runs in real time, not in simulated frames, so the loop really sleeps;
            // the pump after it lets the world take up the result.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Site->Pump(1, 1.f / 30.f);
        }
        return Terrain;
    }

    UZorvContentRegistry* Registry = nullptr;
    AZorvGameState* HostState = nullptr;
    AZorvSiteTerrain* HostTerrain = nullptr;
    TUniquePtr<FNetTestSite> Site;
};
} // namespace

TEST_F(ZorvSiteTerrainNetTest, AJoiningPlayerGeneratesTheHostsSite)
{
    // Made before Join, so that it can be asked about lines written during the join.
    FZorvLogLines Log;
    ASSERT_TRUE(HostTerrain->VoxelWorld);
    // Without this check, signatures that had all stayed 0 would pass the comparisons below.
    ASSERT_NE(HostState->SiteGen.Signature, 0);
    EXPECT_EQ(HostTerrain->SiteGen.Signature, HostState->SiteGen.Signature);

    AZorvSiteTerrain* Client = Join("Ann", 0.f);
    ASSERT_TRUE(Client->VoxelWorld);
    EXPECT_EQ(Client->SiteGen.Seed, 42);
    EXPECT_EQ(Client->SiteGen.Traits, HostTerrain->SiteGen.Traits);
    EXPECT_EQ(Client->Config.Seed, 42);
    EXPECT_EQ(Client->OwnSignature, HostState->SiteGen.Signature);
    EXPECT_EQ(Client->Config.Chambers.size(), HostTerrain->Config.Chambers.size());
    EXPECT_FALSE(Client->bGroundMismatch);
    // The signature is signed, while %08x prints an unsigned value, hence the cast.
    EXPECT_FALSE(Log.Matching(Str::Printf("host %08x: MATCH", static_cast<uint32>(HostState->SiteGen.Signature))).empty());
    EXPECT_TRUE(Log.Matching("DIFFERENT").empty());
}

// Seed and chamber are the same as in the matching case and only SurfaceBaseZ differs, so the
// height alone must change the signature.
TEST_F(ZorvSiteTerrainNetTest, AClientOnOtherGroundIsToldSo)
{
    FZorvLogLines Log;
    // The joiner's map is not the host's: its ground lies a metre higher.
    AZorvSiteTerrain* Client = Join("Bea", 100.f);
    ASSERT_TRUE(Client->VoxelWorld);
    EXPECT_NE(Client->OwnSignature, HostState->SiteGen.Signature);
    EXPECT_TRUE(Client->bGroundMismatch);
    // The colon ties the match to the verdict that follows the host's signature.
    EXPECT_FALSE(Log.Matching(": DIFFERENT").empty());
    // The player hears it, not only the log.
    EXPECT_FALSE(Log.Matching("Your ground is not the host's").empty());
    EXPECT_FALSE(Log.Matching("Message to ").empty());
}
