#pragma once
// The single-player haul scenarios: "haul" and "haulview", the wheelbarrow on its own, and
// "haulcart" / "haulcartcheck", the bucket cart and the check run on its save.

class AZorvAutoTest;
class AZorvCharacter;
class AZorvPlayerController;

namespace ZorvHaulScenarios
{
/// One tick of "haul" or "haulview" (any case); false for every other name.
bool StepSolo(AZorvAutoTest& Runner, AZorvCharacter* Character, AZorvPlayerController* Controller);
/// One tick of "haulcart" or "haulcartcheck" (any case); false for every other name.
bool StepCart(AZorvAutoTest& Runner, AZorvCharacter* Character, AZorvPlayerController* Controller);
} // namespace ZorvHaulScenarios
