/*
 * Sounds are built by layering sine partials, pitch glides and filtered noise bursts into one mono
 * float buffer, then shaping its ends and converting it to 16-bit samples. The layering methods
 * pass Add a function of time that returns a sample. Noise draws come from a single seeded state,
 * so adding, removing or reordering draws changes all the noise that follows. Levels are relative
 * until ToPCM scales the whole buffer to the requested peak.
 */
#include "ZorvContent/Sounds/ZorvSoundSynth.h"

#include "Engine/Core/Math/Math.h"

#include <cmath>

namespace
{
}

void FZorvBiquad::Set(float InB0, float InB1, float InB2, float A0, float InA1, float InA2)
{
    // Dividing through by A0 makes the leading feedback coefficient 1, which is why Process has no
    // A0 term.
    B0 = InB0 / A0;
    B1 = InB1 / A0;
    B2 = InB2 / A0;
    A1 = InA1 / A0;
    A2 = InA2 / A0;
}

void FZorvBiquad::SetLowPass(float Frequency, float Q, int32 Rate)
{
    // The cap keeps the cutoff below half the sample rate: at 48000 Hz, a request for 30000
    // becomes 21600.
    const float W = UE_TWO_PI * FMath::Min(Frequency, 0.45f * Rate) / Rate;
    const float Alpha = std::sin(W) / (2.0f * Q);
    const float C = std::cos(W);
    Set((1 - C) / 2, 1 - C, (1 - C) / 2, 1 + Alpha, -2 * C, 1 - Alpha);
}

void FZorvBiquad::SetHighPass(float Frequency, float Q, int32 Rate)
{
    const float W = UE_TWO_PI * FMath::Min(Frequency, 0.45f * Rate) / Rate;
    const float Alpha = std::sin(W) / (2.0f * Q);
    const float C = std::cos(W);
    Set((1 + C) / 2, -(1 + C), (1 + C) / 2, 1 + Alpha, -2 * C, 1 - Alpha);
}

void FZorvBiquad::SetBandPass(float Frequency, float Q, int32 Rate)
{
    const float W = UE_TWO_PI * FMath::Min(Frequency, 0.45f * Rate) / Rate;
    const float Alpha = std::sin(W) / (2.0f * Q);
    const float C = std::cos(W);
    Set(Alpha, 0, -Alpha, 1 + Alpha, -2 * C, 1 - Alpha);
}

float FZorvBiquad::Process(float X)
{
    const float Y = B0 * X + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
    // The older slot must be filled before the newer one is overwritten, or a sample of history is
    // lost.
    X2 = X1;
    X1 = X;
    Y2 = Y1;
    Y1 = Y;
    return Y;
}

// Linear rise to 1, then exponential fall. With Attack 0.01 and Decay 0.1, T = 0.005 gives 0.5 and
// T = 0.11 gives about 0.37. A zero Attack skips the division and starts at full level.
float ZorvEnvelope(float T, float Attack, float Decay)
{
    if (T < 0.0f)
    {
        return 0.0f;
    }
    if (T < Attack)
    {
        return T / Attack;
    }
    return std::exp(-(T - Attack) / FMath::Max(Decay, 1e-4f));
}

FZorvSoundSynth::FZorvSoundSynth(float InSeconds, uint32 Seed)
    : Buffer(size_t(FMath::Max(1, int32(InSeconds * Rate))), 0.0f)
    , State(0x9E3779B97F4A7C15ull ^ (uint64(Seed) * 0xD1B54A32D192ED03ull))
{
    for (int32 I = 0; I < 4; ++I)
    {
        Noise();
    }
}

// The result may equal NumFrames(), so it is an end bound or a count, not necessarily a valid
// index.
int32 FZorvSoundSynth::FrameAt(float InSeconds) const { return FMath::Clamp(int32(InSeconds * Rate), 0, NumFrames()); }

float FZorvSoundSynth::Noise()
{
    // xorshift64*: fast, and the same sequence everywhere.
    State ^= State >> 12;
    State ^= State << 25;
    State ^= State >> 27;
    // The top 53 bits fill a double's precision, giving a fraction that is then stretched to
    // -1..1.
    const uint64 R = State * 0x2545F4914F6CDD1Dull;
    return float(double(R >> 11) * (1.0 / 9007199254740992.0)) * 2.0f - 1.0f;
}

float FZorvSoundSynth::Range(float Lo, float Hi) { return Lo + (Hi - Lo) * (Noise() * 0.5f + 0.5f); }

