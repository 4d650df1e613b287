/*
 * Turns a gathered save record into sealed bytes on disk, with a summary beside them.
 * SerialiseRecord is the shared core: WriteRecord runs it at once on the calling thread,
 * QueueRecord wraps it in a function for the writer's worker. In both cases the summary is copied
 * out of the record beforehand and handed on by value, to be written after the file. Results come
 * back through Finisher for queued writes and by a direct call for immediate ones.
 */
#include "Zorvane/Save/ZorvSiteSave.h"

#include "Engine/Core/PlatformTime.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/Task.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/GameplayStatics.h"
#include "Zorvane/Save/ZorvSaveCheck.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteSummary.h"
#include "Zorvane/Save/ZorvSiteThumbnail.h"
#include "Zorvane/ZorvLog.h"

namespace ZorvSiteSave
{
// Copies everything it needs, so the result stays valid after the record is released; QueueRecord
// depends on that. The time played is the caller's NowUtc, not a time read from the record.
FZorvSiteInfo InfoFromRecord(const FString& Slot, const UZorvSaveGame& Record, FDateTime NowUtc)
{
    FZorvSiteInfo Info;
    Info.Slot = Slot;
    Info.DisplayName = Record.SiteName;
    Info.Day = Record.Day;
    Info.DeepestM = Record.DeepestM;
    Info.BalanceCents = Record.BalanceCents;
    Info.bRelaxed = Record.bRelaxed;
    Info.Seed = Record.TerrainSeed;
    Info.Gen = Record.TerrainGenVersion;
    Info.Traits = Record.TerrainTraits;
    Info.LastPlayed = NowUtc;
    for (const FZorvSavedPlayer& Player : Record.Players)
    {
        // Each player adds one entry, named or not, so the length of the crew list equals the
        // number of saved players.
        Info.Crew.push_back(Player.DisplayName.empty() ? FString("Employee") : Player.DisplayName);
    }
    return Info;
}

namespace
{
// The record's finishing steps, its serialisation and the check at the end that lets the loader
// tell a damaged file from a good one. Any thread, for a record no one else touches.
bool SerialiseRecord(UZorvSaveGame& Record, TArray<uint8>& OutBytes)
{
    // Has to run before the serialisation: packing that was put off while gathering is done here,
    // and bytes made earlier would lack it.
    Record.RunFinishSteps();
    // The record says it is sealed, so losing the check at the end is damage, not an old file.
    Record.SealMark = ZorvSaveCheck::RecordSealMark;
    // An empty result counts as a failure even if the call reported success, so an empty file
    // never replaces a good save.
    if (!UGameplayStatics::SaveGameToMemory(&Record, OutBytes) || OutBytes.empty())
    {
        UE_LOG(LogZorvane, Error, "SaveWorld: serialisation failed.");
        return false;
    }
    // Sealing comes last because the check covers the finished bytes; SealMark, by contrast, is
    // part of the record and must be set before serialising.
    ZorvSaveCheck::Seal(OutBytes);
    return true;
}

// A queued save's result reaches the game thread at its next pump of game-thread tasks.
ZorvSaveWriter::FOnFinished Finisher(FOnSaved OnSaved, FOnWrittenOnWorker OnWorker)
{
    // With nobody listening an empty function is returned, so no game-thread task is queued for
    // nothing.
    if (!OnSaved && !OnWorker)
    {
        return {};
    }
    // Both callbacks are captured by value, since the caller has long returned when the write
    // finishes.
    return [OnSaved, OnWorker](bool bWritten) {
        if (OnWorker)
        {
            OnWorker(bWritten);
        }
        if (OnSaved)
        {
            // The worker's callback has already returned when this task is queued, which gives the
            // order OnWorker first, OnSaved second.
            AsyncTask(ENamedThreads::GameThread, [OnSaved, bWritten] { OnSaved(bWritten); });
        }
    };
}
} // namespace

bool WriteRecord(UWorld* World, const FZorvSaveSlot& Slot, UZorvSaveGame& Record, bool bQueued, bool bThumbnail, FOnSaved OnSaved,
                 FZorvWriteStats* OutStats)
{
    FZorvWriteStats Stats;
    const double Start = FPlatformTime::Seconds();
    const FString Path = Slot.SaveFilePath();
    TArray<uint8> Bytes;
    // On this path OnSaved is not called and OutStats is left untouched; the return value is the
    // only report.
    if (!SerialiseRecord(Record, Bytes))
    {
        return false;
    }
    // Read now, because a queued write moves the bytes away below.
    Stats.Bytes = int32(Bytes.size());
    const double Serialised = FPlatformTime::Seconds();
    const FZorvSiteInfo Info = InfoFromRecord(Slot.Name(), Record);
    if (bQueued)
    {
        ZorvSaveWriter::QueueWrite(Path, std::move(Bytes), [Slot, Info] { ZorvSiteSummary::WriteSummary(Slot, Info); },
                                   Finisher(std::move(OnSaved), {}));
    }
    else
    {
        // A failed immediate write leaves before the summary and the thumbnail, so neither
        // describes a save that is not there.
        if (!ZorvSaveWriter::WriteNow(Path, Bytes))
        {
            return false;
        }
        ZorvSiteSummary::WriteSummary(Slot, Info);
        if (OnSaved)
        {
            OnSaved(true);
        }
    }
    const double Written = FPlatformTime::Seconds();
    if (bThumbnail)
    {
        ZorvSiteThumbnail::CaptureThumbnail(World, Slot);
    }
    // Seconds to milliseconds: a start at 10.000 and an end at 10.012 give 12 ms. For a queued
    // write WriteMs covers only making the summary record and queueing, not the disk.
    Stats.SerialiseMs = (Serialised - Start) * 1000.0;
    Stats.WriteMs = (Written - Serialised) * 1000.0;
    Stats.ThumbnailMs = (FPlatformTime::Seconds() - Written) * 1000.0;
    if (OutStats)
    {
        *OutStats = Stats;
    }
    return true;
}

void QueueRecord(UWorld* World, const FZorvSaveSlot& Slot, UZorvSaveGame* Record, bool bThumbnail, FOnSaved OnSaved, FOnSerialised OnSerialised,
                 FOnWrittenOnWorker OnWorker, FZorvWriteStats* OutStats)
{
    FZorvWriteStats Stats;
    const double Start = FPlatformTime::Seconds();
    // Must be taken before the write is queued, because from then on the worker may be changing
    // the record.
    const FZorvSiteInfo Info = InfoFromRecord(Slot.Name(), *Record);
    // The record goes back to the game thread to be let go: engine objects are freed only there.
    TWeakObjectPtr<UZorvSaveGame> Held(Record);
    // The worker uses the plain pointer while it serialises; the weak one is for the later
    // game-thread task, which finds null if the object is already gone.
    auto Make = [Record, Held, OnSerialised](TArray<uint8>& OutBytes) {
        const double Began = FPlatformTime::Seconds();
        const bool bMade = SerialiseRecord(*Record, OutBytes);
        const double Ended = FPlatformTime::Seconds();
        // Posted after a failed serialisation too, so the record is let go either way. Nothing
        // after this point may touch Record.
        AsyncTask(ENamedThreads::GameThread, [Held] {
            if (UZorvSaveGame* Done = Held.Get())
            {
                Done->MarkAsGarbage();
            }
        });
        // A failure is not reported here; it reaches the listeners as a write that did not
        // succeed.
        if (bMade && OnSerialised)
        {
            FZorvWriteStats Made;
            Made.Bytes = int32(OutBytes.size());
            Made.SerialiseMs = (Ended - Began) * 1000.0;
            OnSerialised(Made);
        }
        return bMade;
    };
    ZorvSaveWriter::QueueMadeWrite(Slot.SaveFilePath(), std::move(Make), [Slot, Info] { ZorvSiteSummary::WriteSummary(Slot, Info); },
                                   Finisher(std::move(OnSaved), std::move(OnWorker)));
    const double Queued = FPlatformTime::Seconds();
    if (bThumbnail)
    {
        ZorvSiteThumbnail::CaptureThumbnail(World, Slot);
    }
    // Time spent on the game thread only, so Bytes and SerialiseMs stay 0 in OutStats; the worker
    // reports those through OnSerialised.
    Stats.WriteMs = (Queued - Start) * 1000.0;
    Stats.ThumbnailMs = (FPlatformTime::Seconds() - Queued) * 1000.0;
    if (OutStats)
    {
        *OutStats = Stats;
    }
}

FString SaveFailedMessage(FStringView SiteName)
{
    // Stripped before the test for emptiness, so a name made up of control characters alone gets
    // the general sentence.
    const FString Name = Str::StripControlChars(SiteName);
    return Name.empty() ? FString("The site could not be saved. The last good save is kept.")
                        : Str::Printf("%s could not be saved. The last good save is kept.", Name.c_str());
}
} // namespace ZorvSiteSave
