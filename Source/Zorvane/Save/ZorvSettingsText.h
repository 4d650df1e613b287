#pragma once
// The settings text a placed machine or vehicle keeps in a site save: pairs "key=value" joined
// by ";". Each class owns its keys and the meaning of its values. Plain functions; any thread.

#include "Engine/Core/CoreTypes.h"

namespace ZorvSettingsText
{
/// Splits at every ';', drops empty parts, splits each part at its first '='; a part without
/// '=' is ignored and a later pair with the same key replaces an earlier one.
TMap<FString, FString> Parse(FStringView Text);
/// Appends More to Text after a ';' when both are non-empty; otherwise the non-empty one.
FString Join(FStringView Text, FStringView More);
} // namespace ZorvSettingsText
