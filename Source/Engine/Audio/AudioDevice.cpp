/*
 * Lends a fixed pool of OpenAL sources to the sounds being played. Play uploads the samples if
 * needed, takes a source and lists a voice for it; Tick then moves, pauses and finally releases
 * that voice, which puts the source back in the pool. A second thread runs queued commands in
 * order, and Tick uses the same queue to advance the loopback mix. VoiceLock guards the voice
 * list, QueueLock the queue and its flags, and MixLock keeps two renders from overlapping. The
 * destructor joins the thread before it tears down OpenAL.
 */
#include "Engine/Audio/AudioDevice.h"

#include "Engine/Audio/AudioComponent.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

DEFINE_LOG_CATEGORY_STATIC(LogAudio, Log, All)

namespace
{
constexpr int32 LoopbackRate = 44100;
constexpr int32 MaxVoices = 128;
// Frames mixed per loopback call: small enough for the stack buffer, large enough to be cheap.
constexpr int32 MixChunkFrames = 1024;

// Engine space (X forward, Y right, Z up, left-handed) to the right-handed space of the output
// (X right, Y up, -Z forward).
void ToOutputSpace(const FVector& V, ALfloat Out[3])
{
    // The axes are reordered and one sign is flipped, with no scaling, so centimetres stay
    // centimetres and match the radii Play sets: (100, 20, 5) becomes (20, 5, -100).
    Out[0] = ALfloat(V.Y);
    Out[1] = ALfloat(V.Z);
    Out[2] = ALfloat(-V.X);
}

TUniquePtr<FAudioDevice> GDevice;

// OpenAL Soft starts every system backend it knows on its first call, and the PulseAudio one
// leaves folders in the user's config folder and the temporary folder while it looks for a
// server. The loopback output mixes without any backend, so a run that wants nothing else lets
// in only the silent "null" one. The list is read once, at that first call, and holds for the
// whole process.
void UseNoSystemAudioBackend()
{
    setenv("ALSOFT_DRIVERS", "null", 1);
}
} // namespace

// A sound that is playing or paused, tied to the source it borrows. Callers know it by Id, because
// its place in the list can change when another voice is removed.
struct FVoice
{
    uint32 Id = 0;
    ALuint Source = 0;
    FString SoundName;
    float Volume = 1.0f;
    bool bLooping = false;
    bool bSpatial = false;
    bool bUISound = false;
    // Two separate reasons to be paused: a source resumes only when neither is set, so the end of
    // the game's pause does not wake a sound that was paused by id.
    bool bUserPaused = false;
    bool bGamePaused = false;
    // Start order, used to find the oldest one-shot. List position cannot tell age, since removal
    // reorders the list, nor can Id, which wraps.
    uint64 Serial = 0;
    TWeakObjectPtr<UAudioComponent> Component;
};

// Keeps the samples alive along with their OpenAL buffer. The map is keyed by the samples'
// address, and holding them stops that address from being reused for other samples while the entry
// exists.
struct FUploadedBuffer
{
    ALuint Buffer = 0;
    TSharedPtr<const FSoundPCM> PCM;
};

struct FAudioDevice::FImpl
{
    EAudioOutput Output = EAudioOutput::None;
    ALCdevice* Device = nullptr;
    ALCcontext* Context = nullptr;
    int32 SampleRate = LoopbackRate;
    LPALCRENDERSAMPLESSOFT RenderSamples = nullptr;

    // Game thread only.
    TArray<ALuint> FreeSources;
    std::unordered_map<const FSoundPCM*, FUploadedBuffer> Buffers;
    uint32 NextId = 1;
    uint64 NextSerial = 1;
    bool bWorldPaused = false;
    float PrimaryVolume = 1.0f;
    FVector ListenerLocation = FVector::ZeroVector;
    double LoopbackFramesOwed = 0.0;

    // Shared with the audio thread.
    mutable std::mutex VoiceLock;
    TArray<FVoice> Voices;
    std::mutex MixLock;

