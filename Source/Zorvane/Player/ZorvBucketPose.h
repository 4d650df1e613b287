#pragma once
// FZorvBucketPose: the tuning of the carried bucket: its first-person carry, reach (lowered to
// scoop) and tip (pouring) poses, the animation that lifts the third-person arm and where it is
// frozen, and the third-person pitches and hang. Built once per process from the defaults and
// the command line ("ZorvBucketCarry=", "ZorvBucketReach=", "ZorvBucketTip=": x,y,z,pitch,yaw,
// roll[,extra]; "ZorvBucketArm=": name,time; "ZorvBucketTP=": reach pitch,tip pitch,hang).

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"

struct FZorvBucketPoseEntry
{
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    /// A further turn about the pose's own z axis, degrees.
    float Extra = 0.f;
    FTransform ToTransform() const;
};

struct FZorvBucketPose
{
    // The tip keeps the carry's turn about the bucket's own up axis, so going from carry to tip
    // only tips the mouth forward and down, without spinning the bucket in the hand on the way.
    FZorvBucketPoseEntry Carry{FVector(78, 21, -47), FRotator(35, -10, 0), 60.f};
    FZorvBucketPoseEntry Reach{FVector(62, 16, -32), FRotator(-50, -20, -40), 60.f};
    FZorvBucketPoseEntry Tip{FVector(72, 20, -22), FRotator(-50, -10, 65), 60.f};
    FString ArmAnim = "MM_Attack_03";
    float ArmTime = 0.6f;
    float TPReachPitch = -50.f;
    float TPTipPitch = -118.f;
    float TPHang = 26.f;

    /// The process's record (built on first use).
    static FZorvBucketPose& Get();
    /// Six or seven comma-separated numbers: location, rotation and the extra angle (0 when
    /// six); any other count changes nothing and answers false.
    static bool ParseOverride(const FString& Text, FVector& Location, FRotator& Rotation, float& Extra);
    /// Carry (0), Reach (1) or Tip (any other) from override text.
    static void SetPoseFromText(int32 Pose, const FString& Text);
    /// Reads the command-line overrides into this record.
    void ReadCommandLine(const FString& CommandLine);
};
