#pragma once
// A picture in memory: 8-bit red, green, blue, alpha, rows top to bottom. The common currency
// between the codecs, the renderer's frame captures and textures loaded at run time.

#include "Engine/Core/CoreTypes.h"

/// An RGBA8 picture. Pixel (X, Y) starts at byte (Y * Width + X) * 4. Any thread may use its own.
struct FImage
{
    int32 Width = 0;
    int32 Height = 0;
    TArray<uint8> Pixels; ///< Width * Height * 4 bytes

    FImage() = default;
    /// A picture of the given size filled with one colour.
    FImage(int32 InWidth, int32 InHeight, uint8 R = 0, uint8 G = 0, uint8 B = 0, uint8 A = 255);

    bool IsValid() const { return Width > 0 && Height > 0 && Pixels.size() == size_t(Width) * size_t(Height) * 4; }
    uint8* At(int32 X, int32 Y) { return Pixels.data() + (size_t(Y) * size_t(Width) + size_t(X)) * 4; }
    const uint8* At(int32 X, int32 Y) const { return Pixels.data() + (size_t(Y) * size_t(Width) + size_t(X)) * 4; }

    /// Swaps red and blue in place (RGBA <-> BGRA, the order frame captures hand out).
    void SwapRedBlue();
    /// Turns the rows upside down (GL reads frames bottom row first).
    void FlipVertical();
    /// Sets every alpha to 255.
    void MakeOpaque();
};
