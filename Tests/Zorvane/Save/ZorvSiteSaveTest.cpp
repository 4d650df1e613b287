/*
 * Checks what a site save leaves on disk and what its caller is told: the save file, the summary
 * beside it and the success flag. Records from MakeRecord go through WriteRecord or QueueRecord. A
 * queued write is done by the writer's worker and reports back through the game thread's queue, so
 * Settle has to run before a test looks at the flag or the files. The test that kills a process
 * calls ReplaceFile directly in a forked child, and the damage test hands altered bytes of a
 * written save to ReadSaveFile.
 */
#include "Zorvane/Save/ZorvSiteSave.h"

#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Save/ZorvSaveCheck.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteSummary.h"

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using FZorvSiteSaveTest = FZorvSaveFolderTest;

// The caller marks the record as garbage when done with it, unless it was handed to QueueRecord,
// which lets it go itself.
UZorvSaveGame* MakeRecord(const FString& Name, int32 Day)
{
    UZorvSaveGame* Record = NewObject<UZorvSaveGame>();
    Record->SiteName = Name;
    // The current time goes into the file, so two records made one after the other need not give
    // equal bytes. A test that compares files has to set a fixed time.
    Record->SavedAtUtc = FDateTime::UtcNow().ToIso8601();
    Record->Day = Day;
    // The second player is left unnamed, and the summary then lists that one as "Employee".
    Record->Players.resize(2);
    Record->Players[0].DisplayName = "Ana";
    return Record;
}

// Waits for the writer and runs what it handed back to the game thread.
void Settle()
{
    // The wait comes first because the writer queues its result for the game thread when it is
    // done. Run the other way round, the queue could still be empty and the callback would not
    // have been called.
    ZorvSaveWriter::WaitForPendingWrite();
    RunPendingGameThreadTasks();
}
} // namespace

TEST_F(FZorvSiteSaveTest, QueuedSaveWritesFileThenSummaryAndReportsSuccess)
{
    UZorvSaveGame* Record = MakeRecord("SITE 7 \xC2\xB7 DEEPDALE", 3);
    // Unset until the callback runs, which tells a callback that never came from one that reported
    // a failure.
    TOptional<bool> Saved;
    ZorvSiteSave::FZorvWriteStats Written;
    ASSERT_TRUE(ZorvSiteSave::WriteRecord(nullptr, TestSlot("Good"), *Record, true, true, [&Saved](bool bSaved) { Saved = bSaved; }, &Written));
    Settle();
    ASSERT_TRUE(Saved.has_value());
    EXPECT_TRUE(*Saved);
    // The reported size is that of the whole file on disk, with the check at its end.
    EXPECT_EQ(int64(Written.Bytes), FFileManager::Get().FileSize(ZorvSaveSlot::SaveFilePath("Good")));
    FZorvSiteInfo Info;
    ASSERT_TRUE(ZorvSiteSummary::ReadSummary("Good", Info));
    // The two escaped bytes are a middle dot in UTF-8, so a name outside ASCII has to come through
    // the summary unchanged.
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
    // A folder standing where the writer puts its temporary file makes the replace fail before the
    // old save is touched.
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveFilePath("Bad") + ".tmp"));

    UZorvSaveGame* New = MakeRecord("NEW", 2);
    TOptional<bool> Saved;
    // True here means that the write was queued. Its failure comes later, through the callback.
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
    // Serialised once before the first fork, so the child has nothing to do but replace the file.
    ASSERT_TRUE(UGameplayStatics::SaveGameToMemory(Record, Bytes));
    Record->MarkAsGarbage();
    const FString Path = ZorvSaveSlot::SaveFilePath("Killed");
    // A whole save is in place before the first kill, so each round replaces a good file and there
    // is always one to fall back on.
    ASSERT_TRUE(ZorvSaveWriter::ReplaceFile(Path, Bytes));

    // The rounds kill after 20, 33, 46, 59, 72 and 85 ms, so the kill falls at different points of
    // the replacing.
    for (int32 Round = 0; Round < 6; ++Round)
    {
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        // The child never leaves this loop, so it cannot run the checks below a second time. The
        // kill is what ends it.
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
        // The child is reaped before the slot is read, so no write is still going on during the
        // load.
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        FString Used;
        UZorvSaveGame* Loaded = ZorvSiteList::LoadSiteRecord("Killed", &Used);
        ASSERT_NE(Loaded, nullptr) << "round " << Round;
        EXPECT_EQ(Loaded->SiteName, "KILLED");
        Loaded->MarkAsGarbage();
        // Whatever the kill left beside the save must not be listed as a second site.
        EXPECT_EQ(ZorvSiteList::ListSites().size(), 1u);
    }
}

