/*
 * Fills and edits RGBA8 pixel buffers in place.
 */
#include "Engine/Image/Image.h"

#include <algorithm>

// Negative sizes become 0, which leaves an empty buffer that IsValid rejects.
FImage::FImage(int32 InWidth, int32 InHeight, uint8 R, uint8 G, uint8 B, uint8 A)
    : Width(std::max(InWidth, 0))
    , Height(std::max(InHeight, 0))
{
    // Widening to size_t before multiplying keeps large sizes from overflowing int32.
    Pixels.resize(size_t(Width) * size_t(Height) * 4);
    for (size_t I = 0; I < Pixels.size(); I += 4)
    {
        Pixels[I] = R;
        Pixels[I + 1] = G;
        Pixels[I + 2] = B;
        Pixels[I + 3] = A;
    }
}

void FImage::SwapRedBlue()
{
    for (size_t I = 0; I + 3 < Pixels.size(); I += 4)
    {
        std::swap(Pixels[I], Pixels[I + 2]);
    }
}

void FImage::FlipVertical()
{
    const size_t Row = size_t(Width) * 4;
    // Stopping at half height avoids swapping rows back; with 5 rows, 0-4 and 1-3 swap and row 2
    // stays.
    for (int32 Y = 0; Y < Height / 2; ++Y)
    {
        std::swap_ranges(Pixels.begin() + Y * Row, Pixels.begin() + (Y + 1) * Row, Pixels.begin() + (Height - 1 - Y) * Row);
    }
}

void FImage::MakeOpaque()
{
    for (size_t I = 3; I < Pixels.size(); I += 4)
    {
        Pixels[I] = 255;
    }
}
