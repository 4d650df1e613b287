#pragma once
// Judging a rendered picture by code, for the tests that look at what they drew: whether it is a
// picture at all, and which colours lie in which parts of it. Header only, so every module's test
// binary can judge its pictures.

#include "Engine/Image/Image.h"

#include <algorithm>
#include <cstdlib>

namespace PictureJudge
{
/// A rectangle of pixels, X0..X1 and Y0..Y1 half-open, rows top to bottom.
struct FRegion
{
    int32 X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

/// A colour test on one pixel (red, green, blue of 0..255).
struct FColourTest
{
    int32 MinR = 0, MaxR = 255, MinG = 0, MaxG = 255, MinB = 0, MaxB = 255;
    bool operator()(const uint8* P) const
    {
        return P[0] >= MinR && P[0] <= MaxR && P[1] >= MinG && P[1] <= MaxG && P[2] >= MinB && P[2] <= MaxB;
    }
};

/// The largest difference of any pixel from the first one over red, green and blue: a frame of
/// one colour gives (almost) 0.
inline int32 Spread(const FImage& Image)
{
    if (!Image.IsValid())
    {
        return 0;
    }
    const uint8* First = Image.At(0, 0);
    int32 Worst = 0;
    for (int32 Y = 0; Y < Image.Height; ++Y)
    {
        for (int32 X = 0; X < Image.Width; ++X)
        {
            const uint8* P = Image.At(X, Y);
            for (int32 C = 0; C < 3; ++C)
            {
                Worst = std::max(Worst, std::abs(int32(P[C]) - int32(First[C])));
            }
        }
    }
    return Worst;
}

/// The share of the region's pixels that pass Test (0 for an empty or outside region).
template <typename FTest> double Share(const FImage& Image, FRegion R, const FTest& Test)
{
    R.X0 = std::clamp(R.X0, 0, Image.Width);
    R.X1 = std::clamp(R.X1, 0, Image.Width);
    R.Y0 = std::clamp(R.Y0, 0, Image.Height);
    R.Y1 = std::clamp(R.Y1, 0, Image.Height);
    int64 Passed = 0;
    int64 All = 0;
    for (int32 Y = R.Y0; Y < R.Y1; ++Y)
    {
        for (int32 X = R.X0; X < R.X1; ++X)
        {
            Passed += Test(Image.At(X, Y)) ? 1 : 0;
            ++All;
        }
    }
    return All ? double(Passed) / double(All) : 0.0;
}

/// The share of the region's pixels that differ from Reference by more than Tolerance on some
/// channel: how much of it something covers against a known background.
inline double ShareUnlike(const FImage& Image, FRegion R, const uint8* Reference, int32 Tolerance)
{
    const uint8 Ref[3] = {Reference[0], Reference[1], Reference[2]};
    return Share(Image, R, [&Ref, Tolerance](const uint8* P) {
        return std::abs(int32(P[0]) - Ref[0]) > Tolerance || std::abs(int32(P[1]) - Ref[1]) > Tolerance || std::abs(int32(P[2]) - Ref[2]) > Tolerance;
    });
}
} // namespace PictureJudge