// A written save whose check at the end is lost or broken is damage, not a file of an earlier
// build: one more flipped bit must not load a wrong balance (the written site has $267.24; bit
// 20 of it flipped reads $10,753.00).
TEST_F(FZorvSiteSaveTest, ASealedSaveWithoutItsCheckIsDamagedNotAnEarlierBuildsFile)
{
    UZorvSaveGame* Record = MakeRecord("SEALED", 5);
    Record->BalanceCents = 26724;
    ASSERT_TRUE(ZorvSiteSave::WriteRecord(nullptr, TestSlot("Sealed"), *Record, false, false));
    Record->MarkAsGarbage();
    const TArray<uint8> Written = ReadBytes(ZorvSaveSlot::SaveFilePath("Sealed"));
    // Cut subtracts the footer from an unsigned size, which would wrap round on a shorter file.
    ASSERT_GT(Written.size(), size_t(ZorvSaveCheck::FooterBytes));
    const TArray<uint8> Record8 = {0x64, 0x68, 0, 0, 0, 0, 0, 0}; // 26724, little-endian
    const FString Name = "BalanceCents";
    // The search for the value starts at the member's name, so that the same eight bytes earlier
    // in the file are not taken for the balance. If either search fails, BalanceAt equals the
    // file's size and the assertion below stops the test.
    const auto NameAt = std::search(Written.begin(), Written.end(), Name.begin(), Name.end());
    const size_t BalanceAt = size_t(std::search(NameAt, Written.end(), Record8.begin(), Record8.end()) - Written.begin());
    ASSERT_LT(BalanceAt, Written.size());

    const auto Cut = [](TArray<uint8> Bytes) {
        Bytes.resize(Bytes.size() - ZorvSaveCheck::FooterBytes);
        return Bytes;
    };
    TArray<uint8> TagFlipped = Written;
    TagFlipped.back() ^= 0x01;
    TArray<uint8> CutAndFlipped = Cut(Written);
    // Bit 20 is bit 4 (0x10) of byte 2. It adds 1,048,576 to 26,724, which makes 1,075,300 cents.
    CutAndFlipped[BalanceAt + 2] ^= 0x10;
    struct FCase
    {
        const char* Name;
        TArray<uint8> Bytes;
        int64 Balance; // -1: refused as damaged
    };
    const FCase Cases[] = {
        {"as written", Written, 26724},
        {"footer lost", Cut(Written), -1},
        {"tag damaged", TagFlipped, -1},
        {"footer lost and one bit flipped", CutAndFlipped, -1},
        // Files of earlier builds had neither the check nor the mark in the record.
        {"earlier build", MakeSaveBytes("OLD"), 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Made anew for each case, so the count below is of this case's lines alone.
        FZorvLogLines Log;
        FString Problem;
        UZorvSaveGame* Loaded = ZorvSiteList::ReadSaveFile(Case.Bytes, "Zorvane_Sealed.sav", &Problem);
        EXPECT_EQ(Loaded ? Loaded->BalanceCents : -1, Case.Balance);
        if (Loaded)
        {
            Loaded->MarkAsGarbage();
        }
        const size_t Damaged = Log.Matching("Save file damaged: its record was sealed but the check at its end is missing").size();
        EXPECT_EQ(Damaged, Case.Balance < 0 ? 1u : 0u);
        EXPECT_EQ(Problem, Case.Balance < 0 ? "damaged (the check at its end is missing)" : "");
    }
}

// A queued record is handed over: its finishing steps and its serialisation run on the writer's
// worker, the file is the one an immediate write of the same record makes, and the record is let
// go on the game thread afterwards.
TEST_F(FZorvSiteSaveTest, AQueuedRecordIsFinishedAndSerialisedOnTheWorkerIntoTheSameFile)
{
    // -1 until the finish step has run, then 1 for the game thread or 0 for another. It is atomic
    // because the worker writes it and the test reads it.
    std::atomic<int32> FinishedOnGameThread{-1};
    const auto Make = [&FinishedOnGameThread] {
        UZorvSaveGame* Record = MakeRecord("SITE 9 \xC2\xB7 COLD SPRING", 4);
        // Replaces the current time, since the two files are compared byte for byte.
        Record->SavedAtUtc = "2026-12-27T23:00:00.000Z";
        Record->AddFinishStep([&FinishedOnGameThread](UZorvSaveGame& Finished) {
            FinishedOnGameThread = IsInGameThread() ? 1 : 0;
            Finished.DepthSurvey = {'Z', 'V', 'S', '1'};
        });
        return Record;
    };
    UZorvSaveGame* Now = Make();
    ASSERT_TRUE(ZorvSiteSave::WriteRecord(nullptr, TestSlot("Now"), *Now, false, false));
    EXPECT_EQ(FinishedOnGameThread.load(), 1);
    Now->MarkAsGarbage();

    UZorvSaveGame* Handed = Make();
    // A weak pointer does not keep the record alive, so it can show that the record was let go.
    // Handed itself is not used after the call below.
    TWeakObjectPtr<UZorvSaveGame> Watch(Handed);
    TOptional<bool> Saved;
    int32 SerialisedBytes = 0;
    // Both callbacks write to locals of this test, so Settle must have run before the test
    // returns.
    ZorvSiteSave::QueueRecord(nullptr, TestSlot("Later"), Handed, false, [&Saved](bool bSaved) { Saved = bSaved; },
                              [&SerialisedBytes](const ZorvSiteSave::FZorvWriteStats& Made) { SerialisedBytes = Made.Bytes; });
    Settle();
    EXPECT_EQ(FinishedOnGameThread.load(), 0);
    ASSERT_TRUE(Saved.has_value());
    EXPECT_TRUE(*Saved);
    const TArray<uint8> Written = ReadBytes(ZorvSaveSlot::SaveFilePath("Later"));
    // Neither the slot's name nor the thread that serialises may show in the bytes.
    EXPECT_EQ(Written, ReadBytes(ZorvSaveSlot::SaveFilePath("Now")));
    EXPECT_EQ(SerialisedBytes, int32(Written.size()));
    FZorvSiteInfo Info;
    ASSERT_TRUE(ZorvSiteSummary::ReadSummary("Later", Info));
    EXPECT_EQ(Info.Day, 4);
    EXPECT_FALSE(Watch.Get()) << "the handed-over record is let go once it is serialised";
}
