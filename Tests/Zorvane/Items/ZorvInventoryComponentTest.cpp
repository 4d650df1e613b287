/*
 * Checks how the inventory component stores, merges and refuses items, and how a single item works
 * out its weight, value and free room. The component holds eight entries but only the first
 * NumSlots form the hotbar, and many cases turn on that difference. The fixture gives each test
 * its own component and test items, plus a counter of change broadcasts that shows when a refused
 * or pointless call stayed silent. The two plain tests at the end need no component: one reads the
 * starting slot count from a command line, the other does item arithmetic.
 */
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Data/ZorvRunMode.h"

#include "ZorvItemTestContent.h"

#include <gtest/gtest.h>

namespace
{
class ZorvInventory : public ::testing::Test
{
protected:
    FZorvItemTestContent C;
    UZorvInventoryComponent* Inv = NewObject<UZorvInventoryComponent>();
    int32 Changes = 0;
    // The counter also counts the writes a test makes while setting up, so tests compare it with a
    // snapshot taken just before the call in question, not with zero.
    void SetUp() override { Inv->OnInventoryChanged.AddLambda([this] { ++Changes; }); }
    void TearDown() override { Inv->MarkAsGarbage(); }
};
} // namespace

TEST_F(ZorvInventory, StartsWithEightEmptySlotsAndATwoSlotHotbar)
{
    EXPECT_EQ(Inv->Slots.size(), 8u);
    EXPECT_EQ(Inv->NumSlots, 2);
    EXPECT_EQ(Inv->ActiveSlot, 0);
    // Indexes just outside the eight entries read as an empty item.
    EXPECT_TRUE(Inv->GetSlot(-1).IsEmpty());
    EXPECT_TRUE(Inv->GetSlot(8).IsEmpty());
}

TEST_F(ZorvInventory, ResourceStacksTopUpOnlyWhenTheWholeAmountFits)
{
    struct FCase
    {
        float Adding;
        float Slot0After;
        float Slot1After;
    };
    // Slot 0 holds 8 Soil of stack size 10.
    for (const FCase& Case : {FCase{2.f, 10.f, 0.f}, FCase{3.f, 8.f, 3.f}, FCase{1.5f, 9.5f, 0.f}})
    {
        Inv->Clear();
        Inv->SetSlot(0, FZorvItemInstance::MakeResource(C.Soil, 8.f));
        // 8 + 2 fills the stack to exactly 10. 8 + 3 would be 11, so all 3 go to slot 1 and slot 0
        // stays at 8 instead of being topped up.
        ASSERT_TRUE(Inv->AddItem(FZorvItemInstance::MakeResource(C.Soil, Case.Adding)));
        EXPECT_FLOAT_EQ(Inv->GetSlot(0).Amount, Case.Slot0After) << Case.Adding;
        EXPECT_FLOAT_EQ(Inv->GetSlot(1).Amount, Case.Slot1After) << Case.Adding;
    }
}

TEST_F(ZorvInventory, ExplosivePacksJoinUpToTenCharges)
{
    struct FCase
    {
        int32 Held;
        int32 Adding;
        int32 Slot1After;
        int32 OtherSlotAfter;
        bool bNewSlot;
    };
    // A pack without charges never joins; a slot whose pack ran out still takes one.
    for (const FCase& Case : {FCase{7, 3, 10, 0, false}, FCase{7, 4, 7, 4, true}, FCase{7, 0, 7, 0, true}, FCase{0, 5, 5, 0, false}})
    {
        Inv->Clear();
        Inv->NumSlots = 3;
        Inv->SetSlot(1, C.Pack(C.Dynamite, Case.Held));
        // 7 + 3 reaches the limit of 10 and joins; 7 + 4 would be 11, so the 4 stay a separate
        // pack.
        ASSERT_TRUE(Inv->AddItem(C.Pack(C.Dynamite, Case.Adding)));
        EXPECT_EQ(Inv->GetSlot(1).Durability, Case.Slot1After) << Case.Held << "+" << Case.Adding;
        // The new pack, when it did not join, lands in the active slot 0.
        EXPECT_EQ(Inv->GetSlot(0).Durability, Case.OtherSlotAfter) << Case.Held << "+" << Case.Adding;
        // A pack with no charges has durability 0, just like an empty slot, so occupancy needs its
        // own check.
        EXPECT_EQ(!Inv->GetSlot(0).IsEmpty(), Case.bNewSlot) << Case.Held << "+" << Case.Adding;
    }
}

