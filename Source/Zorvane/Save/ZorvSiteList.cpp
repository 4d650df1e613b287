/*
 * Finds the slots that have files in the save folder and turns those files into site infos or save
 * records. Bytes pass through a header test, the end-of-file check, the object loader and a
 * version limit before a record counts as usable. Above that sit the choices between the ".sav"
 * and the ".bak", which also weigh whether the record read back whole. A loaded record belongs to
 * whoever receives it: functions that only need a few values copy or move them out and then mark
 * the record as garbage, while the loading functions hand it on to their caller.
 */
#include "Zorvane/Save/ZorvSiteList.h"
#include "Zorvane/Save/ZorvSiteThumbnail.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/TaggedArchive.h"
#include "Engine/World/GameplayStatics.h"
#include "ZorvTerrain/Public/ZorvTerrainBlob.h"
#include "Zorvane/Save/ZorvSaveCheck.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSaveWriter.h"
#include "Zorvane/Save/ZorvSiteSummary.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>

namespace
{
// The record in the bytes of the save file at Path when this build understands it; null (with
// the reason in OutProblem) otherwise.
UZorvSaveGame* UsableRecordOf(const TArray<uint8>& Bytes, const FString& Path, FString& OutProblem)
{
    UZorvSaveGame* Record = ZorvSiteList::ReadSaveFile(Bytes, Path, &OutProblem);
    if (!Record)
    {
        return nullptr;
    }
    // A newer record loads as an object but may mean things this build cannot interpret, so it is
    // released here and reported like any other unusable file. Equal and older versions pass.
    if (Record->Version > UZorvSaveGame::CurrentVersion)
    {
        OutProblem = Str::Printf("record version %d is from a newer build", Record->Version);
        Record->MarkAsGarbage();
        return nullptr;
    }
    return Record;
}

// Reads one save file into a record this build understands; null (with the reason in
// OutProblem) otherwise.
UZorvSaveGame* ReadUsableRecord(const FString& Path, FString& OutProblem)
{
    TArray<uint8> Bytes;
    // The short problem texts set here and below complete log sentences of the form "file is
    // missing", so they are worded to follow "is".
    if (!FFileManager::Get().FileExists(Path))
    {
        OutProblem = "missing";
        return nullptr;
    }
    if (!FFileManager::Get().LoadFileToArray(Bytes, Path))
    {
        OutProblem = "unreadable";
        return nullptr;
    }
    return UsableRecordOf(Bytes, Path, OutProblem);
}

// Record, read from the slot's file at InOutPath, unless it did not read back whole and the
// previous save does: then that one, and InOutPath names it. An unchecked file of an earlier
// build that has parts this build no longer knows keeps loading when its backup is no better.
UZorvSaveGame* PreferWholeBackup(UZorvSaveGame* Record, const FZorvSaveSlot& Slot, FString& InOutPath, bool bLog)
{
    const FString Backup = Slot.BackupFilePath();
    // Three cases pass straight through: no record at all, which the caller handles, a whole
    // record, and a record that already came from the backup, for which there is nothing further
    // to try.
    if (!Record || Record->bReadBackWhole || InOutPath == Backup)
    {
        return Record;
    }
    FString Problem;
    UZorvSaveGame* Previous = ReadUsableRecord(Backup, Problem);
    // A backup with losses of its own is no gain, so the newer record is kept and the backup's
    // record is released.
    if (!Previous || !Previous->bReadBackWhole)
    {
        if (Previous)
        {
            Previous->MarkAsGarbage();
        }
        return Record;
    }
    if (bLog)
    {
        UE_LOG(LogZorvane, Warning, "Site '%s': %s does not read back whole; loading the previous save %s, which does.", Slot.Name().c_str(),
               FPaths::GetCleanFilename(InOutPath).c_str(), FPaths::GetCleanFilename(Backup).c_str());
    }
    // The first record is given up only once its replacement is in hand. Changing the path matters
    // as much as the returned pointer, because callers take the file name they report from it.
    Record->MarkAsGarbage();
    InOutPath = Backup;
    return Previous;
}
} // namespace

