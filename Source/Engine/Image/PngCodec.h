#pragma once
// PNG pictures through libpng. Safe on any thread: each call keeps its own state.

#include "Engine/Image/Image.h"

class FPngCodec
{
public:
    /// Encodes an RGBA8 picture (alpha kept) as PNG bytes; empty on failure or an invalid picture.
    static TArray<uint8> Encode(const FImage& Image);
    /// Decodes PNG bytes of any colour type and depth to RGBA8; empty optional for corrupt or
    /// non-PNG data or pictures over 8192 pixels a side, with a warning in LogImage naming the reason.
    static TOptional<FImage> Decode(const uint8* Data, size_t Size);
    static TOptional<FImage> Decode(const TArray<uint8>& Bytes) { return Decode(Bytes.data(), Bytes.size()); }
};