    // The audio thread's queue.
    std::thread Thread;
    std::mutex QueueLock;
    std::condition_variable QueueWake;
    std::condition_variable QueueIdle;
    std::deque<TFunction<void()>> Queue;
    int32 Running = 0;
    bool bQuit = false;
    // True from the moment Tick queues a loopback mix until that mix is done, so at most one is
    // pending.
    bool bRenderQueued = false;

    // The thread goes first, since its remaining commands may still mix on the device or read the
    // voices that Close destroys.
    ~FImpl()
    {
        StopThread();
        Close();
    }

    void StopThread()
    {
        if (!Thread.joinable())
        {
            return;
        }
        {
            std::lock_guard<std::mutex> Lock(QueueLock);
            // Set under the lock so that the thread cannot test its wait condition, miss the
            // change and then sleep through the notification.
            bQuit = true;
        }
        QueueWake.notify_all();
        Thread.join();
    }

    void AudioThreadMain()
    {
        for (;;)
        {
            TFunction<void()> Command;
            {
                std::unique_lock<std::mutex> Lock(QueueLock);
                QueueWake.wait(Lock, [this] { return bQuit || !Queue.empty(); });
                // Quitting is honoured only once the queue is empty, so commands queued before
                // StopThread still run.
                if (Queue.empty())
                {
                    return;
                }
                Command = std::move(Queue.front());
                Queue.pop_front();
                ++Running;
            }
            Command();
            {
                std::lock_guard<std::mutex> Lock(QueueLock);
                --Running;
            }
            QueueIdle.notify_all();
        }
    }

    void Enqueue(TFunction<void()> Command)
    {
        {
            std::lock_guard<std::mutex> Lock(QueueLock);
            Queue.push_back(std::move(Command));
        }
        QueueWake.notify_one();
    }

    // Waits for an empty queue and no command in progress. It must not be called from a queued
    // command, whose own count in Running could not fall to 0 while it waits, nor with VoiceLock
    // held if a pending command needs that lock.
    void Flush()
    {
        std::unique_lock<std::mutex> Lock(QueueLock);
        QueueIdle.wait(Lock, [this] { return Queue.empty() && Running == 0; });
    }

    int32 Mix(float* Out, int32 NumFrames)
    {
        if (Output != EAudioOutput::Loopback || !RenderSamples || NumFrames <= 0)
        {
            return 0;
        }
        // RenderLoopback mixes on the caller's thread while a share queued by Tick may be mixing
        // on the audio thread; the lock makes them take turns.
        std::lock_guard<std::mutex> Lock(MixLock);
        RenderSamples(Device, Out, NumFrames);
        return NumFrames;
    }

    // The loopback output advances only as it is mixed; the frame's share is mixed into a
    // scratch buffer on the audio thread so that its sounds play out and end on time.
    void MixAndDiscard(int32 NumFrames)
    {
        float Scratch[MixChunkFrames * 2];
        while (NumFrames > 0)
        {
            // A request for 2500 frames is mixed as 1024, 1024 and 452.
            const int32 Chunk = NumFrames < MixChunkFrames ? NumFrames : MixChunkFrames;
            Mix(Scratch, Chunk);
            NumFrames -= Chunk;
        }
    }

    bool OpenSpeakers()
    {
        Device = alcOpenDevice(nullptr);
        if (!Device)
        {
            return false;
        }
        Context = alcCreateContext(Device, nullptr);
        if (!Context || !alcMakeContextCurrent(Context))
        {
            UE_LOG(LogAudio, Warning, "Audio: the default output opened but took no context; using the loopback output.");
            Close();
            return false;
        }
        ALCint Rate = 0;
        alcGetIntegerv(Device, ALC_FREQUENCY, 1, &Rate);
        SampleRate = Rate > 0 ? Rate : 44100;
        Output = EAudioOutput::Speakers;
        return true;
    }

