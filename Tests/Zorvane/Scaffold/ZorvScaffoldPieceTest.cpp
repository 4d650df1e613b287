// Scaffold pieces in a world: billing at the first bolt, refunds, the Construct credit that a
// build and take-down cycle cannot farm, the structure queries, and a tower that a second player
// sees over the loopback wire.

#include "../Core/ZorvTestSite.h"

#include "Engine/Net/NetTestSite.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvTerrainTestGameMode.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSettingsText.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"
#include "Zorvane/Scaffold/ZorvScaffoldSubsystem.h"

#include <gtest/gtest.h>

namespace
{
using K = EZorvScafPiece;

AZorvScaffoldPiece* Spawn(UWorld* World, K Type, FIntVector Cell, uint8 Rot = 0, uint8 BoltState = 0, int32 Structure = 1)
{
    const FZorvScafFrame Frame;
    const FTransform At(ZorvScaffold::CellToWorld(Frame, Cell));
    AZorvScaffoldPiece* P = World->SpawnActorDeferred<AZorvScaffoldPiece>(AZorvScaffoldPiece::StaticClass(), At);
    P->StructureId = Structure;
    P->Frame = Frame;
    P->Type = Type;
    P->Cell = Cell;
    P->Rot = Rot;
    P->Bolts.assign(size_t(ZorvScaffold::GetPieceDef(Type).BoltCount), BoltState);
    P->FinishSpawning(At);
    return P;
}

/// Tightens both bolts of a two-bolt piece, three turns each.
void BoltUp(AZorvScaffoldPiece* Piece)
{
    for (int32 Hit = 0; Hit < 6; ++Hit)
    {
        Piece->HitBolt(Hit % 2, false, nullptr);
    }
}

/// Two built poles on jacks 1 m apart, ready to carry a 1 m beam.
void BuildBay(UWorld* World)
{
    Spawn(World, K::BaseJack, {0, 0, 0}, 0, 3);
    Spawn(World, K::Pole, {0, 0, 0}, 0, 3);
    Spawn(World, K::BaseJack, {2, 0, 0}, 0, 3);
    Spawn(World, K::Pole, {2, 0, 0}, 0, 3);
}
} // namespace

TEST(ZorvScaffoldPiece, TheFirstBoltBillsOnceAndTakingDownRefunds)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    BuildBay(Site.World);
    AZorvScaffoldPiece* Beam = Spawn(Site.World, K::BeamShort, {0, 0, 2});

    Site.GS->BalanceCents = 99;
    Beam->HitBolt(0, false, nullptr);
    EXPECT_EQ(Beam->Bolts, (TArray<uint8>{0, 0}));
    EXPECT_EQ(Site.GS->BalanceCents, 99);
    EXPECT_FALSE(Beam->bPaid);

    Site.GS->BalanceCents = 100;
    Beam->HitBolt(0, false, nullptr);
    EXPECT_EQ(Beam->Bolts, (TArray<uint8>{1, 0}));
    EXPECT_EQ(Site.GS->BalanceCents, 0);
    // Loosening and tightening again costs nothing more.
    Beam->HitBolt(0, true, nullptr);
    EXPECT_EQ(Beam->Bolts, (TArray<uint8>{0, 0}));
    Beam->HitBolt(1, false, nullptr);
    EXPECT_EQ(Beam->Bolts, (TArray<uint8>{0, 1}));
    EXPECT_EQ(Site.GS->BalanceCents, 0);
    // With a bolt started it will not come down.
    EXPECT_FALSE(Beam->TakeDown(nullptr));
    Beam->HitBolt(1, true, nullptr);
    EXPECT_TRUE(Beam->TakeDown(nullptr));
    EXPECT_EQ(Site.GS->BalanceCents, 100);
    // Gone: a second take-down pays nothing.
    EXPECT_FALSE(Beam->TakeDown(nullptr));
    EXPECT_EQ(Site.GS->BalanceCents, 100);
}

