#pragma once
// Synthetic input for the self-tests, and the terrain traces they share. A scenario names a HUD
// hit box by its widget id; the hook finds where the box is on screen, puts the cursor there
// and presses the left button through the local player's input device, the same road the
// hardware takes, so the game's own input handling decides what the click does. Keys go the
// same way. The device holds a synthetic press through the next full frame, so a click or key
// takes effect on the next frame: scenarios leave a few tenths of a second between them. The
// hooks keep no state and log nothing: each answers through its result. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Core/Name.h"
#include "Engine/Physics/CollisionTypes.h"

class AHUD;
class UWorld;
struct FHitResult;
struct FKey;

namespace ZorvAutoTestUi
{
/// The sample grid of the box search: every 4 px from 2 px.
constexpr int32 SampleStepPx = 4;
constexpr int32 SampleStartPx = 2;

/// The centre of the visible part of a box at (X, Y) of size W x H in a viewport of
/// ViewW x ViewH pixels, sampled on the grid (edges count as inside); false when no sample
/// falls in the box.
bool VisibleBoxCentre(float X, float Y, float W, float H, int32 ViewW, int32 ViewH, FVector2D& OutCentre);
/// True with the centre, in viewport pixels, when HUD has a box of that widget id on screen.
bool FindHitBoxCentre(const AHUD* HUD, FName WidgetId, FVector2D& OutCentre);
/// Finds the box, moves the cursor to it and clicks the left button.
bool ClickHitBox(const AHUD* HUD, FName WidgetId);
/// As ClickHitBox, but only the press: the left button stays down until ReleaseLeftButton.
bool PressHitBox(const AHUD* HUD, FName WidgetId);
void ReleaseLeftButton();
/// Moves the cursor to Point (viewport pixels) and clicks; false when the cursor did not move.
bool ClickAt(const FVector2D& Point);
} // namespace ZorvAutoTestUi

namespace ZorvUI
{
/// Puts the cursor on Point (viewport pixels): false without a viewport, an input device or a
/// size, and nothing moves then.
bool WarpCursorToViewport(const FVector2D& Point);
/// One press and release of Key, with no modifier and no typed character; nothing without an
/// input device.
void SimulateKeyPress(const FKey& Key);
/// Key goes down (or up) and stays so, as a held key; nothing without an input device.
void HoldKey(const FKey& Key, bool bDown);
} // namespace ZorvUI

namespace ZorvAutoTest
{
/// The terrain under (X, Y): a world-static trace from Z down 6000 cm that looks through every
/// other actor (at most 12 traces). A hit without an actor counts as ground; a terrain hit counts
/// unless the trace started inside it. Fallback when no ground is found.
FVector TraceTerrainDown(const UWorld* World, float X, float Y, float Z, FCollisionQueryParams Params, const FVector& Fallback);
/// The first terrain hit on the segment, looking through other actors (at most 10 traces).
bool TraceTerrainHit(const UWorld* World, const FVector& Start, const FVector& End, FCollisionQueryParams Params, FHitResult& OutHit);
} // namespace ZorvAutoTest
