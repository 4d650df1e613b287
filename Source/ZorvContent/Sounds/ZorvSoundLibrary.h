#pragma once
// The game's sounds, synthesised: every named cue and ambience bed under "/Game/Zorvane/Audio/",
// each registered with the asset registry and built on first load as a USoundWave.

#include "Engine/Audio/SoundWave.h"

namespace ZorvSoundLibrary
{
/// The folder every sound lives in.
inline constexpr const char* AudioPath = "/Game/Zorvane/Audio/";

/// The asset names of every synthesised sound ("SFX_DigSoil_1", "AMB_River", ...), sorted.
TArray<FString> GetSoundNames();
/// Synthesises one sound by asset name; false for a name that is not one of ours.
bool Synthesise(FStringView AssetName, FSoundPCM& OutPCM, bool& bOutLooping);
} // namespace ZorvSoundLibrary
