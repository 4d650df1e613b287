#include "ZorvContent/Sounds/ZorvSoundLibrary.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/StringUtil.h"
#include "ZorvContent/Sounds/ZorvBotSounds.h"
#include "ZorvContent/Sounds/ZorvComedySounds.h"
#include "ZorvContent/Sounds/ZorvSoundSynth.h"
#include "ZorvContent/ZorvContentModule.h"

#include <algorithm>
#include <cmath>

namespace
{

using FRecipe = FSoundPCM (*)(int32 Variant, uint32 Seed);

struct FSoundEntry
{
    const char* BaseName;
    /// 0: a single asset named BaseName; 1..4: BaseName with the numbers 1..Variants.
    int32 Variants;
    FRecipe Recipe;
    bool bLooping;
};

// --- Digging, scooping and pouring: filtered noise with a body ---

FSoundPCM DigSoil(int32 V, uint32 Seed)
{
    FZorvSoundSynth S(0.42f + 0.04f * V, Seed);
    const float Cut = 700.0f + 180.0f * V;
    // The spade's bite: a short, bright scrape, then the heavy crumble of soil.
    S.AddNoiseBurst(0.0f, 0.08f, 2600.0f + 300.0f * V, 1.2f, 0.35f, 0.002f, 0.02f);
    S.AddNoiseBurst(0.005f, 0.4f, Cut, 0.0f, 1.0f, 0.006f, 0.09f + 0.01f * V);
    S.AddThud(0.01f, 140.0f, 60.0f, 0.6f, 0.05f);
    for (int32 I = 0; I < 7 + V; ++I)
    {
        S.AddNoiseBurst(S.Range(0.04f, 0.3f), 0.03f, S.Range(900.0f, 2200.0f), 2.5f, S.Range(0.1f, 0.25f), 0.001f, 0.008f);
    }
    S.Fade(0.001f, 0.03f);
    return S.ToPCM(0.8f);
}

FSoundPCM DigRock(int32 V, uint32 Seed)
{
    FZorvSoundSynth S(0.38f, Seed);
    // Steel on stone: a hard click, a short ring of the pick and grit falling away.
    S.AddNoiseBurst(0.0f, 0.05f, 3500.0f, 0.9f, 0.9f, 0.0005f, 0.012f);
    const float F = 1150.0f + 140.0f * V;
    S.AddPartial(0.0f, F, 0.35f, 0.05f);
    S.AddPartial(0.0f, F * 2.41f, 0.22f, 0.035f);
    S.AddPartial(0.0f, F * 3.93f, 0.12f, 0.02f);
    S.AddNoiseBurst(0.01f, 0.3f, 1500.0f, 0.8f, 0.4f, 0.004f, 0.07f);
    for (int32 I = 0; I < 6; ++I)
    {
        S.AddNoiseBurst(S.Range(0.05f, 0.28f), 0.02f, S.Range(2000.0f, 4500.0f), 3.0f, S.Range(0.08f, 0.2f), 0.0005f, 0.005f);
    }
    S.Fade(0.0005f, 0.03f);
    return S.ToPCM(0.8f);
}

FSoundPCM Drill(int32 V, uint32 Seed)
{
    FZorvSoundSynth S(0.9f, Seed);
    const float F = 95.0f + 20.0f * V;
    float Phase = 0.0f;
    FZorvBiquad Tone;
    Tone.SetLowPass(1400.0f, 0.8f, FZorvSoundSynth::Rate);
    // A hammering motor: a soft-edged buzz pulsed at the hammer rate, with grinding grit.
    S.Add(0.0f, S.Seconds(),
          [&](float T)
          {
              Phase += UE_TWO_PI * F / FZorvSoundSynth::Rate;
              const float Buzz = std::tanh(2.5f * std::sin(Phase)) + 0.3f * std::sin(2.0f * Phase);
              const float Hammer = 0.55f + 0.45f * std::pow(0.5f + 0.5f * std::sin(UE_TWO_PI * 24.0f * T), 3.0f);
              return 0.5f * Tone.Process(Buzz) * Hammer;
          });
    S.AddNoiseBurst(0.0f, S.Seconds(), 2400.0f, 1.0f, 0.25f, 0.05f, 10.0f);
    S.Fade(0.06f, 0.12f);
    return S.ToPCM(0.75f);
}

FSoundPCM Scoop(int32 V, uint32 Seed)
{
    FZorvSoundSynth S(0.45f, Seed);
    // The blade sliding into loose spoil: a band of noise rising in pitch as it fills.
    FZorvBiquad Band;
    const float F0 = 350.0f + 60.0f * V;
    S.Add(0.0f, 0.4f,
          [&](float T)
          {
              Band.SetBandPass(F0 * std::exp(1.3f * T / 0.4f), 1.4f, FZorvSoundSynth::Rate);
              return 1.1f * ZorvEnvelope(T, 0.05f, 0.12f) * Band.Process(S.Noise());
          });
    S.AddThud(0.02f, 110.0f, 70.0f, 0.25f, 0.04f);
    S.Fade(0.002f, 0.04f);
    return S.ToPCM(0.75f);
}

FSoundPCM Pour(int32 V, uint32 Seed)
{
    FZorvSoundSynth S(0.95f, Seed);
    // Clods and grit sliding off a blade: a rushing hiss under a rattle that thins out.
    S.AddNoiseBurst(0.0f, 0.9f, 900.0f, 0.0f, 0.45f, 0.06f, 0.35f);
    const int32 Grains = 26 + 4 * V;
    for (int32 I = 0; I < Grains; ++I)
    {
        const float A = float(I) / Grains;
        const float T = 0.7f * A * A + S.Range(0.0f, 0.05f);
        S.AddNoiseBurst(T, 0.05f, S.Range(500.0f, 1500.0f), 2.0f, S.Range(0.25f, 0.55f) * (1.0f - 0.6f * A), 0.001f, 0.012f);
        if (I % 5 == 0)
        {
            S.AddThud(T, S.Range(110.0f, 160.0f), 60.0f, 0.2f * (1.0f - A), 0.03f);
        }
    }
    S.Fade(0.01f, 0.1f);
    return S.ToPCM(0.7f);
}

// --- The company's till and radio ---

FSoundPCM Sell(int32, uint32 Seed)
{
    FZorvSoundSynth S(0.7f, Seed);
    // A till: the drawer's clack, then two bright bell strikes.
    S.AddNoiseBurst(0.0f, 0.05f, 2500.0f, 1.5f, 0.5f, 0.0005f, 0.01f);
    for (const float F : {1318.5f, 1760.0f})
    {
        const float T = F < 1500.0f ? 0.03f : 0.11f;
        S.AddPartial(T, F, 0.5f, 0.18f);
        S.AddPartial(T, F * 2.0f, 0.15f, 0.08f);
        S.AddPartial(T, F * 3.01f, 0.06f, 0.05f);
    }
    S.Fade(0.0005f, 0.05f);
    return S.ToPCM(0.7f);
}

FSoundPCM Purchase(int32, uint32 Seed)
{
    FZorvSoundSynth S(0.6f, Seed);
    // "Ka-ching": a coin drop and a rising pair of chimes.
    S.AddNoiseBurst(0.0f, 0.04f, 4000.0f, 2.0f, 0.35f, 0.0005f, 0.008f);
    S.AddPartial(0.02f, 880.0f, 0.45f, 0.12f);
    S.AddPartial(0.02f, 1760.0f, 0.12f, 0.06f);
    S.AddPartial(0.12f, 1318.5f, 0.5f, 0.2f);
    S.AddPartial(0.12f, 2637.0f, 0.12f, 0.08f);
    S.Fade(0.0005f, 0.05f);
    return S.ToPCM(0.7f);
}

FSoundPCM OrderComplete(int32, uint32 Seed)
{
    FZorvSoundSynth S(1.2f, Seed);
    // Three soft bell notes up a major chord, the last one left to ring.
    const float Notes[3] = {523.25f, 659.25f, 783.99f};
    for (int32 I = 0; I < 3; ++I)
    {
        const float T = 0.13f * I;
        const float Decay = I == 2 ? 0.4f : 0.2f;
        S.AddPartial(T, Notes[I], 0.45f, Decay);
        S.AddPartial(T, Notes[I] * 2.0f, 0.12f, Decay * 0.5f);
        S.AddPartial(T, Notes[I] * 3.0f, 0.04f, Decay * 0.3f);
    }
    S.Fade(0.002f, 0.1f);
    return S.ToPCM(0.7f);
}

FSoundPCM Place(int32, uint32 Seed)
{
    FZorvSoundSynth S(0.35f, Seed);
    // Something solid set down on the ground: a wooden knock and a low thud.
    S.AddThud(0.0f, 130.0f, 65.0f, 0.9f, 0.06f);
    S.AddPartial(0.0f, 420.0f, 0.25f, 0.03f);
    S.AddPartial(0.0f, 1130.0f, 0.1f, 0.015f);
    S.AddNoiseBurst(0.0f, 0.12f, 700.0f, 0.0f, 0.3f, 0.001f, 0.025f);
    S.Fade(0.0005f, 0.04f);
    return S.ToPCM(0.8f);
}

FSoundPCM Drop(int32, uint32 Seed)
{
    FZorvSoundSynth S(0.45f, Seed);
    // A tool dropped in the dirt: a thud, a small bounce and a rattle.
    S.AddThud(0.0f, 160.0f, 70.0f, 0.8f, 0.05f);
    S.AddThud(0.14f, 150.0f, 80.0f, 0.3f, 0.03f);
    S.AddNoiseBurst(0.0f, 0.3f, 1200.0f, 1.0f, 0.35f, 0.002f, 0.06f);
    S.AddPartial(0.0f, 1900.0f, 0.08f, 0.03f);
    S.Fade(0.0005f, 0.05f);
    return S.ToPCM(0.8f);
}

FSoundPCM Explosion(int32, uint32 Seed)
{
    FZorvSoundSynth S(2.8f, Seed);
    // A charge going off: a sharp crack, a roar whose brightness dies away, a long low rumble
    // and debris pattering down.
    S.AddNoiseBurst(0.0f, 0.08f, 3000.0f, 0.0f, 1.0f, 0.0005f, 0.02f);
    FZorvBiquad Roar;
    S.Add(0.0f, 2.8f,
          [&](float T)
          {
              Roar.SetLowPass(180.0f + 2200.0f * std::exp(-T / 0.25f), 0.8f, FZorvSoundSynth::Rate);
              return 1.4f * ZorvEnvelope(T, 0.004f, 0.55f) * Roar.Process(S.Noise());
          });
    S.AddGlide(0.0f, 2.6f, 62.0f, 32.0f, 0.7f, 0.01f, 0.7f);
    for (int32 I = 0; I < 22; ++I)
    {
        const float T = S.Range(0.35f, 2.3f);
        S.AddNoiseBurst(T, 0.03f, S.Range(800.0f, 2500.0f), 2.5f, 0.12f * std::exp(-T / 1.2f), 0.001f, 0.008f);
    }
    S.Fade(0.0005f, 0.3f);
    return S.ToPCM(0.89f);
}

FSoundPCM RadioStatic(int32, uint32 Seed)
{
    FZorvSoundSynth S(1.0f, Seed);
    // An open channel: band-limited hiss that flutters, with crackles.
    FZorvBiquad Low;
    FZorvBiquad High;
    Low.SetLowPass(3000.0f, 0.7f, FZorvSoundSynth::Rate);
    High.SetHighPass(300.0f, 0.7f, FZorvSoundSynth::Rate);
    S.Add(0.0f, 1.0f,
          [&](float T)
          {
              const float Flutter = 0.65f + 0.25f * std::sin(UE_TWO_PI * 7.3f * T) + 0.1f * std::sin(UE_TWO_PI * 17.0f * T);
              return 0.6f * Flutter * High.Process(Low.Process(S.Noise()));
          });
    for (int32 I = 0; I < 14; ++I)
    {
        S.AddNoiseBurst(S.Range(0.02f, 0.95f), 0.01f, S.Range(1500.0f, 3000.0f), 1.5f, S.Range(0.3f, 0.6f), 0.0002f, 0.002f);
    }
    S.Fade(0.02f, 0.08f);
    return S.ToPCM(0.6f);
}

FSoundPCM RadioBeep(int32, uint32 Seed)
{
    FZorvSoundSynth S(0.4f, Seed);
    // The dispatcher's call tone: two short beeps through a small speaker.
    FZorvBiquad Speaker;
    Speaker.SetBandPass(1100.0f, 1.2f, FZorvSoundSynth::Rate);
    S.Add(0.0f, 0.4f,
          [&](float T)
          {
              const bool bOn = (T > 0.02f && T < 0.12f) || (T > 0.2f && T < 0.3f);
              const float Tone = std::tanh(3.0f * std::sin(UE_TWO_PI * 1000.0f * T));
              return Speaker.Process(bOn ? 0.8f * Tone : 0.0f) + 0.02f * S.Noise();
          });
    S.Fade(0.005f, 0.05f);
    return S.ToPCM(0.6f);
}

FSoundPCM Dispense(int32, uint32 Seed)
{
    FZorvSoundSynth S(0.75f, Seed);
    // A vending mechanism: a motor whirr winding down, then the clunk of the item landing.
    float Phase = 0.0f;
    S.Add(0.0f, 0.45f,
          [&](float T)
          {
              Phase += UE_TWO_PI * (260.0f - 120.0f * T) / FZorvSoundSynth::Rate;
              return 0.25f * ZorvEnvelope(T, 0.03f, 0.3f) * (std::sin(Phase) + 0.4f * std::sin(3.0f * Phase));
          });
    S.AddNoiseBurst(0.0f, 0.45f, 1800.0f, 1.0f, 0.1f, 0.03f, 0.3f);
    S.AddThud(0.45f, 180.0f, 80.0f, 0.9f, 0.05f);
    S.AddPartial(0.45f, 730.0f, 0.2f, 0.04f);
    S.Fade(0.005f, 0.05f);
    return S.ToPCM(0.75f);
}

FSoundPCM Vacuum(int32 V, uint32 Seed)
{
    FZorvSoundSynth S(1.0f, Seed);
    // A suction hose: airy rush rising and falling over a motor hum.
    FZorvBiquad Air;
    Air.SetHighPass(900.0f + 200.0f * V, 0.7f, FZorvSoundSynth::Rate);
    S.Add(0.0f, 1.0f,
          [&](float T)
          {
              const float Swell = std::sin(UE_PI * T);
              return 0.6f * Swell * Air.Process(S.Noise()) +
                     0.2f * Swell * (std::sin(UE_TWO_PI * (170.0f + 15.0f * V) * T) + 0.5f * std::sin(UE_TWO_PI * (340.0f + 30.0f * V) * T));
          });
    S.Fade(0.02f, 0.05f);
    return S.ToPCM(0.65f);
}

FSoundPCM Plop(int32 V, uint32 Seed)
{
    FZorvSoundSynth S(0.2f, Seed);
    // A clod landing in a bucket: a soft falling "plop" with a puff of grit.
    S.AddGlide(0.0f, 0.16f, 420.0f + 60.0f * V, 140.0f, 0.9f, 0.003f, 0.035f);
    S.AddNoiseBurst(0.0f, 0.1f, 800.0f, 0.0f, 0.3f, 0.001f, 0.02f);
    S.Fade(0.0005f, 0.02f);
    return S.ToPCM(0.75f);
}

FSoundPCM Clink(int32 V, uint32 Seed)
{
    FZorvSoundSynth S(0.7f, Seed);
    // Metal struck lightly: the inharmonic partials of a small free bar.
    const float F = 1250.0f + 230.0f * V;
    const float Ratios[4] = {1.0f, 2.756f, 5.404f, 8.933f};
    const float Amps[4] = {0.5f, 0.28f, 0.14f, 0.07f};
    const float Decays[4] = {0.22f, 0.12f, 0.06f, 0.035f};
    for (int32 I = 0; I < 4; ++I)
    {
        S.AddPartial(0.0f, F * Ratios[I], Amps[I], Decays[I]);
    }
    S.AddNoiseBurst(0.0f, 0.02f, 5000.0f, 1.0f, 0.15f, 0.0002f, 0.003f);
    S.Fade(0.0003f, 0.05f);
    return S.ToPCM(0.7f);
}

// --- Shift signals ---

FSoundPCM ShiftWhistle(int32, uint32 Seed)
{
    FZorvSoundSynth S(1.7f, Seed);
    // A steam whistle: a held tone with a slow vibrato, its overtones and breath.
    float Phase = 0.0f;
    FZorvBiquad Breath;
    Breath.SetBandPass(1900.0f, 2.0f, FZorvSoundSynth::Rate);
    S.Add(0.0f, 1.7f,
          [&](float T)
          {
              const float Env = FMath::Min(1.0f, T / 0.08f) * FMath::Clamp((1.7f - T) / 0.25f, 0.0f, 1.0f);
              const float F = 880.0f * (1.0f + 0.012f * std::sin(UE_TWO_PI * 5.5f * T)) * (0.97f + 0.03f * FMath::Min(1.0f, T / 0.15f));
              Phase += UE_TWO_PI * F / FZorvSoundSynth::Rate;
              const float Tone = std::sin(Phase) + 0.35f * std::sin(2.0f * Phase) + 0.12f * std::sin(3.0f * Phase);
              return Env * (0.5f * Tone + 0.3f * Breath.Process(S.Noise()));
          });
    return S.ToPCM(0.7f);
}

FSoundPCM LastCallSiren(int32, uint32 Seed)
{
    FZorvSoundSynth S(3.0f, Seed);
    // A hand-cranked siren: a sine sweeping up and back down, twice.
    float Phase = 0.0f;
    S.Add(0.0f, 3.0f,
          [&](float T)
          {
              const float Cycle = std::fmod(T, 1.5f) / 1.5f;
              const float Sweep = Cycle < 0.6f ? Cycle / 0.6f : 1.0f - (Cycle - 0.6f) / 0.4f;
              const float F = 380.0f + 520.0f * Sweep * Sweep * (3.0f - 2.0f * Sweep);
              Phase += UE_TWO_PI * F / FZorvSoundSynth::Rate;
              const float Env = FMath::Min(1.0f, T / 0.1f) * FMath::Clamp((3.0f - T) / 0.3f, 0.0f, 1.0f);
              return Env * (0.6f * std::sin(Phase) + 0.2f * std::sin(2.0f * Phase) + 0.02f * S.Noise());
          });
    return S.ToPCM(0.7f);
}

FSoundPCM ClockStamp(int32, uint32 Seed)
{
    FZorvSoundSynth S(0.35f, Seed);
    // A time clock punching a card: the lever's click and the stamp's thunk.
    S.AddNoiseBurst(0.0f, 0.03f, 4500.0f, 2.0f, 0.6f, 0.0002f, 0.004f);
    S.AddPartial(0.0f, 2900.0f, 0.15f, 0.01f);
    S.AddThud(0.05f, 220.0f, 90.0f, 0.9f, 0.035f);
    S.AddNoiseBurst(0.05f, 0.06f, 1500.0f, 1.0f, 0.35f, 0.0005f, 0.012f);
    S.AddPartial(0.05f, 640.0f, 0.2f, 0.03f);
    S.Fade(0.0002f, 0.04f);
    return S.ToPCM(0.8f);
}

FSoundPCM HopperGulp(int32, uint32 Seed)
{
    FZorvSoundSynth S(0.8f, Seed);
    // The hopper swallowing a load: a resonant falling "gulp" and the rumble of spoil sliding.
    FZorvBiquad Throat;
    S.Add(0.0f, 0.5f,
          [&](float T)
          {
              Throat.SetBandPass(320.0f * std::exp(-2.8f * T), 5.0f, FZorvSoundSynth::Rate);
              return 2.2f * ZorvEnvelope(T, 0.01f, 0.15f) * Throat.Process(S.Noise());
          });
    S.AddGlide(0.0f, 0.4f, 240.0f, 80.0f, 0.5f, 0.01f, 0.1f);
    S.AddNoiseBurst(0.08f, 0.7f, 500.0f, 0.0f, 0.4f, 0.05f, 0.2f);
    S.Fade(0.002f, 0.08f);
    return S.ToPCM(0.8f);
}

FSoundPCM ChuteCreak(int32, uint32 Seed)
{
    FZorvSoundSynth S(0.9f, Seed);
    // A hinge under load: stick-slip pulses, slowing and speeding, through a wooden resonance.
    FZorvBiquad Wood;
    FZorvBiquad Wood2;
    Wood.SetBandPass(680.0f, 8.0f, FZorvSoundSynth::Rate);
    Wood2.SetBandPass(1450.0f, 6.0f, FZorvSoundSynth::Rate);
    float Next = 0.0f;
    S.Add(0.0f, 0.85f,
          [&](float T)
          {
              float Pulse = 0.0f;
              if (T >= Next)
              {
                  Pulse = 1.0f;
                  const float Rate = 55.0f + 40.0f * std::sin(UE_TWO_PI * 1.2f * T);
                  Next = T + 1.0f / Rate * (0.85f + 0.3f * (S.Noise() * 0.5f + 0.5f));
              }
              const float Env = std::sin(UE_PI * FMath::Clamp(T / 0.85f, 0.0f, 1.0f));
              return Env * (3.0f * Wood.Process(Pulse) + 1.5f * Wood2.Process(Pulse));
          });
    S.Fade(0.01f, 0.05f);
    return S.ToPCM(0.7f);
}

FSoundPCM ClodTumble(int32 V, uint32 Seed)
{
    FZorvSoundSynth S(0.65f, Seed);
    // Clods tumbling onto a heap: a run of soft thuds, each quieter, with grit.
    const int32 Hits = 4 + V;
    float T = 0.0f;
    for (int32 I = 0; I < Hits; ++I)
    {
        const float Level = std::pow(0.72f, float(I));
        S.AddThud(T, S.Range(120.0f, 180.0f), 60.0f, 0.8f * Level, 0.035f);
        S.AddNoiseBurst(T, 0.08f, S.Range(600.0f, 1100.0f), 0.0f, 0.35f * Level, 0.001f, 0.02f);
        T += S.Range(0.06f, 0.12f);
    }
    S.Fade(0.0005f, 0.05f);
    return S.ToPCM(0.75f);
}

// --- Ambience beds (seamless loops) ---

FSoundPCM Underground(int32, uint32 Seed)
{
    const float Length = 8.0f;
    const float Overlap = 0.5f;
    FZorvSoundSynth S(Length + Overlap, Seed);
    // Deep in the ground: a low drone that breathes, a faint air rush and water dripping.
    FZorvBiquad Rumble;
    Rumble.SetLowPass(160.0f, 0.7f, FZorvSoundSynth::Rate);
    S.Add(0.0f, S.Seconds(),
          [&](float T)
          {
              const float Breathe = 0.75f + 0.25f * std::sin(UE_TWO_PI * T / Length);
              const float Drone = std::sin(UE_TWO_PI * 55.0f * T) + 0.5f * std::sin(UE_TWO_PI * 82.5f * T + 0.7f) + 0.2f * std::sin(UE_TWO_PI * 110.25f * T);
              return 0.22f * Breathe * Drone + 0.8f * Rumble.Process(S.Noise());
          });
    for (int32 I = 0; I < 7; ++I)
    {
        const float T = 0.4f + I * (Length / 7.0f) + S.Range(-0.3f, 0.3f);
        const float F = S.Range(900.0f, 1600.0f);
        S.AddGlide(T, 0.08f, F * 1.6f, F, 0.25f, 0.001f, 0.02f);
        // The drip's echo off the far wall.
        S.AddGlide(T + 0.23f, 0.08f, F * 1.6f, F, 0.08f, 0.001f, 0.02f);
    }
    S.MakeLoop(Overlap);
    return S.ToPCM(0.5f);
}

FSoundPCM River(int32, uint32 Seed)
{
    const float Length = 8.0f;
    const float Overlap = 0.6f;
    FZorvSoundSynth S(Length + Overlap, Seed);
    // Running water: brown noise for the body, band-passed bubbling on top.
    float Brown = 0.0f;
    FZorvBiquad Gurgle;
    FZorvBiquad Soft;
    Soft.SetLowPass(2500.0f, 0.7f, FZorvSoundSynth::Rate);
    S.Add(0.0f, S.Seconds(),
          [&](float T)
          {
              Brown = 0.995f * Brown + 0.06f * S.Noise();
              Gurgle.SetBandPass(600.0f + 300.0f * std::sin(UE_TWO_PI * 0.9f * T) + 200.0f * std::sin(UE_TWO_PI * 2.3f * T), 3.0f,
                                 FZorvSoundSynth::Rate);
              const float Bubble = (0.6f + 0.4f * std::sin(UE_TWO_PI * 3.1f * T)) * Gurgle.Process(S.Noise());
              return Soft.Process(1.2f * Brown + 0.5f * Bubble);
          });
    S.MakeLoop(Overlap);
    return S.ToPCM(0.5f);
}

FSoundPCM MachineHum(int32, uint32 Seed)
{
    const float Length = 3.0f;
    const float Overlap = 0.3f;
    FZorvSoundSynth S(Length + Overlap, Seed);
    // A site machine at work: the motor's 50 Hz hum and its harmonics, a faint gear whine that
    // wavers, and the low rattle of material going through.
    FZorvBiquad Rattle;
    Rattle.SetLowPass(320.0f, 0.8f, FZorvSoundSynth::Rate);
    S.Add(0.0f, S.Seconds(),
          [&](float T)
          {
              const float Motor = std::sin(UE_TWO_PI * 50.0f * T) + 0.6f * std::sin(UE_TWO_PI * 100.0f * T + 0.4f) + 0.3f * std::sin(UE_TWO_PI * 150.0f * T + 1.1f);
              const float Whine = 0.06f * std::sin(UE_TWO_PI * (620.0f + 8.0f * std::sin(UE_TWO_PI * T / Length)) * T);
              const float Chug = 0.7f + 0.3f * std::sin(UE_TWO_PI * 4.0f * T);
              return 0.25f * Motor + Whine + 0.9f * Chug * Rattle.Process(S.Noise());
          });
    S.MakeLoop(Overlap);
    return S.ToPCM(0.5f);
}

FSoundPCM Forest(int32, uint32 Seed)
{
    const float Length = 10.0f;
    const float Overlap = 0.8f;
    FZorvSoundSynth S(Length + Overlap, Seed);
    // Woods at the edge of the site: wind swelling in the trees and small birds calling.
    FZorvBiquad Wind;
    S.Add(0.0f, S.Seconds(),
          [&](float T)
          {
              const float Gust = 0.55f + 0.3f * std::sin(UE_TWO_PI * T / 5.0f) + 0.15f * std::sin(UE_TWO_PI * T / 2.3f + 1.0f);
              Wind.SetBandPass(380.0f + 250.0f * Gust, 0.9f, FZorvSoundSynth::Rate);
              return 0.5f * Gust * Wind.Process(S.Noise());
          });
    for (int32 Call = 0; Call < 6; ++Call)
    {
        float T = 0.5f + Call * (Length / 6.0f) + S.Range(-0.2f, 0.2f);
        const float F = S.Range(3200.0f, 4800.0f);
        const int32 Notes = 2 + int32(S.Range(0.0f, 3.0f));
        for (int32 N = 0; N < Notes; ++N)
        {
            S.AddGlide(T, 0.07f, F, F * S.Range(1.15f, 1.35f), 0.12f, 0.005f, 0.03f);
            T += S.Range(0.09f, 0.14f);
        }
    }
    S.MakeLoop(Overlap);
    return S.ToPCM(0.45f);
}

FSoundPCM FuseHiss(int32, uint32 Seed)
{
    // A burning fuse: a bright, fluttering hiss with the powder spitting now and then. The
    // fuse spark plays it again each time it ends while the fuse still burns.
    const float Length = 3.0f;
    FZorvSoundSynth S(Length, Seed);
    FZorvBiquad Hiss;
    Hiss.SetHighPass(3200.0f, 0.7f, FZorvSoundSynth::Rate);
    S.Add(0.0f, Length,
          [&](float T)
          {
              const float Flutter = 0.7f + 0.2f * std::sin(UE_TWO_PI * 13.0f * T) + 0.1f * std::sin(UE_TWO_PI * 29.0f * T + 1.1f);
              return 0.5f * Flutter * Hiss.Process(S.Noise());
          });
    for (int32 I = 0; I < 20; ++I)
    {
        S.AddNoiseBurst(S.Range(0.0f, Length - 0.1f), 0.015f, S.Range(2500.0f, 6000.0f), 3.0f, 0.35f, 0.0005f, 0.004f);
    }
    S.Fade(0.02f, 0.05f);
    return S.ToPCM(0.5f);
}

FSoundPCM BlastSiren(int32, uint32 Seed)
{
    FZorvSoundSynth S(3.2f, Seed);
    // The blasting box's hand-cranked siren: two long wails up and down, with a rough edge.
    for (int32 I = 0; I < 2; ++I)
    {
        const float T = I * 1.6f;
        S.AddGlide(T, 0.9f, 420.0f, 1150.0f, 0.45f, 0.05f, 0.6f);
        S.AddGlide(T + 0.8f, 0.8f, 1150.0f, 600.0f, 0.4f, 0.02f, 0.4f);
        S.AddGlide(T, 1.6f, 840.0f, 1900.0f, 0.08f, 0.05f, 0.5f);
    }
    S.Fade(0.01f, 0.15f);
    return S.ToPCM(0.7f);
}

FSoundPCM RailRoll(int32, uint32 Seed)
{
    // A mine cart rolling on track: the low rumble of steel wheels on steel, the double clack of
    // both axles over each rail joint, and a thin ring of the rails. A loop; the cart turns its
    // volume and pitch with its speed.
    const float Length = 4.0f;
    const float Overlap = 0.4f;
    FZorvSoundSynth S(Length + Overlap, Seed);
    FZorvBiquad Rumble, Grind;
    Rumble.SetLowPass(140.0f, 0.9f, FZorvSoundSynth::Rate);
    Grind.SetBandPass(900.0f, 1.4f, FZorvSoundSynth::Rate);
    S.Add(0.0f, S.Seconds(),
          [&](float T)
          {
              const float Wobble = 0.8f + 0.2f * std::sin(UE_TWO_PI * 1.7f * T);
              return 0.9f * Wobble * Rumble.Process(S.Noise()) + 0.08f * Grind.Process(S.Noise());
          });
    // A joint every metre at about 2.2 m/s; the second axle 0.7 m behind the first.
    for (float T = 0.1f; T < Length + Overlap - 0.4f; T += 0.45f)
    {
        S.AddThud(T, 180.0f, 90.0f, 0.55f, 0.035f);
        S.AddNoiseBurst(T, 0.03f, 2400.0f, 2.0f, 0.18f, 0.001f, 0.01f);
        S.AddThud(T + 0.32f, 170.0f, 85.0f, 0.45f, 0.035f);
        S.AddNoiseBurst(T + 0.32f, 0.03f, 2200.0f, 2.0f, 0.15f, 0.001f, 0.01f);
    }
    S.AddPartial(0.0f, 1870.0f, 0.02f, 3.0f, S.Seconds());
    S.MakeLoop(Overlap);
    return S.ToPCM(0.6f);
}

FSoundPCM WinchMotor(int32, uint32 Seed)
{
    // A winch drum turning under load: the electric motor's whine over its 100 Hz hum, the
    // gearbox's teeth meshing at a steady beat, and the rope creaking as it winds on. A loop; the
    // winch and the cage turn its pitch by their own speed.
    const float Length = 2.0f;
    const float Overlap = 0.2f;
    FZorvSoundSynth S(Length + Overlap, Seed);
    FZorvBiquad Creak;
    Creak.SetBandPass(420.0f, 2.5f, FZorvSoundSynth::Rate);
    S.Add(0.0f, S.Seconds(),
          [&](float T)
          {
              const float Hum = 0.5f * std::sin(UE_TWO_PI * 100.0f * T) + 0.25f * std::sin(UE_TWO_PI * 200.0f * T + 0.7f);
              const float Whine = 0.18f * std::sin(UE_TWO_PI * 880.0f * T) + 0.08f * std::sin(UE_TWO_PI * 1320.0f * T + 0.3f);
              const float Teeth = 0.6f + 0.4f * std::sin(UE_TWO_PI * 30.0f * T);
              const float Strain = 0.5f + 0.5f * std::sin(UE_TWO_PI * 0.5f * T);
              return 0.5f * Hum + Teeth * Whine + 0.35f * Strain * Creak.Process(S.Noise());
          });
    S.MakeLoop(Overlap);
    return S.ToPCM(0.55f);
}

FSoundPCM Diesel(int32, uint32 Seed)
{
    // A small diesel at a steady idle: four cylinders firing 26 times a second, each firing a
    // knock with a low body behind it, the exhaust's rumble and a little injector tick. A loop;
    // the machine raises its pitch and volume with its speed.
    const float Length = 1.5f;
    const float Overlap = 0.2f;
    FZorvSoundSynth S(Length + Overlap, Seed);
    FZorvBiquad Exhaust, Tick;
    Exhaust.SetLowPass(180.0f, 1.1f, FZorvSoundSynth::Rate);
    Tick.SetBandPass(3200.0f, 3.0f, FZorvSoundSynth::Rate);
    const float Firing = 26.0f;
    S.Add(0.0f, S.Seconds(),
          [&](float T)
          {
              const float Phase = std::fmod(T * Firing, 1.0f);
              const float Knock = std::exp(-Phase * 9.0f);
              const float Body = std::sin(UE_TWO_PI * Firing * T) + 0.5f * std::sin(UE_TWO_PI * 2.0f * Firing * T + 0.7f) +
                                 0.25f * std::sin(UE_TWO_PI * 0.5f * Firing * T + 0.3f);
              return 0.35f * Body * (0.55f + 0.45f * Knock) + 1.2f * Knock * Exhaust.Process(S.Noise()) + 0.05f * Knock * Tick.Process(S.Noise());
          });
    S.MakeLoop(Overlap);
    return S.ToPCM(0.6f);
}

FSoundPCM Hydraulic(int32, uint32 Seed)
{
    // The excavator's hydraulics under load: the pump's whine with its overtone, oil hissing
    // through the valves, and a slow waver as the flow changes. A loop whose volume follows how
    // fast the arm moves.
    const float Length = 1.5f;
    const float Overlap = 0.2f;
    FZorvSoundSynth S(Length + Overlap, Seed);
    FZorvBiquad Hiss;
    Hiss.SetBandPass(1800.0f, 1.2f, FZorvSoundSynth::Rate);
    S.Add(0.0f, S.Seconds(),
          [&](float T)
          {
              const float Waver = 1.0f + 0.015f * std::sin(UE_TWO_PI * 2.0f * T);
              const float Whine = std::sin(UE_TWO_PI * 410.0f * Waver * T) + 0.35f * std::sin(UE_TWO_PI * 820.0f * Waver * T + 0.5f);
              return 0.22f * Whine + 0.6f * (0.8f + 0.2f * std::sin(UE_TWO_PI * 3.0f * T)) * Hiss.Process(S.Noise());
          });
    S.MakeLoop(Overlap);
    return S.ToPCM(0.55f);
}

FSoundPCM ChainRattle(int32, uint32 Seed)
{
    // A bucket chain running round its sprockets: a clatter of links every few hundredths of a
    // second, each bucket knocking over the head wheel twice a second, and the grit of material
    // sliding in the casing. A loop.
    const float Length = 2.0f;
    const float Overlap = 0.2f;
    FZorvSoundSynth S(Length + Overlap, Seed);
    FZorvBiquad Grit;
    Grit.SetBandPass(1600.0f, 0.9f, FZorvSoundSynth::Rate);
    S.Add(0.0f, S.Seconds(), [&](float) { return 0.12f * Grit.Process(S.Noise()); });
    for (float T = 0.02f; T < Length + Overlap - 0.05f; T += 0.045f)
    {
        S.AddNoiseBurst(T, 0.02f, 3200.0f + 600.0f * std::sin(37.0f * T), 3.0f, 0.22f, 0.0005f, 0.006f);
    }
    for (float T = 0.1f; T < Length + Overlap - 0.2f; T += 0.5f)
    {
        S.AddThud(T, 260.0f, 140.0f, 0.5f, 0.05f);
        S.AddPartial(T, 1450.0f, 0.12f, 18.0f, 0.15f);
    }
    S.MakeLoop(Overlap);
    return S.ToPCM(0.6f);
}

FSoundPCM BeltRumble(int32, uint32 Seed)
{
    // A running belt: the rubber's low rumble over the idlers, their bearings' soft whirr, and
    // the tick of each roller as a splice in the belt passes over it. A loop; the belt plays it
    // while it runs.
    const float Length = 3.0f;
    const float Overlap = 0.3f;
    FZorvSoundSynth S(Length + Overlap, Seed);
    FZorvBiquad Rumble, Whirr;
    Rumble.SetLowPass(110.0f, 0.8f, FZorvSoundSynth::Rate);
    Whirr.SetBandPass(1400.0f, 2.5f, FZorvSoundSynth::Rate);
    S.Add(0.0f, S.Seconds(),
          [&](float T)
          {
              const float Surge = 0.85f + 0.15f * std::sin(UE_TWO_PI * 0.9f * T);
              return 0.9f * Surge * Rumble.Process(S.Noise()) + 0.05f * Whirr.Process(S.Noise());
          });
    for (float T = 0.15f; T < Length + Overlap - 0.2f; T += 0.4f)
    {
        S.AddThud(T, 150.0f, 80.0f, 0.25f, 0.03f);
    }
    S.MakeLoop(Overlap);
    return S.ToPCM(0.5f);
}

const TArray<FSoundEntry>& Entries()
{
    static const TArray<FSoundEntry> Table = {
        {"SFX_DigSoil_", 4, &DigSoil, false},
        {"SFX_DigRock_", 4, &DigRock, false},
        {"SFX_Drill_", 2, &Drill, false},
        {"SFX_Scoop_", 3, &Scoop, false},
        {"SFX_Pour_", 3, &Pour, false},
        {"SFX_Sell", 0, &Sell, false},
        {"SFX_Purchase", 0, &Purchase, false},
        {"SFX_OrderComplete", 0, &OrderComplete, false},
        {"SFX_Place", 0, &Place, false},
        {"SFX_Drop", 0, &Drop, false},
        {"SFX_Explosion", 0, &Explosion, false},
        {"SFX_FuseHiss", 0, &FuseHiss, false},
        {"SFX_BlastSiren", 0, &BlastSiren, false},
        {"SFX_RadioStatic", 0, &RadioStatic, false},
        {"SFX_RadioBeep", 0, &RadioBeep, false},
        {"SFX_Dispense", 0, &Dispense, false},
        {"SFX_Vacuum_", 2, &Vacuum, false},
        {"SFX_Plop_", 3, &Plop, false},
        {"SFX_Clink_", 4, &Clink, false},
        {"SFX_ShiftWhistle", 0, &ShiftWhistle, false},
        {"SFX_LastCallSiren", 0, &LastCallSiren, false},
        {"SFX_ClockStamp", 0, &ClockStamp, false},
        {"SFX_HopperGulp", 0, &HopperGulp, false},
        {"SFX_ChuteCreak", 0, &ChuteCreak, false},
        {"SFX_ClodTumble_", 3, &ClodTumble, false},
        {"SFX_PAJingle", 0, &ZorvComedySounds::PAJingle, false},
        {"SFX_SignFlip", 0, &ZorvComedySounds::SignFlip, false},
        {"SFX_Bonk", 0, &ZorvComedySounds::Bonk, false},
        {"SFX_Clang", 0, &ZorvComedySounds::Clang, false},
        {"SFX_SlideWhistle", 0, &ZorvComedySounds::SlideWhistle, false},
        {"SFX_Squeak", 0, &ZorvComedySounds::Squeak, false},
        {"SFX_HatOn", 0, &ZorvComedySounds::HatOn, false},
        {"SFX_MemoDing", 0, &ZorvComedySounds::MemoDing, false},
        {"SFX_PaperSlip", 0, &ZorvComedySounds::PaperSlip, false},
        {"SFX_Chitter_", 3, &ZorvComedySounds::Chitter, false},
        {"SFX_LidClunk", 0, &ZorvComedySounds::LidClunk, false},
        {"AMB_Underground", 0, &Underground, true},
        {"AMB_River", 0, &River, true},
        {"AMB_Forest", 0, &Forest, true},
        {"AMB_MachineHum", 0, &MachineHum, true},
        {"AMB_RailRoll", 0, &RailRoll, true},
        {"AMB_WinchMotor", 0, &WinchMotor, true},
        {"AMB_ChainRattle", 0, &ChainRattle, true},
        {"AMB_BotMotor", 0, &ZorvBotSounds::MotorWhine, true},
        {"AMB_DroneRotors", 0, &ZorvBotSounds::DroneRotors, true},
        {"AMB_BeltRumble", 0, &BeltRumble, true},
        {"AMB_Diesel", 0, &Diesel, true},
        {"AMB_Hydraulic", 0, &Hydraulic, true},
    };
    return Table;
}

// Finds the entry and variant number of an asset name ("SFX_Clink_3" -> Clink, 3).
const FSoundEntry* FindEntry(FStringView AssetName, int32& OutVariant)
{
    for (const FSoundEntry& Entry : Entries())
    {
        const FStringView Base(Entry.BaseName);
        if (Entry.Variants == 0)
        {
            if (AssetName == Base)
            {
                OutVariant = 0;
                return &Entry;
            }
            continue;
        }
        if (AssetName.size() == Base.size() + 1 && AssetName.substr(0, Base.size()) == Base)
        {
            const int32 N = AssetName.back() - '0';
            if (N >= 1 && N <= Entry.Variants)
            {
                OutVariant = N;
                return &Entry;
            }
        }
    }
    return nullptr;
}

// Every sound registers with the asset registry when the program starts.
const bool GSoundsRegistered = []
{
    static TArray<FZorvContentRegistration> Registrations;
    Registrations.reserve(96);
    for (const FString& Name : ZorvSoundLibrary::GetSoundNames())
    {
        Registrations.emplace_back((FString(ZorvSoundLibrary::AudioPath) + Name).c_str(),
                                   [Name](UObject* Package, FName AssetName) -> UObject*
                                   {
                                       int32 Variant = 0;
                                       const FSoundEntry* Entry = FindEntry(Name, Variant);
                                       if (!Entry)
                                       {
                                           return nullptr;
                                       }
                                       // A level loads dozens of cues at once: they are made on the
                                       // workers, and a cue played before it is made waits for it.
                                       return USoundWave::CreateOnWorker(Package, AssetName,
                                                                         [Name]
                                                                         {
                                                                             FSoundPCM PCM;
                                                                             bool bLooping = false;
                                                                             ZorvSoundLibrary::Synthesise(Name, PCM, bLooping);
                                                                             return PCM;
                                                                         },
                                                                         Entry->bLooping);
                                   });
    }
    return true;
}();
} // namespace

namespace ZorvSoundLibrary
{
TArray<FString> GetSoundNames()
{
    TArray<FString> Names;
    for (const FSoundEntry& Entry : Entries())
    {
        if (Entry.Variants == 0)
        {
            Names.push_back(Entry.BaseName);
        }
        for (int32 N = 1; N <= Entry.Variants; ++N)
        {
            Names.push_back(Str::Printf("%s%d", Entry.BaseName, N));
        }
    }
    std::sort(Names.begin(), Names.end());
    return Names;
}

bool Synthesise(FStringView AssetName, FSoundPCM& OutPCM, bool& bOutLooping)
{
    int32 Variant = 0;
    const FSoundEntry* Entry = FindEntry(AssetName, Variant);
    if (!Entry)
    {
        return false;
    }
    // Each sound has its own seed from its name, so variants differ and builds agree.
    const uint32 Seed = FCrc::StrCrc32(FString(AssetName).c_str());
    OutPCM = Entry->Recipe(Variant, Seed);
    bOutLooping = Entry->bLooping;
    return OutPCM.IsValid();
}
} // namespace ZorvSoundLibrary
