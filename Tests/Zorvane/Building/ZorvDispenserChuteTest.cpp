/*
 * Checks the dispenser chute's plain calculations without a world: how a box of given half extents
 * is laid or refused, how far the flap stands open at a given age, and how bright the lamp is.
 * Each function gets its result from its argument alone, so the tests can run in any order.
 */
#include "Zorvane/Building/ZorvDispenserChute.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(ZorvDispenserChute, DecisionTable)
{
    struct FCase
    {
        // Half extents in cm, so the sides are twice these numbers; the limits in the cases below
        // are for whole sides.
        FVector Half;
        bool bTooBig;
        int32 Longest, Shortest;
        float Clearance;
    };
    // A box is too big with its middle side over 70 cm or its shortest over 60 cm. Equal sides
    // give the longest axis to the lower index and the shortest to the higher, so a cube yields 0
    // and 2.
    const FCase Cases[] = {
        {FVector(15, 15, 15), false, 0, 2, 14.f},   // a helmet-sized box
        {FVector(100, 10, 5), false, 0, 2, 28.f},   // a plank: 2 x 100 x 0.894 - 51 = 127.9 > 70
        {FVector(10, 100, 5), false, 1, 2, 28.f},
        {FVector(5, 10, 100), false, 2, 0, 28.f},
        {FVector(50, 40, 10), true, 0, 2, 14.f},    // middle side 80 cm
        {FVector(50, 35, 20), false, 0, 2, 14.f},   // middle side exactly 70 cm still fits
        {FVector(40, 31, 31), true, 0, 2, 14.f},    // shortest side 62 cm
        {FVector(40, 30, 30), false, 0, 2, 14.f},   // shortest side exactly 60 cm
    };
    for (const FCase& C : Cases)
    {
        const ZorvDispenserChute::FChuteDecision D = ZorvDispenserChute::Decide(C.Half);
        EXPECT_EQ(D.bTooBig, C.bTooBig) << C.Half.X << " " << C.Half.Y << " " << C.Half.Z;
        EXPECT_EQ(D.LongestAxis, C.Longest) << C.Half.X << " " << C.Half.Y << " " << C.Half.Z;
        EXPECT_EQ(D.ShortestAxis, C.Shortest) << C.Half.X << " " << C.Half.Y << " " << C.Half.Z;
        // The axes are 0, 1 and 2, which add up to 3, so the one left over is 3 less the other
        // two.
        EXPECT_EQ(D.MiddleAxis, 3 - C.Longest - C.Shortest);
        EXPECT_FLOAT_EQ(D.ClearanceCm, C.Clearance) << C.Half.X;
    }
}

TEST(ZorvDispenserChute, FlapSwingsOpenAndFallsShutWithoutJumping)
{
    EXPECT_FLOAT_EQ(ZorvDispenserChute::FlapPitchAt(-0.1f), 0.f);
    // The flap opens evenly over the first 0.1 s: half the time gives half of 78 degrees.
    EXPECT_FLOAT_EQ(ZorvDispenserChute::FlapPitchAt(0.05f), 39.f);
    EXPECT_NEAR(ZorvDispenserChute::FlapPitchAt(0.1f), 78.f, 1e-4f);
    // Continuous where the trembling gives way to the fall, and where the fall meets the stop.
    EXPECT_NEAR(ZorvDispenserChute::FlapPitchAt(0.79999f), ZorvDispenserChute::FlapPitchAt(0.8f), 0.01f);
    EXPECT_NEAR(ZorvDispenserChute::FlapPitchAt(1.01999f), ZorvDispenserChute::FlapPitchAt(1.02f), 0.05f);
    EXPECT_NEAR(ZorvDispenserChute::FlapPitchAt(1.02f), 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(ZorvDispenserChute::FlapPitchAt(2.5f), 0.f);
    for (float A = 0.f; A <= 2.f; A += 0.001f)
    {
        // The limit lies 4 degrees above the open angle of 78 to leave room for the trembling.
        EXPECT_LE(ZorvDispenserChute::FlapPitchAt(A), 82.f);
        EXPECT_GE(ZorvDispenserChute::FlapPitchAt(A), 0.f);
    }
}

TEST(ZorvDispenserChute, LampFlashesAfterADrop)
{
    // Seconds after the drop: 0.05, 0.3 lit; 0.15 and from 0.7 resting.
    EXPECT_FLOAT_EQ(ZorvDispenserChute::LampIntensity(0.7f - 0.05f), 9000.f);
    EXPECT_FLOAT_EQ(ZorvDispenserChute::LampIntensity(0.7f - 0.3f), 9000.f);
    EXPECT_FLOAT_EQ(ZorvDispenserChute::LampIntensity(0.7f - 0.15f), 400.f);
    EXPECT_FLOAT_EQ(ZorvDispenserChute::LampIntensity(0.f), 400.f);
    // A flash long over must rest at 400 and not start blinking again.
    EXPECT_FLOAT_EQ(ZorvDispenserChute::LampIntensity(-1.f), 400.f);
}