void FZorvSoundSynth::AddPartial(float Start, float Frequency, float Amplitude, float Decay, float Length)
{
    // Without a Length, the partial stops at the buffer's end or after seven decays, when about
    // 0.1% of its level remains.
    const float L = Length > 0.0f ? Length : FMath::Min(Seconds() - Start, Decay * 7.0f);
    Add(Start, L, [&](float T) { return Amplitude * ZorvEnvelope(T, 0.002f, Decay) * std::sin(UE_TWO_PI * Frequency * T); });
}

void FZorvSoundSynth::AddGlide(float Start, float Length, float F0, float F1, float Amplitude, float Attack, float Decay)
{
    // Phase is accumulated because the frequency changes; this relies on one call per frame, in
    // order.
    float Phase = 0.0f;
    // Both frequencies must be positive. The glide is even in pitch: 220 to 55 passes 110 halfway.
    const float Ratio = std::log(F1 / F0);
    Add(Start, Length,
        [&](float T)
        {
            const float F = F0 * std::exp(Ratio * FMath::Clamp(T / Length, 0.0f, 1.0f));
            Phase += UE_TWO_PI * F / Rate;
            return Amplitude * ZorvEnvelope(T, Attack, Decay) * std::sin(Phase);
        });
}

void FZorvSoundSynth::AddNoiseBurst(float Start, float Length, float Frequency, float Q, float Amplitude, float Attack, float Decay)
{
    FZorvBiquad Filter;
    if (Q > 0.0f)
    {
        Filter.SetBandPass(Frequency, Q, Rate);
    }
    else
    {
        Filter.SetLowPass(Frequency, 0.707f, Rate);
    }
    // A band-pass loses level as it narrows; this keeps bursts of different Q comparable.
    const float Gain = Q > 0.0f ? std::sqrt(Q) : 1.0f;
    Add(Start, Length, [&](float T) { return Amplitude * Gain * ZorvEnvelope(T, Attack, Decay) * Filter.Process(Noise()); });
}

void FZorvSoundSynth::AddThud(float Start, float F0, float F1, float Amplitude, float Decay)
{
    AddGlide(Start, Decay * 6.0f, F0, F1, Amplitude, 0.002f, Decay);
    AddNoiseBurst(Start, 0.04f, 1800.0f, 0.0f, Amplitude * 0.35f, 0.0005f, 0.008f);
}

void FZorvSoundSynth::Fade(float FadeIn, float FadeOut)
{
    const int32 In = FrameAt(FadeIn);
    const int32 Out = FrameAt(FadeOut);
    for (int32 I = 0; I < In; ++I)
    {
        Buffer[size_t(I)] *= float(I) / float(In);
    }
    for (int32 I = 0; I < Out; ++I)
    {
        Buffer[size_t(NumFrames() - 1 - I)] *= float(I) / float(Out);
    }
}

void FZorvSoundSynth::MakeLoop(float Overlap)
{
    // Capping at half the buffer keeps head and tail apart. With 10 frames and N = 2, old frame 8
    // becomes frame 0, so it still follows frame 7 when the loop wraps.
    const int32 N = FMath::Min(FrameAt(Overlap), NumFrames() / 2);
    const int32 Tail = NumFrames() - N;
    for (int32 I = 0; I < N; ++I)
    {
        // Equal-power cross-fade: noise beds keep their loudness through the seam.
        const float A = float(I) / float(N);
        const float In = std::sin(0.5f * UE_PI * A);
        const float Out = std::cos(0.5f * UE_PI * A);
        Buffer[size_t(I)] = Buffer[size_t(I)] * In + Buffer[size_t(Tail + I)] * Out;
    }
    Buffer.resize(size_t(Tail));
}

FSoundPCM FZorvSoundSynth::ToPCM(float Peak) const
{
    float Max = 0.0f;
    for (float S : Buffer)
    {
        Max = FMath::Max(Max, std::fabs(S));
    }
    // A silent buffer gets scale 0 instead of a division by zero.
    const float Scale = Max > 1e-9f ? Peak / Max : 0.0f;
    FSoundPCM PCM;
    PCM.SampleRate = Rate;
    PCM.NumChannels = 1;
    PCM.Samples.resize(Buffer.size());
    for (size_t I = 0; I < Buffer.size(); ++I)
    {
        PCM.Samples[I] = int16(FMath::Clamp(int32(std::lround(Buffer[I] * Scale * 32767.0f)), -32767, 32767));
    }
    return PCM;
}
