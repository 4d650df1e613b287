#include "Zorvane/Save/ZorvSiteSave.h"

#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteSummary.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using FZorvSiteSaveTest = FZorvSaveFolderTest;

UZorvSaveGame* MakeRecord(const FString& Name, int32 Day)
{
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    Record->SiteName = Name;
    Record->SavedAtUtc = FDateTime::UtcNow().ToIso8601();
    Record->Day = Day;
    Record->Players.resize(2);
    Record->Players[0].DisplayName = "Ana";
    return Record;
}

// Waits for the writer and runs what it handed back to the game thread.
void Settle()
{
    ZorvSaveWriter::WaitForPendingWrite();
    RunPendingGameThreadTasks();
}
} // namespace

TEST_F(FZorvSiteSaveTest, QueuedSaveWritesFileThenSummaryAndReportsSuccess)
{
    UZorvSaveGame* Record = MakeRecord("SITE 7 \xC2\xB7 DEEPDALE", 3);
    TOptional<bool> Saved;
    ZorvSiteSave::FZorvWriteStats Written;
    ASSERT_TRUE(ZorvSiteSave::WriteRecord(nullptr, TestSlot("Good"), *Record, true, true, [&Saved](bool bSaved) { Saved = bSaved; }, &Written));
    Settle();
    ASSERT_TRUE(Saved.has_value());
    EXPECT_TRUE(*Saved);
    EXPECT_EQ(int64(Written.Bytes), FFileManager::Get().FileSize(ZorvSaveSlot::SaveFilePath("Good")));
    FZorvSiteInfo Info;
    ASSERT_TRUE(ZorvSiteSummary::ReadSummary("Good", Info));
    EXPECT_EQ(Info.DisplayName, "SITE 7 \xC2\xB7 DEEPDALE");
    EXPECT_EQ(Info.Day, 3);
    EXPECT_EQ(Info.Crew, (TArray<FString>{"Ana", "Employee"}));
    Record->MarkAsGarbage();
}

TEST_F(FZorvSiteSaveTest, FailedQueuedSaveIsReportedAsFailedAndLeavesTheOldSite)
{
    UZorvSaveGame* Old = MakeRecord("OLD", 1);
    ASSERT_TRUE(ZorvSiteSave::WriteRecord(nullptr, TestSlot("Bad"), *Old, false, false));
    const TArray<uint8> OldBytes = ReadBytes(ZorvSaveSlot::SaveFilePath("Bad"));
    const FString OldSummary = ReadText(ZorvSaveSlot::SummaryPath("Bad"));
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveFilePath("Bad") + ".tmp"));

    UZorvSaveGame* New = MakeRecord("NEW", 2);
    TOptional<bool> Saved;
    ASSERT_TRUE(ZorvSiteSave::WriteRecord(nullptr, TestSlot("Bad"), *New, true, false, [&Saved](bool bSaved) { Saved = bSaved; }));
    Settle();
    ASSERT_TRUE(Saved.has_value());
    EXPECT_FALSE(*Saved);
    EXPECT_EQ(ReadBytes(ZorvSaveSlot::SaveFilePath("Bad")), OldBytes);
    EXPECT_EQ(ReadText(ZorvSaveSlot::SummaryPath("Bad")), OldSummary);
    EXPECT_FALSE(ZorvSiteSave::WriteRecord(nullptr, TestSlot("Bad"), *New, false, false)) << "an immediate write reports its failure at once";
    EXPECT_FALSE(FZorvSaveSlot::Make("../Bad")) << "a refused name makes no slot to write to";
    EXPECT_EQ(ZorvSiteSave::SaveFailedMessage("NEW"), "NEW could not be saved. The last good save is kept.");
    Old->MarkAsGarbage();
    New->MarkAsGarbage();
}

// A process killed at any moment while it replaces a save leaves a slot that loads.
TEST_F(FZorvSiteSaveTest, KilledWhileSavingLeavesASiteThatLoads)
{
    UZorvSaveGame* Record = MakeRecord("KILLED", 1);
    Record->TerrainBytes.assign(2 << 20, 0x5A); // a few megabytes, so the kill lands mid-write
    TArray<uint8> Bytes;
    ASSERT_TRUE(UGameplayStatics::SaveGameToMemory(Record, Bytes));
    Record->MarkAsGarbage();
    const FString Path = ZorvSaveSlot::SaveFilePath("Killed");
    ASSERT_TRUE(ZorvSaveWriter::ReplaceFile(Path, Bytes));

    for (int32 Round = 0; Round < 6; ++Round)
    {
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0)
        {
            // Only the replace itself runs here: the writer's thread does not exist in a fork.
            for (;;)
            {
                ZorvSaveWriter::ReplaceFile(Path, Bytes);
            }
        }
        ::usleep(useconds_t(20000 + Round * 13000));
        ::kill(Child, SIGKILL);
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        FString Used;
        UZorvSaveGame* Loaded = ZorvSiteList::LoadSiteRecord("Killed", &Used);
        ASSERT_NE(Loaded, nullptr) << "round " << Round;
        EXPECT_EQ(Loaded->SiteName, "KILLED");
        Loaded->MarkAsGarbage();
        EXPECT_EQ(ZorvSiteList::ListSites().size(), 1u);
    }
}
