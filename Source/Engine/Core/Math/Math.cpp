#include "Engine/Core/Math/Math.h"

#include "Engine/Core/Math/Vector.h"

namespace
{
// The permutation of 0..255 from the reference improved noise, repeated once so that
// P[i + 1] needs no wrap.
constexpr uint8 Permutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

struct FPermTable
{
    uint8 P[512];
    constexpr FPermTable() : P()
    {
        for (int32 i = 0; i < 512; ++i)
        {
            P[i] = Permutation[i & 255];
        }
    }
};
constexpr FPermTable Perm;

inline int32 P(int32 i) { return Perm.P[i]; }

// floor() for the noise lattice without a libm call; identical to std::floor for every value,
// falling back to it where an int cannot hold the result.
inline float LatticeFloor(float V)
{
    if (!(std::fabs(V) < 1.0e9f))
    {
        return std::floor(V);
    }
    const int32 I = static_cast<int32>(V);
    return static_cast<float>(V < static_cast<float>(I) ? I - 1 : I);
}

// Lattice cell index wrapped to the table; Fl is already integral. Non-finite input (a caller
// bug) lands in cell 0 rather than in undefined behaviour.
inline int32 Cell(float Fl)
{
    if (std::fabs(Fl) < 1.0e9f)
    {
        return static_cast<int32>(Fl) & 255;
    }
    if (!std::isfinite(Fl))
    {
        return 0;
    }
    return static_cast<int32>(std::fmod(Fl, 256.0f)) & 255;
}

inline float Fade(float T) { return T * T * T * (T * (T * 6.0f - 15.0f) + 10.0f); }

inline float LerpF(float T, float A, float B) { return A + T * (B - A); }

inline float Grad1(int32 Hash, float X) { return (Hash & 1) ? -X : X; }

inline float Grad2(int32 Hash, float X, float Y)
{
    switch (Hash & 7)
    {
    case 0: return X + Y;
    case 1: return -X + Y;
    case 2: return X - Y;
    case 3: return -X - Y;
    case 4: return X;
    case 5: return -X;
    case 6: return Y;
    default: return -Y;
    }
}

// The reference gradient choice (u = h < 8 ? x : y; v = h < 4 ? y : h == 12 || h == 14 ? x : z;
// signs from bits 0 and 1) as a table of unit components, so the pick is branch-free. Each
// product is exact and the sums equal u + v.
struct FGrad3Table
{
    float X[16], Y[16], Z[16];
    constexpr FGrad3Table() : X(), Y(), Z()
    {
        for (int32 H = 0; H < 16; ++H)
        {
            const float SU = (H & 1) ? -1.0f : 1.0f;
            const float SV = (H & 2) ? -1.0f : 1.0f;
            float* U = H < 8 ? X : Y;
            float* V = H < 4 ? Y : ((H == 12 || H == 14) ? X : Z);
            U[H] = SU;
            V[H] = SV;
        }
    }
};
constexpr FGrad3Table G3;

inline float Grad3(int32 Hash, float X, float Y, float Z)
{
    const int32 H = Hash & 15;
    return (G3.X[H] * X + G3.Y[H] * Y) + G3.Z[H] * Z;
}
} // namespace

float FMath::PerlinNoise1D(float X)
{
    const float Fl = LatticeFloor(X);
    const int32 Xi = Cell(Fl);
    const float Xf = X - Fl;
    const float U = Fade(Xf);
    return 2.0f * LerpF(U, Grad1(P(Xi), Xf), Grad1(P(Xi + 1), Xf - 1.0f));
}

float FMath::PerlinNoise2D(float X, float Y)
{
    const float FlX = LatticeFloor(X);
    const float FlY = LatticeFloor(Y);
    const int32 Xi = Cell(FlX);
    const int32 Yi = Cell(FlY);
    const float Xf = X - FlX;
    const float Yf = Y - FlY;
    const float U = Fade(Xf);
    const float V = Fade(Yf);
    const int32 A = P(Xi) + Yi;
    const int32 B = P(Xi + 1) + Yi;
    return LerpF(V, LerpF(U, Grad2(P(A), Xf, Yf), Grad2(P(B), Xf - 1.0f, Yf)),
                 LerpF(U, Grad2(P(A + 1), Xf, Yf - 1.0f), Grad2(P(B + 1), Xf - 1.0f, Yf - 1.0f)));
}

