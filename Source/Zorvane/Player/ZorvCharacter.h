#pragma once
// AZorvCharacter: the worker pawn. Game thread only.

#include "Engine/World/Character.h"
#include "Zorvane/Player/ZorvLook.h"

class AZorvCharacter : public ACharacter
{
    ZCLASS(AZorvCharacter, ACharacter, Zorvane)
public:
    AZorvCharacter();

    /// The worker colours and name tag have been applied; the player state clears it to ask
    /// for them again.
    bool bAppearanceApplied = false;
    /// The look last put on the body.
    FZorvLook AppliedLook;

    /// Puts the worker body on and applies the look to body, pieces and hard hat.
    static void ApplyLook(AZorvCharacter* Character, const FZorvLook& Look);
    /// Once per pawn (again after bAppearanceApplied is cleared): the crew colour and the name
    /// tag of the player's name over "EMP-%04d".
    static void ApplyWorkerAppearance(AZorvCharacter* Character);
};
