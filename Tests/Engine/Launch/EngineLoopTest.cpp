/*
 * Checks what the engine loop takes from its command line and how long a frame it aims for. Each
 * row parses a string into options, then compares either the options or the frame time that
 * follows from them and a frame cap. Commands to run can come from the line itself and from a
 * file, and end up in one list.
 */
#include "Engine/Launch/EngineLoop.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/ScopedTempDir.h"

#include <gtest/gtest.h>

namespace
{
TEST(EngineLoopOptions, FrameRateAndFrameTimeLoggingTakeOnlyValuesInTheirRange)
{
    struct FCase
    {
        const char* CommandLine;
        double Fps;
        double LogFrameTimes;
    };
    // A value out of range is dropped, not clamped: -fps=5000 gives the default 60 and not some
    // upper limit. The ends 1 and 3600 still count as in range.
    const FCase Cases[] = {
        {"L_Site", 60.0, 0.0},
        {"L_Site -fps=120 -LogFrameTimes=1", 120.0, 1.0},
        {"L_Site -fps=0 -LogFrameTimes=0.05", 60.0, 0.0},
        {"L_Site -fps=5000 -LogFrameTimes=7200", 60.0, 0.0},
        {"L_Site -fps=1 -LogFrameTimes=3600", 1.0, 3600.0},
    };
    for (const FCase& Case : Cases)
    {
        const FEngineLoopOptions Options = FEngineLoop::ParseCommandLine(Case.CommandLine);
        EXPECT_EQ(Options.TargetFramesPerSecond, Case.Fps) << Case.CommandLine;
        EXPECT_EQ(Options.LogFrameTimesSeconds, Case.LogFrameTimes) << Case.CommandLine;
    }
}

TEST(EngineLoopPacing, AFrameCapSetsTheRateUnlessTheCommandLineAskedForASlowerOne)
{
    struct FCase
    {
        const char* CommandLine;
        float MaxFps;
        double FrameSeconds;
    };
    const FCase Cases[] = {
        {"L_Site", 0.f, 1.0 / 60.0},            // the loop's own 60
        {"L_Site", 144.f, 1.0 / 144.0},         // a cap replaces the default
        {"L_Site", 30.f, 1.0 / 30.0},
        {"L_Site -fps=20", 60.f, 1.0 / 20.0},   // a run paced at 20 stays at 20 under a 60 cap
        {"L_Site -fps=120", 60.f, 1.0 / 60.0},  // but a cap below the asked rate still holds
        {"L_Site -fps=20", 0.f, 1.0 / 20.0},
        {"L_Site -fps=0", 144.f, 1.0 / 144.0},  // an ignored -fps= asks for nothing
    };
    for (const FCase& Case : Cases)
    {
        const FEngineLoopOptions Options = FEngineLoop::ParseCommandLine(Case.CommandLine);
        // A cap of 0 means no cap, which leaves the parsed rate or the default.
        EXPECT_DOUBLE_EQ(FEngineLoop::PacedFrameSeconds(Options, Case.MaxFps), Case.FrameSeconds)
            << Case.CommandLine << " cap " << Case.MaxFps;
    }
}
} // namespace

TEST(EngineLoopOptions, ACommandFileAddsItsCommandsAfterTheCommandLinesAndAMissingOneAddsNone)
{
    const FScopedTempDir Dir;
    const FString Path = Dir.Get() + "/digs.txt";
    // Semicolons and line ends both separate commands; blank lines vanish and spaces around a
    // command are trimmed, so this text holds four commands.
    ASSERT_TRUE(FFileManager::Get().SaveStringToFile("ZorvTerrainDigAt 1 2 3 150; ZorvTerrainDigAt 4 5 6 150\n\n  wait 2 \nquit\n", Path));
    const FEngineLoopOptions Options = FEngineLoop::ParseCommandLine("L_Site -ExecCmds=Screenshot -ExecCmdsFile=" + Path);
    const TArray<FString> Expected = {"Screenshot", "ZorvTerrainDigAt 1 2 3 150", "ZorvTerrainDigAt 4 5 6 150", "wait 2", "quit"};
    EXPECT_EQ(Options.ExecCommands, Expected);
    // A file that cannot be found leaves the list empty, and parsing still returns options.
    EXPECT_TRUE(FEngineLoop::ParseCommandLine("L_Site -ExecCmdsFile=" + Dir.Get() + "/none.txt").ExecCommands.empty());
}
