/*
 * Runs the slot naming, listing, peeking and deleting code against real files in a save folder,
 * and checks the text a site's card shows. WriteSave and WriteTerrainSave put files down through
 * ZorvSaveWriter::WriteNow, so writing a slot twice leaves the first save as its ".bak" and the
 * second as the save. The folder tests then call ZorvSaveSlot, ZorvSiteList or ZorvSiteSummary and
 * compare the answers, the files left on disk and the log lines caught by FZorvLogLines. The name
 * and text tests need no files; GroundLine swaps a static describer and must put it back.
 */
#include "Zorvane/Save/ZorvSiteList.h"

#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteName.h"
#include "Zorvane/Save/ZorvSiteSummary.h"

namespace
{
using FZorvSiteListTest = FZorvSaveFolderTest;

// A failed ASSERT_TRUE returns from this helper alone: the calling test is marked as failed but
// runs on, so a later check may fail too when the real cause is the write here.
void WriteSave(const FString& Slot, const FString& Name, const FString& SavedAt, int32 Day = 1)
{
    ASSERT_TRUE(ZorvSaveWriter::WriteNow(ZorvSaveSlot::SaveFilePath(Slot), MakeSaveBytes(Name, SavedAt, Day)));
}

// Keeps the order of the list, so one comparison of slot names checks both which sites were found
// and how they were sorted.
TArray<FString> SlotsOf(const TArray<FZorvSiteInfo>& Sites)
{
    TArray<FString> Slots;
    for (const FZorvSiteInfo& Site : Sites)
    {
        Slots.push_back(Site.Slot);
    }
    return Slots;
}
} // namespace

TEST_F(FZorvSiteListTest, RefusesSlotNamesThatCouldLeaveTheFolderOrCarryOptions)
{
    // Covers an empty name, both path separators, "?" and "=" as used by travel options, two
    // control characters, and a double dot even between letters. A single dot is allowed: "a.b" is
    // among the accepted names below.
    const char* const Refused[] = {"", "../escape", "..", "a/b", "a\\b", "x?listen", "seed=1", "tab\there", "bell\x07", "a..b",
                                   "/etc/passwd"};
    for (const char* Slot : Refused)
    {
        FString Reason;
        EXPECT_FALSE(ZorvSaveSlot::CheckSlotName(Slot, Reason)) << Slot;
        EXPECT_FALSE(Reason.empty()) << Slot;
        // A refused name gives an empty path from the three path functions, so a caller that skips
        // CheckSlotName still has no file name to open.
        EXPECT_TRUE(ZorvSaveSlot::SaveFilePath(Slot).empty()) << Slot;
        EXPECT_TRUE(ZorvSaveSlot::SummaryPath(Slot).empty()) << Slot;
        EXPECT_TRUE(ZorvSaveSlot::ThumbnailPath(Slot).empty()) << Slot;
    }
    // The letters are all allowed ones; 129 of them are refused for length alone.
    EXPECT_FALSE(ZorvSaveSlot::IsValidSlotName(FString(129, 'a')));
    for (const char* Slot : {"Autosave", "Site_20261218_120000_2", "My Site", "SITE 12 \xC2\xB7 SLATE CREEK", "a.b"})
    {
        EXPECT_TRUE(ZorvSaveSlot::IsValidSlotName(Slot)) << Slot;
        EXPECT_EQ(ZorvSaveSlot::SaveFilePath(Slot), ZorvSaveSlot::SaveGamesDir() + "/Zorvane_" + Slot + ".sav");
    }
    EXPECT_EQ(ZorvSaveSlot::SaveGamesDir(), FPaths::SaveGamesDir());
}

