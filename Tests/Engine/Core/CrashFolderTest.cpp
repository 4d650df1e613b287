/*
 * Drives the crash writer by calling Write with a signal number, without raising the signal. Arm
 * comes first, as it fixes the folder and the log path in process-wide state that SetErrorMessage
 * and Write then use. Two tests arm over a real log and read back what was written; the last arms
 * with a path that does not fit.
 */
#include "Engine/Core/CrashFolder.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
FString ReadText(const FString& Path)
{
    FString Text;
    FFileManager::Get().LoadFileToString(Text, Path);
    return Text;
}

// Arms a crash folder over a log file holding Log in a fresh temporary folder.
struct FArmedCrash
{
    FScopedTempDir Dir;
    FString Crashes;
    FString LogPath;

    explicit FArmedCrash(const FString& Log)
    {
        Crashes = Dir.Get() + "/Crashes";
        LogPath = Dir.Get() + "/Zorvane.log";
        FFileManager::Get().SaveStringToFile(Log, LogPath);
        FCrashFolder::Arm(Crashes, LogPath);
    }
};
} // namespace

TEST(CrashFolder, ASignalLeavesTheContextAndTheLogInAFolderOfItsOwn)
{
    FArmedCrash Crash("line one\nline two\n");
    const FString Folder = FCrashFolder::ArmedFolder();
    // rfind from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(Folder.rfind(Crash.Crashes + "/Crash-", 0), 0u) << Folder;
    FCrashFolder::Write(SIGSEGV);

    const FString Context = ReadText(Folder + "/" + FCrashFolder::ContextFileName);
    EXPECT_NE(Context.find("<EngineMode>Game</EngineMode>"), FString::npos) << Context;
    EXPECT_NE(Context.find("<ErrorMessage>Fatal signal 11</ErrorMessage>"), FString::npos) << Context;
    EXPECT_EQ(ReadText(Folder + "/Zorvane.log"), "line one\nline two\n");
}

TEST(CrashFolder, AFatalLineIsTheErrorMessageEscapedForXml)
{
    FArmedCrash Crash("log\n");
    // The markup characters become entities, and 0x01, which XML 1.0 does not allow, becomes a
    // space.
    FCrashFolder::SetErrorMessage("CastChecked: <A> & \"B\"\x01");
    FCrashFolder::Write(SIGABRT);
    const FString Context = ReadText(FCrashFolder::ArmedFolder() + "/" + FCrashFolder::ContextFileName);
    EXPECT_NE(Context.find("<ErrorMessage>CastChecked: &lt;A&gt; &amp; &quot;B&quot; </ErrorMessage>"), FString::npos) << Context;
}

TEST(CrashFolder, PathsTooLongForTheBuffersDisarm)
{
    FCrashFolder::Arm("/tmp/" + FString(2000, 'x'), "/tmp/Zorvane.log");
    EXPECT_TRUE(FCrashFolder::ArmedFolder().empty());
    FCrashFolder::Write(SIGSEGV); // nothing to write, nothing breaks
}
