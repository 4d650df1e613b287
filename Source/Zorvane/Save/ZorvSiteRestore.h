#pragma once
// ZorvSiteRestore: bringing a saved site back. Restore reads the slot's record (the previous
// file when the current one cannot be used), refuses it unless its dug ground fits the site's
// generated ground, installs that ground, brings older records up to date and restores the
// company, shift, order and depth state, the loose piles and items, the placed machines, the
// laid lines and the crew records, and equips the workers already present. Nothing of the site
// changes before the record has passed its terrain check. Game thread of the server.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteSession.h"

class IZorvSiteRecord;
class UWorld;
class UZorvContentRegistry;
class UZorvSaveGame;

namespace ZorvSiteRestore
{
/// Restores the site saved in Slot into Site and Session (the site's name, the crew records
/// and the slot's dug ground). The site's orders must be set already (saved order ids are
/// resolved against them). False, with the site as it was, when no usable record exists,
/// without the site's record or a registry, or when the saved ground belongs to other
/// generated ground. When the ".sav" is damaged or its ground is refused, the ".bak" is tried;
/// a site that comes back from the ".bak" is logged and the crew told (BackupRestoredMessage).
bool Restore(UWorld* World, IZorvSiteRecord* Site, UZorvContentRegistry* Registry, const FZorvSaveSlot& Slot, FZorvSiteSession& Session);

/// What the crew is told when the site came back from its previous save.
FString BackupRestoredMessage();

/// The restore of one record already read (the part after the file choice); Restore calls it.
bool RestoreRecord(UWorld* World, IZorvSiteRecord* Site, UZorvContentRegistry* Registry, const FZorvSaveSlot& Slot, const UZorvSaveGame& Record,
                   FZorvSiteSession& Session);
} // namespace ZorvSiteRestore