TEST_F(ZorvInventory, NewItemsPreferTheEmptyActiveSlotThenTheLowestEmptyOne)
{
    Inv->NumSlots = 4;
    Inv->ActiveSlot = 1;
    ASSERT_TRUE(Inv->AddItem(FZorvItemInstance::MakeTool(C.Shovel)));
    // Slot 0 is empty too, but the active slot 1 comes first. Once that is taken, the pickaxe
    // falls back to slot 0.
    EXPECT_EQ(Inv->GetSlot(1).Tool.Get(), C.Shovel);
    ASSERT_TRUE(Inv->AddItem(FZorvItemInstance::MakeTool(C.Pick)));
    EXPECT_EQ(Inv->GetSlot(0).Tool.Get(), C.Pick);
}

TEST_F(ZorvInventory, AFullHotbarRefusesAndChangesNothing)
{
    Inv->SetSlot(0, FZorvItemInstance::MakeTool(C.Shovel));
    Inv->SetSlot(1, FZorvItemInstance::MakeTool(C.Pick));
    const int32 ChangesBefore = Changes;
    EXPECT_FALSE(Inv->CanAdd(FZorvItemInstance::MakeTool(C.Bucket)));
    EXPECT_FALSE(Inv->AddItem(FZorvItemInstance::MakeTool(C.Bucket)));
    EXPECT_FALSE(Inv->AddItem(FZorvItemInstance()));
    // Entries 2 to 7 exist and are empty, yet must not serve as overflow for the two-slot hotbar.
    for (int32 I = 2; I < 8; ++I)
    {
        EXPECT_TRUE(Inv->GetSlot(I).IsEmpty());
    }
    EXPECT_EQ(Changes, ChangesBefore);
}

TEST_F(ZorvInventory, AContainerHoldingMaterialIsNeverMerged)
{
    Inv->SetSlot(0, C.Filled(C.Bucket, C.Soil, 5.f));
    ASSERT_TRUE(Inv->AddItem(C.Filled(C.Bucket, C.Soil, 5.f)));
    EXPECT_FLOAT_EQ(Inv->GetSlot(0).Amount, 5.f);
    EXPECT_FLOAT_EQ(Inv->GetSlot(1).Amount, 5.f);
    // The soil inside the buckets is not a stack to top up, so even one loose unit finds no place.
    EXPECT_FALSE(Inv->AddItem(FZorvItemInstance::MakeResource(C.Soil, 1.f)));
}

TEST_F(ZorvInventory, CanAddSeesStacksThatFitButNotPacks)
{
    Inv->SetSlot(0, FZorvItemInstance::MakeResource(C.Soil, 8.f));
    Inv->SetSlot(1, C.Pack(C.Dynamite, 3));
    EXPECT_TRUE(Inv->CanAdd(FZorvItemInstance::MakeResource(C.Soil, 2.f)));
    EXPECT_FALSE(Inv->CanAdd(FZorvItemInstance::MakeResource(C.Soil, 3.f)));
    EXPECT_FALSE(Inv->CanAdd(C.Pack(C.Dynamite, 1)));
    // 3 + 1 charges join although CanAdd has just said no, so a false from CanAdd does not mean
    // that AddItem will refuse a pack.
    EXPECT_TRUE(Inv->AddItem(C.Pack(C.Dynamite, 1)));
}

TEST_F(ZorvInventory, SetActiveSlotClampsToTheHotbar)
{
    Inv->NumSlots = 4;
    Inv->SetActiveSlot(99);
    EXPECT_EQ(Inv->ActiveSlot, 3);
    Inv->SetActiveSlot(-5);
    EXPECT_EQ(Inv->ActiveSlot, 0);
    const int32 ChangesBefore = Changes;
    // Choosing the slot that is already active broadcasts nothing.
    Inv->SetActiveSlot(0);
    EXPECT_EQ(Changes, ChangesBefore);
    Inv->NumSlots = 0;
    // With no slots the highest index would be -1; the active slot must still end at 0.
    Inv->SetActiveSlot(2);
    EXPECT_EQ(Inv->ActiveSlot, 0);
}

