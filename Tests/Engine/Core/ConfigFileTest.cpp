/*
 * Checks INI handling at two levels: an FConfigFile that parses, edits and prints text in memory,
 * and an FConfigCache that lays saved values over shipped defaults on disk. The first two tests
 * feed text through Parse, read it with typed getters and pass ToText back into a second file to
 * see what survives. The cache test writes a defaults file first, changes values through one
 * cache, flushes it, and opens a second cache on the same folders. An FCaptureWarnings held for
 * the length of each test keeps warnings off the console and lets them be counted.
 */
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/ConfigFile.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"

#include "Engine/Core/ScopedTempDir.h"

#include <gtest/gtest.h>

namespace
{
// Adds itself to the process-wide FLog while it lives, so it has to be built before the calls
// whose warnings a test counts.
struct FCaptureWarnings : FOutputDevice
{
    TArray<FString> Lines;
    FCaptureWarnings()
    {
        FLog::SetConsoleEnabled(false);
        FLog::AddOutputDevice(this);
    }
    ~FCaptureWarnings() override
    {
        // FLog was handed a plain pointer to this object, so it must be taken back before the
        // object is gone.
        FLog::RemoveOutputDevice(this);
        FLog::SetConsoleEnabled(true);
    }
    void Serialize(const FLogLine& Line) override
    {
        // Only exact warnings are kept; lines of another verbosity do not change the counts the
        // tests compare.
        if (Line.Verbosity == ELogVerbosity::Warning)
        {
            Lines.push_back(Line.Message);
        }
    }
};

// Mixes what one parse has to cope with: a comment, a CRLF ending, spaces around an equals sign, a
// quoted value with escaped quotes, and three broken lines. The + lines build a, b, c and the -
// line takes b out, leaving a, c. Orphan=1 follows the broken header and so belongs to no section,
// not to the one above.
const char* const SampleIni = "; the player's settings\n"
                              "[/Script/Zorvane.Settings]\n"
                              "FieldOfView=90\n"
                              "RenderScale = 0.75\r\n"
                              "this line is broken\n"
                              "PauseOnFocusLoss=True\n"
                              "[Zorvane.Player]\n"
                              "Name=\"  Dee \\\"Digger\\\"  \"\n"
                              "[Some.Future.Section]\n"
                              "Unknown=kept as it is\n"
                              "+List=a\n"
                              "+List=b\n"
                              "+List=c\n"
                              "-List=b\n"
                              "[broken\n"
                              "Orphan=1\n";
} // namespace

TEST(ConfigFile, ParsesSkipsBrokenLinesAndRoundTrips)
{
    FCaptureWarnings Warnings;
    FConfigFile File;
    File.Parse(SampleIni, "Sample.ini");
    EXPECT_EQ(Warnings.Lines.size(), 3u); // the broken line, the broken header, the orphan key

    int32 Fov = 0;
    float Scale = 0.0f;
    bool bPause = false;
    FString Name;
    // Sections and keys are found whatever their case: all lower case here against mixed case in
    // the sample.
    EXPECT_TRUE(File.GetInt("/script/zorvane.settings", "fieldofview", Fov));
    EXPECT_EQ(Fov, 90);
    EXPECT_TRUE(File.GetFloat("/Script/Zorvane.Settings", "RenderScale", Scale));
    // 0.75 is exact in binary, so plain equality holds. The line ended in CRLF, and the carriage
    // return must not spoil the number.
    EXPECT_EQ(Scale, 0.75f);
    EXPECT_TRUE(File.GetBool("/Script/Zorvane.Settings", "PauseOnFocusLoss", bPause));
    EXPECT_TRUE(bPause);
    EXPECT_TRUE(File.GetString("Zorvane.Player", "Name", Name));
    // The quotes protect the two spaces at either end, and the inner quotes lose their
    // backslashes.
    EXPECT_EQ(Name, "  Dee \"Digger\"  ");
    TArray<FString> List;
    EXPECT_TRUE(File.GetArray("Some.Future.Section", "List", List));
    EXPECT_EQ(List, (TArray<FString>{"a", "c"}));

    // Written and read again, the same values come back, unknown sections included.
    FConfigFile Again;
    Again.Parse(File.ToText(), "Again.ini");
    // Compares two prints, so it asks that printing be stable, not that the sample's layout be
    // kept.
    EXPECT_EQ(Again.ToText(), File.ToText());
    FString Unknown;
    EXPECT_TRUE(Again.GetString("Some.Future.Section", "Unknown", Unknown));
    EXPECT_EQ(Unknown, "kept as it is");
    // Cleared so that a value left from the first read cannot pass for the second.
    Name.clear();
    EXPECT_TRUE(Again.GetString("Zorvane.Player", "Name", Name));
    EXPECT_EQ(Name, "  Dee \"Digger\"  ");
    EXPECT_TRUE(Again.GetArray("Some.Future.Section", "List", List));
    EXPECT_EQ(List, (TArray<FString>{"a", "c"}));
}

