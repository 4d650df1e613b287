#include "Engine/Core/Math/Math.h"

#include "Engine/Core/Math/NoiseAlongColumns.h"
#include "Engine/Core/Math/NoiseOnBlocks.h"
#include "Engine/Core/Math/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Eight-lane noise where the processor has AVX2, chosen once at run time. Only plain IEEE
// adds, subtracts, multiplies and compares are used (fused multiply-add is not enabled), so
// each lane gives exactly what the four-lane and the single calls give on any machine.
#define ZORV_NOISE_WIDE 1
#endif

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

template <typename T> struct TPermTable
{
    T P[512];
    constexpr TPermTable() : P()
    {
        for (int32 i = 0; i < 512; ++i)
        {
            P[i] = Permutation[i & 255];
        }
    }
};
constexpr TPermTable<uint8> Perm;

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

// The hashes of cell (Xi, Yi, Zi)'s corners in the single call's order: AA, BA, AB, BB, then
// the same one cell up.
inline void CornerHashes(int32 Xi, int32 Yi, int32 Zi, int32 Out[8])
{
    const int32 A = P(Xi) + Yi;
    const int32 AA = P(A) + Zi;
    const int32 AB = P(A + 1) + Zi;
    const int32 B = P(Xi + 1) + Yi;
    const int32 BA = P(B) + Zi;
    const int32 BB = P(B + 1) + Zi;
    Out[0] = P(AA);
    Out[1] = P(BA);
    Out[2] = P(AB);
    Out[3] = P(BB);
    Out[4] = P(AA + 1);
    Out[5] = P(BA + 1);
    Out[6] = P(AB + 1);
    Out[7] = P(BB + 1);
}

// The X-Y part of the 3D lattice for one column (X, Y): each corner's gradient is
// (gx Xf + gy Yf) + gz Zf, the sum in the single call's order, so the X-Y part can be kept for
// every sample of the column in one Z cell.
struct FColumnLattice
{
    float Xf, Yf, U, V;
    int32 PA, PA1, PB, PB1;

    FColumnLattice(float X, float Y)
    {
        const float FlX = LatticeFloor(X);
        const float FlY = LatticeFloor(Y);
        const int32 Xi = Cell(FlX);
        const int32 Yi = Cell(FlY);
        Xf = X - FlX;
        Yf = Y - FlY;
        U = Fade(Xf);
        V = Fade(Yf);
        const int32 A = P(Xi) + Yi;
        const int32 B = P(Xi + 1) + Yi;
        PA = P(A);
        PA1 = P(A + 1);
        PB = P(B);
        PB1 = P(B + 1);
    }

    // Corners of Z cell Zi in the single call's order: AA, BA, AB, BB, then the same one cell up.
    void Corners(int32 Zi, float XY[8], float GZ[8]) const
    {
        const int32 Hashes[8] = {P(PA + Zi), P(PB + Zi), P(PA1 + Zi), P(PB1 + Zi), P(PA + Zi + 1), P(PB + Zi + 1), P(PA1 + Zi + 1), P(PB1 + Zi + 1)};
        const float Xf1 = Xf - 1.0f;
        const float Yf1 = Yf - 1.0f;
        const float CX[4] = {Xf, Xf1, Xf, Xf1};
        const float CY[4] = {Yf, Yf, Yf1, Yf1};
        for (int32 K = 0; K < 8; ++K)
        {
            const int32 H = Hashes[K] & 15;
            XY[K] = G3.X[H] * CX[K & 3] + G3.Y[H] * CY[K & 3];
            GZ[K] = G3.Z[H];
        }
    }

    // A face of a cell's corners (First ... First + 3) as a line in its offset: the value at T is
    // OutXY + OutGZ T, the corners' X-Y terms and Z gradients each blended (the bound's faces).
    void FaceLine(const float XY[8], const float GZ[8], int32 First, float& OutXY, float& OutGZ) const
    {
        OutXY = LerpF(V, LerpF(U, XY[First], XY[First + 1]), LerpF(U, XY[First + 2], XY[First + 3]));
        OutGZ = LerpF(V, LerpF(U, GZ[First], GZ[First + 1]), LerpF(U, GZ[First + 2], GZ[First + 3]));
    }

    // The lower face (offset T into the cell) and the upper face (T - 1) of a cell's corners.
    float LowerFace(const float XY[8], const float GZ[8], float T) const
    {
        return LerpF(V, LerpF(U, XY[0] + GZ[0] * T, XY[1] + GZ[1] * T), LerpF(U, XY[2] + GZ[2] * T, XY[3] + GZ[3] * T));
    }
    float UpperFace(const float XY[8], const float GZ[8], float T1) const
    {
        return LerpF(V, LerpF(U, XY[4] + GZ[4] * T1, XY[5] + GZ[5] * T1), LerpF(U, XY[6] + GZ[6] * T1, XY[7] + GZ[7] * T1));
    }
};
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
    int32 H[8];
    CornerHashes(Xi, Yi, Zi, H);
    return LerpF(W,
                 LerpF(V, LerpF(U, Grad3(H[0], Xf, Yf, Zf), Grad3(H[1], Xf - 1.0f, Yf, Zf)),
                       LerpF(U, Grad3(H[2], Xf, Yf - 1.0f, Zf), Grad3(H[3], Xf - 1.0f, Yf - 1.0f, Zf))),
                 LerpF(V, LerpF(U, Grad3(H[4], Xf, Yf, Zf - 1.0f), Grad3(H[5], Xf - 1.0f, Yf, Zf - 1.0f)),
                       LerpF(U, Grad3(H[6], Xf, Yf - 1.0f, Zf - 1.0f), Grad3(H[7], Xf - 1.0f, Yf - 1.0f, Zf - 1.0f))));
}

#if defined(__SSE2__)
namespace
{
// The lattice floor and cell of four values at once, as LatticeFloor and Cell do them; false
// when a lane lies outside the range where those take their integer path.
inline bool LatticeFloor4(__m128 V, __m128& OutFloor, int32 OutCell[4])
{
    const __m128 Limit = _mm_set1_ps(1.0e9f);
    const __m128 Abs = _mm_andnot_ps(_mm_set1_ps(-0.0f), V);
    if (_mm_movemask_ps(_mm_cmplt_ps(Abs, Limit)) != 0xF)
    {
        return false;
    }
    const __m128 Truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(V));
    OutFloor = _mm_sub_ps(Truncated, _mm_and_ps(_mm_cmplt_ps(V, Truncated), _mm_set1_ps(1.0f)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(OutCell), _mm_and_si128(_mm_cvttps_epi32(OutFloor), _mm_set1_epi32(255)));
    return true;
}

inline __m128 Fade4(__m128 T)
{
    const __m128 Inner = _mm_add_ps(_mm_mul_ps(T, _mm_sub_ps(_mm_mul_ps(T, _mm_set1_ps(6.0f)), _mm_set1_ps(15.0f))), _mm_set1_ps(10.0f));
    return _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(T, T), T), Inner);
}

inline __m128 Lerp4(__m128 T, __m128 A, __m128 B) { return _mm_add_ps(A, _mm_mul_ps(T, _mm_sub_ps(B, A))); }

// One axis of four lattice lookups: the cells, the offsets into them (and minus one) and the fades.
struct FAxis4
{
    int32 Cell[4];
    __m128 F, F1, Fade;
};

inline bool Axis4(const float* Values, FAxis4& Out)
{
    const __m128 V = _mm_loadu_ps(Values);
    __m128 Floor;
    if (!LatticeFloor4(V, Floor, Out.Cell))
    {
        return false;
    }
    Out.F = _mm_sub_ps(V, Floor);
    Out.F1 = _mm_sub_ps(Out.F, _mm_set1_ps(1.0f));
    Out.Fade = Fade4(Out.F);
    return true;
}

// Grad2 as masks: the x term's sign, the y term's sign, and which of x, y or their sum it returns.
struct FGrad2Table
{
    float SX[8], SY[8];
    int32 UseX[8], UseY[8];
    constexpr FGrad2Table() : SX(), SY(), UseX(), UseY()
    {
        for (int32 H = 0; H < 8; ++H)
        {
            SX[H] = (H < 4 ? (H & 1) : (H == 5)) ? -1.0f : 1.0f;
            SY[H] = (H < 4 ? (H & 2) : (H == 7)) ? -1.0f : 1.0f;
            UseX[H] = (H < 4 || H == 4 || H == 5) ? -1 : 0;
            UseY[H] = (H < 4 || H == 6 || H == 7) ? -1 : 0;
        }
    }
};
constexpr FGrad2Table G2;

// Grad2 of four lanes, hashes H[lane] (or one hash for all when bOne): x + y, x alone or y
// alone with their signs, each the scalar switch's exact result (a - b is a + (-b) in IEEE
// arithmetic).
inline __m128 Grad2x4(const int32 H[4], bool bOne, __m128 X, __m128 Y)
{
    __m128 SX, SY, UseX, UseY;
    if (bOne)
    {
        const int32 H0 = H[0] & 7;
        SX = _mm_set1_ps(G2.SX[H0]);
        SY = _mm_set1_ps(G2.SY[H0]);
        UseX = _mm_castsi128_ps(_mm_set1_epi32(G2.UseX[H0]));
        UseY = _mm_castsi128_ps(_mm_set1_epi32(G2.UseY[H0]));
    }
    else
    {
        const int32 H0 = H[0] & 7, H1 = H[1] & 7, H2 = H[2] & 7, H3 = H[3] & 7;
        SX = _mm_setr_ps(G2.SX[H0], G2.SX[H1], G2.SX[H2], G2.SX[H3]);
        SY = _mm_setr_ps(G2.SY[H0], G2.SY[H1], G2.SY[H2], G2.SY[H3]);
        UseX = _mm_castsi128_ps(_mm_setr_epi32(G2.UseX[H0], G2.UseX[H1], G2.UseX[H2], G2.UseX[H3]));
        UseY = _mm_castsi128_ps(_mm_setr_epi32(G2.UseY[H0], G2.UseY[H1], G2.UseY[H2], G2.UseY[H3]));
    }
    const __m128 TX = _mm_mul_ps(SX, X);
    const __m128 TY = _mm_mul_ps(SY, Y);
    const __m128 Both = _mm_and_ps(UseX, UseY);
    const __m128 Sum = _mm_add_ps(TX, TY);
    const __m128 Single = _mm_or_ps(_mm_andnot_ps(UseY, TX), _mm_andnot_ps(UseX, TY));
    return _mm_or_ps(_mm_and_ps(Both, Sum), _mm_andnot_ps(Both, Single));
}

// One corner's gradient components for four lanes.
struct FGrad3x4
{
    __m128 X, Y, Z;
};

inline __m128 Grad3x4(const FGrad3x4& G, __m128 X, __m128 Y, __m128 Z)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(G.X, X), _mm_mul_ps(G.Y, Y)), _mm_mul_ps(G.Z, Z));
}
} // namespace
#endif

