/*
 * Keeps a session's keys as text pairs in a short list searched from the front, so numbers are
 * printed on the way in and parsed strictly on the way out.
 */
#include "Zorvane/Online/ZorvSessionSettings.h"

#include <charconv>

void FZorvSessionSettings::Set(const FString& Key, const FString& Value)
{
    for (TPair<FString, FString>& Entry : Keys)
    {
        if (Entry.first == Key)
        {
            Entry.second = Value;
            return;
        }
    }
    Keys.push_back({Key, Value});
}

void FZorvSessionSettings::Set(const FString& Key, int32 Value)
{
    Set(Key, Str::Printf("%d", Value));
}

bool FZorvSessionSettings::Get(const FString& Key, FString& Out) const
{
    for (const TPair<FString, FString>& Entry : Keys)
    {
        if (Entry.first == Key)
        {
            Out = Entry.second;
            return true;
        }
    }
    return false;
}

bool FZorvSessionSettings::Get(const FString& Key, int32& Out) const
{
    FString Text;
    if (!Get(Key, Text) || Text.empty())
    {
        return false;
    }
    int32 Value = 0;
    const char* End = Text.data() + Text.size();
    // The number must fill the whole text: "12" gives 12, while "12m", " 12" and a value beyond
    // int32 are refused.
    const auto [Ptr, Error] = std::from_chars(Text.data(), End, Value);
    if (Error != std::errc() || Ptr != End)
    {
        return false;
    }
    Out = Value;
    return true;
}
