/*
 * Samples a bone track by blending the two evenly spaced keys around a time.
 */
#include "Engine/Render/Components/AnimSequence.h"

#include "Engine/Object/Class.h"

#include <cmath>

ZCLASS_IMPL(UAnimSequence)

UAnimSequence::UAnimSequence() = default;

FQuat UAnimSequence::SampleTrack(const FAnimBoneTrack& Track, float Time) const
{
    const int32 NumKeys = int32(Track.Keys.size());
    if (NumKeys == 0)
    {
        return FQuat::Identity;
    }
    if (NumKeys == 1 || LengthSeconds <= 0.f)
    {
        return Track.Keys[0];
    }
    float T = Time;
    if (bLooping)
    {
        // fmod keeps the sign: at length 1, -0.25 stays -0.25 and the next step lifts it to 0.75.
        T = std::fmod(T, LengthSeconds);
        if (T < 0.f)
        {
            T += LengthSeconds;
        }
    }
    T = std::fmin(std::fmax(T, 0.f), LengthSeconds);
    const float Step = LengthSeconds / float(NumKeys - 1);
    // With 5 keys over 2 s, T = 2 gives key 4, held to 3 so that Key + 1 exists.
    const int32 Key = std::min(int32(T / Step), NumKeys - 2);
    const float Alpha = (T - float(Key) * Step) / Step;
    return FQuat::Slerp(Track.Keys[size_t(Key)], Track.Keys[size_t(Key) + 1], Alpha);
}
