/*
 * Feeds a clock pairs of current time and running drawing total, and checks how it splits each
 * frame into drawing and game-thread time.
 */
#include "Zorvane/Test/ZorvGameThreadClock.h"

#include <gtest/gtest.h>

TEST(ZorvGameThreadClock, TheGameThreadsFrameIsTheRealTimeLessTheDrawingBetweenTicks)
{
    struct FCase
    {
        double Now, DrawTotal;
        double Real, Draw, GameThread;
        const char* What;
    };
    // Times in binary-exact steps (1/64 s and multiples) so the differences are exact.
    const FCase Cases[] = {
        {10.0, 5.0, 0.0, 0.0, 0.0, "the first tick has no frame before it"},
        {10.25, 5.1875, 0.25, 0.1875, 0.0625, "a drawn frame: 250 ms, 187.5 of them drawing"},
        {10.3125, 5.1875, 0.0625, 0.0, 0.0625, "a frame with nothing drawn keeps all its time"},
        {10.5, 5.3125, 0.1875, 0.125, 0.0625, "another drawn frame"},
        {10.5625, 1.0, 0.0625, 0.0, 0.0625, "a drawing total that went backwards counts as no drawing"},
        {10.625, 1.125, 0.0625, 0.0625, 0.0, "drawing never counts for more than the frame's real time"},
        {10.625, 1.125, 0.0, 0.0, 0.0, "two ticks at one instant"},
    };
    FZorvGameThreadClock Clock;
    // One clock runs through all the rows, so their order matters: each result is the difference
    // from the row before.
    for (const FCase& C : Cases)
    {
        // After the total falls from 5.3125 to 1.0, the clock measures on from 1.0. The next row
        // adds 0.125 s of drawing in a frame of 0.0625 s, so drawing is cut to 0.0625 and nothing
        // is left for the game thread.
        const FZorvTickFrame Frame = Clock.Tick(C.Now, C.DrawTotal);
        EXPECT_EQ(Frame.RealSeconds, C.Real) << C.What;
        EXPECT_EQ(Frame.DrawSeconds, C.Draw) << C.What;
        EXPECT_EQ(Frame.GameThreadSeconds, C.GameThread) << C.What;
    }

    // After a reset the next tick starts afresh.
    Clock.Reset();
    const FZorvTickFrame First = Clock.Tick(20.0, 9.0);
    EXPECT_EQ(First.RealSeconds, 0.0);
    EXPECT_EQ(First.GameThreadSeconds, 0.0);
    const FZorvTickFrame Next = Clock.Tick(20.125, 9.0625);
    EXPECT_EQ(Next.RealSeconds, 0.125);
    EXPECT_EQ(Next.GameThreadSeconds, 0.0625);
}
