#pragma once
// Fire-and-forget sounds: one positional one-shot at a world location, or one 2-D sound for
// the local player. Both need a world (a null or world-less context plays nothing) and an
// audio device; without a device they return 0 and nothing is heard. Game thread only.

#include "Engine/Audio/SoundAttenuation.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/Core/Math/Rotator.h"

class AActor;

class UAudioStatics
{
public:
    /// Returns the device's id of the sound, or 0 when it did not start. Concurrency and owner
    /// are accepted for the callers' sake and not used.
    static uint32 PlaySoundAtLocation(const UObject* WorldContext, USoundBase* Sound, const FVector& Location, const FRotator& Rotation,
                                      float VolumeMultiplier = 1.0f, float PitchMultiplier = 1.0f, float StartTime = 0.0f,
                                      const USoundAttenuation* Attenuation = nullptr, const UObject* Concurrency = nullptr,
                                      const AActor* OwningActor = nullptr);
    /// bIsUISound: keeps playing while the game is paused.
    static uint32 PlaySound2D(const UObject* WorldContext, USoundBase* Sound, float VolumeMultiplier = 1.0f, float PitchMultiplier = 1.0f,
                              float StartTime = 0.0f, const UObject* Concurrency = nullptr, const AActor* OwningActor = nullptr,
                              bool bIsUISound = true);
};
