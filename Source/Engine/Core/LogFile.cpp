/*
 * Readies the logs folder, moves the last run's log aside, then hands the new path to FLog and
 * arms the crash folder with it. The order matters: FLog::OpenLogFile opens with mode "w", which
 * would empty the old log if it still stood at that path. If the folder or the file cannot be
 * made, the path is not recorded and the crash folder is not armed.
 */
#include "Engine/Core/LogFile.h"

#include "Engine/Core/CrashFolder.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/ProjectSettings.h"
#include "Engine/Core/StringUtil.h"

namespace
{
FString& CurrentPath()
{
    static FString Path;
    return Path;
}

void KeepPreviousLog(FFileManager& Files, const FString& LogsDir, const FString& LogPath)
{
    if (!Files.FileExists(LogPath))
    {
        return;
    }
    const FString Stamp = Files.GetTimeStamp(LogPath).ToString();
    const FString Prefix = FProjectSettings::Get().LogBackupPrefix();
    FString Backup = FPaths::Combine(LogsDir, Prefix + Stamp + ".log");
    // Two runs within one second: number the later backups.
    for (int32 Attempt = 1; Files.FileExists(Backup) && Attempt < 100; ++Attempt)
    {
        Backup = FPaths::Combine(LogsDir, Prefix + Str::Printf("%s_%d.log", Stamp.c_str(), Attempt));
    }
    // The destination comes first, then the source.
    Files.Move(Backup, LogPath, false);

    // The stamps sort by time, so the oldest backups come first.
    const TArray<FString> Backups = Files.FindFiles(LogsDir, Prefix + "*.log");
    // The limit is added to I, not subtracted from the unsigned size, which would wrap with fewer
    // than ten backups. With 12 backups, entries 0 and 1 are deleted and ten stay.
    for (size_t I = 0; I + FLogFile::MaxBackups < Backups.size(); ++I)
    {
        Files.Delete(FPaths::Combine(LogsDir, Backups[I]));
    }
}
} // namespace

bool FLogFile::Open() { return OpenIn(FPaths::LogsDir()); }

bool FLogFile::OpenIn(const FString& LogsDir)
{
    FFileManager& Files = FFileManager::Get();
    if (!Files.MakeDirectory(LogsDir))
    {
        return false;
    }
    const FString LogPath = FPaths::Combine(LogsDir, FProjectSettings::Get().LogFileName());
    KeepPreviousLog(Files, LogsDir, LogPath);
    if (!FLog::OpenLogFile(LogPath))
    {
        UE_LOG(LogInit, Warning, "Log: could not open the log file '%s'; logging to the console only.",
               Str::StripControlChars(LogPath).c_str());
        return false;
    }
    // Set only after the open succeeded, so GetPath stays empty when a first open fails.
    CurrentPath() = LogPath;
    // A crash from here on leaves its folder beside the logs, in the saved folder's Crashes/.
    FCrashFolder::Arm(FPaths::CrashesDir(), LogPath);
    return true;
}

FString FLogFile::GetPath() { return CurrentPath(); }