TEST_F(FZorvSiteListTest, RefusedSlotsTouchNoFileOutsideTheFolder)
{
    FZorvLogLines Log;
    // The file is named as a save would be but lies in the project's saved folder, outside the one
    // SaveSlot paths point to.
    const FString Outside = FPaths::Combine(FPaths::ProjectSavedDir(), "Zorvane_victim.sav");
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("keep me", Outside));
    EXPECT_FALSE(ZorvSiteList::DeleteSite("../Saved/../victim"));
    EXPECT_FALSE(ZorvSiteList::DeleteSite("../victim"));
    FZorvSiteInfo Info;
    EXPECT_FALSE(ZorvSiteList::ReadSiteInfo("../victim", Info));
    // WriteSummary takes the slot from the info and not as an argument, so it has to check the
    // name itself. The slot is set by hand because the refused read above gives no info to rely
    // on.
    Info.Slot = "../victim";
    EXPECT_FALSE(ZorvSiteSummary::WriteSummary(Info));
    EXPECT_EQ(ReadText(Outside), "keep me");
    EXPECT_FALSE(FFileManager::Get().FileExists(FPaths::Combine(FPaths::ProjectSavedDir(), "Zorvane_victim.site.json")));
    EXPECT_FALSE(Log.Matching("Site slot name \"../victim\" refused: it contains a path separator.").empty());
}

TEST_F(FZorvSiteListTest, ListsNewestFirstAndFallsBackToTheBackup)
{
    // The saves are not written in the order of their dates, so a list sorted by file time or by
    // writing order would not match the order expected below.
    WriteSave("Old", "OLD SITE", "2026-12-01T10:00:00.000Z");
    WriteSave("New", "NEW SITE", "2026-12-18T10:00:00.000Z", 4);
    WriteSave("Mid", "MID SITE", "2026-12-10T10:00:00.000Z");
    // A slot whose save was lost but whose previous save survived.
    WriteSave("Lost", "LOST SITE", "2026-12-15T10:00:00.000Z");
    // The second write moves the save of the 15th to the backup. With the newer file then deleted,
    // the 15th is the date the list must show for this slot.
    WriteSave("Lost", "LOST SITE", "2026-12-16T10:00:00.000Z");
    ASSERT_TRUE(FFileManager::Get().Delete(ZorvSaveSlot::SaveFilePath("Lost")));
    // A slot whose save is garbage but whose previous save is good.
    WriteSave("Broken", "BROKEN SITE", "2026-12-12T10:00:00.000Z", 2);
    WriteSave("Broken", "BROKEN SITE", "2026-12-13T10:00:00.000Z", 3);
    // The text starts with the letters a real save starts with, so a look at the first bytes is
    // not enough to turn it down; the reading itself has to fail.
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("GVAS and then nonsense", ZorvSaveSlot::SaveFilePath("Broken")));
    // Names the list must pass over.
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("x", ZorvSaveSlot::SaveGamesDir() + "/Zorvane_.sav"));
    // Lacks the "Zorvane_" prefix; the file before it has the prefix but an empty slot name, and
    // the one after it does not end in ".sav".
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("x", ZorvSaveSlot::SaveGamesDir() + "/Other_Thing.sav"));
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("x", ZorvSaveSlot::SaveFilePath("Old") + ".tmp"));

    const TArray<FZorvSiteInfo> Sites = ZorvSiteList::ListSites();
    // By saved time: New on the 18th, Lost on the 15th and Broken on the 12th (both from their
    // backups), Mid on the 10th, Old on the 1st.
    EXPECT_EQ(SlotsOf(Sites), (TArray<FString>{"New", "Lost", "Broken", "Mid", "Old"}));
    ASSERT_EQ(Sites.size(), 5u);
    EXPECT_EQ(Sites[0].DisplayName, "NEW SITE");
    EXPECT_EQ(Sites[0].Day, 4);
    EXPECT_TRUE(Sites[0].bValid);
    EXPECT_EQ(Sites[1].LastPlayed, FDateTime(2026, 12, 15, 10));
    EXPECT_EQ(Sites[2].Day, 2) << "the backup holds the earlier of the two saves";

    FZorvSiteInfo Newest;
    ASSERT_TRUE(ZorvSiteList::FindNewestSite(Newest));
    EXPECT_EQ(Newest.Slot, "New");
    FZorvSiteInfo Lost;
    EXPECT_TRUE(ZorvSiteList::ReadSiteInfo("Lost", Lost));
    EXPECT_EQ(Lost.DisplayName, "LOST SITE");
}

