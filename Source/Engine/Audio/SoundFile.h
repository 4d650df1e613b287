#pragma once
// Sound files through the decoding library (libsndfile): decode a file image or a file into
// 16-bit PCM, and write PCM as a 16-bit WAV file. Any thread.

#include "Engine/Audio/SoundWave.h"

namespace SoundFile
{
/// Decodes an encoded image; false with OutError filled when it is not a sound the library reads.
bool Decode(const uint8* Data, int64 Size, FSoundPCM& OutPCM, FString& OutError);
bool DecodeFile(FStringView Path, FSoundPCM& OutPCM, FString& OutError);
/// Writes PCM as a 16-bit WAV file; false with OutError filled when it cannot.
bool WriteWav(FStringView Path, const FSoundPCM& PCM, FString& OutError);
} // namespace SoundFile
