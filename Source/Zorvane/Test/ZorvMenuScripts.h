#pragma once
// The self-test scripts that run on the front end, one tick at a time from the menu visit's
// automation (FZorvMenuAutoTest::Tick):
//   "charedit"  the employee file as a first-time player meets it: the first-launch prompt, the
//               mannequin, pieces and colours saved as they are edited, a locked piece tried on
//               but not kept, the randomiser, an outfit over the hat, DONE; then a new site,
//               where the site half checks the worker wears the look
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Player/ZorvLookCatalog.h"

class FZorvMenuAutoTest;
struct FZorvLookEditor;

namespace ZorvMenuScripts
{
/// One tick of "charedit" on the menu; acts only while the run's stage is 0.
void StepCharEdit(FZorvMenuAutoTest& Run, float DeltaSeconds);

/// Steps Slot forward one row at a time until it shows the catalogue row with Id (row 0 when
/// no row has it), at most 32 steps. Each step commits the look as the editor always does.
void PickPiece(FZorvLookEditor& Editor, EZorvLookSlot Slot, FStringView Id);
/// The index of the row with Id in Slot's table; 0 when none has it.
int32 FindPieceIndex(EZorvLookSlot Slot, FStringView Id);
} // namespace ZorvMenuScripts