void FMath::PerlinNoise3DAlongZ(float X, float Y, const float* Z, int32 Count, float* Out)
{
    const FColumnLattice Column(X, Y);
    float XY[8] = {};
    float GZ[8] = {};
    int32 CachedZi = -1;
    const auto Single = [&](int32 I) {
        const float FlZ = LatticeFloor(Z[I]);
        const int32 Zi = Cell(FlZ);
        if (Zi != CachedZi)
        {
            CachedZi = Zi;
            Column.Corners(Zi, XY, GZ);
        }
        const float Zf = Z[I] - FlZ;
        const float W = Fade(Zf);
        Out[I] = LerpF(W, Column.LowerFace(XY, GZ, Zf), Column.UpperFace(XY, GZ, Zf - 1.0f));
    };
    int32 I = 0;
#if defined(__SSE2__)
    // Four samples at a time: the same operations as the single form in the same order, lane by
    // lane, each lane with its own cell's corners (most quads of a column share one). A quad
    // outside the integer floor's range is taken one sample at a time; the last few samples are
    // taken as a quad padded with copies of the last.
    const __m128 U = _mm_set1_ps(Column.U);
    const __m128 V = _mm_set1_ps(Column.V);
    const __m128 One = _mm_set1_ps(1.0f);
    alignas(16) float LaneXY[8][4];
    alignas(16) float LaneGZ[8][4];
    for (; I < Count; I += 4)
    {
        const int32 Num = std::min(4, Count - I);
        alignas(16) float Zq[4];
        for (int32 L = 0; L < 4; ++L)
        {
            Zq[L] = Z[I + std::min(L, Num - 1)];
        }
        const __m128 Zs = _mm_load_ps(Zq);
        __m128 Floor;
        alignas(16) int32 Cells[4];
        if (!LatticeFloor4(Zs, Floor, Cells))
        {
            for (int32 J = I; J < I + Num; ++J)
            {
                Single(J);
            }
            continue;
        }
        __m128 CornerXY[8], CornerGZ[8];
        if (Cells[1] == Cells[0] && Cells[2] == Cells[0] && Cells[3] == Cells[0])
        {
            if (Cells[0] != CachedZi)
            {
                CachedZi = Cells[0];
                Column.Corners(CachedZi, XY, GZ);
            }
            for (int32 K = 0; K < 8; ++K)
            {
                CornerXY[K] = _mm_set1_ps(XY[K]);
                CornerGZ[K] = _mm_set1_ps(GZ[K]);
            }
        }
        else
        {
            for (int32 L = 0; L < 4; ++L)
            {
                if (Cells[L] != CachedZi)
                {
                    CachedZi = Cells[L];
                    Column.Corners(CachedZi, XY, GZ);
                }
                for (int32 K = 0; K < 8; ++K)
                {
                    LaneXY[K][L] = XY[K];
                    LaneGZ[K][L] = GZ[K];
                }
            }
            for (int32 K = 0; K < 8; ++K)
            {
                CornerXY[K] = _mm_load_ps(LaneXY[K]);
                CornerGZ[K] = _mm_load_ps(LaneGZ[K]);
            }
        }
        const __m128 Zf = _mm_sub_ps(Zs, Floor);
        const __m128 Zf1 = _mm_sub_ps(Zf, One);
        const __m128 W = Fade4(Zf);
        const auto Corner = [&](int32 K, __m128 T) { return _mm_add_ps(CornerXY[K], _mm_mul_ps(CornerGZ[K], T)); };
        const __m128 Lower = Lerp4(V, Lerp4(U, Corner(0, Zf), Corner(1, Zf)), Lerp4(U, Corner(2, Zf), Corner(3, Zf)));
        const __m128 Upper = Lerp4(V, Lerp4(U, Corner(4, Zf1), Corner(5, Zf1)), Lerp4(U, Corner(6, Zf1), Corner(7, Zf1)));
        const __m128 Result = Lerp4(W, Lower, Upper);
        if (Num == 4)
        {
            _mm_storeu_ps(Out + I, Result);
        }
        else
        {
            alignas(16) float Rq[4];
            _mm_store_ps(Rq, Result);
            std::copy(Rq, Rq + Num, Out + I);
        }
    }
#endif
    for (; I < Count; ++I)
    {
        Single(I);
    }
}

namespace
{
// Longer ranges than this are not worth bounding cell by cell.
constexpr float StaysBelowMaxCells = 16.0f;
// Values stay within a few units, so a handful of roundings in the noise and in the bound
// together stay far below this margin.
constexpr float StaysBelowMargin = 1.0e-4f;

// Whether a column's range can be bounded at all: finite, moderate, in order and short.
inline bool CanBoundAlongZ(float X, float Y, float ZLo, float ZHi, float& OutFlLo, float& OutFlHi)
{
    if (!(std::fabs(X) < 1.0e6f && std::fabs(Y) < 1.0e6f && std::fabs(ZLo) < 1.0e6f && std::fabs(ZHi) < 1.0e6f) || !(ZLo <= ZHi))
    {
        return false;
    }
    OutFlLo = LatticeFloor(ZLo);
    OutFlHi = LatticeFloor(ZHi);
    return !(OutFlHi - OutFlLo > StaysBelowMaxCells);
}

// The lanes of columns whose ranges can be bounded (bit L for lane L), with their X and Y and
// their ranges' lattice floors (0 and an empty range elsewhere), and the lowest and highest
// of those floors.
inline int32 OpenLanes(const float* X, const float* Y, const float* ZLo, const float* ZHi, int32 NumLanes, float* LaneX, float* LaneY, float* FlLo,
                       float* FlHi, float& OutFirst, float& OutLast)
{
    int32 Open = 0;
    OutFirst = 0.0f;
    OutLast = -1.0f;
    for (int32 L = 0; L < NumLanes; ++L)
    {
        LaneX[L] = 0.0f;
        LaneY[L] = 0.0f;
        FlLo[L] = 1.0f;
        FlHi[L] = 0.0f;
        float Lo, Hi;
        if (!CanBoundAlongZ(X[L], Y[L], ZLo[L], ZHi[L], Lo, Hi))
        {
            continue;
        }
        LaneX[L] = X[L];
        LaneY[L] = Y[L];
        FlLo[L] = Lo;
        FlHi[L] = Hi;
        OutFirst = Open == 0 ? Lo : std::min(OutFirst, Lo);
        OutLast = Open == 0 ? Hi : std::max(OutLast, Hi);
        Open |= 1 << L;
    }
    return Open;
}

// Each lane's hash rows of its X-Y lattice cell, as FColumnLattice works them out, in the
// corner order AA, BA, AB, BB; true when every lane has the same ones.
inline bool LatticeRows(const int32* CellX, const int32* CellY, int32 NumLanes, int32 (*Rows)[8])
{
    bool bSame = true;
    for (int32 L = 0; L < NumLanes; ++L)
    {
        const int32 A = P(CellX[L]) + CellY[L];
        const int32 B = P(CellX[L] + 1) + CellY[L];
        Rows[0][L] = P(A);
        Rows[1][L] = P(B);
        Rows[2][L] = P(A + 1);
        Rows[3][L] = P(B + 1);
        bSame = bSame && Rows[0][L] == Rows[0][0] && Rows[1][L] == Rows[1][0] && Rows[2][L] == Rows[2][0] && Rows[3][L] == Rows[3][0];
    }
    return bSame;
}
} // namespace

#if defined(__SSE2__)
namespace
{
// PerlinNoise3DAlongZStaysAtOrBelowMany of four columns, bit L for lane L.
int32 StaysBelow4(const float* X, const float* Y, const float* ZLo, const float* ZHi, float Limit)
{
    // Each lane is one column and does exactly the operations the bound of a single column
    // does; the lanes only share the loop over Z cells (a lane outside its own range ignores a
    // cell). Along one cell the noise is A(t) + W(t) (B(t) - A(t)) with the faces A and B
    // linear in t and the fade W rising from 0 to 1: never above the larger face, and those
    // peak at the ends of the range; where that does not settle it, each of four pieces
    // [Ta, Tb] is bilinear in (t, W) on the box [Ta, Tb] x [W(Ta), W(Tb)] and peaks at a corner.
    const float Below = Limit - StaysBelowMargin;
    alignas(16) float LaneX[4], LaneY[4], FlLo[4], FlHi[4];
    float First, Last;
    int32 Open = OpenLanes(X, Y, ZLo, ZHi, 4, LaneX, LaneY, FlLo, FlHi, First, Last);
    if (Open == 0)
    {
        return 0;
    }
    // The X-Y part of each lane's lattice, as FColumnLattice works it out.
    FAxis4 AX, AY;
    if (!Axis4(LaneX, AX) || !Axis4(LaneY, AY))
    {
        return 0; // not reached: every lane is moderate
    }
    int32 Rows[4][8];
    const bool bOneCell = LatticeRows(AX.Cell, AY.Cell, 4, Rows);
    // Corner offsets in the order AA, BA, AB, BB.
    const __m128 CX[4] = {AX.F, AX.F1, AX.F, AX.F1};
    const __m128 CY[4] = {AY.F, AY.F, AY.F1, AY.F1};
    const __m128 VU = AX.Fade;
    const __m128 VV = AY.Fade;
    const __m128 VLo = _mm_loadu_ps(ZLo);
    const __m128 VHi = _mm_loadu_ps(ZHi);
    const __m128 VFlLo = _mm_load_ps(FlLo);
    const __m128 VFlHi = _mm_load_ps(FlHi);
    const __m128 VBelow = _mm_set1_ps(Below);
    const __m128 Zero = _mm_setzero_ps();
    const __m128 One = _mm_set1_ps(1.0f);
    for (float Fl = First; Fl <= Last; Fl += 1.0f)
    {
        const __m128 VFl = _mm_set1_ps(Fl);
        const int32 InRange = Open & _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(VFlLo, VFl), _mm_cmple_ps(VFl, VFlHi)));
        if (InRange == 0)
        {
            continue;
        }
        // Corner gradients: lower face K < 4, upper face K >= 4.
        const int32 Zi = Cell(Fl);
        __m128 XY[8], GZ[8];
        {
            for (int32 K = 0; K < 8; ++K)
            {
                const int32* Row = Rows[K & 3];
                const int32 Up = K >> 2;
                __m128 GX, GY;
                if (bOneCell)
                {
                    const int32 H = P(Row[0] + Zi + Up) & 15;
                    GX = _mm_set1_ps(G3.X[H]);
                    GY = _mm_set1_ps(G3.Y[H]);
                    GZ[K] = _mm_set1_ps(G3.Z[H]);
                }
                else
                {
                    const int32 H0 = P(Row[0] + Zi + Up) & 15, H1 = P(Row[1] + Zi + Up) & 15, H2 = P(Row[2] + Zi + Up) & 15, H3 = P(Row[3] + Zi + Up) & 15;
                    GX = _mm_setr_ps(G3.X[H0], G3.X[H1], G3.X[H2], G3.X[H3]);
                    GY = _mm_setr_ps(G3.Y[H0], G3.Y[H1], G3.Y[H2], G3.Y[H3]);
                    GZ[K] = _mm_setr_ps(G3.Z[H0], G3.Z[H1], G3.Z[H2], G3.Z[H3]);
                }
                XY[K] = _mm_add_ps(_mm_mul_ps(GX, CX[K & 3]), _mm_mul_ps(GY, CY[K & 3]));
            }
        }
        // Each face is bilinear in its corners and each corner's term linear in the offset, so
        // a face is a line in the offset: its corners' X-Y terms and Z gradients blended.
        __m128 FaceXY[2], FaceGZ[2];
        for (int32 F = 0; F < 2; ++F)
        {
            const int32 C = 4 * F;
            FaceXY[F] = Lerp4(VV, Lerp4(VU, XY[C], XY[C + 1]), Lerp4(VU, XY[C + 2], XY[C + 3]));
            FaceGZ[F] = Lerp4(VV, Lerp4(VU, GZ[C], GZ[C + 1]), Lerp4(VU, GZ[C + 2], GZ[C + 3]));
        }
        auto Face = [&](int32 FirstCorner, __m128 T) { return _mm_add_ps(FaceXY[FirstCorner / 4], _mm_mul_ps(FaceGZ[FirstCorner / 4], T)); };
        // The samples' offsets into this cell lie in [T0, T1] (max and min pick as std::max
        // and std::min do).
        const __m128 T0 = _mm_max_ps(Zero, _mm_sub_ps(VLo, VFl));
        const __m128 T1 = _mm_min_ps(One, _mm_sub_ps(VHi, VFl));
        const __m128 A0 = Face(0, T0), A1 = Face(0, T1);
        const __m128 B0 = Face(4, _mm_sub_ps(T0, One)), B1 = Face(4, _mm_sub_ps(T1, One));
        // Settled by the faces at the ends, or by the whole span taken as one piece (below).
        const __m128 W0 = Fade4(T0), W1 = Fade4(T1);
        const __m128 FacesBelow = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(A0, VBelow), _mm_cmple_ps(A1, VBelow)),
                                             _mm_and_ps(_mm_cmple_ps(B0, VBelow), _mm_cmple_ps(B1, VBelow)));
        const __m128 SpanBelow =
            _mm_cmple_ps(_mm_max_ps(_mm_max_ps(Lerp4(W0, A0, B0), Lerp4(W1, A0, B0)), _mm_max_ps(Lerp4(W0, A1, B1), Lerp4(W1, A1, B1))), VBelow);
        const __m128 Ends = _mm_or_ps(FacesBelow, SpanBelow);
        const int32 Closer = InRange & ~_mm_movemask_ps(Ends);
        if (Closer == 0)
        {
            continue;
        }
        // Four pieces: the offsets T0, a quarter, a half and three quarters on, and T1.
        const __m128 Step = _mm_sub_ps(T1, T0);
        const __m128 Pt[5] = {T0, _mm_add_ps(T0, _mm_mul_ps(Step, _mm_set1_ps(0.25f))), _mm_add_ps(T0, _mm_mul_ps(Step, _mm_set1_ps(0.5f))),
                              _mm_add_ps(T0, _mm_mul_ps(Step, _mm_set1_ps(0.75f))), T1};
        __m128 FA[5], FB[5], FW[5];
        FA[0] = A0;
        FB[0] = B0;
        FA[4] = A1;
        FB[4] = B1;
        for (int32 J = 1; J < 4; ++J)
        {
            FA[J] = Face(0, Pt[J]);
            FB[J] = Face(4, _mm_sub_ps(Pt[J], One));
        }
        FW[0] = W0;
        FW[4] = W1;
        for (int32 J = 1; J < 4; ++J)
        {
            FW[J] = Fade4(Pt[J]);
        }
        __m128 AllBelow = _mm_castsi128_ps(_mm_set1_epi32(-1));
        for (int32 J = 0; J < 4; ++J)
        {
            const __m128 Most = _mm_max_ps(_mm_max_ps(Lerp4(FW[J], FA[J], FB[J]), Lerp4(FW[J + 1], FA[J], FB[J])),
                                           _mm_max_ps(Lerp4(FW[J], FA[J + 1], FB[J + 1]), Lerp4(FW[J + 1], FA[J + 1], FB[J + 1])));
            // A NaN lane fails the test too.
            AllBelow = _mm_and_ps(AllBelow, _mm_cmple_ps(Most, VBelow));
        }
        Open &= ~(Closer & ~_mm_movemask_ps(AllBelow));
        if (Open == 0)
        {
            return 0;
        }
    }
    return Open;
}

} // namespace
#else
namespace
{
int32 StaysBelow4(const float* X, const float* Y, const float* ZLo, const float* ZHi, float Limit)
{
    int32 Mask = 0;
    for (int32 L = 0; L < 4; ++L)
    {
        Mask |= FMath::PerlinNoise3DAlongZStaysAtOrBelow(X[L], Y[L], ZLo[L], ZHi[L], Limit) ? 1 << L : 0;
    }
    return Mask;
}
} // namespace
#endif

