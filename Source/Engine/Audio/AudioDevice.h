#pragma once
// The audio device: the process's sound output on OpenAL Soft. Opened once at start; the
// speakers in a windowed run, otherwise (headless, CI, tests) a loopback output that mixes
// into memory and is heard by no one, so every run plays the same way. When even that cannot
// be had there is no device (Get answers null) and callers go on silently.
//
// The device plays one-shots (positional or 2-D), looping beds bound to an audio component,
// and follows one listener. Distances are centimetres; a positional sound is at full volume
// inside its attenuation sphere and falls linearly to silence over the falloff beyond it.
//
// Threads: every call is made on the game thread except the commands queued with
// EnqueueAudioThreadCommand, which run one after another on the device's audio thread and
// may call ForEachActiveSound. The list of active sounds is shared between the two threads
// and is only ever read or changed under its lock.

#include "Engine/Audio/SoundAttenuation.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/Core/Math/Rotator.h"
#include "Engine/Object/WeakObjectPtr.h"

class UAudioComponent;
class UWorld;

enum class EAudioOutput : uint8
{
    None,     ///< no device
    Loopback, ///< mixed into memory, heard by no one
    Speakers, ///< the system's default output
};

/// What one play call asks for.
struct FSoundPlayRequest
{
    TSharedPtr<const FSoundPCM> PCM;
    /// The sound asset's object name (what the device's active-sound list reports).
    FString SoundName;
    float Volume = 1.0f;
    float Pitch = 1.0f;
    float StartTime = 0.0f;
    bool bLooping = false;
    /// Positional: placed at Location and faded by Attenuation; otherwise heard as is.
    bool bSpatial = false;
    FVector Location = FVector::ZeroVector;
    FSoundAttenuationSettings Attenuation;
    /// An interface sound keeps playing while the game is paused.
    bool bUISound = false;
    /// The component the sound follows (its location each frame); the sound stops when it goes.
    TWeakObjectPtr<UAudioComponent> Component;

    /// A request for Sound's samples and name at the given volume, pitch and start time.
    static FSoundPlayRequest For(const USoundBase& Sound, float Volume, float Pitch, float StartTime);
};

/// One entry of the active-sound list, as the audio thread sees it.
struct FActiveSoundInfo
{
    uint32 Id = 0;
    FString SoundName;
    /// The volume the sound plays at now (its own volume, before distance).
    float Volume = 1.0f;
};

class FAudioDevice
{
public:
    /// The process's device; null before Startup, after Shutdown or when none could be opened.
    static FAudioDevice* Get();
    /// Opens the device (once; a second call returns the open one). Speakers fall back to the
    /// loopback output when the system has no usable output; None opens nothing. Loopback,
    /// asked for first in a process, starts no system sound backend at all (nothing of the
    /// user's sound service is probed or written), and later calls in the process keep that.
    static FAudioDevice* Startup(EAudioOutput Wanted);
    static void Shutdown();

    ~FAudioDevice();
    FAudioDevice(const FAudioDevice&) = delete;
    FAudioDevice& operator=(const FAudioDevice&) = delete;

    EAudioOutput GetOutput() const;
    /// Mixing rate of the output (Hz).
    int32 GetSampleRate() const;

    /// Starts a sound; returns its active-sound id (never 0), or 0 when it cannot play
    /// (no samples). When every voice is busy the oldest one-shot gives way.
    uint32 Play(const FSoundPlayRequest& Request);
    void Stop(uint32 Id);
    /// Pauses or resumes one sound (independent of the game's pause).
    void SetPaused(uint32 Id, bool bPaused);
    void SetVolume(uint32 Id, float Volume);
    void SetPitch(uint32 Id, float Pitch);
    void SetLocation(uint32 Id, const FVector& Location);
    /// Still playing (or paused); false once it ended or was stopped.
    bool IsActive(uint32 Id) const;
    int32 NumActiveSounds() const;

    /// The point and orientation the sounds are heard from (cm, degrees).
    void SetListener(const FVector& Location, const FRotator& Rotation);
    FVector GetListenerLocation() const;
    /// The settings' master volume, 0 to 1, over every sound.
    void SetTransientPrimaryVolume(float Volume);
    float GetTransientPrimaryVolume() const;

    /// Once a frame: the listener follows the world's local camera, world sounds pause with
    /// the game, sounds follow their components, ended sounds are released, and the loopback
    /// output mixes the frame's share.
    void Tick(const UWorld* World, float DeltaSeconds);

    /// Loopback output only: mixes NumFrames stereo frames into Out (2 x NumFrames floats)
    /// now, on the calling thread; returns the frames mixed (0 on other outputs).
    int32 RenderLoopback(float* Out, int32 NumFrames);

    /// Runs Command on the audio thread, after the commands queued before it.
    void EnqueueAudioThreadCommand(TFunction<void()> Command);
    /// Blocks until every command queued so far has run (tests and shut-down).
    void FlushAudioThreadCommands();
    /// Visits the active sounds under the list's lock. Audio thread (or game thread).
    void ForEachActiveSound(const TFunction<void(const FActiveSoundInfo&)>& Visit) const;

    struct FImpl;

private:
    explicit FAudioDevice(TUniquePtr<FImpl> InImpl);
    TUniquePtr<FImpl> Impl;
};
