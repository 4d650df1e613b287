/*
 * Works out a pose from the mode and its age alone, keeping no state between calls. PoseFor fills
 * in speed and carry, adds the slap and bow that Greet shares with the first 2.2 s of Standoff,
 * then lets the switch set the channels of the mode itself. The curve times have to agree with the
 * mode lengths and cue times in the mode script.
 */
#include "Zorvane/Critters/ZorvFrankieBody.h"

#include <algorithm>
#include <cmath>

namespace ZorvFrankieBody
{
float SmoothStep(float X)
{
    const float C = std::clamp(X, 0.f, 1.f);
    return C * C * (3.f - 2.f * C);
}

namespace
{
using EMode = EZorvFrankieMode;

// The tail goes up for a third of a second, slaps down past level and recovers by 0.9 s.
float TailSlap(float T)
{
    if (T < 0.33f)
    {
        return SmoothStep(3.030303f * T);
    }
    if (T < 0.42f)
    {
        // Falls 1.7 in 0.09 s, from 1 to -0.7, which is where the recovery starts, so the tail
        // never jumps.
        return 1.f - (T - 0.33f) * 18.888889f;
    }
    if (T < 0.9f)
    {
        return -0.7f * (1.f - (T - 0.42f) * 2.0833335f);
    }
    return 0.f;
}

float Bow(float T)
{
    // Half a sine wave over 1.2 s, deepest at 1.5 s.
    return T > 0.9f && T < 2.1f ? std::sin((T - 0.9f) * 2.617994f) : 0.f;
}
} // namespace

FZorvCritterPose PoseFor(EZorvFrankieMode Mode, float T, float SmoothedSpeed, bool bCarrying)
{
    FZorvCritterPose P;
    P.Speed = SmoothedSpeed;
    P.Carry = bCarrying ? 1.f : 0.f;
    // The standoff rear-up with raised arms, and the gnawing crouch over Gnaw's 3.2 s.
    const float B = T > 2.55f && T < 3.95f ? std::sin((T - 2.55f) * 2.2439947f) : 0.f;
    const float G = (1.f - SmoothStep((T - 2.85f) * 2.857143f)) * SmoothStep(3.333333f * T);
    const bool bGreeting = Mode == EMode::Greet || (Mode == EMode::Standoff && T < 2.2f);
    if (bGreeting)
    {
        P.TailLift = TailSlap(T);
        P.Bow = Bow(T);
    }
    switch (Mode)
    {
    case EMode::Greet: P.Sit = SmoothStep(4.f * T) * (1.f - SmoothStep((T - 1.85f) * 2.857143f)); break;
    case EMode::Standoff:
        if (T < 2.2f)
        {
            P.Sit = SmoothStep(4.f * T);
        }
        else
        {
            // B is 0 until 2.55 s, so he stays seated at first; sitting and rearing then trade off
            // and sum to 1.
            P.Sit = 1.f - B;
            P.Rear = B;
            P.ArmsUp = B;
        }
        break;
    case EMode::Gnaw:
        P.Sit = G;
        P.Gnaw = G;
        break;
    // Lowest at 0.7 s, just as the script's DeliverGift cue falls due.
    case EMode::Gift: P.Dip = T > 0.f && T < 1.4f ? std::sin(2.243995f * T) : 0.f; break;
    case EMode::Exit:
    {
        const float W = std::clamp(2.f * T, 0.f, 1.f);
        P.TailLift = (1.2f - 0.8f * W) * W * W;
        P.Dip = SmoothStep(3.333333f * T);
        break;
    }
    case EMode::Emerge: P.Dip = 1.f - SmoothStep((T - 0.5f) * 1.6666666f); break;
    default: break;
    }
    return P;
}

bool IsIdle(EZorvFrankieMode Mode, float T, float SmoothedSpeed)
{
    const bool bGreeting = Mode == EMode::Greet || (Mode == EMode::Standoff && T < 2.2f);
    return std::clamp(SmoothedSpeed / 60.f, 0.f, 1.f) < 0.3f && Mode != EMode::Gift && Mode != EMode::Gnaw && !bGreeting;
}
} // namespace ZorvFrankieBody
