/*
 * Runs the save writer on real files in a temporary folder, directly and through its queue, and
 * checks what the .sav, .bak and .tmp files hold afterwards. Queued work runs off the game thread
 * and its callbacks refer to the test's local variables, so a test must call WaitForPendingWrite
 * before it reads results or returns. Interrupted saves are imitated by a step hook that stops a
 * replacement, or by planting the files one would leave. Loading the slot then shows which site
 * survived.
 */
#include "Zorvane/Save/ZorvSaveWriter.h"

#include "Zorvane/Save/ZorvSaveCheck.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveTestSupport.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteSummary.h"

#include "Engine/Core/CoreDelegates.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"

#include <atomic>
#include <thread>

#include <unistd.h>

namespace
{
using FZorvSaveWriterTest = FZorvSaveFolderTest;

// Copies the characters without a terminating zero, so the sizes in the log match the text: "first
// save" is 10 bytes.
TArray<uint8> Bytes(FStringView Text)
{
    return TArray<uint8>(Text.begin(), Text.end());
}
} // namespace

TEST_F(FZorvSaveWriterTest, TwoQueuedSavesOfOneSlotLeaveTheSecondInPlaceAndTheFirstAsBackup)
{
    FZorvLogLines Log;
    const FString Path = ZorvSaveSlot::SaveFilePath("Queued");
    // Atomic, so that the callbacks may count from another thread.
    std::atomic<int32> Written{0};
    TArray<uint8> First = Bytes("first save");
    ZorvSaveWriter::QueueWrite(Path, std::move(First), [&Written] { ++Written; });
    EXPECT_TRUE(First.empty()) << "the bytes are moved into the writer, not copied";
    ZorvSaveWriter::QueueWrite(Path, Bytes("second save"), [&Written] { ++Written; });
    // Without this wait the checks below would race with the two writes.
    ZorvSaveWriter::WaitForPendingWrite();

    EXPECT_EQ(Written.load(), 2);
    EXPECT_EQ(ReadText(Path), "second save");
    EXPECT_EQ(ReadText(Path + ".bak"), "first save");
    EXPECT_FALSE(FFileManager::Get().FileExists(Path + ".tmp"));
    const TArray<FString> Lines = Log.Matching("Save file Zorvane_Queued.sav written: ");
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_TRUE(Str::Contains(Lines[0], ": 10 bytes,")) << Lines[0];
    EXPECT_TRUE(Str::Contains(Lines[1], ": 11 bytes,")) << Lines[1];
}

TEST_F(FZorvSaveWriterTest, FirstSaveMakesTheFolderAndLeavesNoBackup)
{
    const FString Path = ZorvSaveSlot::SaveFilePath("Fresh");
    // The fixture sets the path of the saved folder but makes no save folder, so the write has to
    // create it.
    ASSERT_FALSE(FFileManager::Get().DirectoryExists(ZorvSaveSlot::SaveGamesDir()));
    EXPECT_TRUE(ZorvSaveWriter::WriteNow(Path, Bytes("data")));
    EXPECT_EQ(ReadText(Path), "data");
    EXPECT_FALSE(FFileManager::Get().FileExists(Path + ".bak"));
}

TEST_F(FZorvSaveWriterTest, FailedTemporaryWriteLeavesBothFilesAndWritesNoSummary)
{
    FZorvLogLines Log;
    const FString Path = ZorvSaveSlot::SaveFilePath("Stuck");
    // Two good saves come first, so that both a .sav and a .bak exist and can be seen to stay as
    // they were.
    ASSERT_TRUE(ZorvSaveWriter::WriteNow(Path, Bytes("older")));
    ASSERT_TRUE(ZorvSaveWriter::WriteNow(Path, Bytes("old")));
    // A folder where the temporary file should go makes its write fail.
    ASSERT_TRUE(FFileManager::Get().MakeDirectory(Path + ".tmp"));

    std::atomic<bool> bSummaryWritten{false};
    // Stays at -1 if the finish callback never runs, which keeps that case apart from a reported
    // failure, 0.
    std::atomic<int32> Finished{-1};
    FZorvSiteInfo Info;
    Info.Slot = "Stuck";
    // The first callback belongs to a save that reached the disk and is skipped here. The second
    // one runs after a failure too and receives the result.
    ZorvSaveWriter::QueueWrite(
        Path, Bytes("new"), [&] { bSummaryWritten = ZorvSiteSummary::WriteSummary(Info); }, [&](bool bWritten) { Finished = bWritten ? 1 : 0; });
    ZorvSaveWriter::WaitForPendingWrite();

    EXPECT_EQ(ReadText(Path), "old");
    EXPECT_EQ(ReadText(Path + ".bak"), "older");
    EXPECT_FALSE(bSummaryWritten.load());
    EXPECT_FALSE(FFileManager::Get().FileExists(ZorvSaveSlot::SummaryPath("Stuck")));
    EXPECT_EQ(Finished.load(), 0) << "the caller learns that the save did not reach the disk";
    EXPECT_EQ(Log.Matching("SaveWorld: could not write " + Path + ".tmp").size(), 1u);
    EXPECT_EQ(Log.Matching("Save file Zorvane_Stuck.sav NOT written: 3 bytes").size(), 1u);
    // The folder still blocks the temporary file, so a direct write fails in the same way and says
    // so by its return value.
    EXPECT_FALSE(ZorvSaveWriter::WriteNow(Path, Bytes("again")));
}

