// A whole site gathered, written, read back and restored into a freshly generated site.

#include "Zorvane/Save/ZorvSiteTestSite.h"
#include "../Rails/ZorvStraightLine.h"
#include "Engine/Object/Archive.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSiteGather.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteRestore.h"
#include "ZorvTerrain/Public/ZorvTerrainBlob.h"
#include "Zorvane/Save/ZorvSaveWriter.h"

#include "Zorvane/Save/ZorvSaveCheck.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Rails/ZorvMineCart.h"
#include "Zorvane/Rails/ZorvRail.h"
#include "Zorvane/Rails/ZorvRails.h"
#include "Zorvane/Rails/ZorvTrackSwitch.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Processing/ZorvBeltJunction.h"
#include "Zorvane/Processing/ZorvBeltSplitter.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Processing/ZorvPartsBin.h"
#include "Zorvane/Vehicles/ZorvBucketCart.h"
#include "Zorvane/Vehicles/ZorvExcavator.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/Processing/ZorvSmelter.h"

#include <algorithm>
#include <future>
#include <regex>

namespace
{
// Adds to the save folder a record of the company events a site broadcasts, so a test can check
// what the crew was told. The listener captures this fixture, so a site must not outlive it; the
// tests keep their sites as locals, which go first.
class ZorvSiteRoundTripTest : public FZorvSaveFolderTest
{
protected:
    void ListenForEvents(FZorvSaveTestSite& Site)
    {
        // Clears what an earlier site said. The table test listens to a new site for each row, and
        // a message left from the row before would let a silent load pass.
        Events.clear();
        Site.GS->OnCompanyEvent.AddLambda([this](const FString& Message) { Events.push_back(Message); });
    }
    bool Heard(FZorvSaveTestSite&, const FString& Message) const { return std::find(Events.begin(), Events.end(), Message) != Events.end(); }
    TArray<FString> Events;
};

TEST_F(ZorvSiteRoundTripTest, ASiteComesBackIntoFreshGroundWithItsStateTerrainPilesAndItems)
{
    // Lives outside the block because the first site is destroyed at its end. What the second site
    // knows of the first can then come from the file alone.
    uint32 SavedHash = 0;
    {
        FZorvSaveTestSite Site;
        Site.GS->BalanceCents = 123456;
        Site.GS->Day = 7;
        Site.GS->CompanyLevel = 3;
        Site.GS->Unlocks = {"Upgrade.Lamp"};
        Site.GS->ActiveOrders.push_back({});
        Site.GS->ActiveOrders.back().Def = Site.Order;
        Site.GS->ActiveOrders.back().Progress = 12.5f;
        Site.Dig(FVector(0, 0, 0));
        Site.Dig(FVector(900, 0, -100));
        // With no changed chunk, the two hashes would match without any ground having been saved.
        ASSERT_GT(Site.Terrain->GetModifiedChunkCount(), 0);
        SavedHash = Site.Terrain->GetTerrainHash();
        AZorvPileActor::SpawnOrTopUp(Site.World, Site.Dirt, 80.f, FVector(100, 200, 300));
        AZorvItemActor::SpawnItem(Site.World, FZorvItemInstance::MakeTool(Site.Shovel), FVector(50, 0, 400), FVector::ZeroVector);

        FZorvSaveTestFields Fields;
        auto& F = Fields.Get();
        // With the last argument false the file is on disk when the call returns, so the next site
        // can read it at once. With true it is left to the writer, and a test has to call
        // WaitForPendingWrite first.
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("trip"), F, false, false));
        EXPECT_EQ(Fields.DugChunks["trip"], Site.Terrain->GetModifiedChunkCount());
    }

    FZorvSaveTestSite Fresh;
    // Guards the hash check further down: if untouched ground had the same hash, equality after
    // the restore would prove nothing.
    ASSERT_NE(Fresh.Terrain->GetTerrainHash(), SavedHash);
    FZorvSaveTestFields Fields;
    // Emptied so that the name checked below has to come out of the save and not out of the test's
    // own defaults.
    Fields.SiteName.clear();
    auto& F = Fields.Get();
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("trip"), F));
    EXPECT_EQ(Fields.SiteName, "SITE 12 · SLATE CREEK");
    EXPECT_EQ(Fresh.GS->BalanceCents, 123456);
    EXPECT_EQ(Fresh.GS->Day, 7);
    EXPECT_EQ(Fresh.GS->CompanyLevel, 3);
    EXPECT_EQ(Fresh.GS->Unlocks, TArray<FName>{"Upgrade.Lamp"});
    ASSERT_EQ(Fresh.GS->ActiveOrders.size(), 1u);
    // The order is compared with the definition of the new site: the save holds an id, which the
    // restore looks up in the registry it is given.
    EXPECT_EQ(Fresh.GS->ActiveOrders[0].Def, Fresh.Order);
    EXPECT_FLOAT_EQ(Fresh.GS->ActiveOrders[0].Progress, 12.5f);
    EXPECT_EQ(Fresh.Terrain->GetTerrainHash(), SavedHash);

    // The litres are added up and the piles not counted, so the check is about material kept and
    // not about how many piles it lies in.
    float PileLitres = 0.f;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(Fresh.World))
    {
        EXPECT_EQ(Pile->Resource, Fresh.Dirt);
        PileLitres += Pile->Litres;
    }
    EXPECT_FLOAT_EQ(PileLitres, 80.f);
    ASSERT_EQ(Fresh.Count<AZorvItemActor>(), 1);
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(Fresh.World))
    {
        EXPECT_EQ(Item->Item.Tool, Fresh.Shovel);
    }
    // The restore notes the chunk count for this slot in the fields, as the save did. A later save
    // uses this note to tell ground that this session knows from ground left by an older site.
    EXPECT_GT(Fields.DugChunks["trip"], 0);
}

// A queued save holds the dug ground as it stood when the save was made: digging on while its
// file waits for the writer changes neither that file nor what the next save holds.
TEST_F(ZorvSiteRoundTripTest, AQueuedSaveHoldsTheGroundOfItsMoment)
{
    FZorvSaveTestSite Site;
    Site.Dig(FVector(0, 0, 0));
    Site.Dig(FVector(900, 0, -100));
    FZorvSaveTestFields Fields;
    auto& F = Fields.Get();
    const uint32 FirstHash = Site.Terrain->GetTerrainHash();

    // The writer is kept busy, so both files are written after all the digging below.
    std::promise<void> Release;
    // The task blocks the writer until Release is set, and both saves queue up behind it. The
    // shared future can be copied along with the lambda, which a plain future cannot.
    ZorvSaveWriter::QueueTask([Held = Release.get_future().share()] { Held.wait(); });
    // The result is kept and checked at the end, once the writer has been let go and has finished.
    const bool bFirst = ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("before"), F, false, true);
    Site.Dig(FVector(60, 40, -40)); // the same chunk as the first dig, dug deeper
    // Taken between the second and third dig, as this is the ground the second file must hold. The
    // second dig changes a chunk the first save already covers, so a save that pointed at the live
    // chunk would pick up the deeper hole.
    const uint32 SecondHash = Site.Terrain->GetTerrainHash();
    const bool bSecond = ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("after"), F, false, true);
    // Dug after the second save was queued and before either file is written. Neither expected
    // hash includes it.
    Site.Dig(FVector(900, 0, -200));
    // Has to be read before the writer is released; after that the file may appear at any moment.
    const bool bWaited = !FFileManager::Get().FileExists(ZorvSaveSlot::SaveFilePath("before"));
    Release.set_value();
    // Release must be set before this wait, or the wait would be for a task that is itself
    // waiting.
    ZorvSaveWriter::WaitForPendingWrite();
    EXPECT_TRUE(bFirst && bSecond);
    EXPECT_TRUE(bWaited) << "the file was written before the writer got to it";
    EXPECT_NE(FirstHash, SecondHash);

    for (const auto& [Slot, Hash] : TArray<TPair<FString, uint32>>{{"before", FirstHash}, {"after", SecondHash}})
    {
        SCOPED_TRACE(Slot);
        UZorvSaveGame* Record = ZorvSiteList::LoadSiteRecord(Slot);
        ASSERT_NE(Record, nullptr);
        // The saved ground is loaded into a bare voxel world and compared by hash, which needs no
        // second site. The flat config has to match the one the site was made from, since ground
        // of another seed is refused.
        TUniquePtr<FZorvVoxelWorld> Ground = ZorvGroundFixtures::MakeWorld(ZorvGroundFixtures::MakeFlatTestConfig());
        EXPECT_TRUE(Ground->LoadBlob(Record->TerrainBytes));
        EXPECT_EQ(Ground->ComputeHash(), Hash);
        Record->MarkAsGarbage();
    }
}

