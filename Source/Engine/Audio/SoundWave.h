#pragma once
// Sound assets: USoundBase is what the game hands to the play calls; USoundWave holds decoded
// 16-bit PCM (interleaved when it has more than one channel). The samples are shared, never
// copied, between the asset and the audio device that plays them. Game thread only (samples
// made on a worker are the worker's until the game thread first asks for them).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Tasks/Task.h"
#include "Engine/Object/Class.h"

/// Decoded sound samples.
struct FSoundPCM
{
    int32 SampleRate = 0;
    int32 NumChannels = 1;
    /// Interleaved samples, NumChannels per frame.
    TArray<int16> Samples;

    int32 NumFrames() const { return NumChannels > 0 ? int32(Samples.size()) / NumChannels : 0; }
    float GetDuration() const { return SampleRate > 0 ? float(NumFrames()) / float(SampleRate) : 0.0f; }
    /// True when there is something to play: a rate, one or two channels and whole frames.
    bool IsValid() const;
};

class USoundBase : public UObject
{
    ZCLASS_ABSTRACT(USoundBase, UObject, Engine)
public:
    /// The samples to play; null when there are none (the sound is silent).
    virtual TSharedPtr<const FSoundPCM> GetPCM() const = 0;
    /// Seconds of one play-through; 0 when silent.
    float GetDuration() const;
    /// A looping sound plays until it is stopped.
    bool bLooping = false;
};

class USoundWave : public USoundBase
{
    ZCLASS(USoundWave, USoundBase, Engine)
public:
    /// A sound around samples made in code; null when the samples are not playable.
    static USoundWave* CreateFromPCM(UObject* Outer, FName Name, FSoundPCM PCM, bool bLooping = false);
    /// A sound whose samples Make builds on a worker from now on, so that loading many sounds
    /// costs the loading thread nothing. The first GetPCM waits for them (making them itself
    /// when no worker has started yet); samples that come out unplayable leave the sound silent.
    static USoundWave* CreateOnWorker(UObject* Outer, FName Name, TFunction<FSoundPCM()> Make, bool bLooping = false);
    /// A sound decoded from an encoded file image (WAV, FLAC, OGG and the other formats the
    /// decoding library knows); null with OutError filled when it cannot be decoded.
    static USoundWave* CreateFromEncoded(UObject* Outer, FName Name, const TArray<uint8>& Bytes, FString& OutError, bool bLooping = false);
    /// The same from a file on disk.
    static USoundWave* CreateFromFile(UObject* Outer, FName Name, FStringView Path, FString& OutError, bool bLooping = false);

    TSharedPtr<const FSoundPCM> GetPCM() const override;
    /// False while samples made on a worker are still being made; GetPCM would wait for them.
    bool IsPCMReady() const;
    /// While the samples are still being made: keeps OnReady to run on the game thread (at its
    /// next RunPendingGameThreadTasks) once they are, and answers true. False when they are in
    /// already (OnReady is not kept).
    bool CallWhenPCMReady(TFunction<void()> OnReady) const;

private:
    /// Samples a worker is making, and who waits for them.
    struct FPendingPCM
    {
        std::mutex Lock;
        bool bDone = false;
        FSoundPCM PCM;
        TArray<TFunction<void()>> OnReady;
    };
    mutable TSharedPtr<const FSoundPCM> PCM;
    /// Both empty once the game thread took the samples.
    mutable TSharedPtr<FPendingPCM> Pending;
    mutable FTask PendingTask;
};
