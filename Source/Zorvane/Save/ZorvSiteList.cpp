#include "Zorvane/Save/ZorvSiteList.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/GameplayStatics.h"
#include "ZorvTerrain/Public/ZorvTerrainBlob.h"
#include "Zorvane/Core/ZorvaneModule.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveWriter.h"

#include <algorithm>
#include <bit>
#include <cwctype>

namespace
{
constexpr const char* SlotPrefix = "Zorvane_";
constexpr size_t MaxSlotBytes = 128;
constexpr const char* MiddleDot = "\xC2\xB7";

FString SlotPath(FStringView Slot, const char* Suffix)
{
    FString Reason;
    if (!ZorvSiteList::CheckSlotName(Slot, Reason))
    {
        UE_LOG(LogZorvane, Warning, "%s", ZorvSiteList::RefusedSlotMessage(Slot, Reason).c_str());
        return FString();
    }
    return FPaths::Combine(ZorvSiteList::SaveGamesDir(), FString(SlotPrefix) + FString(Slot) + Suffix);
}

// The slot of a file name "Zorvane_<slot><Suffix>" (prefix compared without regard to case);
// empty when the name does not have that form.
FString SlotOfFileName(const FString& FileName, FStringView Suffix)
{
    if (FileName.size() <= Suffix.size() || !Str::EndsWith(FileName, Suffix, ESearchCase::IgnoreCase))
    {
        return FString();
    }
    const FStringView Stem = FStringView(FileName).substr(0, FileName.size() - Suffix.size());
    if (!Str::StartsWith(Stem, SlotPrefix, ESearchCase::IgnoreCase))
    {
        return FString();
    }
    return FString(Stem.substr(std::char_traits<char>::length(SlotPrefix)));
}

// Reads one save file into a record this build understands; null (with the reason in
// OutProblem) otherwise.
UZorvSaveGame* ReadUsableRecord(const FString& Path, FString& OutProblem)
{
    TArray<uint8> Bytes;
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
    UZorvSaveGame* Record = ZorvSiteList::ReadSaveFile(Bytes, Path);
    if (!Record)
    {
        OutProblem = "not a site save";
        return nullptr;
    }
    if (Record->Version > UZorvSaveGame::CurrentVersion)
    {
        OutProblem = Str::Printf("record version %d is from a newer build", Record->Version);
        Record->MarkAsGarbage();
        return nullptr;
    }
    return Record;
}

// Appends one code point as UTF-8.
void AppendUtf8(FString& Out, char32_t C)
{
    if (C < 0x80)
    {
        Out += char(C);
    }
    else if (C < 0x800)
    {
        Out += char(0xC0 | (C >> 6));
        Out += char(0x80 | (C & 0x3F));
    }
    else if (C < 0x10000)
    {
        Out += char(0xE0 | (C >> 12));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    }
    else
    {
        Out += char(0xF0 | (C >> 18));
        Out += char(0x80 | ((C >> 12) & 0x3F));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    }
}

// Decodes the code point at Text[Index] and advances Index; invalid bytes give U+FFFD.
char32_t NextCodePoint(FStringView Text, size_t& Index)
{
    const uint8 Lead = uint8(Text[Index++]);
    if (Lead < 0x80)
    {
        return Lead;
    }
    int32 Extra = 0;
    char32_t C = 0;
    if ((Lead & 0xE0) == 0xC0)
    {
        Extra = 1;
        C = Lead & 0x1F;
    }
    else if ((Lead & 0xF0) == 0xE0)
    {
        Extra = 2;
        C = Lead & 0x0F;
    }
    else if ((Lead & 0xF8) == 0xF0)
    {
        Extra = 3;
        C = Lead & 0x07;
    }
    else
    {
        return 0xFFFD;
    }
    for (int32 I = 0; I < Extra; ++I)
    {
        if (Index >= Text.size() || (uint8(Text[Index]) & 0xC0) != 0x80)
        {
            return 0xFFFD;
        }
        C = (C << 6) | (uint8(Text[Index++]) & 0x3F);
    }
    return C;
}
} // namespace

