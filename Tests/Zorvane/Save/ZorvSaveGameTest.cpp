/*
 * Puts site records through the save reader and checks what comes back: a filled one field by
 * field, a bare one restored into a site, and damaged ones beside a good backup. SaveGameToMemory
 * turns a record into bytes, and ReadSaveFile or LoadSiteRecord builds a new record from such
 * bytes. The test that holds a record marks it as garbage when done. The settings text tests stand
 * apart and use no files.
 */
#include "Zorvane/Save/ZorvSaveGame.h"

#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSettingsText.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteRestore.h"
#include "Zorvane/Save/ZorvSiteTestSite.h"

#include <random>

namespace
{
using FZorvSaveGameTest = FZorvSaveFolderTest;

// Puts entries into the nested lists and structures, so one that is lost on the way through the
// file shows up as a difference. The caller has to mark the record as garbage.
UZorvSaveGame* MakeFullRecord()
{
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    // The escaped bytes form one two-byte UTF-8 character, so the name also proves that text
    // outside ASCII survives.
    Record->SiteName = "SITE 9 \xC2\xB7 DEEPDALE";
    Record->SavedAtUtc = "2026-12-18T20:00:00.000Z";
    Record->bRelaxed = true;
    Record->TerrainSeed = 1337;
    Record->TerrainGenVersion = 2;
    Record->TerrainTraits = 6;
    Record->TerrainBytes = {'Z', 'O', 'V', 'K', 2, 0, 0, 0};
    // Too large for 32 bits, which end near 4.29 billion, so a balance stored too narrowly would
    // come back changed.
    Record->BalanceCents = 123456789012LL;
    Record->Day = 5;
    Record->Act = 3;
    Record->DeepestM = 17.5f;
    Record->DepthModel = UZorvSaveGame::CurrentDepthModel;
    Record->Unlocks = {FName("Tool.Pick"), FName("Level.3")};
    Record->ActiveOrders.push_back({FName("Order.Clay"), 40.f, 0.f});
    Record->Piles.push_back({FName("Clay"), 120.f, FVector(100.0, -50.0, 25.0)});
    FZorvSavedWorldItem Item;
    Item.Item.ToolId = FName("Shovel");
    Item.Item.Durability = 80;
    Item.Item.bBuildCounted = true; // a kit that was put down and picked up again
    Item.Transform.Translation = FVector(1.0, 2.0, 3.0);
    Record->Items.push_back(Item);
    FZorvSavedPlaceable Placeable;
    Placeable.Class = FSoftClassPath("/Script/Zorvane.ZorvGenerator");
    Placeable.ToolId = FName("Generator");
    Placeable.Settings = "fuel=2.500";
    Record->Placeables.push_back(Placeable);
    FZorvSavedPlayer Player;
    Player.Name = "net:123";
    Player.DisplayName = "Ana";
    Player.EmployeeNumber = 4242;
    // Slots 0 and 3 stay empty around the two filled ones, so the comparison covers gaps and
    // positions too.
    Player.Slots.resize(4);
    Player.Slots[1].ResourceId = FName("Clay");
    Player.Slots[1].Amount = 3.f;
    Player.Slots[2].ToolId = FName("WorkLight");
    Player.Slots[2].bBuildCounted = true;
    Player.Sack[FName("Gravel")] = 12.5f;
    Player.bHasLocation = true;
    Record->Players.push_back(Player);
    Record->Comedy.DaysWithoutIncident = 3;
    Record->Comedy.Plaque = {"Best hat"};
    Record->Comedy.FrankieProps.push_back({2, FVector(5.0, 6.0, 7.0), 90.f, "stick"});
    return Record;
}
} // namespace

TEST_F(FZorvSaveGameTest, EveryStructureSurvivesTheSaveFile)
{
    UZorvSaveGame* Record = MakeFullRecord();
    TArray<uint8> Bytes;
    ASSERT_TRUE(UGameplayStatics::SaveGameToMemory(Record, Bytes));
    UZorvSaveGame* Back = ZorvSiteList::ReadSaveFile(Bytes, "memory");
    ASSERT_NE(Back, nullptr);
    // MakeFullRecord does not set Version, nor Clearance and NumSlots further down, so these
    // checks pin the values a new record starts with.
    EXPECT_EQ(Back->Version, 1);
    EXPECT_EQ(Back->SiteName, Record->SiteName);
    EXPECT_EQ(Back->TerrainBytes, Record->TerrainBytes);
    EXPECT_EQ(Back->BalanceCents, Record->BalanceCents);
    EXPECT_EQ(Back->Unlocks, Record->Unlocks);
    EXPECT_EQ(Back->ActiveOrders, Record->ActiveOrders);
    EXPECT_EQ(Back->Piles, Record->Piles);
    ASSERT_EQ(Back->Items.size(), 1u);
    EXPECT_EQ(Back->Items[0].Item, Record->Items[0].Item);
    EXPECT_EQ(Back->Items[0].Transform.Translation, FVector(1.0, 2.0, 3.0));
    ASSERT_EQ(Back->Placeables.size(), 1u);
    EXPECT_EQ(Back->Placeables[0].Class.ToString(), "/Script/Zorvane.ZorvGenerator");
    EXPECT_EQ(Back->Placeables[0].Settings, "fuel=2.500");
    ASSERT_EQ(Back->Players.size(), 1u);
    EXPECT_EQ(Back->Players[0].Name, "net:123");
    EXPECT_EQ(Back->Players[0].Slots, Record->Players[0].Slots);
    EXPECT_EQ(Back->Players[0].Sack, Record->Players[0].Sack);
    EXPECT_EQ(Back->Players[0].Clearance, 1);
    EXPECT_EQ(Back->Players[0].NumSlots, 4);
    EXPECT_EQ(Back->Comedy.Plaque, Record->Comedy.Plaque);
    ASSERT_EQ(Back->Comedy.FrankieProps.size(), 1u);
    EXPECT_EQ(Back->Comedy.FrankieProps[0].Text, "stick");
    Record->MarkAsGarbage();
    Back->MarkAsGarbage();
}

