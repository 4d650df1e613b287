/*
 * Plays one sound through the audio device and tracks it by the id the device returns. Play first
 * stops what was running, then starts at once or waits for a wave's samples; both ways end in
 * StartOnDevice. The flags record what the game asked for, so playing and paused states hold
 * without a device or an id.
 */
#include "Engine/Audio/AudioComponent.h"

#include "Engine/Audio/AudioDevice.h"
#include "Engine/Object/WeakObjectPtr.h"

ZCLASS_IMPL(UAudioComponent)

UAudioComponent::UAudioComponent() = default;

void UAudioComponent::SetSound(USoundBase* NewSound)
{
    if (Sound.Get() == NewSound)
    {
        return;
    }
    // Read before Stop, which clears bStarted. The new sound starts from the beginning and
    // unpaused.
    const bool bWasPlaying = IsPlaying();
    Stop();
    Sound = NewSound;
    if (bWasPlaying)
    {
        Play();
    }
}

void UAudioComponent::Play(float StartTime)
{
    Stop();
    USoundBase* Current = Sound.Get();
    if (!Current)
    {
        return;
    }
    // Set before the device is looked for, so the component counts as playing without one.
    bStarted = true;
    bPausedByCall = false;
    if (!FAudioDevice::Get())
    {
        return;
    }
    // A bed loaded with its level would hold the loading thread until its samples are made.
    if (const USoundWave* Wave = Cast<USoundWave>(Current))
    {
        // Stop raises PlaySerial, and Play calls Stop. If a play waits with serial 5 and another
        // follows with 6, the callback holding 5 does nothing.
        const uint32 Serial = PlaySerial;
        // Weak, because the component may be gone when the samples are ready.
        TWeakObjectPtr<UAudioComponent> Self(this);
        if (Wave->CallWhenPCMReady([Self, Serial, StartTime]
                                   {
                                       UAudioComponent* Component = Self.Get();
                                       if (Component && Component->bWaitingForSamples && Component->PlaySerial == Serial)
                                       {
                                           Component->bWaitingForSamples = false;
                                           Component->StartOnDevice(StartTime);
                                       }
                                   }))
        {
            bWaitingForSamples = true;
            return;
        }
    }
    StartOnDevice(StartTime);
}

void UAudioComponent::StartOnDevice(float StartTime)
{
    USoundBase* Current = Sound.Get();
    FAudioDevice* Device = FAudioDevice::Get();
    if (!Current || !Device)
    {
        return;
    }
    FSoundPlayRequest Request = FSoundPlayRequest::For(*Current, VolumeMultiplier, PitchMultiplier, StartTime);
    Request.bUISound = bIsUISound;
    Request.Component = this;
    if (const USoundAttenuation* Attenuation = AttenuationSettings.Get(); Attenuation && !bIsUISound)
    {
        Request.bSpatial = Attenuation->Attenuation.bSpatialize || Attenuation->Attenuation.bAttenuate;
        Request.Attenuation = Attenuation->Attenuation;
        Request.Location = GetComponentLocation();
    }
    ActiveId = Device->Play(Request);
    // A pause requested while the samples were being made had no id to act on, so it is applied
    // here.
    if (ActiveId != 0 && bPausedByCall)
    {
        Device->SetPaused(ActiveId, true);
    }
}

void UAudioComponent::Stop()
{
    if (ActiveId != 0)
    {
        if (FAudioDevice* Device = FAudioDevice::Get())
        {
            Device->Stop(ActiveId);
        }
    }
    ActiveId = 0;
    ++PlaySerial;
    bStarted = false;
    bPausedByCall = false;
    bWaitingForSamples = false;
}

void UAudioComponent::SetPaused(bool bPause)
{
    if (!bStarted)
    {
        return;
    }
    bPausedByCall = bPause;
    if (FAudioDevice* Device = FAudioDevice::Get(); Device && ActiveId != 0)
    {
        Device->SetPaused(ActiveId, bPause);
    }
}

bool UAudioComponent::IsPlaying() const
{
    if (!bStarted || !Sound.Get())
    {
        return false;
    }
    const FAudioDevice* Device = FAudioDevice::Get();
    // While waiting, ActiveId is still 0, so the flag must answer before the device is asked.
    return !Device || bWaitingForSamples || Device->IsActive(ActiveId);
}

void UAudioComponent::SetVolumeMultiplier(float NewVolume)
{
    // Kept even when nothing plays; StartOnDevice passes it to the next sound.
    VolumeMultiplier = NewVolume;
    if (FAudioDevice* Device = FAudioDevice::Get(); Device && ActiveId != 0)
    {
        Device->SetVolume(ActiveId, NewVolume);
    }
}

void UAudioComponent::SetPitchMultiplier(float NewPitch)
{
    PitchMultiplier = NewPitch;
    if (FAudioDevice* Device = FAudioDevice::Get(); Device && ActiveId != 0)
    {
        Device->SetPitch(ActiveId, NewPitch);
    }
}

void UAudioComponent::OnUnregister()
{
    // Also cancels a pending start, so late samples do not start a sound for an unregistered
    // component.
    Stop();
    USceneComponent::OnUnregister();
}
