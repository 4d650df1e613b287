#pragma once
// The site bots' motor loops, synthesised: the collector bot's electric drive whine (the drill
// rig plays it lower) and the delivery drone's four rotors. Each takes the variant (unused) and
// the sound's seed; both loop, the bots turning their volume and pitch with their motors.

#include "Engine/Audio/SoundWave.h"

namespace ZorvBotSounds
{
FSoundPCM MotorWhine(int32 Variant, uint32 Seed);
FSoundPCM DroneRotors(int32 Variant, uint32 Seed);
} // namespace ZorvBotSounds