    bool OpenLoopback()
    {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        {
            return false;
        }
        auto OpenLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto IsFormatSupported =
            reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        RenderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!OpenLoop || !IsFormatSupported || !RenderSamples)
        {
            return false;
        }
        Device = OpenLoop(nullptr);
        if (!Device || !IsFormatSupported(Device, LoopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
        {
            Close();
            return false;
        }
        // These attributes fix the render format, which is why buffers passed to Mix must hold two
        // floats per frame. The list is made of name and value pairs and ends with 0.
        const ALCint Attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, LoopbackRate, 0};
        Context = alcCreateContext(Device, Attributes);
        if (!Context || !alcMakeContextCurrent(Context))
        {
            Close();
            return false;
        }
        SampleRate = LoopbackRate;
        Output = EAudioOutput::Loopback;
        return true;
    }

    void CreateVoices()
    {
        // Linear fall from the reference distance (the attenuation sphere) to the maximum
        // distance (the sphere plus the falloff), silent beyond.
        alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
        alGetError();
        for (int32 I = 0; I < MaxVoices; ++I)
        {
            ALuint Source = 0;
            alGenSources(1, &Source);
            if (alGetError() != AL_NO_ERROR)
            {
                break;
            }
            FreeSources.push_back(Source);
        }
        // Forward is -Z and up is +Y, which is what ToOutputSpace makes of the engine's X forward
        // and Z up, so the listener's axes already agree before the first SetListener.
        const ALfloat Orientation[6] = {0, 0, -1, 0, 1, 0};
        alListenerfv(AL_ORIENTATION, Orientation);
        alListenerf(AL_GAIN, PrimaryVolume);
    }

    // Also undoes a partly finished open, when the lists are empty and perhaps only the device
    // exists. The order matters: sources are stopped and detached before deletion, buffers follow
    // because OpenAL will not delete one that is still attached, and all of this needs the context
    // to be current. The context goes before its device. Both pointers are nulled, so a second
    // call finds nothing to free.
    void Close()
    {
        if (Context)
        {
            std::lock_guard<std::mutex> Lock(VoiceLock);
            for (FVoice& Voice : Voices)
            {
                alSourceStop(Voice.Source);
                alSourcei(Voice.Source, AL_BUFFER, 0);
                FreeSources.push_back(Voice.Source);
            }
            Voices.clear();
            if (!FreeSources.empty())
            {
                alDeleteSources(ALsizei(FreeSources.size()), FreeSources.data());
            }
            FreeSources.clear();
            for (auto& [Key, Uploaded] : Buffers)
            {
                alDeleteBuffers(1, &Uploaded.Buffer);
            }
            Buffers.clear();
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(Context);
            Context = nullptr;
        }
        if (Device)
        {
            alcCloseDevice(Device);
            Device = nullptr;
        }
        Output = EAudioOutput::None;
    }

    // Returns the OpenAL buffer for these samples, uploading them on first use and reusing the
    // buffer until Close. 0 means the samples were not valid or the upload failed; nothing is
    // cached then, so a later call tries again.
    ALuint BufferFor(const TSharedPtr<const FSoundPCM>& PCM)
    {
        if (!PCM || !PCM->IsValid())
        {
            return 0;
        }
        auto Found = Buffers.find(PCM.get());
        if (Found != Buffers.end())
        {
            return Found->second.Buffer;
        }
        ALuint Buffer = 0;
        // OpenAL keeps an error until it is read, so a stale one is dropped here lest it be blamed
        // on the next call.
        alGetError();
        alGenBuffers(1, &Buffer);
        if (alGetError() != AL_NO_ERROR)
        {
            return 0;
        }
        alBufferData(Buffer, PCM->NumChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, PCM->Samples.data(),
                     ALsizei(PCM->Samples.size() * sizeof(int16)), PCM->SampleRate);
        if (alGetError() != AL_NO_ERROR)
        {
            alDeleteBuffers(1, &Buffer);
            return 0;
        }
        Buffers[PCM.get()] = FUploadedBuffer{Buffer, PCM};
        return Buffer;
    }

