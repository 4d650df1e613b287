#pragma once
// FZorvLoopCue: a looping machine sound (a winch motor, an elevator's chain rattle) that swells
// in half a second while its machine runs and dies away in a second after. Made on first use on
// the owner's root; nothing on a dedicated server. Game thread only.

#include "Engine/Object/ObjectPtr.h"

class AActor;
class UAudioComponent;

struct FZorvLoopCue
{
    TObjectPtr<UAudioComponent> Audio;
    /// 0 (silent) to 1 (running).
    float Level = 0.f;

    /// One frame: bRunning says whether the machine works; AssetPath names the looping sound;
    /// Volume is the full level, Pitch its pitch multiplier.
    void Tick(AActor& Owner, bool bRunning, const char* AssetPath, float DeltaSeconds, float Volume, float Pitch = 1.f);
};
