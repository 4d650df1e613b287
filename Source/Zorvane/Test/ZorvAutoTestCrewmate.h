#pragma once
// The crewmate knock-down trial of the slapstick self-tests: a second worker is hit (a cart, a
// dumper, a charge), and over the next ticks the trial judges how it went down (a ragdoll of
// more than ten bodies) and how it got up (within 5 s, upright, its capsule back where the body
// lay). At most two checks a trial. Game thread only.

#include "Engine/Core/CoreTypes.h"

class AZorvAutoTest;
class AZorvCharacter;

namespace ZorvAutoTest
{
/// Whether any body of Worker's ragdoll simulates physics now.
bool IsBodySimulating(const AZorvCharacter& Worker);
/// One tick of a trial: Runner's DownAt (set to -1 before each hit), KnockLocation and
/// BodyLocation keep its state. Label names the cause in the checks; ShotName is taken once,
/// 0.6 s after the knock-down; TimeLimitSeconds bounds the wait for the fall. With bLookAt the
/// test character turns to the body. True once the trial is decided.
bool CheckCrewmateRagdoll(AZorvAutoTest& Runner, AZorvCharacter* Crewmate, AZorvCharacter* TestCharacter, const FString& Label,
                          const FString& ShotName, float TimeLimitSeconds, bool bLookAt);
} // namespace ZorvAutoTest

namespace ZorvAutoTestSlap
{
/// The knock-down trial by the slapstick scenarios' name for it.
inline bool WatchKnockdown(AZorvAutoTest& Runner, AZorvCharacter* Crewmate, AZorvCharacter* TestCharacter, const FString& Label,
                           const FString& ShotName, float TimeLimitSeconds, bool bLookAt)
{
    return ZorvAutoTest::CheckCrewmateRagdoll(Runner, Crewmate, TestCharacter, Label, ShotName, TimeLimitSeconds, bLookAt);
}
} // namespace ZorvAutoTestSlap
