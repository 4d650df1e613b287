#pragma once
// FZorvLogCapture: a log device that keeps the latest game lines (category LogZorvane) and the
// latest warnings and errors of every other category, for the "log_tail" and "log_warnings" of
// a note's context. The engine log calls it from whatever thread logs, so every touch of the
// lists holds the capture's own lock.

#include "Engine/Core/Log.h"

#include <mutex>

class FZorvLogCapture : public FOutputDevice
{
public:
    /// The game list is trimmed to its last 40 lines when it grows past 80.
    static constexpr int32 GameKeep = 40;
    static constexpr int32 GameMax = 80;
    /// The other list is trimmed to its last 20 lines when it grows past 40.
    static constexpr int32 OtherKeep = 20;
    static constexpr int32 OtherMax = 40;
    /// Longer lines keep their first 400 characters and get "...".
    static constexpr size_t LongestLine = 400;

    /// Keeps the line when it is LogZorvane or a warning, error or fatal line. Any thread.
    void Serialize(const FLogLine& Line) override;
    /// The form a kept line takes: "HH:MM:SS Category[ ERROR| WARN]: message", cut to 400.
    static FString FormLine(FStringView TimeOfDay, FStringView Category, ELogVerbosity Verbosity, FStringView Message);

    /// The last Count lines of the game list (bGameList) or the other list, oldest first. Any thread.
    TArray<FString> GetLines(bool bGameList, int32 Count) const;

private:
    mutable std::mutex Mutex;
    TArray<FString> GameLines;
    TArray<FString> OtherLines;
};
