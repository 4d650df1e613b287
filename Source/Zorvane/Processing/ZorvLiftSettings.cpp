/*
 * Looks one key up, parses its text and writes Out only after the text has proved to be a finite
 * number, so each early return leaves it alone.
 */
#include "Zorvane/Processing/ZorvLiftSettings.h"

#include "Engine/Core/StringUtil.h"

#include <cmath>

namespace ZorvLiftSettings
{
bool ReadNumber(const TMap<FString, FString>& Settings, const char* Key, float& Out)
{
    const auto Found = Settings.find(FString(Key));
    if (Found == Settings.end())
    {
        return false;
    }
    const TOptional<float> Value = Str::ToFloat(Found->second);
    if (!Value || !std::isfinite(*Value))
    {
        return false;
    }
    Out = *Value;
    return true;
}
} // namespace ZorvLiftSettings