TEST(ZorvScaffoldPiece, BuildAndTakeDownCyclesEarnOneConstructCredit)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    BuildBay(Site.World);
    Site.GS->BalanceCents = 10000;
    for (int32 Cycle = 0; Cycle < 3; ++Cycle)
    {
        AZorvScaffoldPiece* Beam = Spawn(Site.World, K::BeamShort, {0, 0, 2});
        BoltUp(Beam);
        ASSERT_TRUE(Beam->AreAllBoltsTight());
        EXPECT_EQ(Site.GS->PiecesBuilt, 1) << Cycle;
        Beam->HitBolt(0, true, nullptr);
        Beam->HitBolt(1, true, nullptr);
        ASSERT_TRUE(Beam->TakeDown(nullptr));
    }
    EXPECT_EQ(Site.GS->BalanceCents, 10000);
}

TEST(ZorvScaffoldPiece, ACompletedPieceCountsOnceAcrossASaveAndRestore)
{
    // A built beam, saved built or saved after loosening, then restored and bolted up again
    // earns no second Construct credit.
    for (const bool bLoosenBeforeSave : {false, true})
    {
        FZorvTestSite Site;
        Site.World->BeginPlay();
        BuildBay(Site.World);
        Site.GS->BalanceCents = 10000;
        AZorvScaffoldPiece* Beam = Spawn(Site.World, K::BeamShort, {0, 0, 2});
        BoltUp(Beam);
        ASSERT_TRUE(Beam->AreAllBoltsTight());
        ASSERT_EQ(Site.GS->PiecesBuilt, 1);
        if (bLoosenBeforeSave)
        {
            Beam->HitBolt(0, true, nullptr);
            Beam->HitBolt(1, true, nullptr);
            ASSERT_EQ(Beam->CountStartedBolts(), 0);
        }
        const FString Saved = Beam->CaptureSettings();
        Beam->Destroy();
        Site.World->Tick(LEVELTICK_All, 0.05f);

        AZorvScaffoldPiece* Restored = Spawn(Site.World, K::Pole, {9, 9, 9}, 0, 0, 7);
        Restored->ApplySettings(ZorvSettingsText::Parse(Saved));
        ASSERT_EQ(Restored->Type, K::BeamShort) << Saved;
        if (!bLoosenBeforeSave)
        {
            Restored->HitBolt(0, true, nullptr);
            Restored->HitBolt(1, true, nullptr);
        }
        ASSERT_EQ(Restored->CountStartedBolts(), 0);
        BoltUp(Restored);
        EXPECT_TRUE(Restored->AreAllBoltsTight()) << bLoosenBeforeSave;
        EXPECT_EQ(Site.GS->PiecesBuilt, 1) << bLoosenBeforeSave << ": " << Saved;
        EXPECT_EQ(Site.GS->BalanceCents, 10000 - 100) << "billed once";
    }
}

TEST(ZorvScaffoldPiece, SubsystemQueries)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    UZorvScaffoldSubsystem* Sub = UZorvScaffoldSubsystem::Get(Site.World);
    ASSERT_NE(Sub, nullptr);
    FZorvScafFrame Frame;
    EXPECT_EQ(Sub->NextStructureId(), 1);
    EXPECT_FALSE(Sub->FindFrame(1, Frame));
    BuildBay(Site.World);
    AZorvScaffoldPiece* Other = Spawn(Site.World, K::BaseJack, {20, 0, 0}, 0, 0, 2);
    EXPECT_EQ(Sub->NextStructureId(), 3);
    TArray<int32> Near;
    Sub->FindStructuresNear(FVector(0, 0, 0), 300.0, Near);
    EXPECT_EQ(Near, (TArray<int32>{1}));
    TArray<FZorvScafEntry> Entries;
    Sub->GatherStructure(1, Entries, nullptr);
    EXPECT_EQ(Entries.size(), 4u);
    // The highest structure's id comes free again when it is taken down.
    ASSERT_TRUE(Other->TakeDown(nullptr));
    Site.World->Tick(LEVELTICK_All, 0.f);
    EXPECT_EQ(Sub->NextStructureId(), 2);
}

