/*
 * Checks the text of a formatted line, and which lines reach a registered output device, using a
 * device that keeps what it is given.
 */
#include "Engine/Core/Log.h"

#include <gtest/gtest.h>

namespace
{
struct FCaptureDevice : FOutputDevice
{
    TArray<FLogLine> Lines;
    void Serialize(const FLogLine& Line) override { Lines.push_back(Line); }
};
} // namespace

TEST(Log, PrefixHasTimeFrameCategoryAndVerbosity)
{
    // 2026-12-18 19:52:22.045 UTC
    const FString Line = FLog::FormatLine(LogTemp, ELogVerbosity::Warning, "Hello", 1797623542045LL, 7);
    // The last three digits of the millisecond time follow the colon; frame 7 is padded to three
    // places.
    EXPECT_EQ(Line, "[2026.12.18-19.52.22:045][  7]LogTemp: Warning: Hello");
}

TEST(Log, DevicesSeeActiveLinesOnly)
{
    FCaptureDevice Device;
    FLog::AddOutputDevice(&Device);
    LogTemp.SetVerbosity(ELogVerbosity::Log);
    UE_LOG(LogTemp, Log, "Value %d of %s", 3, "four");
    UE_LOG(LogTemp, Verbose, "hidden");
    // Must come before Device goes out of scope.
    FLog::RemoveOutputDevice(&Device);
    UE_LOG(LogTemp, Log, "after removal");
    ASSERT_EQ(Device.Lines.size(), 1u);
    EXPECT_EQ(Device.Lines[0].Message, "Value 3 of four");
    EXPECT_EQ(Device.Lines[0].Category, &LogTemp);
}