namespace ZorvSiteList
{
UZorvSaveGame* ReadRecordFile(const FString& Path, FString& OutProblem)
{
    return ReadUsableRecord(Path, OutProblem);
}

TArray<FZorvSiteInfo> ListSites()
{
    ZorvSaveWriter::WaitForPendingWrite();
    TArray<FString> Slots;
    for (const FString& Name : FFileManager::Get().FindFiles(ZorvSaveSlot::SaveGamesDir(), "*"))
    {
        // Both suffixes are tried, so a slot left with only its ".bak" is still found. A slot with
        // both files turns up twice, and the search through Slots keeps it to one entry.
        FString Slot = ZorvSaveSlot::SlotOfFileName(Name, ".sav");
        if (Slot.empty())
        {
            Slot = ZorvSaveSlot::SlotOfFileName(Name, ".sav.bak");
        }
        if (!Slot.empty() && ZorvSaveSlot::IsValidSlotName(Slot) && std::find(Slots.begin(), Slots.end(), Slot) == Slots.end())
        {
            Slots.push_back(std::move(Slot));
        }
    }
    TArray<FZorvSiteInfo> Sites;
    for (const FString& Slot : Slots)
    {
        FZorvSiteInfo Info;
        // The save record is loaded only when the summary cannot be read, which spares the listing
        // a full load per site. A slot that fails both ways is left out.
        if (ZorvSiteSummary::ReadSummary(Slot, Info) || ReadInfoFromSave(Slot, Info))
        {
            Sites.push_back(std::move(Info));
        }
    }
    // FindNewestSite takes the front element, so it depends on this descending order.
    std::sort(Sites.begin(), Sites.end(), [](const FZorvSiteInfo& A, const FZorvSiteInfo& B) { return A.LastPlayed > B.LastPlayed; });
    return Sites;
}

bool FindNewestSite(FZorvSiteInfo& OutInfo)
{
    TArray<FZorvSiteInfo> Sites = ListSites();
    if (Sites.empty())
    {
        return false;
    }
    OutInfo = std::move(Sites.front());
    return true;
}

bool ReadSiteInfo(FStringView Slot, FZorvSiteInfo& OutInfo)
{
    ZorvSaveWriter::WaitForPendingWrite();
    const FString Path = ZorvSaveSlot::SaveFilePath(Slot);
    if (Path.empty())
    {
        return false;
    }
    // A summary alone is not enough: without this test, one left behind would present a site that
    // has no save to load.
    if (!FFileManager::Get().FileExists(Path) && !FFileManager::Get().FileExists(ZorvSaveSlot::BackupFilePath(Slot)))
    {
        return false;
    }
    return ZorvSiteSummary::ReadSummary(Slot, OutInfo) || ReadInfoFromSave(Slot, OutInfo);
}

UZorvSaveGame* ReadSaveFile(const TArray<uint8>& Bytes, FStringView Name, FString* OutProblem)
{
    const FString Shown = Name.empty() ? FString("(bytes)") : FString(Name);
    FString Problem;
    // The size test comes first because the four header bytes are indexed directly. From here on a
    // non-empty Problem makes the later stages skip their work, so a file is rejected for one
    // reason and logged once.
    if (Bytes.size() < 8 || Bytes[0] != 'G' || Bytes[1] != 'V' || Bytes[2] != 'A' || Bytes[3] != 'S')
    {
        UE_LOG(LogZorvane, Warning, "Not a save game (%d bytes, no save header): %s", int32(Bytes.size()), Shown.c_str());
        Problem = "not a site save";
    }
    int64 PayloadBytes = 0;
    // Damaged is only a filler when the header was already wrong. The tests below look at Problem
    // as well, so it causes no second warning.
    const EZorvSaveCheck Check = Problem.empty() ? ZorvSaveCheck::Open(Bytes, PayloadBytes) : EZorvSaveCheck::Damaged;
    if (Problem.empty() && Check == EZorvSaveCheck::Damaged)
    {
        UE_LOG(LogZorvane, Warning, "Save file damaged: the check at its end does not match its %d bytes: %s", int32(Bytes.size()), Shown.c_str());
        Problem = "damaged (its check does not match)";
    }
    UZorvSaveGame* Record = nullptr;
    if (Problem.empty())
    {
        int32 Skipped = 0;
        // A sealed file is loaded from its first PayloadBytes bytes, leaving out the check that
        // follows them. An unsealed file is loaded whole and its unreadable parts are counted;
        // Skipped stays 0 for a sealed one.
        UObject* Loaded = Check == EZorvSaveCheck::Sealed
                              ? FTaggedArchive::LoadObject(TArray<uint8>(Bytes.begin(), Bytes.begin() + PayloadBytes), USaveGame::StaticClass())
                              : FTaggedArchive::LoadObject(Bytes, USaveGame::StaticClass(), nullptr, &Skipped);
        Record = Cast<UZorvSaveGame>(Loaded);
        // An object of another class loaded correctly but is no site record, so it has to be
        // released here; the null Record would otherwise lose track of it.
        if (Loaded && !Record)
        {
            Loaded->MarkAsGarbage();
        }
        if (!Record)
        {
            Problem = "not a site save";
        }
        else if (Check == EZorvSaveCheck::Unsealed && Record->SealMark != 0)
        {
            // A non-zero SealMark inside the record shows that the file was written with a check.
            // Without this case, a file that lost its end would pass as an unchecked save of an
            // earlier build.
            UE_LOG(LogZorvane, Warning, "Save file damaged: its record was sealed but the check at its end is missing: %s", Shown.c_str());
            Problem = "damaged (the check at its end is missing)";
            Record->MarkAsGarbage();
            Record = nullptr;
        }
        else if (Skipped > 0)
        {
            // A sealed file is what its writer wrote, and what this build skips of it was written
            // by another build; an unchecked one may have lost those parts to damage.
            UE_LOG(LogZorvane, Warning, "Save file has no check at its end and %d of its parts could not be read back: %s", Skipped, Shown.c_str());
            // This marks the record without rejecting it. PreferWholeBackup reads the flag and
            // swaps in the backup only if that one is whole.
            Record->bReadBackWhole = false;
        }
    }
    if (OutProblem)
    {
        *OutProblem = Problem;
    }
    return Record;
}

UZorvSaveGame* LoadSiteRecord(FStringView Slot, FString* OutFileName)
{
    ZorvSaveWriter::WaitForPendingWrite();
    // A name that Make does not accept gives an empty optional and so a null record, before any
    // path is built from it.
    const TOptional<FZorvSaveSlot> Checked = FZorvSaveSlot::Make(Slot);
    return Checked ? LoadSiteRecord(*Checked, OutFileName) : nullptr;
}

UZorvSaveGame* LoadSiteRecord(const FZorvSaveSlot& Slot, FString* OutFileName)
{
    ZorvSaveWriter::WaitForPendingWrite();
    FString Path = Slot.SaveFilePath();
    FString Problem;
    // PreferWholeBackup may switch Path to the backup, so the file name must be taken from Path
    // after this call. A null record passes through it, leaving Path and Problem describing the
    // failed ".sav" for the messages below.
    if (UZorvSaveGame* Record = PreferWholeBackup(ReadUsableRecord(Path, Problem), Slot, Path, true))
    {
        if (OutFileName)
        {
            *OutFileName = FPaths::GetCleanFilename(Path);
        }
        return Record;
    }
    const FString Backup = Slot.BackupFilePath();
    FString BackupProblem;
    if (UZorvSaveGame* Record = ReadUsableRecord(Backup, BackupProblem))
    {
        UE_LOG(LogZorvane, Warning, "Site '%s': %s is %s; loading the previous save %s instead.", Slot.Name().c_str(),
               FPaths::GetCleanFilename(Path).c_str(), Problem.c_str(), FPaths::GetCleanFilename(Backup).c_str());
        if (OutFileName)
        {
            *OutFileName = FPaths::GetCleanFilename(Backup);
        }
        return Record;
    }
    UE_LOG(LogZorvane, Warning, "Site '%s' cannot be loaded: %s is %s and %s is %s.", Slot.Name().c_str(),
           FPaths::GetCleanFilename(Path).c_str(), Problem.c_str(), FPaths::GetCleanFilename(Backup).c_str(), BackupProblem.c_str());
    return nullptr;
}

bool RecoverSaveFile(const FZorvSaveSlot& Slot, FString* OutFromFile)
{
    ZorvSaveWriter::WaitForPendingWrite();
    FFileManager& Files = FFileManager::Get();
    const FString Path = Slot.SaveFilePath();
    if (OutFromFile)
    {
        // Cleared before the first return, so that an empty name reliably means the ".sav" was
        // already there, or that nothing could be put back.
        OutFromFile->clear();
    }
    if (Files.FileExists(Path))
    {
        return true;
    }
    // A temporary file counts only when it is whole: sealed, with a record this build reads.
    const FString TempPath = Path + ".tmp";
    TArray<uint8> Bytes;
    int64 PayloadBytes = 0;
    FString Problem;
    // The conditions run in order: the file must exist, load, and carry a matching check. An
    // unsealed temporary file is refused even if it might load, since nothing shows that its
    // writing was finished.
    if (Files.FileExists(TempPath) && Files.LoadFileToArray(Bytes, TempPath) &&
        ZorvSaveCheck::Open(Bytes, PayloadBytes) == EZorvSaveCheck::Sealed)
    {
        // The record is read only to prove that this build can use it, and is released at once. If
        // the move then fails, control falls through to the backup.
        if (UZorvSaveGame* Record = UsableRecordOf(Bytes, TempPath, Problem))
        {
            Record->MarkAsGarbage();
            if (Files.Move(Path, TempPath, true))
            {
                UE_LOG(LogZorvane, Warning, "Site '%s': %s was missing; the finished save %s left by an interrupted save is put in its place.",
                       Slot.Name().c_str(), FPaths::GetCleanFilename(Path).c_str(), FPaths::GetCleanFilename(TempPath).c_str());
                if (OutFromFile)
                {
                    *OutFromFile = TempPath;
                }
                return true;
            }
        }
    }
    const FString Backup = Slot.BackupFilePath();
    if (UZorvSaveGame* Record = ReadUsableRecord(Backup, Problem))
    {
        Record->MarkAsGarbage();
        // Copying rather than moving leaves the ".bak" in place, so the slot still has a second
        // file if the restored one is lost.
        if (Files.Copy(Path, Backup, false))
        {
            UE_LOG(LogZorvane, Warning, "Site '%s': %s was missing; it is restored from the previous save %s.", Slot.Name().c_str(),
                   FPaths::GetCleanFilename(Path).c_str(), FPaths::GetCleanFilename(Backup).c_str());
            if (OutFromFile)
            {
                *OutFromFile = Backup;
            }
            return true;
        }
    }
    return false;
}

UZorvSaveGame* LoadWorldRecord(const FZorvSaveSlot& Slot, FString* OutFileName)
{
    ZorvSaveWriter::WaitForPendingWrite();
    const FString Path = Slot.SaveFilePath();
    FString RestoredFrom;
    // Recovery runs before the first read, so a slot without a ".sav" gets the finished temporary
    // file or the backup into place instead of failing as missing.
    if (!RecoverSaveFile(Slot, &RestoredFrom))
    {
        UE_LOG(LogZorvane, Warning, "LoadWorld: no save at %s", Path.c_str());
        return nullptr;
    }
    FString Problem;
    UZorvSaveGame* Record = ReadUsableRecord(Path, Problem);
    // A save put back from the ".bak" is the previous save, and the caller says so as it would
    // had it read the ".bak" itself.
    FString Used = RestoredFrom == Slot.BackupFilePath() ? RestoredFrom : Path;
    if (!Record)
    {
        UE_LOG(LogZorvane, Error, "LoadWorld: %s unreadable or from a newer build; trying backup.", Path.c_str());
        // Used follows the file actually read, because both the log line and the reported file
        // name come from it.
        Used = Slot.BackupFilePath();
        FString BackupProblem;
        Record = ReadUsableRecord(Used, BackupProblem);
        if (!Record)
        {
            UE_LOG(LogZorvane, Error, "LoadWorld: %s unreadable or from a newer build (%s); site '%s' is not loaded.", Used.c_str(),
                   BackupProblem.c_str(), Slot.Name().c_str());
            return nullptr;
        }
    }
    // When the backup was just loaded in place of an unreadable ".sav", Used equals the backup
    // path and this returns the record unchanged. It matters for a ".sav" that loaded with parts
    // skipped.
    Record = PreferWholeBackup(Record, Slot, Used, true);
    if (OutFileName)
    {
        *OutFileName = FPaths::GetCleanFilename(Used);
    }
    return Record;
}

namespace
{
// The first usable record of the slot's ".sav" and ".bak", without log lines of its own.
UZorvSaveGame* FirstUsableRecord(const FZorvSaveSlot& Slot, FString& OutFileName)
{
    ZorvSaveWriter::WaitForPendingWrite();
    // Path is a copy of the list element because PreferWholeBackup may rewrite it. The ".bak" gets
    // its own turn only when the ".sav" gave no record at all.
    for (FString Path : {Slot.SaveFilePath(), Slot.BackupFilePath()})
    {
        FString Problem;
        if (UZorvSaveGame* Record = PreferWholeBackup(ReadUsableRecord(Path, Problem), Slot, Path, false))
        {
            OutFileName = FPaths::GetCleanFilename(Path);
            return Record;
        }
    }
    return nullptr;
}
} // namespace

bool PeekSiteGen(FStringView Slot, int32& OutSeed, int32& OutVersion, int32& OutTraits)
{
    const TOptional<FZorvSaveSlot> Checked = FZorvSaveSlot::Make(Slot);
    return Checked && PeekSiteGen(*Checked, OutSeed, OutVersion, OutTraits);
}

bool PeekSiteGen(const FZorvSaveSlot& Slot, int32& OutSeed, int32& OutVersion, int32& OutTraits)
{
    FString FileName;
    UZorvSaveGame* Record = FirstUsableRecord(Slot, FileName);
    if (!Record)
    {
        return false;
    }
    OutSeed = Record->TerrainSeed;
    // A stored version of 0 is reported as 1. Traits count from version 2 on, so a version 1
    // record with stray trait bits still reports 0.
    OutVersion = std::max(Record->TerrainGenVersion, 1);
    OutTraits = Record->TerrainGenVersion >= 2 ? Record->TerrainTraits : 0;
    // The numbers are copied out above, so the record is no longer needed.
    Record->MarkAsGarbage();
    return true;
}

bool FindKeptTerrain(const FZorvSaveSlot& Slot, int32 Seed, int32 GenVersion, TArray<uint8>& OutBlob, int32& OutChunks, FString& OutFileName)
{
    FString FileName;
    UZorvSaveGame* Record = FirstUsableRecord(Slot, FileName);
    if (!Record)
    {
        return false;
    }
    const int32 Chunks = ZorvTerrain::PeekBlobHeader(Record->TerrainBytes);
    // Ground fits only the terrain it was dug in, so seed and version must both match; versions 0
    // and 1 compare equal. Only the first usable record is asked: if it does not fit, the backup
    // is not tried for a better match.
    const bool bFits = Chunks > 0 && Record->TerrainSeed == Seed && std::max(Record->TerrainGenVersion, 1) == std::max(GenVersion, 1);
    if (bFits)
    {
        // The blob is moved, not copied, which is fine because the record is released just below.
        // The outputs are written only on a fit, so a caller's values survive a false return.
        OutBlob = std::move(Record->TerrainBytes);
        OutChunks = Chunks;
        OutFileName = FileName;
    }
    Record->MarkAsGarbage();
    return bFits;
}

bool ReadInfoFromSave(FStringView Slot, FZorvSiteInfo& OutInfo)
{
    FString FileName;
    UZorvSaveGame* Record = LoadSiteRecord(Slot, &FileName);
    if (!Record)
    {
        return false;
    }
    OutInfo.Slot = FString(Slot);
    // A record without a site name is shown by its slot: slot "pit" becomes "PIT (OLD SAVE)".
    OutInfo.DisplayName = !Record->SiteName.empty() ? Record->SiteName : Str::ToUpper(Slot) + " (OLD SAVE)";
    OutInfo.Day = Record->Day;
    OutInfo.DeepestM = Record->DeepestM;
    OutInfo.BalanceCents = Record->BalanceCents;
    OutInfo.bRelaxed = Record->bRelaxed;
    OutInfo.Seed = Record->TerrainSeed;
    // Gen is at least 1 here, so GroundLine gives a text for such a site even when its seed is 0.
    OutInfo.Gen = std::max(Record->TerrainGenVersion, 1);
    OutInfo.Traits = Record->TerrainTraits;
    OutInfo.bValid = true;
    FDateTime Saved;
    if (FDateTime::ParseIso8601(Record->SavedAtUtc, Saved))
    {
        OutInfo.LastPlayed = Saved;
    }
    else
    {
        // Without a readable saved time, the time stamp of the file that was really loaded is
        // used, be it ".sav" or ".bak"; this is why FileName is asked for above.
        OutInfo.LastPlayed = FFileManager::Get().GetTimeStamp(FPaths::Combine(ZorvSaveSlot::SaveGamesDir(), FileName));
    }
    // OutInfo may come in already filled, and appending to an old crew would inflate the count on
    // the site card.
    OutInfo.Crew.clear();
    for (const FZorvSavedPlayer& Player : Record->Players)
    {
        // A nameless player still gets an entry, so the crew count stays right.
        OutInfo.Crew.push_back(Player.DisplayName.empty() ? FString("Employee") : Player.DisplayName);
    }
    Record->MarkAsGarbage();
    return true;
}

bool DeleteSite(FStringView Slot)
{
    ZorvSaveWriter::WaitForPendingWrite();
    const FString Path = ZorvSaveSlot::SaveFilePath(Slot);
    if (Path.empty())
    {
        return false;
    }
    FFileManager& Files = FFileManager::Get();
    // Existence is noted before deleting, so the result does not depend on what Delete returns for
    // a missing file. A slot holding only a ".bak" returns false, yet its remaining files are
    // still removed.
    const bool bHadSave = Files.FileExists(Path);
    const bool bDeleted = Files.Delete(Path) && bHadSave;
    Files.Delete(ZorvSaveSlot::BackupFilePath(Slot));
    Files.Delete(ZorvSaveSlot::SummaryPath(Slot));
    ZorvSiteThumbnail::DeleteThumbnail(Slot);
    return bDeleted;
}
} // namespace ZorvSiteList
