#pragma once
// Sound assets: USoundBase is what the game hands to the play calls; USoundWave holds decoded
// 16-bit PCM (interleaved when it has more than one channel). The samples are shared, never
// copied, between the asset and the audio device that plays them. Game thread only.

#include "Engine/Core/CoreTypes.h"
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
    /// A sound decoded from an encoded file image (WAV, FLAC, OGG and the other formats the
    /// decoding library knows); null with OutError filled when it cannot be decoded.
    static USoundWave* CreateFromEncoded(UObject* Outer, FName Name, const TArray<uint8>& Bytes, FString& OutError, bool bLooping = false);
    /// The same from a file on disk.
    static USoundWave* CreateFromFile(UObject* Outer, FName Name, FStringView Path, FString& OutError, bool bLooping = false);

    TSharedPtr<const FSoundPCM> GetPCM() const override { return PCM; }

private:
    TSharedPtr<const FSoundPCM> PCM;
};
