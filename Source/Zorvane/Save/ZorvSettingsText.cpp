/*
 * Builds the settings text of saved machines and takes it apart again. The writers at the end each
 * format one fragment, and Join chains fragments into one text. On the way back Parse turns that
 * text into a map, from which ReadNumber takes single numbers, while ReadVector3 reads a
 * comma-separated value.
 */
#include "Zorvane/Save/ZorvSettingsText.h"

#include "Engine/Core/StringUtil.h"

#include <cmath>
#include <cstdlib>

namespace ZorvSettingsText
{
TMap<FString, FString> Parse(FStringView Text)
{
    TMap<FString, FString> Pairs;
    size_t Start = 0;
    // Start may equal the size, after a trailing ';' or for empty text; that last part is empty
    // and dropped. "a=1;;b=x=2" gives a as "1" and b as "x=2".
    while (Start <= Text.size())
    {
        size_t End = Text.find(';', Start);
        if (End == FStringView::npos)
        {
            End = Text.size();
        }
        const FStringView Part = Text.substr(Start, End - Start);
        const size_t Equals = Part.find('=');
        if (!Part.empty() && Equals != FStringView::npos)
        {
            Pairs[FString(Part.substr(0, Equals))] = FString(Part.substr(Equals + 1));
        }
        Start = End + 1;
    }
    return Pairs;
}

// On a shared key More wins, since Parse keeps the later pair.
FString Join(FStringView Text, FStringView More)
{
    if (More.empty())
    {
        return FString(Text);
    }
    if (Text.empty())
    {
        return FString(More);
    }
    FString Result(Text);
    Result += ';';
    Result += More;
    return Result;
}

namespace
{
bool ParseFloat(FStringView Text, float& Out)
{
    if (Text.empty() || Text.size() > 64)
    {
        return false;
    }
    // strtof needs a terminated string, which a view does not promise.
    const FString Copy(Text);
    char* End = nullptr;
    const float Value = std::strtof(Copy.c_str(), &End);
    // Stopping short of the end refuses "12cm"; the finite test refuses "nan" and overflow such as
    // "1e99".
    if (End != Copy.c_str() + Copy.size() || !std::isfinite(Value))
    {
        return false;
    }
    Out = Value;
    return true;
}
} // namespace

TOptional<float> ReadNumber(const TMap<FString, FString>& Pairs, const FString& Key)
{
    const auto It = Pairs.find(Key);
    float Value = 0.f;
    if (It == Pairs.end() || !ParseFloat(It->second, Value))
    {
        return {};
    }
    return Value;
}

bool ReadVector3(FStringView Value, FVector& Out)
{
    float Parts[3] = {};
    size_t Start = 0;
    for (int32 I = 0; I < 3; ++I)
    {
        const size_t Comma = Value.find(',', Start);
        const bool bLast = I == 2;
        // "1,2" fails at the second part, "1,2,3,4" at the third; Out is written only after all
        // three parse.
        if (bLast != (Comma == FStringView::npos))
        {
            return false;
        }
        const FStringView Part = Value.substr(Start, bLast ? FStringView::npos : Comma - Start);
        if (!ParseFloat(Part, Parts[I]))
        {
            return false;
        }
        Start = Comma + 1;
    }
    Out = FVector(Parts[0], Parts[1], Parts[2]);
    return true;
}

FString GeneratorSettings(float FuelKWh)
{
    return Str::Printf("fuel=%.3f", double(FuelKWh));
}

FString CollectorBotSettings(float RadiusScale, FStringView FilterResourceId, const FVector& HomeLocation)
{
    // The precision passes the view's length, so no terminator is needed.
    return Str::Printf("radius=%.3f;filter=%.*s;home=%.1f,%.1f,%.1f", double(RadiusScale), int32(FilterResourceId.size()), FilterResourceId.data(),
                       double(HomeLocation.X), double(HomeLocation.Y), double(HomeLocation.Z));
}

FString CollectorBotLoadSettings(FStringView CarryResourceId, float CarryLitres, int32 State, int32 Level)
{
    return Str::Printf("carry=%.*s;litres=%.3f;state=%d;level=%d", int32(CarryResourceId.size()), CarryResourceId.data(), double(CarryLitres), State,
                       Level);
}
} // namespace ZorvSettingsText
