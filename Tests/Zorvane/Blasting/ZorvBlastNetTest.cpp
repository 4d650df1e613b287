// A joined player lights a stick and throws it over the loopback wire: the host decides the
// blast, the client sees the burning stick fly and the crater it leaves, and both end on the
// same ground.

#include "../../ZorvTerrain/ZorvGroundFixtures.h"

#include "Engine/Net/NetTestSite.h"
#include "Engine/Object/ObjectTable.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/Blasting/ZorvExplosive.h"
#include "Zorvane/Blasting/ZorvFuseSparkComponent.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <gtest/gtest.h>

// The flat ground every peer of the blasting net test places under one name.
class AZorvBlastNetTerrain : public AZorvTerrainActor
{
    ZCLASS(AZorvBlastNetTerrain, AZorvTerrainActor, Zorvane)
public:
    // Fills in the configuration and palette in code, so host and client generate the same ground
    // independently. The hash comparison at the end of the test rests on that.
    void PrepareGeneration() override
    {
        Config = ZorvGroundFixtures::MakeFlatTestConfig();
        Palette = ZorvGroundFixtures::MakeTestPalette();
    }
};
ZCLASS_IMPL(AZorvBlastNetTerrain)

namespace
{
// Called once for each world. Construction is deferred at the spawn and completed by
// FinishSpawning.
AZorvTerrainActor* PlaceTerrain(UWorld* World)
{
    FActorSpawnParameters Params;
    Params.Name = FName("Terrain");
    Params.bDeferConstruction = true;
    AZorvTerrainActor* Terrain = Cast<AZorvTerrainActor>(World->SpawnActor(AZorvBlastNetTerrain::StaticClass(), nullptr, Params));
    Terrain->FinishSpawning(FTransform::Identity);
    return Terrain;
}

// Passes over charges already being destroyed, so nullptr means no live charge is left. The test
// has a single charge in play, so the first one found is the one thrown.
AZorvExplosive* FirstCharge(UWorld* World)
{
    for (TActorIterator<AZorvExplosive> It(World); It; ++It)
    {
        if (IsValid(*It) && !It->IsActorBeingDestroyed())
        {
            return *It;
        }
    }
    return nullptr;
}
} // namespace

