/*
 * Checks the small JSON summary kept beside each save: what WriteSummary puts in it, what
 * ReadSummary makes of sparse or broken text, and how the site list falls back to the save itself.
 * ReadSummary fills a record the caller brings along, so values set beforehand matter for members
 * the text lacks. The last test checks that writing a summary also clears temporaries left by dead
 * processes.
 */
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteSummary.h"

#include <unistd.h>

namespace
{
using FZorvSiteSummaryTest = FZorvSaveFolderTest;

void WriteSummaryText(const FString& Slot, const FString& Text)
{
    // A failed assertion leaves this helper alone, and the calling test goes on.
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile(Text, ZorvSaveSlot::SummaryPath(Slot)));
}
} // namespace

TEST_F(FZorvSiteSummaryTest, RoundTripsEveryMember)
{
    FZorvSiteInfo Info;
    Info.Slot = "Round";
    Info.DisplayName = "SITE 12 \xC2\xB7 SLATE CREEK";
    Info.Day = 9;
    Info.DeepestM = 31.25f;
    // Not in alphabetical order, so a reader or writer that sorted the crew would be noticed.
    Info.Crew = {"Zed", "Ana", "Employee"};
    // The last argument is milliseconds and must be padded to three digits: 45 is written as .045.
    Info.LastPlayed = FDateTime(2026, 12, 18, 19, 52, 22, 45);
    // This is 2^53 + 1. Read through a double it would come back one cent lower, ending in 992.
    Info.BalanceCents = 9'007'199'254'740'993LL; // not exact as a double
    Info.bRelaxed = true;
    Info.Seed = -5;
    Info.Gen = 2;
    Info.Traits = 0x15;
    ASSERT_TRUE(ZorvSiteSummary::WriteSummary(Info));

    const FString Text = ReadText(ZorvSaveSlot::SummaryPath("Round"));
    // The members keep a fixed order in the text. A missing first name gives npos, the largest
    // value, and fails the comparison too.
    EXPECT_LT(Text.find("\"name\""), Text.find("\"day\""));
    EXPECT_LT(Text.find("\"last_played_utc\""), Text.find("\"crew\""));
    EXPECT_NE(Text.find("\"2026-12-18T19:52:22.045Z\""), FString::npos);
    EXPECT_NE(Text.find("\r\n\t\"day\""), FString::npos) << "one member per line, tab indented, CR LF";

    FZorvSiteInfo Read;
    ASSERT_TRUE(ZorvSiteSummary::ReadSummary("Round", Read));
    EXPECT_EQ(Read.Slot, Info.Slot);
    EXPECT_EQ(Read.DisplayName, Info.DisplayName);
    EXPECT_EQ(Read.Day, Info.Day);
    EXPECT_EQ(Read.DeepestM, Info.DeepestM);
    EXPECT_EQ(Read.Crew, Info.Crew);
    EXPECT_EQ(Read.LastPlayed, Info.LastPlayed);
    EXPECT_EQ(Read.BalanceCents, Info.BalanceCents);
    EXPECT_EQ(Read.bRelaxed, Info.bRelaxed);
    EXPECT_EQ(Read.Seed, Info.Seed);
    EXPECT_EQ(Read.Gen, Info.Gen);
    EXPECT_EQ(Read.Traits, Info.Traits);
    // The summary does not carry bValid, so it stays as the caller had it: false here, true in the
    // next test.
    EXPECT_FALSE(Read.bValid);
}

TEST_F(FZorvSiteSummaryTest, MissingMembersTakeDefaultsOrKeepTheCallersValues)
{
    // The day is missing and the date cannot be read. Both fall back to defaults, so the caller's
    // day of 4 becomes 0, while seed, gen and traits stay as the caller set them.
    WriteSummaryText("Sparse", "{\"name\": \"X\", \"last_played_utc\": \"yesterday\", \"crew\": []}");
    FZorvSiteInfo Info;
    Info.Seed = 77;
    Info.Gen = 3;
    Info.Traits = 5;
    Info.Day = 4;
    Info.bValid = true;
    ASSERT_TRUE(ZorvSiteSummary::ReadSummary("Sparse", Info));
    EXPECT_EQ(Info.DisplayName, "X");
    EXPECT_EQ(Info.Day, 0);
    EXPECT_EQ(Info.Seed, 77);
    EXPECT_EQ(Info.Gen, 3);
    EXPECT_EQ(Info.Traits, 5);
    EXPECT_EQ(Info.LastPlayed, FDateTime());
    EXPECT_TRUE(Info.Crew.empty());
    EXPECT_TRUE(Info.bValid);
}

TEST_F(FZorvSiteSummaryTest, NonObjectsAndBrokenFilesAreIgnoredAndTheSaveIsRead)
{
    ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(MakeSaveBytes("FROM THE SAVE"), ZorvSaveSlot::SaveFilePath("Array")));
    // An array, an object cut short, an empty file and a bare string. The first and last are valid
    // JSON but hold no members.
    for (const char* Text : {"[1, 2, 3]", "{\"name\": ", "", "\"just a string\""})
    {
        WriteSummaryText("Array", Text);
        FZorvSiteInfo Info;
        EXPECT_FALSE(ZorvSiteSummary::ReadSummary("Array", Info)) << Text;
        // The unreadable summary must not hide the site: its name now comes from the save file.
        const TArray<FZorvSiteInfo> Sites = ZorvSiteList::ListSites();
        ASSERT_EQ(Sites.size(), 1u) << Text;
        EXPECT_EQ(Sites[0].DisplayName, "FROM THE SAVE");
        EXPECT_TRUE(Sites[0].bValid);
    }
    FZorvSiteInfo Info;
    EXPECT_FALSE(ZorvSiteSummary::ReadSummary("NoSuchSlot", Info));
}

TEST_F(FZorvSiteSummaryTest, TemporariesOfKilledSummaryWritesGoWithTheNextOne)
{
    FFileManager& Files = FFileManager::Get();
    const FString Folder = ZorvSaveSlot::SaveGamesDir();
    ASSERT_TRUE(Files.MakeDirectory(Folder, true));
    // A process id past the kernel's limit is dead; the test's parent is alive.
    const FString Dead = FPaths::Combine(Folder, ".Zorvane_Tidy.site.json.2147483600.4.tmp");
    // The process id stands in the file name, and that is how a write tells a leftover from a file
    // still in use.
    const FString Live = FPaths::Combine(Folder, Str::Printf(".Zorvane_Tidy.site.json.%d.0.tmp", int32(::getppid())));
    const FString Other = FPaths::Combine(Folder, ".Zorvane_Other.site.json.2147483600.1.tmp");
    for (const FString& Temp : {Dead, Live, Other})
    {
        ASSERT_TRUE(Files.SaveStringToFile("{\"name\":", Temp));
    }
    FZorvLogLines Log;
    FZorvSiteInfo Info;
    Info.Slot = "Tidy";
    ASSERT_TRUE(ZorvSiteSummary::WriteSummary(Info));
    EXPECT_FALSE(Files.FileExists(Dead));
    EXPECT_TRUE(Files.FileExists(Live)) << "a temporary of a running process may still be written";
    EXPECT_TRUE(Files.FileExists(Other)) << "another slot's files are that slot's business";
    EXPECT_EQ(Log.Matching("SaveWorld: removed .Zorvane_Tidy.site.json.2147483600.4.tmp, left by a save that never finished.").size(), 1u);
}
