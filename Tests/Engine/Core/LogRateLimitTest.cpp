#include "Engine/Core/LogRateLimit.h"

#include <gtest/gtest.h>

TEST(LogRateLimit, AFewLinesPerWindowThenACountOfTheRest)
{
    FLogRateLimit Limit(3, 10.0);
    struct FStep
    {
        double Now;
        bool bAllowed;
        int32 Suppressed;
    };
    const FStep Steps[] = {
        {0.0, true, 0},  {0.5, true, 0},  {1.0, true, 0}, // three lines in the window
        {2.0, false, 0}, {3.0, false, 0}, {9.9, false, 0}, // held back
        {10.0, true, 3},                                   // a new window names the three
        {10.1, true, 0}, {10.2, true, 0}, {10.3, false, 0},
        {25.0, true, 1},
        {5.0, true, 0}, // a clock that went back starts a new window
    };
    for (const FStep& Step : Steps)
    {
        int32 Suppressed = -1;
        EXPECT_EQ(Limit.Allow(Step.Now, Suppressed), Step.bAllowed) << Step.Now;
        EXPECT_EQ(Suppressed, Step.Suppressed) << Step.Now;
    }
}

TEST(LogRateLimit, SuppressedNoteNamesTheCount)
{
    EXPECT_EQ(FLogRateLimit::SuppressedNote(0), "");
    EXPECT_EQ(FLogRateLimit::SuppressedNote(12), " (12 similar lines suppressed)");
}
