#pragma once
// What each self-test scenario asks of the game beyond being a self-test, by the scenario's
// name. The game never looks at the name itself: this table is handed to FZorvRunMode when the
// process starts, and the game asks the run mode's traits. Any thread.

#include "Zorvane/Data/ZorvRunMode.h"

namespace ZorvScenarioTraits
{
/// The traits of Scenario, its name matched in any letter case; defaults for a name not listed:
///   bPlayerHotbar     "core", "tour", "ui", "polish" (they look at the starting hotbar)
///   bFirstLaunchMemo  "charedit" (the employee file as a first-time player meets it)
FZorvRunMode::FScenarioTraits For(FStringView Scenario);
} // namespace ZorvScenarioTraits
