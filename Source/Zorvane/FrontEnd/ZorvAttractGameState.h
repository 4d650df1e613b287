#pragma once
// AZorvAttractGameState: the game state of the front-end menu's world, whose small dig site
// plays behind the menus. It is the site's game state with the working day held still: the
// shift clock stays at AttractShiftFraction of the shift (late afternoon), and nothing of the
// site's own tick runs (no orders, achievements, radio or end of shift). The effects know the
// menu world by it and keep it quiet.

#include "Zorvane/Core/ZorvGameState.h"

class AZorvAttractGameState : public AZorvGameState
{
    ZCLASS(AZorvAttractGameState, AZorvGameState, Zorvane)
public:
    AZorvAttractGameState();

    /// How far through its shift the attract site always stands.
    float AttractShiftFraction = 0.74f;

    /// The engine game state's tick only, then the pinned shift clock.
    void Tick(float DeltaSeconds) override;
};