TEST_F(FZorvSiteListTest, EmptyFolderListsNothing)
{
    EXPECT_TRUE(ZorvSiteList::ListSites().empty());
    FZorvSiteInfo Info;
    EXPECT_FALSE(ZorvSiteList::FindNewestSite(Info));
    EXPECT_FALSE(ZorvSiteList::ReadSiteInfo("Nothing", Info));
}

TEST_F(FZorvSiteListTest, FiveByteSaveIsSkippedWithAWarning)
{
    FZorvLogLines Log;
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("hello", ZorvSaveSlot::SaveFilePath("Tiny")));
    EXPECT_TRUE(ZorvSiteList::ListSites().empty());
    EXPECT_EQ(Log.Matching("Not a save game (5 bytes, no save header): " + ZorvSaveSlot::SaveFilePath("Tiny")).size(), 1u);
    // With no path given, the warning names the source as "(bytes)" instead of a file.
    EXPECT_EQ(ZorvSiteList::ReadSaveFile(TArray<uint8>{1, 2, 3}, ""), nullptr);
    EXPECT_EQ(Log.Matching("Not a save game (3 bytes, no save header): (bytes)").size(), 1u);
}

TEST_F(FZorvSiteListTest, SaveWithoutANameIsAnOldSaveAndABadTimeUsesTheFileTime)
{
    WriteSave("Autosave", "", "not a time");
    FZorvSiteInfo Info;
    ASSERT_TRUE(ZorvSiteList::ReadInfoFromSave("Autosave", Info));
    // With no name in the record, the display name is made from the slot in capitals with a mark
    // for an old save.
    EXPECT_EQ(Info.DisplayName, "AUTOSAVE (OLD SAVE)");
    EXPECT_EQ(Info.Gen, 1);
    EXPECT_EQ(Info.LastPlayed, FFileManager::Get().GetTimeStamp(ZorvSaveSlot::SaveFilePath("Autosave")));
}

TEST_F(FZorvSiteListTest, RecordFromANewerBuildLoadsTheBackup)
{
    FZorvLogLines Log;
    WriteSave("Mixed", "GOOD", "2026-12-18T10:00:00.000Z", 7);
    // Pushes the good record into the backup and puts one with record version 2 in its place. The
    // load must refuse that one for its version and go on to day 7.
    ASSERT_TRUE(ZorvSaveWriter::WriteNow(ZorvSaveSlot::SaveFilePath("Mixed"), MakeSaveBytes("FUTURE", "2026-12-18T11:00:00.000Z", 8, 2)));
    FString Used;
    UZorvSaveGame* Record = ZorvSiteList::LoadSiteRecord("Mixed", &Used);
    ASSERT_NE(Record, nullptr);
    EXPECT_EQ(Record->Day, 7);
    // The name handed back is the bare file name, without the folder.
    EXPECT_EQ(Used, "Zorvane_Mixed.sav.bak");
    EXPECT_FALSE(Log.Matching("record version 2 is from a newer build").empty());
    Record->MarkAsGarbage();
}

