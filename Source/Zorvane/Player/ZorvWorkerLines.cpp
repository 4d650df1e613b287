#include "Zorvane/Player/ZorvWorkerLines.h"

#include "Engine/Core/StringUtil.h"

void ZorvWorkerLines::AddMessage(TArray<FZorvMessageLine>& Lines, double Now, const FText& Text, int32 MaxCount)
{
    const FString Wanted = Text.ToString();
    for (int32 Index = int32(Lines.size()) - 1; Index >= 0; --Index)
    {
        if (Str::EqualsIgnoreCase(Lines[Index].Text.ToString(), Wanted))
        {
            Lines.erase(Lines.begin() + Index);
            break;
        }
    }
    Lines.push_back({Now, Text});
    // Only one goes: lines appended without trimming (a blackout, a bonk) may have made the list
    // longer, and it shrinks back one message at a time.
    if (int32(Lines.size()) > MaxCount)
    {
        Lines.erase(Lines.begin());
    }
}

void ZorvWorkerLines::AddPopup(TArray<FZorvDigPopup>& Popups, double Now, const FString& Text, const FVector& Where, int32 MaxCount)
{
    Popups.push_back({Now, Text, Where});
    while (int32(Popups.size()) > MaxCount)
    {
        Popups.erase(Popups.begin());
    }
}