TEST_F(FZorvSaveWriterTest, WaitingOffTheGameThreadReturnsAtOnceAndWaitingWithNothingQueuedIsFree)
{
    // With an empty queue this has to return and not block.
    ZorvSaveWriter::WaitForPendingWrite();
    ZorvSaveWriter::QueueWrite(ZorvSaveSlot::SaveFilePath("Waited"), Bytes("x"));
    std::thread Other([] { ZorvSaveWriter::WaitForPendingWrite(); });
    // The join shows that the other thread's wait came back, but not that the save is written. The
    // game thread therefore waits again before the file is read.
    Other.join();
    ZorvSaveWriter::WaitForPendingWrite();
    EXPECT_EQ(ReadText(ZorvSaveSlot::SaveFilePath("Waited")), "x");
}

TEST_F(FZorvSaveWriterTest, EmptyOrRelativePathsAreNeverWritten)
{
    FZorvLogLines Log;
    for (const char* Path : {"", "relative.sav"})
    {
        // Neither path is absolute. The refusal has to come before any temporary file is made,
        // which the next check looks for.
        EXPECT_FALSE(ZorvSaveWriter::ReplaceFile(Path, Bytes("x"))) << Path;
        EXPECT_FALSE(FFileManager::Get().FileExists(FString(Path) + ".tmp")) << Path;
    }
    EXPECT_EQ(Log.Matching("SaveWorld: refusing to write a save to").size(), 2u);
}

TEST_F(FZorvSaveWriterTest, TemporariesOfKilledSavesGoWithTheSlotsNextSave)
{
    FFileManager& Files = FFileManager::Get();
    const FString Path = ZorvSaveSlot::SaveFilePath("Killed");
    const FString Folder = FPaths::GetPath(Path);
    Files.MakeDirectory(Folder, true);
    // What saves killed at each step leave behind; a process id past the kernel's limit is dead.
    const FString Dead = FPaths::Combine(Folder, ".Zorvane_Killed.sav.tmp.2147483600.3.tmp");
    // The parent process is running but is not this one, so its id marks a temporary that another
    // live process may own.
    const FString Live = FPaths::Combine(Folder, Str::Printf(".Zorvane_Killed.sav.tmp.%d.0.tmp", int32(::getppid())));
    // It has a dead process id as well, so the slot name in the file name must decide that it
    // stays.
    const FString Other = FPaths::Combine(Folder, ".Zorvane_Other.sav.tmp.2147483600.1.tmp");
    // The ".bak" is made under a temporary name of its own before it is renamed into place.
    const FString DeadBackup = FPaths::Combine(Folder, ".Zorvane_Killed.sav.bak.2147483600.7.tmp");
    // The plain ".tmp" carries no process id. It is the name the next save may use itself, and it
    // must be gone once that save is done.
    for (const FString& Temp : {Dead, Live, Other, DeadBackup, Path + ".tmp"})
    {
        ASSERT_TRUE(Files.SaveArrayToFile(Bytes("half a save"), Temp));
    }

    ASSERT_TRUE(ZorvSaveWriter::WriteNow(Path, Bytes("whole save")));

    EXPECT_EQ(ReadText(Path), "whole save");
    EXPECT_FALSE(Files.FileExists(Dead));
    EXPECT_FALSE(Files.FileExists(DeadBackup));
    EXPECT_FALSE(Files.FileExists(Path + ".tmp"));
    EXPECT_TRUE(Files.FileExists(Live)) << "a temporary of a running process may still be written";
    EXPECT_TRUE(Files.FileExists(Other)) << "another slot's files are that slot's business";
}