TEST_F(ZorvSiteRoundTripTest, AGroundOfAnotherSeedIsRefusedAndChangesNothing)
{
    {
        FZorvSaveTestSite Site;
        Site.Dig(FVector(0, 0, 0));
        Site.GS->BalanceCents = 999;
        FZorvSaveTestFields Fields;
        auto& F = Fields.Get();
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("other"), F, false, false));
    }
    FZorvSaveTestSite Fresh;
    // Changes the seed in the config and leaves the ground as generated. The hash is taken after
    // this, so it describes the exact state that the refused load must leave alone.
    Fresh.Terrain->Config.Seed += 1;
    const uint32 Hash = Fresh.Terrain->GetTerrainHash();
    FZorvSaveTestFields Fields;
    auto& F = Fields.Get();
    FZorvLogLines Log;
    EXPECT_FALSE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("other"), F));
    // One line and not two: the slot was saved once, so there is no backup whose ground could be
    // tried as well.
    EXPECT_EQ(Log.Matching("LoadWorld: terrain data rejected").size(), 1u);
    // The save holds 999 cents. A balance still at 0 shows that the ground is accepted or refused
    // before the money of the record is applied.
    EXPECT_EQ(Fresh.GS->BalanceCents, 0);
    EXPECT_EQ(Fresh.Terrain->GetTerrainHash(), Hash);
}

TEST_F(ZorvSiteRoundTripTest, ASaveWhoseGroundIsRefusedGivesWayToTheBackup)
{
    {
        FZorvSaveTestSite Site;
        Site.Dig(FVector(0, 0, 0));
        FZorvSaveTestFields Fields;
        auto& F = Fields.Get();
        Site.GS->Day = 4;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("ground"), F, false, false));
        // The next save moves the day-4 file to the ".bak", so the day found after the load tells
        // which of the two files was used.
        Site.GS->Day = 5;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("ground"), F, false, false));
    }
    // The newest file is whole and checked, but its ground is broken (as a bad host or a bug
    // might write it): the terrain refuses it.
    const FString Path = ZorvSaveSlot::SaveFilePath("ground");
    // Read back into a record so that the ground alone can be spoiled and the rest of the save
    // stays as it was written.
    UZorvSaveGame* Record = ZorvSiteList::ReadSaveFile(ReadBytes(Path), "ground");
    ASSERT_NE(Record, nullptr);
    ASSERT_GT(Record->TerrainBytes.size(), 48u);
    // Byte 44 lies past the 16 bytes of the blob's header, so the chunk data is hit while the
    // header still reads well. Flipping all eight bits changes the byte whatever its value; the
    // size check above keeps the index in range.
    Record->TerrainBytes[44] ^= 0xFF;
    TArray<uint8> Bytes;
    ASSERT_TRUE(UGameplayStatics::SaveGameToMemory(Record, Bytes));
    Record->MarkAsGarbage();
    // Must come after the change. With the old check the file would be turned down as damaged
    // before the terrain ever saw it, and this test is about the terrain's refusal.
    ZorvSaveCheck::Seal(Bytes);
    // Written straight to the path and not through the save writer, which would move the current
    // day-5 file into the ".bak" and so lose the day-4 save this test falls back to.
    ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(Bytes, Path));

    FZorvSaveTestSite Fresh;
    ListenForEvents(Fresh);
    FZorvSaveTestFields Fields;
    auto& F = Fields.Get();
    FZorvLogLines Log;
    EXPECT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("ground"), F));
    EXPECT_EQ(Fresh.GS->Day, 4);
    EXPECT_GT(Fresh.Terrain->GetModifiedChunkCount(), 0);
    // One rejection, for the newest file; the ground of the backup is accepted on the second try.
    EXPECT_EQ(Log.Matching("LoadWorld: terrain data rejected").size(), 1u);
    EXPECT_EQ(Log.Matching("was refused; trying the previous save Zorvane_ground.sav.bak").size(), 1u);
    EXPECT_TRUE(Heard(Fresh, ZorvSiteRestore::BackupRestoredMessage()));
}

TEST_F(ZorvSiteRoundTripTest, TheBackupServesOnlyWhenTheSaveIsThereButUnusable)
{
    // The states a save or its backup can be put in before a load. Garbage and Newer fail as
    // records, Flipped fails by its check, and Unchecked is accepted without one.
    enum class EFile
    {
        Missing,
        Garbage,
        Good,
        Newer,
        // A file of an earlier build: no check at its end.
        Unchecked,
        // A checked file with one bit flipped in the site's name: it still reads as a record.
        Flipped,
    };
    struct FCase
    {
        const char* Name;
        EFile Save;
        EFile Backup;
        int32 DayLoaded; // 0: the load fails
        // Part of a log line that must appear in this case; it tells which way the load went when
        // two cases end on the same day.
        const char* Line;
    };
    const FString SavePath = ZorvSaveSlot::SaveFilePath("Pick");
    const FCase Cases[] = {
        // A lost save file is put back from the previous save first (a kill of an earlier
        // build's writer between its two renames leaves just that).
        {"no save, good backup", EFile::Missing, EFile::Good, 7, "Zorvane_Pick.sav was missing; it is restored from the previous save"},
        {"no save, no backup", EFile::Missing, EFile::Missing, 0, "LoadWorld: no save at "},
        {"good save", EFile::Good, EFile::Good, 8, "Loaded 'Pick'"},
        {"damaged save, good backup", EFile::Garbage, EFile::Good, 7, " unreadable or from a newer build; trying backup."},
        {"newer save, good backup", EFile::Newer, EFile::Good, 7, " unreadable or from a newer build; trying backup."},
        {"damaged save, newer backup", EFile::Garbage, EFile::Newer, 0, "is from a newer build"},
        {"damaged save, no backup", EFile::Garbage, EFile::Missing, 0, " unreadable or from a newer build; trying backup."},
        {"save of an earlier build", EFile::Unchecked, EFile::Good, 8, "Loaded 'Pick'"},
        {"flipped bit, good backup", EFile::Flipped, EFile::Good, 7, "Save file damaged: the check at its end does not match"},
        {"flipped bit, no backup", EFile::Flipped, EFile::Missing, 0, "Save file damaged: the check at its end does not match"},
    };
    for (const FCase& C : Cases)
    {
        // Both files go before each case, so a backup from the row before cannot help the next
        // one. The result is ignored because a file may well not be there.
        for (const FString& Path : {SavePath, SavePath + ".bak"})
        {
            FFileManager::Get().Delete(Path);
        }
        // The files below are put down by the file manager directly and not by the save writer, so
        // the folder is made here first.
        ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveGamesDir()));
        // Takes the bytes by value and hands back a sealed copy, which leaves the caller's array
        // as it was.
        const auto Checked = [](TArray<uint8> Bytes) {
            ZorvSaveCheck::Seal(Bytes);
            return Bytes;
        };
        // Puts one file into the wanted state. The save is given day 8 and the backup day 7, so
        // the day after loading names the file that was read.
        const auto Put = [&Checked](EFile File, const FString& Path, int32 Day) {
            TArray<uint8> Bytes = Checked(MakeSaveBytes("PICK", "2026-12-18T10:00:00.000Z", Day));
            switch (File)
            {
            case EFile::Missing: break;
            case EFile::Garbage: ASSERT_TRUE(FFileManager::Get().SaveStringToFile("GVAS and then nonsense", Path)); break;
            case EFile::Good: ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(Bytes, Path)); break;
            case EFile::Newer:
                // Sealed like a good file, so that the record version, one above the current one,
                // is the sole ground for refusing it.
                ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(
                    Checked(MakeSaveBytes("PICK", "2026-12-18T10:00:00.000Z", Day, UZorvSaveGame::CurrentVersion + 1)), Path));
                break;
            // The same record as a good one but without the seal. It must still load as day 8, and
            // the backup must stay unused.
            case EFile::Unchecked: ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(MakeSaveBytes("PICK", "2026-12-18T10:00:00.000Z", Day), Path)); break;
            case EFile::Flipped:
            {
                const FString Name = "PICK";
                // Finds the first place where the name stands in the sealed bytes; the assertion
                // below keeps the flip from reaching past the end when it is not found.
                const auto At = std::search(Bytes.begin(), Bytes.end(), Name.begin(), Name.end());
                ASSERT_NE(At, Bytes.end());
                // "K" is 0x4B and becomes 0x4A, "J". The text keeps its length, so the record
                // still parses and the check at the end is what gives the damage away.
                At[3] ^= 0x01; // "PICJ"
                ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(Bytes, Path));
                break;
            }
            }
        };
        Put(C.Save, SavePath, 8);
        Put(C.Backup, SavePath + ".bak", 7);

        FZorvSaveTestSite Fresh(false);
        FZorvSaveTestFields Fields;
        auto& F = Fields.Get();
        FZorvLogLines Log;
        ListenForEvents(Fresh);
        EXPECT_EQ(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("Pick"), F), C.DayLoaded != 0) << C.Name;
        // A load that fails must leave the site at day 1, the day a new site starts on.
        EXPECT_EQ(Fresh.GS->Day, C.DayLoaded != 0 ? C.DayLoaded : 1) << C.Name;
        EXPECT_FALSE(Log.Matching(C.Line).empty()) << C.Name;
        // The row's own text stops before the path; this check adds that the log names the save
        // file that was looked for.
        if (C.Save == EFile::Missing && C.DayLoaded == 0)
        {
            EXPECT_FALSE(Log.Matching("LoadWorld: no save at " + SavePath).empty()) << C.Name;
        }
        // Day 7 means the backup was used, whether the save was damaged, newer or missing. In each
        // of these cases the crew has to be told that it is playing an earlier state.
        if (C.DayLoaded == 7)
        {
            EXPECT_TRUE(Heard(Fresh, ZorvSiteRestore::BackupRestoredMessage())) << C.Name;
        }
        // The three ways in which a save that is there cannot be used end in the same log line,
        // also when the backup then fails as well.
        if (C.Save == EFile::Garbage || C.Save == EFile::Newer || C.Save == EFile::Flipped)
        {
            EXPECT_FALSE(Log.Matching("LoadWorld: " + SavePath + " unreadable or from a newer build; trying backup.").empty()) << C.Name;
        }
    }
}

