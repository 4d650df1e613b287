/*
 * Fixes the results of the scalar and vector math helpers where conventions differ: rounding of
 * halves and negatives, mixed argument types, clamping at the ends of a range, and wrapping. Each
 * test is independent and calls pure functions with small numbers that can be worked out by hand.
 */
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"

#include <gtest/gtest.h>

TEST(MathTest, RoundToIntRoundsHalvesUpward)
{
    struct FCase
    {
        double In;
        int32 Out;
    };
    // Halves go up, not away from zero, as in floor(x + 0.5): -2.5 gives floor(-2.0) = -2, while
    // -2.51 gives floor(-2.01) = -3.
    const FCase Cases[] = {{2.5, 3}, {-2.5, -2}, {-2.51, -3}, {0.49, 0}, {-0.5, 0}, {1.5, 2}, {-1.5, -1}, {7.0, 7}};
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FMath::RoundToInt(C.In), C.Out) << C.In;
        EXPECT_EQ(FMath::RoundToInt(static_cast<float>(C.In)), C.Out) << C.In;
    }
}

TEST(MathTest, FloorCeilTruncOnNegatives)
{
    EXPECT_EQ(FMath::FloorToInt(-1.25), -2);
    EXPECT_EQ(FMath::CeilToInt(-1.25), -1);
    EXPECT_EQ(FMath::TruncToInt(-1.75), -1);
    // The fraction is measured from the floor, so it is not negative: -1.25 - (-2) = 0.75.
    EXPECT_FLOAT_EQ(FMath::Frac(-1.25f), 0.75f);
    // The remainder takes the sign of the dividend, unlike PositiveModulo: -7 = -2 * 3 - 1.
    EXPECT_DOUBLE_EQ(FMath::Fmod(-7.0, 3.0), -1.0);
    // A zero divisor gives 0, where std::fmod would give NaN.
    EXPECT_DOUBLE_EQ(FMath::Fmod(5.0, 0.0), 0.0);
}

TEST(MathTest, IntegerDivisionRoundsTowardNegativeInfinity)
{
    struct FCase
    {
        int32 A, B, Down, Up, Mod;
    };
    // The remainder belongs to the downward quotient: -7 / 2 goes down to -4, and -7 - (-4 * 2) =
    // 1. Likewise -1 / 32 goes down to -1 and leaves 31.
    const FCase Cases[] = {{7, 2, 3, 4, 1}, {-7, 2, -4, -3, 1}, {-8, 4, -2, -2, 0}, {0, 5, 0, 0, 0}, {-1, 32, -1, 0, 31}};
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FMath::DivideAndRoundDown(C.A, C.B), C.Down) << C.A << "/" << C.B;
        EXPECT_EQ(FMath::DivideAndRoundUp(C.A, C.B), C.Up) << C.A << "/" << C.B;
        EXPECT_EQ(FMath::PositiveModulo(C.A, C.B), C.Mod) << C.A << "%" << C.B;
    }
}

TEST(MathTest, ClampSignLerpSmoothStep)
{
    EXPECT_EQ(FMath::Clamp(5, 0, 3), 3);
    EXPECT_EQ(FMath::Clamp(-5, 0, 3), 0);
    // Mixed types: float value with integer limits stays float; float with double meets in double.
    static_assert(std::is_same_v<decltype(FMath::Clamp(0.5f, 0, 1)), float>);
    static_assert(std::is_same_v<decltype(FMath::Max(1.0f, 2.0)), double>);
    EXPECT_EQ(FMath::Clamp(1.5f, 0, 1), 1.0f);
    EXPECT_EQ(FMath::Min(2.5f, 1), 1.0f);
    EXPECT_EQ(FMath::Sign(-0.2), -1.0);
    EXPECT_EQ(FMath::Sign(0.0), 0.0);
    EXPECT_DOUBLE_EQ(FMath::Lerp(10.0, 20.0, 0.25), 12.5);
    EXPECT_DOUBLE_EQ(FMath::SmoothStep(0.0, 2.0, -1.0), 0.0);
    EXPECT_DOUBLE_EQ(FMath::SmoothStep(0.0, 2.0, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(FMath::SmoothStep(0.0, 2.0, 3.0), 1.0);
}

TEST(MathTest, MappedRangeClampsToOutput)
{
    const FVector2D In(0.0, 10.0);
    const FVector2D Out(100.0, 200.0);
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, Out, 5.0), 150.0);
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, Out, -5.0), 100.0);
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, Out, 50.0), 200.0);
    // Without the clamp the line runs on past the range: 100 + 20 / 10 * 100 = 300.
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueUnclamped(In, Out, 20.0), 300.0);
}

TEST(MathTest, InterpToApproachesWithoutOvershoot)
{
    // Moves by the share time * speed of the distance: 0.1 * 5 = 0.5, half of 10. The next case
    // has a share of 5, which is held at 1.
    EXPECT_DOUBLE_EQ(FMath::FInterpTo(0.0, 10.0, 0.1, 5.0), 5.0);
    EXPECT_DOUBLE_EQ(FMath::FInterpTo(0.0, 10.0, 1.0, 5.0), 10.0);
    // A speed of zero jumps straight to the target rather than standing still.
    EXPECT_DOUBLE_EQ(FMath::FInterpTo(0.0, 10.0, 0.1, 0.0), 10.0);
    EXPECT_DOUBLE_EQ(FMath::FInterpConstantTo(0.0, 10.0, 0.5, 4.0), 2.0);
    EXPECT_DOUBLE_EQ(FMath::FInterpTo(0.0, 10.0, 0.125f, 4), 5.0);
    EXPECT_FLOAT_EQ(FMath::InterpTo(0.0f, 10.0f, 0.1f, 5.0f), 5.0f);
    // The step could be 0.5 * 4 = 2, but only 1 is left, so it stops on the target.
    EXPECT_DOUBLE_EQ(FMath::FInterpConstantTo(0.0, -1.0, 0.5, 4.0), -1.0);
    const FVector V = FMath::VInterpTo(FVector::ZeroVector, FVector(10.0, 0.0, -20.0), 0.1, 5.0);
    EXPECT_TRUE(V.Equals(FVector(5.0, 0.0, -10.0)));
    // The distance is 50 and the step 10, so a fifth of each component is covered.
    const FVector C = FMath::VInterpConstantTo(FVector::ZeroVector, FVector(0.0, 30.0, 40.0), 1.0, 10.0);
    EXPECT_TRUE(C.Equals(FVector(0.0, 6.0, 8.0)));
}

TEST(MathTest, AnglesUnwind)
{
    EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(370.0), 10.0);
    EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(-190.0), 170.0);
    // The upper end stays as it is and does not turn into -180.
    EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(180.0), 180.0);
    EXPECT_DOUBLE_EQ(FMath::FindDeltaAngleDegrees(350.0, 10.0), 20.0);
    EXPECT_NEAR(FMath::DegreesToRadians(180.0), UE_DOUBLE_PI, 1e-15);
}

TEST(MathTest, WrapIntegersAndFloats)
{
    // Both integer limits belong to the range, so 0 to 3 has a period of 4: 5 - 4 = 1 and -1 + 4 =
    // 3. For floats the period is the plain difference, 360.
    EXPECT_EQ(FMath::Wrap(5, 0, 3), 1);
    EXPECT_EQ(FMath::Wrap(-1, 0, 3), 3);
    EXPECT_FLOAT_EQ(FMath::Wrap(370.0f, 0.0f, 360.0f), 10.0f);
    EXPECT_FLOAT_EQ(FMath::Wrap(-30.0f, 0.0f, 360.0f), 330.0f);
}
