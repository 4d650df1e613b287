#pragma once
// JPEG pictures through libjpeg-turbo. Safe on any thread.

#include "Engine/Image/Image.h"

class FJpegCodec
{
public:
    /// Encodes the colour of an RGBA8 picture (alpha dropped) at Quality 1..100; empty on failure.
    static TArray<uint8> Encode(const FImage& Image, int32 Quality = 90);
    /// Decodes JPEG bytes to RGBA8 (alpha 255); empty optional for corrupt data or pictures over
    /// 8192 pixels a side, with a warning.
    static TOptional<FImage> Decode(const uint8* Data, size_t Size);
    static TOptional<FImage> Decode(const TArray<uint8>& Bytes) { return Decode(Bytes.data(), Bytes.size()); }
};