// Saving over a file of the same seed may keep the dug ground in that file, but just when this
// session knows the file. Otherwise a new site in an old slot would take over the holes of the
// site before it.
TEST_F(ZorvSiteRoundTripTest, ANewSiteInAnOldSlotOfTheSameSeedStartsFromNaturalGround)
{
    int32 OldChunks = 0;
    {
        FZorvSaveTestSite Old;
        Old.Dig(FVector(0, 0, 0));
        OldChunks = Old.Terrain->GetModifiedChunkCount();
        FZorvSaveTestFields Fields;
        auto& F = Fields.Get();
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Old.World, Old.GS, TestSlot("slot"), F, false, false));
    }
    ASSERT_GT(OldChunks, 0);
    // The same save is made twice, and the one difference is whether the fields hold a chunk count
    // for the slot. Without it the file ends with 0 chunks, with it the old site's chunks are
    // kept.
    const struct
    {
        bool bSessionKnowsTheFile;
        int32 ChunksAfter;
    } Cases[] = {{false, 0}, {true, OldChunks}};
    for (const auto& Case : Cases)
    {
        FZorvSaveTestSite New; // nothing dug yet
        FZorvSaveTestFields Fields;
        if (Case.bSessionKnowsTheFile)
        {
            Fields.DugChunks["slot"] = OldChunks; // this session loaded that file itself
        }
        auto& F = Fields.Get();
        ASSERT_TRUE(ZorvSiteGather::SaveSite(New.World, New.GS, TestSlot("slot"), F, false, false));
        UZorvSaveGame* Record = ZorvSiteList::LoadSiteRecord("slot");
        ASSERT_NE(Record, nullptr);
        // Asks the blob's header for its chunk count, so no ground has to be loaded to see what
        // was written.
        EXPECT_EQ(ZorvTerrain::PeekBlobHeader(Record->TerrainBytes), Case.ChunksAfter) << Case.bSessionKnowsTheFile;
        // The count kept for the slot follows what the file now holds, so it drops to 0 in the
        // first case and a further save will not bring the old ground back.
        EXPECT_EQ(Fields.DugChunks["slot"], Case.ChunksAfter);
        Record->MarkAsGarbage();
        if (!Case.bSessionKnowsTheFile)
        {
            // Put the old site's file back for the next case.
            FZorvSaveTestSite Old;
            // The same dig into the same fresh ground gives the same number of chunks, so
            // OldChunks still holds for the second case.
            Old.Dig(FVector(0, 0, 0));
            FZorvSaveTestFields OldFields;
            // Saves with fields of its own, so the count under test in the outer Fields is left
            // out of it.
            auto& OF = OldFields.Get();
            ASSERT_TRUE(ZorvSiteGather::SaveSite(Old.World, Old.GS, TestSlot("slot"), OF, false, false));
        }
    }
}

// A saved class is a path read from a file and could name anything. The restore must check that
// the class exists, that it is a placeable and that the kit is still known before it spawns.
TEST_F(ZorvSiteRoundTripTest, PlaceablesComeBackOnlyFromPlaceableClassesWithAKnownKit)
{
    FZorvSaveTestSite Site(false);
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    // Fills an entry as a save would, with a valid place, so that a dropped entry was dropped for
    // its class or its kit.
    auto Add = [&](const UClass* Class, FName Tool) {
        FZorvSavedPlaceable Saved;
        Saved.Class = FSoftClassPath(Class);
        Saved.ToolId = Tool;
        Saved.Transform.SetLocation(FVector(10, 20, 30));
        Record->Placeables.push_back(Saved);
    };
    Add(AZorvPlaceable::StaticClass(), "Shovel");
    Add(AZorvGameState::StaticClass(), "Shovel");  // a class outside the placeables
    Add(AZorvPlaceable::StaticClass(), "Gone");    // a kit the content no longer has
    Record->Placeables.push_back({});              // no class at all
    Record->Placeables.back().Class = FSoftClassPath("/Script/Nowhere.NoSuchClass");

    // The site has a game state of its own, so the test compares counts before and after instead
    // of expecting none.
    const int32 GameStates = Site.Count<AZorvGameState>();
    FZorvSaveTestFields Fields;
    auto& F = Fields.Get();
    // Applies a record straight from memory, with no file and no backup. Three of its four entries
    // are dropped and the call still succeeds: a bad entry costs that entry and not the load.
    ASSERT_TRUE(ZorvSiteRestore::RestoreRecord(Site.World, Site.GS, Site.Registry, TestSlot("p"), *Record, F));
    ASSERT_EQ(Site.Count<AZorvPlaceable>(), 1);
    for (AZorvPlaceable* Placeable : TActorRange<AZorvPlaceable>(Site.World))
    {
        EXPECT_EQ(Placeable->SourceTool, Site.Shovel);
    }
    EXPECT_EQ(Site.Count<AZorvGameState>(), GameStates);
    Record->MarkAsGarbage();
}

TEST_F(ZorvSiteRoundTripTest, LaidLinesComeBackWithTheirClassKitKnotsAndLength)
{
    // Filled from the first site and compared after it is gone, so they are plain values and hold
    // no pointer into it.
    FString StraightText, CurvedText;
    float CurvedLength = 0.f;
    FVector CurvedEnd;
    {
        FZorvSaveTestSite Site(false);
        Site.World->BeginPlay();
        // 200 cm of track from (500, 300, 10) turned to 90 degrees: it ends at (500, 500, 10).
        AZorvRail* Straight = Site.World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(FRotator(0.0, 90.0, 0.0), FVector(500, 300, 10)));
        Straight->MakeStraight(200.f);
        Straight->SourceTool = Site.Shovel;
        Straight->CostPerMetreCents = 650;
        StraightText = Straight->CaptureSettings();
        AZorvSplineSegment* Curved =
            Site.World->SpawnActor<AZorvSplineSegment>(AZorvSplineSegment::StaticClass(), FTransform(FRotator(0.0, 30.0, 0.0), FVector(-300, 0, 0)));
        // Takes the knots' places and their tangents as two lists of equal length, here three of
        // each.
        Curved->SetKnotsWorld({FVector(-300, 0, 0), FVector(-100, 100, 0), FVector(0, 300, 50)}, {FVector(200, 0, 0), FVector(100, 200, 20), FVector(0, 200, 0)});
        ASSERT_EQ(Curved->Knots.size(), 3u);
        CurvedText = Curved->CaptureSettings();
        CurvedLength = Curved->GetLength();
        CurvedEnd = Curved->GetLocationAtDistance(CurvedLength);
        ASSERT_GT(CurvedLength, 452.f); // longer than its two chords, 223.6 + 229.1 cm: it bends

        FZorvSaveTestFields Fields;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("lines"), Fields.Get(), false, false));
    }

    FZorvSaveTestSite Fresh(false);
    Fresh.World->BeginPlay();
    ASSERT_EQ(Fresh.Count<AZorvSplineSegment>(), 0);
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("lines"), Fields.Get()));
    // A rail is a spline segment too, so this count of 2 includes the one rail counted on the next
    // line.
    ASSERT_EQ(Fresh.Count<AZorvSplineSegment>(), 2);
    ASSERT_EQ(Fresh.Count<AZorvRail>(), 1);
    for (AZorvSplineSegment* Segment : TActorRange<AZorvSplineSegment>(Fresh.World))
    {
        // Compares the exact class. A cast would also accept classes derived from the rail, and
        // the check is that each line returns as just what it was.
        if (Segment->GetClass() == AZorvRail::StaticClass())
        {
            EXPECT_EQ(Segment->SourceTool, Fresh.Shovel);
            EXPECT_EQ(Segment->CostPerMetreCents, 650);
            EXPECT_EQ(Segment->CaptureSettings(), StraightText);
            EXPECT_NEAR(Segment->GetLength(), 200.f, 1e-3);
            EXPECT_NEAR(FVector::Dist(Segment->GetLocationAtDistance(0.f), FVector(500, 300, 10)), 0.0, 1e-3);
            // Turned by 90 degrees, the track runs along Y: from 300 it reaches 500 after its 200
            // cm. This shows that place, turn and length came back together.
            EXPECT_NEAR(FVector::Dist(Segment->GetLocationAtDistance(200.f), FVector(500, 500, 10)), 0.0, 1e-3);
        }
        else
        {
            EXPECT_EQ(Segment->GetClass(), AZorvSplineSegment::StaticClass());
            // This line was saved without a kit and still comes back, unlike a placeable, which is
            // dropped when its kit is not known.
            EXPECT_EQ(Segment->SourceTool, nullptr);
            EXPECT_EQ(Segment->Knots.size(), 3u);
            EXPECT_EQ(Segment->CaptureSettings(), CurvedText);
            EXPECT_FLOAT_EQ(Segment->GetLength(), CurvedLength);
            // An equal length alone would also fit a line bent the other way; the end point
            // settles it.
            EXPECT_NEAR(FVector::Dist(Segment->GetLocationAtDistance(CurvedLength), CurvedEnd), 0.0, 1e-3);
        }
    }
}

