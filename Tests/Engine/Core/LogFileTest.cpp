/*
 * Writes through the global log into files in a temporary directory, then reads them back from
 * disk to check names, backups, repeated lines and what a crash leaves behind. The open log file
 * and the console switch are shared by the whole process, so a test that changes them here puts
 * them back before it ends. The crash test does its writing in a child process instead.
 */
#include "Engine/Core/LogFile.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/ProjectSettings.h"

#include "Engine/Core/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
/// Puts project settings in place for one case and the previous ones back afterwards.
class FScopedProjectSettings
{
public:
    // Previous is filled before the body runs Set, so it holds the settings from before this case.
    explicit FScopedProjectSettings(FProjectSettings Settings) : Previous(FProjectSettings::Get()) { FProjectSettings::Set(std::move(Settings)); }
    ~FScopedProjectSettings() { FProjectSettings::Set(Previous); }
    // A copy would put the old settings back a second time, at the end of its own life.
    FScopedProjectSettings(const FScopedProjectSettings&) = delete;
    FScopedProjectSettings& operator=(const FScopedProjectSettings&) = delete;

private:
    // Held by value, so that Set cannot change what the destructor restores.
    FProjectSettings Previous;
};
} // namespace

// The log and its backups are named after the project: the game's own name by default.
TEST(LogFile, KeepsThePreviousLogAsBackup)
{
    const struct
    {
        const char* ProjectName; ///< null: the default settings
        const char* Log;
        const char* Backup;
    } Cases[] = {
        {nullptr, "Zorvane.log", "Zorvane-backup-2026.12.18-19.52.22.log"},
        {"Quarry", "Quarry.log", "Quarry-backup-2026.12.18-19.52.22.log"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Log);
        FProjectSettings Settings;
        // With a null name the settings stay at their defaults, and the log is expected under the
        // default project name.
        if (Case.ProjectName)
        {
            Settings.Name = Case.ProjectName;
        }
        FScopedProjectSettings Scoped(Settings);
        FScopedTempDir Temp;
        FFileManager& Files = FFileManager::Get();
        const FString Logs = Temp.Get() + "/Logs";
        const FString LogPath = Logs + "/" + Case.Log;
        ASSERT_TRUE(Files.SaveStringToFile("previous run\n", LogPath));
        // The backup is named after the old log's time stamp, not the time of the test: 19:52:22
        // on 18 December 2026 becomes 2026.12.18-19.52.22.
        ASSERT_TRUE(Files.SetTimeStamp(LogPath, FDateTime(2026, 12, 18, 19, 52, 22)));

        // The old log must be moved aside before the new one is opened under the same path, or its
        // text would be lost.
        ASSERT_TRUE(FLogFile::OpenIn(Logs));
        EXPECT_EQ(FLogFile::GetPath(), LogPath);
        UE_LOG(LogTemp, Log, "written to the new file");
        FLog::Flush();
        FLog::CloseLogFile();

        FString Backup, Current;
        ASSERT_TRUE(Files.LoadFileToString(Backup, Logs + "/" + Case.Backup));
        EXPECT_EQ(Backup, "previous run\n");
        ASSERT_TRUE(Files.LoadFileToString(Current, LogPath));
        EXPECT_NE(Current.find("LogTemp: Log: written to the new file"), FString::npos);
    }
}

TEST(LogFile, EveryLineIsOnDiskBeforeTheNextIsWritten)
{
    FScopedTempDir Temp;
    const FString Path = Temp.Get() + "/Now.log";
    ASSERT_TRUE(FLog::OpenLogFile(Path));
    const struct
    {
        ELogVerbosity Verbosity;
        const char* Text;
    } Cases[] = {{ELogVerbosity::Log, "an everyday line"}, {ELogVerbosity::Display, "a shown line"}, {ELogVerbosity::Verbose, "a chatty line"},
                 {ELogVerbosity::Warning, "a warning"}};
    for (const auto& C : Cases)
    {
        // WriteText is called directly, and the Verbose line is expected on disk like the others.
        FLog::WriteText(LogTemp, C.Verbosity, C.Text);
        // Read back as another process would, without any flush: a game killed right now keeps it.
        FString OnDisk;
        ASSERT_TRUE(FFileManager::Get().LoadFileToString(OnDisk, Path));
        EXPECT_NE(OnDisk.find(C.Text), FString::npos) << C.Text;
    }
    FLog::CloseLogFile();
}

TEST(LogFile, AFloodOfOneLineIsWrittenAFewTimesThenCounted)
{
    FScopedTempDir Temp;
    const FString Path = Temp.Get() + "/Flood.log";
    FLog::SetConsoleEnabled(false);
    ASSERT_TRUE(FLog::OpenLogFile(Path));
    for (int32 Index = 0; Index < 200; ++Index)
    {
        FLog::WriteText(LogTemp, ELogVerbosity::Warning, "the same refusal");
    }
    // A different line ends the run: of 200 equal warnings 5 are written, and the other 195 are
    // reported as a count ahead of this line.
    FLog::WriteText(LogTemp, ELogVerbosity::Log, "something else");
    for (int32 Index = 0; Index < 3; ++Index)
    {
        FLog::WriteText(LogTemp, ELogVerbosity::Error, "an error each time");
    }
    FLog::CloseLogFile();
    FLog::SetConsoleEnabled(true);

    FString OnDisk;
    ASSERT_TRUE(FFileManager::Get().LoadFileToString(OnDisk, Path));
    const auto Count = [&OnDisk](const char* Text) {
        int32 Found = 0;
        // Starts again one character past each match, until find returns npos.
        for (size_t At = OnDisk.find(Text); At != FString::npos; At = OnDisk.find(Text, At + 1))
        {
            ++Found;
        }
        return Found;
    };
    EXPECT_EQ(Count("LogTemp: Warning: the same refusal"), 5);
    // The count carries the category and verbosity of the line it stands for.
    EXPECT_EQ(Count("LogTemp: Warning: The line before was repeated 195 more times"), 1);
    EXPECT_LT(OnDisk.find("repeated 195"), OnDisk.find("something else"));
    EXPECT_EQ(Count("an error each time"), 3);
}

TEST(LogFileDeathTest, ACrashLeavesItsSignalAsTheLastLine)
{
    FScopedTempDir Temp;
    const FString Path = Temp.Get() + "/Crash.log";
    // The block runs in a child process, and the parent reads what it left on disk. Both must use
    // the same Path, which holds in gtest's fast style, where the child is forked here; the
    // threadsafe style runs the test again from its start. The empty pattern accepts whatever the
    // child prints.
    EXPECT_DEATH(
        {
            FLog::SetConsoleEnabled(false);
            FLog::OpenLogFile(Path);
            FLog::WriteText(LogTemp, ELogVerbosity::Log, "the last thing it did");
            std::raise(SIGSEGV);
        },
        "");
    FString OnDisk;
    ASSERT_TRUE(FFileManager::Get().LoadFileToString(OnDisk, Path));
    // The child neither flushed nor closed the log, so this line must have reached the file before
    // the signal.
    EXPECT_NE(OnDisk.find("the last thing it did"), FString::npos) << OnDisk;
    // SIGSEGV is number 11 on Linux.
    EXPECT_NE(OnDisk.find("Fatal signal 11"), FString::npos) << OnDisk;
}
