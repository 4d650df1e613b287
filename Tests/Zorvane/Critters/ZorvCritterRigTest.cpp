// The critter walking rig on Kevin's 23-bone body: four footfalls a gait cycle at full gait and
// none at a gait weight of 0.3; the tail laid down to its 8 cm rest in the sit pose; the poseable
// mesh showing what the rig wrote.

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Object/Class.h"
#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Zorvane/Critters/ZorvCritterRig.h"

#include <gtest/gtest.h>

namespace
{
using B = EZorvCritterRigBone;

struct FRiggedKevin
{
    UPoseableMeshComponent* Mesh = NewObject<UPoseableMeshComponent>();
    FZorvCritterRig Rig;

    FRiggedKevin()
    {
        Mesh->SetSkeletalMesh(Cast<USkeletalMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Critters/SKM_Kevin.SKM_Kevin")));
    }
};
} // namespace

TEST(ZorvCritterRig, BindsKevinsBodyHeadAlongX)
{
    FRiggedKevin K;
    ASSERT_TRUE(K.Rig.Bind(K.Mesh));
    EXPECT_NEAR(K.Rig.Forward.X, 1.0, 1e-9);
    EXPECT_NEAR(K.Rig.YawOffset, 0.f, 1e-4f);
    // Kevin's left thigh is on -y, Right is +y: the left side lies against Right.
    EXPECT_EQ(K.Rig.SideSign, -1.f);
    // His tail joints stand 23, 19 and 16.6 cm up, all resting at 8.
    EXPECT_FLOAT_EQ(K.Rig.TailRest[0], 8.f);
    EXPECT_FLOAT_EQ(K.Rig.TailRest[2], 8.f);
    FZorvCritterRig Unbound;
    EXPECT_FALSE(Unbound.Bind(NewObject<UPoseableMeshComponent>()));
}

TEST(ZorvCritterRig, FourFootfallsAGaitCycleAtFullGait)
{
    struct FCase
    {
        float SpeedShare;
        int32 Footfalls;
    };
    // Kevin's stride is 26 cm at full gait speed 105 cm/s; 10.1 cycles cross every touch-down
    // phase ten times. At 0.3 of full speed the gait weight is 0.3, not over it: none count.
    for (const FCase& C : {FCase{1.f, 40}, FCase{0.3f, 0}})
    {
        FRiggedKevin K;
        ASSERT_TRUE(K.Rig.Bind(K.Mesh));
        const FZorvCritterGait Gait = FZorvCritterGait::Kevin();
        FZorvCritterPose Pose;
        Pose.Speed = Gait.FullGaitSpeed * C.SpeedShare;
        const float Cycle = Gait.StrideCm / Pose.Speed;
        const int32 Steps = 1010;
        for (int32 I = 0; I < Steps; ++I)
        {
            K.Rig.Pose(Pose, Gait, Cycle * (C.SpeedShare < 1.f ? 0.3f : 1.f) / 100.f);
        }
        EXPECT_EQ(K.Rig.Footfalls, C.Footfalls) << C.SpeedShare;
    }
}

TEST(ZorvCritterRig, SittingLaysTheTailDownToItsEightCentimetres)
{
    FRiggedKevin K;
    ASSERT_TRUE(K.Rig.Bind(K.Mesh));
    FZorvCritterPose Pose;
    Pose.Sit = 1.f;
    K.Rig.Pose(Pose, FZorvCritterGait::Kevin(), 0.05f);
    const int32 Tail3 = K.Mesh->GetBoneIndex(FName("tail3"));
    // The 52 degree sit pitch swings the tail under the ground; the settle lifts each segment
    // back to its rest (tip and joints at 8 cm) and no higher than half a centimetre over it.
    const FVector Tip = K.Rig.PosedPoint(Tail3, K.Rig.TailTip);
    EXPECT_NEAR(Tip.Z, 8.0, 0.5);
    // The written bones agree with the rig's own posed points.
    const FVector Written = K.Mesh->GetBoneTransformComponentSpace(Tail3).GetLocation();
    const FVector Posed = K.Rig.PosedPoint(Tail3, K.Rig.Tail3Ref);
    EXPECT_NEAR(Written.X, Posed.X, 0.01);
    EXPECT_NEAR(Written.Z, Posed.Z, 0.01);
    EXPECT_GE(Posed.Z, 7.9);
}

TEST(ZorvCritterRig, PickAxisSignTurnsTowardTheReference)
{
    EXPECT_EQ(FZorvCritterRig::PickAxisSign(FVector(0, 0, 1), FVector(1, 0, 0), FVector(0, 1, 0)), FVector(0, 0, 1));
    EXPECT_EQ(FZorvCritterRig::PickAxisSign(FVector(0, 0, 1), FVector(1, 0, 0), FVector(0, -1, 0)), FVector(0, 0, -1));
}

TEST(ZorvCritterRigTail, SittingKevinLaysHisWholeTailFlatNotJustItsTip)
{
    // Kevin's first tail segment is 12.4 cm long and hangs 25 degrees down from an 18.7 cm high
    // base once he sits: swung the full 100 degrees it passes straight down and comes back up
    // above its 8 cm rest, and must still be laid down (about 34 degrees) rather than left high
    // with the next segment diving steeply to the ground.
    FRiggedKevin K;
    ASSERT_TRUE(K.Rig.Bind(K.Mesh));
    FZorvCritterPose Pose;
    Pose.Sit = 1.f;
    K.Rig.Pose(Pose, FZorvCritterGait::Kevin(), 0.05f);
    auto Z = [&K](const char* Bone) { return K.Mesh->GetBoneTransformComponentSpace(K.Mesh->GetBoneIndex(FName(Bone))).GetLocation().Z; };
    EXPECT_NEAR(Z("tail2"), 8.0, 0.5);
    EXPECT_NEAR(Z("tail3"), 8.0, 0.5);
    // The tail's line carried on past tail3 (0.6 of its last joint gap) stays off the ground.
    EXPECT_GE(Z("tail3") + 0.6 * (Z("tail3") - Z("tail2")), 7.5);
}