TEST(ZorvScaffoldPiece, ASecondPlayerSeesTheSameTower)
{
    UWorld* HostWorld = UWorld::CreateWorld(nullptr, FName("L_ScafNetHost"), NM_ListenServer);
    AZorvTerrainTestGameMode* GameMode = HostWorld->SpawnActor<AZorvTerrainTestGameMode>();
    GameMode->GameStateClass = AZorvGameState::StaticClass();
    HostWorld->SetGameMode(GameMode);
    FString Error;
    GameMode->InitGame("L_ScafNetHost", "", Error);
    GameMode->InitGameState();
    HostWorld->BeginPlay();
    FNetTestSite Site(HostWorld);

    Spawn(HostWorld, K::BaseJack, {0, 0, 0}, 0, 3);
    AZorvScaffoldPiece* Pole = Spawn(HostWorld, K::Pole, {0, 0, 0}, 0, 0);
    Spawn(HostWorld, K::PoleShort, {0, 0, 4}, 1, 0);

    UWorld* ClientWorld = UWorld::CreateWorld(nullptr, FName("L_ScafNetAnn"), NM_Client);
    ClientWorld->BeginPlay();
    ASSERT_TRUE(Site.JoinWorld(ClientWorld, "Ann").Driver->IsClient());
    Site.Pump(20);

    UZorvScaffoldSubsystem* Mine = UZorvScaffoldSubsystem::Get(ClientWorld);
    ASSERT_NE(Mine, nullptr);
    TArray<FZorvScafEntry> Seen, Host;
    Mine->GatherStructure(1, Seen, nullptr);
    UZorvScaffoldSubsystem::Get(HostWorld)->GatherStructure(1, Host, nullptr);
    ASSERT_EQ(Seen.size(), 3u);
    for (size_t I = 0; I < Host.size(); ++I)
    {
        const auto Match = std::find_if(Seen.begin(), Seen.end(), [&](const FZorvScafEntry& E) { return E.Type == Host[I].Type; });
        ASSERT_NE(Match, Seen.end());
        EXPECT_EQ(Match->Cell, Host[I].Cell);
        EXPECT_EQ(Match->Rot, Host[I].Rot);
        EXPECT_EQ(Match->bAllTight, Host[I].bAllTight);
        const AZorvScaffoldPiece* Copy = Cast<AZorvScaffoldPiece>(Match->Piece.Get());
        ASSERT_NE(Copy, nullptr);
        EXPECT_EQ(Copy->GetActorLocation(), Cast<AZorvScaffoldPiece>(Host[I].Piece.Get())->GetActorLocation());
    }

    // The host bolts the pole: the client's copy turns built.
    Pole->Bolts[0] = 3;
    Pole->ForceNetUpdate();
    Site.Pump(10);
    Mine->GatherStructure(1, Seen, nullptr);
    EXPECT_EQ(std::count_if(Seen.begin(), Seen.end(), [](const FZorvScafEntry& E) { return E.bAllTight; }), 2);
    Pole->Destroy();
    Site.Pump(10);
    Mine->GatherStructure(1, Seen, nullptr);
    EXPECT_EQ(Seen.size(), 2u);
}

TEST(ZorvScaffoldPiece, BoltsSitInTheMeshSockets)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    AZorvScaffoldPiece* Jack = Spawn(Site.World, K::BaseJack, {0, 0, 0});
    AZorvScaffoldPiece* Beam = Spawn(Site.World, K::Beam, {0, 0, 2}, 1);
    ASSERT_TRUE(Jack->bRealMesh);
    // The jack's bolt is on its foot plate, 25 cm under the node it carries.
    EXPECT_NEAR(Jack->GetBoltTransform(0).GetLocation().Z, -23.4, 1e-6);
    // A beam turned a quarter turn runs along +Y; its far bolt 12.75 cm short of the far pole.
    const FVector Far = Beam->GetBoltTransform(1).GetLocation();
    EXPECT_NEAR(Far.X, 0.0, 1e-6);
    EXPECT_NEAR(Far.Y, 187.25, 1e-6);
    EXPECT_NEAR(Far.Z, 104.8, 1e-6);
    EXPECT_EQ(Beam->BoltMeshes.size(), 2u);
}