TEST_F(FZorvSaveWriterTest, ADamagedSaveIsNeverKeptAsTheBackup)
{
    // The .sav is damaged (its check fails) and the .bak is the last good save: the next save
    // replaces the .sav and leaves the .bak alone. A good or unchecked .sav becomes the .bak.
    const auto Sealed = [](FStringView Text) {
        TArray<uint8> Out = Bytes(Text);
        ZorvSaveCheck::Seal(Out);
        return Out;
    };
    TArray<uint8> Damaged = Sealed("GVAS damaged save");
    // Flips a single bit, so the length stays the same while the check no longer matches the
    // bytes.
    Damaged[6] ^= 0x04;
    struct FCase
    {
        const char* Name;
        TArray<uint8> Save;
        // What the .bak must hold once the new save is in place.
        TArray<uint8> BackupAfter;
    };
    const FCase Cases[] = {
        {"damaged", Damaged, Sealed("GVAS good backup")},
        {"good", Sealed("GVAS good save"), Sealed("GVAS good save")},
        {"unchecked", Bytes("GVAS old save"), Bytes("GVAS old save")},
    };
    const FString Path = ZorvSaveSlot::SaveFilePath("Kept");
    for (const FCase& Case : Cases)
    {
        ASSERT_TRUE(FFileManager::Get().MakeDirectory(ZorvSaveSlot::SaveGamesDir(), true));
        // Both files are written directly, past the writer, so that its own backup step cannot
        // change the starting state. Each case overwrites them, so nothing carries over from the
        // case before.
        ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(Case.Save, Path));
        ASSERT_TRUE(FFileManager::Get().SaveArrayToFile(Sealed("GVAS good backup"), Path + ".bak"));
        // A new collector for each case keeps the damage line of the first case out of the later
        // counts.
        FZorvLogLines Log;
        ASSERT_TRUE(ZorvSaveWriter::ReplaceFile(Path, Sealed("GVAS new save"))) << Case.Name;
        EXPECT_EQ(ReadBytes(Path), Sealed("GVAS new save")) << Case.Name;
        EXPECT_EQ(ReadBytes(Path + ".bak"), Case.BackupAfter) << Case.Name;
        EXPECT_EQ(Log.Matching("is damaged; it is replaced and Zorvane_Kept.sav.bak is kept as the previous save.").size(),
                  Case.Save == Damaged ? 1u : 0u)
            << Case.Name;
    }
}

namespace
{
// A sealed save of a site named Name on Day, as the writer gets it.
TArray<uint8> SealedSite(const FString& Name, int32 Day)
{
    // The time is constant, so equal names and days are expected to give equal bytes. Tests rely
    // on this when they call the function again to get the content a file should have.
    TArray<uint8> Out = MakeSaveBytes(Name, "2026-12-18T12:00:00.000Z", Day);
    ZorvSaveCheck::Seal(Out);
    return Out;
}

// The site a start of play would load from the slot: its name, or "" for none.
FString LoadedSite(const FZorvSaveSlot& Slot)
{
    // Loading may change the folder: when the .sav is missing, it can be put back from a ".tmp" or
    // ".bak". The record may be null, and its name is copied before the record is given up.
    UZorvSaveGame* Record = ZorvSiteList::LoadWorldRecord(Slot);
    const FString Name = Record ? Record->SiteName : FString();
    if (Record)
    {
        Record->MarkAsGarbage();
    }
    return Name;
}

// Stops every ReplaceFile at one step, as a kill there would, while it lives.
struct FStopAt
{
    explicit FStopAt(ZorvSaveWriter::EZorvSaveStep Stop)
    {
        // The hook returns false at the chosen step, which ends the replacement there, and true at
        // the others. Stop is captured by value because the hook outlives this constructor.
        ZorvSaveWriter::SetStepHookForTests([Stop](ZorvSaveWriter::EZorvSaveStep Step) { return Step != Stop; });
    }
    // The hook belongs to the writer as a whole, not to a slot, so leaving it set would cut off
    // the saves that follow.
    ~FStopAt() { ZorvSaveWriter::SetStepHookForTests({}); }
};
} // namespace

