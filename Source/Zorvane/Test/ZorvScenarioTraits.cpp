#include "Zorvane/Test/ZorvScenarioTraits.h"

#include "Engine/Core/StringUtil.h"

namespace
{
bool IsOneOf(FStringView Scenario, std::initializer_list<const char*> Names)
{
    for (const char* Name : Names)
    {
        if (Str::EqualsIgnoreCase(Scenario, Name))
        {
            return true;
        }
    }
    return false;
}

// Set before main: the process's run mode is worked out with the traits of its scenario.
const bool GTraitsSet = (FZorvRunMode::SetScenarioTraits(&ZorvScenarioTraits::For), true);
} // namespace

namespace ZorvScenarioTraits
{
FZorvRunMode::FScenarioTraits For(FStringView Scenario)
{
    FZorvRunMode::FScenarioTraits Traits;
    Traits.bPlayerHotbar = IsOneOf(Scenario, {"core", "tour", "ui", "polish"});
    Traits.bFirstLaunchMemo = IsOneOf(Scenario, {"charedit"});
    return Traits;
}
} // namespace ZorvScenarioTraits
