/*
 * Filters engine log lines, stamps them with UTC time and stores them in two bounded lists, from
 * which GetLines hands out copies. Serialize formats a line before it takes the lock, so threads
 * wait only for the append and the trim.
 */
#include "Zorvane/Notes/ZorvLogCapture.h"

#include "Engine/Core/DateTime.h"
#include "Engine/Core/StringUtil.h"

namespace
{
void TrimTo(TArray<FString>& Lines, int32 Max, int32 Keep)
{
    // Trimming in batches keeps the costly erase at the front rare: the game list grows to 81
    // lines, drops 41 and continues from 40.
    if (int32(Lines.size()) > Max)
    {
        Lines.erase(Lines.begin(), Lines.end() - Keep);
    }
}
} // namespace

FString FZorvLogCapture::FormLine(FStringView TimeOfDay, FStringView Category, ELogVerbosity Verbosity, FStringView Message)
{
    const char* Mark = Verbosity == ELogVerbosity::Error ? " ERROR" : Verbosity == ELogVerbosity::Warning ? " WARN" : "";
    FString Line = FString(TimeOfDay) + " " + FString(Category) + Mark + ": " + FString(Message);
    if (Line.size() > LongestLine)
    {
        // The dots are added after the cut, so a shortened line can end up longer than
        // LongestLine.
        Str::CutUtf8(Line, LongestLine);
        Line += "...";
    }
    return Line;
}

void FZorvLogCapture::Serialize(const FLogLine& Line)
{
    const FStringView Category = Line.Category ? FStringView(Line.Category->GetName()) : FStringView();
    const bool bGame = Category == "LogZorvane";
    if (!bGame && Line.Verbosity != ELogVerbosity::Fatal && Line.Verbosity != ELogVerbosity::Error && Line.Verbosity != ELogVerbosity::Warning)
    {
        return;
    }
    const FDateTime Now = FDateTime::UtcNow();
    const FString Kept = FormLine(Str::Printf("%02d:%02d:%02d", Now.GetHour(), Now.GetMinute(), Now.GetSecond()), Category, Line.Verbosity, Line.Message);
    std::lock_guard Lock(Mutex);
    if (bGame)
    {
        GameLines.push_back(Kept);
        TrimTo(GameLines, GameMax, GameKeep);
    }
    else
    {
        OtherLines.push_back(Kept);
        TrimTo(OtherLines, OtherMax, OtherKeep);
    }
}

TArray<FString> FZorvLogCapture::GetLines(bool bGameList, int32 Count) const
{
    std::lock_guard Lock(Mutex);
    const TArray<FString>& Lines = bGameList ? GameLines : OtherLines;
    // A negative Count gives an empty list, and with 12 lines held a Count of 20 takes 12.
    const size_t Take = std::min(Lines.size(), size_t(std::max(Count, 0)));
    return TArray<FString>(Lines.end() - Take, Lines.end());
}
