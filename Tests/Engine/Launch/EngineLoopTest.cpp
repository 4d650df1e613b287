#include "Engine/Launch/EngineLoop.h"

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
} // namespace
