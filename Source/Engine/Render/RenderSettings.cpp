/*
 * Builds the render settings in one pass over the arguments, starting from the struct's defaults,
 * so a later argument overwrites an earlier one and an unrecognised one changes nothing.
 */
#include "Engine/Render/RenderSettings.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"

#include <cstdlib>

namespace
{
// Writes Out only on success, so a refused size leaves the earlier value standing: "-resx=1920"
// gives 1920, but "-resx=1920px" stops at the p and "-resx=8" is below 16.
bool ParseSize(FStringView Arg, FStringView Prefix, int32& Out)
{
    if (Arg.size() <= Prefix.size() || !Str::StartsWith(Arg, Prefix, ESearchCase::IgnoreCase))
    {
        return false;
    }
    // strtol needs a terminated string, which a view does not promise, hence the copy.
    const FString Digits(Arg.substr(Prefix.size()));
    char* End = nullptr;
    const long Value = std::strtol(Digits.c_str(), &End, 10);
    if (End == Digits.c_str() || *End != '\0' || Value < 16 || Value > 16384)
    {
        return false;
    }
    Out = int32(Value);
    return true;
}
} // namespace

FRenderSettings FRenderSettings::FromCommandLine(const TArray<FString>& Args)
{
    FRenderSettings Settings;
    for (const FString& Arg : Args)
    {
        if (Str::EqualsIgnoreCase(Arg, "-offscreen"))
        {
            Settings.Mode = ERenderMode::Offscreen;
        }
        else if (Str::EqualsIgnoreCase(Arg, "-nullrhi"))
        {
            Settings.Mode = ERenderMode::Null;
        }
        else if (Str::EqualsIgnoreCase(Arg, "-nomsaa"))
        {
            Settings.AntiAliasing = EAntiAliasing::EdgeSmoothing;
        }
        else if (Str::EqualsIgnoreCase(Arg, "-msaa"))
        {
            Settings.AntiAliasing = EAntiAliasing::Multisample;
        }
        else
        {
            // The prefixes differ, so at most one call writes; the results can be ignored because
            // failure leaves the field alone.
            ParseSize(Arg, "-resx=", Settings.Width);
            ParseSize(Arg, "-resy=", Settings.Height);
        }
    }
    return Settings;
}

const char* ToString(ERenderMode Mode)
{
    switch (Mode)
    {
    case ERenderMode::Window: return "Window";
    case ERenderMode::Offscreen: return "Offscreen";
    case ERenderMode::Null: return "Null";
    }
    return "Unknown";
}

bool ProcessDrawsNothing()
{
    // Read once, at the first call, which fixes the answer for the rest of the process.
    static const bool bDrawsNothing = FParse::Param(FCommandLine::Get(), "nullrhi");
    return bDrawsNothing;
}
