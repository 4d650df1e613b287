#pragma once
// FLogFile: puts the log into the saved folder's Logs/Zorvane.log (the project's name,
// FProjectSettings).
//
// Opening keeps the previous run's log as "Zorvane-backup-YYYY.MM.DD-HH.MM.SS.log" (its last
// write time, UTC) and the newest backups only. Lines logged before opening are written to the
// new file too. Called by the launcher on the game thread once the saved folder is known.

#include "Engine/Core/CoreTypes.h"

class FLogFile
{
public:
    /// Backups kept besides the current log.
    static constexpr int32 MaxBackups = 10;

    /// Opens FPaths::LogsDir()/Zorvane.log. False (and a warning on the console) on failure.
    static bool Open();
    /// Opens the log file in the given folder (tests).
    static bool OpenIn(const FString& LogsDir);
    /// The file the log is written to, or empty before Open.
    static FString GetPath();
};