// A record that carries nothing but its defaults (an old build's file without any of the newer
// fields reads the same) restores as a first-day company in act 1, and its depth is migrated.
TEST_F(FZorvSaveGameTest, ABareRecordRestoresAsAFirstDayCompany)
{
    TArray<uint8> Bytes;
    UZorvSaveGame* Bare = NewObject<UZorvSaveGame>();
    ASSERT_TRUE(UGameplayStatics::SaveGameToMemory(Bare, Bytes));
    Bare->MarkAsGarbage();
    UZorvSaveGame* Record = ZorvSiteList::ReadSaveFile(Bytes, "bare");
    ASSERT_NE(Record, nullptr);

    FZorvSaveTestSite Site(false);
    // The day, level and act are moved off 1 first. Otherwise a restore that skipped them would
    // still pass the checks below.
    Site.GS->Day = 9;
    Site.GS->CompanyLevel = 4;
    Site.GS->CurrentAct = 3;
    FZorvSaveTestFields Fields;
    auto& F = Fields.Get();
    // The log has to exist before RestoreRecord runs, or the migration line would not be caught.
    FZorvLogLines Log;
    ASSERT_TRUE(ZorvSiteRestore::RestoreRecord(Site.World, Site.GS, Site.Registry, TestSlot("Bare"), *Record, F));
    EXPECT_EQ(Site.GS->Day, 1);
    EXPECT_EQ(Site.GS->CompanyLevel, 1);
    EXPECT_EQ(Site.GS->CurrentAct, 1);
    EXPECT_EQ(Site.GS->BalanceCents, 0);
    EXPECT_FALSE(Log.Matching("LoadWorld: depth migrated from the staked shaft").empty());
    Record->MarkAsGarbage();
}

// Truncated and mutated save files must never crash the reader, must be reported, and must
// never change a file on disk.
TEST_F(FZorvSaveGameTest, TruncatedAndMutatedSavesAreRefusedCleanly)
{
    UZorvSaveGame* Record = MakeFullRecord();
    TArray<uint8> Good;
    ASSERT_TRUE(UGameplayStatics::SaveGameToMemory(Record, Good));
    Record->MarkAsGarbage();
    const FString Path = ZorvSaveSlot::SaveFilePath("Fuzz");
    const FString Backup = ZorvSaveSlot::BackupFilePath("Fuzz");
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveGamesDir()));
    // The backup is written once and stays good for all 400 rounds, while the main file is
    // replaced in each.
    ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(Good, Backup));

    // A fixed seed makes mt19937 give the same sequence on each run, so a failing round number can
    // be reproduced.
    std::mt19937 Random(20261218);
    FZorvLogLines Log;
    for (int32 Round = 0; Round < 400; ++Round)
    {
        TArray<uint8> Bad = Good;
        if (Round % 2 == 0)
        {
            // The remainder is at most Good.size() - 1, so the file is always cut short, sometimes
            // down to nothing.
            Bad.resize(Random() % Good.size());
        }
        else
        {
            const int32 Flips = 1 + int32(Random() % 8);
            for (int32 F = 0; F < Flips; ++F)
            {
                // The mask runs from 1 to 255 and is never 0, so each step changes the byte it
                // hits. Two hits on one byte may cancel out, which does no harm because the
                // expected result comes from reading the bytes, not from the flip count.
                Bad[Random() % Bad.size()] ^= uint8(1 + Random() % 255);
            }
        }
        ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(Bad, Path));
        // Drops the lines of earlier rounds, so a warning found below belongs to this read.
        Log.Clear();

        UZorvSaveGame* Direct = ZorvSiteList::ReadSaveFile(Bad, "fuzz");
        // A flip that lands in the record's version reads as a file from a newer build, which
        // a load leaves alone for the backup as well.
        // One that reads but not whole (a flip in a property's header) gives way to the whole
        // backup too.
        const bool bUsable = Direct && Direct->Version <= UZorvSaveGame::CurrentVersion && Direct->bReadBackWhole;
        if (!Direct)
        {
            EXPECT_TRUE(Log.AnyWarningOrError()) << "round " << Round << ": a refused file is logged";
        }
        else
        {
            // bUsable was worked out beforehand, so Direct is not needed after this.
            Direct->MarkAsGarbage();
        }
        FString Used;
        // This load reads the same bytes from disk, so its choice between main file and backup has
        // to agree with what the direct read found.
        UZorvSaveGame* Loaded = ZorvSiteList::LoadSiteRecord("Fuzz", &Used);
        ASSERT_NE(Loaded, nullptr) << "round " << Round << ": the good backup always serves";
        EXPECT_EQ(Used, bUsable ? "Zorvane_Fuzz.sav" : "Zorvane_Fuzz.sav.bak") << "round " << Round;
        Loaded->MarkAsGarbage();
        // The main file and its backup count as one site, even when the main file cannot be read.
        EXPECT_EQ(ZorvSiteList::ListSites().size(), 1u);

        // Compared after loading and listing, so neither may repair or replace a file, not even a
        // damaged one whose backup was used.
        EXPECT_EQ(ReadBytes(Path), Bad) << "round " << Round;
        EXPECT_EQ(ReadBytes(Backup), Good) << "round " << Round;
    }
}

