/*
 * Skips the site's own tick, then sets the remaining shift time again each frame: 26% by default.
 */
#include "Zorvane/FrontEnd/ZorvAttractGameState.h"

ZCLASS_IMPL(AZorvAttractGameState)

AZorvAttractGameState::AZorvAttractGameState() { bAttractScene = true; }

void AZorvAttractGameState::Tick(float DeltaSeconds)
{
    AGameStateBase::Tick(DeltaSeconds);
    ShiftSecondsRemaining = (1.f - AttractShiftFraction) * ShiftLengthSeconds;
}
