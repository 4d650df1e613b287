#pragma once
// Shared pieces of the site-file tests: a private saved folder per test, a log line collector
// and a quick way to make save-file bytes.

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/ScopedTempDir.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/GameplayStatics.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteSave.h"

#include <gtest/gtest.h>

#include <mutex>

// Points the saved folder at a fresh temporary folder for the test's lifetime.
class FZorvSaveFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PreviousSaved = FPaths::ProjectSavedDir();
        FPaths::SetProjectSavedDir(TempDir.Get() + "/Saved");
    }
    void TearDown() override { FPaths::SetProjectSavedDir(PreviousSaved); }

    static FString ReadText(const FString& Path)
    {
        FString Text;
        FFileManager::Get().LoadFileToString(Text, Path);
        return Text;
    }
    static TArray<uint8> ReadBytes(const FString& Path)
    {
        TArray<uint8> Bytes;
        FFileManager::Get().LoadFileToArray(Bytes, Path);
        return Bytes;
    }

    FScopedTempDir TempDir;
    FString PreviousSaved;
};

// Collects LogZorvane lines (any thread) while it lives.
class FZorvLogLines : public FOutputDevice
{
public:
    FZorvLogLines() { FLog::AddOutputDevice(this); }
    ~FZorvLogLines() override { FLog::RemoveOutputDevice(this); }
    void Serialize(const FLogLine& Line) override
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        Lines.push_back(Line);
    }
    TArray<FString> Matching(FStringView Text) const
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        TArray<FString> Found;
        for (const FLogLine& Line : Lines)
        {
            if (Str::Contains(Line.Message, Text))
            {
                Found.push_back(Line.Message);
            }
        }
        return Found;
    }
    bool AnyWarningOrError() const
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        for (const FLogLine& Line : Lines)
        {
            if (Line.Verbosity == ELogVerbosity::Warning || Line.Verbosity == ELogVerbosity::Error)
            {
                return true;
            }
        }
        return false;
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        Lines.clear();
    }

private:
    mutable std::mutex Mutex;
    TArray<FLogLine> Lines;
};

// The bytes of a save record named SiteName, saved at SavedAtUtc.
inline TArray<uint8> MakeSaveBytes(const FString& SiteName, const FString& SavedAtUtc = "2026-12-18T12:00:00.000Z", int32 Day = 1,
                                   int32 Version = UZorvSaveGame::CurrentVersion)
{
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    Record->SiteName = SiteName;
    Record->SavedAtUtc = SavedAtUtc;
    Record->Day = Day;
    Record->Version = Version;
    TArray<uint8> Bytes;
    EXPECT_TRUE(UGameplayStatics::SaveGameToMemory(Record, Bytes));
    Record->MarkAsGarbage();
    return Bytes;
}

// A slot of a name the test knows to be acceptable.
inline FZorvSaveSlot TestSlot(FStringView Name)
{
    return *FZorvSaveSlot::Make(Name);
}

// Damages the record saved in Slot as Edit says and writes it back (sealed, as the game writes
// it): what a save from a broken build or a hand-edited file would hold.
inline void RewriteSavedRecord(const FZorvSaveSlot& Slot, const TFunction<void(UZorvSaveGame&)>& Edit)
{
    FString Problem;
    UZorvSaveGame* Record = ZorvSiteList::ReadRecordFile(Slot.SaveFilePath(), Problem);
    ASSERT_NE(Record, nullptr) << Problem;
    Edit(*Record);
    EXPECT_TRUE(ZorvSiteSave::WriteRecord(nullptr, Slot, *Record, false, false));
    Record->MarkAsGarbage();
}
