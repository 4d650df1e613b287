/*
 * Works out the saved and content folders once, keeps them in one mutex-guarded state, and offers
 * string helpers for paths. Initialize, or the first getter or folder setter to run, fills the
 * state through InitializeLocked; later getters return copies of it. Sub-folder getters append to
 * the current saved folder on each call, so they follow a change at once. The string helpers use
 * no shared state, and nothing here creates a folder on disk.
 */
#include "Engine/Core/Paths.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/ProjectSettings.h"
#include "Engine/Core/StringUtil.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace
{
// Mutex guards all the other fields. IsolatedRunOptions is filled separately from the folders and
// survives a repeated Initialize.
struct FPathState
{
    std::mutex Mutex;
    bool bInitialized = false;
    FString SavedDir;
    FString ContentDir;
    /// Options whose runs keep to a folder of their own, with that folder's suffix.
    TArray<std::pair<FString, FString>> IsolatedRunOptions;
};

FPathState& State()
{
    // Built on first use, so AddIsolatedRunOption can be called from static initialisers in other
    // sources whatever order they run in.
    static FPathState S;
    return S;
}

FString StripTrailingSlashes(FString Path)
{
    // The size test keeps the root folder: "/a//" becomes "/a", but "/" stays "/".
    while (Path.size() > 1 && Path.back() == '/')
    {
        Path.pop_back();
    }
    return Path;
}

FString MakeAbsolute(const FString& Path)
{
    std::error_code Error;
    const std::filesystem::path Absolute = std::filesystem::absolute(std::filesystem::path(Path), Error);
    if (Error)
    {
        return StripTrailingSlashes(Path);
    }
    // Normalising is textual and does not look at symbolic links: "/a/b/../c/" becomes "/a/c".
    return StripTrailingSlashes(Absolute.lexically_normal().string());
}

FString HomeDir()
{
    if (const char* Home = std::getenv("HOME"); Home && Home[0] == '/')
    {
        return Home;
    }
    passwd Entry{};
    passwd* Result = nullptr;
    char Buffer[4096];
    // getpwuid_r can return 0 and still leave Result null when the user has no entry, so both are
    // tested. pw_dir points into Buffer, and the return copies it into an FString before Buffer
    // goes away.
    if (getpwuid_r(getuid(), &Entry, Buffer, sizeof(Buffer), &Result) == 0 && Result && Result->pw_dir &&
        Result->pw_dir[0] == '/')
    {
        return Result->pw_dir;
    }
    return "/tmp";
}

FString DefaultSavedDir()
{
    // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
    const char* DataHome = std::getenv("XDG_DATA_HOME");
    const FString Base = (DataHome && DataHome[0] == '/') ? FString(DataHome) : HomeDir() + "/.local/share";
    return StripTrailingSlashes(Base) + "/" + FProjectSettings::Get().DataFolder + "/Saved";
}

// The caller must hold S.Mutex. The mutex is not recursive, so nothing called from here may use a
// getter such as FPaths::ContentDir; IsSafeFileName takes no lock.
void InitializeLocked(FPathState& S, FStringView CommandLine)
{
    FString Saved;
    if (FParse::Value(CommandLine, "saved=", Saved) && !Saved.empty())
    {
        S.SavedDir = MakeAbsolute(Saved);
    }
    else
    {
        S.SavedDir = DefaultSavedDir();
    }

    FString Suffix;
    const bool bSavedNamed = (FParse::Value(CommandLine, "saved=", Saved) && !Saved.empty()) ||
                             (FParse::Value(CommandLine, "saveddirsuffix=", Suffix) && !Suffix.empty());
    if (!bSavedNamed)
    {
        // The first registered option found on the command line wins, and the loop stops there so
        // that only one suffix is added.
        for (const auto& [Option, IsolatedSuffix] : S.IsolatedRunOptions)
        {
            FString Value;
            if (FParse::Value(CommandLine, Option, Value))
            {
                S.SavedDir += IsolatedSuffix;
                break;
            }
        }
    }
    // The test above may have filled Suffix or skipped it by short-circuit, so it is cleared and
    // read afresh.
    Suffix.clear();
    if (FParse::Value(CommandLine, "saveddirsuffix=", Suffix) && !Suffix.empty())
    {
        // The suffix extends the folder's own name, so it must not carry a path of its own.
        if (FPaths::IsSafeFileName(Suffix))
        {
            S.SavedDir += Suffix;
        }
        else
        {
            UE_LOG(LogCore, Warning, "Paths: -saveddirsuffix value '%s' is not a plain name; ignored.",
                   Str::StripControlChars(Suffix).c_str());
        }
    }

    FString Content;
    // An empty option or environment value counts as absent and falls through to the next source.
    if (FParse::Value(CommandLine, "content=", Content) && !Content.empty())
    {
        S.ContentDir = MakeAbsolute(Content);
    }
    else if (const char* Env = std::getenv(FProjectSettings::Get().ContentDirVariable.c_str()); Env && Env[0])
    {
        S.ContentDir = MakeAbsolute(Env);
    }
    else
    {
        S.ContentDir = MakeAbsolute(FProjectSettings::Get().DefaultContentDir);
    }
    S.bInitialized = true;
}

FString GetSaved()
{
    FPathState& S = State();
    std::lock_guard Lock(S.Mutex);
    if (!S.bInitialized)
    {
        InitializeLocked(S, FCommandLine::Get());
    }
    // The copy is made while the lock is held, so a later change of folder does not affect the
    // caller's string.
    return S.SavedDir;
}

FString SavedSub(FStringView Name) { return GetSaved() + "/" + FString(Name); }

size_t LastSlash(FStringView Path)
{
    const size_t Slash = Path.find_last_of("/\\");
    return Slash;
}
} // namespace