// Both worlds live in this process and advance only when the site is pumped. The client's
// character issues the requests, the host's copy of it is checked for their effect, and then the
// client is checked for what came back.
TEST(ZorvBlastNet, AStickAClientLightsAndThrowsBlowsTheSameCraterOnEveryMachine)
{
    UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_BlastNetHost"), NM_ListenServer);
    AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
    HostWorld->SetGameMode(GameMode);
    FString Error;
    GameMode->InitGame("L_BlastNetHost", "", Error);
    GameMode->InitGameState();
    HostWorld->BeginPlay();
    AZorvTerrainActor* HostTerrain = PlaceTerrain(HostWorld);
    auto Site = std::make_unique<FNetTestSite>(HostWorld);
    UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName("L_BlastNetClient"), NM_Client);
    ClientWorld->BeginPlay();
    AZorvTerrainActor* ClientTerrain = PlaceTerrain(ClientWorld);
    Site->JoinWorld(ClientWorld, "Thrower");
    // Three seconds of steps for the join to finish before the host's controller is looked up.
    Site->Pump(90, 1.f / 30.f);

    // One tool definition serves both worlds, which is why the client's held tool can later be
    // compared with it by pointer.
    UZorvToolDef* Stick = NewObject<UZorvToolDef>();
    Stick->ToolId = FName("Dynamite");
    Stick->ToolClass = EZorvToolClass::Explosive;
    Stick->UseEffect = FName("Dynamite");
    Stick->BrushRadiusCm = 70.f;
    Stick->Power = 200.f;
    Stick->Tier = 5;
    Stick->FuseSeconds = 2.f;
    AZorvPlayerController* HostSide = nullptr;
    for (AActor* Actor : HostWorld->GetActors())
    {
        // On the host, the joined player's controller is the one not locally controlled.
        if (auto* PC = Cast<AZorvPlayerController>(Actor); PC && IsValid(PC) && !PC->IsLocalController())
        {
            HostSide = PC;
        }
    }
    ASSERT_NE(HostSide, nullptr);
    AZorvCharacter* Thrower = Cast<AZorvCharacter>(HostSide->GetPawn());
    ASSERT_NE(Thrower, nullptr);
    // Placed by the host, 4 m from the origin that the client will aim at.
    Thrower->SetActorLocation(FVector(-400, 0, 93), false, nullptr, ETeleportType::TeleportPhysics);
    FZorvItemInstance Sticks = FZorvItemInstance::MakeTool(Stick);
    Sticks.Durability = 2;
    // The stick goes into the active slot on the host; the steps that follow give the client time
    // to receive it.
    Thrower->Inventory->SetSlot(Thrower->Inventory->ActiveSlot, Sticks);
    Site->Pump(30, 1.f / 30.f);
    AZorvCharacter* Own = nullptr;
    for (AActor* Actor : ClientWorld->GetActors())
    {
        // The client's own character is the locally controlled one, and the requests below are
        // made through it.
        if (auto* W = Cast<AZorvCharacter>(Actor); W && W->IsLocallyControlled())
        {
            Own = W;
        }
    }
    ASSERT_NE(Own, nullptr);

    // The client's primary button lights it, the throw key (no wind-up) throws it.
    const FVector Camera = Own->Camera->GetComponentLocation();
    Own->ServerPrimary(Camera, (FVector(0, 0, 0) - Camera).GetSafeNormal());
    Site->Pump(6, 1.f / 30.f);
    // Asked of the host's character: the request was made on the client's, so a lit charge here
    // shows that it crossed the wire.
    ASSERT_TRUE(Thrower->Blaster->HasLitCharge());
    EXPECT_EQ(Own->Blaster->HeldTool.Get(), Stick); // the client's hand shows it too
    Own->ServerThrow(0.f);
    // With the 6 steps after lighting this makes 15, half a second of the 2 s fuse, so the charge
    // is still burning on both sides when looked up.
    Site->Pump(9, 1.f / 30.f);
    AZorvExplosive* HostCharge = FirstCharge(HostWorld);
    AZorvExplosive* ClientCharge = FirstCharge(ClientWorld);
    ASSERT_NE(HostCharge, nullptr);
    ASSERT_NE(ClientCharge, nullptr);
    EXPECT_TRUE(ClientCharge->bLit);
    // Exact equality: the client has to hold the host's end time itself, not an estimate of its
    // own.
    EXPECT_DOUBLE_EQ(ClientCharge->FuseEndsAt, HostCharge->FuseEndsAt);
    EXPECT_TRUE(ClientCharge->Spark->bLit);
    // The throw has emptied the client's hand.
    EXPECT_FALSE(Own->Blaster->HasLitCharge());

    // Taken while the stick is still burning, so the difference measured afterwards is the
    // blast's.
    const uint32 SeqBefore = HostTerrain->LastSeq;
    const uint32 HashBefore = HostTerrain->GetTerrainHash();
    Site->Pump(90, 1.f / 30.f); // past the 2 s fuse
    EXPECT_EQ(FirstCharge(HostWorld), nullptr);
    EXPECT_EQ(FirstCharge(ClientWorld), nullptr);
    // The blast makes exactly one numbered change to the host's terrain.
    EXPECT_EQ(HostTerrain->LastSeq, SeqBefore + 1);
    // Without this check, two untouched terrains would pass the comparison of hashes below.
    EXPECT_NE(HostTerrain->GetTerrainHash(), HashBefore);
    EXPECT_EQ(ClientTerrain->LastSeq, HostTerrain->LastSeq);
    EXPECT_EQ(ClientTerrain->GetTerrainHash(), HostTerrain->GetTerrainHash());

    // Ended by hand because at scope exit the site would be destroyed only after the purge.
    Site.reset();
    FObjectTable::Get().PurgeGarbage();
}
