// The drill rig on a flat site: unpowered it waits, in the air it clears its 486 cells in 13
// steps with nothing mined, in the ground it bites, and ground a tight base jack stands on is
// left alone as every other dig leaves it.

#include "Zorvane/Core/ZorvTestSiteTerrain.h"

#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Processing/ZorvMiningBot.h"
#include "Zorvane/Scaffold/ZorvScaffold.h"
#include "Zorvane/Scaffold/ZorvScaffoldPiece.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include <gtest/gtest.h>

namespace
{
// Flat ground whose surface lies at world z = 500.
struct FDrillSite
{
    FZorvTestSite Site;
    AZorvSiteTerrain* Terrain = nullptr;

    FDrillSite() : Terrain(SpawnFlatSiteTerrain(Site)) {}

    AZorvMiningBot* Bot(const FVector& At) { return Site.World->SpawnActor<AZorvMiningBot>(nullptr, At, FRotator()); }

    FVector CellInWorld(const AZorvMiningBot& Bot, int32 Cell) const
    {
        return Bot.Mesh->GetComponentTransform().TransformPosition(Bot.Cells[size_t(Cell)]);
    }
};
} // namespace

TEST(ZorvMiningBot, UnpoweredItWaitsAndInTheAirItClearsItsBoxInThirteenSteps)
{
    FDrillSite S;
    ASSERT_TRUE(S.Terrain->VoxelWorld);
    AZorvMiningBot* Bot = S.Bot(FVector(0, 0, 2500));
    ASSERT_EQ(Bot->Cells.size(), 486u);
    EXPECT_EQ(Bot->StatusText, "Waiting for power");
    Bot->Tick(1.f);
    EXPECT_EQ(Bot->StatusText, "NO POWER (1.5 kW - needs a fuelled generator within range)");
    EXPECT_EQ(Bot->NextCell, 0);

    for (int32 Step = 1; Step <= 13; ++Step)
    {
        ASSERT_LT(Bot->NextCell, 486) << "cleared before step " << Step;
        Bot->RunStep(S.Terrain);
        EXPECT_FLOAT_EQ(Bot->Progress, float(Bot->NextCell) / 486.f);
    }
    EXPECT_EQ(Bot->NextCell, 486);
    EXPECT_FLOAT_EQ(Bot->Progress, 1.f);
    Bot->bPowered = true;
    Bot->Tick(0.1f);
    EXPECT_EQ(Bot->StatusText, "Work area cleared (0 clods mined)");
    EXPECT_EQ(Bot->LitresMined, 0.f);
}

TEST(ZorvMiningBot, ItBitesOnceAStepAndLeavesTheGroundABaseJackStandsOn)
{
    const struct
    {
        const char* Name;
        bool bJack;
        int32 NextCell;
        int32 Guarded;
    } Cases[] = {
        // Every cell lies in solid ground: the first bite is the first cell.
        {"open ground", false, 1, 0},
        // The jack's foot at the second cell: the bites of the three cells within 62 cm of it
        // (36 cm apart at the rig's scale) are held back, the fourth is cut.
        {"a base jack's foot in the box", true, 4, 3},
    };
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FDrillSite S;
        AZorvMiningBot* Bot = S.Bot(FVector(0, 0, 400));
        const FVector Foot = S.CellInWorld(*Bot, 1);
        if (C.bJack)
        {
            AZorvScaffoldPiece* Jack = S.Site.World->SpawnActorDeferred<AZorvScaffoldPiece>(AZorvScaffoldPiece::StaticClass(), FTransform(Foot));
            Jack->StructureId = 1;
            Jack->Type = EZorvScafPiece::BaseJack;
            Jack->Bolts.assign(size_t(ZorvScaffold::GetPieceDef(EZorvScafPiece::BaseJack).BoltCount), 3);
            Jack->FinishSpawning(FTransform(Foot));
            // Its foot, ExtentCm + 10 under its node, exactly on the cell.
            Jack->Frame.Origin = Foot + FVector(0, 0, double(Jack->ExtentCm) + 10.0) - ZorvScaffold::CellToWorld(Jack->Frame, Jack->Cell) + Jack->Frame.Origin;
            ASSERT_TRUE(Jack->AreAllBoltsTight());
        }
        Bot->RunStep(S.Terrain);
        EXPECT_EQ(Bot->NextCell, C.NextCell);
        EXPECT_EQ(Bot->GuardedCount, C.Guarded);
        EXPECT_GT(Bot->LitresMined, 0.05f);
        EXPECT_EQ(Bot->StatusText.rfind("Mining ", 0), 0u) << Bot->StatusText;
    }
}

TEST(ZorvMiningBot, TheRigsCardsSpeedItsStepsAndStrengthenItsBite)
{
    const struct
    {
        float Speed, Power;
        float Interval, BitePower;
    } Cases[] = {{1.f, 1.f, 0.5f, 55.f}, {2.f, 1.2f, 0.25f, 66.f}, {0.05f, 1.f, 5.f, 55.f}};
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Speed);
        FZorvTestSite Site;
        Site.World->BeginPlay();
        UZorvToolDef* Kit = Site.AddTool("MiningBot", "MiningBot");
        Site.AddCard("CardMiner", "MiningBot", "Upgrade.Miner", {{"Speed", C.Speed}, {"Power", C.Power}});
        Site.GS->GrantUnlock("Upgrade.Miner");
        AZorvMiningBot* Bot = Site.World->SpawnActor<AZorvMiningBot>(nullptr, FVector(0, 0, 5000), FRotator());
        Bot->SourceTool = Kit;
        Bot->Tick(0.01f);
        // A Speed card below 0.1 counts as 0.1.
        EXPECT_FLOAT_EQ(Bot->Interval, C.Interval);
        EXPECT_FLOAT_EQ(Bot->Power, C.BitePower);
    }
}
