#pragma once
// A small sound generator: one mono buffer at a fixed rate with a seeded noise source,
// filters and envelopes, from which every sound of the game is composed. The same seed and
// the same calls give the same samples on every machine.

#include "Engine/Audio/SoundWave.h"

/// A two-pole filter (low-pass, high-pass or band-pass) run sample by sample.
struct FZorvBiquad
{
    void SetLowPass(float Frequency, float Q, int32 Rate);
    void SetHighPass(float Frequency, float Q, int32 Rate);
    void SetBandPass(float Frequency, float Q, int32 Rate);
    float Process(float X);

private:
    void Set(float B0, float B1, float B2, float A0, float A1, float A2);
    float B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
    float X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};

class FZorvSoundSynth
{
public:
    static constexpr int32 Rate = 32000;

    FZorvSoundSynth(float Seconds, uint32 Seed);

    int32 NumFrames() const { return int32(Buffer.size()); }
    float Seconds() const { return float(Buffer.size()) / Rate; }
    float TimeAt(int32 Frame) const { return float(Frame) / Rate; }
    int32 FrameAt(float Seconds) const;

    /// White noise in -1..1.
    float Noise();
    /// Uniform in Lo..Hi.
    float Range(float Lo, float Hi);

    /// Adds Sample(t) x Gain for each frame from Start seconds for Length seconds.
    template <typename F> void Add(float Start, float Length, F Sample)
    {
        const int32 From = FrameAt(Start);
        const int32 To = FrameAt(Start + Length);
        for (int32 I = From; I < To && I < NumFrames(); ++I)
        {
            Buffer[size_t(I)] += Sample(float(I - From) / Rate);
        }
    }

    /// A decaying sine partial: frequency Hz, start, amplitude, decay time constant (s).
    void AddPartial(float Start, float Frequency, float Amplitude, float Decay, float Length = -1.0f);
    /// A sine that glides exponentially from F0 to F1 over Length, with an attack-decay envelope.
    void AddGlide(float Start, float Length, float F0, float F1, float Amplitude, float Attack, float Decay);
    /// A burst of noise through a band-pass (or low-pass when Q <= 0) at Frequency, with an
    /// attack and an exponential decay.
    void AddNoiseBurst(float Start, float Length, float Frequency, float Q, float Amplitude, float Attack, float Decay);
    /// Low thump: a sine falling from F0 to F1 with a fast decay plus a click of filtered noise.
    void AddThud(float Start, float F0, float F1, float Amplitude, float Decay);

    /// Fades in over FadeIn and out over FadeOut seconds.
    void Fade(float FadeIn, float FadeOut);
    /// Cross-fades the last Overlap seconds into the beginning and drops them, so the buffer
    /// plays as a seamless loop.
    void MakeLoop(float Overlap);
    /// Scales to the given peak (0..1) and converts to 16-bit PCM.
    FSoundPCM ToPCM(float Peak) const;

    TArray<float> Buffer;

private:
    uint64 State;
};

/// Attack-decay envelope: rises linearly over Attack, then falls as exp(-t / Decay).
float ZorvEnvelope(float T, float Attack, float Decay);
