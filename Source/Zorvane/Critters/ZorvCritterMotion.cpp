/*
 * Finds a way round an obstacle and supplies the curves for entering a hiding place. The detour
 * search tries a fixed fan of points around the start and keeps those that can be reached and left
 * again towards the goal. The dive curves are functions of progress alone, so running A from 1
 * back to 0 retraces the same path.
 */
#include "Zorvane/Critters/ZorvCritterMotion.h"

#include <algorithm>
#include <cmath>

namespace ZorvCritters
{
namespace
{
float Smooth(float X)
{
    X = std::clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}
} // namespace

bool FindDetourPoint(const UWorld* World, const FVector& From, const FVector& Goal, float Radius, float MaxRise, float MaxDrop, const AActor* Ignore,
                     int32 N, FVector& OutPoint)
{
    const FVector Flat(Goal.X - From.X, Goal.Y - From.Y, 0);
    // A goal straight above or below gives no heading to fan out from, so there is no detour.
    if (!World || (std::fabs(Flat.X) <= 0.0001 && std::fabs(Flat.Y) <= 0.0001))
    {
        return false;
    }
    const float BaseYaw = float(std::atan2(Flat.Y, Flat.X) * 57.29577951308232);
    int32 Passed = 0;
    for (const float Distance : {200.f, 320.f, 480.f})
    {
        // Near points come before far ones and slight turns before sharp ones, alternating sides,
        // so a low N gives the smaller detour.
        for (const float Angle : {40.f, -40.f, 70.f, -70.f, 100.f, -100.f, 135.f, -135.f, 170.f})
        {
            const FVector Candidate = From + YawVector(BaseYaw + Angle) * Distance;
            FVector Ground;
            if (!FindGround(World, Candidate, Ground, Ignore, MaxRise + 150.f, MaxDrop + 200.f) ||
                !CanWalk(World, From, Ground, Radius, MaxRise, MaxDrop, Ignore))
            {
                continue;
            }
            const double ToGoal = FVector::Dist2D(Ground, Goal);
            if (ToGoal > 40.0)
            {
                // Looks up to 160 cm onward from the candidate, or just to the goal if that is
                // nearer. The 40 cm test before it also keeps the division away from zero.
                const FVector Next = Ground + FVector(Goal.X - Ground.X, Goal.Y - Ground.Y, 0) * (std::min(160.0, ToGoal) / ToGoal);
                if (!CanWalk(World, Ground, FVector(Next.X, Next.Y, Ground.Z), Radius, MaxRise, MaxDrop, Ignore))
                {
                    continue;
                }
            }
            // Counts accepted points, not tried ones: N = 1 skips the first that passes and
            // returns the second. When fewer pass, the search ends in false.
            if (Passed++ == N)
            {
                OutPoint = Ground;
                return true;
            }
        }
    }
    return false;
}

void ExitMotion(EZorvCritterSpotKind Kind, float A, float Depth, float& OutForward, float& OutSink)
{
    A = std::clamp(A, 0.f, 1.f);
    switch (Kind)
    {
    case EZorvCritterSpotKind::River:
        // A hop off the bank, then under.
        OutForward = 130.f * A;
        // The sine completes half a wave at A = 0.3, so the hop peaks 18 cm up at 0.15 and is back
        // at 0 where the sinking starts.
        OutSink = A < 0.3f ? -18.f * std::sin(10.471975f * A) : Smooth((A - 0.3f) * 1.4285715f) * Depth;
        break;
    case EZorvCritterSpotKind::Crack:
        OutForward = (255.f - 170.f * A) * A * A;
        OutSink = (1.05f - 0.7f * A) * A * A * Depth;
        break;
    case EZorvCritterSpotKind::Dumpster:
        // Up over the rim, then down inside.
        OutForward = (360.f - 240.f * A) * A * A;
        // The rise reaches 75 cm at A = 0.45, exactly where the second part begins, and the added
        // 75 in its range makes the dive end at Depth.
        OutSink = A < 0.45f ? -75.f * std::sin(3.4906588f * A) : Smooth((A - 0.45f) * 1.8181818f) * (Depth + 75.f) - 75.f;
        break;
    default:
        OutForward = (285.f - 190.f * A) * A * A;
        OutSink = Smooth((A - 0.15f) * 1.1764705f) * Depth;
        break;
    }
}

float ExitDuration(EZorvCritterSpotKind Kind)
{
    switch (Kind)
    {
    case EZorvCritterSpotKind::River:
        return 1.2f;
    case EZorvCritterSpotKind::Crack:
        return 1.1f;
    case EZorvCritterSpotKind::Dumpster:
        return 1.0f;
    default:
        return 1.4f;
    }
}
} // namespace ZorvCritters
