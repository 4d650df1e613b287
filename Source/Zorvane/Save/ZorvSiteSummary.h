#pragma once
// ZorvSiteSummary: the small JSON file beside each save, so the sites page can show a site
// without loading its save record. Any thread.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Save/ZorvSiteInfo.h"

namespace ZorvSiteSummary
{
/// Writes the summary of Info.Slot (replacing the old one directly). True when written.
bool WriteSummary(const FZorvSiteInfo& Info);
/// WriteSummary to the summary of Slot (Info.Slot is expected to name it).
bool WriteSummary(const FZorvSaveSlot& Slot, const FZorvSiteInfo& Info);
/// Fills OutInfo from the slot's summary; false when it is missing or not a JSON object.
/// "seed", "gen", "traits" and "last_played_utc" leave their fields unchanged when absent;
/// bValid is never touched.
bool ReadSummary(FStringView Slot, FZorvSiteInfo& OutInfo);
} // namespace ZorvSiteSummary
