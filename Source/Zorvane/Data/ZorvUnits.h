#pragma once
// ZorvUnits: how amounts read in the game's texts. Loose material is counted in litres and shown
// as clods of 12 litres; a resource is shown by its display name. Plain functions; game thread
// (the number formatting follows the current culture).

#include "Engine/Core/CoreTypes.h"

class UZorvResourceDef;

namespace ZorvUnits
{
/// Litres in one clod.
inline constexpr float LitresPerClod = 12.f;
/// The clod count as a number: 0 at or below 0.01 litres, else litres / 12 rounded half up and
/// at least 1.
int64 ClodCount(float Litres);
/// ClodCount written with the culture's digit grouping ("1,000").
FString ClodCountText(float Litres);
/// The resource's display name; "?" without one.
FString ResourceName(const UZorvResourceDef* Resource);
} // namespace ZorvUnits
