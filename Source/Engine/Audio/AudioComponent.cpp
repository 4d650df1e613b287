#include "Engine/Audio/AudioComponent.h"

#include "Engine/Audio/AudioDevice.h"

ZCLASS_IMPL(UAudioComponent)

UAudioComponent::UAudioComponent() = default;

void UAudioComponent::SetSound(USoundBase* NewSound)
{
    if (Sound.Get() == NewSound)
    {
        return;
    }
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
    bStarted = true;
    bPausedByCall = false;
    FAudioDevice* Device = FAudioDevice::Get();
    if (!Device)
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
    bStarted = false;
    bPausedByCall = false;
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
    return !Device || Device->IsActive(ActiveId);
}

void UAudioComponent::SetVolumeMultiplier(float NewVolume)
{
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
    Stop();
    USceneComponent::OnUnregister();
}
