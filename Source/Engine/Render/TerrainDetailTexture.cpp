#include "Engine/Render/TerrainDetailTexture.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{
uint32 Hash(uint32 X, uint32 Y, uint32 Seed)
{
    uint32 H = X * 0x8da6b343u ^ Y * 0xd8163841u ^ Seed * 0xcb1ab31fu;
    H ^= H >> 13;
    H *= 0x5bd1e995u;
    H ^= H >> 15;
    return H;
}

float Hash01(int32 X, int32 Y, uint32 Seed) { return float(Hash(uint32(X), uint32(Y), Seed) & 0xFFFFFF) / float(0xFFFFFF); }

// Value noise on a lattice of Period cells across the tile, so the picture wraps seamlessly.
float ValueNoise(float U, float V, int32 Period, uint32 Seed)
{
    const float X = U * float(Period), Y = V * float(Period);
    const int32 X0 = int32(std::floor(X)), Y0 = int32(std::floor(Y));
    const float Fx = X - float(X0), Fy = Y - float(Y0);
    const float Sx = Fx * Fx * (3 - 2 * Fx), Sy = Fy * Fy * (3 - 2 * Fy);
    auto At = [&](int32 I, int32 J) { return Hash01(((I % Period) + Period) % Period, ((J % Period) + Period) % Period, Seed); };
    const float A = At(X0, Y0), B = At(X0 + 1, Y0), C = At(X0, Y0 + 1), D = At(X0 + 1, Y0 + 1);
    return (A + (B - A) * Sx) + ((C + (D - C) * Sx) - (A + (B - A) * Sx)) * Sy;
}

float Fbm(float U, float V, int32 Period, int32 Octaves, uint32 Seed)
{
    float Sum = 0, Amp = 0.5f, Norm = 0;
    for (int32 O = 0; O < Octaves; ++O)
    {
        Sum += Amp * ValueNoise(U, V, Period << O, Seed + uint32(O) * 101u);
        Norm += Amp;
        Amp *= 0.5f;
    }
    return Sum / Norm;
}

// Distance to the nearest and second nearest of one random point per cell, and the id of the
// nearest cell (wrapping over the tile).
void Cells(float U, float V, int32 Period, uint32 Seed, float& OutF1, float& OutF2, uint32& OutId)
{
    const float X = U * float(Period), Y = V * float(Period);
    const int32 Cx = int32(std::floor(X)), Cy = int32(std::floor(Y));
    OutF1 = OutF2 = 10;
    OutId = 0;
    for (int32 J = -1; J <= 1; ++J)
    {
        for (int32 I = -1; I <= 1; ++I)
        {
            const int32 Wx = ((Cx + I) % Period + Period) % Period, Wy = ((Cy + J) % Period + Period) % Period;
            const float Px = float(Cx + I) + 0.15f + 0.7f * Hash01(Wx, Wy, Seed);
            const float Py = float(Cy + J) + 0.15f + 0.7f * Hash01(Wx, Wy, Seed + 7);
            const float D = std::sqrt((Px - X) * (Px - X) + (Py - Y) * (Py - Y));
            if (D < OutF1)
            {
                OutF2 = OutF1;
                OutF1 = D;
                OutId = Hash(uint32(Wx), uint32(Wy), Seed + 13);
            }
            else if (D < OutF2)
            {
                OutF2 = D;
            }
        }
    }
}

uint8 ToByte(float V) { return uint8(std::clamp(int32(std::lround(V * 255.0f)), 0, 255)); }