TEST_F(FZorvSiteListTest, DeleteRemovesTheSlotsFilesButNotItsTemporaryFile)
{
    WriteSave("Gone", "GONE", "2026-12-18T10:00:00.000Z");
    // Written twice so that a backup exists too; with the summary and the thumbnail that makes
    // four files for the delete to find.
    WriteSave("Gone", "GONE", "2026-12-18T11:00:00.000Z");
    FZorvSiteInfo Info;
    Info.Slot = "Gone";
    ASSERT_TRUE(ZorvSiteSummary::WriteSummary(Info));
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("png", ZorvSaveSlot::ThumbnailPath("Gone")));
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("tmp", ZorvSaveSlot::SaveFilePath("Gone") + ".tmp"));
    EXPECT_TRUE(ZorvSiteList::DeleteSite("Gone"));
    for (const FString& Path : {ZorvSaveSlot::SaveFilePath("Gone"), ZorvSaveSlot::BackupFilePath("Gone"), ZorvSaveSlot::SummaryPath("Gone"),
                                ZorvSaveSlot::ThumbnailPath("Gone")})
    {
        EXPECT_FALSE(FFileManager::Get().FileExists(Path)) << Path;
    }
    EXPECT_TRUE(FFileManager::Get().FileExists(ZorvSaveSlot::SaveFilePath("Gone") + ".tmp"));

    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("png", ZorvSaveSlot::ThumbnailPath("Orphan")));
    // No save was there to delete, hence false, yet the stray thumbnail is still cleared away. The
    // return value therefore does not say whether files were touched.
    EXPECT_FALSE(ZorvSiteList::DeleteSite("Orphan"));
    EXPECT_FALSE(FFileManager::Get().FileExists(ZorvSaveSlot::ThumbnailPath("Orphan")));
}

TEST_F(FZorvSiteListTest, NewSlotNamesSkipTakenStamps)
{
    const FDateTime Stamp(2026, 12, 18, 9, 5, 7);
    // A clock that stands still forces a clash, which two calls to the real one would seldom give.
    // The first taken name gets "_2" and not "_1".
    const auto Clock = [Stamp] { return Stamp; };
    EXPECT_EQ(ZorvSaveSlot::MakeNewSlotName(Clock), "Site_20261218_090507");
    WriteSave("Site_20261218_090507", "A", "2026-12-18T10:00:00.000Z");
    EXPECT_EQ(ZorvSaveSlot::MakeNewSlotName(Clock), "Site_20261218_090507_2");
    WriteSave("Site_20261218_090507_2", "B", "2026-12-18T10:00:00.000Z");
    EXPECT_EQ(ZorvSaveSlot::MakeNewSlotName(Clock), "Site_20261218_090507_3");
    // An orphaned summary does not block a name.
    FZorvSiteInfo Orphan;
    Orphan.Slot = "Site_20261218_090507_3";
    ASSERT_TRUE(ZorvSiteSummary::WriteSummary(Orphan));
    EXPECT_EQ(ZorvSaveSlot::MakeNewSlotName(Clock), "Site_20261218_090507_3");
}

TEST(ZorvSiteNames, DefaultNamesAreFixedPerSeedAndInRange)
{
    for (uint32 Seed : {0u, 1u, 1337u, 42u, 0xFFFFFFFFu, 123456789u})
    {
        const FString Name = ZorvSiteName::DefaultSiteName(Seed);
        EXPECT_EQ(Name, ZorvSiteName::DefaultSiteName(Seed));
        int32 Number = 0;
        char Rest[64] = {};
        // Both parts must be read for a result of 2. The width of 63 leaves room for the ending
        // zero in the 64 bytes of Rest.
        ASSERT_EQ(std::sscanf(Name.c_str(), "SITE %d \xC2\xB7 %63[^\n]", &Number, Rest), 2) << Name;
        EXPECT_GE(Number, 7) << Name;
        EXPECT_LE(Number, 47) << Name;
        EXPECT_TRUE(ZorvSaveSlot::IsValidSlotName(Name)) << Name;
    }
}

TEST(ZorvSiteNames, UrlFormRoundTrips)
{
    // A space becomes "_" and the middle dot, two bytes in UTF-8, becomes "~"; decoding turns both
    // back.
    EXPECT_EQ(ZorvSiteName::EncodeNameForUrl("SITE 12 \xC2\xB7 SLATE CREEK"), "SITE_12_~_SLATE_CREEK");
    EXPECT_EQ(ZorvSiteName::DecodeNameFromUrl("SITE_12_~_SLATE_CREEK"), "SITE 12 \xC2\xB7 SLATE CREEK");
    EXPECT_EQ(ZorvSiteName::EncodeNameForUrl("WHISTLER'S GAP No. 3-b"), "WHISTLER'S_GAP_No._3-b");
    // Characters that could start another travel option or a path are dropped.
    EXPECT_EQ(ZorvSiteName::EncodeNameForUrl("A?listen=1/..\\B#&"), "Alisten1..B");
    // The control character is dropped and the underscore becomes a space, so decoding also cleans
    // what comes in from a URL.
    EXPECT_EQ(ZorvSiteName::DecodeNameFromUrl("A\x01_B"), "A B");
}