// One column on its own: its four corners, and four pieces of a cell, side by side.
bool FMath::PerlinNoise3DAlongZStaysAtOrBelow(float X, float Y, float ZLo, float ZHi, float Limit)
{
    float FlLo, FlHi;
    if (!CanBoundAlongZ(X, Y, ZLo, ZHi, FlLo, FlHi))
    {
        return false;
    }
    const float Below = Limit - StaysBelowMargin;
    const FColumnLattice Column(X, Y);
#if defined(__SSE2__)
    // The corners' gradient terms four at a time: lanes hold the corners AA, BA, AB, BB of the
    // lower face, and of the upper face.
    const __m128 CX = _mm_setr_ps(Column.Xf, Column.Xf - 1.0f, Column.Xf, Column.Xf - 1.0f);
    const __m128 CY = _mm_setr_ps(Column.Yf, Column.Yf, Column.Yf - 1.0f, Column.Yf - 1.0f);
#endif
    for (float Fl = FlLo; Fl <= FlHi; Fl += 1.0f)
    {
        float XY[8], GZ[8];
        // The lower and upper faces as lines in the offset (FColumnLattice::FaceLine).
        float FaceXY[2], FaceGZ[2];
        // The samples' offsets into this cell lie in [T0, T1], where the noise is
        // A(t) + W(t) (B(t) - A(t)) with the fade W rising from 0 to 1: never above the larger of
        // the faces, and those peak at the ends of the range.
        const float T0 = std::max(ZLo - Fl, 0.0f);
        const float T1 = std::min(ZHi - Fl, 1.0f);
#if defined(__SSE2__)
        {
            const int32 Zi = Cell(Fl);
            const int32 H[8] = {P(Column.PA + Zi) & 15,     P(Column.PB + Zi) & 15,     P(Column.PA1 + Zi) & 15,     P(Column.PB1 + Zi) & 15,
                                P(Column.PA + Zi + 1) & 15, P(Column.PB + Zi + 1) & 15, P(Column.PA1 + Zi + 1) & 15, P(Column.PB1 + Zi + 1) & 15};
            auto Gather = [&](const float* Table, int32 First) { return _mm_setr_ps(Table[H[First]], Table[H[First + 1]], Table[H[First + 2]], Table[H[First + 3]]); };
            const __m128 XYLo = _mm_add_ps(_mm_mul_ps(Gather(G3.X, 0), CX), _mm_mul_ps(Gather(G3.Y, 0), CY));
            const __m128 XYHi = _mm_add_ps(_mm_mul_ps(Gather(G3.X, 4), CX), _mm_mul_ps(Gather(G3.Y, 4), CY));
            const __m128 GZLo = Gather(G3.Z, 0);
            const __m128 GZHi = Gather(G3.Z, 4);
            _mm_storeu_ps(XY, XYLo);
            _mm_storeu_ps(XY + 4, XYHi);
            _mm_storeu_ps(GZ, GZLo);
            _mm_storeu_ps(GZ + 4, GZHi);
            // The four face values at once: the lower face at T0 and T1, the upper one at
            // T0 - 1 and T1 - 1, each lane the scalar face line's operations.
            Column.FaceLine(XY, GZ, 0, FaceXY[0], FaceGZ[0]);
            Column.FaceLine(XY, GZ, 4, FaceXY[1], FaceGZ[1]);
            const __m128 T = _mm_setr_ps(T0, T1, T0 - 1.0f, T1 - 1.0f);
            const __m128 Faces = _mm_add_ps(_mm_setr_ps(FaceXY[0], FaceXY[0], FaceXY[1], FaceXY[1]),
                                            _mm_mul_ps(_mm_setr_ps(FaceGZ[0], FaceGZ[0], FaceGZ[1], FaceGZ[1]), T));
            if (_mm_movemask_ps(_mm_cmple_ps(Faces, _mm_set1_ps(Below))) == 0xF)
            {
                continue;
            }
            // Or the whole span taken as one piece (see below): the lanes weigh the lower and
            // upper faces at T0, T0, T1, T1 by the fades at T0, T1, T0, T1.
            const __m128 A = _mm_shuffle_ps(Faces, Faces, _MM_SHUFFLE(1, 1, 0, 0));
            const __m128 B = _mm_shuffle_ps(Faces, Faces, _MM_SHUFFLE(3, 3, 2, 2));
            const __m128 Span = Lerp4(Fade4(_mm_setr_ps(T0, T1, T0, T1)), A, B);
            const __m128 Most = _mm_max_ps(_mm_max_ps(_mm_shuffle_ps(Span, Span, _MM_SHUFFLE(0, 0, 0, 0)), _mm_shuffle_ps(Span, Span, _MM_SHUFFLE(1, 1, 1, 1))),
                                           _mm_max_ps(_mm_shuffle_ps(Span, Span, _MM_SHUFFLE(2, 2, 2, 2)), _mm_shuffle_ps(Span, Span, _MM_SHUFFLE(3, 3, 3, 3))));
            if (_mm_cvtss_f32(Most) <= Below)
            {
                continue;
            }
        }
#else
        Column.Corners(Cell(Fl), XY, GZ);
        Column.FaceLine(XY, GZ, 0, FaceXY[0], FaceGZ[0]);
        Column.FaceLine(XY, GZ, 4, FaceXY[1], FaceGZ[1]);
        auto FaceA = [&](float T) { return FaceXY[0] + FaceGZ[0] * T; };
        auto FaceB = [&](float T) { return FaceXY[1] + FaceGZ[1] * (T - 1.0f); };
        float EndA[2] = {FaceA(T0), FaceA(T1)};
        float EndB[2] = {FaceB(T0), FaceB(T1)};
        if (std::max(std::max(EndA[0], EndA[1]), std::max(EndB[0], EndB[1])) <= Below)
        {
            continue;
        }
        // Or the whole span taken as one piece (see below).
        {
            const float W0 = Fade(T0), W1 = Fade(T1);
            if (std::max(std::max(LerpF(W0, EndA[0], EndB[0]), LerpF(W1, EndA[0], EndB[0])), std::max(LerpF(W0, EndA[1], EndB[1]), LerpF(W1, EndA[1], EndB[1]))) <= Below)
            {
                continue;
            }
        }
#endif
        // Closer: over each piece [Ta, Tb] the noise is bilinear in (t, W) on the box
        // [Ta, Tb] x [W(Ta), W(Tb)] and peaks at one of the box's corners.
#if defined(__SSE2__)
        // Four pieces side by side: lane J runs from the J-th offset to the next.
        const float Step = T1 - T0;
        const float Quarter = T0 + Step * 0.25f, Half = T0 + Step * 0.5f, ThreeQuarters = T0 + Step * 0.75f;
        const __m128 Ta = _mm_setr_ps(T0, Quarter, Half, ThreeQuarters);
        const __m128 Tb = _mm_setr_ps(Quarter, Half, ThreeQuarters, T1);
        auto Face4 = [&](int32 First, __m128 T) { return _mm_add_ps(_mm_set1_ps(FaceXY[First / 4]), _mm_mul_ps(_mm_set1_ps(FaceGZ[First / 4]), T)); };
        const __m128 One = _mm_set1_ps(1.0f);
        const __m128 Aa = Face4(0, Ta), Ab = Face4(0, Tb);
        const __m128 Ba = Face4(4, _mm_sub_ps(Ta, One)), Bb = Face4(4, _mm_sub_ps(Tb, One));
        const __m128 Wa = Fade4(Ta), Wb = Fade4(Tb);
        const __m128 Most = _mm_max_ps(_mm_max_ps(Lerp4(Wa, Aa, Ba), Lerp4(Wb, Aa, Ba)), _mm_max_ps(Lerp4(Wa, Ab, Bb), Lerp4(Wb, Ab, Bb)));
        // A NaN lane fails the test too.
        if (_mm_movemask_ps(_mm_cmple_ps(Most, _mm_set1_ps(Below))) != 0xF)
        {
            return false;
        }
#else
        constexpr int32 Pieces = 4;
        float PrevA = EndA[0], PrevB = EndB[0], PrevW = Fade(T0);
        for (int32 J = 1; J <= Pieces; ++J)
        {
            const float T = J == Pieces ? T1 : T0 + (T1 - T0) * (static_cast<float>(J) / Pieces);
            const float NextA = J == Pieces ? EndA[1] : FaceA(T);
            const float NextB = J == Pieces ? EndB[1] : FaceB(T);
            const float NextW = Fade(T);
            const float Most = std::max(std::max(LerpF(PrevW, PrevA, PrevB), LerpF(NextW, PrevA, PrevB)),
                                        std::max(LerpF(PrevW, NextA, NextB), LerpF(NextW, NextA, NextB)));
            if (!(Most <= Below))
            {
                return false;
            }
            PrevA = NextA;
            PrevB = NextB;
            PrevW = NextW;
        }
#endif
    }
    return true;
}