TEST_F(ZorvSiteRoundTripTest, ALoadedCartKeepsItsLoadBrakeAndRailAndASwitchItsLever)
{
    {
        FZorvSaveTestSite Site(false);
        Site.World->BeginPlay();
        // Kits are saved by id, so the kits are registered under the same ids in the second site
        // before it restores.
        UZorvToolDef* Kit = Site.AddTool("Rail");
        UZorvToolDef* CartKit = Site.AddTool("MineCart");
        // Runs from -400 to 0 along X, so its far end meets the starts of the two legs laid below.
        AZorvRail* Trunk = Site.World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(FVector(-400, 0, 0)));
        Trunk->MakeStraight(400.f);
        Trunk->SourceTool = Kit;
        // Two legs leave the origin, one straight on and one at 30 degrees. With the end of the
        // trunk that makes the junction the switch is spawned at.
        for (const double Yaw : {0.0, 30.0})
        {
            AZorvRail* Leg = Site.World->SpawnActor<AZorvRail>(AZorvRail::StaticClass(), FTransform(FRotator(0.0, Yaw, 0.0), FVector(0, 0, 0)));
            Leg->MakeStraight(400.f);
            Leg->SourceTool = Kit;
        }
        AZorvTrackSwitch* Switch = ZorvRails::SpawnSwitchAtJunction(Site.World, FVector::ZeroVector, Kit);
        ASSERT_NE(Switch, nullptr);
        // Moves the lever off its first setting, so the check after the load cannot pass on a
        // switch that was merely spawned anew.
        Switch->Throw(nullptr);
        AZorvMineCart* Cart =
            Site.World->SpawnActor<AZorvMineCart>(AZorvMineCart::StaticClass(), FTransform(Trunk->GetTrackSurfaceAtDistance(150.f)));
        Cart->SourceTool = CartKit;
        // The cart has found its rail already on being spawned at the track's surface; without
        // that, the distance saved for it would mean nothing.
        ASSERT_EQ(Cart->Segment.Get(), Trunk);
        ASSERT_EQ(Cart->AddBulk(Site.Dirt, 120.f, nullptr), 120.f);
        Cart->bBrake = false;
        FZorvSaveTestFields Fields;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("carts"), Fields.Get(), false, false));
    }

    FZorvSaveTestSite Fresh(false);
    Fresh.AddTool("Rail");
    Fresh.AddTool("MineCart");
    Fresh.World->BeginPlay();
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("carts"), Fields.Get()));
    ASSERT_EQ(Fresh.Count<AZorvRail>(), 3);
    ASSERT_EQ(Fresh.Count<AZorvMineCart>(), 1);
    ASSERT_EQ(Fresh.Count<AZorvTrackSwitch>(), 1);
    // The cart and the switch find the track they were saved on within a second.
    for (int32 Frame = 0; Frame < 70; ++Frame)
    {
        Fresh.World->Tick(LEVELTICK_All, 1.f / 60.f);
    }
    for (AZorvMineCart* Cart : TActorRange<AZorvMineCart>(Fresh.World))
    {
        ASSERT_NE(Cart->Segment.Get(), nullptr);
        // Allows 3 cm, since the cart finds its place on the track again and may settle a little
        // while the world runs.
        EXPECT_NEAR(Cart->Distance, 150.f, 3.f);
        EXPECT_EQ(Cart->LoadLitres, 120.f);
        EXPECT_EQ(Cart->LoadResource.Get(), Fresh.Dirt);
        EXPECT_FALSE(Cart->bBrake);
    }
    for (AZorvTrackSwitch* Switch : TActorRange<AZorvTrackSwitch>(Fresh.World))
    {
        EXPECT_TRUE(Switch->bDiverging);
        EXPECT_LT(Switch->RecheckTimer, 0.f) << "placed beside its junction";
    }
}

// Lines are restored by rules of their own: the class must be a spline segment and the text must
// give at least two knots with real numbers. A known kit is not asked for.
TEST_F(ZorvSiteRoundTripTest, OnlyLineSegmentClassesWithReadableKnotsComeBackAsLines)
{
    FZorvSaveTestSite Site(false);
    Site.World->BeginPlay();
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    // After "tk=" the knots are parted by "|" and have six numbers each, so this text holds two
    // knots, the fewest that make a line.
    const FString Knots = "cpm=400;tk=0.0,0.0,0.0,200.0,0.0,0.0|200.0,0.0,0.0,200.0,0.0,0.0";
    auto Add = [&](const FSoftClassPath& Class, const FString& Settings) {
        FZorvSavedPlaceable Saved;
        Saved.Class = Class;
        Saved.Settings = Settings;
        Record->Lines.push_back(Saved);
    };
    Add(FSoftClassPath(AZorvPlaceable::StaticClass()), Knots);                          // a placeable is no line
    Add(FSoftClassPath(AZorvGameState::StaticClass()), Knots);                          // nor is a game state
    Add(FSoftClassPath("/Script/Nowhere.NoSuchClass"), Knots);                                         // no class at all
    // The second group has three numbers instead of six and does not count as a knot, which leaves
    // one.
    Add(FSoftClassPath(AZorvRail::StaticClass()), "cpm=400;tk=1,2,3,4,5,6|7,8,9");     // one knot is no line
    // "nan" can be read as a float, so the numbers have to be checked for being finite as well as
    // for being there. A line with such a knot would have no length or place.
    Add(FSoftClassPath(AZorvRail::StaticClass()), "cpm=400;tk=0,0,0,1,0,0|nan,0,0,1,0,0"); // nor is a knot of no number

    const int32 GameStates = Site.Count<AZorvGameState>();
    FZorvSaveTestFields Fields;
    // None of the five entries can be used, and the restore still reports success.
    ASSERT_TRUE(ZorvSiteRestore::RestoreRecord(Site.World, Site.GS, Site.Registry, TestSlot("l"), *Record, Fields.Get()));
    EXPECT_EQ(Site.Count<AZorvSplineSegment>(), 0);
    EXPECT_EQ(Site.Count<AZorvPlaceable>(), 0);
    EXPECT_EQ(Site.Count<AZorvGameState>(), GameStates);

    // The same record with one readable track segment brings back exactly that one.
    Add(FSoftClassPath(AZorvRail::StaticClass()), Knots);
    // The five bad entries are still in the record, so the one good line must come through in
    // their company.
    ASSERT_TRUE(ZorvSiteRestore::RestoreRecord(Site.World, Site.GS, Site.Registry, TestSlot("l"), *Record, Fields.Get()));
    EXPECT_EQ(Site.Count<AZorvSplineSegment>(), 1);
    Record->MarkAsGarbage();
}

