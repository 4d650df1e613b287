/*
 * Checks how the command line, the environment and registered options decide the saved and content
 * folders, and how the path helpers split, join and clean names. The folders are process-wide, so
 * each test that calls Initialize first creates a guard that puts them back when the test ends.
 */
#include "Engine/Core/Paths.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
// Restores the process-wide paths after a test moves them.
struct FPathsRestore
{
    // Copied before the test body runs, since Initialize replaces the folders.
    const FString Saved = FPaths::ProjectSavedDir();
    const FString Content = FPaths::ContentDir();
    ~FPathsRestore()
    {
        FPaths::SetProjectSavedDir(Saved);
        FPaths::SetContentDir(Content);
    }
};
} // namespace

TEST(Paths, SavedFolderFromCommandLine)
{
    FPathsRestore Restore;
    FPaths::Initialize("-saved=/tmp/zorv_saved/");
    // The trailing slash is dropped, so the subfolders below join with a single one.
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/zorv_saved");
    EXPECT_EQ(FPaths::SaveGamesDir(), "/tmp/zorv_saved/SaveGames");
    EXPECT_EQ(FPaths::ConfigDir(), "/tmp/zorv_saved/Config");
    EXPECT_EQ(FPaths::LogsDir(), "/tmp/zorv_saved/Logs");
    EXPECT_EQ(FPaths::FieldNotesDir(), "/tmp/zorv_saved/FieldNotes");
    EXPECT_EQ(FPaths::AutoTestDir(), "/tmp/zorv_saved/AutoTest");
    EXPECT_EQ(FPaths::CrashesDir(), "/tmp/zorv_saved/Crashes");

    // The suffix also applies to a folder named explicitly.
    FPaths::Initialize("-saved=/tmp/zorv/Saved -saveddirsuffix=_B");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/zorv/Saved_B");
    FPaths::Initialize("-saved=/tmp/zorv/Saved -saveddirsuffix=/../../etc");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/zorv/Saved"); // a path as suffix is refused

    FPaths::Initialize("-content=/opt/zorv/Content");
    EXPECT_EQ(FPaths::ContentDir(), "/opt/zorv/Content");
    EXPECT_EQ(FPaths::DefaultConfigDir(), "/opt/zorv/Content/Config");
}

TEST(Paths, DefaultSavedFolderFollowsXdg)
{
    FPathsRestore Restore;
    const char* Old = std::getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. After that Old
    // only tells whether the variable was set.
    const FString Kept = Old ? Old : "";
    const char* OldHome = std::getenv("HOME");
    const FString KeptHome = OldHome ? OldHome : "";
    setenv("XDG_DATA_HOME", "/tmp/xdgdata", 1);
    FPaths::Initialize("-saveddirsuffix=_2");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/xdgdata/zorvane/Saved_2");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/tmp/zorvhome", 1);
    // With XDG_DATA_HOME gone, the default falls back to .local/share under HOME.
    FPaths::Initialize("");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/zorvhome/.local/share/zorvane/Saved");
    // No else is needed, as the variable was already unset above.
    if (Old)
    {
        setenv("XDG_DATA_HOME", Kept.c_str(), 1);
    }
    if (OldHome)
    {
        setenv("HOME", KeptHome.c_str(), 1);
    }
}

