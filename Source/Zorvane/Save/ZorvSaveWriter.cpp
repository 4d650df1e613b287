#include "Zorvane/Save/ZorvSaveWriter.h"

#include "Engine/Core/CoreDelegates.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/GameThreadQueue.h"
#include "Engine/Core/Tasks/Pipe.h"
#include "Zorvane/Save/ZorvSaveCheck.h"
#include "Zorvane/ZorvLog.h"

#include <cstdlib>

namespace
{
// The most recently queued write. Game thread only, so it needs no lock; a later write
// replaces it, which is enough because the pipe runs writes in order.
FTask GPendingWrite;
bool GExitHookRegistered = false;

FPipe& WriterPipe()
{
    static FPipe Pipe("ZorvSaveWriter");
    return Pipe;
}

// An orderly exit blocks until the last queued save is on the disk. The engine ends the world
// (where the exit save can be queued) after its pre-exit notice, so the wait runs at the exit
// notice too, while the engine's services still exist.
void RegisterExitWait()
{
    if (!GExitHookRegistered)
    {
        GExitHookRegistered = true;
        FCoreDelegates::OnPreExit.AddStatic(&ZorvSaveWriter::WaitForPendingWrite);
        FCoreDelegates::OnExit.AddStatic(&ZorvSaveWriter::WaitForPendingWrite);
    }
}
} // namespace