TEST_F(ZorvSiteRoundTripTest, LoadsWaitingInTheHopperAreSoldAfterTheLoadForWhatTheyWouldHavePaid)
{
    // A site with a hopper selling a find at 10 cents a litre at the plain price.
    struct FHopperSite : FZorvSaveTestSite
    {
        AZorvSellHopper* Hopper = nullptr;
        UZorvResourceDef* Gem = nullptr;
        FHopperSite() : FZorvSaveTestSite(false)
        {
            World->BeginPlay();
            Gem = AddResource("Gem", EZorvResourceCategory::Discovery);
            Gem->BaseValueCents = 10;
            GS->CurrentAct = 3;
            Hopper = World->SpawnActor<AZorvSellHopper>();
            Hopper->bSettleOnGround = false;
            Step(0.1f);
        }
        void Step(float Seconds)
        {
            // The half rounds to whole frames: 0.1 seconds gives int(1.5), one tick, and 8 seconds
            // gives 80. A bare cut could lose a frame to float error.
            for (int32 Frame = 0; Frame < int32(Seconds * 10.f + 0.5f); ++Frame)
            {
                World->Tick(LEVELTICK_All, 0.1f);
            }
        }
    };
    // 250.25 litres with half a cent carried: 2502.5 + 0.5, so 2503 cents, loaded or not.
    {
        FHopperSite Site;
        ASSERT_FLOAT_EQ(Site.Hopper->AddBulk(Site.Gem, 250.25f, nullptr), 250.25f);
        // Half a cent owed from earlier sales. A reload that dropped it would pay 2502.5 cents for
        // the litres and could not reach the full 2503.
        Site.Hopper->SaleRemainder = 0.5;
        FZorvSaveTestFields Fields;
        // Saved before the world ticks again, so the load is still waiting in the queue and
        // nothing has been paid for it.
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("hopper"), Fields.Get(), false, false));
        // The saved site now runs on and sells the load itself. Its income is the measure the
        // reloaded site has to meet.
        const int64 Before = Site.GS->BalanceCents;
        Site.Step(8.f);
        ASSERT_EQ(Site.GS->BalanceCents - Before, 2503) << "unsaved";
    }
    FHopperSite Fresh;
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("hopper"), Fields.Get()));
    // The hopper made by the constructor is the one that holds the load: the restore fills the
    // hopper standing in the world.
    EXPECT_FLOAT_EQ(Fresh.Hopper->BufferedLitres, 250.25f);
    ASSERT_EQ(Fresh.Hopper->SellQueue.size(), 1u);
    EXPECT_EQ(Fresh.Hopper->SellQueue[0].Resource, Fresh.Gem);
    // Read after the restore, which sets the balance from the save; read earlier, the difference
    // would include that jump.
    const int64 Before = Fresh.GS->BalanceCents;
    Fresh.Step(8.f);
    EXPECT_EQ(Fresh.GS->BalanceCents - Before, 2503);
    EXPECT_TRUE(Fresh.Hopper->SellQueue.empty());

    // A record from before the queue was kept brings an empty hopper.
    UZorvSaveGame* Old = NewObject<UZorvSaveGame>();
    Fresh.Hopper->AddBulk(Fresh.Gem, 40.f, nullptr);
    // The empty record has no queue, and the 40 litres added just before must go. Otherwise a load
    // made before the restore would be sold on the restored site.
    ASSERT_TRUE(ZorvSiteRestore::RestoreRecord(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("old"), *Old, Fields.Get()));
    EXPECT_TRUE(Fresh.Hopper->SellQueue.empty());
    EXPECT_EQ(Fresh.Hopper->BufferedLitres, 0.f);
    Old->MarkAsGarbage();
}

// The act read from a record is held between 1 and 5: 0 and -4 become 1, 9 becomes 5 and 3 stays.
TEST_F(ZorvSiteRoundTripTest, ActsOutsideTheStoryAreClampedOnRestore)
{
    const struct
    {
        int32 Saved;
        int32 Restored;
    } Cases[] = {{0, 1}, {9, 5}, {3, 3}, {-4, 1}};
    for (const auto& Case : Cases)
    {
        FZorvSaveTestSite Site(false);
        UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
        Record->Act = Case.Saved;
        FZorvSaveTestFields Fields;
        auto& F = Fields.Get();
        ASSERT_TRUE(ZorvSiteRestore::RestoreRecord(Site.World, Site.GS, Site.Registry, TestSlot("a"), *Record, F));
        EXPECT_EQ(Site.GS->CurrentAct, Case.Restored) << Case.Saved;
        Record->MarkAsGarbage();
    }
}

TEST(ZorvSiteRestore, SavedCrewIsMatchedByNetIdAndByNameOnlyWithoutOne)
{
    TMap<FString, FZorvSavedPlayer> Saved;
    // A worker saved with a net id: the key and Name hold the id, and the shown name is kept apart
    // from it.
    Saved["steam:42"] = FZorvSavedPlayer{};
    Saved["steam:42"].Name = "steam:42";
    Saved["steam:42"].DisplayName = "Alice";
    // A worker saved without a net id: key, Name and shown name are all the same.
    Saved["Bob"] = FZorvSavedPlayer{};
    Saved["Bob"].Name = "Bob";
    Saved["Bob"].DisplayName = "Bob";
    const struct
    {
        const char* NetId;
        const char* PlayerName;
        const char* Found;
    } Cases[] = {
        {"steam:42", "Someone", "steam:42"}, // the net id wins whatever the name
        {"steam:77", "Alice", ""},           // Alice's name does not open Alice's record
        {"steam:77", "steam:42", ""},        // nor does a name that spells her id
        {"steam:88", "Bob", "Bob"},          // a record saved without a net id goes by name
        {"", "Bob", "Bob"},                  // also for a worker without a net id
        {"steam:99", "Carol", ""},
        {"", "steam:42", ""},                // a worker without an id whose name spells one
        {"Bob", "Mallory", ""},              // an id that spells an old record's name
    };
    for (const auto& Case : Cases)
    {
        // Gives the key of the matching record, or an empty text when there is none. Player names
        // are free to choose, so a name must not open a record kept under an id, nor an id one
        // that was kept under a name.
        const FString Found = FZorvCrewRecords::FindCrewKey(Saved, Case.NetId, Case.PlayerName);
        EXPECT_EQ(Found, Case.Found) << Case.NetId << " / " << Case.PlayerName;
    }
}
} // namespace

TEST_F(ZorvSiteRoundTripTest, TheSaveLineTimesEachPhaseOnItsOwn)
{
    FZorvSaveTestSite Site;
    Site.Dig(FVector(0, 0, 0));
    // The log line must say whether the time it gives is that of writing the file or of handing it
    // to the writer's queue.
    const struct
    {
        bool bQueued;
        const char* Write;
    } Cases[] = {{false, "file write"}, {true, "file write queued"}};
    for (const auto& C : Cases)
    {
        FZorvSaveTestFields Fields;
        auto& F = Fields.Get();
        FZorvLogLines Log;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("phases"), F, false, C.bQueued));
        // In the queued case the writer may still be at work; waiting here also keeps it from
        // running on into the next round, which uses the same slot.
        ZorvSaveWriter::WaitForPendingWrite();
        const TArray<FString> Lines = Log.Matching("Saved 'phases': ");
        ASSERT_EQ(Lines.size(), 1u) << C.Write;
        // The sizes and times differ from run to run, so the shape of the line is checked and not
        // its numbers. The count of chunks encoded now may be 0, as on the second save of ground
        // that has not changed. The counts of things are fixed at 0 because the site holds nothing
        // but a hole.
        const std::regex Shape(std::string("Saved 'phases': [0-9]+ bytes \\(terrain [0-9]+ bytes, [0-9]+ chunks \\([0-9]+ encoded now\\), 0 piles, 0 items, "
                                           "0 placeables, 0 lines, 0 players\\) in [0-9.]+ ms on the game thread: terrain [0-9.]+, world [0-9.]+, "
                                           "serialise [0-9.]+, ") +
                               C.Write + " [0-9.]+, thumbnail request [0-9.]+");
        // Matches the whole line, so a phase added, dropped or moved fails here until the pattern
        // is changed with it.
        EXPECT_TRUE(std::regex_match(Lines[0], Shape)) << Lines[0];
    }
}

namespace
{
/// Where each top-level property header of a save file's record lies: its name, and the bytes
/// from its name's length to its value's size.
struct FSavedHeader
{
    FString Name;
    size_t Begin = 0;
    size_t End = 0;
};

// Walks the properties of a record one after another without reading their values: a name, a
// second text, a size of four bytes, then that many bytes to skip. Offsets are counted from the
// start of the file, so they can be used on any copy of the same bytes.
TArray<FSavedHeader> TopLevelHeaders(const TArray<uint8>& Bytes)
{
    TArray<FSavedHeader> Headers;
    FArchiveReader Ar(Bytes);
    Ar.Seek(8); // "GVAS" and the format version
    FString Text;
    Ar.ReadString(Text); // the engine tag
    Ar.ReadString(Text); // the class path
    for (;;)
    {
        FSavedHeader Header;
        // Taken before the name is read, so the range includes the name's own length field.
        Header.Begin = Ar.Tell();
        // A name of "None" closes the list of properties; a failed read ends the walk as well.
        if (!Ar.ReadString(Header.Name) || Header.Name == "None" || !Ar.ReadString(Text))
        {
            break;
        }
        const int32 Size = Ar.Read<int32>();
        Header.End = Ar.Tell();
        // The size is used to jump over the value. A header whose value cannot be skipped in full
        // is not recorded, so the list holds no half-read entry.
        if (Ar.IsError() || !Ar.Seek(Ar.Tell() + size_t(Size)))
        {
            break;
        }
        Headers.push_back(Header);
    }
    return Headers;
}
} // namespace

