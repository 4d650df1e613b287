#pragma once
// ZorvFrankieBody: the pose curves of Frankie's drawn body. His mode and the seconds since it
// began give the tail slap, the bow, the gift dip, the gnawing, the standoff rear-up and the
// dives; his smoothed speed drives the gait. Pure functions; any thread.

#include "Zorvane/Critters/ZorvCritterRig.h"
#include "Zorvane/Critters/ZorvFrankieVisitPlan.h"

namespace ZorvFrankieBody
{
/// x²(3 - 2x) of x clamped to [0, 1].
float SmoothStep(float X);
/// The pose channels of Mode at T seconds into it (LookYaw and Sniff left at 0: the idle look
/// needs the camera, see IsIdle).
FZorvCritterPose PoseFor(EZorvFrankieMode Mode, float T, float SmoothedSpeed, bool bCarrying);
/// Standing about: slow, not busy with the gift or gnawing, not in the greeting curves. Then he
/// sniffs and looks at a nearby camera.
bool IsIdle(EZorvFrankieMode Mode, float T, float SmoothedSpeed);
} // namespace ZorvFrankieBody
