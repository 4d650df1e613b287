#pragma once
// The settings text a placed machine or vehicle keeps in a site save: pairs "key=value" joined
// by ";". Each class owns its keys and the meaning of its values. Plain functions; any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

namespace ZorvSettingsText
{
/// Splits at every ';', drops empty parts, splits each part at its first '='; a part without
/// '=' is ignored and a later pair with the same key replaces an earlier one.
TMap<FString, FString> Parse(FStringView Text);
/// Appends More to Text after a ';' when both are non-empty; otherwise the non-empty one.
FString Join(FStringView Text, FStringView More);

/// The value of Key read as a number (the whole value must be one); empty when absent or not
/// a finite number.
TOptional<float> ReadNumber(const TMap<FString, FString>& Pairs, const FString& Key);
/// "x,y,z" as a vector when it splits at ',' into exactly three non-empty numbers.
bool ReadVector3(FStringView Value, FVector& Out);

/// The texts the site save writes itself for two machine kinds.
/// "fuel=%.3f" of the generator's fuel in kWh.
FString GeneratorSettings(float FuelKWh);
/// "radius=%.3f;filter=%s;home=%.1f,%.1f,%.1f" (an empty filter for none).
FString CollectorBotSettings(float RadiusScale, FStringView FilterResourceId, const FVector& HomeLocation);
/// "carry=%s;litres=%.3f;state=%d;level=%d": what a collector bot has on board (an empty
/// carry for none), its state number and its Mk, so a loaded bot comes back loaded.
FString CollectorBotLoadSettings(FStringView CarryResourceId, float CarryLitres, int32 State, int32 Level);
} // namespace ZorvSettingsText