namespace ZorvSiteList
{
bool CheckSlotName(FStringView Slot, FString& OutReason)
{
    if (Slot.empty())
    {
        OutReason = "it is empty";
        return false;
    }
    if (Slot.size() > MaxSlotBytes)
    {
        OutReason = Str::Printf("it is longer than %d bytes", int32(MaxSlotBytes));
        return false;
    }
    for (char C : Slot)
    {
        if (C == '/' || C == '\\')
        {
            OutReason = "it contains a path separator";
            return false;
        }
        if (C == '?' || C == '=')
        {
            OutReason = Str::Printf("it contains '%c'", C);
            return false;
        }
        if (uint8(C) < 0x20 || C == 0x7F)
        {
            OutReason = "it contains a control character";
            return false;
        }
    }
    if (Slot.find("..") != FStringView::npos)
    {
        OutReason = "it contains \"..\"";
        return false;
    }
    return true;
}

bool IsValidSlotName(FStringView Slot)
{
    FString Reason;
    return CheckSlotName(Slot, Reason);
}

FString RefusedSlotMessage(FStringView Slot, FStringView Reason)
{
    return Str::Printf("Site slot name \"%s\" refused: %.*s.", Str::StripControlChars(Slot).c_str(), int32(Reason.size()), Reason.data());
}

FString SaveGamesDir()
{
    return FPaths::Combine(FPaths::ProjectSavedDir(), "SaveGames");
}

FString SaveFilePath(FStringView Slot)
{
    return SlotPath(Slot, ".sav");
}

FString BackupFilePath(FStringView Slot)
{
    return SlotPath(Slot, ".sav.bak");
}

FString SummaryPath(FStringView Slot)
{
    return SlotPath(Slot, ".site.json");
}

FString ThumbnailPath(FStringView Slot)
{
    return SlotPath(Slot, ".png");
}

TArray<FZorvSiteInfo> ListSites()
{
    ZorvSaveWriter::WaitForPendingWrite();
    TArray<FString> Slots;
    for (const FString& Name : FFileManager::Get().FindFiles(SaveGamesDir(), "*"))
    {
        FString Slot = SlotOfFileName(Name, ".sav");
        if (Slot.empty())
        {
            Slot = SlotOfFileName(Name, ".sav.bak");
        }
        if (!Slot.empty() && IsValidSlotName(Slot) && std::find(Slots.begin(), Slots.end(), Slot) == Slots.end())
        {
            Slots.push_back(std::move(Slot));
        }
    }
    TArray<FZorvSiteInfo> Sites;
    for (const FString& Slot : Slots)
    {
        FZorvSiteInfo Info;
        if (ReadSummary(Slot, Info) || ReadInfoFromSave(Slot, Info))
        {
            Sites.push_back(std::move(Info));
        }
    }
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
    const FString Path = SaveFilePath(Slot);
    if (Path.empty())
    {
        return false;
    }
    if (!FFileManager::Get().FileExists(Path) && !FFileManager::Get().FileExists(BackupFilePath(Slot)))
    {
        return false;
    }
    return ReadSummary(Slot, OutInfo) || ReadInfoFromSave(Slot, OutInfo);
}

UZorvSaveGame* ReadSaveFile(const TArray<uint8>& Bytes, FStringView Name)
{
    if (Bytes.size() < 8 || Bytes[0] != 'G' || Bytes[1] != 'V' || Bytes[2] != 'A' || Bytes[3] != 'S')
    {
        const FString Shown = Name.empty() ? FString("(bytes)") : FString(Name);
        UE_LOG(LogZorvane, Warning, "Not a save game (%d bytes, no save header): %s", int32(Bytes.size()), Shown.c_str());
        return nullptr;
    }
    USaveGame* Loaded = UGameplayStatics::LoadGameFromMemory(Bytes);
    UZorvSaveGame* Record = Cast<UZorvSaveGame>(Loaded);
    if (Loaded && !Record)
    {
        Loaded->MarkAsGarbage();
    }
    return Record;
}

UZorvSaveGame* LoadSiteRecord(FStringView Slot, FString* OutFileName)
{
    ZorvSaveWriter::WaitForPendingWrite();
    const FString Path = SaveFilePath(Slot);
    if (Path.empty())
    {
        return nullptr;
    }
    FString Problem;
    if (UZorvSaveGame* Record = ReadUsableRecord(Path, Problem))
    {
        if (OutFileName)
        {
            *OutFileName = FPaths::GetCleanFilename(Path);
        }
        return Record;
    }
    const FString Backup = BackupFilePath(Slot);
    FString BackupProblem;
    if (UZorvSaveGame* Record = ReadUsableRecord(Backup, BackupProblem))
    {
        UE_LOG(LogZorvane, Warning, "Site '%s': %s is %s; loading the previous save %s instead.", FString(Slot).c_str(),
               FPaths::GetCleanFilename(Path).c_str(), Problem.c_str(), FPaths::GetCleanFilename(Backup).c_str());
        if (OutFileName)
        {
            *OutFileName = FPaths::GetCleanFilename(Backup);
        }
        return Record;
    }
    UE_LOG(LogZorvane, Warning, "Site '%s' cannot be loaded: %s is %s and %s is %s.", FString(Slot).c_str(),
           FPaths::GetCleanFilename(Path).c_str(), Problem.c_str(), FPaths::GetCleanFilename(Backup).c_str(), BackupProblem.c_str());
    return nullptr;
}

namespace
{
// The first usable record of the slot's ".sav" and ".bak", without log lines of its own.
UZorvSaveGame* FirstUsableRecord(FStringView Slot, FString& OutFileName)
{
    ZorvSaveWriter::WaitForPendingWrite();
    for (const FString& Path : {ZorvSiteList::SaveFilePath(Slot), ZorvSiteList::BackupFilePath(Slot)})
    {
        FString Problem;
        if (UZorvSaveGame* Record = Path.empty() ? nullptr : ReadUsableRecord(Path, Problem))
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
    FString FileName;
    UZorvSaveGame* Record = FirstUsableRecord(Slot, FileName);
    if (!Record)
    {
        return false;
    }
    OutSeed = Record->TerrainSeed;
    OutVersion = std::max(Record->TerrainGenVersion, 1);
    OutTraits = Record->TerrainGenVersion >= 2 ? Record->TerrainTraits : 0;
    Record->MarkAsGarbage();
    return true;
}

bool FindKeptTerrain(FStringView Slot, int32 Seed, int32 GenVersion, TArray<uint8>& OutBlob, int32& OutChunks, FString& OutFileName)
{
    FString FileName;
    UZorvSaveGame* Record = FirstUsableRecord(Slot, FileName);
    if (!Record)
    {
        return false;
    }
    const int32 Chunks = ZorvTerrain::PeekBlobHeader(Record->TerrainBytes);
    const bool bFits = Chunks > 0 && Record->TerrainSeed == Seed && std::max(Record->TerrainGenVersion, 1) == std::max(GenVersion, 1);
    if (bFits)
    {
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
    OutInfo.DisplayName = !Record->SiteName.empty() ? Record->SiteName : Str::ToUpper(Slot) + " (OLD SAVE)";
    OutInfo.Day = Record->Day;
    OutInfo.DeepestM = Record->DeepestM;
    OutInfo.BalanceCents = Record->BalanceCents;
    OutInfo.bRelaxed = Record->bRelaxed;
    OutInfo.Seed = Record->TerrainSeed;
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
        OutInfo.LastPlayed = FFileManager::Get().GetTimeStamp(FPaths::Combine(SaveGamesDir(), FileName));
    }
    OutInfo.Crew.clear();
    for (const FZorvSavedPlayer& Player : Record->Players)
    {
        OutInfo.Crew.push_back(Player.DisplayName.empty() ? FString("Employee") : Player.DisplayName);
    }
    Record->MarkAsGarbage();
    return true;
}

bool DeleteSite(FStringView Slot)
{
    ZorvSaveWriter::WaitForPendingWrite();
    const FString Path = SaveFilePath(Slot);
    if (Path.empty())
    {
        return false;
    }
    FFileManager& Files = FFileManager::Get();
    const bool bHadSave = Files.FileExists(Path);
    const bool bDeleted = Files.Delete(Path) && bHadSave;
    Files.Delete(BackupFilePath(Slot));
    Files.Delete(SummaryPath(Slot));
    Files.Delete(ThumbnailPath(Slot));
    return bDeleted;
}

FString MakeNewSlotName(const TFunction<FDateTime()>& LocalNow)
{
    FString Candidate = LocalNow().ToString("Site_%Y%m%d_%H%M%S");
    for (int32 N = 2;; ++N)
    {
        if (!FFileManager::Get().FileExists(SaveFilePath(Candidate)))
        {
            return Candidate;
        }
        Candidate = LocalNow().ToString("Site_%Y%m%d_%H%M%S") + Str::Printf("_%d", N);
    }
}

FString DefaultSiteName(uint32 Seed)
{
    static const char* const Places[20] = {
        "PICKERING FLATS", "GRAVEL HOLLOW", "MUDLARK RIDGE",    "BADGER BEND",    "COLD SPRING",
        "CALLOWAY PIT",    "DAVOZEZU NORTH", "BRICKWORKS LANE", "SLATE CREEK",    "DEEPDALE",
        "OLD FERRY ROAD",  "TALLOW MOOR",    "SPOIL HEAP NO. 3", "WHISTLER'S GAP", "CLAYMORE FIELD",
        "PUMPHOUSE BOTTOM", "GRANITE KNOLL", "LOWER CHALKWELL", "COPPERFIELD",    "THE LONG ACRE",
    };
    const uint32 X1 = 196314165u * Seed + 907633515u;
    const uint32 X2 = 196314165u * X1 + 907633515u;
    const auto Unit = [](uint32 X) { return std::bit_cast<float>((X >> 9) | 0x3F800000u) - 1.0f; };
    const int32 Place = std::clamp(int32(Unit(X1) * 20.0f), 0, 19);
    const int32 Number = int32(Unit(X2) * 41.0f) + 7;
    return Str::Printf("SITE %d %s %s", Number, MiddleDot, Places[Place]);
}

FString EncodeNameForUrl(FStringView Name)
{
    FString Out;
    size_t Index = 0;
    while (Index < Name.size())
    {
        const char32_t C = NextCodePoint(Name, Index);
        if (C == U' ')
        {
            Out += '_';
        }
        else if (C == 0xB7)
        {
            Out += '~';
        }
        else if (C == U'-' || C == U'.' || C == U'\'' || (C != 0xFFFD && std::iswalnum(wint_t(C))))
        {
            AppendUtf8(Out, C);
        }
    }
    return Out;
}

FString DecodeNameFromUrl(FStringView Encoded)
{
    FString Out;
    for (char C : Str::StripControlChars(Encoded))
    {
        if (C == '_')
        {
            Out += ' ';
        }
        else if (C == '~')
        {
            Out += MiddleDot;
        }
        else
        {
            Out += C;
        }
    }
    return Out;
}
} // namespace ZorvSiteList
