/*
 * Turns slot names into the paths of a slot's files, and file names back into slot names. A name
 * handed to Make goes through CheckSlotName first, while Autosave and MakeNew construct the slot
 * directly from names built in this code. The slot's own path methods therefore go straight to
 * FilePath; the free functions of the same names take an unchecked string and go through SlotPath,
 * which calls Make and gives an empty path on refusal.
 */
#include "Zorvane/Save/ZorvSaveSlot.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/ZorvLog.h"

namespace
{
constexpr const char* SlotPrefix = "Zorvane_";
constexpr size_t MaxSlotBytes = 128;

// Does no checking itself, so a caller must hold a name that has passed CheckSlotName. Slot
// "Autosave" with suffix ".sav" gives "Zorvane_Autosave.sav" in the save folder.
FString FilePath(FStringView Slot, const char* Suffix)
{
    return FPaths::Combine(ZorvSaveSlot::SaveGamesDir(), FString(SlotPrefix) + FString(Slot) + Suffix);
}

// The path of a plain slot name: checked here, empty (with a warning) when refused.
FString SlotPath(FStringView Slot, const char* Suffix)
{
    return FZorvSaveSlot::Make(Slot) ? FilePath(Slot, Suffix) : FString();
}
} // namespace

TOptional<FZorvSaveSlot> FZorvSaveSlot::Make(FStringView Name, FString& OutReason)
{
    if (!ZorvSaveSlot::CheckSlotName(Name, OutReason))
    {
        return std::nullopt;
    }
    return FZorvSaveSlot(FString(Name));
}

TOptional<FZorvSaveSlot> FZorvSaveSlot::Make(FStringView Name)
{
    FString Reason;
    TOptional<FZorvSaveSlot> Slot = Make(Name, Reason);
    if (!Slot)
    {
        UE_LOG(LogZorvane, Warning, "%s", ZorvSaveSlot::RefusedSlotMessage(Name, Reason).c_str());
    }
    return Slot;
}

FZorvSaveSlot FZorvSaveSlot::Autosave()
{
    return FZorvSaveSlot("Autosave");
}

FZorvSaveSlot FZorvSaveSlot::MakeNew()
{
    return FZorvSaveSlot(ZorvSaveSlot::MakeNewSlotName());
}

FString FZorvSaveSlot::SaveFilePath() const
{
    return FilePath(SlotName, ".sav");
}

FString FZorvSaveSlot::BackupFilePath() const
{
    return FilePath(SlotName, ".sav.bak");
}

FString FZorvSaveSlot::SummaryPath() const
{
    return FilePath(SlotName, ".site.json");
}

FString FZorvSaveSlot::ThumbnailPath() const
{
    return FilePath(SlotName, ".png");
}

namespace ZorvSaveSlot
{
bool CheckSlotName(FStringView Slot, FString& OutReason)
{
    if (Slot.empty())
    {
        OutReason = "it is empty";
        return false;
    }
    // The limit counts bytes, not characters: a name made of three-byte UTF-8 characters fits 42
    // of them (126 bytes) and is refused at 43.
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
        // Without the cast, bytes from 0x80 up would be negative where char is signed and compare
        // below 0x20, so names with non-ASCII letters would be refused.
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
    // Reason is a view that need not end in a null, so its length is passed along with its
    // pointer.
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

FString SlotOfFileName(const FString& FileName, FStringView Suffix)
{
    // A name no longer than the suffix leaves nothing for a stem. "Zorvane_Autosave.sav" with
    // ".sav" leaves "Zorvane_Autosave", and cutting the prefix gives "Autosave".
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

FString MakeNewSlotName(const TFunction<FDateTime()>& LocalNow)
{
    FString Candidate = LocalNow().ToString("Site_%Y%m%d_%H%M%S");
    // N starts at 2 because the first pass tests the bare time stamp; the first clash then tries
    // "_2". The clock is read again for each try, so the stamp can advance along with the number.
    for (int32 N = 2;; ++N)
    {
        if (!FFileManager::Get().FileExists(SaveFilePath(Candidate)))
        {
            return Candidate;
        }
        Candidate = LocalNow().ToString("Site_%Y%m%d_%H%M%S") + Str::Printf("_%d", N);
    }
}
} // namespace ZorvSaveSlot
