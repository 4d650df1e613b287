#include "Engine/Core/LogFile.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"

#include "Engine/Core/ScopedTempDir.h"

#include <gtest/gtest.h>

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
