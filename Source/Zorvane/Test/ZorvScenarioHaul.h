#pragma once
// The single-player haul scenarios, "haul" and "haulview": the wheelbarrow on its own.

class AZorvAutoTest;
class AZorvCharacter;
class AZorvPlayerController;

namespace ZorvHaulScenarios
{
/// One tick of "haul" or "haulview" (any case); false for every other name.
bool StepSolo(AZorvAutoTest& Runner, AZorvCharacter* Character, AZorvPlayerController* Controller);
} // namespace ZorvHaulScenarios