TEST_F(FZorvSaveWriterTest, AKillAtAnyStepLeavesTheOldSiteOrTheNewOneInPlace)
{
    using EStep = ZorvSaveWriter::EZorvSaveStep;
    struct FCase
    {
        EStep Stop;
        const char* Loaded;
    };
    // The new site counts from the moment the .sav is replaced. A stop at BackupKept, just before
    // that, still loads OLD.
    const FCase Cases[] = {
        {EStep::Started, "OLD"},
        {EStep::TempWritten, "OLD"},
        {EStep::BackupKept, "OLD"},
        {EStep::Replaced, "NEW"},
    };
    FFileManager& Files = FFileManager::Get();
    const FZorvSaveSlot Slot = TestSlot("Killed");
    const FString Path = Slot.SaveFilePath();
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(int32(Case.Stop));
        // Removes what the previous case left, so that each stop starts from the same two saves.
        Files.DeleteDirectory(ZorvSaveSlot::SaveGamesDir(), true);
        ASSERT_TRUE(ZorvSaveWriter::WriteNow(Path, SealedSite("OLDER", 1)));
        // The second save turns OLDER into the .bak, so the stopped third one meets a slot with
        // both files.
        ASSERT_TRUE(ZorvSaveWriter::WriteNow(Path, SealedSite("OLD", 2)));
        {
            // The inner scope lifts the stop before the slot is loaded and saved again. Otherwise
            // the NEXT save would be stopped as well.
            FStopAt Stop(Case.Stop);
            ZorvSaveWriter::ReplaceFile(Path, SealedSite("NEW", 3));
        }
        // Nothing may ever find the slot without its save file, whoever looks at that instant.
        EXPECT_TRUE(Files.FileExists(Path));
        FZorvLogLines Log;
        // An interrupted save must load without a warning, whichever step it reached.
        EXPECT_EQ(LoadedSite(Slot), Case.Loaded);
        EXPECT_FALSE(Log.AnyWarningOrError());

        // The next whole save after the kill lands, with the site before it as the ".bak".
        ASSERT_TRUE(ZorvSaveWriter::WriteNow(Path, SealedSite("NEXT", 4)));
        EXPECT_EQ(LoadedSite(Slot), "NEXT");
        // The backup is the site that was in place before NEXT: NEW of day 3 after a stop at
        // Replaced, and OLD of day 2 after the earlier stops.
        EXPECT_EQ(ReadBytes(Path + ".bak"), SealedSite(Case.Loaded, Case.Stop == EStep::Replaced ? 3 : 2));
        EXPECT_FALSE(Files.FileExists(Path + ".tmp"));
    }
}

TEST_F(FZorvSaveWriterTest, AMissingSaveFileIsPutBackFromWhatTheSlotStillHolds)
{
    // What a kill between an earlier build's two renames, or a lost file, leaves behind. A
    // finished, sealed ".tmp" is the newest save; a ".bak" this build reads is the one before.
    enum class ETemp
    {
        None,
        // Complete and with a matching check, so it is preferred to the .bak.
        Sealed,
        // Holds the whole record but no check to prove that it was finished, so the .bak is used.
        Unsealed,
        // The first half of a sealed save, which must not be loaded even when there is no .bak.
        Torn,
    };
    struct FCase
    {
        const char* Name;
        ETemp Temp;
        bool bBackup;
        const char* Loaded;
        // Text that must appear in the log exactly once and tells which source was used.
        const char* Line;
    };
    const FCase Cases[] = {
        {"sealed temporary and backup", ETemp::Sealed, true, "NEW", "the finished save Zorvane_Lost.sav.tmp left by an interrupted save"},
        {"sealed temporary alone", ETemp::Sealed, false, "NEW", "the finished save Zorvane_Lost.sav.tmp left by an interrupted save"},
        {"backup alone", ETemp::None, true, "OLD", "it is restored from the previous save Zorvane_Lost.sav.bak"},
        {"unsealed temporary and backup", ETemp::Unsealed, true, "OLD", "it is restored from the previous save Zorvane_Lost.sav.bak"},
        {"torn temporary and backup", ETemp::Torn, true, "OLD", "it is restored from the previous save Zorvane_Lost.sav.bak"},
        {"torn temporary alone", ETemp::Torn, false, "", "LoadWorld: no save at "},
        {"nothing", ETemp::None, false, "", "LoadWorld: no save at "},
    };
    FFileManager& Files = FFileManager::Get();
    const FZorvSaveSlot Slot = TestSlot("Lost");
    const FString Path = Slot.SaveFilePath();
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Files.DeleteDirectory(ZorvSaveSlot::SaveGamesDir(), true);
        ASSERT_TRUE(Files.MakeDirectory(ZorvSaveSlot::SaveGamesDir()));
        if (Case.bBackup)
        {
            ASSERT_TRUE(Files.SaveArrayToFile(SealedSite("OLD", 2), Path + ".bak"));
        }
        TArray<uint8> Temp = SealedSite("NEW", 3);
        if (Case.Temp == ETemp::Unsealed)
        {
            // The same record without the seal, so the missing check is the one difference from
            // the sealed case.
            Temp = MakeSaveBytes("NEW", "2026-12-18T12:00:00.000Z", 3);
        }
        else if (Case.Temp == ETemp::Torn)
        {
            Temp.resize(Temp.size() / 2);
        }
        if (Case.Temp != ETemp::None)
        {
            ASSERT_TRUE(Files.SaveArrayToFile(Temp, Path + ".tmp"));
        }
        FZorvLogLines Log;
        EXPECT_EQ(LoadedSite(Slot), Case.Loaded);
        EXPECT_EQ(Log.Matching(Case.Line).size(), 1u);
        // An empty Loaded means that nothing could be restored. Its first character is then the
        // terminating zero, and no .sav may have appeared.
        EXPECT_EQ(Files.FileExists(Path), *Case.Loaded != '\0') << "a restored save is back in place for every later reader";
        if (*Case.Loaded)
        {
            EXPECT_EQ(Log.Matching("Site 'Lost': Zorvane_Lost.sav was missing; ").size(), 1u) << "a warning says so";
        }
        // The .bak has to be copied and not renamed: with a backup alone, both files exist after
        // the load.
        EXPECT_EQ(Files.FileExists(Path + ".bak"), Case.bBackup) << "the previous save stays where it was";
    }
}

