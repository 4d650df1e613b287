#pragma once
// ZorvTutorialSteps: the first-shift tutorial's six steps and how it moves through them. The
// step a run starts at comes from the player's configuration (or the older key), except in
// self-test runs, which never show the tutorial unless asked and never write the player's
// configuration. A step completes once its condition holds and it has been on screen for at
// least MinStepSeconds. Plain values; the HUD reads the conditions and draws.

#include "Engine/Core/CoreTypes.h"

struct FZorvTutorialStepText
{
    const char* Title;
    const char* Text;
};

namespace ZorvTutorial
{
inline constexpr int32 StepCount = 6;
inline constexpr double MinStepSeconds = 1.5;
/// The title and key-cap text of step 0..5.
const FZorvTutorialStepText& StepText(int32 Step);
/// The step to begin at. SavedStep2 / SavedStep: the configured values (null when missing).
/// A self-test run starts at 0 with the tutorial switch, else past the end (99).
int32 StartStep(const int32* SavedStep2, const int32* SavedStep, bool bSelfTest, bool bTutorialSwitch);
/// Advances Step when its condition holds and more than MinStepSeconds passed since StepTime;
/// true when it moved.
bool TryAdvance(int32& Step, double& StepTime, bool bConditionMet, double Now);
} // namespace ZorvTutorial
