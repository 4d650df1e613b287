#include "Zorvane/Core/ZorvFieldNotesWorld.h"

#include <gtest/gtest.h>

namespace
{
TEST(ZorvFieldNotesWorld, TheSiteClockRunsFromSevenToSevenAndPitchFoldsIntoAHalfTurn)
{
    struct FClock
    {
        float Left;
        float Length;
        const char* Clock;
    };
    for (const FClock& C : {FClock{1200, 1200, "07:00"}, FClock{600, 1200, "13:00"}, FClock{0, 1200, "19:00"}, FClock{-5, 1200, "19:00"},
                            FClock{1300, 1200, "07:00"}, FClock{100, 0, "07:00"}, FClock{1199, 1200, "07:00"}, FClock{1188, 1200, "07:07"}})
    {
        EXPECT_EQ(FZorvFieldNotesWorld::SiteClock(C.Left, C.Length), C.Clock) << C.Left << " " << C.Length;
    }
    struct FPitch
    {
        double In;
        double Out;
    };
    for (const FPitch& P : {FPitch{0, 0}, FPitch{180, 180}, FPitch{181, -179}, FPitch{-180, 180}, FPitch{-30, -30}, FPitch{390, 30}, FPitch{-540, 180}})
    {
        EXPECT_DOUBLE_EQ(FZorvFieldNotesWorld::FoldPitch(P.In), P.Out) << P.In;
    }
}
} // namespace
