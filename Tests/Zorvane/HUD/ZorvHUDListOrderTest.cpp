/*
 * Checks how the HUD's lists and the depth map order their items. Each test fills an array in some
 * other order, hands it to one in-place sort and compares the whole array by pointer, so the very
 * same objects must land in the expected places. The four list tests build their objects in their
 * own FZorvTestSite, and where a sort depends on play state the test writes that state into
 * Site.GS first.
 */
#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/HUD/ZorvHUDListOrder.h"

#include <gtest/gtest.h>

namespace
{
// SortDrawItems takes pointers to this local type, so these two members are all it can read.
struct FCell
{
    int32 CellX = 0;
    int32 CellY = 0;
};
} // namespace

TEST(ZorvHUDListOrderTest, WorkOrdersWithEqualSortOrderBothAppearInANameOrder)
{
    FZorvTestSite Site;
    UZorvWorkOrderDef* Late = NewObject<UZorvWorkOrderDef>(Site.Registry, "Order_B");
    UZorvWorkOrderDef* TieB = NewObject<UZorvWorkOrderDef>(Site.Registry, "Order_Tie_B");
    UZorvWorkOrderDef* TieA = NewObject<UZorvWorkOrderDef>(Site.Registry, "Order_Tie_A");
    Late->SortOrder = 9;
    TieA->SortOrder = 2;
    TieB->SortOrder = 2;
    // TieB is created and listed before TieA, so a sort that merely kept equal items in place
    // would fail.
    TArray<const UZorvWorkOrderDef*> Orders = {Late, TieB, TieA};
    ZorvHUD::SortWorkOrders(Orders);
    EXPECT_EQ(Orders, (TArray<const UZorvWorkOrderDef*>{TieA, TieB, Late}));
}

TEST(ZorvHUDListOrderTest, TheHostLeadsTheCrewBoardByPlayerIdNotByName)
{
    FZorvTestSite Site;
    APlayerState* Host = Site.World->SpawnActor<AZorvPlayerState>();
    APlayerState* Three = Site.World->SpawnActor<AZorvPlayerState>();
    APlayerState* Five = Site.World->SpawnActor<AZorvPlayerState>();
    Host->SetPlayerId(7);
    Three->SetPlayerId(3);
    Five->SetPlayerId(5);
    Host->SetPlayerName("Dana");
    Five->SetPlayerName("DANA"); // a client who took the host's name in other letters
    Site.GS->HostName = "Dana";
    // The host has the highest id, so plain id order (3, 5, 7) would put it last.
    Site.GS->HostPlayerId = 7;
    TArray<const APlayerState*> Crew = {Five, Three, Host};
    ZorvHUD::SortCrewBoard(Crew, Site.GS);
    EXPECT_EQ(Crew, (TArray<const APlayerState*>{Host, Three, Five}));
}

TEST(ZorvHUDListOrderTest, AResourceWithinReachIsListedBeforeAMoreValuableOne)
{
    FZorvTestSite Site;
    UZorvResourceDef* Near = NewObject<UZorvResourceDef>(Site.Registry, "Clay");
    UZorvResourceDef* Deep = NewObject<UZorvResourceDef>(Site.Registry, "Gold");
    Near->BaseValueCents = 100;
    Deep->BaseValueCents = 5000;
    for (auto [Resource, Start] : {std::pair{Near, 15.f}, std::pair{Deep, 20.f}})
    {
        UZorvGeoMaterial* Material = NewObject<UZorvGeoMaterial>(Site.Registry);
        Material->BulkResource = Resource;
        Material->DepthRange.Min = Start;
        Site.Registry->GeoMaterials.push_back(Material);
    }
    // Clay starts 3 past this depth and Gold 8 past it, yet Clay must lead at 100 against 5000.
    Site.GS->DeepestM = 12;
    TArray<const UZorvResourceDef*> Market = {Deep, Near};
    ZorvHUD::SortMarket(Market, Site.GS, Site.Registry);
    EXPECT_EQ(Market, (TArray<const UZorvResourceDef*>{Near, Deep}));
    EXPECT_EQ(ZorvHUD::UnitValueCents(*Near), 100);
}

TEST(ZorvHUDListOrderTest, AnInstalledUpgradeSinksBelowEveryLockedCard)
{
    FZorvTestSite Site;
    UZorvToolDef* Installed = NewObject<UZorvToolDef>(Site.Registry, "DrillUpgrade2");
    UZorvToolDef* Locked = NewObject<UZorvToolDef>(Site.Registry, "LampUpgrade2");
    UZorvToolDef* Buyable = NewObject<UZorvToolDef>(Site.Registry, "PickUpgrade1");
    Installed->UpgradeId = "Drill2";
    Installed->FamilyLabel = FText::FromString("Drill");
    Locked->UpgradeId = "Lamp2";
    Locked->FamilyLabel = FText::FromString("Lamp");
    Locked->RequiredUnlock = "Story.Never";
    Buyable->UpgradeId = "Pick1";
    Buyable->FamilyLabel = FText::FromString("Pick");
    Site.GS->Unlocks.push_back("Drill2");
    TArray<const UZorvToolDef*> Cards = {Installed, Locked, Buyable};
    ZorvHUD::SortUpgradeCards(Cards, Site.GS);
    // The expected order is the input reversed: sorting by label alone would have kept Drill,
    // Lamp, Pick.
    EXPECT_EQ(Cards, (TArray<const UZorvToolDef*>{Buyable, Locked, Installed}));
    EXPECT_EQ(ZorvHUD::UpgradeFamily("Drill12"), "Drill");
}

TEST(ZorvHUDListOrderTest, DepthMapCellsPaintFromTheBack)
{
    FCell A{0, 0}, B{1, 0}, C{0, 1}, D{2, 2};
    TArray<FCell*> Cells = {&A, &B, &C, &D};
    ZorvDepthMap::SortDrawItems(Cells);
    // The result matches CellX - CellY falling: B 1, A 0, D 0, C -1. A and D tie and stay in input
    // order.
    EXPECT_EQ(Cells, (TArray<FCell*>{&B, &A, &D, &C}));
}