void FPaths::Initialize(FStringView CommandLine)
{
    FPathState& S = State();
    std::lock_guard Lock(S.Mutex);
    InitializeLocked(S, CommandLine);
}

void FPaths::AddIsolatedRunOption(FStringView Option, FStringView Suffix)
{
    if (!IsSafeFileName(Suffix))
    {
        return;
    }
    FPathState& S = State();
    std::lock_guard Lock(S.Mutex);
    S.IsolatedRunOptions.emplace_back(FString(Option), FString(Suffix));
}

void FPaths::SetProjectSavedDir(const FString& Dir)
{
    FPathState& S = State();
    std::lock_guard Lock(S.Mutex);
    // The rest of the state must be filled first. Otherwise the next getter would still find
    // bInitialized false, run InitializeLocked and overwrite Dir.
    if (!S.bInitialized)
    {
        InitializeLocked(S, FCommandLine::Get());
    }
    S.SavedDir = MakeAbsolute(Dir);
}

void FPaths::SetContentDir(const FString& Dir)
{
    FPathState& S = State();
    std::lock_guard Lock(S.Mutex);
    if (!S.bInitialized)
    {
        InitializeLocked(S, FCommandLine::Get());
    }
    S.ContentDir = MakeAbsolute(Dir);
}

FString FPaths::ProjectSavedDir() { return GetSaved(); }
FString FPaths::SaveGamesDir() { return SavedSub("SaveGames"); }
FString FPaths::ConfigDir() { return SavedSub("Config"); }
FString FPaths::LogsDir() { return SavedSub("Logs"); }
FString FPaths::FieldNotesDir() { return SavedSub("FieldNotes"); }
FString FPaths::AutoTestDir() { return SavedSub("AutoTest"); }
FString FPaths::CrashesDir() { return SavedSub("Crashes"); }

FString FPaths::ContentDir()
{
    FPathState& S = State();
    std::lock_guard Lock(S.Mutex);
    if (!S.bInitialized)
    {
        InitializeLocked(S, FCommandLine::Get());
    }
    return S.ContentDir;
}

FString FPaths::DefaultConfigDir() { return ContentDir() + "/Config"; }

