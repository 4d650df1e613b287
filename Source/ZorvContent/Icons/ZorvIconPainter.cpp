/*
 * Paints smooth-edged shapes into an RGBA image that starts out transparent. Line, Circle and
 * Polygon each hand Cover a bounding box and an inside test, and Rect goes through Polygon. Cover
 * turns the samples that pass into an alpha and blends the colour over the pixels. Colours arrive
 * linear but are blended and stored as sRGB, with alpha kept separate from colour. Outline works
 * from the alpha painted so far, so it must follow the shapes it surrounds.
 */
#include "ZorvContent/Icons/ZorvIconPainter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Clamping after rounding makes out-of-range values saturate instead of wrapping: 0.5 gives 128,
// 1.2 gives 255.
uint8 ToByte(float V)
{
    return uint8(std::clamp(int32(std::lround(V * 255.0f)), 0, 255));
}

// The sRGB curve: 0.5 linear becomes about 0.735. Negative input takes the straight part, so pow
// never sees it.
float SrgbOf(float Linear)
{
    return Linear <= 0.0031308f ? Linear * 12.92f : 1.055f * std::pow(Linear, 1.0f / 2.4f) - 0.055f;
}
} // namespace

FZorvIconPainter::FZorvIconPainter(int32 Size)
    : Image(Size, Size, 0, 0, 0, 0)
{
}

FZorvIconPainter::FZorvIconPainter(int32 Width, int32 Height)
    : Image(Width, Height, 0, 0, 0, 0)
{
}

// An empty range, MinY not below MaxY, hides later shapes entirely.
void FZorvIconPainter::SetBand(float MinY, float MaxY)
{
    BandMinY = MinY;
    BandMaxY = MaxY;
}

void FZorvIconPainter::ClearBand()
{
    BandMinY = -1.0e9f;
    BandMaxY = 1.0e9f;
}

template <typename FInside>
void FZorvIconPainter::Cover(float MinX, float MinY, float MaxX, float MaxY, const FLinearColor& Colour, FInside Inside)
{
    MinY = std::max(MinY, BandMinY);
    MaxY = std::min(MaxY, BandMaxY);
    // Rounding outwards keeps partly covered edge pixels; a box wholly off the image leaves an
    // empty loop.
    const int32 X0 = std::max(0, int32(std::floor(MinX))), Y0 = std::max(0, int32(std::floor(MinY)));
    const int32 X1 = std::min(Image.Width - 1, int32(std::ceil(MaxX))), Y1 = std::min(Image.Height - 1, int32(std::ceil(MaxY)));
    const float R = SrgbOf(Colour.R), G = SrgbOf(Colour.G), B = SrgbOf(Colour.B);
    for (int32 Y = Y0; Y <= Y1; ++Y)
    {
        for (int32 X = X0; X <= X1; ++X)
        {
            int32 Hits = 0;
            for (int32 S = 0; S < 16; ++S)
            {
                // S counts through a 4 x 4 grid at offsets 0.125 to 0.875: S = 6 is column 2, row
                // 1, so (0.625, 0.375).
                const float SY = Y + (S / 4 + 0.5f) / 4;
                // The band is tested again per sample because the rounded box can include rows
                // partly outside it.
                Hits += SY >= BandMinY && SY < BandMaxY && Inside(X + (S % 4 + 0.5f) / 4, SY) ? 1 : 0;
            }
            if (Hits == 0)
            {
                continue;
            }
            const float A = Colour.A * float(Hits) / 16.0f;
            uint8* P = Image.At(X, Y);
            const float DA = P[3] / 255.0f;
            const float OutA = A + DA * (1 - A);
            // Dividing by OutA undoes the alpha weighting: 8 hits of opaque colour on an empty
            // pixel store the full colour with alpha 128. The zero test covers a fully transparent
            // colour on an empty pixel.
            auto Mix = [&](uint8 D, float S) { return OutA > 0 ? ToByte((S * A + D / 255.0f * DA * (1 - A)) / OutA) : uint8(0); };
            P[0] = Mix(P[0], R);
            P[1] = Mix(P[1], G);
            P[2] = Mix(P[2], B);
            P[3] = ToByte(OutA);
        }
    }
}

