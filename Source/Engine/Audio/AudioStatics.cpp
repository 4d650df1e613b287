/*
 * Turns a sound asset into a play request, changes the fields that differ between placed and 2-D
 * sounds, and passes the device's id back, with 0 for a failure on the way.
 */
#include "Engine/Audio/AudioStatics.h"

#include "Engine/Audio/AudioDevice.h"
#include "Engine/World/World.h"

namespace
{
// Checks the sound before the callers dereference it, so both play calls accept a null sound and
// need to test only the returned device.
FAudioDevice* DeviceFor(const UObject* WorldContext, const USoundBase* Sound)
{
    if (!Sound || !WorldContext || !WorldContext->GetWorld())
    {
        return nullptr;
    }
    return FAudioDevice::Get();
}
} // namespace

uint32 UAudioStatics::PlaySoundAtLocation(const UObject* WorldContext, USoundBase* Sound, const FVector& Location, const FRotator& Rotation,
                                          float VolumeMultiplier, float PitchMultiplier, float StartTime,
                                          const USoundAttenuation* Attenuation, const UObject* Concurrency, const AActor* OwningActor)
{
    (void)Rotation;
    (void)Concurrency;
    (void)OwningActor;
    FAudioDevice* Device = DeviceFor(WorldContext, Sound);
    if (!Device)
    {
        return 0;
    }
    // A one-shot: even a looping asset plays once here.
    FSoundPlayRequest Request = FSoundPlayRequest::For(*Sound, VolumeMultiplier, PitchMultiplier, StartTime);
    Request.bLooping = false;
    Request.bSpatial = true;
    Request.Location = Location;
    // Without an attenuation asset the request keeps its default settings: full volume up to 400
    // cm, silence from 4000 cm.
    if (Attenuation)
    {
        Request.Attenuation = Attenuation->Attenuation;
    }
    return Device->Play(Request);
}

uint32 UAudioStatics::PlaySound2D(const UObject* WorldContext, USoundBase* Sound, float VolumeMultiplier, float PitchMultiplier,
                                  float StartTime, const UObject* Concurrency, const AActor* OwningActor, bool bIsUISound)
{
    (void)Concurrency;
    (void)OwningActor;
    FAudioDevice* Device = DeviceFor(WorldContext, Sound);
    if (!Device)
    {
        return 0;
    }
    FSoundPlayRequest Request = FSoundPlayRequest::For(*Sound, VolumeMultiplier, PitchMultiplier, StartTime);
    // Overrides the flag copied from the asset; a looping voice would not end by itself, and
    // TakeSource would never reclaim it.
    Request.bLooping = false;
    Request.bUISound = bIsUISound;
    return Device->Play(Request);
}
