#pragma once
// What a worker figure wears, as the character-editor self-tests read it: the mesh a look
// component shows in a slot, the mesh a look asks for there, and the seven slots compared.
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Player/ZorvLook.h"

class AZorvCharacter;
class UZorvLookComponent;

namespace ZorvAutoTestLooks
{
/// The name of the static mesh Look shows in Slot; "none" without a component or a mesh.
FString ShownMesh(const UZorvLookComponent* Look, EZorvLookSlot Slot);
} // namespace ZorvAutoTestLooks

namespace ZorvAutoTest
{
/// The mesh Look asks for in Slot: "none" for an empty slot or one the outfit hides (a head
/// cover hides the hat, the outfit row may hide hair and eyewear, hair marked to hide under
/// hats hides under any hat or head cover); "SM_HardHat" for a hat worn as the hard hat; the
/// outfit's first listed mesh without its socket; else the slot row's mesh.
FString ExpectedSlotMesh(const FZorvLook& Look, EZorvLookSlot Slot);
/// Whether Character's look component shows Look in all seven slots (names compared without
/// case; a missing character or component shows "none"). OutSummary lists the seven shown names
/// joined by ", ", a mismatch as "<shown> (want <wanted>)".
bool CheckLookWorn(const AZorvCharacter* Character, const FZorvLook& Look, FString& OutSummary);
} // namespace ZorvAutoTest
