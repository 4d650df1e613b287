#pragma once
// The camp's comedy cues, synthesised: the PA horn's jingle, the sign's flip cards, the bonk,
// clang, slide whistle and squeak of a knock-down, the hard hat going back on, the memo bell
// and the paper of the suggestion box. Each takes the variant (unused) and the sound's seed.

#include "Engine/Audio/SoundWave.h"

namespace ZorvComedySounds
{
FSoundPCM PAJingle(int32 Variant, uint32 Seed);
FSoundPCM SignFlip(int32 Variant, uint32 Seed);
FSoundPCM Bonk(int32 Variant, uint32 Seed);
FSoundPCM Clang(int32 Variant, uint32 Seed);
FSoundPCM SlideWhistle(int32 Variant, uint32 Seed);
FSoundPCM Squeak(int32 Variant, uint32 Seed);
FSoundPCM HatOn(int32 Variant, uint32 Seed);
FSoundPCM MemoDing(int32 Variant, uint32 Seed);
FSoundPCM PaperSlip(int32 Variant, uint32 Seed);
/// Kevin's chatter, variants 1 to 3.
FSoundPCM Chitter(int32 Variant, uint32 Seed);
FSoundPCM LidClunk(int32 Variant, uint32 Seed);
} // namespace ZorvComedySounds