FString FPaths::Combine(std::initializer_list<FStringView> Parts)
{
    FString Result;
    for (FStringView Part : Parts)
    {
        if (Part.empty())
        {
            continue;
        }
        if (Result.empty())
        {
            Result.append(Part);
            continue;
        }
        // Slashes are trimmed on both sides of the joint before one is added. A first part of "/"
        // is emptied here and gets its slash back, so "/" and "b" give "/b".
        while (!Part.empty() && Part.front() == '/')
        {
            Part.remove_prefix(1);
        }
        while (!Result.empty() && Result.back() == '/')
        {
            Result.pop_back();
        }
        Result.push_back('/');
        Result.append(Part);
    }
    return Result;
}

FString FPaths::GetCleanFilename(FStringView Path)
{
    const size_t Slash = LastSlash(Path);
    // A path that ends in a slash gives an empty name.
    return FString(Slash == FStringView::npos ? Path : Path.substr(Slash + 1));
}

FString FPaths::GetBaseFilename(FStringView Path)
{
    const FString Name = GetCleanFilename(Path);
    const size_t Dot = Name.find_last_of('.');
    // A dot in first place belongs to the name, so ".profile" is returned whole.
    return (Dot == FString::npos || Dot == 0) ? Name : Name.substr(0, Dot);
}

FString FPaths::GetExtension(FStringView Path, bool bIncludeDot)
{
    const FString Name = GetCleanFilename(Path);
    const size_t Dot = Name.find_last_of('.');
    if (Dot == FString::npos || Dot == 0)
    {
        return FString();
    }
    return Name.substr(bIncludeDot ? Dot : Dot + 1);
}

FString FPaths::GetPath(FStringView Path)
{
    const size_t Slash = LastSlash(Path);
    if (Slash == FStringView::npos)
    {
        return FString();
    }
    // For a file directly under the root, such as "/c.txt", the slash itself is the folder.
    return FString(Slash == 0 ? Path.substr(0, 1) : Path.substr(0, Slash));
}

bool FPaths::IsSafeFileName(FStringView Name)
{
    if (Name.empty() || Name.size() > 255 || Name == "." || Name.find("..") != FStringView::npos)
    {
        return false;
    }
    for (const char C : Name)
    {
        // Where char is signed, bytes of 0x80 and above would be negative and fall below 0x20. The
        // unsigned value keeps UTF-8 names acceptable.
        const unsigned char U = static_cast<unsigned char>(C);
        if (C == '/' || C == '\\' || U < 0x20 || U == 0x7F)
        {
            return false;
        }
    }
    return true;
}

FString FPaths::MakeSafeFileName(FStringView Name)
{
    FString Result;
    for (const char C : Name)
    {
        const unsigned char U = static_cast<unsigned char>(C);
        Result.push_back((C == '/' || C == '\\' || U < 0x20 || U == 0x7F) ? '_' : C);
    }
    while (Result.find("..") != FString::npos)
    {
        Result = Str::Replace(Result, "..", "_");
    }
    if (Result.size() > 255)
    {
        Result.resize(255);
        // Cutting may split a UTF-8 sequence; drop a partial one at the end.
        size_t Lead = Result.size();
        // Steps back over continuation bytes to the last byte that starts a character. If 0xE2
        // sits at index 253 with one continuation byte after it, Lead stops at 254 and Length is
        // 3; 253 + 3 exceeds 255, so the text is cut to 253 bytes.
        while (Lead > 0 && (static_cast<unsigned char>(Result[Lead - 1]) & 0xC0) == 0x80)
        {
            --Lead;
        }
        if (Lead > 0 && static_cast<unsigned char>(Result[Lead - 1]) >= 0xC0)
        {
            const unsigned char L = static_cast<unsigned char>(Result[Lead - 1]);
            const size_t Length = L >= 0xF0 ? 4 : L >= 0xE0 ? 3 : 2;
            if (Lead - 1 + Length > Result.size())
            {
                Result.resize(Lead - 1);
            }
        }
    }
    // Checked last, after the replacements and the cut, so the fallback covers whatever they
    // leave.
    if (Result.empty() || Result == ".")
    {
        Result = "_";
    }
    return Result;
}
