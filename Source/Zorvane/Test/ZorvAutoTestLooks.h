#pragma once
// What a worker figure wears, as the character-editor self-tests read it: the mesh a look
// component shows in a slot, the mesh a look asks for there, and the seven slots compared.
// Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Zorvane/Player/ZorvLook.h"

class UZorvLookComponent;

namespace ZorvAutoTestLooks
{
/// The name of the static mesh Look shows in Slot; "none" without a component or a mesh.
FString ShownMesh(const UZorvLookComponent* Look, EZorvLookSlot Slot);
/// The mesh Look asks for in Slot: "none" for an empty slot or one the outfit hides (a head
/// cover hides the hat, the outfit row may hide hair and eyewear, hair marked to hide under
/// hats hides under any hat or head cover); "SM_HardHat" for a hat worn as the hard hat; the
/// outfit's first listed mesh without its socket; else the slot row's mesh.
FString WantedMesh(const FZorvLook& Look, EZorvLookSlot Slot);
/// Whether Component shows Look in all seven slots (names compared without case). Description
/// lists the seven shown names joined by ", ", a mismatch as "<shown> (want <wanted>)".
bool Wears(const UZorvLookComponent* Component, const FZorvLook& Look, FString& OutDescription);
} // namespace ZorvAutoTestLooks