namespace
{
// Four points at a time.
void PerlinNoise3DManyNarrow(const float* X, const float* Y, const float* Z, int32 Count, float* Out)
{
    int32 I = 0;
#if defined(__SSE2__)
    // The cell whose gradients G holds when all four lanes lie in it; -1: none.
    int32 HeldCell[3] = {-1, -1, -1};
    FGrad3x4 G[8] = {};
    for (; I + 4 <= Count; I += 4)
    {
        FAxis4 AX, AY, AZ;
        if (!Axis4(X + I, AX) || !Axis4(Y + I, AY) || !Axis4(Z + I, AZ))
        {
            for (int32 L = 0; L < 4; ++L)
            {
                Out[I + L] = FMath::PerlinNoise3D(X[I + L], Y[I + L], Z[I + L]);
            }
            continue;
        }
        const int32* Xi = AX.Cell;
        const int32* Yi = AY.Cell;
        const int32* Zi = AZ.Cell;
        const __m128 Xf = AX.F, Xf1 = AX.F1, U = AX.Fade;
        const __m128 Yf = AY.F, Yf1 = AY.F1, V = AY.Fade;
        const __m128 Zf = AZ.F, Zf1 = AZ.F1, W = AZ.Fade;
        // Corner hashes in the single call's order: AA, BA, AB, BB, then the same one cell up.
        // Neighbouring points mostly share their cell and so every corner's gradient.
        const bool bOneCell = Xi[0] == Xi[1] && Xi[0] == Xi[2] && Xi[0] == Xi[3] && Yi[0] == Yi[1] && Yi[0] == Yi[2] && Yi[0] == Yi[3] &&
                              Zi[0] == Zi[1] && Zi[0] == Zi[2] && Zi[0] == Zi[3];
        // The next four points mostly lie in the same cell as these: its gradients are kept.
        const bool bSameCell = bOneCell && Xi[0] == HeldCell[0] && Yi[0] == HeldCell[1] && Zi[0] == HeldCell[2];
        HeldCell[0] = bOneCell ? Xi[0] : -1;
        HeldCell[1] = Yi[0];
        HeldCell[2] = Zi[0];
        if (!bSameCell)
        {
            int32 H[8][4];
            for (int32 L = 0; L < (bOneCell ? 1 : 4); ++L)
            {
                // Points that straddle a cell wall mostly lie in two cells: a lane in the cell of
                // an earlier one takes its hashes.
                int32 Same = 0;
                while (Same < L && !(Xi[Same] == Xi[L] && Yi[Same] == Yi[L] && Zi[Same] == Zi[L]))
                {
                    ++Same;
                }
                if (Same < L)
                {
                    for (int32 K = 0; K < 8; ++K)
                    {
                        H[K][L] = H[K][Same];
                    }
                    continue;
                }
                int32 Corner[8];
                CornerHashes(Xi[L], Yi[L], Zi[L], Corner);
                for (int32 K = 0; K < 8; ++K)
                {
                    H[K][L] = Corner[K] & 15;
                }
            }
            for (int32 K = 0; K < 8; ++K)
            {
                if (bOneCell)
                {
                    G[K] = {_mm_set1_ps(G3.X[H[K][0]]), _mm_set1_ps(G3.Y[H[K][0]]), _mm_set1_ps(G3.Z[H[K][0]])};
                }
                else
                {
                    G[K] = {_mm_setr_ps(G3.X[H[K][0]], G3.X[H[K][1]], G3.X[H[K][2]], G3.X[H[K][3]]),
                            _mm_setr_ps(G3.Y[H[K][0]], G3.Y[H[K][1]], G3.Y[H[K][2]], G3.Y[H[K][3]]),
                            _mm_setr_ps(G3.Z[H[K][0]], G3.Z[H[K][1]], G3.Z[H[K][2]], G3.Z[H[K][3]])};
                }
            }
        }
        const __m128 R = Lerp4(W,
                               Lerp4(V, Lerp4(U, Grad3x4(G[0], Xf, Yf, Zf), Grad3x4(G[1], Xf1, Yf, Zf)),
                                     Lerp4(U, Grad3x4(G[2], Xf, Yf1, Zf), Grad3x4(G[3], Xf1, Yf1, Zf))),
                               Lerp4(V, Lerp4(U, Grad3x4(G[4], Xf, Yf, Zf1), Grad3x4(G[5], Xf1, Yf, Zf1)),
                                     Lerp4(U, Grad3x4(G[6], Xf, Yf1, Zf1), Grad3x4(G[7], Xf1, Yf1, Zf1))));
        _mm_storeu_ps(Out + I, R);
    }
#endif
    for (; I < Count; ++I)
    {
        Out[I] = FMath::PerlinNoise3D(X[I], Y[I], Z[I]);
    }
}
} // namespace

#if defined(ZORV_NOISE_WIDE)
namespace
{
#define ZORV_WIDE __attribute__((target("avx2")))

ZORV_WIDE inline __m256 Fade8(__m256 T)
{
    const __m256 Inner = _mm256_add_ps(_mm256_mul_ps(T, _mm256_sub_ps(_mm256_mul_ps(T, _mm256_set1_ps(6.0f)), _mm256_set1_ps(15.0f))), _mm256_set1_ps(10.0f));
    return _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(T, T), T), Inner);
}

ZORV_WIDE inline __m256 Lerp8(__m256 T, __m256 A, __m256 B) { return _mm256_add_ps(A, _mm256_mul_ps(T, _mm256_sub_ps(B, A))); }

// One corner's gradient term, (gx x + gy y) + gz z as the single call sums it.
ZORV_WIDE inline __m256 Grad8(__m256 GX, __m256 GY, __m256 GZ, __m256 X, __m256 Y, __m256 Z)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(GX, X), _mm256_mul_ps(GY, Y)), _mm256_mul_ps(GZ, Z));
}

struct FAxis8
{
    __m256i Cell;
    __m256 F, F1, Fade;
};

// Axis4 for eight values; false when a lane lies outside the range of the integer floor.
ZORV_WIDE inline bool Axis8(const float* Values, FAxis8& Out)
{
    const __m256 V = _mm256_loadu_ps(Values);
    const __m256 Abs = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), V);
    if (_mm256_movemask_ps(_mm256_cmp_ps(Abs, _mm256_set1_ps(1.0e9f), _CMP_LT_OQ)) != 0xFF)
    {
        return false;
    }
    const __m256 Truncated = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(V));
    const __m256 Floor = _mm256_sub_ps(Truncated, _mm256_and_ps(_mm256_cmp_ps(V, Truncated, _CMP_LT_OQ), _mm256_set1_ps(1.0f)));
    Out.Cell = _mm256_and_si256(_mm256_cvttps_epi32(Floor), _mm256_set1_epi32(255));
    Out.F = _mm256_sub_ps(V, Floor);
    Out.F1 = _mm256_sub_ps(Out.F, _mm256_set1_ps(1.0f));
    Out.Fade = Fade8(Out.F);
    return true;
}

ZORV_WIDE inline bool AllLanesEqual(__m256i V)
{
    const __m256i First = _mm256_permutevar8x32_epi32(V, _mm256_setzero_si256());
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(V, First)) == -1;
}

// Table[H] of eight hashes 0 ... 15 at once, from the table's two halves.
ZORV_WIDE inline __m256 Grad3Pick(const float* Table, __m256i H)
{
    const __m256 Lo = _mm256_permutevar8x32_ps(_mm256_loadu_ps(Table), H);
    const __m256 Hi = _mm256_permutevar8x32_ps(_mm256_loadu_ps(Table + 8), H);
    return _mm256_blendv_ps(Lo, Hi, _mm256_castsi256_ps(_mm256_slli_epi32(H, 28)));
}

// One face of a cell (its corners First ... First + 3) as a line in the offset T, as
// StaysBelow4's faces: its corners' X-Y terms and Z gradients each blended.
ZORV_WIDE inline void FaceLineWide(const __m256* XY, const __m256* GZ, int32 First, __m256 VU, __m256 VV, __m256& OutXY, __m256& OutGZ)
{
    OutXY = Lerp8(VV, Lerp8(VU, XY[First], XY[First + 1]), Lerp8(VU, XY[First + 2], XY[First + 3]));
    OutGZ = Lerp8(VV, Lerp8(VU, GZ[First], GZ[First + 1]), Lerp8(VU, GZ[First + 2], GZ[First + 3]));
}

// A face line at offsets T.
ZORV_WIDE inline __m256 FaceAtWide(__m256 XY, __m256 GZ, __m256 T) { return _mm256_add_ps(XY, _mm256_mul_ps(GZ, T)); }

// LatticeFloor of eight values within the range of the integer floor.
ZORV_WIDE inline __m256 FloorWide(__m256 V)
{
    const __m256 Truncated = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(V));
    return _mm256_sub_ps(Truncated, _mm256_and_ps(_mm256_cmp_ps(V, Truncated, _CMP_LT_OQ), _mm256_set1_ps(1.0f)));
}

