#pragma once
// An animation of a skeleton: for some bones, rotations relative to the reference pose keyed at
// even steps over LengthSeconds (the first key at 0, the last at LengthSeconds). Looping
// sequences wrap from the last key back to the first. Game thread only.

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Name.h"
#include "Engine/Object/Object.h"

struct FAnimBoneTrack
{
    FName Bone;
    /// Extra rotation on top of the bone's reference rotation, one per key.
    TArray<FQuat> Keys;
};

class UAnimSequence : public UObject
{
    ZCLASS(UAnimSequence, UObject, Engine)
public:
    UAnimSequence();

    float LengthSeconds = 1.f;
    bool bLooping = false;
    TArray<FAnimBoneTrack> Tracks;

    /// The track's rotation at Time (wrapped when looping, clamped otherwise).
    FQuat SampleTrack(const FAnimBoneTrack& Track, float Time) const;
};
