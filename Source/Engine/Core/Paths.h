#pragma once
// FPaths: where the game's files are, and helpers on path strings.
//
// Everything the game writes lives under one saved folder (zorvane: the project's data folder,
// FProjectSettings):
//   $XDG_DATA_HOME/zorvane/Saved   (~/.local/share/zorvane/Saved when XDG_DATA_HOME is unset)
// "-saved=DIR" on the command line moves it to DIR; "-saveddirsuffix=SUF" then uses the sibling
// folder whose name is the saved folder's name followed by SUF (".../zorvane/Saved_B" for "_B").
// Below it: SaveGames/, Config/, Logs/, FieldNotes/, AutoTest/, Crashes/.
//
// Shipped content is read from ContentDir(): "-content=DIR", else the environment variable
// ZORV_CONTENT_DIR, else the folder the build was configured with.
//
// Folders are returned as absolute paths without a trailing slash. The folders are worked out
// from the command line and environment the first time one is asked for (or at Initialize);
// any thread may call afterwards.
//
// Names that come from outside (slot names, scenario names, attachment names) must pass
// IsSafeFileName before they are combined with a folder, so they never leave it.

#include "Engine/Core/CoreTypes.h"

class FPaths
{
public:
    /// Works the folders out of a command line (normally FCommandLine::Get()) and the
    /// environment. Called by the launcher; calling again (tests) replaces the folders.
    static void Initialize(FStringView CommandLine);
    /// Runs that must never touch the player's own files name their option here (for example
    /// "ZorvAutoTest="): when a command line holds Option but names no saved folder (neither
    /// "-saved=" nor "-saveddirsuffix="), Initialize uses the default saved folder with Suffix
    /// appended to its name. A Suffix that is not a plain name is ignored. Callable from static
    /// initialisers; takes effect at the next Initialize.
    static void AddIsolatedRunOption(FStringView Option, FStringView Suffix);
    /// Sets the saved folder directly (tests). The sub-folders follow it.
    static void SetProjectSavedDir(const FString& Dir);
    static void SetContentDir(const FString& Dir);

    static FString ProjectSavedDir();
    static FString SaveGamesDir();
    static FString ConfigDir();
    static FString LogsDir();
    static FString FieldNotesDir();
    static FString AutoTestDir();
    static FString CrashesDir();
    /// The shipped content folder.
    static FString ContentDir();
    /// Shipped default configuration: ContentDir()/Config (DefaultGame.ini and the like).
    static FString DefaultConfigDir();

    /// Joins parts with single slashes: Combine("a/", "/b", "c.txt") == "a/b/c.txt".
    /// Empty parts are skipped. The first part keeps a leading slash.
    static FString Combine(std::initializer_list<FStringView> Parts);
    template <typename... TParts> static FString Combine(FStringView First, TParts&&... Rest)
    {
        return Combine({First, FStringView(Rest)...});
    }

    /// "a/b/c.txt" -> "c.txt".
    static FString GetCleanFilename(FStringView Path);
    /// "a/b/c.tar.gz" -> "c.tar" (the name without folder and last extension).
    static FString GetBaseFilename(FStringView Path);
    /// "a/b/c.tar.gz" -> "gz" ("" when the name has no '.'; a leading '.' is no extension).
    static FString GetExtension(FStringView Path, bool bIncludeDot = false);
    /// "a/b/c.txt" -> "a/b"; "c.txt" -> "".
    static FString GetPath(FStringView Path);
    static bool IsRelative(FStringView Path) { return Path.empty() || Path[0] != '/'; }

    /// True for a plain file or folder name that stays in the folder it is combined with:
    /// not empty, at most 255 bytes, no '/', no '\\', no "..", not ".", no control characters.
    static bool IsSafeFileName(FStringView Name);
    /// A safe file name made from outside text: unsafe characters become '_', ".." becomes "_",
    /// an empty result becomes "_". Always passes IsSafeFileName.
    static FString MakeSafeFileName(FStringView Name);
};