// OpenLanes of eight lanes at once: the same lanes, values and floors (each floor as
// LatticeFloor takes it within the moderate range).
ZORV_WIDE int32 OpenLanesWide(const float* X, const float* Y, const float* ZLo, const float* ZHi, float* LaneX, float* LaneY, float* FlLo, float* FlHi,
                              float& OutFirst, float& OutLast)
{
    const __m256 Abs = _mm256_set1_ps(-0.0f);
    const __m256 Moderate = _mm256_set1_ps(1.0e6f);
    const __m256 VX = _mm256_loadu_ps(X), VY = _mm256_loadu_ps(Y), VLo = _mm256_loadu_ps(ZLo), VHi = _mm256_loadu_ps(ZHi);
    const __m256 One = _mm256_set1_ps(1.0f);
    __m256 Ok = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(_mm256_andnot_ps(Abs, VX), Moderate, _CMP_LT_OQ), _mm256_cmp_ps(_mm256_andnot_ps(Abs, VY), Moderate, _CMP_LT_OQ)),
                              _mm256_and_ps(_mm256_cmp_ps(_mm256_andnot_ps(Abs, VLo), Moderate, _CMP_LT_OQ), _mm256_cmp_ps(_mm256_andnot_ps(Abs, VHi), Moderate, _CMP_LT_OQ)));
    Ok = _mm256_and_ps(Ok, _mm256_cmp_ps(VLo, VHi, _CMP_LE_OQ));
    // Lanes that are not moderate are floored too (any value), then left out.
    const __m256 Lo = FloorWide(_mm256_and_ps(Ok, VLo));
    const __m256 Hi = FloorWide(_mm256_and_ps(Ok, VHi));
    Ok = _mm256_andnot_ps(_mm256_cmp_ps(_mm256_sub_ps(Hi, Lo), _mm256_set1_ps(StaysBelowMaxCells), _CMP_GT_OQ), Ok);
    _mm256_storeu_ps(LaneX, _mm256_and_ps(Ok, VX));
    _mm256_storeu_ps(LaneY, _mm256_and_ps(Ok, VY));
    _mm256_storeu_ps(FlLo, _mm256_blendv_ps(One, Lo, Ok));
    _mm256_storeu_ps(FlHi, _mm256_and_ps(Ok, Hi));
    const int32 Open = _mm256_movemask_ps(Ok);
    OutFirst = 0.0f;
    OutLast = -1.0f;
    if (Open != 0)
    {
        const __m256 Big = _mm256_set1_ps(std::numeric_limits<float>::infinity());
        __m256 First = _mm256_blendv_ps(Big, Lo, Ok);
        __m256 Last = _mm256_blendv_ps(_mm256_sub_ps(_mm256_setzero_ps(), Big), Hi, Ok);
        First = _mm256_min_ps(First, _mm256_permute2f128_ps(First, First, 1));
        Last = _mm256_max_ps(Last, _mm256_permute2f128_ps(Last, Last, 1));
        First = _mm256_min_ps(First, _mm256_shuffle_ps(First, First, _MM_SHUFFLE(1, 0, 3, 2)));
        Last = _mm256_max_ps(Last, _mm256_shuffle_ps(Last, Last, _MM_SHUFFLE(1, 0, 3, 2)));
        First = _mm256_min_ps(First, _mm256_shuffle_ps(First, First, _MM_SHUFFLE(2, 3, 0, 1)));
        Last = _mm256_max_ps(Last, _mm256_shuffle_ps(Last, Last, _MM_SHUFFLE(2, 3, 0, 1)));
        OutFirst = _mm256_cvtss_f32(First);
        OutLast = _mm256_cvtss_f32(Last);
    }
    return Open;
}

// StaysBelow4 for eight columns: each lane the same operations, on eight lanes at once. With
// OpenLo and OpenHi, each lane that is not shown to stay below also gets the range of Z outside
// which it is: the span of the pieces of its cells the bound could not settle.
ZORV_WIDE int32 StaysBelowWide(const float* X, const float* Y, const float* ZLo, const float* ZHi, float Limit, float* OpenLo = nullptr,
                               float* OpenHi = nullptr)
{
    const float Below = Limit - StaysBelowMargin;
    alignas(32) float LaneX[8], LaneY[8], FlLo[8], FlHi[8];
    float First, Last;
    int32 Open = OpenLanesWide(X, Y, ZLo, ZHi, LaneX, LaneY, FlLo, FlHi, First, Last);
    const bool bSpans = OpenLo != nullptr && OpenHi != nullptr;
    const __m256 Unbounded = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    const __m256 MinusUnbounded = _mm256_set1_ps(-std::numeric_limits<float>::infinity());
    // Where no lane can be bounded, every lane is open throughout.
    FAxis8 AX, AY;
    if (Open == 0 || !Axis8(LaneX, AX) || !Axis8(LaneY, AY)) // (Axis8 holds for moderate lanes)
    {
        if (bSpans)
        {
            _mm256_storeu_ps(OpenLo, MinusUnbounded);
            _mm256_storeu_ps(OpenHi, Unbounded);
        }
        return 0;
    }
    // The lanes whose cells are still looked at: those not yet refused, or all that can be
    // bounded when their open spans are wanted.
    const int32 Bounded = Open;
    __m256 SpanLo = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    __m256 SpanHi = _mm256_set1_ps(-std::numeric_limits<float>::infinity());
    alignas(32) int32 CellX[8], CellY[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(CellX), AX.Cell);
    _mm256_store_si256(reinterpret_cast<__m256i*>(CellY), AY.Cell);
    int32 Rows[4][8];
    const bool bOneCell = LatticeRows(CellX, CellY, 8, Rows);
    const __m256 CX[4] = {AX.F, AX.F1, AX.F, AX.F1};
    const __m256 CY[4] = {AY.F, AY.F, AY.F1, AY.F1};
    const __m256 VU = AX.Fade;
    const __m256 VV = AY.Fade;
    const __m256 VLo = _mm256_loadu_ps(ZLo);
    const __m256 VHi = _mm256_loadu_ps(ZHi);
    const __m256 VFlLo = _mm256_load_ps(FlLo);
    const __m256 VFlHi = _mm256_load_ps(FlHi);
    const __m256 VBelow = _mm256_set1_ps(Below);
    const __m256 Zero = _mm256_setzero_ps();
    const __m256 One = _mm256_set1_ps(1.0f);
    // The face lines of the last cell worked out (HeldFl): the lower face [0], the upper [1].
    __m256 FaceXY[2], FaceGZ[2];
    float HeldFl = First - 2.0f;
    for (float Fl = First; Fl <= Last; Fl += 1.0f)
    {
        const __m256 VFl = _mm256_set1_ps(Fl);
        const int32 InRange =
            (bSpans ? Bounded : Open) & _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(VFlLo, VFl, _CMP_LE_OQ), _mm256_cmp_ps(VFl, VFlHi, _CMP_LE_OQ)));
        if (InRange == 0)
        {
            continue;
        }
        const int32 Zi = Cell(Fl);
        // The lower face of a cell is the upper one of the cell below (the table repeats, so
        // cell 255's upper corners are cell 0's lower ones): taken over where that is at hand.
        int32 FirstCorner = 0;
        if (Fl == HeldFl + 1.0f)
        {
            FaceXY[0] = FaceXY[1];
            FaceGZ[0] = FaceGZ[1];
            FirstCorner = 4;
        }
        HeldFl = Fl;
        __m256 XY[8], GZ[8];
        for (int32 K = FirstCorner; K < 8; ++K)
        {
            const int32* Row = Rows[K & 3];
            const int32 Up = K >> 2;
            __m256 GX, GY;
            if (bOneCell)
            {
                const int32 H = P(Row[0] + Zi + Up) & 15;
                GX = _mm256_set1_ps(G3.X[H]);
                GY = _mm256_set1_ps(G3.Y[H]);
                GZ[K] = _mm256_set1_ps(G3.Z[H]);
            }
            else
            {
                alignas(32) int32 H[8];
                for (int32 L = 0; L < 8; ++L)
                {
                    H[L] = P(Row[L] + Zi + Up) & 15;
                }
                const __m256i VH = _mm256_load_si256(reinterpret_cast<const __m256i*>(H));
                GX = Grad3Pick(G3.X, VH);
                GY = Grad3Pick(G3.Y, VH);
                GZ[K] = Grad3Pick(G3.Z, VH);
            }
            XY[K] = _mm256_add_ps(_mm256_mul_ps(GX, CX[K & 3]), _mm256_mul_ps(GY, CY[K & 3]));
        }
        if (FirstCorner == 0)
        {
            FaceLineWide(XY, GZ, 0, VU, VV, FaceXY[0], FaceGZ[0]);
        }
        FaceLineWide(XY, GZ, 4, VU, VV, FaceXY[1], FaceGZ[1]);
        const __m256 T0 = _mm256_max_ps(Zero, _mm256_sub_ps(VLo, VFl));
        const __m256 T1 = _mm256_min_ps(One, _mm256_sub_ps(VHi, VFl));
        __m256 FA[5], FB[5], FW[5];
        FA[0] = FaceAtWide(FaceXY[0], FaceGZ[0], T0);
        FA[4] = FaceAtWide(FaceXY[0], FaceGZ[0], T1);
        FB[0] = FaceAtWide(FaceXY[1], FaceGZ[1], _mm256_sub_ps(T0, One));
        FB[4] = FaceAtWide(FaceXY[1], FaceGZ[1], _mm256_sub_ps(T1, One));
        // Settled by the faces at the ends, or by the whole span taken as one piece.
        FW[0] = Fade8(T0);
        FW[4] = Fade8(T1);
        const __m256 FacesBelow = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(FA[0], VBelow, _CMP_LE_OQ), _mm256_cmp_ps(FA[4], VBelow, _CMP_LE_OQ)),
                                                _mm256_and_ps(_mm256_cmp_ps(FB[0], VBelow, _CMP_LE_OQ), _mm256_cmp_ps(FB[4], VBelow, _CMP_LE_OQ)));
        const __m256 SpanBelow = _mm256_cmp_ps(_mm256_max_ps(_mm256_max_ps(Lerp8(FW[0], FA[0], FB[0]), Lerp8(FW[4], FA[0], FB[0])),
                                                             _mm256_max_ps(Lerp8(FW[0], FA[4], FB[4]), Lerp8(FW[4], FA[4], FB[4]))),
                                               VBelow, _CMP_LE_OQ);
        const __m256 Ends = _mm256_or_ps(FacesBelow, SpanBelow);
        const int32 Closer = InRange & ~_mm256_movemask_ps(Ends);
        if (Closer == 0)
        {
            continue;
        }
        const __m256 Step = _mm256_sub_ps(T1, T0);
        const __m256 Pt[5] = {T0, _mm256_add_ps(T0, _mm256_mul_ps(Step, _mm256_set1_ps(0.25f))), _mm256_add_ps(T0, _mm256_mul_ps(Step, _mm256_set1_ps(0.5f))),
                              _mm256_add_ps(T0, _mm256_mul_ps(Step, _mm256_set1_ps(0.75f))), T1};
        for (int32 J = 1; J < 4; ++J)
        {
            FA[J] = FaceAtWide(FaceXY[0], FaceGZ[0], Pt[J]);
            FB[J] = FaceAtWide(FaceXY[1], FaceGZ[1], _mm256_sub_ps(Pt[J], One));
        }
        for (int32 J = 1; J < 4; ++J)
        {
            FW[J] = Fade8(Pt[J]);
        }
        __m256 AllBelow = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
        const __m256 Closing = _mm256_castsi256_ps(_mm256_cmpgt_epi32(
            _mm256_and_si256(_mm256_set1_epi32(Closer), _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)), _mm256_setzero_si256()));
        for (int32 J = 0; J < 4; ++J)
        {
            const __m256 Most = _mm256_max_ps(_mm256_max_ps(Lerp8(FW[J], FA[J], FB[J]), Lerp8(FW[J + 1], FA[J], FB[J])),
                                              _mm256_max_ps(Lerp8(FW[J], FA[J + 1], FB[J + 1]), Lerp8(FW[J + 1], FA[J + 1], FB[J + 1])));
            const __m256 PieceBelow = _mm256_cmp_ps(Most, VBelow, _CMP_LE_OQ);
            AllBelow = _mm256_and_ps(AllBelow, PieceBelow);
            if (bSpans)
            {
                // The piece runs from Fl + Pt[J] to Fl + Pt[J + 1] (the sums rounded: the margin
                // added at the end covers that).
                const __m256 Unsettled = _mm256_andnot_ps(PieceBelow, Closing);
                SpanLo = _mm256_blendv_ps(SpanLo, _mm256_min_ps(SpanLo, _mm256_add_ps(VFl, Pt[J])), Unsettled);
                SpanHi = _mm256_blendv_ps(SpanHi, _mm256_max_ps(SpanHi, _mm256_add_ps(VFl, Pt[J + 1])), Unsettled);
            }
        }
        Open &= ~(Closer & ~_mm256_movemask_ps(AllBelow));
        if (Open == 0 && !bSpans)
        {
            return 0;
        }
    }
    if (bSpans)
    {
        // Widened by far more than the rounding of the sums (half a unit in the last place), so
        // that every Z outside lies in a piece the bound settled; the lanes not bounded, or
        // bounded and still open, are open throughout.
        const __m256 Abs = _mm256_set1_ps(-0.0f);
        const __m256 Slack = _mm256_set1_ps(1.0f / 524288.0f);
        const __m256 Floor = _mm256_set1_ps(1.0e-5f);
        const __m256 Lo = _mm256_sub_ps(SpanLo, _mm256_add_ps(_mm256_mul_ps(_mm256_andnot_ps(Abs, SpanLo), Slack), Floor));
        const __m256 Hi = _mm256_add_ps(SpanHi, _mm256_add_ps(_mm256_mul_ps(_mm256_andnot_ps(Abs, SpanHi), Slack), Floor));
        const __m256 Spanned = _mm256_castsi256_ps(_mm256_cmpgt_epi32(
            _mm256_and_si256(_mm256_set1_epi32(Bounded & ~Open), _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)), _mm256_setzero_si256()));
        _mm256_storeu_ps(OpenLo, _mm256_blendv_ps(MinusUnbounded, Lo, Spanned));
        _mm256_storeu_ps(OpenHi, _mm256_blendv_ps(Unbounded, Hi, Spanned));
    }
    return Open;
}