void FZorvIconPainter::Line(FVector2D A, FVector2D B, float Width, const FLinearColor& Colour)
{
    const float H = Width / 2;
    // The floor on L2 avoids dividing by zero when A equals B; the stroke is then a dot.
    const double DX = B.X - A.X, DY = B.Y - A.Y, L2 = std::max(DX * DX + DY * DY, 1e-9);
    Cover(float(std::min(A.X, B.X)) - H, float(std::min(A.Y, B.Y)) - H, float(std::max(A.X, B.X)) + H, float(std::max(A.Y, B.Y)) + H, Colour,
          [&](float X, float Y) {
              // Clamping T to the segment makes the round ends: from (0,0) to (10,0), sample
              // (12,0) measures from (10,0), distance 2.
              const double T = std::clamp(((X - A.X) * DX + (Y - A.Y) * DY) / L2, 0.0, 1.0);
              const double PX = A.X + T * DX - X, PY = A.Y + T * DY - Y;
              return PX * PX + PY * PY <= double(H) * H;
          });
}

void FZorvIconPainter::Circle(FVector2D Centre, float Radius, const FLinearColor& Colour)
{
    Cover(float(Centre.X) - Radius, float(Centre.Y) - Radius, float(Centre.X) + Radius, float(Centre.Y) + Radius, Colour, [&](float X, float Y) {
        const double PX = X - Centre.X, PY = Y - Centre.Y;
        return PX * PX + PY * PY <= double(Radius) * Radius;
    });
}

void FZorvIconPainter::Polygon(const TArray<FVector2D>& Points, const FLinearColor& Colour)
{
    // Also keeps an empty list away from Points.size() - 1 below, which would wrap.
    if (Points.size() < 3)
    {
        return;
    }
    double MinX = 1e9, MinY = 1e9, MaxX = -1e9, MaxY = -1e9;
    for (const FVector2D& P : Points)
    {
        MinX = std::min(MinX, P.X), MinY = std::min(MinY, P.Y), MaxX = std::max(MaxX, P.X), MaxY = std::max(MaxY, P.Y);
    }
    Cover(float(MinX), float(MinY), float(MaxX), float(MaxY), Colour, [&](float X, float Y) {
        bool bIn = false;
        for (size_t I = 0, J = Points.size() - 1; I < Points.size(); J = I++)
        {
            const FVector2D& A = Points[I];
            const FVector2D& B = Points[J];
            // Counts edges crossed by a ray towards larger X; an odd count is inside. The strict
            // comparison counts a shared corner consistently and rejects level edges, so the
            // divisor is never zero.
            if ((A.Y > Y) != (B.Y > Y) && X < (B.X - A.X) * (Y - A.Y) / (B.Y - A.Y) + A.X)
            {
                bIn = !bIn;
            }
        }
        return bIn;
    });
}

void FZorvIconPainter::Rect(float X, float Y, float W, float H, const FLinearColor& Colour)
{
    // Negative W or H still fills, as neither the bounds nor the fill depends on corner order.
    Polygon({{X, Y}, {X + W, Y}, {X + W, Y + H}, {X, Y + H}}, Colour);
}

void FZorvIconPainter::Outline(const FLinearColor& Colour)
{
    // Neighbours are read from a copy; otherwise freshly outlined pixels would spread the outline
    // further.
    const FImage Source = Image;
    const uint8 R = ToByte(SrgbOf(Colour.R)), G = ToByte(SrgbOf(Colour.G)), B = ToByte(SrgbOf(Colour.B));
    for (int32 Y = 0; Y < Image.Height; ++Y)
    {
        for (int32 X = 0; X < Image.Width; ++X)
        {
            uint8 Near = 0;
            for (int32 DY = -1; DY <= 1; ++DY)
            {
                for (int32 DX = -1; DX <= 1; ++DX)
                {
                    const int32 NX = X + DX, NY = Y + DY;
                    if (NX >= 0 && NY >= 0 && NX < Image.Width && NY < Image.Height)
                    {
                        Near = std::max(Near, Source.At(NX, NY)[3]);
                    }
                }
            }
            uint8* P = Image.At(X, Y);
            // Near includes the pixel itself, so solid interiors are equal and stay untouched.
            if (P[3] < Near)
            {
                // The outline lies under the drawing: only the uncovered part of a pixel takes it.
                const float Under = float(Near - P[3]) / 255.0f * Colour.A, Own = P[3] / 255.0f;
                // With own alpha 100, Near 255 and an opaque colour, Under is 155/255 and OutA
                // reaches 1.
                const float OutA = Own + Under;
                auto Mix = [&](uint8 D, uint8 S) { return ToByte((D / 255.0f * Own + S / 255.0f * Under) / std::max(OutA, 1e-6f)); };
                P[0] = Mix(P[0], R);
                P[1] = Mix(P[1], G);
                P[2] = Mix(P[2], B);
                P[3] = ToByte(OutA);
            }
        }
    }
}