TEST_F(ZorvSiteRoundTripTest, ASaveCutShortWithAFlippedBitInAPropertysHeaderGivesWayToAWholeBackup)
{
    // A site with piles, items, unlocks and an order, saved on day 4 (then the ".bak") and day 5.
    const TArray<FName> Unlocks = {"Upgrade.Lamp", "Bought.Pickaxe", "Level.2", "Story.Intro", "Ach.FirstDig", "First.Sale", "Tool.Pickaxe"};
    {
        FZorvSaveTestSite Site;
        // Seven unlocks, compared as a whole later, so the loss of a single one would show.
        Site.GS->Unlocks = Unlocks;
        Site.GS->ActiveOrders.push_back({});
        Site.GS->ActiveOrders.back().Def = Site.Order;
        Site.Dig(FVector(0, 0, 0));
        for (int32 I = 0; I < 3; ++I)
        {
            // Set 600 cm apart, because the call adds to a pile that is already there when it is
            // near enough. The checks below count on three piles.
            AZorvPileActor::SpawnOrTopUp(Site.World, Site.Dirt, 40.f, FVector(600.0 * I, 900, 300));
            AZorvItemActor::SpawnItem(Site.World, FZorvItemInstance::MakeTool(Site.Shovel), FVector(600.0 * I, -900, 400), FVector::ZeroVector);
        }
        FZorvSaveTestFields Fields;
        auto& F = Fields.Get();
        Site.GS->Day = 4;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("cut"), F, false, false));
        Site.GS->Day = 5;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("cut"), F, false, false));
    }
    const FString Path = ZorvSaveSlot::SaveFilePath("cut");
    TArray<uint8> Cut = ReadBytes(Path);
    ASSERT_GT(Cut.size(), size_t(ZorvSaveCheck::FooterBytes));
    // Without the check at its end, the file looks like one from an earlier build, and a flipped
    // bit can no longer be found by that check. The record's own seal mark has to show the damage.
    Cut.resize(Cut.size() - size_t(ZorvSaveCheck::FooterBytes));
    const TArray<FSavedHeader> Headers = TopLevelHeaders(Cut);
    // Guards the long loop below: if the walk stopped early, a handful of headers would be tried
    // and the test would pass without having covered the record.
    ASSERT_GT(Headers.size(), 40u);

    // Every byte of every top-level header flipped in turn (one bit each, in turn): the load
    // gives the day-5 record whole (a flip the reader cannot tell from the written bytes, such
    // as the case of a letter in a name) or the whole day-4 backup; never a site that lost parts.
    int32 Flips = 0, FromBackup = 0;
    TArray<FString> Bad;
    // A record counts as whole when its unlocks, piles, items, order and ground are there and its
    // seal mark holds the expected value. A property whose header was damaged would be left at its
    // default and fail one of these if it is among them.
    const auto Whole = [&Unlocks](const UZorvSaveGame& R) {
        return R.Unlocks == Unlocks && R.Piles.size() == 3 && R.Items.size() == 3 && R.ActiveOrders.size() == 1 && !R.TerrainBytes.empty() &&
               R.SealMark == ZorvSaveCheck::RecordSealMark;
    };
    for (const FSavedHeader& Header : Headers)
    {
        for (size_t At = Header.Begin; At < Header.End; ++At)
        {
            // Starts from the undamaged bytes for each flip, so there is never more than one wrong
            // bit in the file.
            TArray<uint8> Damaged = Cut;
            // The bit moves on with the offset: at offset 13 it is 13 % 8 = 5, mask 0x20, which
            // swaps the case of a letter. In this way length, text and size bytes are hit in
            // different places.
            Damaged[At] ^= uint8(1u << (At % 8));
            // Replaces the save and leaves the ".bak" alone, so the day-4 file is there for each
            // flip.
            ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(Damaged, Path));
            FString FileName;
            UZorvSaveGame* R = ZorvSiteList::LoadWorldRecord(TestSlot("cut"), &FileName);
            ++Flips;
            const bool bBackup = FileName == "Zorvane_cut.sav.bak";
            FromBackup += bBackup ? 1 : 0;
            // The day must fit the file reported: 4 from the backup, 5 from the save. Testing for
            // a missing record first keeps the other two conditions from using a null pointer.
            if (!R || !Whole(*R) || R->Day != (bBackup ? 4 : 5))
            {
                // Failures are gathered and reported once at the end. One assertion per flip would
                // stop at the first, or bury the log in lines.
                Bad.push_back(Str::Printf("%s byte %d: %s", Header.Name.c_str(), int32(At - Header.Begin), R ? FileName.c_str() : "no record"));
            }
            if (R)
            {
                // The loop loads one record per flip, so each is let go before the next is read.
                R->MarkAsGarbage();
            }
        }
    }
    // The text after the check is built only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Bad.empty()) << Bad.size() << " of " << Flips << " flips, first: " << Bad.front();
    // Makes sure the flips do harm: if most of them went unnoticed by the reader, the loop would
    // say little about the way to the backup.
    EXPECT_GT(FromBackup, Flips / 2);

    // The flip that lets a cut file pass for one of an earlier build: the seal mark's name. The
    // site comes back whole from the backup, and says so.
    const auto Seal = std::find_if(Headers.begin(), Headers.end(), [](const FSavedHeader& H) { return H.Name == "SealMark"; });
    ASSERT_NE(Seal, Headers.end());
    TArray<uint8> Damaged = Cut;
    // Skips the four bytes of the name's length. "S" is 0x53 and becomes 0x51, "Q", so the reader
    // no longer finds the seal mark, as in a file from before there was one.
    Damaged[Seal->Begin + 4] ^= 0x02; // "QealMark"
    ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(Damaged, Path));
    FZorvSaveTestSite Fresh;
    ListenForEvents(Fresh);
    FZorvSaveTestFields Fields;
    auto& F = Fields.Get();
    FZorvLogLines Log;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("cut"), F));
    EXPECT_EQ(Fresh.GS->Day, 4);
    EXPECT_EQ(Fresh.GS->Unlocks, Unlocks);
    EXPECT_EQ(Fresh.Count<AZorvPileActor>() > 0, true);
    EXPECT_EQ(Fresh.Count<AZorvItemActor>(), 3);
    // The file parses, so it is refused for not reading back whole and not as unreadable, and the
    // log has its own line for that.
    EXPECT_EQ(Log.Matching("does not read back whole; loading the previous save Zorvane_cut.sav.bak").size(), 1u);
    EXPECT_TRUE(Heard(Fresh, ZorvSiteRestore::BackupRestoredMessage()));
}

TEST_F(ZorvSiteRoundTripTest, ARecordThatWouldLoseMostOfWhatItHoldsIsRefusedForTheBackup)
{
    // The day-5 save is whole and checked, but its piles and items name what the content has
    // not (as a bad host or a bug might write it): it gives way to the day-4 save.
    {
        FZorvSaveTestSite Site;
        for (int32 I = 0; I < 3; ++I)
        {
            AZorvPileActor::SpawnOrTopUp(Site.World, Site.Dirt, 40.f, FVector(600.0 * I, 900, 300));
            AZorvItemActor::SpawnItem(Site.World, FZorvItemInstance::MakeTool(Site.Shovel), FVector(600.0 * I, -900, 400), FVector::ZeroVector);
        }
        FZorvSaveTestFields Fields;
        auto& F = Fields.Get();
        Site.GS->Day = 4;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("most"), F, false, false));
        Site.GS->Day = 5;
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("most"), F, false, false));
    }
    const FString Path = ZorvSaveSlot::SaveFilePath("most");
    // How many of the three piles and three items are made unknown, and the day that must then be
    // on the site: 5 from the altered save, 4 from the backup.
    struct FCase
    {
        const char* Name;
        int32 PilesLost;
        int32 ItemsLost;
        int32 DayLoaded;
    };
    // The limit lies between the middle rows: with four of six entries lost the record is refused,
    // with three of six it is still loaded. Piles and items are counted together, since losing all
    // three piles alone is accepted.
    const FCase Cases[] = {
        {"all lost", 3, 3, 4},
        {"four of six lost", 2, 2, 4},
        {"three of six lost", 3, 0, 5},
        {"one lost", 0, 1, 5},
    };
    for (const FCase& C : Cases)
    {
        // Starts from the backup, since the save is overwritten with spoiled entries in each case
        // while the backup keeps the good day-4 record.
        UZorvSaveGame* Record = ZorvSiteList::ReadSaveFile(ReadBytes(Path + ".bak"), "most");
        ASSERT_NE(Record, nullptr);
        // The loops below write to the first entries by index, so the sizes are made sure of here.
        ASSERT_EQ(Record->Piles.size(), 3u);
        ASSERT_EQ(Record->Items.size(), 3u);
        // Sets the altered copy apart from the backup it was made from; without this both would
        // load as day 4.
        Record->Day = 5;
        for (int32 I = 0; I < C.PilesLost; ++I)
        {
            Record->Piles[size_t(I)].ResourceId = FName("NoSuchResource");
        }
        for (int32 I = 0; I < C.ItemsLost; ++I)
        {
            Record->Items[size_t(I)].Item.ToolId = FName("NoSuchTool");
        }
        TArray<uint8> Bytes;
        ASSERT_TRUE(UGameplayStatics::SaveGameToMemory(Record, Bytes));
        Record->MarkAsGarbage();
        // Sealed after the changes, so the file passes its check and the unknown ids are the
        // reason for any refusal.
        ZorvSaveCheck::Seal(Bytes);
        // Written directly, since the save writer would push the spoiled file of the case before
        // into the backup.
        ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(Bytes, Path));

        FZorvSaveTestSite Fresh;
        FZorvSaveTestFields Fields;
        auto& F = Fields.Get();
        FZorvLogLines Log;
        EXPECT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("most"), F)) << C.Name;
        EXPECT_EQ(Fresh.GS->Day, C.DayLoaded) << C.Name;
        // The backup brings back all three items. A save that is accepted brings those whose tool
        // is known: 3 - 1 = 2 in the last case, and 3 when just the piles were spoiled.
        EXPECT_EQ(Fresh.Count<AZorvItemActor>(), C.DayLoaded == 4 ? 3 : 3 - C.ItemsLost) << C.Name;
        // The refusal is logged once when the backup was used and not at all otherwise, so a load
        // that merely drops a few entries does not claim to have been refused.
        EXPECT_EQ(Log.Matching("piles, items, placeables and lines saved can be brought back; the record is refused").size(), C.DayLoaded == 4 ? 1u : 0u)
            << C.Name;
    }
}