// The permutation widened to 32-bit entries, for eight lookups at once.
constexpr TPermTable<int32> Perm32;

ZORV_WIDE inline __m256i P8(__m256i I) { return _mm256_i32gather_epi32(Perm32.P, I, 4); }

// The corner gradients of eight lanes each in its own cell, as CornerHashes and Grad3 pick them
// lane by lane.
ZORV_WIDE inline void LaneGradients(__m256i Xi, __m256i Yi, __m256i Zi, __m256* GX, __m256* GY, __m256* GZ)
{
    const __m256i One = _mm256_set1_epi32(1);
    const __m256i A = _mm256_add_epi32(P8(Xi), Yi);
    const __m256i B = _mm256_add_epi32(P8(_mm256_add_epi32(Xi, One)), Yi);
    const __m256i AA = _mm256_add_epi32(P8(A), Zi);
    const __m256i AB = _mm256_add_epi32(P8(_mm256_add_epi32(A, One)), Zi);
    const __m256i BA = _mm256_add_epi32(P8(B), Zi);
    const __m256i BB = _mm256_add_epi32(P8(_mm256_add_epi32(B, One)), Zi);
    const __m256i Rows[4] = {AA, BA, AB, BB};
    const __m256i Fifteen = _mm256_set1_epi32(15);
    for (int32 K = 0; K < 8; ++K)
    {
        const __m256i Row = K < 4 ? Rows[K] : _mm256_add_epi32(Rows[K - 4], One);
        const __m256i H = _mm256_and_si256(P8(Row), Fifteen);
        GX[K] = Grad3Pick(G3.X, H);
        GY[K] = Grad3Pick(G3.Y, H);
        GZ[K] = Grad3Pick(G3.Z, H);
    }
}

// The corner gradients of cell (Xi, Yi, Zi) in every lane, unless they are the ones held already
// (HeldCell, updated).
ZORV_WIDE inline void HoldCellGradients(int32 Xi, int32 Yi, int32 Zi, int32* HeldCell, __m256* GX, __m256* GY, __m256* GZ)
{
    if (Xi == HeldCell[0] && Yi == HeldCell[1] && Zi == HeldCell[2])
    {
        return;
    }
    HeldCell[0] = Xi;
    HeldCell[1] = Yi;
    HeldCell[2] = Zi;
    int32 Corner[8];
    CornerHashes(Xi, Yi, Zi, Corner);
    for (int32 K = 0; K < 8; ++K)
    {
        const int32 H = Corner[K] & 15;
        GX[K] = _mm256_set1_ps(G3.X[H]);
        GY[K] = _mm256_set1_ps(G3.Y[H]);
        GZ[K] = _mm256_set1_ps(G3.Z[H]);
    }
}

// The noise of eight lanes from their corner gradients, offsets into their cells and fades, as
// the single call blends its corners.
ZORV_WIDE inline __m256 Blend8(const __m256* GX, const __m256* GY, const __m256* GZ, __m256 Xf, __m256 Xf1, __m256 U, __m256 Yf, __m256 Yf1, __m256 V, __m256 Zf,
                               __m256 Zf1, __m256 W)
{
    return Lerp8(W,
                 Lerp8(V, Lerp8(U, Grad8(GX[0], GY[0], GZ[0], Xf, Yf, Zf), Grad8(GX[1], GY[1], GZ[1], Xf1, Yf, Zf)), Lerp8(U, Grad8(GX[2], GY[2], GZ[2], Xf, Yf1, Zf), Grad8(GX[3], GY[3], GZ[3], Xf1, Yf1, Zf))),
                 Lerp8(V, Lerp8(U, Grad8(GX[4], GY[4], GZ[4], Xf, Yf, Zf1), Grad8(GX[5], GY[5], GZ[5], Xf1, Yf, Zf1)), Lerp8(U, Grad8(GX[6], GY[6], GZ[6], Xf, Yf1, Zf1), Grad8(GX[7], GY[7], GZ[7], Xf1, Yf1, Zf1))));
}

// PerlinNoise3DMany over the first groups of eight points; returns how many points it did (it
// stops at the first group with a lane outside the range of the integer floor). A group in one
// lattice cell shares that cell's gradients; the others look up each lane's.
ZORV_WIDE int32 PerlinNoise3DManyWide(const float* X, const float* Y, const float* Z, int32 Count, float* Out)
{
    int32 I = 0;
    int32 HeldCell[3] = {-1, -1, -1};
    __m256 GX[8] = {}, GY[8] = {}, GZ[8] = {};
    for (; I + 8 <= Count; I += 8)
    {
        FAxis8 AX, AY, AZ;
        if (!Axis8(X + I, AX) || !Axis8(Y + I, AY) || !Axis8(Z + I, AZ))
        {
            break;
        }
        if (!AllLanesEqual(AX.Cell) || !AllLanesEqual(AY.Cell) || !AllLanesEqual(AZ.Cell))
        {
            HeldCell[0] = -1;
            LaneGradients(AX.Cell, AY.Cell, AZ.Cell, GX, GY, GZ);
        }
        else
        {
            HoldCellGradients(_mm256_cvtsi256_si32(AX.Cell), _mm256_cvtsi256_si32(AY.Cell), _mm256_cvtsi256_si32(AZ.Cell), HeldCell, GX, GY, GZ);
        }
        _mm256_storeu_ps(Out + I, Blend8(GX, GY, GZ, AX.F, AX.F1, AX.Fade, AY.F, AY.F1, AY.Fade, AZ.F, AZ.F1, AZ.Fade));
    }
    return I;
}


// One axis of a grid's lines as Axis8 takes each value: cell, offsets and fade; false where a
// line lies outside the range of the integer floor.
struct FGridLines
{
    static constexpr int32 MaxLines = 64;
    alignas(32) int32 Cell[MaxLines + 8];
    alignas(32) float F[MaxLines + 8];
    alignas(32) float F1[MaxLines + 8];
    alignas(32) float Fade[MaxLines + 8];
};

ZORV_WIDE bool FillGridLines(const float* Line, int32 NumLines, FGridLines& Out)
{
    for (int32 L = 0; L < NumLines; L += 8)
    {
        alignas(32) float Eight[8];
        for (int32 J = 0; J < 8; ++J)
        {
            Eight[J] = Line[std::min(L + J, NumLines - 1)];
        }
        FAxis8 A;
        if (!Axis8(Eight, A))
        {
            return false;
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(Out.Cell + L), A.Cell);
        _mm256_store_ps(Out.F + L, A.F);
        _mm256_store_ps(Out.F1 + L, A.F1);
        _mm256_store_ps(Out.Fade + L, A.Fade);
    }
    return true;
}

// Lines X0 and X0 + 1 as a block's corners take them (X0, X0 + 1 four times over); Y0 and
// Y0 + 1 (Y0, Y0, Y0 + 1, Y0 + 1, twice over); Z0 and Z0 + 1 (Z0 four times, then Z0 + 1).
// A line's two values are read as one 64-bit lane with an unaligned load: the lines are arrays
// of four-byte values, not of doubles.
ZORV_WIDE inline __m128 LinePair(const float* Line) { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i_u*>(Line))); }
ZORV_WIDE inline __m256 BlockX(const float* Line) { return _mm256_castpd_ps(_mm256_broadcastsd_pd(_mm_castps_pd(LinePair(Line)))); }
ZORV_WIDE inline __m256 BlockY(const float* Line)
{
    const __m128 Pair = LinePair(Line);
    const __m128 Doubled = _mm_unpacklo_ps(Pair, Pair);
    return _mm256_set_m128(Doubled, Doubled);
}
ZORV_WIDE inline __m256 BlockZ(const float* Line) { return _mm256_set_m128(_mm_set1_ps(Line[1]), _mm_set1_ps(Line[0])); }
ZORV_WIDE inline __m256i BlockX(const int32* Line) { return _mm256_castps_si256(BlockX(reinterpret_cast<const float*>(Line))); }
ZORV_WIDE inline __m256i BlockY(const int32* Line) { return _mm256_castps_si256(BlockY(reinterpret_cast<const float*>(Line))); }
ZORV_WIDE inline __m256i BlockZ(const int32* Line) { return _mm256_castps_si256(BlockZ(reinterpret_cast<const float*>(Line))); }

// The corner hashes of the cells met lately, in the single call's order (CornerHashes), each
// cell in its own slot of a 4 x 4 x 4 block of cells (by the low two bits of each coordinate):
// a block across cells finds its few cells there again and again, the cells round it not far off.
struct FCellHashes
{
    static constexpr int32 NumSlots = 64;
    // Cell Xi | Yi << 8 | Zi << 16 of each slot (cells lie in 0 ... 255), -1 for none yet.
    int32 Key[NumSlots];
    alignas(32) int32 Hash[NumSlots][8];

    FCellHashes() { std::fill(Key, Key + NumSlots, -1); }

    const int32* Of(int32 Xi, int32 Yi, int32 Zi)
    {
        const int32 Cell = Xi | (Yi << 8) | (Zi << 16);
        const int32 Slot = (Xi & 3) | ((Yi & 3) << 2) | ((Zi & 3) << 4);
        if (Key[Slot] != Cell)
        {
            Key[Slot] = Cell;
            CornerHashes(Xi, Yi, Zi, Hash[Slot]);
        }
        return Hash[Slot];
    }
};

