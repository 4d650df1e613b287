#pragma once
// The "pt1ui" self-test: the interface of a site's first shift. Nobody is clocked in at spawn;
// digging works before clocking in but does not clock in; reading the safety poster clocks the
// player in once; the controls card and the handbook obey H; every grabbable thing has a name a
// player would say; and at the bottom middle of the screen the prompt, the subtitle and the
// toasts keep apart while radio lines sent at once come one at a time. Game thread only.

#include "Engine/Core/CoreTypes.h"

class AZorvAutoTest;
class AZorvCharacter;
class AZorvPlayerController;

namespace ZorvAutoTestFirstShift
{
/// One tick of the scenario (the runner's Step and StepTime say where it is).
void Tick(AZorvAutoTest& Runner, AZorvCharacter& Pawn, AZorvPlayerController& Controller);
/// Whether a grabbable's name reads as a player's word: not empty, not "that", no "Actor", no
/// lower-case letter followed by a capital, and (unless the owner is a placeable) not the
/// owner's class name without its leading "Zorv". Case is ignored.
bool IsPlayerName(const FString& Name, const FString& OwnerClassName, bool bOwnerIsPlaceable);
} // namespace ZorvAutoTestFirstShift