namespace ZorvSaveWriter
{
void QueueWrite(const FString& Path, TArray<uint8>&& Bytes, FOnWritten OnWritten, FOnFinished OnFinished)
{
    // The task body must be copyable; a shared holder keeps the moved bytes without a copy.
    auto Held = std::make_shared<TArray<uint8>>(std::move(Bytes));
    Bytes.clear();
    QueueMadeWrite(
        Path,
        [Held](TArray<uint8>& OutBytes) {
            OutBytes.swap(*Held);
            return true;
        },
        std::move(OnWritten), std::move(OnFinished));
}

void QueueMadeWrite(const FString& Path, FMakeBytes MakeBytes, FOnWritten OnWritten, FOnFinished OnFinished)
{
    if (!IsInGameThread())
    {
        UE_LOG(LogZorvane, Error, "ZorvSaveWriter::QueueWrite called off the game thread for %s.", Path.c_str());
        FLog::Flush();
        std::abort();
    }
    RegisterExitWait();
    const double QueuedAt = FPlatformTime::Seconds();
    struct FWrite
    {
        FString Path;
        FMakeBytes MakeBytes;
        FOnWritten OnWritten;
        FOnFinished OnFinished;
        double QueuedAt = 0.0;
    };
    auto Write = std::make_shared<FWrite>(FWrite{Path, std::move(MakeBytes), std::move(OnWritten), std::move(OnFinished), QueuedAt});
    GPendingWrite = WriterPipe().Launch("ZorvSaveWrite", [Write] {
        const double Start = FPlatformTime::Seconds();
        TArray<uint8> Bytes;
        const bool bMade = Write->MakeBytes && Write->MakeBytes(Bytes);
        // What made the bytes is done with; its holdings go here, on the worker.
        Write->MakeBytes = nullptr;
        const bool bWritten = bMade && ReplaceFile(Write->Path, Bytes);
        if (bWritten && Write->OnWritten)
        {
            Write->OnWritten();
        }
        if (Write->OnFinished)
        {
            Write->OnFinished(bWritten);
        }
        const double End = FPlatformTime::Seconds();
        UE_LOG(LogZorvane, Log, "Save file %s %s: %d bytes, %.1f ms on a worker (%.1f ms after it was queued)",
               FPaths::GetCleanFilename(Write->Path).c_str(), bWritten ? "written" : "NOT written", int32(Bytes.size()), (End - Start) * 1000.0,
               (End - Write->QueuedAt) * 1000.0);
    });
}

void QueueTask(TFunction<void()> Work)
{
    if (!IsInGameThread())
    {
        UE_LOG(LogZorvane, Error, "ZorvSaveWriter::QueueTask called off the game thread.");
        FLog::Flush();
        std::abort();
    }
    RegisterExitWait();
    GPendingWrite = WriterPipe().Launch("ZorvSaveTask", [Work = std::move(Work)] { Work(); });
}

void WaitForPendingWrite()
{
    if (!IsInGameThread() || !GPendingWrite.IsValid())
    {
        return;
    }
    GPendingWrite.Wait();
    GPendingWrite = FTask();
}

bool WriteNow(const FString& Path, const TArray<uint8>& Bytes)
{
    WaitForPendingWrite();
    return ReplaceFile(Path, Bytes);
}

namespace
{
ZorvSaveWriter::FStepHook GStepHook;

bool PassStep(ZorvSaveWriter::EZorvSaveStep Step)
{
    return !GStepHook || GStepHook(Step);
}
} // namespace

// A save killed part-way leaves its temporaries beside the slot (the size of a save each), and
// nothing else would ever remove them: the next write of that file clears them.
void RemoveStaleTemporaries(const FString& Path)
{
    for (const FString& Stale : FFileManager::Get().RemoveStaleTemporaries(Path))
    {
        UE_LOG(LogZorvane, Log, "SaveWorld: removed %s, left by a save that never finished.", Str::StripControlChars(Stale).c_str());
    }
}

void SetStepHookForTests(FStepHook Hook)
{
    GStepHook = std::move(Hook);
}

bool ReplaceFile(const FString& Path, const TArray<uint8>& Bytes)
{
    // A refused slot name gives an empty path; a relative one would land wherever the process
    // happens to run. Neither is a save file.
    if (Path.empty() || FPaths::IsRelative(Path))
    {
        UE_LOG(LogZorvane, Error, "SaveWorld: refusing to write a save to \"%s\" (not a full path).", Str::StripControlChars(Path).c_str());
        return false;
    }
    FFileManager& Files = FFileManager::Get();
    const FString TempPath = Path + ".tmp";
    const FString BackupPath = Path + ".bak";
    Files.MakeDirectory(FPaths::GetPath(Path), true);
    Files.Delete(TempPath);
    RemoveStaleTemporaries(TempPath);
    RemoveStaleTemporaries(BackupPath);
    if (!PassStep(EZorvSaveStep::Started))
    {
        return false;
    }
    // The file manager writes atomically and flushes to the disk before its rename, so the
    // temporary file is complete on the disk before it can replace the save.
    if (!Files.SaveArrayToFile(Bytes, TempPath))
    {
        UE_LOG(LogZorvane, Error, "SaveWorld: could not write %s", TempPath.c_str());
        return false;
    }
    if (!PassStep(EZorvSaveStep::TempWritten))
    {
        return false;
    }
    if (Files.FileExists(Path))
    {
        // The old file is never moved away: the ".bak" becomes a second name of it, and the
        // rename below swaps the new file in, so a crash between any two steps still finds a
        // save at Path. A save that fails its own check is no backup: the one before it stays.
        TArray<uint8> Old;
        int64 PayloadBytes = 0;
        if (Files.LoadFileToArray(Old, Path) && ZorvSaveCheck::Open(Old, PayloadBytes) == EZorvSaveCheck::Damaged)
        {
            UE_LOG(LogZorvane, Warning, "SaveWorld: %s is damaged; it is replaced and %s is kept as the previous save.",
                   FPaths::GetCleanFilename(Path).c_str(), FPaths::GetCleanFilename(BackupPath).c_str());
        }
        else if (!Files.Link(BackupPath, Path, true))
        {
            UE_LOG(LogZorvane, Warning, "SaveWorld: could not keep %s as %s; the older %s stays.", FPaths::GetCleanFilename(Path).c_str(),
                   FPaths::GetCleanFilename(BackupPath).c_str(), FPaths::GetCleanFilename(BackupPath).c_str());
        }
    }
    if (!PassStep(EZorvSaveStep::BackupKept))
    {
        return false;
    }
    if (!Files.Move(Path, TempPath, true))
    {
        UE_LOG(LogZorvane, Error, "SaveWorld: could not move %s into place", TempPath.c_str());
        return false;
    }
    PassStep(EZorvSaveStep::Replaced);
    return true;
}
} // namespace ZorvSaveWriter
