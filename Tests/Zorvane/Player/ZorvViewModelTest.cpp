#include "Zorvane/Player/ZorvBucketPose.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
FVector Offset(int32 Style, float T)
{
    FVector O;
    FRotator R;
    AZorvCharacter::EvaluateSwing(Style, T, O, R);
    return O;
}

FRotator Turn(int32 Style, float T)
{
    FVector O;
    FRotator R;
    AZorvCharacter::EvaluateSwing(Style, T, O, R);
    return R;
}
} // namespace

TEST(ZorvSwingCurves, EveryCurveStartsAtRest)
{
    for (int32 Style : {0, 1, 2, 5, 6, 7, 8})
    {
        EXPECT_NEAR(Offset(Style, 0.f).Size(), 0.0, 1e-4) << Style;
        EXPECT_NEAR(Turn(Style, 0.f).Pitch, 0.0, 1e-4) << Style;
        EXPECT_NEAR(Turn(Style, 0.f).Roll, 0.0, 1e-4) << Style;
        EXPECT_EQ(Turn(Style, 0.5f).Yaw, 0.0) << Style;
    }
}

TEST(ZorvSwingCurves, PickaxeIsContinuousAtItsJoins)
{
    // The pitch is the curve's b: 28 at t = 0.3 and -48 at t = 0.55 from both sides.
    EXPECT_NEAR(Turn(2, 0.3f - 1e-5f).Pitch, 28.0, 0.01);
    EXPECT_NEAR(Turn(2, 0.3f).Pitch, 28.0, 0.01);
    EXPECT_NEAR(Turn(2, 0.55f - 1e-5f).Pitch, -48.0, 0.01);
    EXPECT_NEAR(Turn(2, 0.55f).Pitch, -48.0, 0.01);
    EXPECT_NEAR(Turn(2, 1.f).Pitch, 0.0, 1e-4);
    // At the strike: c = 1, so forward 16, up -10 and roll 8.
    EXPECT_NEAR(Offset(2, 0.55f).X, 16.0, 0.01);
    EXPECT_NEAR(Offset(2, 0.55f).Z, -10.0, 0.01);
    EXPECT_NEAR(Turn(2, 0.55f).Roll, 8.0, 0.01);
}

TEST(ZorvSwingCurves, ShovelEndsAtRestAndDefaultPeaksMidway)
{
    EXPECT_NEAR(Offset(1, 1.f).Size(), 0.0, 1e-3);
    EXPECT_NEAR(Offset(0, 0.5f).X, 18.0, 1e-4);
    EXPECT_NEAR(Offset(0, 0.5f).Z, -6.0, 1e-4);
    EXPECT_NEAR(Turn(0, 0.5f).Pitch, -45.0, 1e-4);
}

TEST(ZorvBucketPose, OverridesTakeSixOrSevenParts)
{
    FVector L(1, 2, 3);
    FRotator R(4, 5, 6);
    float Extra = 60.f;
    EXPECT_TRUE(FZorvBucketPose::ParseOverride("78,21,-47,35,-10,0", L, R, Extra));
    EXPECT_EQ(L, FVector(78, 21, -47));
    EXPECT_EQ(R, FRotator(35, -10, 0));
    EXPECT_EQ(Extra, 0.f);
    EXPECT_TRUE(FZorvBucketPose::ParseOverride("1,2,3,4,5,6,7", L, R, Extra));
    EXPECT_EQ(Extra, 7.f);
    EXPECT_TRUE(FZorvBucketPose::ParseOverride("x,2,3,4,5,6", L, R, Extra));
    EXPECT_EQ(L.X, 0.0);
    for (const char* Bad : {"1,2,3,4,5", "1,2,3,4,5,6,7,8", ""})
    {
        L = FVector(9, 9, 9);
        EXPECT_FALSE(FZorvBucketPose::ParseOverride(Bad, L, R, Extra)) << Bad;
        EXPECT_EQ(L, FVector(9, 9, 9)) << Bad;
    }
    FZorvBucketPose Pose;
    Pose.ReadCommandLine("-ZorvBucketCarry=78,21,-47,35,-10,0 -ZorvBucketArm=Lift,0.4 -ZorvBucketTP=1,2");
    EXPECT_EQ(Pose.Carry.Location, FVector(78, 21, -47));
    EXPECT_EQ(Pose.Carry.Extra, 0.f);
    EXPECT_EQ(Pose.ArmAnim, "Lift");
    EXPECT_FLOAT_EQ(Pose.ArmTime, 0.4f);
    EXPECT_FLOAT_EQ(Pose.TPReachPitch, -50.f);
}

TEST(ZorvBucketPose, ThePourTipsTheMouthAwayFromTheViewInOneSweep)
{
    // The angle between the view (x) and the bucket's forward axis: carry and tip share their
    // 60 degree turn about the bucket's own up axis, so a pour only tips the bucket. Worked out
    // from the two poses' rotation matrices: 56.38 degrees carried, 102.24 degrees at full tip.
    const FZorvBucketPose Pose;
    EXPECT_FLOAT_EQ(Pose.Carry.Extra, 60.f);
    EXPECT_FLOAT_EQ(Pose.Tip.Extra, 60.f);
    const auto OffView = [](const FQuat& Q) {
        return std::acos(std::clamp(Q.GetForwardVector().X, -1.0, 1.0)) * 180.0 / UE_PI;
    };
    const FQuat Carry = Pose.Carry.ToTransform().GetRotation();
    const FQuat Tip = Pose.Tip.ToTransform().GetRotation();
    EXPECT_NEAR(OffView(Carry), 56.38, 0.05);
    EXPECT_NEAR(OffView(Tip), 102.24, 0.05);
    // On the way from carry to tip the angle first settles by just over a degree (well inside
    // the 4 degree wobble the pour's measure lets pass), then only climbs: one tip, never a dip
    // and back up. Without the shared turn a pour dipped from 56 to 37 degrees and back.
    const double Carried = OffView(Carry);
    double Last = Carried;
    bool bClimbing = false;
    for (int32 Step = 1; Step <= 40; ++Step)
    {
        const double Angle = OffView(FQuat::Slerp(Carry, Tip, Step / 40.0));
        EXPECT_GT(Angle, Carried - 1.5) << "step " << Step;
        if (Angle > Last)
        {
            bClimbing = true;
        }
        else
        {
            EXPECT_FALSE(bClimbing) << "falls again at step " << Step;
        }
        Last = Angle;
    }
    EXPECT_TRUE(bClimbing);
}

TEST(ZorvBucketPose, ClodsAreGoneWhileTheBucketTips)
{
    // A 1.05 s pour: the clods shrink away between 0.24 s and 0.57 s.
    EXPECT_FLOAT_EQ(AZorvCharacter::PourShrink(0.f), 1.f);
    EXPECT_NEAR(AZorvCharacter::PourShrink(0.2286f), 1.f, 1e-3);
    EXPECT_NEAR(AZorvCharacter::PourShrink(0.5429f), 0.f, 1e-3);
    EXPECT_FLOAT_EQ(AZorvCharacter::PourShrink(0.8f), 0.f);
    EXPECT_FLOAT_EQ(AZorvCharacter::PourTip(0.f), 0.f);
    EXPECT_FLOAT_EQ(AZorvCharacter::PourTip(0.4f), 1.f);
    EXPECT_NEAR(AZorvCharacter::PourTip(0.9999f), 0.f, 1e-3);
}
