#include "Engine/Core/LogFile.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"

#include "Engine/Core/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <csignal>

TEST(LogFile, KeepsThePreviousLogAsBackup)
{
    FScopedTempDir Temp;
    FFileManager& Files = FFileManager::Get();
    const FString Logs = Temp.Get() + "/Logs";
    ASSERT_TRUE(Files.SaveStringToFile("previous run\n", Logs + "/Zorvane.log"));
    ASSERT_TRUE(Files.SetTimeStamp(Logs + "/Zorvane.log", FDateTime(2026, 12, 18, 19, 52, 22)));

    ASSERT_TRUE(FLogFile::OpenIn(Logs));
    UE_LOG(LogTemp, Log, "written to the new file");
    FLog::Flush();
    FLog::CloseLogFile();

    FString Backup, Current;
    ASSERT_TRUE(Files.LoadFileToString(Backup, Logs + "/Zorvane-backup-2026.12.18-19.52.22.log"));
    EXPECT_EQ(Backup, "previous run\n");
    ASSERT_TRUE(Files.LoadFileToString(Current, Logs + "/Zorvane.log"));
    EXPECT_NE(Current.find("LogTemp: Log: written to the new file"), FString::npos);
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
        FLog::WriteText(LogTemp, C.Verbosity, C.Text);
        // Read back as another process would, without any flush: a game killed right now keeps it.
        FString OnDisk;
        ASSERT_TRUE(FFileManager::Get().LoadFileToString(OnDisk, Path));
        EXPECT_NE(OnDisk.find(C.Text), FString::npos) << C.Text;
    }
    FLog::CloseLogFile();
}

TEST(LogFileDeathTest, ACrashLeavesItsSignalAsTheLastLine)
{
    FScopedTempDir Temp;
    const FString Path = Temp.Get() + "/Crash.log";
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
    EXPECT_NE(OnDisk.find("the last thing it did"), FString::npos) << OnDisk;
    EXPECT_NE(OnDisk.find("Fatal signal 11"), FString::npos) << OnDisk;
}
