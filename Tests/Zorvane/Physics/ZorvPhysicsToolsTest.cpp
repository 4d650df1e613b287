// The physics asset report: its body, joint and pair lines, and the pair list's cap.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/PhysicsAsset.h"
#include "Zorvane/Physics/ZorvPhysicsTools.h"

#include <cstring>

#include <gtest/gtest.h>

TEST(ZorvPhysicsTools, TheReportListsBodiesJointsAndThePairsThatTouch)
{
    // A null asset still gets an answer, a fixed sentence, so a caller can print the report
    // without checking the asset first.
    EXPECT_EQ(UZorvPhysicsTools::DescribePhysicsAsset(nullptr, nullptr), "no physics asset");
    UPhysicsAsset* Asset = NewObject<UPhysicsAsset>(nullptr, nullptr, FName("PA_Test"));
    // The figures after the transform can be read off the pelvis line of the report: radius 10,
    // length 20, mass 12 kg, then damping 0.05 and 0.60. The masses 12, 8 and 4.5 add up to the
    // 24.5 kg total.
    Asset->Bodies = {{FName("pelvis"), FTransform::Identity, 10.0, 20.0, 12.0, 0.05, 0.6},
                     {FName("spine"), FTransform::Identity, 8.0, 16.0, 8.0, 0.05, 0.6},
                     {FName("head"), FTransform::Identity, 9.0, 9.0, 4.5, 0.05, 0.6}};
    Asset->Joints = {{FName("spine"), FName("pelvis"), FTransform::Identity, 30.0, 30.0, 20.0}};
    const FString Report = UZorvPhysicsTools::DescribePhysicsAsset(Asset, nullptr);
    EXPECT_TRUE(Str::StartsWith(Report, "PA_Test: 3 bodies, 1 joints\n")) << Report;
    EXPECT_NE(Report.find("  body pelvis        12.0 kg damp 0.05/0.60 ccd 0 mat - capsule c(0.0 0.0 0.0) rot(0 0 0) R 10.0 L 20.0\n"),
              FString::npos)
        << Report;
    EXPECT_NE(Report.find("  total 24.5 kg\n"), FString::npos) << Report;
    EXPECT_NE(Report.find("  joint spine        (pelvis <- spine) swing1 lim 30 swing2 lim 30 twist lim 20\n"), FString::npos) << Report;
    // Three pairs; the joint's pair never touches.
    EXPECT_NE(Report.find("  self-collision: 2 of 3 body pairs enabled: pelvis/head spine/head\n"), FString::npos) << Report;

    // Thirty bodies: all 435 pairs counted, the list cut once it passes its cap.
    Asset->Joints.clear();
    Asset->Bodies.clear();
    for (int32 I = 0; I < 30; ++I)
    {
        // Thirty bodies make 30 x 29 / 2 = 435 pairs, and with the joints cleared none is left out
        // of the count.
        Asset->Bodies.push_back({FName(Str::Printf("bone_%02d", I)), FTransform::Identity, 5.0, 10.0, 1.0, 0.05, 0.6});
    }
    const FString Big = UZorvPhysicsTools::DescribePhysicsAsset(Asset, nullptr);
    const size_t At = Big.find("  self-collision: 435 of 435 body pairs enabled:");
    ASSERT_NE(At, FString::npos);
    // Counts what follows the header up to the end of the report, less one character, so the
    // figure holds only while the pair list is the report's last line.
    const size_t ListLength = Big.size() - At - std::strlen("  self-collision: 435 of 435 body pairs enabled:") - 1;
    EXPECT_GE(ListLength, UZorvPhysicsTools::MaxPairListChars);
    // One entry such as " bone_00/bone_01" is 16 characters, so a list that stops just after
    // passing the cap overshoots by less than 20.
    EXPECT_LT(ListLength, UZorvPhysicsTools::MaxPairListChars + 20);
    // With null as its second argument the builder hands back null.
    EXPECT_EQ(UZorvPhysicsTools::BuildFracturedCollection("x", nullptr, 8, 1), nullptr);
}
