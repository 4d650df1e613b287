#pragma once
// FZorvSaveSlot and the slot names and paths of the site files. Each site slot has, in the
// "SaveGames" folder:
//   "Zorvane_<slot>.sav"        the save record (ZorvSaveWriter replaces it)
//   "Zorvane_<slot>.sav.bak"    the previous save record
//   "Zorvane_<slot>.site.json"  the summary the sites page shows without loading the save
//   "Zorvane_<slot>.png"        the thumbnail
//
// Slot names come from players and from the network (console commands, travel options), so a
// name is checked once, where it comes in (FZorvSaveSlot::Make), and the save path passes the
// checked FZorvSaveSlot on: it cannot be made from a refused name, and its paths need no second
// check. A name that could leave the folder or carry another travel option is refused (see
// CheckSlotName). The functions taking a plain name check it themselves: they log why and give
// an empty path, and the readers then find nothing and writers write nothing. Any thread,
// except MakeNewSlotName (game thread).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/DateTime.h"

class FZorvSaveSlot
{
public:
    /// The slot named Name, or none with OutReason saying why the name is refused.
    static TOptional<FZorvSaveSlot> Make(FStringView Name, FString& OutReason);
    /// Make, with a refused name logged as a warning.
    static TOptional<FZorvSaveSlot> Make(FStringView Name);
    /// The session's everyday slot, "Autosave".
    static FZorvSaveSlot Autosave();
    /// A slot no save file uses yet (ZorvSaveSlot::MakeNewSlotName). Game thread.
    static FZorvSaveSlot MakeNew();

    const FString& Name() const { return SlotName; }

    /// The slot's save file, its ".bak", its summary and its thumbnail.
    FString SaveFilePath() const;
    FString BackupFilePath() const;
    FString SummaryPath() const;
    FString ThumbnailPath() const;

    bool operator==(const FZorvSaveSlot&) const = default;

private:
    explicit FZorvSaveSlot(FString InName) : SlotName(std::move(InName)) {}
    FString SlotName;
};

namespace ZorvSaveSlot
{
/// True when Slot can name site files: not empty, at most 128 bytes, and without '/', '\\',
/// "..", '?', '=' or control characters. Otherwise false with OutReason saying why.
bool CheckSlotName(FStringView Slot, FString& OutReason);
bool IsValidSlotName(FStringView Slot);
/// The message for players when a slot name is refused.
FString RefusedSlotMessage(FStringView Slot, FStringView Reason);

/// The folder of every site file.
FString SaveGamesDir();
/// The per-slot paths; empty (with a warning) for a refused slot name.
FString SaveFilePath(FStringView Slot);
FString BackupFilePath(FStringView Slot);
FString SummaryPath(FStringView Slot);
FString ThumbnailPath(FStringView Slot);

/// The slot of a file name "Zorvane_<slot><Suffix>" (prefix compared without regard to case);
/// empty when the name does not have that form.
FString SlotOfFileName(const FString& FileName, FStringView Suffix);
/// A slot name no save file uses yet: "Site_%Y%m%d_%H%M%S" of the local time, then "_2",
/// "_3", ... LocalNow gives the clock (tests pass their own).
FString MakeNewSlotName(const TFunction<FDateTime()>& LocalNow = &FDateTime::Now);
} // namespace ZorvSaveSlot
