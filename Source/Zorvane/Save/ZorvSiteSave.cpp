#include "Zorvane/Save/ZorvSiteSave.h"

#include "Engine/Core/PlatformTime.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/Task.h"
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
        Info.Crew.push_back(Player.DisplayName.empty() ? FString("Employee") : Player.DisplayName);
    }
    return Info;
}

bool WriteRecord(UWorld* World, const FZorvSaveSlot& Slot, UZorvSaveGame& Record, bool bQueued, bool bThumbnail, FOnSaved OnSaved,
                 FZorvWriteStats* OutStats)
{
    FZorvWriteStats Stats;
    const double Start = FPlatformTime::Seconds();
    const FString Path = Slot.SaveFilePath();
    TArray<uint8> Bytes;
    // The record says it is sealed, so losing the check at the end is damage, not an old file.
    Record.SealMark = ZorvSaveCheck::RecordSealMark;
    if (!UGameplayStatics::SaveGameToMemory(&Record, Bytes) || Bytes.empty())
    {
        UE_LOG(LogZorvane, Error, "SaveWorld: serialisation failed.");
        return false;
    }
    // The check at the end lets the loader tell a damaged file from a good one.
    ZorvSaveCheck::Seal(Bytes);
    Stats.Bytes = int32(Bytes.size());
    const double Serialised = FPlatformTime::Seconds();
    const FZorvSiteInfo Info = InfoFromRecord(Slot.Name(), Record);
    if (bQueued)
    {
        ZorvSaveWriter::FOnFinished Finished;
        if (OnSaved)
        {
            Finished = [OnSaved](bool bWritten) { AsyncTask(ENamedThreads::GameThread, [OnSaved, bWritten] { OnSaved(bWritten); }); };
        }
        ZorvSaveWriter::QueueWrite(Path, std::move(Bytes), [Slot, Info] { ZorvSiteSummary::WriteSummary(Slot, Info); }, std::move(Finished));
    }
    else
    {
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
    Stats.SerialiseMs = (Serialised - Start) * 1000.0;
    Stats.WriteMs = (Written - Serialised) * 1000.0;
    Stats.ThumbnailMs = (FPlatformTime::Seconds() - Written) * 1000.0;
    if (OutStats)
    {
        *OutStats = Stats;
    }
    return true;
}

FString SaveFailedMessage(FStringView SiteName)
{
    const FString Name = Str::StripControlChars(SiteName);
    return Name.empty() ? FString("The site could not be saved. The last good save is kept.")
                        : Str::Printf("%s could not be saved. The last good save is kept.", Name.c_str());
}
} // namespace ZorvSiteSave