TEST(ZorvSettingsText, ParseAndJoin)
{
    // Empty pieces and pieces without an equals sign are skipped, and a repeated key keeps its
    // last value, so a is 3. An empty value still counts as an entry. Only the first equals sign
    // splits, so d holds x=y.
    const TMap<FString, FString> Pairs = ZorvSettingsText::Parse("a=1;;b=2;noequals;a=3;home=1.0,2.0,3.0;filter=;d=x=y;");
    EXPECT_EQ(Pairs, (TMap<FString, FString>{{"a", "3"}, {"b", "2"}, {"home", "1.0,2.0,3.0"}, {"filter", ""}, {"d", "x=y"}}));
    EXPECT_TRUE(ZorvSettingsText::Parse("").empty());
    // The semicolon is added only between two non-empty parts, so joining with an empty side
    // leaves no stray separator.
    EXPECT_EQ(ZorvSettingsText::Join("fuel=1.000", "mode=2"), "fuel=1.000;mode=2");
    EXPECT_EQ(ZorvSettingsText::Join("", "mode=2"), "mode=2");
    EXPECT_EQ(ZorvSettingsText::Join("fuel=1.000", ""), "fuel=1.000");
}

TEST(ZorvSettingsText, MachineSettingsTheSiteSaveWritesItself)
{
    EXPECT_EQ(ZorvSettingsText::GeneratorSettings(2.5f), "fuel=2.500");
    const FString Bot = ZorvSettingsText::CollectorBotSettings(0.5f, "", FVector(1.0, -2.25, 300.0));
    // An empty filter still writes its key. -2.25 is exact in binary and lies halfway between two
    // one-decimal values, so it goes to the even digit, -2.2.
    EXPECT_EQ(Bot, "radius=0.500;filter=;home=1.0,-2.2,300.0");
    const TMap<FString, FString> Pairs = ZorvSettingsText::Parse(Bot + ";fuel=x");
    EXPECT_EQ(ZorvSettingsText::ReadNumber(Pairs, "radius"), TOptional<float>(0.5f));
    // A value that is no number gives the same empty result as a missing key, so a caller cannot
    // mistake it for 0.
    EXPECT_FALSE(ZorvSettingsText::ReadNumber(Pairs, "fuel").has_value());
    EXPECT_FALSE(ZorvSettingsText::ReadNumber(Pairs, "missing").has_value());

    FVector Home(9.0, 9.0, 9.0);
    EXPECT_TRUE(ZorvSettingsText::ReadVector3(Pairs.at("home"), Home));
    // The height text went through one decimal and then a float, so the expected Y is -2.2f
    // widened to double, which differs slightly from the double -2.2.
    EXPECT_EQ(Home, FVector(1.0, -2.2f, 300.0));
    // Covers too few and too many parts, an empty part in the middle or at the end, words, and no
    // text at all.
    for (const char* Bad : {"1,2", "1,2,3,4", "1,,3", "1,2,", "a,b,c", ""})
    {
        FVector Kept(7.0, 7.0, 7.0);
        EXPECT_FALSE(ZorvSettingsText::ReadVector3(Bad, Kept)) << Bad;
        // A failed read must leave the output untouched, with no part of it written, so a caller
        // can fill in a default beforehand.
        EXPECT_EQ(Kept, FVector(7.0, 7.0, 7.0)) << Bad;
    }
}
