/*
 * Chooses where the first-shift tutorial starts, supplies the wording of each step and decides
 * when the next one is due. It keeps no state beyond the constant text table: the caller owns the
 * step number and its start time, and TryAdvance changes both together.
 */
#include "Zorvane/HUD/ZorvTutorialSteps.h"

#include <algorithm>

namespace ZorvTutorial
{
const FZorvTutorialStepText& StepText(int32 Step)
{
    static const FZorvTutorialStepText Steps[StepCount] = {
        {"CLOCK IN", "Walk [WASD] to the clock-in board in camp and [E] the safety poster: it punches your time card."},
        {"BREAK GROUND", "Anywhere on the site, hold [LMB] with the shovel [1]. Each swing knocks loose two or three clods."},
        {"SLURP IT UP", "Take the Work Bucket [2] and hold [LMB] on the clods. It vacuums them in: 10 clods fill it."},
        {"GET PAID", "Carry it to the hopper at camp and pour it in [LMB]. Davozezu pays on the way in."},
        {"GEAR UP", "[E] at the Equipment Supply terminal inside the office, by the door. Orders roll out beside it."},
        {"GO DEEPER", "Dig down anywhere. Depth counts from 0 m, the site's lowest natural ground, and Davozezu pays for every new "
                      "metre. Bring a light."},
    };
    // Out-of-range steps are clamped, so the "past the end" value 99 yields the text of step 5
    // instead of reading beyond the table.
    return Steps[std::clamp(Step, 0, StepCount - 1)];
}

int32 StartStep(const int32* SavedStep2, const int32* SavedStep, bool bSelfTest, bool bTutorialSwitch)
{
    if (bSelfTest)
    {
        return bTutorialSwitch ? 0 : 99;
    }
    if (SavedStep2)
    {
        return std::max(*SavedStep2, 0);
    }
    if (SavedStep && *SavedStep > 0)
    {
        // The older key resumes one step later: a saved 1 starts at step 2, while 0 or less starts
        // at 0.
        return *SavedStep + 1;
    }
    return 0;
}

bool TryAdvance(int32& Step, double& StepTime, bool bConditionMet, double Now)
{
    if (Step < 0 || Step >= StepCount || !bConditionMet || Now - StepTime <= MinStepSeconds)
    {
        return false;
    }
    ++Step;
    // Restarting the clock here makes the next step wait out its own MinStepSeconds, even if its
    // condition already holds.
    StepTime = Now;
    return true;
}
} // namespace ZorvTutorial
