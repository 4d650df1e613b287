#include "ZorvContent/Sounds/ZorvComedySounds.h"

#include "Engine/Core/Math/Math.h"
#include "ZorvContent/Sounds/ZorvSoundSynth.h"

#include <algorithm>
#include <cmath>

namespace ZorvComedySounds
{
FSoundPCM PAJingle(int32, uint32 Seed)
{
    // The company chime through a cheap horn: four notes up, each a reedy tone of odd
    // harmonics, squeezed through the horn's narrow band and clipped a little.
    const float Length = 2.8f;
    FZorvSoundSynth S(Length, Seed);
    const float Notes[4] = {392.0f, 523.25f, 659.25f, 783.99f};
    for (int32 N = 0; N < 4; ++N)
    {
        const float Start = 0.05f + 0.42f * N;
        const float Hold = N == 3 ? 1.3f : 0.5f;
        for (int32 H = 1; H <= 7; H += 2)
        {
            S.AddPartial(Start, Notes[N] * float(H), 0.5f / float(H), N == 3 ? 0.55f : 0.28f, Hold);
        }
        S.AddPartial(Start, Notes[N] * 2.0f, 0.12f, 0.2f, Hold);
    }
    FZorvBiquad Horn, Body;
    Horn.SetBandPass(1400.0f, 0.7f, FZorvSoundSynth::Rate);
    Body.SetHighPass(300.0f, 0.7f, FZorvSoundSynth::Rate);
    for (float& X : S.Buffer)
    {
        const float Y = Body.Process(Horn.Process(X) * 2.2f + 0.25f * X);
        X = std::tanh(1.8f * Y) + 0.004f * S.Noise();
    }
    S.Fade(0.01f, 0.2f);
    return S.ToPCM(0.7f);
}

FSoundPCM SignFlip(int32, uint32 Seed)
{
    // Card after card snapping over: a papery slap and a hollow tick every 0.17 s.
    FZorvSoundSynth S(0.8f, Seed);
    for (int32 I = 0; I < 4; ++I)
    {
        const float T = 0.02f + 0.17f * I;
        S.AddNoiseBurst(T, 0.05f, 2600.0f + 200.0f * I, 1.4f, 0.8f, 0.001f, 0.012f);
        S.AddPartial(T + 0.004f, 900.0f - 40.0f * I, 0.25f, 0.02f);
        S.AddThud(T, 260.0f, 180.0f, 0.25f, 0.02f);
    }
    S.Fade(0.001f, 0.05f);
    return S.ToPCM(0.75f);
}

FSoundPCM Bonk(int32, uint32 Seed)
{
    // A hollow knock on a hard hat: a low thump with a woody ring.
    FZorvSoundSynth S(0.45f, Seed);
    S.AddThud(0.0f, 320.0f, 150.0f, 0.9f, 0.06f);
    S.AddPartial(0.0f, 540.0f, 0.45f, 0.07f);
    S.AddPartial(0.0f, 1210.0f, 0.15f, 0.03f);
    S.AddNoiseBurst(0.0f, 0.03f, 1800.0f, 1.0f, 0.3f, 0.0005f, 0.006f);
    S.Fade(0.0005f, 0.05f);
    return S.ToPCM(0.8f);
}

FSoundPCM Clang(int32, uint32 Seed)
{
    // Steel struck hard: inharmonic partials ringing out over a second.
    FZorvSoundSynth S(1.3f, Seed);
    const float Base = 410.0f;
    const float Ratios[5] = {1.0f, 2.76f, 5.4f, 8.93f, 13.3f};
    for (int32 I = 0; I < 5; ++I)
    {
        S.AddPartial(0.0f, Base * Ratios[I], 0.45f / (1.0f + I), 0.5f / (1.0f + 0.6f * I));
    }
    S.AddNoiseBurst(0.0f, 0.04f, 4200.0f, 1.0f, 0.6f, 0.0003f, 0.008f);
    S.Fade(0.0005f, 0.15f);
    return S.ToPCM(0.75f);
}

FSoundPCM SlideWhistle(int32, uint32 Seed)
{
    // Up and back down, breathy.
    FZorvSoundSynth S(1.0f, Seed);
    S.AddGlide(0.0f, 0.55f, 520.0f, 1900.0f, 0.7f, 0.04f, 0.5f);
    S.AddGlide(0.5f, 0.45f, 1900.0f, 700.0f, 0.6f, 0.02f, 0.35f);
    S.AddNoiseBurst(0.0f, 0.95f, 1500.0f, 0.8f, 0.05f, 0.05f, 0.4f);
    S.Fade(0.02f, 0.08f);
    return S.ToPCM(0.65f);
}

FSoundPCM Squeak(int32, uint32 Seed)
{
    // A boot sliding on wet clay.
    FZorvSoundSynth S(0.3f, Seed);
    S.AddGlide(0.0f, 0.22f, 1300.0f, 2700.0f, 0.7f, 0.01f, 0.12f);
    S.AddGlide(0.0f, 0.22f, 2600.0f, 5400.0f, 0.15f, 0.01f, 0.08f);
    S.Fade(0.005f, 0.05f);
    return S.ToPCM(0.65f);
}

FSoundPCM HatOn(int32, uint32 Seed)
{
    // Plastic shell onto a head: a dull tock and a little rattle of the harness.
    FZorvSoundSynth S(0.3f, Seed);
    S.AddThud(0.0f, 420.0f, 260.0f, 0.6f, 0.03f);
    S.AddNoiseBurst(0.0f, 0.04f, 1900.0f, 1.5f, 0.5f, 0.0005f, 0.01f);
    S.AddNoiseBurst(0.05f, 0.03f, 3200.0f, 2.0f, 0.2f, 0.0005f, 0.006f);
    S.Fade(0.0005f, 0.04f);
    return S.ToPCM(0.75f);
}

FSoundPCM MemoDing(int32, uint32 Seed)
{
    // The office bell: two bright bell partials and a soft second strike.
    FZorvSoundSynth S(1.4f, Seed);
    for (const float T : {0.0f, 0.32f})
    {
        const float A = T > 0.f ? 0.6f : 1.f;
        S.AddPartial(T, 1318.5f, 0.5f * A, 0.5f);
        S.AddPartial(T, 2637.0f * 1.002f, 0.2f * A, 0.25f);
        S.AddPartial(T, 3950.0f, 0.08f * A, 0.12f);
    }
    S.Fade(0.002f, 0.2f);
    return S.ToPCM(0.6f);
}

FSoundPCM PaperSlip(int32, uint32 Seed)
{
    // A sheet slid through a slot: a rising hiss that stops with a soft drop inside.
    FZorvSoundSynth S(0.55f, Seed);
    FZorvBiquad Hiss;
    Hiss.SetHighPass(2500.0f, 0.7f, FZorvSoundSynth::Rate);
    S.Add(0.0f, 0.4f,
          [&](float T)
          {
              const float Swell = std::sin(UE_PI * FMath::Clamp(T / 0.4f, 0.f, 1.f));
              return 0.6f * Swell * Hiss.Process(S.Noise());
          });
    S.AddThud(0.42f, 220.0f, 120.0f, 0.3f, 0.03f);
    S.Fade(0.01f, 0.05f);
    return S.ToPCM(0.6f);
}
FSoundPCM Chitter(int32 Variant, uint32 Seed)
{
    // A raccoon's churr: a run of quick nasal chirps, each a little pitch flick with a breathy
    // edge; the variants differ in how many chirps and where the run goes.
    const int32 Chirps = 5 + 2 * std::max(Variant, 1);
    const float Gap = 0.055f + 0.01f * float(Variant % 2);
    FZorvSoundSynth S(0.1f + Gap * float(Chirps) + 0.1f, Seed);
    for (int32 I = 0; I < Chirps; ++I)
    {
        const float T = 0.02f + Gap * float(I) + 0.008f * S.Noise();
        const float Base = 1900.0f + 260.0f * std::sin(0.9f * float(I) + float(Variant)) + 90.0f * S.Noise();
        const float Level = 0.5f + 0.3f * std::sin(UE_PI * float(I) / float(Chirps));
        S.AddGlide(T, 0.035f, Base * 0.85f, Base * 1.25f, Level, 0.003f, 0.025f);
        S.AddGlide(T, 0.035f, Base * 1.7f, Base * 2.5f, 0.25f * Level, 0.003f, 0.018f);
        S.AddNoiseBurst(T, 0.03f, 4200.0f, 1.2f, 0.12f * Level, 0.002f, 0.015f);
    }
    FZorvBiquad Nose;
    Nose.SetBandPass(2600.0f, 0.9f, FZorvSoundSynth::Rate);
    for (float& X : S.Buffer)
    {
        X = 0.6f * Nose.Process(X) + 0.5f * X;
    }
    S.Fade(0.003f, 0.05f);
    return S.ToPCM(0.6f);
}

FSoundPCM LidClunk(int32, uint32 Seed)
{
    // A steel bin lid slamming: a low boom of the box, the clang of thin sheet and a short
    // rattle as it bounces once on the rim.
    FZorvSoundSynth S(0.9f, Seed);
    S.AddThud(0.0f, 140.0f, 70.0f, 0.9f, 0.12f);
    S.AddPartial(0.0f, 410.0f, 0.35f, 0.18f);
    S.AddPartial(0.0f, 1130.0f, 0.18f, 0.1f);
    S.AddPartial(0.0f, 2270.0f, 0.08f, 0.05f);
    S.AddNoiseBurst(0.0f, 0.06f, 1800.0f, 0.8f, 0.5f, 0.0005f, 0.03f);
    S.AddThud(0.22f, 180.0f, 100.0f, 0.35f, 0.06f);
    S.AddPartial(0.22f, 430.0f, 0.12f, 0.08f);
    S.AddNoiseBurst(0.22f, 0.04f, 2200.0f, 1.0f, 0.2f, 0.0005f, 0.02f);
    S.Fade(0.0005f, 0.15f);
    return S.ToPCM(0.8f);
}
} // namespace ZorvComedySounds