TEST(ZorvSiteInfoText, RelativeTimes)
{
    const FDateTime Now(2026, 12, 18, 12, 0, 0);
    struct FCase
    {
        double AgoSeconds;
        const char* Text;
    };
    // Pairs around the limits: 119 seconds is still "JUST NOW" and 120 is "2 MIN AGO"; 3599
    // seconds rounds down to 59 minutes. A time 30 seconds ahead, as from a clock that runs fast,
    // also reads as now.
    const FCase Cases[] = {
        {-30.0, "JUST NOW"},          {0.0, "JUST NOW"},     {119.0, "JUST NOW"},    {120.0, "2 MIN AGO"},
        {59 * 60 + 59.0, "59 MIN AGO"}, {3 * 3600.0, "3 H AGO"}, {36 * 3600.0, "YESTERDAY"}, {3 * 86400.0, "3 DAYS AGO"},
    };
    for (const FCase& Case : Cases)
    {
        FZorvSiteInfo Info;
        Info.LastPlayed = Now - FTimespan::FromSeconds(Case.AgoSeconds);
        EXPECT_EQ(Info.RelativeTimeText(Now), Case.Text) << Case.AgoSeconds;
    }
    FZorvSiteInfo Week;
    Week.LastPlayed = Now - FTimespan::FromDays(7);
    // The card shows the local day. A week before the 18th at noon UTC is the 11th, but already
    // the 12th in a zone 13 hours ahead, so the expected day is worked out with this machine's
    // offset.
    const FDateTime Local = Week.LastPlayed + (FDateTime::Now() - FDateTime::UtcNow());
    EXPECT_EQ(Week.RelativeTimeText(Now), Str::Printf("%d DEC", Local.GetDay()));
}

TEST(ZorvSiteInfoText, CardLine)
{
    FZorvSiteInfo Info;
    Info.Day = 3;
    Info.DeepestM = 12.46f;
    EXPECT_EQ(Info.CardLine(), "DAY 3  \xC2\xB7  12.5 M DEEP");
    // Crew and the relaxed mark appear on the line once they are set; the line above shows both
    // parts left out. 12.46 m is rounded to 12.5.
    Info.Crew = {"Ana", "Bo"};
    Info.bRelaxed = true;
    EXPECT_EQ(Info.CardLine(), "DAY 3  \xC2\xB7  12.5 M DEEP  \xC2\xB7  2 CREW  \xC2\xB7  RELAXED");
}

TEST(ZorvSiteInfoText, GroundLine)
{
    FZorvSiteInfo Info;
    EXPECT_EQ(Info.GroundLine(), "");
    Info.Seed = 1337;
    EXPECT_EQ(Info.GroundLine(), "SEED 1337  \xC2\xB7  CLASSIC GROUND") << "version 0 counts as the first generator";
    Info.Gen = 2;
    FZorvSiteInfo::SetGroundDescriber([](int32 Seed, int32 Version, int32 Traits) { return Str::Printf("%d/%d/%d", Seed, Version, Traits); });
    Info.Traits = 3;
    EXPECT_EQ(Info.GroundLine(), "1337/2/3");
    // The describer is static and would outlive this test, so it is taken out again for the tests
    // that follow.
    FZorvSiteInfo::SetGroundDescriber(nullptr);
}