TEST(ConfigFile, SetRemoveAndBadValues)
{
    FCaptureWarnings Warnings;
    FConfigFile File;
    EXPECT_TRUE(File.SetString("Zorvane.Look", "Look", "Hat=2;Vest=1"));
    EXPECT_TRUE(File.SetInt("Zorvane.Look", "LastBadge", 1042));
    EXPECT_TRUE(File.SetBool("Zorvane.Look", "SeenFile", true));
    // LOOK is the same key as Look, so the value is replaced in place: the print keeps the first
    // spelling and the first position.
    EXPECT_TRUE(File.SetString("Zorvane.Look", "LOOK", "Hat=3"));
    EXPECT_TRUE(File.IsDirty());
    EXPECT_EQ(File.ToText(), "[Zorvane.Look]\nLook=Hat=3\nLastBadge=1042\nSeenFile=True\n");

    // A value with a line break cannot start a new section.
    EXPECT_TRUE(File.SetString("Zorvane.Player", "Name", "x\n[Evil]\nKey=1"));
    FConfigFile Read;
    Read.Parse(File.ToText(), "t");
    EXPECT_FALSE(Read.DoesSectionExist("Evil"));
    FString Name;
    EXPECT_TRUE(Read.GetString("Zorvane.Player", "Name", Name));
    // The value comes back with its line breaks, neither cut nor cleaned, although it made no
    // section.
    EXPECT_EQ(Name, "x\n[Evil]\nKey=1");

    // Compared as a difference, so earlier warnings do not matter. A bracket in a section name, an
    // equals sign in a key and an empty key would blur the syntax once printed; each is refused
    // with one warning.
    const size_t WarningsBefore = Warnings.Lines.size();
    EXPECT_FALSE(File.SetString("Bad]Section", "Key", "v"));
    EXPECT_FALSE(File.SetString("Section", "Key=Value", "v"));
    EXPECT_FALSE(File.SetString("Section", "", "v"));
    EXPECT_EQ(Warnings.Lines.size(), WarningsBefore + 3);

    // Replaces 1042 with text that only starts like a number. GetInt takes the whole text or
    // nothing, so the 7 set beforehand stays.
    File.SetString("Zorvane.Look", "LastBadge", "12x");
    int32 Badge = 7;
    EXPECT_FALSE(File.GetInt("Zorvane.Look", "LastBadge", Badge));
    EXPECT_EQ(Badge, 7);

    EXPECT_TRUE(File.RemoveKey("Zorvane.Look", "lastbadge"));
    EXPECT_FALSE(File.RemoveKey("Zorvane.Look", "lastbadge"));
    EXPECT_TRUE(File.RemoveSection("zorvane.player"));
    EXPECT_FALSE(File.DoesSectionExist("Zorvane.Player"));
    // Also shows that the refused sets left no empty section behind.
    EXPECT_EQ(File.ToText(), "[Zorvane.Look]\nLook=Hat=3\nSeenFile=True\n");
}

