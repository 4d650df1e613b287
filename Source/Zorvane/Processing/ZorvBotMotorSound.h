#pragma once
// FZorvBotMotorSound: the looping motor cue of a bot (the collector's whine, the drill rig's
// growl, the drone's rotors). It fades in while the motor runs and out when it stops, and is
// made on first use, on machines that play sound. Game thread only.

#include "Engine/Object/ObjectPtr.h"

class AActor;
class UAudioComponent;

struct FZorvBotMotorSound
{
    TObjectPtr<UAudioComponent> Audio;
    /// How far the motor has come up, 0..1.
    float Level = 0.f;

    /// One frame: CuePath ("/Game/Zorvane/Audio/X.X") at Volume and a pitch that climbs from
    /// BasePitch by PitchRise as the motor comes up.
    void Tick(AActor& Owner, bool bRunning, float DeltaSeconds, const char* CuePath, float Volume, float BasePitch, float PitchRise);
};
