#pragma once
// Judging a rendered picture by code, for the tests that look at what they drew: whether it is a
// picture at all, and which colours lie in which parts of it. Header only, so every module's test
// binary can judge its pictures.

#include "Engine/Image/Image.h"

#include <algorithm>
#include <cstdio>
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
/// What a subject adds to a view: the pixels of a picture that differ from the same view drawn
/// without it, measured in shares of the picture so that any size and any machine's rasteriser
/// read alike.
struct FSubject
{
    /// The share of the picture's pixels unlike the background.
    double Coverage = 0.0;
    /// The box round those pixels, in fractions of the width and the height (0 at the left and
    /// the top); all zero when nothing differs.
    double MinX = 0.0, MinY = 0.0, MaxX = 0.0, MaxY = 0.0;
    /// The mean red, green and blue of those pixels (0..255).
    double R = 0.0, G = 0.0, B = 0.0;

    double CentreX() const { return 0.5 * (MinX + MaxX); }
    double CentreY() const { return 0.5 * (MinY + MaxY); }
    double Width() const { return MaxX - MinX; }
    double Height() const { return MaxY - MinY; }
    double Luma() const { return (R + G + B) / 3.0; }
};

/// Picture against Background (the same view without the subject, the same size): a pixel
/// belongs to the subject when some channel differs by more than Tolerance. Rows and columns
/// holding fewer than MinRun subject pixels do not stretch the box (a stray speck of noise).
inline FSubject Subject(const FImage& Picture, const FImage& Background, int32 Tolerance = 24, int32 MinRun = 2)
{
    FSubject Out;
    if (!Picture.IsValid() || !Background.IsValid() || Picture.Width != Background.Width || Picture.Height != Background.Height)
    {
        return Out;
    }
    TArray<int32> Columns(size_t(Picture.Width), 0);
    TArray<int32> Rows(size_t(Picture.Height), 0);
    int64 Count = 0;
    double SumR = 0.0, SumG = 0.0, SumB = 0.0;
    for (int32 Y = 0; Y < Picture.Height; ++Y)
    {
        for (int32 X = 0; X < Picture.Width; ++X)
        {
            const uint8* P = Picture.At(X, Y);
            const uint8* Q = Background.At(X, Y);
            if (std::abs(int32(P[0]) - Q[0]) > Tolerance || std::abs(int32(P[1]) - Q[1]) > Tolerance || std::abs(int32(P[2]) - Q[2]) > Tolerance)
            {
                ++Count;
                ++Columns[size_t(X)];
                ++Rows[size_t(Y)];
                SumR += P[0];
                SumG += P[1];
                SumB += P[2];
            }
        }
    }
    if (Count == 0)
    {
        return Out;
    }
    const auto Span = [MinRun](const TArray<int32>& Line, double& OutMin, double& OutMax) {
        int32 First = -1, Last = -1;
        for (int32 I = 0; I < int32(Line.size()); ++I)
        {
            if (Line[size_t(I)] >= MinRun)
            {
                First = First < 0 ? I : First;
                Last = I;
            }
        }
        OutMin = First < 0 ? 0.0 : double(First) / double(Line.size());
        OutMax = First < 0 ? 0.0 : double(Last + 1) / double(Line.size());
    };
    Span(Columns, Out.MinX, Out.MaxX);
    Span(Rows, Out.MinY, Out.MaxY);
    Out.Coverage = double(Count) / (double(Picture.Width) * double(Picture.Height));
    Out.R = SumR / double(Count);
    Out.G = SumG / double(Count);
    Out.B = SumB / double(Count);
    return Out;
}
/// The subject's measures as one line, for a failed expectation.
inline FString Describe(const FSubject& S)
{
    char Line[200];
    std::snprintf(Line, sizeof(Line), "coverage %.4f, box x %.3f..%.3f y %.3f..%.3f, mean colour (%.0f, %.0f, %.0f)", S.Coverage, S.MinX, S.MaxX, S.MinY,
                  S.MaxY, S.R, S.G, S.B);
    return Line;
}
/// Paints the rectangle [X0, X1) x [Y0, Y1) of an RGBA picture in one colour (for tests that
/// make the pictures they judge).
inline void Paint(FImage& Picture, int32 X0, int32 Y0, int32 X1, int32 Y1, uint8 R, uint8 G, uint8 B)
{
    for (int32 Y = Y0; Y < Y1; ++Y)
    {
        for (int32 X = X0; X < X1; ++X)
        {
            uint8* P = Picture.At(X, Y);
            P[0] = R;
            P[1] = G;
            P[2] = B;
        }
    }
}
} // namespace PictureJudge