FImage Build()
{
    using namespace TerrainDetail;
    FImage Out(Size, Size);
    for (int32 Y = 0; Y < Size; ++Y)
    {
        for (int32 X = 0; X < Size; ++X)
        {
            const float U = (float(X) + 0.5f) / float(Size), V = (float(Y) + 0.5f) / float(Size);
            // Soil: clods over a fine crumb.
            const float Clods = Fbm(U, V, 6, 3, 11);
            const float Crumb = Fbm(U, V, 48, 2, 23);
            const float Soil = 0.5f + 0.9f * (Clods - 0.5f) + 0.6f * (Crumb - 0.5f);
            // Clay: smooth, smeared along one axis, with a few finger marks.
            const float Smear = Fbm(U * 0.25f + V * 0.05f, V, 16, 3, 31);
            const float Broad = Fbm(U, V, 3, 2, 37);
            const float Clay = 0.5f + 0.5f * (Smear - 0.5f) + 0.5f * (Broad - 0.5f);
            // Rock: a mottled mass of lighter and darker grains, crossed by a few thin dark
            // cracks where a ridged noise peaks. The grains are a few texels across and
            // strong enough to read when the picture is seen up close, stretched over pixels.
            const float Mottle = Fbm(U, V, 10, 4, 43);
            const float Speckle = Hash01(X, Y, 47);
            const float Grains = ValueNoise(U, V, 96, 49);
            const float Ridge = 1.0f - std::fabs(2.0f * Fbm(U, V, 5, 3, 41) - 1.0f);
            const float Crack = std::clamp((Ridge - 0.9f) * 10.0f, 0.0f, 1.0f);
            const float Rock = (0.3f + 0.7f * Mottle + 0.22f * (Speckle - 0.5f) + 0.45f * (Grains - 0.5f)) * (1.0f - 0.55f * Crack);
            float F1 = 0, F2 = 0;
            uint32 Id = 0;
            // Gravel: round pebbles, each its own shade, dark gaps between them.
            Cells(U, V, 28, 53, F1, F2, Id);
            const float Pebble = std::clamp(1.0f - F1 * 1.6f, 0.0f, 1.0f);
            const float Shade = 0.55f + 0.45f * (float((Id >> 8) & 255) / 255.0f);
            const float Gravel = 0.12f + 0.9f * std::sqrt(Pebble) * Shade;
            uint8* T = Out.At(X, Y);
            T[0] = ToByte(Soil);
            T[1] = ToByte(Clay);
            T[2] = ToByte(Rock);
            T[3] = ToByte(Gravel);
        }
    }
    // Centre every channel on 128 so the shader's "detail - 0.5" leaves the mean colour alone.
    for (int32 C = 0; C < 4; ++C)
    {
        double Sum = 0;
        for (int32 I = 0; I < Size * Size; ++I)
        {
            Sum += Out.Pixels[size_t(I) * 4 + size_t(C)];
        }
        const int32 Shift = 128 - int32(std::lround(Sum / double(Size * Size)));
        for (int32 I = 0; I < Size * Size; ++I)
        {
            uint8& P = Out.Pixels[size_t(I) * 4 + size_t(C)];
            P = uint8(std::clamp(int32(P) + Shift, 0, 255));
        }
    }
    return Out;
}

// The next smaller mip level: each output byte the half-up mean of the half-up means of the
// block's two rows' pairs (see MipLevels).
FImage HalveForMip(const FImage& Source)
{
    FImage Out(std::max(1, Source.Width / 2), std::max(1, Source.Height / 2));
    const auto Mean = [](int32 A, int32 B) { return (A + B + 1) >> 1; };
    for (int32 Y = 0; Y < Out.Height; ++Y)
    {
        const int32 Y0 = std::min(2 * Y, Source.Height - 1), Y1 = std::min(2 * Y + 1, Source.Height - 1);
        for (int32 X = 0; X < Out.Width; ++X)
        {
            const int32 X0 = std::min(2 * X, Source.Width - 1), X1 = std::min(2 * X + 1, Source.Width - 1);
            const uint8 *A = Source.At(X0, Y0), *B = Source.At(X1, Y0), *C = Source.At(X0, Y1), *D = Source.At(X1, Y1);
            uint8* O = Out.At(X, Y);
            for (int32 Channel = 0; Channel < 4; ++Channel)
            {
                O[Channel] = uint8(Mean(Mean(A[Channel], B[Channel]), Mean(C[Channel], D[Channel])));
            }
        }
    }
    return Out;
}

TArray<FImage> BuildMipLevels()
{
    TArray<FImage> Levels{TerrainDetail::Image()};
    while (Levels.back().Width > 1 || Levels.back().Height > 1)
    {
        FImage Next = HalveForMip(Levels.back());
        Levels.push_back(std::move(Next));
    }
    return Levels;
}
} // namespace

const FImage& TerrainDetail::Image()
{
    static const FImage Picture = Build();
    return Picture;
}

const TArray<FImage>& TerrainDetail::MipLevels()
{
    static const TArray<FImage> Levels = BuildMipLevels();
    return Levels;
}

ETerrainLook TerrainDetail::LookFor(uint8 MaterialClass, const FString& MaterialName)
{
    FString Lower = MaterialName;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    if (Lower.find("gravel") != FString::npos || Lower.find("pebble") != FString::npos || Lower.find("scree") != FString::npos)
    {
        return ETerrainLook::Gravel;
    }
    switch (MaterialClass)
    {
    case 0:
        return ETerrainLook::Soil;
    case 1:
        return ETerrainLook::Clay;
    default:
        return ETerrainLook::Rock;
    }
}
