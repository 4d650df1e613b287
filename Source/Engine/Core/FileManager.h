#pragma once
// FFileManager: the file system as the game uses it. Every write is atomic: the data goes to a
// temporary file in the target's folder, is flushed to the disk, and is then renamed over the
// target, so a crash or power cut leaves either the old file or the new one, never half of one.
//
// All failures return false (or an empty result) and log a line saying why; nothing throws.
// Paths are taken as given; names from outside must have passed FPaths::IsSafeFileName.
// Any thread may call; two threads writing the same file at once each write whole files and
// the last rename wins.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/DateTime.h"

class FFileManager
{
public:
    static FFileManager& Get();

    /// Makes the folder; with bTree also every missing parent. True when it exists afterwards.
    bool MakeDirectory(const FString& Path, bool bTree = true);
    bool FileExists(const FString& Path) const;
    bool DirectoryExists(const FString& Path) const;
    /// Size of a regular file in bytes, or -1 when it is not there.
    int64 FileSize(const FString& Path) const;

    /// How a read treats a symbolic link as the file's own name.
    enum class ELinks : uint8
    {
        Follow, ///< read what the link points at
        Refuse, ///< refuse the read (for files the game wrote itself, which are never links)
    };
    /// Reads a whole regular file. Files larger than MaxBytes are refused.
    bool LoadFileToArray(TArray<uint8>& Out, const FString& Path, int64 MaxBytes = int64(1) << 31, ELinks Links = ELinks::Follow);
    bool LoadFileToString(FString& Out, const FString& Path, int64 MaxBytes = int64(1) << 31, ELinks Links = ELinks::Follow);

    /// Atomic writes, making the folder tree first. Replaces an existing file.
    bool SaveArrayToFile(const TArray<uint8>& Data, const FString& Path);
    bool SaveStringToFile(FStringView Text, const FString& Path);
    /// The raw form of the two above.
    bool WriteFileAtomic(const void* Data, size_t Size, const FString& Path);

    /// Moves a file; with bReplace an existing Dest is replaced atomically, otherwise the move
    /// fails when Dest exists. Works across file systems (copy, then delete the source).
    bool Move(const FString& Dest, const FString& Src, bool bReplace = true);
    /// Copies a file through a temporary file in Dest's folder (so Dest is never half written).
    bool Copy(const FString& Dest, const FString& Src, bool bReplace = true);
    /// Gives Src's file a second name, Dest (a hard link; with bReplace an existing Dest is
    /// replaced atomically), so both names hold its bytes without copying them. Safe because no
    /// write here ever changes a file in place. Where the file system has no hard links, copies.
    bool Link(const FString& Dest, const FString& Src, bool bReplace = true);
    /// Deletes a file. True when it is gone afterwards (also when it was never there).
    bool Delete(const FString& Path);
    /// Deletes the temporaries that writes of Path left behind when their process died part-way
    /// (".<name>.<pid>.<n>.tmp" beside it). Those of another running process may still be in
    /// use and stay; this process's own count as left behind, so call it only where no other
    /// write of Path can be running here. Returns the names deleted.
    TArray<FString> RemoveStaleTemporaries(const FString& Path);
    /// Deletes a folder; with bTree its whole contents too (symbolic links are removed, not followed).
    bool DeleteDirectory(const FString& Path, bool bTree = false);

    /// Names (not paths) of the regular files in Folder matching Pattern ('*' any run, '?' one
    /// character; case-sensitive), sorted. An unreadable or missing folder gives none.
    TArray<FString> FindFiles(const FString& Folder, FStringView Pattern = "*") const;
    /// Names of the sub-folders of Folder matching Pattern, sorted.
    TArray<FString> FindDirectories(const FString& Folder, FStringView Pattern = "*") const;

    /// Last modification time (UTC), or FDateTime::MinValue() when the file is not there.
    FDateTime GetTimeStamp(const FString& Path) const;
    bool SetTimeStamp(const FString& Path, FDateTime TimeUtc);

    /// Wildcard match used by FindFiles ('*' and '?').
    static bool MatchesWildcard(FStringView Name, FStringView Pattern, bool bIgnoreCase = false);
};

/// The name the engine's vocabulary uses for the file manager.
using IFileManager = FFileManager;
