/*
 * Feeds frame times in seconds to a tally and asks whether their mean keeps up with a given frame
 * rate.
 */
#include "Zorvane/Test/ZorvFrameStats.h"

#include <gtest/gtest.h>

TEST(ZorvFrameStats, NoMeasuredFramesFailsTheFrameRateCheck)
{
    FZorvFrameStats Stats;
    EXPECT_EQ(Stats.AverageSeconds(), 0.0);
    EXPECT_FALSE(Stats.Holds(30.0));
}

TEST(ZorvFrameStats, TheMeanMustLieBelowTheFrameBudget)
{
    FZorvFrameStats Stats;
    for (double Ms : {20.0, 30.0, 40.0})
    {
        Stats.Add(Ms / 1000.0);
    }
    EXPECT_EQ(Stats.Frames, 3);
    EXPECT_NEAR(Stats.AverageSeconds(), 0.030, 1e-12);
    EXPECT_NEAR(Stats.WorstSeconds, 0.040, 1e-12);
    // The mean of 30 ms is under the 33.3 ms allowed at 30 fps but over the 25 ms allowed at 40,
    // although one frame took 40 ms.
    EXPECT_TRUE(Stats.Holds(30.0));
    EXPECT_FALSE(Stats.Holds(40.0));

    // A mean of exactly the budget fails (1/16 s at 16 fps, exact in binary).
    Stats.Clear();
    Stats.Add(0.0625);
    EXPECT_FALSE(Stats.Holds(16.0));
    EXPECT_NEAR(Stats.FramesPerSecond(), 16.0, 1e-9);
}
