#pragma once
// ZorvLiftSettings: reading the lifts' saved settings texts (already split into key/value pairs).
// A value that is missing, not a number or not finite is not read: the caller keeps what it had.
// Plain functions; any thread.

#include "Engine/Core/CoreTypes.h"

namespace ZorvLiftSettings
{
/// The number under Key into Out; false (Out untouched) when there is none.
bool ReadNumber(const TMap<FString, FString>& Settings, const char* Key, float& Out);
} // namespace ZorvLiftSettings