    // Caller holds VoiceLock.
    FVoice* FindVoice(uint32 Id)
    {
        for (FVoice& Voice : Voices)
        {
            if (Voice.Id == Id)
            {
                return &Voice;
            }
        }
        return nullptr;
    }

    // Caller holds VoiceLock.
    void ReleaseVoiceAt(size_t Index)
    {
        const ALuint Source = Voices[Index].Source;
        alSourceStop(Source);
        alSourcei(Source, AL_BUFFER, 0);
        FreeSources.push_back(Source);
        // The last voice fills the gap, so removal is cheap but changes the order and invalidates
        // references into the list. A loop that goes on after a release must run from the end, as
        // Tick does.
        Voices[Index] = std::move(Voices.back());
        Voices.pop_back();
    }

    // Caller holds VoiceLock. A free voice, or the oldest one-shot's when all are busy.
    bool TakeSource(ALuint& OutSource)
    {
        if (FreeSources.empty())
        {
            // An index of Voices.size() means none found yet. With serials 7 (one-shot), 3
            // (looping) and 5 (one-shot), the loop picks 5. Looping voices are never given up, so
            // when all are looping this fails and Play returns 0.
            size_t Oldest = Voices.size();
            for (size_t I = 0; I < Voices.size(); ++I)
            {
                if (!Voices[I].bLooping && (Oldest == Voices.size() || Voices[I].Serial < Voices[Oldest].Serial))
                {
                    Oldest = I;
                }
            }
            if (Oldest == Voices.size())
            {
                return false;
            }
            ReleaseVoiceAt(Oldest);
        }
        OutSource = FreeSources.back();
        FreeSources.pop_back();
        return true;
    }
};

FSoundPlayRequest FSoundPlayRequest::For(const USoundBase& Sound, float Volume, float Pitch, float StartTime)
{
    FSoundPlayRequest Request;
    Request.PCM = Sound.GetPCM();
    Request.SoundName = Sound.GetName();
    Request.Volume = Volume;
    Request.Pitch = Pitch;
    Request.StartTime = StartTime;
    Request.bLooping = Sound.bLooping;
    return Request;
}

FAudioDevice* FAudioDevice::Get() { return GDevice.get(); }

FAudioDevice* FAudioDevice::Startup(EAudioOutput Wanted)
{
    // An open device is returned whatever output is asked for; changing the output takes a
    // Shutdown first.
    if (GDevice || Wanted == EAudioOutput::None)
    {
        return GDevice.get();
    }
    if (Wanted == EAudioOutput::Loopback)
    {
        UseNoSystemAudioBackend();
    }
    auto Impl = std::make_unique<FImpl>();
    bool bOpen = false;
    if (Wanted == EAudioOutput::Speakers)
    {
        bOpen = Impl->OpenSpeakers();
        if (!bOpen)
        {
            UE_LOG(LogAudio, Log, "Audio: no usable sound output; mixing into the loopback output instead.");
        }
    }
    if (!bOpen)
    {
        bOpen = Impl->OpenLoopback();
    }
    if (!bOpen)
    {
        UE_LOG(LogAudio, Warning, "Audio: no audio device could be opened; the game runs silent.");
        return nullptr;
    }
    Impl->CreateVoices();
    FImpl* Raw = Impl.get();
    // The thread holds the heap address of FImpl, which stays the same when ownership moves into
    // FAudioDevice below.
    Impl->Thread = std::thread([Raw] { Raw->AudioThreadMain(); });
    UE_LOG(LogAudio, Log, "Audio: %s output at %d Hz, %d voices.", Impl->Output == EAudioOutput::Speakers ? "OpenAL Soft speaker" : "OpenAL Soft loopback",
           Impl->SampleRate, int32(Impl->FreeSources.size()));
    GDevice.reset(new FAudioDevice(std::move(Impl)));
    return GDevice.get();
}

void FAudioDevice::Shutdown() { GDevice.reset(); }

FAudioDevice::FAudioDevice(TUniquePtr<FImpl> InImpl)
    : Impl(std::move(InImpl))
{
}