// The bytes of a made write are made on the writer's worker, in queue order with the plain
// writes; bytes that cannot be made are a write that did not reach the disk.
TEST_F(FZorvSaveWriterTest, MadeWritesMakeTheirBytesOnTheWorkerAndAFailedMakeWritesNothing)
{
    FZorvLogLines Log;
    const FString Path = ZorvSaveSlot::SaveFilePath("Made");
    // Becomes 0 when the bytes are made off the game thread and 1 when they are made on it; -1
    // means that the function never ran.
    std::atomic<int32> MadeOnGameThread{-1};
    std::atomic<int32> Written{0};
    // The three writes of this slot run in the order they are queued. "made" pushes "plain" into
    // the .bak, and the failed third one must disturb neither.
    ZorvSaveWriter::QueueWrite(Path, Bytes("plain"));
    ZorvSaveWriter::QueueMadeWrite(
        Path,
        [&MadeOnGameThread](TArray<uint8>& Out) {
            MadeOnGameThread = IsInGameThread() ? 1 : 0;
            Out = Bytes("made");
            return true;
        },
        [&Written] { ++Written; });
    // Stays empty until the finish callback runs, so a missing callback cannot pass for a reported
    // false.
    TOptional<bool> Finished;
    // The bytes are filled in although the function returns false, which shows that the return
    // value decides and not whether Out holds anything.
    ZorvSaveWriter::QueueMadeWrite(
        Path, [](TArray<uint8>& Out) { Out = Bytes("half"); return false; }, [&Written] { ++Written; },
        [&Finished](bool bWritten) { Finished = bWritten; });
    ZorvSaveWriter::WaitForPendingWrite();

    EXPECT_EQ(MadeOnGameThread.load(), 0);
    EXPECT_EQ(ReadText(Path), "made");
    EXPECT_EQ(ReadText(Path + ".bak"), "plain");
    EXPECT_EQ(Written.load(), 1) << "the failed make wrote nothing and skipped its summary";
    ASSERT_TRUE(Finished.has_value());
    EXPECT_FALSE(*Finished);
    EXPECT_EQ(Log.Matching("Save file Zorvane_Made.sav NOT written: ").size(), 1u);
}

// The engine ends the world (and queues the exit save there) after its pre-exit notice: its exit
// notice still finds the save on the disk.
TEST_F(FZorvSaveWriterTest, TheEnginesExitNoticeWaitsForTheLastQueuedSave)
{
    const FString Path = ZorvSaveSlot::SaveFilePath("Exit");
    // Holds the save at its first step for 150000 microseconds, or 0.15 seconds, so that it is
    // still pending when the exit notice goes out. Returning true then lets it go on.
    ZorvSaveWriter::SetStepHookForTests([](ZorvSaveWriter::EZorvSaveStep Step) {
        if (Step == ZorvSaveWriter::EZorvSaveStep::Started)
        {
            ::usleep(150000); // a slow disk
        }
        return true;
    });
    ZorvSaveWriter::QueueWrite(Path, Bytes("exit save"));
    FCoreDelegates::OnExit.Broadcast();
    // Looked up before the explicit wait, which would finish the save anyway and hide an exit
    // notice that did not wait.
    const bool bThere = FFileManager::Get().FileExists(Path);
    ZorvSaveWriter::WaitForPendingWrite();
    // Cleared before the checks, so that later tests do not inherit the delay.
    ZorvSaveWriter::SetStepHookForTests({});
    EXPECT_TRUE(bThere);
    EXPECT_EQ(ReadText(Path), "exit save");
}