TEST(ConfigCache, LayersFlushAndReload)
{
    FCaptureWarnings Warnings;
    FScopedTempDir Temp;
    const FString ConfigDir = Temp.Get() + "/Saved/Config";
    const FString DefaultsDir = Temp.Get() + "/Content/Config";
    // Has to exist before a cache is asked for the defaults. The spaces around 0.4.1 are not
    // quoted, so they are trimmed on reading.
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile(
        "[/Script/EngineSettings.GeneralProjectSettings]\nProjectVersion= 0.4.1 \n"
        "[/Script/Zorvane.ZorvFieldNotes]\nRetrySeconds=30\n",
        DefaultsDir + "/DefaultGame.ini"));

    {
        // Kept in a block of its own, so this cache is destroyed before the files are checked and
        // the second cache is built.
        FConfigCache Cache(ConfigDir, DefaultsDir);
        FString Version;
        EXPECT_TRUE(Cache.GetString("/Script/EngineSettings.GeneralProjectSettings", "ProjectVersion", Version, GGameIni));
        EXPECT_EQ(Version, "0.4.1");
        int32 Retry = 0;
        // 45 covers the shipped 30. RemoveKey takes away the saved value only, so the next read
        // finds 30 instead of failing.
        EXPECT_TRUE(Cache.SetInt("/Script/Zorvane.ZorvFieldNotes", "RetrySeconds", 45, GGameIni));
        EXPECT_TRUE(Cache.GetInt("/Script/Zorvane.ZorvFieldNotes", "RetrySeconds", Retry, GGameIni));
        EXPECT_EQ(Retry, 45);
        EXPECT_TRUE(Cache.RemoveKey("/Script/Zorvane.ZorvFieldNotes", "RetrySeconds", GGameIni));
        EXPECT_TRUE(Cache.GetInt("/Script/Zorvane.ZorvFieldNotes", "RetrySeconds", Retry, GGameIni));
        EXPECT_EQ(Retry, 30); // the shipped default shows through again
        Cache.SetString("/Script/Zorvane.ZorvFieldNotes", "UploadUrl", "http://127.0.0.1:9/", GGameIni);
        TArray<FConfigFile::FEntry> Entries;
        ASSERT_TRUE(Cache.GetSection("/Script/Zorvane.ZorvFieldNotes", Entries, GGameIni));
        // The section is merged from both layers: RetrySeconds from the defaults comes first, then
        // the UploadUrl just set.
        ASSERT_EQ(Entries.size(), 2u);
        EXPECT_EQ(Entries[0].Key, "RetrySeconds");
        EXPECT_EQ(Entries[1].Value, "http://127.0.0.1:9/");

        EXPECT_TRUE(Cache.SetString("Zorvane.Player", "Name", "Dee", GGameUserSettingsIni));
        EXPECT_TRUE(Cache.SetDouble("/Script/Zorvane.Settings", "FieldOfView", 92.5, GGameUserSettingsIni));
        EXPECT_TRUE(Cache.Flush(GGameUserSettingsIni));
        // The name becomes a file under ConfigDir, so a step to the parent is refused. The check
        // after the block looks where it would have landed, in Saved/escape.ini.
        EXPECT_FALSE(Cache.SetString("S", "K", "v", "../escape"));
    }
    EXPECT_TRUE(FFileManager::Get().FileExists(ConfigDir + "/GameUserSettings.ini"));
    EXPECT_FALSE(FFileManager::Get().FileExists(Temp.Get() + "/Saved/escape.ini"));

    // Shares only the folders with the first cache, so Dee and 92.5 have to come from the saved
    // file.
    FConfigCache Reloaded(ConfigDir, DefaultsDir);
    FString Name;
    double Fov = 0.0;
    // The name with its .ini ending reaches the same config as GGameUserSettingsIni.
    EXPECT_TRUE(Reloaded.GetString("Zorvane.Player", "Name", Name, "GameUserSettings.ini"));
    EXPECT_EQ(Name, "Dee");
    EXPECT_TRUE(Reloaded.GetDouble("/Script/Zorvane.Settings", "FieldOfView", Fov, GGameUserSettingsIni));
    EXPECT_EQ(Fov, 92.5);
    EXPECT_FALSE(Reloaded.GetString("Zorvane.Player", "Missing", Name, GGameUserSettingsIni));
}
