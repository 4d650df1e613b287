/*
 * Checks the process-wide record of named time spans kept while the program starts. Begin opens
 * the record, Note and FScopedStartSpan add spans, SecondsOf sums them by name, and LogAndStop
 * writes one line per name and closes it. The state is static, so each test begins and ends with
 * Begin. A small output device collects the report lines so that their text can be compared.
 */
#include "Engine/Core/StartTimes.h"

#include "Engine/Core/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace
{
// Keeps the lines the start's log gives.
class FStartLines final : public FOutputDevice
{
public:
    FStartLines() { FLog::AddOutputDevice(this); }
    ~FStartLines() override { FLog::RemoveOutputDevice(this); }
    void Serialize(const FLogLine& Line) override
    {
        // rfind from position 0 matches only at the start, so log lines from elsewhere do not
        // change the count.
        if (Line.Message.rfind("Start: ", 0) == 0)
        {
            Lines.push_back(Line.Message);
        }
    }
    TArray<FString> Lines;
};
} // namespace

TEST(StartTimes, SpansOfOneNameAddUpAndAreLoggedOnceInOrderOfTheirStart)
{
    FStartTimes::Begin();
    // Noted before "first" although it starts later, so the order of the report can come only from
    // the start times.
    FStartTimes::Note("second", 10.5, 10.75, 0.125);
    FStartTimes::Note("first", 10.25, 10.5, 0.25);
    FStartTimes::Note("second", 11.0, 11.5, 0.25);
    // Noted on another thread and without processor time, which the report shows as 0.0 ms.
    std::thread Other([] { FStartTimes::Note("beside", 10.0, 12.0); });
    Other.join();
    int32 Count = 0;
    EXPECT_DOUBLE_EQ(FStartTimes::SecondsOf("second", &Count), 0.75);
    EXPECT_EQ(Count, 2);

    FStartLines Log;
    // The argument is the report's zero: "second" starts at 10.5, so at 500 ms, and ends at 11.5,
    // so at 1500 ms. Its sum is only 750 ms because the gap between its two parts is not counted.
    FStartTimes::LogAndStop(10.0);
    ASSERT_EQ(Log.Lines.size(), 3u);
    EXPECT_EQ(Log.Lines[0], "Start: beside from 0 to 2000 ms, 2000.0 ms in 1 part (0.0 ms of processor time).");
    EXPECT_EQ(Log.Lines[1], "Start: first from 250 to 500 ms, 250.0 ms in 1 part (250.0 ms of processor time).");
    EXPECT_EQ(Log.Lines[2], "Start: second from 500 to 1500 ms, 750.0 ms in 2 parts (375.0 ms of processor time).");

    // Nothing is kept or logged after the first frame.
    EXPECT_FALSE(FStartTimes::IsNoting());
    FStartTimes::Note("late", 20.0, 21.0);
    {
        FScopedStartSpan Late("late");
    }
    EXPECT_EQ(FStartTimes::SecondsOf("late", &Count), 0.0);
    EXPECT_EQ(Count, 0);
    FStartTimes::LogAndStop(10.0);
    EXPECT_EQ(Log.Lines.size(), 3u);
    // LogAndStop closed the record, so it is opened again for whatever runs later in this process.
    FStartTimes::Begin();
}

TEST(StartTimes, AScopedSpanNotesItsOwnLife)
{
    FStartTimes::Begin();
    {
        FScopedStartSpan Span("scoped");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int32 Count = 0;
    // The bound lies a little under the 5 ms sleep to leave room for clock rounding.
    EXPECT_GE(FStartTimes::SecondsOf("scoped", &Count), 0.004);
    EXPECT_EQ(Count, 1);
    FStartTimes::Begin();
}