namespace
{
/// One machine of the reload table: what it is, how a crew left it, and what of it a reload
/// must give back, pinned as the crew set it.
struct FReloadRow
{
    const char* Name;
    UClass* Class;
    FName Kit;
    // Sets the machine as a crew would leave it. The row's Class must fit the cast inside, as the
    // casts are static and are not checked at run time.
    TFunction<void(AActor&, FZorvSaveTestSite&)> Leave;
    // Puts the state into a text, which is compared with Expected both before the save and after
    // the load. A value missing from this text is not covered by the test.
    TFunction<FString(const AActor&)> Describe;
    const char* Expected;
    /// How the machine is put down at a point, when it takes more than spawning its class.
    TFunction<AActor*(FZorvSaveTestSite&, const FVector&)> Make = nullptr;
};

/// A straight belt of the "Belt" kit from A to B, knotted every 2 m at most.
AZorvConveyor* LayBelt(FZorvSaveTestSite& S, const FVector& A, const FVector& B)
{
    AZorvConveyor* Belt = LayStraightLine<AZorvConveyor>(S.World, A, B);
    Belt->SourceTool = S.Registry->FindTool("Belt");
    return Belt;
}

// Gives "-" for no resource, so a lost filter or load shows in the compared text instead of
// leaving a gap.
FString ResourceName(const UZorvResourceDef* Resource) { return Resource ? Resource->ResourceId.ToString() : FString("-"); }

/// The kit a placed machine or a vehicle was made from: what the save keys it by.
TObjectPtr<UZorvToolDef>& KitOf(AActor& Machine)
{
    // Vehicles and placeables each have a SourceTool of their own, so the right class has to be
    // found first. Anything that is not a vehicle must be a placeable; CastChecked stops on other
    // actors.
    if (AZorvVehicle* Vehicle = Cast<AZorvVehicle>(&Machine))
    {
        // Handed out by reference, so the test can set the kit before the save and read it after
        // the load through one function.
        return Vehicle->SourceTool;
    }
    return CastChecked<AZorvPlaceable>(&Machine)->SourceTool;
}
} // namespace

