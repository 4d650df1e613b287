#pragma once
// ZorvSitePresets: the table of site traits. A row's bit in a traits mask is 1 << its index, so
// the order is part of every saved site and never changes. Built once on first use from any
// thread and constant afterwards.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Site/ZorvSitePreset.h"

namespace ZorvSitePresets
{
/// The whole table, in index order.
const TArray<FZorvSitePreset>& Get();
/// The number of rows (7).
int32 Count();
/// The row at Index; an index outside the table gets an empty row of defaults (no label, no
/// effect), never another row.
const FZorvSitePreset& At(int32 Index);
/// The index of the row whose Key equals Key without regard to ASCII case; -1 when none does.
int32 IndexOf(FStringView Key);
/// Whether the row named Key exists and its bit is set in Traits.
bool HasTrait(int32 Traits, FStringView Key);
/// 1.0 times the FindsFactor of every row whose bit is set in Traits.
float FindsFactorOf(int32 Traits);
} // namespace ZorvSitePresets