float FMath::PerlinNoise3D(float X, float Y, float Z)
{
    const float FlX = LatticeFloor(X);
    const float FlY = LatticeFloor(Y);
    const float FlZ = LatticeFloor(Z);
    const int32 Xi = Cell(FlX);
    const int32 Yi = Cell(FlY);
    const int32 Zi = Cell(FlZ);
    const float Xf = X - FlX;
    const float Yf = Y - FlY;
    const float Zf = Z - FlZ;
    const float U = Fade(Xf);
    const float V = Fade(Yf);
    const float W = Fade(Zf);
    const int32 A = P(Xi) + Yi;
    const int32 AA = P(A) + Zi;
    const int32 AB = P(A + 1) + Zi;
    const int32 B = P(Xi + 1) + Yi;
    const int32 BA = P(B) + Zi;
    const int32 BB = P(B + 1) + Zi;
    return LerpF(W,
                 LerpF(V, LerpF(U, Grad3(P(AA), Xf, Yf, Zf), Grad3(P(BA), Xf - 1.0f, Yf, Zf)),
                       LerpF(U, Grad3(P(AB), Xf, Yf - 1.0f, Zf), Grad3(P(BB), Xf - 1.0f, Yf - 1.0f, Zf))),
                 LerpF(V, LerpF(U, Grad3(P(AA + 1), Xf, Yf, Zf - 1.0f), Grad3(P(BA + 1), Xf - 1.0f, Yf, Zf - 1.0f)),
                       LerpF(U, Grad3(P(AB + 1), Xf, Yf - 1.0f, Zf - 1.0f),
                             Grad3(P(BB + 1), Xf - 1.0f, Yf - 1.0f, Zf - 1.0f))));
}

void FMath::PerlinNoise3DAlongZ(float X, float Y, const float* Z, int32 Count, float* Out)
{
    const float FlX = LatticeFloor(X);
    const float FlY = LatticeFloor(Y);
    const int32 Xi = Cell(FlX);
    const int32 Yi = Cell(FlY);
    const float Xf = X - FlX;
    const float Yf = Y - FlY;
    const float Xf1 = Xf - 1.0f;
    const float Yf1 = Yf - 1.0f;
    const float U = Fade(Xf);
    const float V = Fade(Yf);
    const int32 A = P(Xi) + Yi;
    const int32 B = P(Xi + 1) + Yi;
    const int32 PA = P(A), PA1 = P(A + 1), PB = P(B), PB1 = P(B + 1);
    // Each corner's gradient is (gx Xf + gy Yf) + gz Zf, the sum in the single call's order, so
    // the X-Y part can be kept while the samples stay in one Z cell.
    float XY[8] = {};
    float GZ[8] = {};
    int32 CachedZi = -1;
    for (int32 I = 0; I < Count; ++I)
    {
        const float FlZ = LatticeFloor(Z[I]);
        const int32 Zi = Cell(FlZ);
        if (Zi != CachedZi)
        {
            CachedZi = Zi;
            // Corners in the single call's order: AA, BA, AB, BB, then the same one cell up.
            const int32 Hashes[8] = {P(PA + Zi), P(PB + Zi), P(PA1 + Zi), P(PB1 + Zi),
                                     P(PA + Zi + 1), P(PB + Zi + 1), P(PA1 + Zi + 1), P(PB1 + Zi + 1)};
            const float CX[8] = {Xf, Xf1, Xf, Xf1, Xf, Xf1, Xf, Xf1};
            const float CY[8] = {Yf, Yf, Yf1, Yf1, Yf, Yf, Yf1, Yf1};
            for (int32 K = 0; K < 8; ++K)
            {
                const int32 H = Hashes[K] & 15;
                XY[K] = G3.X[H] * CX[K] + G3.Y[H] * CY[K];
                GZ[K] = G3.Z[H];
            }
        }
        const float Zf = Z[I] - FlZ;
        const float Zf1 = Zf - 1.0f;
        const float W = Fade(Zf);
        Out[I] = LerpF(W, LerpF(V, LerpF(U, XY[0] + GZ[0] * Zf, XY[1] + GZ[1] * Zf), LerpF(U, XY[2] + GZ[2] * Zf, XY[3] + GZ[3] * Zf)),
                       LerpF(V, LerpF(U, XY[4] + GZ[4] * Zf1, XY[5] + GZ[5] * Zf1), LerpF(U, XY[6] + GZ[6] * Zf1, XY[7] + GZ[7] * Zf1)));
    }
}

float FMath::PerlinNoise2D(const FVector2D& Location)
{
    return PerlinNoise2D(static_cast<float>(Location.X), static_cast<float>(Location.Y));
}

float FMath::PerlinNoise3D(const FVector& Location)
{
    return PerlinNoise3D(static_cast<float>(Location.X), static_cast<float>(Location.Y),
                         static_cast<float>(Location.Z));
}