TEST_F(ZorvSiteRoundTripTest, EveryMachineComesBackFromARealSaveWithEverythingItsCrewLeftInIt)
{
    // To add a machine, give it a row, and add its kit and any new resource to AddContent below.
    // The amounts are fractions that floats hold exactly, such as 87.25 and 0.25, so two decimals
    // in the text lose nothing.
    const FReloadRow Rows[] = {
        {"a generator's fuel", AZorvGenerator::StaticClass(), "CoalGenerator",
         [](AActor& M, FZorvSaveTestSite&) { static_cast<AZorvGenerator&>(M).FuelKWh = 87.25f; },
         [](const AActor& M) { return Str::Printf("fuel %.2f", static_cast<const AZorvGenerator&>(M).FuelKWh); }, "fuel 87.25"},
        {"a smelter's ore, fuel, ingots and the part-made one", AZorvSmelter::StaticClass(), "Smelter",
         [](AActor& M, FZorvSaveTestSite& S) {
             AZorvSmelter& Smelter = static_cast<AZorvSmelter&>(M);
             Smelter.InputResource = S.Registry->FindResource("IronOre");
             Smelter.InputLitres = 40.f;
             Smelter.FuelResource = S.Registry->FindResource("Coal");
             Smelter.FuelLitres = 25.f;
             Smelter.OutputResource = S.Registry->FindResource("IronIngot");
             Smelter.OutputAmount = 3.f;
             // A quarter of an ingot on the way. It is kept apart from the three finished ones and
             // would be lost if just OutputAmount were saved.
             Smelter.OutputCarry = 0.25f;
         },
         [](const AActor& M) {
             const AZorvSmelter& Smelter = static_cast<const AZorvSmelter&>(M);
             return Str::Printf("in %s %.2f fuel %s %.2f out %s %.2f carry %.2f", ResourceName(Smelter.InputResource.Get()).c_str(),
                                Smelter.InputLitres, ResourceName(Smelter.FuelResource.Get()).c_str(), Smelter.FuelLitres,
                                ResourceName(Smelter.OutputResource.Get()).c_str(), Smelter.OutputAmount, Smelter.OutputCarry);
         },
         "in IronOre 40.00 fuel Coal 25.00 out IronIngot 3.00 carry 0.25"},
        {"a splitter's filter, intake and counts", AZorvBeltSplitter::StaticClass(), "Splitter",
         [](AActor& M, FZorvSaveTestSite& S) {
             AZorvBeltSplitter& Splitter = static_cast<AZorvBeltSplitter&>(M);
             Splitter.FilterMode = 3;
             Splitter.FilterResource = S.Dirt;
             // Goes through the splitter's own intake, so the two loads lie in Held as they would
             // in play: two parcels, dirt before coal.
             Splitter.AddBulk(S.Dirt, 12.f, nullptr);
             Splitter.AddBulk(S.Registry->FindResource("Coal"), 9.f, nullptr);
             Splitter.LitresLeft = 120.f;
             Splitter.LitresRight = 36.f;
         },
         [](const AActor& M) {
             const AZorvBeltSplitter& Splitter = static_cast<const AZorvBeltSplitter&>(M);
             FString Held;
             for (const FZorvParcel& Load : Splitter.Held)
             {
                 // The parcels are joined in their order, so a reload that swapped or merged them
                 // would change the text.
                 Held += Str::Printf("%s%s:%.2f", Held.empty() ? "" : "|", ResourceName(Load.Resource.Get()).c_str(), Load.Litres);
             }
             return Str::Printf("mode %d filter %s held %s left %.2f right %.2f", int32(Splitter.FilterMode),
                                ResourceName(Splitter.FilterResource.Get()).c_str(), Held.c_str(), Splitter.LitresLeft, Splitter.LitresRight);
         },
         "mode 3 filter Dirt held Dirt:12.00|Coal:9.00 left 120.00 right 36.00"},
        {"a collector bot's area, filter and home", AZorvCollectorBot::StaticClass(), "CollectorBot",
         [](AActor& M, FZorvSaveTestSite& S) {
             AZorvCollectorBot& Bot = static_cast<AZorvCollectorBot&>(M);
             Bot.RadiusScale = 0.5f;
             Bot.FilterResource = S.Dirt;
             // Set away from the spot the bot stands on; a home left at the place of spawning
             // would give 0,0,0 in the text and be noticed.
             Bot.HomeLocation = M.GetActorLocation() + FVector(120, -340, 15);
         },
         [](const AActor& M) {
             const AZorvCollectorBot& Bot = static_cast<const AZorvCollectorBot&>(M);
             // Home as seen from where the bot stands (its place is saved too).
             const FVector Home = Bot.HomeLocation - Bot.GetActorLocation();
             return Str::Printf("radius %.2f filter %s home %.1f,%.1f,%.1f", Bot.RadiusScale, ResourceName(Bot.FilterResource.Get()).c_str(), Home.X,
                                Home.Y, Home.Z);
         },
         "radius 0.50 filter Dirt home 120.0,-340.0,15.0"},
        {"a parts bin's stock", AZorvPartsBin::StaticClass(), "PartsBin",
         [](AActor& M, FZorvSaveTestSite& S) {
             AZorvPartsBin& Bin = static_cast<AZorvPartsBin&>(M);
             // Stock is listed in the order it was added, and the expected text relies on that
             // order after the load too.
             Bin.AddStock(S.Registry->FindResource("Gear"), 7);
             Bin.AddStock(S.Registry->FindResource("Bolt"), 2);
         },
         [](const AActor& M) {
             FString Text;
             for (const FZorvPartStock& Entry : static_cast<const AZorvPartsBin&>(M).Stock)
             {
                 Text += Str::Printf("%s%s x%d", Text.empty() ? "" : ", ", ResourceName(Entry.Resource.Get()).c_str(), Entry.Count);
             }
             return Text;
         },
         "Gear x7, Bolt x2"},
        {"a dumper's load", AZorvVehicle::StaticClass(), "Dumper",
         [](AActor& M, FZorvSaveTestSite& S) { static_cast<AZorvVehicle&>(M).AddBulk(S.Dirt, 640.f, nullptr); },
         [](const AActor& M) {
             const AZorvVehicle& Dumper = static_cast<const AZorvVehicle&>(M);
             return Str::Printf("bed %s %.2f", ResourceName(Dumper.CargoResource.Get()).c_str(), Dumper.CargoLitres);
         },
         "bed Dirt 640.00"},
        {"an excavator's bucket", AZorvExcavator::StaticClass(), "Excavator",
         [](AActor& M, FZorvSaveTestSite& S) {
             AZorvExcavator& Digger = static_cast<AZorvExcavator&>(M);
             // The bucket's load is set in the fields directly, unlike the dumper's above, which
             // goes in through AddBulk.
             Digger.CargoResource = S.Registry->FindResource("Coal");
             Digger.CargoLitres = 120.f;
         },
         [](const AActor& M) {
             const AZorvExcavator& Digger = static_cast<const AZorvExcavator&>(M);
             return Str::Printf("bucket %s %.2f", ResourceName(Digger.CargoResource.Get()).c_str(), Digger.CargoLitres);
         },
         "bucket Coal 120.00"},
        {"a bucket cart's racked buckets", AZorvBucketCart::StaticClass(), "BucketCart",
         [](AActor& M, FZorvSaveTestSite& S) {
             AZorvBucketCart& Cart = static_cast<AZorvBucketCart&>(M);
             FZorvItemInstance Full = FZorvItemInstance::MakeTool(S.Registry->FindTool("Bucket"));
             Full.Resource = S.Dirt;
             Full.Amount = 12.f;
             Full.Durability = 37;
             Cart.Racks[0] = Full;
             // Uses places 0 and 3 and leaves a gap, so a reload that closed up the rack would put
             // the second bucket at 1 and fail.
             Cart.Racks[3] = FZorvItemInstance::MakeTool(S.Registry->FindTool("Bucket"));
         },
         [](const AActor& M) {
             FString Text;
             const AZorvBucketCart& Cart = static_cast<const AZorvBucketCart&>(M);
             for (size_t I = 0; I < Cart.Racks.size(); ++I)
             {
                 const FZorvItemInstance& Rack = Cart.Racks[I];
                 if (!Rack.IsEmpty())
                 {
                     // The place comes first in the text. The untouched bucket reads "- 0.00 wear
                     // 100", the 100 being the full durability its tool is given in AddContent.
                     Text += Str::Printf("%s%zu: %s %s %.2f wear %d", Text.empty() ? "" : ", ", I, Rack.Tool->ToolId.ToString().c_str(),
                                         ResourceName(Rack.Resource.Get()).c_str(), Rack.Amount, Rack.Durability);
                 }
             }
             return Text;
         },
         "0: Bucket Dirt 12.00 wear 37, 3: Bucket - 0.00 wear 100"},
        {"a merging junction's filter and counts", AZorvBeltJunction::StaticClass(), "Junction",
         [](AActor& M, FZorvSaveTestSite&) {
             AZorvBeltJunction& Junction = static_cast<AZorvBeltJunction&>(M);
             // The merge mark in the expected text is not set here: it comes from the way Make
             // spawns the junction.
             Junction.FilterMode = 2;
             Junction.LitresLeft = 45.f;
             Junction.LitresRight = 15.f;
         },
         [](const AActor& M) {
             const AZorvBeltJunction& Junction = static_cast<const AZorvBeltJunction&>(M);
             return Str::Printf("merge %d mode %d left %.2f right %.2f", int32(Junction.bMerge), int32(Junction.FilterMode), Junction.LitresLeft,
                                Junction.LitresRight);
         },
         "merge 1 mode 2 left 45.00 right 15.00",
         [](FZorvSaveTestSite& S, const FVector& At) -> AActor* {
             // The main belt is 1000 cm long with the wanted point in its middle, so 500 cm along
             // it is exactly At. The branch comes from the side and ends 65 cm short of that
             // point. Both belts must be there before the junction, which is built from them.
             AZorvConveyor* Main = LayBelt(S, At - FVector(500, 0, 0), At + FVector(500, 0, 0));
             AZorvConveyor* Branch = LayBelt(S, At - FVector(0, 665, 0), At - FVector(0, 65, 0));
             return AZorvBeltJunction::SpawnJunction(S.World, Main, 500.f, Branch, true, S.Registry->FindTool("Junction"));
         }},
    };
    // Run on both sites: the save holds ids, and each one has to be known to the registry of the
    // site that loads.
    const auto AddContent = [](FZorvSaveTestSite& S) {
        for (const char* Id : {"IronOre", "Coal", "IronIngot"})
        {
            S.AddResource(FName(Id));
        }
        for (const char* Id : {"Gear", "Bolt"})
        {
            // Made discrete because the parts bin holds them by count and not by litres.
            S.AddResource(FName(Id), EZorvResourceCategory::Processed)->Form = EZorvResourceForm::Discrete;
        }
        for (const char* Id : {"CoalGenerator", "Smelter", "Splitter", "CollectorBot", "PartsBin", "Dumper", "Excavator", "BucketCart", "Belt", "Junction"})
        {
            S.AddTool(FName(Id));
        }
        UZorvToolDef* Bucket = S.AddTool("Bucket");
        Bucket->ToolClass = EZorvToolClass::Container;
        Bucket->CapacityLitres = 20.f;
        Bucket->MaxDurability = 100;
    };
    {
        FZorvSaveTestSite Site(false);
        AddContent(Site);
        Site.World->BeginPlay();
        double X = 0.0;
        for (const FReloadRow& Row : Rows)
        {
            const FVector At(X, 0, 100);
            // Rows without a Make are spawned by class alone; the junction needs belts and builds
            // itself through its row.
            AActor* Machine = Row.Make ? Row.Make(Site, At) : Site.World->SpawnActor<AActor>(Row.Class, FTransform(At));
            ASSERT_NE(Machine, nullptr) << Row.Name;
            KitOf(*Machine) = Site.Registry->FindTool(Row.Kit);
            Row.Leave(*Machine, Site);
            // Checks the row before the save. A value the machine did not accept shows up here and
            // is not mistaken for one lost in the reload.
            ASSERT_EQ(Row.Describe(*Machine), Row.Expected) << Row.Name << ": as the crew left it";
            // Puts 800 cm between the machines, so that each can be told by its place after the
            // load.
            X += 800.0;
        }
        FZorvSaveTestFields Fields;
        // The world has not ticked since the machines were set, and does not tick after the
        // restore either. Fuel and ore therefore keep the exact amounts the rows expect.
        ASSERT_TRUE(ZorvSiteGather::SaveSite(Site.World, Site.GS, TestSlot("machines"), Fields.Get(), false, false));
    }

    FZorvSaveTestSite Fresh(false);
    AddContent(Fresh);
    Fresh.World->BeginPlay();
    FZorvSaveTestFields Fields;
    ASSERT_TRUE(ZorvSiteRestore::Restore(Fresh.World, Fresh.GS, Fresh.Registry, TestSlot("machines"), Fields.Get()));
    // Each machine is found where it was left (a furnace without a parts bin beside it may
    // have been sent a new one elsewhere).
    double X = 0.0;
    for (const FReloadRow& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        TArray<AActor*> Found;
        for (AActor* Machine : TActorRange<AActor>(Fresh.World))
        {
            // Both the exact class and the place within 1 cm must match. The class keeps out the
            // junction's belts and any machine of a derived class, and the place keeps out a
            // second one of the same class that the load may have added.
            if (Machine->GetClass() == Row.Class && FVector::Dist(Machine->GetActorLocation(), FVector(X, 0, 100)) < 1.0)
            {
                Found.push_back(Machine);
            }
        }
        // Moves on in step with the loop that placed the machines, so the rows have to be walked
        // in the same order here.
        X += 800.0;
        ASSERT_EQ(Found.size(), 1u);
        // The kit must be the object from the new site's registry, which shows that the saved id
        // was looked up there.
        EXPECT_EQ(KitOf(*Found[0]).Get(), Fresh.Registry->FindTool(Row.Kit));
        EXPECT_EQ(Row.Describe(*Found[0]), Row.Expected);
    }
}