// Defined here, where FImpl is complete, because destroying the unique pointer needs the full
// type.
FAudioDevice::~FAudioDevice() = default;

EAudioOutput FAudioDevice::GetOutput() const { return Impl->Output; }

int32 FAudioDevice::GetSampleRate() const { return Impl->SampleRate; }

// Sets the source up afresh, since a pooled one still carries settings of its last sound. The
// voice is listed only once OpenAL has taken them without error.
uint32 FAudioDevice::Play(const FSoundPlayRequest& Request)
{
    const ALuint Buffer = Impl->BufferFor(Request.PCM);
    if (!Buffer)
    {
        return 0;
    }
    std::lock_guard<std::mutex> Lock(Impl->VoiceLock);
    ALuint Source = 0;
    if (!Impl->TakeSource(Source))
    {
        return 0;
    }
    alGetError();
    alSourcei(Source, AL_BUFFER, ALint(Buffer));
    alSourcef(Source, AL_GAIN, FMath::Max(0.0f, Request.Volume));
    alSourcef(Source, AL_PITCH, FMath::Clamp(Request.Pitch, 0.25f, 4.0f));
    alSourcei(Source, AL_LOOPING, Request.bLooping ? AL_TRUE : AL_FALSE);
    if (Request.bSpatial)
    {
        ALfloat Position[3];
        ToOutputSpace(Request.Location, Position);
        alSourcei(Source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcefv(Source, AL_POSITION, Position);
        // With the default attenuation these are 400 and 4000, so at 2200 cm the distance model
        // gives 1 - (2200 - 400) / (4000 - 400) = 0.5. A rolloff of 0 keeps the factor at 1 at any
        // distance.
        alSourcef(Source, AL_REFERENCE_DISTANCE, FMath::Max(1.0f, Request.Attenuation.GetInnerRadius()));
        alSourcef(Source, AL_MAX_DISTANCE, FMath::Max(1.0f, Request.Attenuation.GetOuterRadius()));
        alSourcef(Source, AL_ROLLOFF_FACTOR, Request.Attenuation.bAttenuate ? 1.0f : 0.0f);
    }
    else
    {
        const ALfloat Origin[3] = {0, 0, 0};
        alSourcei(Source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcefv(Source, AL_POSITION, Origin);
        alSourcef(Source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    if (Request.StartTime > 0.0f)
    {
        alSourcef(Source, AL_SEC_OFFSET, Request.StartTime);
    }
    alSourcePlay(Source);
    const bool bGamePaused = Impl->bWorldPaused && !Request.bUISound;
    if (bGamePaused)
    {
        // Started and then paused, rather than left unstarted, so that the source is in the paused
        // state, which Tick keeps and can later resume.
        alSourcePause(Source);
    }
    // One check covers every call since the alGetError above, because OpenAL holds the first error
    // until it is read. The source must go back to the pool here, as no voice owns it yet.
    if (alGetError() != AL_NO_ERROR)
    {
        alSourceStop(Source);
        alSourcei(Source, AL_BUFFER, 0);
        Impl->FreeSources.push_back(Source);
        return 0;
    }
    FVoice Voice;
    Voice.Id = Impl->NextId++;
    if (Impl->NextId == 0)
    {
        Impl->NextId = 1;
    }
    Voice.Source = Source;
    Voice.SoundName = Request.SoundName;
    Voice.Volume = Request.Volume;
    Voice.bLooping = Request.bLooping;
    Voice.bSpatial = Request.bSpatial;
    Voice.bUISound = Request.bUISound;
    Voice.bGamePaused = bGamePaused;
    Voice.Serial = Impl->NextSerial++;
    Voice.Component = Request.Component;
    Impl->Voices.push_back(std::move(Voice));
    return Impl->Voices.back().Id;
}

void FAudioDevice::Stop(uint32 Id)
{
    std::lock_guard<std::mutex> Lock(Impl->VoiceLock);
    for (size_t I = 0; I < Impl->Voices.size(); ++I)
    {
        if (Impl->Voices[I].Id == Id)
        {
            Impl->ReleaseVoiceAt(I);
            return;
        }
    }
}

void FAudioDevice::SetPaused(uint32 Id, bool bPaused)
{
    std::lock_guard<std::mutex> Lock(Impl->VoiceLock);
    if (FVoice* Voice = Impl->FindVoice(Id))
    {
        // Recorded even while the game is paused; Tick reads it when the game resumes to decide
        // whether this source plays again.
        Voice->bUserPaused = bPaused;
        if (bPaused)
        {
            alSourcePause(Voice->Source);
        }
        else if (!Voice->bGamePaused)
        {
            alSourcePlay(Voice->Source);
        }
    }
}

void FAudioDevice::SetVolume(uint32 Id, float Volume)
{
    std::lock_guard<std::mutex> Lock(Impl->VoiceLock);
    if (FVoice* Voice = Impl->FindVoice(Id))
    {
        Voice->Volume = Volume;
        alSourcef(Voice->Source, AL_GAIN, FMath::Max(0.0f, Volume));
    }
}

void FAudioDevice::SetPitch(uint32 Id, float Pitch)
{
    std::lock_guard<std::mutex> Lock(Impl->VoiceLock);
    if (FVoice* Voice = Impl->FindVoice(Id))
    {
        alSourcef(Voice->Source, AL_PITCH, FMath::Clamp(Pitch, 0.25f, 4.0f));
    }
}

void FAudioDevice::SetLocation(uint32 Id, const FVector& Location)
{
    std::lock_guard<std::mutex> Lock(Impl->VoiceLock);
    // Sounds that are not spatial sit at the listener, and moving them would pan them, so they are
    // skipped. For a voice bound to a living component, the next Tick replaces this position.
    if (FVoice* Voice = Impl->FindVoice(Id); Voice && Voice->bSpatial)
    {
        ALfloat Position[3];
        ToOutputSpace(Location, Position);
        alSourcefv(Voice->Source, AL_POSITION, Position);
    }
}

bool FAudioDevice::IsActive(uint32 Id) const
{
    std::lock_guard<std::mutex> Lock(Impl->VoiceLock);
    return Id != 0 && Impl->FindVoice(Id) != nullptr;
}

int32 FAudioDevice::NumActiveSounds() const
{
    std::lock_guard<std::mutex> Lock(Impl->VoiceLock);
    return int32(Impl->Voices.size());
}

void FAudioDevice::SetListener(const FVector& Location, const FRotator& Rotation)
{
    Impl->ListenerLocation = Location;
    ALfloat Position[3];
    ToOutputSpace(Location, Position);
    ALfloat Orientation[6];
    ToOutputSpace(Rotation.GetForwardVector(), Orientation);
    ToOutputSpace(Rotation.GetUpVector(), Orientation + 3);
    alListenerfv(AL_POSITION, Position);
    alListenerfv(AL_ORIENTATION, Orientation);
}

FVector FAudioDevice::GetListenerLocation() const { return Impl->ListenerLocation; }

void FAudioDevice::SetTransientPrimaryVolume(float Volume)
{
    Impl->PrimaryVolume = FMath::Clamp(Volume, 0.0f, 1.0f);
    alListenerf(AL_GAIN, Impl->PrimaryVolume);
}

float FAudioDevice::GetTransientPrimaryVolume() const { return Impl->PrimaryVolume; }

void FAudioDevice::Tick(const UWorld* World, float DeltaSeconds)
{
    if (World)
    {
        for (const TObjectPtr<APlayerController>& Controller : World->GetPlayerControllers())
        {
            // The first local controller sets the listener; with none, it stays where it was.
            if (APlayerController* PC = Controller.Get(); PC && PC->IsLocalController())
            {
                FVector Location;
                FRotator Rotation;
                PC->GetPlayerViewPoint(Location, Rotation);
                SetListener(Location, Rotation);
                break;
            }
        }
    }
    const bool bPaused = World && World->IsPaused();
    {
        std::lock_guard<std::mutex> Lock(Impl->VoiceLock);
        // Sources are touched only when the pause flips, because alSourcePlay on a source that is
        // already playing starts it again from the beginning.
        const bool bPauseChanged = bPaused != Impl->bWorldPaused;
        Impl->bWorldPaused = bPaused;
        // Runs backwards because ReleaseVoiceAt moves the last voice into the freed slot:
        // releasing slot 1 of 3 brings in the voice from slot 2, which has been visited already.
        for (size_t I = Impl->Voices.size(); I-- > 0;)
        {
            FVoice& Voice = Impl->Voices[I];
            // Tells a voice that was never bound to a component from one whose component has gone;
            // only the latter is released here.
            if (!Voice.Component.IsExplicitlyNull())
            {
                const UAudioComponent* Component = Voice.Component.Get();
                if (!Component)
                {
                    Impl->ReleaseVoiceAt(I);
                    continue;
                }
                if (Voice.bSpatial)
                {
                    ALfloat Position[3];
                    ToOutputSpace(Component->GetComponentLocation(), Position);
                    alSourcefv(Voice.Source, AL_POSITION, Position);
                }
            }
            if (bPauseChanged && !Voice.bUISound)
            {
                Voice.bGamePaused = bPaused;
                if (bPaused)
                {
                    alSourcePause(Voice.Source);
                }
                else if (!Voice.bUserPaused)
                {
                    alSourcePlay(Voice.Source);
                }
            }
            // Paused sources report AL_PAUSED and stay listed. A sound that plays out stays
            // listed, and IsActive stays true, until its voice is released, normally here.
            ALint State = AL_STOPPED;
            alGetSourcei(Voice.Source, AL_SOURCE_STATE, &State);
            if (State == AL_STOPPED)
            {
                Impl->ReleaseVoiceAt(I);
            }
        }
    }
    if (Impl->Output == EAudioOutput::Loopback && DeltaSeconds > 0.0f)
    {
        // At most a quarter second is owed at once, so a long hitch does not queue a backlog.
        Impl->LoopbackFramesOwed = FMath::Min(Impl->LoopbackFramesOwed + double(DeltaSeconds) * Impl->SampleRate, 0.25 * Impl->SampleRate);
        bool bQueue = false;
        {
            std::lock_guard<std::mutex> Lock(Impl->QueueLock);
            bQueue = !Impl->bRenderQueued;
            Impl->bRenderQueued = Impl->bRenderQueued || bQueue;
        }
        if (bQueue)
        {
            // At 44100 Hz a tick of 0.016 s owes 705.6 frames: 705 are queued and 0.6 carries
            // over, so the mix keeps pace with game time. While an earlier share is pending, the
            // debt builds up to the cap of 11025.
            const int32 Frames = int32(Impl->LoopbackFramesOwed);
            Impl->LoopbackFramesOwed -= Frames;
            FImpl* Raw = Impl.get();
            Impl->Enqueue(
                [Raw, Frames]
                {
                    Raw->MixAndDiscard(Frames);
                    std::lock_guard<std::mutex> Lock(Raw->QueueLock);
                    Raw->bRenderQueued = false;
                });
        }
    }
}

int32 FAudioDevice::RenderLoopback(float* Out, int32 NumFrames) { return Impl->Mix(Out, NumFrames); }

void FAudioDevice::EnqueueAudioThreadCommand(TFunction<void()> Command) { Impl->Enqueue(std::move(Command)); }

void FAudioDevice::FlushAudioThreadCommands() { Impl->Flush(); }

void FAudioDevice::ForEachActiveSound(const TFunction<void(const FActiveSoundInfo&)>& Visit) const
{
    // Visit runs with VoiceLock held, and the mutex is not recursive, so it must not call Play,
    // Stop, IsActive or any other method that takes the lock; that would deadlock.
    std::lock_guard<std::mutex> Lock(Impl->VoiceLock);
    for (const FVoice& Voice : Impl->Voices)
    {
        Visit(FActiveSoundInfo{Voice.Id, Voice.SoundName, Voice.Volume});
    }
}