// Rows[I] lane J into Rows[J] lane I, for eight rows of eight.
ZORV_WIDE inline void Transpose8(__m256* Rows)
{
    __m256 T[8], U[8];
    for (int32 I = 0; I < 8; I += 2)
    {
        T[I] = _mm256_unpacklo_ps(Rows[I], Rows[I + 1]);
        T[I + 1] = _mm256_unpackhi_ps(Rows[I], Rows[I + 1]);
    }
    for (int32 I = 0; I < 8; I += 4)
    {
        U[I] = _mm256_shuffle_ps(T[I], T[I + 2], _MM_SHUFFLE(1, 0, 1, 0));
        U[I + 1] = _mm256_shuffle_ps(T[I], T[I + 2], _MM_SHUFFLE(3, 2, 3, 2));
        U[I + 2] = _mm256_shuffle_ps(T[I + 1], T[I + 3], _MM_SHUFFLE(1, 0, 1, 0));
        U[I + 3] = _mm256_shuffle_ps(T[I + 1], T[I + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (int32 I = 0; I < 4; ++I)
    {
        Rows[I] = _mm256_permute2f128_ps(U[I], U[I + 4], 0x20);
        Rows[I + 4] = _mm256_permute2f128_ps(U[I], U[I + 4], 0x31);
    }
}

// LaneGradients of a block's eight corners, corner L in cell (CX[L & 1], CY[(L >> 1) & 1],
// CZ[L >> 2]), from its cells' corner hashes: each lane's eight hashes are its cell's row, and
// the rows turned into one vector per corner are the lanes' hashes of that corner.
ZORV_WIDE inline void BlockGradients(FCellHashes& Cells, const int32* CX, const int32* CY, const int32* CZ, __m256* GX, __m256* GY, __m256* GZ)
{
    __m256 Rows[8];
    for (int32 L = 0; L < 8; ++L)
    {
        Rows[L] = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(Cells.Of(CX[L & 1], CY[(L >> 1) & 1], CZ[L >> 2]))));
    }
    Transpose8(Rows);
    const __m256i Fifteen = _mm256_set1_epi32(15);
    for (int32 K = 0; K < 8; ++K)
    {
        const __m256i H = _mm256_and_si256(_mm256_castps_si256(Rows[K]), Fifteen);
        GX[K] = Grad3Pick(G3.X, H);
        GY[K] = Grad3Pick(G3.Y, H);
        GZ[K] = Grad3Pick(G3.Z, H);
    }
}

// PerlinNoise3DOnBlocks from the lines' axes, eight corners at a time as PerlinNoise3DManyWide
// takes eight points.
ZORV_WIDE void PerlinNoise3DOnBlocksWide(const FGridLines& AX, const FGridLines& AY, const FGridLines& AZ, const int32* X, const int32* Y, const int32* Z,
                                         int32 NumBlocks, float* Out)
{
    // The gradients of the last block in one cell, and apart from them those of the last block
    // across cells (by the cells of its lower and upper lines): the blocks along a cell's face
    // one after the other have the same corners in the same lanes. Other blocks across cells
    // take their cells' corner hashes from those kept.
    int32 HeldCell[3] = {-1, -1, -1};
    __m256 GX[8] = {}, GY[8] = {}, GZ[8] = {};
    int32 HeldAcross[6] = {-1, -1, -1, -1, -1, -1};
    __m256 AcrossX[8], AcrossY[8], AcrossZ[8];
    FCellHashes Kept;
    for (int32 B = 0; B < NumBlocks; ++B)
    {
        const int32 X0 = X[B], Y0 = Y[B], Z0 = Z[B];
        const int32 Xi = AX.Cell[X0], Yi = AY.Cell[Y0], Zi = AZ.Cell[Z0];
        const int32 Cells[6] = {Xi, AX.Cell[X0 + 1], Yi, AY.Cell[Y0 + 1], Zi, AZ.Cell[Z0 + 1]};
        const __m256* Gradients[3] = {GX, GY, GZ};
        if (Cells[1] != Xi || Cells[3] != Yi || Cells[5] != Zi)
        {
            if (std::memcmp(Cells, HeldAcross, sizeof(Cells)) != 0)
            {
                std::memcpy(HeldAcross, Cells, sizeof(Cells));
                BlockGradients(Kept, Cells, Cells + 2, Cells + 4, AcrossX, AcrossY, AcrossZ);
            }
            Gradients[0] = AcrossX;
            Gradients[1] = AcrossY;
            Gradients[2] = AcrossZ;
        }
        else
        {
            HoldCellGradients(Xi, Yi, Zi, HeldCell, GX, GY, GZ);
        }
        _mm256_storeu_ps(Out + 8 * B, Blend8(Gradients[0], Gradients[1], Gradients[2], BlockX(AX.F + X0), BlockX(AX.F1 + X0), BlockX(AX.Fade + X0),
                                             BlockY(AY.F + Y0), BlockY(AY.F1 + Y0), BlockY(AY.Fade + Y0), BlockZ(AZ.F + Z0), BlockZ(AZ.F1 + Z0),
                                             BlockZ(AZ.Fade + Z0)));
    }
}
ZORV_WIDE inline __m256 CornerTerm(__m256 XY, __m256 GZ, __m256 T) { return _mm256_add_ps(XY, _mm256_mul_ps(GZ, T)); }

// NoiseAlongColumns::Above of eight columns, each lane one column through the same operations as
// PerlinNoise3DAlongZ's: its X-Y lattice once, its corners again whenever a lane's sample moves
// to another Z cell. False (nothing written) where a column or a sample lies outside the range of
// the integer floor.
ZORV_WIDE bool AboveAlongColumnsWide(const float* X, const float* Y, const float* Z, const int32* Count, float Threshold, uint32* OutAbove)
{
    using namespace NoiseAlongColumns;
    int32 Most = 0;
    for (int32 C = 0; C < MaxColumns; ++C)
    {
        Most = std::max(Most, Count[C]);
    }
    const __m256 Limit = _mm256_set1_ps(1.0e9f);
    const __m256 Abs = _mm256_set1_ps(-0.0f);
    for (int32 J = 0; J < Most; ++J)
    {
        if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_andnot_ps(Abs, _mm256_loadu_ps(Z + MaxColumns * J)), Limit, _CMP_LT_OQ)) != 0xFF)
        {
            return false;
        }
    }
    FAxis8 AX, AY;
    if (!Axis8(X, AX) || !Axis8(Y, AY))
    {
        return false;
    }
    alignas(32) int32 CellX[8], CellY[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(CellX), AX.Cell);
    _mm256_store_si256(reinterpret_cast<__m256i*>(CellY), AY.Cell);
    alignas(32) int32 Rows[4][8];
    LatticeRows(CellX, CellY, 8, Rows);
    const __m256i RowLanes[4] = {_mm256_load_si256(reinterpret_cast<const __m256i*>(Rows[0])), _mm256_load_si256(reinterpret_cast<const __m256i*>(Rows[1])),
                                 _mm256_load_si256(reinterpret_cast<const __m256i*>(Rows[2])), _mm256_load_si256(reinterpret_cast<const __m256i*>(Rows[3]))};
    const __m256 CX[4] = {AX.F, AX.F1, AX.F, AX.F1};
    const __m256 CY[4] = {AY.F, AY.F, AY.F1, AY.F1};
    const __m256 U = AX.Fade;
    const __m256 V = AY.Fade;
    const __m256 One = _mm256_set1_ps(1.0f);
    const __m256 Half = _mm256_set1_ps(0.5f);
    const __m256 VThreshold = _mm256_set1_ps(Threshold);
    const __m256i Counts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Count));
    const __m256i Fifteen = _mm256_set1_epi32(15);
    __m256 XY[8] = {}, GZ[8] = {};
    // The cells whose corners XY and GZ hold (none before the first sample).
    __m256i HeldCell = _mm256_set1_epi32(-1);
    bool bHeld = false;
    __m256i Passed = _mm256_setzero_si256();
    for (int32 J = 0; J < Most; ++J)
    {
        const __m256 Zs = _mm256_loadu_ps(Z + MaxColumns * J);
        const __m256 Truncated = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(Zs));
        const __m256 Floor = _mm256_sub_ps(Truncated, _mm256_and_ps(_mm256_cmp_ps(Zs, Truncated, _CMP_LT_OQ), One));
        const __m256i Cells = _mm256_and_si256(_mm256_cvttps_epi32(Floor), _mm256_set1_epi32(255));
        const __m256i Same = _mm256_cmpeq_epi32(Cells, HeldCell);
        if (_mm256_movemask_epi8(Same) != -1)
        {
            // Lanes that moved one cell up take their lower corners from the upper ones held
            // (the table repeats, so cell 255's upper corners are cell 0's lower ones); the
            // others look theirs up.
            const __m256i NextUp = bHeld ? _mm256_cmpeq_epi32(Cells, _mm256_and_si256(_mm256_add_epi32(HeldCell, _mm256_set1_epi32(1)), _mm256_set1_epi32(255)))
                                         : _mm256_setzero_si256();
            const __m256i Kept = _mm256_or_si256(Same, NextUp);
            const bool bLookUpLower = _mm256_movemask_epi8(Kept) != -1;
            const __m256 FromUpper = _mm256_castsi256_ps(NextUp);
            for (int32 K = 0; K < 4; ++K)
            {
                XY[K] = _mm256_blendv_ps(XY[K], XY[K + 4], FromUpper);
                GZ[K] = _mm256_blendv_ps(GZ[K], GZ[K + 4], FromUpper);
            }
            for (int32 K = bLookUpLower ? 0 : 4; K < 8; ++K)
            {
                const __m256i Row = _mm256_add_epi32(RowLanes[K & 3], K < 4 ? Cells : _mm256_add_epi32(Cells, _mm256_set1_epi32(1)));
                const __m256i H = _mm256_and_si256(P8(Row), Fifteen);
                const __m256 NewXY = _mm256_add_ps(_mm256_mul_ps(Grad3Pick(G3.X, H), CX[K & 3]), _mm256_mul_ps(Grad3Pick(G3.Y, H), CY[K & 3]));
                const __m256 NewGZ = Grad3Pick(G3.Z, H);
                // Lanes still in their cell keep what they hold.
                const __m256 Keep = _mm256_castsi256_ps(K < 4 ? Kept : Same);
                XY[K] = _mm256_blendv_ps(NewXY, XY[K], Keep);
                GZ[K] = _mm256_blendv_ps(NewGZ, GZ[K], Keep);
            }
            HeldCell = Cells;
            bHeld = true;
        }
        const __m256 Zf = _mm256_sub_ps(Zs, Floor);
        const __m256 Zf1 = _mm256_sub_ps(Zf, One);
        const __m256 W = Fade8(Zf);
        const __m256 Lower = Lerp8(V, Lerp8(U, CornerTerm(XY[0], GZ[0], Zf), CornerTerm(XY[1], GZ[1], Zf)),
                                   Lerp8(U, CornerTerm(XY[2], GZ[2], Zf), CornerTerm(XY[3], GZ[3], Zf)));
        const __m256 Upper = Lerp8(V, Lerp8(U, CornerTerm(XY[4], GZ[4], Zf1), CornerTerm(XY[5], GZ[5], Zf1)),
                                   Lerp8(U, CornerTerm(XY[6], GZ[6], Zf1), CornerTerm(XY[7], GZ[7], Zf1)));
        const __m256 Level = _mm256_mul_ps(_mm256_add_ps(Lerp8(W, Lower, Upper), One), Half);
        const __m256i Tested = _mm256_cmpgt_epi32(Counts, _mm256_set1_epi32(J));
        const __m256i Above = _mm256_and_si256(Tested, _mm256_castps_si256(_mm256_cmp_ps(Level, VThreshold, _CMP_GT_OQ)));
        Passed = _mm256_or_si256(Passed, _mm256_and_si256(Above, _mm256_set1_epi32(static_cast<int32>(1u << J))));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(OutAbove), Passed);
    return true;
}
#undef ZORV_WIDE

