#pragma once
// UAudioComponent: a sound that belongs to an actor and follows the component's place, the
// way looping beds (a river, a diesel, an ambience) are played. Play starts it on the audio
// device; without a device it still counts as playing until stopped, so what the game logs
// is the same either way. A sound still being made on a worker starts when it is made, the
// component counting as playing meanwhile. Game thread only.

#include "Engine/Audio/SoundAttenuation.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/SceneComponent.h"

class UAudioComponent : public USceneComponent
{
    ZCLASS(UAudioComponent, USceneComponent, Engine)
public:
    UAudioComponent();

    /// Changes the sound; a playing component starts the new sound.
    void SetSound(USoundBase* NewSound);
    USoundBase* GetSound() const { return Sound.Get(); }

    void Play(float StartTime = 0.0f);
    void Stop();
    void SetPaused(bool bPause);
    bool IsPaused() const { return bPausedByCall; }
    /// Started and neither stopped nor ended (a paused sound is still playing).
    bool IsPlaying() const;

    void SetVolumeMultiplier(float NewVolume);
    void SetPitchMultiplier(float NewPitch);
    float VolumeMultiplier = 1.0f;
    float PitchMultiplier = 1.0f;

    /// A 2-D interface sound, heard unpositioned and kept playing while the game is paused.
    bool bIsUISound = false;
    /// Positional fade; null plays the sound without position.
    TObjectPtr<USoundAttenuation> AttenuationSettings;

    /// The device's id of the playing sound; 0 when none.
    uint32 GetActiveSoundId() const { return ActiveId; }

    void OnUnregister() override;

private:
    /// Hands the sound to the device.
    void StartOnDevice(float StartTime);

    TObjectPtr<USoundBase> Sound;
    uint32 ActiveId = 0;
    /// Counts the plays, so that a sound whose samples come in late starts only for the play
    /// that waited for it.
    uint32 PlaySerial = 0;
    bool bStarted = false;
    bool bPausedByCall = false;
    /// Playing a sound whose samples are still being made: it starts on the device once they are.
    bool bWaitingForSamples = false;
};