namespace
{
// A terrain blob header claiming Chunks chunk records (the records themselves are not read).
TArray<uint8> BlobHeader(int32 Seed, uint32 Chunks)
{
    TArray<uint8> Blob = {'Z', 'O', 'V', 'K', 2, 0, 0, 0};
    for (uint32 Value : {uint32(Seed), Chunks})
    {
        for (int32 Byte = 0; Byte < 4; ++Byte)
        {
            // Lowest byte first: 1337 is 0x0539 and goes in as 39 05 00 00. The whole header is 16
            // bytes.
            Blob.push_back(uint8(Value >> (8 * Byte)));
        }
    }
    return Blob;
}

void WriteTerrainSave(const FString& Slot, int32 Seed, int32 GenVersion, const TArray<uint8>& Blob, int32 Traits = 0)
{
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    Record->TerrainSeed = Seed;
    Record->TerrainGenVersion = GenVersion;
    Record->TerrainTraits = Traits;
    Record->TerrainBytes = Blob;
    TArray<uint8> Bytes;
    ASSERT_TRUE(UGameplayStatics::SaveGameToMemory(Record, Bytes));
    // The bytes are already in memory at this point, so the record can go before they are written.
    Record->MarkAsGarbage();
    ASSERT_TRUE(ZorvSaveWriter::WriteNow(ZorvSaveSlot::SaveFilePath(Slot), Bytes));
}
} // namespace

TEST_F(FZorvSiteListTest, PeeksTheSiteGenerationOfTheSaveOrItsBackup)
{
    int32 Seed = 0, Version = 0, Traits = 0;
    EXPECT_FALSE(ZorvSiteList::PeekSiteGen("None", Seed, Version, Traits));
    WriteTerrainSave("Gen", 1337, 0, {}, 9);
    ASSERT_TRUE(ZorvSiteList::PeekSiteGen("Gen", Seed, Version, Traits));
    EXPECT_EQ(Seed, 1337);
    EXPECT_EQ(Version, 1);
    // Version 0 is read as version 1, and for that version the saved 9 is ignored.
    EXPECT_EQ(Traits, 0) << "traits only exist from generator version 2";
    WriteTerrainSave("Gen", 99, 2, {}, 9);
    // The second save is good, so a spoiled backup must not matter to the peek.
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("junk", ZorvSaveSlot::BackupFilePath("Gen")));
    ASSERT_TRUE(ZorvSiteList::PeekSiteGen("Gen", Seed, Version, Traits));
    EXPECT_EQ(Seed, 99);
    EXPECT_EQ(Traits, 9);
}

TEST_F(FZorvSiteListTest, KeepsDugGroundOnlyOfTheSameSeedAndGenerator)
{
    const TArray<uint8> Dug = BlobHeader(1337, 3);
    WriteTerrainSave("Keep", 1337, 0, Dug);
    TArray<uint8> Blob;
    int32 Chunks = 0;
    FString File;
    // The save holds generator version 0 and is asked for as version 1: the two count as the same
    // generator.
    ASSERT_TRUE(ZorvSiteList::FindKeptTerrain(TestSlot("Keep"), 1337, 1, Blob, Chunks, File));
    EXPECT_EQ(Blob, Dug);
    EXPECT_EQ(Chunks, 3);
    EXPECT_EQ(File, "Zorvane_Keep.sav");
    EXPECT_FALSE(ZorvSiteList::FindKeptTerrain(TestSlot("Keep"), 7, 1, Blob, Chunks, File)) << "another seed";
    EXPECT_FALSE(ZorvSiteList::FindKeptTerrain(TestSlot("Keep"), 1337, 2, Blob, Chunks, File)) << "another generator";
    // The newer save decides even when it holds no dug ground; its backup is not consulted.
    WriteTerrainSave("Keep", 1337, 1, BlobHeader(1337, 0));
    // The backup still holds the three chunks of the first save, so a fall back to it would make
    // this call succeed.
    EXPECT_FALSE(ZorvSiteList::FindKeptTerrain(TestSlot("Keep"), 1337, 1, Blob, Chunks, File));
}