bool HasWideNoise()
{
    static const bool bWide = __builtin_cpu_supports("avx2");
    return bWide;
}
} // namespace
#endif

namespace
{
// Four points at a time.
void PerlinNoise2DManyNarrow(const float* X, const float* Y, int32 Count, float* Out)
{
    int32 I = 0;
#if defined(__SSE2__)
    for (; I + 4 <= Count; I += 4)
    {
        FAxis4 AX, AY;
        if (!Axis4(X + I, AX) || !Axis4(Y + I, AY))
        {
            for (int32 L = 0; L < 4; ++L)
            {
                Out[I + L] = FMath::PerlinNoise2D(X[I + L], Y[I + L]);
            }
            continue;
        }
        const int32* Xi = AX.Cell;
        const int32* Yi = AY.Cell;
        const __m128 Xf = AX.F, Xf1 = AX.F1, U = AX.Fade;
        const __m128 Yf = AY.F, Yf1 = AY.F1, V = AY.Fade;
        const bool bOneCell = Xi[0] == Xi[1] && Xi[0] == Xi[2] && Xi[0] == Xi[3] && Yi[0] == Yi[1] && Yi[0] == Yi[2] && Yi[0] == Yi[3];
        int32 HA[4], HB[4], HA1[4], HB1[4];
        for (int32 L = 0; L < (bOneCell ? 1 : 4); ++L)
        {
            const int32 A = P(Xi[L]) + Yi[L];
            const int32 B = P(Xi[L] + 1) + Yi[L];
            HA[L] = P(A);
            HB[L] = P(B);
            HA1[L] = P(A + 1);
            HB1[L] = P(B + 1);
        }
        const __m128 R = Lerp4(V, Lerp4(U, Grad2x4(HA, bOneCell, Xf, Yf), Grad2x4(HB, bOneCell, Xf1, Yf)),
                               Lerp4(U, Grad2x4(HA1, bOneCell, Xf, Yf1), Grad2x4(HB1, bOneCell, Xf1, Yf1)));
        _mm_storeu_ps(Out + I, R);
    }
#endif
    for (; I < Count; ++I)
    {
        Out[I] = FMath::PerlinNoise2D(X[I], Y[I]);
    }
}

#if defined(ZORV_NOISE_WIDE)
#define ZORV_WIDE __attribute__((target("avx2")))
// Grad2 of eight lanes that share one hash, as Grad2x4 picks it.
ZORV_WIDE inline __m256 Grad2x8(int32 Hash, __m256 X, __m256 Y)
{
    const int32 H = Hash & 7;
    const __m256 UseX = _mm256_castsi256_ps(_mm256_set1_epi32(G2.UseX[H]));
    const __m256 UseY = _mm256_castsi256_ps(_mm256_set1_epi32(G2.UseY[H]));
    const __m256 TX = _mm256_mul_ps(_mm256_set1_ps(G2.SX[H]), X);
    const __m256 TY = _mm256_mul_ps(_mm256_set1_ps(G2.SY[H]), Y);
    const __m256 Both = _mm256_and_ps(UseX, UseY);
    const __m256 Sum = _mm256_add_ps(TX, TY);
    const __m256 Single = _mm256_or_ps(_mm256_andnot_ps(UseY, TX), _mm256_andnot_ps(UseX, TY));
    return _mm256_or_ps(_mm256_and_ps(Both, Sum), _mm256_andnot_ps(Both, Single));
}

// PerlinNoise2DMany over the first groups of eight points that each lie in one lattice cell;
// returns how many points it did.
ZORV_WIDE int32 PerlinNoise2DManyWide(const float* X, const float* Y, int32 Count, float* Out)
{
    int32 I = 0;
    for (; I + 8 <= Count; I += 8)
    {
        FAxis8 AX, AY;
        if (!Axis8(X + I, AX) || !Axis8(Y + I, AY) || !AllLanesEqual(AX.Cell) || !AllLanesEqual(AY.Cell))
        {
            break;
        }
        const int32 Xi = _mm256_cvtsi256_si32(AX.Cell);
        const int32 Yi = _mm256_cvtsi256_si32(AY.Cell);
        const int32 A = P(Xi) + Yi;
        const int32 B = P(Xi + 1) + Yi;
        const __m256 Xf = AX.F, Xf1 = AX.F1, U = AX.Fade;
        const __m256 Yf = AY.F, Yf1 = AY.F1, V = AY.Fade;
        const __m256 R = Lerp8(V, Lerp8(U, Grad2x8(P(A), Xf, Yf), Grad2x8(P(B), Xf1, Yf)), Lerp8(U, Grad2x8(P(A + 1), Xf, Yf1), Grad2x8(P(B + 1), Xf1, Yf1)));
        _mm256_storeu_ps(Out + I, R);
    }
    return I;
}
#undef ZORV_WIDE
#endif
} // namespace

uint32 FMath::PerlinNoise3DAlongZStaysAtOrBelowMany(const float* X, const float* Y, const float* ZLo, const float* ZHi, int32 Count, float Limit,
                                                    float* OutOpenLo, float* OutOpenHi)
{
    Count = std::min(Count, 32);
    uint32 Mask = 0;
    int32 I = 0;
    const bool bSpans = OutOpenLo != nullptr && OutOpenHi != nullptr;
#if defined(ZORV_NOISE_WIDE)
    if (HasWideNoise())
    {
        for (; I + 8 <= Count; I += 8)
        {
            Mask |= static_cast<uint32>(StaysBelowWide(X + I, Y + I, ZLo + I, ZHi + I, Limit, bSpans ? OutOpenLo + I : nullptr,
                                                       bSpans ? OutOpenHi + I : nullptr))
                    << I;
        }
    }
#endif
    if (bSpans)
    {
        // The columns the narrower bounds take are open throughout where they fail.
        for (int32 J = I; J < Count; ++J)
        {
            OutOpenLo[J] = -std::numeric_limits<float>::infinity();
            OutOpenHi[J] = std::numeric_limits<float>::infinity();
        }
    }
    for (; I + 4 <= Count; I += 4)
    {
        Mask |= static_cast<uint32>(StaysBelow4(X + I, Y + I, ZLo + I, ZHi + I, Limit)) << I;
    }
    if (I < Count)
    {
        // The last few, the last of them repeated in the spare lanes (which share its cells).
        float PX[4], PY[4], PLo[4], PHi[4];
        for (int32 L = 0; L < 4; ++L)
        {
            const int32 J = std::min(I + L, Count - 1);
            PX[L] = X[J];
            PY[L] = Y[J];
            PLo[L] = ZLo[J];
            PHi[L] = ZHi[J];
        }
        Mask |= (static_cast<uint32>(StaysBelow4(PX, PY, PLo, PHi, Limit)) & ((1u << (Count - I)) - 1u)) << I;
    }
    return Mask;
}

void FMath::PerlinNoise2DMany(const float* X, const float* Y, int32 Count, float* Out)
{
    int32 Done = 0;
#if defined(ZORV_NOISE_WIDE)
    if (HasWideNoise())
    {
        while (Done + 8 <= Count)
        {
            Done += PerlinNoise2DManyWide(X + Done, Y + Done, Count - Done, Out + Done);
            if (Done + 8 > Count)
            {
                break;
            }
            PerlinNoise2DManyNarrow(X + Done, Y + Done, 8, Out + Done);
            Done += 8;
        }
    }
#endif
    PerlinNoise2DManyNarrow(X + Done, Y + Done, Count - Done, Out + Done);
}

void FMath::PerlinNoise3DMany(const float* X, const float* Y, const float* Z, int32 Count, float* Out)
{
    int32 Done = 0;
#if defined(ZORV_NOISE_WIDE)
    // Groups of eight go eight at a time; a group with a lane outside the integer floor's
    // range, and the last few, four at a time.
    if (HasWideNoise())
    {
        while (Done + 8 <= Count)
        {
            const int32 Wide = PerlinNoise3DManyWide(X + Done, Y + Done, Z + Done, Count - Done, Out + Done);
            Done += Wide;
            if (Done + 8 > Count)
            {
                break;
            }
            PerlinNoise3DManyNarrow(X + Done, Y + Done, Z + Done, 8, Out + Done);
            Done += 8;
        }
    }
#endif
    PerlinNoise3DManyNarrow(X + Done, Y + Done, Z + Done, Count - Done, Out + Done);
}


void NoiseOnBlocks::PerlinNoise3D(const float* LineX, const float* LineY, const float* LineZ, int32 NumLines, const int32* X, const int32* Y, const int32* Z,
                                  int32 NumBlocks, float* Out)
{
    if (NumBlocks <= 0)
    {
        return;
    }
#if defined(ZORV_NOISE_WIDE)
    if (HasWideNoise() && NumLines <= FGridLines::MaxLines)
    {
        FGridLines AX, AY, AZ;
        if (FillGridLines(LineX, NumLines, AX) && FillGridLines(LineY, NumLines, AY) && FillGridLines(LineZ, NumLines, AZ))
        {
            PerlinNoise3DOnBlocksWide(AX, AY, AZ, X, Y, Z, NumBlocks, Out);
            return;
        }
    }
#endif
    for (int32 B = 0; B < NumBlocks; ++B)
    {
        for (int32 K = 0; K < 8; ++K)
        {
            Out[8 * B + K] = FMath::PerlinNoise3D(LineX[X[B] + (K & 1)], LineY[Y[B] + ((K >> 1) & 1)], LineZ[Z[B] + (K >> 2)]);
        }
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

void NoiseAlongColumns::Above(const float* X, const float* Y, const float* Z, const int32* Count, int32 NumColumns, float Threshold, uint32* OutAbove)
{
    NumColumns = std::min(NumColumns, MaxColumns);
#if defined(ZORV_NOISE_WIDE)
    if (HasWideNoise())
    {
        // Unused lanes take the first column with no samples.
        float LaneX[MaxColumns], LaneY[MaxColumns];
        int32 LaneCount[MaxColumns];
        for (int32 C = 0; C < MaxColumns; ++C)
        {
            LaneX[C] = C < NumColumns ? X[C] : X[0];
            LaneY[C] = C < NumColumns ? Y[C] : Y[0];
            LaneCount[C] = C < NumColumns ? std::min(std::max(Count[C], 0), MaxSamples) : 0;
        }
        uint32 Lanes[MaxColumns];
        if (NumColumns > 0 && AboveAlongColumnsWide(LaneX, LaneY, Z, LaneCount, Threshold, Lanes))
        {
            std::copy(Lanes, Lanes + NumColumns, OutAbove);
            return;
        }
    }
#endif
    for (int32 C = 0; C < NumColumns; ++C)
    {
        const int32 Num = std::min(std::max(Count[C], 0), MaxSamples);
        float Column[MaxSamples], Noise[MaxSamples];
        for (int32 J = 0; J < Num; ++J)
        {
            Column[J] = Z[MaxColumns * J + C];
        }
        FMath::PerlinNoise3DAlongZ(X[C], Y[C], Column, Num, Noise);
        uint32 Above = 0;
        for (int32 J = 0; J < Num; ++J)
        {
            Above |= (Noise[J] + 1.0f) * 0.5f > Threshold ? 1u << J : 0u;
        }
        OutAbove[C] = Above;
    }
}