TEST_F(ZorvInventory, SetSlotWritesAnyOfTheEightEntries)
{
    Inv->SetSlot(5, FZorvItemInstance::MakeTool(C.Shovel));
    EXPECT_EQ(Inv->GetSlot(5).Tool.Get(), C.Shovel);
    const int32 ChangesBefore = Changes;
    // 8 is one past the last entry: the write is dropped without a broadcast and the array does
    // not grow.
    Inv->SetSlot(8, FZorvItemInstance::MakeTool(C.Shovel));
    Inv->SetSlot(-1, FZorvItemInstance::MakeTool(C.Shovel));
    EXPECT_EQ(Changes, ChangesBefore);
    EXPECT_EQ(Inv->Slots.size(), 8u);
    // Entries beyond the hotbar count for weight but not for room.
    EXPECT_FLOAT_EQ(Inv->TotalWeight(), 2.f);
    EXPECT_TRUE(Inv->HasFreeSlot());
}

TEST(ZorvInventoryBaseSlots, FollowsTheCommandLine)
{
    struct FCase
    {
        const char* Line;
        int32 Slots;
    };
    // An explicit count is held to 1..8, and text that is no number gives 1. Without it the dig
    // run gets 4 slots and the other runs keep 2; given both, the explicit count wins.
    const FCase Cases[] = {
        {"", 2},
        {"-ZorvSlots=0", 1},
        {"-ZorvSlots=12", 8},
        {"-ZorvSlots=5", 5},
        {"-ZorvSlots=many", 1},
        {"-ZorvAutoTest=UI", 2},
        {"-ZorvAutoTest=polish", 2},
        {"-ZorvAutoTest=dig", 4},
        {"-ZorvSlots=3 -ZorvAutoTest=dig", 3},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(UZorvInventoryComponent::BaseSlotCountFor(Case.Line, FZorvRunMode::FromLine(Case.Line)), Case.Slots) << Case.Line;
    }
}

TEST(ZorvItemInstance, WeightValueAndRoom)
{
    FZorvItemTestContent C;
    C.Soil->WeightPerUnit = 1.5f;
    C.Soil->BaseValueCents = 3;
    C.Soil->Quality = 1.25f;
    // The bucket with 10 litres weighs 5.3 in all, while 10 loose units weigh 15, so litres in a
    // container are not weighed as loose units.
    EXPECT_NEAR(C.Filled(C.Bucket, C.Soil, 10.f).Weight(), 5.3f, 1e-5f);
    EXPECT_FLOAT_EQ(FZorvItemInstance::MakeResource(C.Soil, 10.f).Weight(), 15.f);
    // 10 units x 3 cents x quality 1.25 = 37.5, and the half cent is dropped.
    EXPECT_EQ(FZorvItemInstance::MakeResource(C.Soil, 10.f).ValueCents(), 37); // floor(37.5)
    EXPECT_EQ(FZorvItemInstance::MakeTool(C.Shovel).ValueCents(), 0);
    // The bucket holds 40 litres, so 10 leave 30 free. Overfilled with 50 it reports 0, not -10.
    EXPECT_FLOAT_EQ(C.Filled(C.Bucket, C.Soil, 10.f).GetFreeLitres(), 30.f);
    EXPECT_FLOAT_EQ(C.Filled(C.Bucket, C.Soil, 50.f).GetFreeLitres(), 0.f);
    EXPECT_FLOAT_EQ(FZorvItemInstance::MakeTool(C.Shovel).GetFreeLitres(), 0.f);
    EXPECT_TRUE(FZorvItemInstance::MakeTool(C.Dynamite).IsDiggingTool());
    EXPECT_FALSE(FZorvItemInstance::MakeTool(C.Bucket).IsDiggingTool());
    EXPECT_TRUE(FZorvItemInstance::MakeTool(nullptr).IsEmpty());
}