TEST(ZorvScaffoldPiece, APieceShowsOnlyItsOwnMeshAndIsNeverPickedUpAsAKit)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    UZorvToolDef* Kit = Site.AddTool("ScaffoldKit");
    const FZorvScafFrame Frame{FVector(500, 300, 100), 0.f};
    const FTransform At(ZorvScaffold::CellToWorld(Frame, {0, 0, 0}));
    AZorvScaffoldPiece* Pole = Site.World->SpawnActorDeferred<AZorvScaffoldPiece>(AZorvScaffoldPiece::StaticClass(), At);
    Pole->StructureId = 1;
    Pole->Frame = Frame;
    Pole->Type = K::Pole;
    Pole->Bolts.assign(1, 0);
    Pole->SourceTool = Kit;
    Pole->FinishSpawning(At);
    // The placeable's mesh is the piece's own, hung under its node; no kit box or collider of
    // the placeable is left anywhere else (it used to stand at the world origin).
    EXPECT_EQ(Pole->Mesh.Get(), Pole->PieceMesh.Get());
    EXPECT_EQ(Pole->Mesh->GetAttachParent(), Pole->Node.Get());
    EXPECT_NE(Pole->Mesh->GetStaticMesh(), AZorvPlaceable::DefaultCubeMesh()) << "the pole's mesh, not the kit's placeholder";
    EXPECT_EQ(Pole->Body->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    FHitResult Hit;
    EXPECT_FALSE(Site.World->LineTraceSingleByChannel(Hit, FVector(0, 0, 60), FVector(0, 0, 10), ECC_Visibility, FCollisionQueryParams()))
        << "something at the world origin";
    // The kit arriving on a client changes nothing of the look.
    const UStaticMesh* Shown = Pole->Mesh->GetStaticMesh();
    Pole->OnRep_Source();
    EXPECT_EQ(Pole->Mesh->GetStaticMesh(), Shown);
    EXPECT_FALSE(Pole->CanPickUp(nullptr)) << "a piece is taken down, never picked up";
}

TEST(ZorvScaffoldPiece, ABoltHitOnAPieceBeingTakenDownDoesNothing)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    BuildBay(Site.World);
    AZorvScaffoldPiece* Beam = Spawn(Site.World, K::BeamShort, {0, 0, 2});
    Site.GS->BalanceCents = 1000;
    Beam->Destroy();
    Beam->HitBolt(0, false, nullptr);
    EXPECT_EQ(Beam->Bolts, (TArray<uint8>{0, 0}));
    EXPECT_EQ(Site.GS->BalanceCents, 1000);
}

// A counted beam taken down leaves its credit in the site save: on the restored site the next
// beam bolted up uses it, and the count stays where it was.
TEST(ZorvScaffoldPiece, ATakenDownPiecesCreditSurvivesTheSave)
{
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    {
        FZorvTestSite Site;
        Site.World->BeginPlay();
        BuildBay(Site.World);
        Site.GS->BalanceCents = 10000;
        AZorvScaffoldPiece* Beam = Spawn(Site.World, K::BeamShort, {0, 0, 2});
        BoltUp(Beam);
        ASSERT_EQ(Site.GS->PiecesBuilt, 1);
        Beam->HitBolt(0, true, nullptr);
        Beam->HitBolt(1, true, nullptr);
        ASSERT_TRUE(Beam->TakeDown(nullptr));
        Site.GS->WriteCompanyRecord(*Record);
    }
    EXPECT_EQ(Record->BuildCreditsTakenDown, 1);
    FZorvTestSite Site;
    Site.GS->ReadCompanyRecord(*Record);
    Site.World->BeginPlay();
    BuildBay(Site.World);
    Site.GS->BalanceCents = 10000;
    AZorvScaffoldPiece* Again = Spawn(Site.World, K::BeamShort, {0, 0, 2});
    BoltUp(Again);
    ASSERT_TRUE(Again->AreAllBoltsTight());
    EXPECT_EQ(Site.GS->PiecesBuilt, 1);
    EXPECT_EQ(Site.GS->BuildCreditsTakenDown, 0);
    Record->MarkAsGarbage();
}