// A run that must keep off the player's files (a self-test) gets a folder of its own unless the
// command line names one.
TEST(Paths, IsolatedRunsKeepToTheirOwnFolder)
{
    FPathsRestore Restore;
    const char* Old = std::getenv("XDG_DATA_HOME");
    const FString Kept = Old ? Old : "";
    setenv("XDG_DATA_HOME", "/tmp/xdgdata", 1);
    // The guard restores only the folders, not these registrations, so the options carry names of
    // their own.
    FPaths::AddIsolatedRunOption("ZorvPathsIsolated=", "_Isolated");
    FPaths::AddIsolatedRunOption("ZorvPathsBad=", "/../../etc");
    FPaths::Initialize("-ZorvPathsIsolated=saves");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/xdgdata/zorvane/Saved_Isolated");
    FPaths::Initialize("-ZorvPathsIsolated=saves -saved=/tmp/zorv/Saved");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/zorv/Saved");
    // An explicit suffix replaces the isolated one; the two are not chained into Saved_Isolated_2.
    FPaths::Initialize("-ZorvPathsIsolated=saves -saveddirsuffix=_2");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/xdgdata/zorvane/Saved_2");
    // A registered suffix that is a path is refused like one from the command line, leaving the
    // plain folder.
    FPaths::Initialize("-ZorvPathsBad=x");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/xdgdata/zorvane/Saved");
    FPaths::Initialize("-nullrhi");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/tmp/xdgdata/zorvane/Saved");
    if (Old)
    {
        setenv("XDG_DATA_HOME", Kept.c_str(), 1);
    }
    else
    {
        // The variable still holds this test's value here, so it must be removed if it was not set
        // before.
        unsetenv("XDG_DATA_HOME");
    }
}

TEST(Paths, TestsRunInTheirOwnSavedFolder)
{
    // Relies on the test program having chosen another folder than the default one and on the
    // earlier tests having restored it.
    EXPECT_EQ(FPaths::ProjectSavedDir().find("/.local/share/"), FString::npos);
}

TEST(Paths, NameHelpers)
{
    // Doubled slashes collapse and empty parts are skipped, but a leading slash on the first part
    // is kept.
    EXPECT_EQ(FPaths::Combine("a/", "/b", "", "c.txt"), "a/b/c.txt");
    EXPECT_EQ(FPaths::Combine("/root", "x"), "/root/x");
    EXPECT_EQ(FPaths::GetCleanFilename("a/b/c.tar.gz"), "c.tar.gz");
    // Only the last dot separates the extension.
    EXPECT_EQ(FPaths::GetBaseFilename("a/b/c.tar.gz"), "c.tar");
    EXPECT_EQ(FPaths::GetExtension("a/b/c.tar.gz"), "gz");
    // The dot belongs to the folder b.d, so the file c has no extension. A leading dot, as in
    // .hidden, does not start one either.
    EXPECT_EQ(FPaths::GetExtension("a/b.d/c", true), "");
    EXPECT_EQ(FPaths::GetExtension(".hidden"), "");
    EXPECT_EQ(FPaths::GetPath("a/b/c.txt"), "a/b");
    EXPECT_EQ(FPaths::GetPath("c.txt"), "");
    EXPECT_EQ(FPaths::GetPath("/c.txt"), "/");
}

TEST(Paths, SafeFileNames)
{
    const char* Safe[] = {"Zorvane_Autosave.sav", "My Site 2", "a.b", "Ünïcode"};
    for (const char* Name : Safe)
    {
        EXPECT_TRUE(FPaths::IsSafeFileName(Name)) << Name;
        EXPECT_EQ(FPaths::MakeSafeFileName(Name), Name);
    }
    // The embedded null needs the explicit length 3, otherwise the string would end after "a" and
    // be a valid name. Two dots are refused even in the middle of a name.
    const FString Unsafe[] = {"", ".", "..", "../x", "a/b", "a\\b", "x..y", FString("a\nb"), FString("a\0b", 3),
                              FString(256, 'x'), "/etc/passwd", FString("tab\there")};
    for (const FString& Name : Unsafe)
    {
        EXPECT_FALSE(FPaths::IsSafeFileName(Name)) << Name;
        // Whatever goes in, even an empty name, the cleaned name must pass the check itself.
        EXPECT_TRUE(FPaths::IsSafeFileName(FPaths::MakeSafeFileName(Name))) << Name;
    }
    // Each ".." and each slash becomes one underscore, which gives four before "etc".
    EXPECT_EQ(FPaths::MakeSafeFileName("../../etc/passwd"), "____etc_passwd");
}
