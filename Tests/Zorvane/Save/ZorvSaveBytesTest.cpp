// The bytes of a saved site are pinned: a fixed site, saved through the whole gather and write
// path, must give the same file (its save time aside) build after build, so a change in the
// code around the save can never change what a site file holds.

#include "Engine/Core/Crc.h"
#include "Zorvane/Save/ZorvSaveBytes.h"
#include "Zorvane/Save/ZorvSaveCheck.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteTestSite.h"
#include "ZorvTerrain/Public/ZorvTerrainBlob.h"

namespace
{
class ZorvSaveBytesTest : public FZorvSaveFolderTest
{
};

TEST_F(ZorvSaveBytesTest, AFixedSiteSavesToTheSameBytes)
{
    FZorvSaveTestSite Site;
    Site.GS->BalanceCents = 123456;
    Site.GS->LifetimeEarningsCents = 654321;
    Site.GS->Day = 7;
    Site.GS->CompanyLevel = 3;
    Site.GS->CompanyXP = 420;
    Site.GS->DeepestM = 12.5f;
    Site.GS->Unlocks = {"Upgrade.Lamp", "Upgrade.Bucket"};
    Site.GS->CompletedOrders = {"Order.Old"};
    Site.GS->ActiveOrders.push_back({});
    Site.GS->ActiveOrders.back().Def = Site.Order;
    Site.GS->ActiveOrders.back().Progress = 12.5f;
    Site.GS->ActiveOrders.back().Target = 50.f;
    Site.Dig(FVector(0, 0, 0));
    Site.Dig(FVector(900, 0, -100));
    AZorvPileActor::SpawnOrTopUp(Site.World, Site.Dirt, 80.f, FVector(100, 200, 300));
    AZorvItemActor* Item = AZorvItemActor::SpawnItem(Site.World, FZorvItemInstance::MakeTool(Site.Shovel), FVector(50, 0, 400), FVector::ZeroVector);
    ASSERT_NE(Item, nullptr);
    Item->SetActorRotation(FRotator(0.0, 30.0, 0.0)); // a dropped item lands at a random turn
    AZorvPlaceable* Placed = Site.World->SpawnActor<AZorvPlaceable>(nullptr, FVector(300, 10, 20), FRotator());
    Placed->SourceTool = Site.Shovel;

    FZorvSavedPlayer Waiting;
    Waiting.Name = "net-cy";
    Waiting.DisplayName = "Cy";
    Waiting.EmployeeNumber = 4242;
    Waiting.Slots = {FZorvSavedItem{FName("Shovel"), FName(), 0.f, 3, 0.f}};
    FZorvSavedPlayer Left;
    Left.Name = "Dee";
    Left.DisplayName = "Dee";
    Left.Slots = {FZorvSavedItem{FName(), FName("Dirt"), 12.f, 0, 0.f}};
    Left.Sack = {{FName("Dirt"), 4.5f}};

    FZorvSaveTestFields Fields;
    Fields.SavedPlayers[Waiting.Name] = Waiting;
    Fields.RejoinKits[Left.Name] = Left;
    auto& F = Fields.Get();
    ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("pinned"), F, false, false));

    const TArray<uint8> Bytes = ZorvSaveBytes::WithFixedSaveTime(ReadBytes(ZorvSaveSlot::SaveFilePath("pinned")));
    // The record itself (saying it is sealed; its empty Lines array is a 71-byte tag: name 4+5,
    // type 4+50, size 4, count 4; the empty lost-and-found a 77-byte one, the empty charges a
    // 70-byte one, the empty breakables a 76-byte one), then the check over it.
    int64 PayloadBytes = 0;
    ASSERT_EQ(ZorvSaveCheck::Open(Bytes, PayloadBytes), EZorvSaveCheck::Sealed);
    EXPECT_EQ(PayloadBytes, 22735);
    EXPECT_EQ(FCrc::MemCrc32(Bytes.data(), PayloadBytes), 2582911771u) << "the save file's bytes changed";
    EXPECT_EQ(Bytes.size(), 22747u);

    // A save whose record is serialised and written by the save writer (the autosave's, the
    // exit save's, a named slot's) gives the very same file.
    ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("pinnedqueued"), F, false, true));
    ZorvSaveWriter::WaitForPendingWrite();
    EXPECT_EQ(ZorvSaveBytes::WithFixedSaveTime(ReadBytes(ZorvSaveSlot::SaveFilePath("pinnedqueued"))), Bytes);
}
} // namespace

namespace
{
TEST_F(ZorvSaveBytesTest, GroundThatCannotBeWrittenFailsTheSaveAndKeepsBothFiles)
{
    FZorvSaveTestSite Site;
    Site.Dig(FVector(0, 0, 0));
    FZorvSaveTestFields Fields;
    auto& F = Fields.Get();
    const FZorvSaveSlot Slot = TestSlot("groundfails");
    ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, Slot, F, false, false));
    ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, Slot, F, false, false));
    const TArray<uint8> Sav = ReadBytes(ZorvSaveSlot::SaveFilePath(Slot.Name()));
    const TArray<uint8> Bak = ReadBytes(ZorvSaveSlot::BackupFilePath(Slot.Name()));
    ASSERT_FALSE(Sav.empty());
    ASSERT_FALSE(Bak.empty());

    Site.GS->BalanceCents += 100; // something new that a written record would carry
    Site.Dig(FVector(900, 0, -100)); // fresh digging, so the ground must be encoded anew
    ZorvTerrain::SetRecordCompressHookForTests([](const uint8*, int32, TArray<uint8>&) { return false; });
    const bool bFirst = ZorvSiteGather::SaveSite(Site.World, Site.GS, Slot, F, false, false);
    const bool bSecond = ZorvSiteGather::SaveSite(Site.World, Site.GS, Slot, F, false, false);
    ZorvTerrain::SetRecordCompressHookForTests(nullptr);

    EXPECT_FALSE(bFirst);
    EXPECT_FALSE(bSecond);
    EXPECT_EQ(ReadBytes(ZorvSaveSlot::SaveFilePath(Slot.Name())), Sav) << "a save without its dug ground replaced the site";
    EXPECT_EQ(ReadBytes(ZorvSaveSlot::BackupFilePath(Slot.Name())), Bak) << "a second failed save reached the backup";
    EXPECT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, Slot, F, false, false));
}
} // namespace
