#include "ZorvContent/Sounds/ZorvBotSounds.h"

#include "Engine/Core/Math/Math.h"
#include "ZorvContent/Sounds/ZorvSoundSynth.h"

#include <cmath>

namespace ZorvBotSounds
{
FSoundPCM MotorWhine(int32, uint32 Seed)
{
    // A small electric drive under load: the motor's whine and its octave, the gearbox's gritty
    // mesh an interval above, and the tracks' soft clatter. Whole cycles in the loop's length keep
    // the tones seamless where it wraps.
    const float Length = 1.5f;
    const float Overlap = 0.2f;
    FZorvSoundSynth S(Length + Overlap, Seed);
    FZorvBiquad Mesh, Tracks;
    Mesh.SetBandPass(1650.0f, 3.0f, FZorvSoundSynth::Rate);
    Tracks.SetLowPass(260.0f, 0.8f, FZorvSoundSynth::Rate);
    S.Add(0.0f, S.Seconds(),
          [&](float T)
          {
              const float Wow = 1.0f + 0.004f * std::sin(UE_TWO_PI * 2.0f * T);
              const float Whine = std::sin(UE_TWO_PI * 880.0f * Wow * T) + 0.45f * std::sin(UE_TWO_PI * 1760.0f * Wow * T + 0.7f);
              const float Hum = 0.5f * std::sin(UE_TWO_PI * 220.0f * T);
              const float Clatter = 0.6f + 0.4f * std::sin(UE_TWO_PI * 8.0f * T);
              return 0.22f * Whine + 0.18f * Hum + 0.35f * Mesh.Process(S.Noise()) + 0.7f * Clatter * Tracks.Process(S.Noise());
          });
    S.MakeLoop(Overlap);
    return S.ToPCM(0.5f);
}

FSoundPCM DroneRotors(int32, uint32 Seed)
{
    // Four rotors a little out of tune with each other: their blade-pass buzz beats slowly, with
    // the air they push as a breathy rush and the motors' thin whine above it.
    const float Length = 1.5f;
    const float Overlap = 0.2f;
    FZorvSoundSynth S(Length + Overlap, Seed);
    FZorvBiquad Rush;
    Rush.SetBandPass(520.0f, 0.7f, FZorvSoundSynth::Rate);
    const float Blades[4] = {148.0f, 152.0f, 156.0f, 160.0f};
    S.Add(0.0f, S.Seconds(),
          [&](float T)
          {
              float Buzz = 0.0f;
              for (int32 R = 0; R < 4; ++R)
              {
                  // A blade pass is a sharp pulse: the fundamental and two overtones.
                  const float Phase = UE_TWO_PI * Blades[R] * T + float(R);
                  Buzz += std::sin(Phase) + 0.5f * std::sin(2.0f * Phase) + 0.25f * std::sin(3.0f * Phase);
              }
              const float Whine = 0.05f * std::sin(UE_TWO_PI * 2400.0f * T);
              return 0.12f * Buzz + 0.8f * Rush.Process(S.Noise()) + Whine;
          });
    S.MakeLoop(Overlap);
    return S.ToPCM(0.5f);
}
} // namespace ZorvBotSounds
