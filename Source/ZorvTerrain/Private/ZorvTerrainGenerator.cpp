#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Core/Math/NoiseAlongColumns.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/HashCombine.h"
#include "ZorvTerrain/Private/ZorvChamberFinish.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

float ZorvTerrain::SoftPlus(float V)
{
    // Most of the shifts a chamber keep or a rise limit softens lie far enough past its end that
    // the soft maximum is the shift itself to the last bit.
    if (V > SoftPlusIsVAboveF)
    {
        return V;
    }
    if (V < -20.0f)
    {
        return 0.0f;
    }
    return std::log(1.0f + std::exp(V));
}

namespace
{
using ZorvTerrain::SoftPlus;

float Smooth01(float T) { return T * T * (3.0f - 2.0f * T); }

// A folded bottom's shift held below its stratum's rise limit: a soft maximum, in single
// precision.
double LimitRise(const FZorvStratumShape& S, double Shift) { return SoftPlus(static_cast<float>(Shift + S.MaxRiseM)) - S.MaxRiseM; }

// For each mask of four lanes, the lanes it sets in order (0 in the spare slots) and how many.
struct FTakenLanes
{
    struct FQuad
    {
        int32 Lane[4];
        int32 Count;
    };
    FQuad Of[16];
    constexpr FTakenLanes() : Of()
    {
        for (int32 Mask = 0; Mask < 16; ++Mask)
        {
            int32 Count = 0;
            for (int32 Lane = 0; Lane < 4; ++Lane)
            {
                Of[Mask].Lane[Lane] = 0;
            }
            for (int32 Lane = 0; Lane < 4; ++Lane)
            {
                if ((Mask >> Lane) & 1)
                {
                    Of[Mask].Lane[Count++] = Lane;
                }
            }
            Of[Mask].Count = Count;
        }
    }
};
constexpr FTakenLanes TakenLanes;

float DegToRadF(float Deg) { return Deg * (UE_PI / 180.0f); }

// Where a chamber keep draws a folded bottom's shift: nowhere on the chamber's own band (side
// 0), a soft minimum above it (side 1, the bottom stays clear of its top) or a soft maximum
// below it (side 2, clear of its floor).
double KeepTarget(const FZorvChamberKeep& Keep, double Shift)
{
    if (Keep.Side == 1)
    {
        return Keep.OffsetM - SoftPlus(static_cast<float>(Keep.OffsetM - Shift));
    }
    if (Keep.Side == 2)
    {
        return Keep.OffsetM + SoftPlus(static_cast<float>(Shift - Keep.OffsetM));
    }
    return 0.0;
}

FVector DrawNoiseOffset(int32 Seed)
{
    FRandomStream S(Seed);
    const float F1 = S.GetFraction();
    const float F2 = S.GetFraction();
    const float F3 = S.GetFraction();
    return FVector(-10000.0 + 20000.0 * static_cast<double>(F3), -10000.0 + 20000.0 * static_cast<double>(F2),
                   -10000.0 + 20000.0 * static_cast<double>(F1));
}

// Distance from a point to an axis-aligned box in the plane, 0 inside.
double DistanceToBox2D(double X, double Y, const FBox2D& Box)
{
    const double DX = std::max({Box.Min.X - X, 0.0, X - Box.Max.X});
    const double DY = std::max({Box.Min.Y - Y, 0.0, Y - Box.Max.Y});
    return std::sqrt(DX * DX + DY * DY);
}

// One layer of 1024 densities from the columns' surface heights: clamp(floor(32 x (H - 25z)
// x 0.04 + 0.5), -127, 127). floor() is spelled as truncation corrected downward, which is
// exact for these magnitudes; the vector form does the same IEEE operations in the same order.
void DensityLayer(const float* Heights, float Z25, int8* __restrict Density)
{
    constexpr int32 Count = FZorvVoxelChunk::Size * FZorvVoxelChunk::Size;
#if defined(__SSE2__)
    const __m128 VZ = _mm_set1_ps(Z25);
    const __m128 VScale = _mm_set1_ps(0.04f);
    const __m128 VUnits = _mm_set1_ps(32.0f);
    const __m128 VHalf = _mm_set1_ps(0.5f);
    const __m128 VLo = _mm_set1_ps(-200.0f);
    const __m128 VHi = _mm_set1_ps(200.0f);
    auto Quad = [&](const float* H) {
        __m128 V = _mm_add_ps(_mm_mul_ps(VUnits, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(H), VZ), VScale)), VHalf);
        V = _mm_min_ps(_mm_max_ps(V, VLo), VHi);
        const __m128i T = _mm_cvttps_epi32(V);
        return _mm_add_epi32(T, _mm_castps_si128(_mm_cmplt_ps(V, _mm_cvtepi32_ps(T))));
    };
    const __m128i Lo16 = _mm_set1_epi16(-127);
    const __m128i Hi16 = _mm_set1_epi16(127);
    for (int32 I = 0; I < Count; I += 16)
    {
        __m128i A = _mm_packs_epi32(Quad(Heights + I), Quad(Heights + I + 4));
        __m128i B = _mm_packs_epi32(Quad(Heights + I + 8), Quad(Heights + I + 12));
        A = _mm_min_epi16(_mm_max_epi16(A, Lo16), Hi16);
        B = _mm_min_epi16(_mm_max_epi16(B, Lo16), Hi16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Density + I), _mm_packs_epi16(A, B));
    }
#else
    for (int32 I = 0; I < Count; ++I)
    {
        const float V = 32.0f * ((Heights[I] - Z25) * 0.04f) + 0.5f;
        const float Clamped = std::min(std::max(V, -200.0f), 200.0f);
        int32 D = static_cast<int32>(Clamped);
        D -= (Clamped < static_cast<float>(D)) ? 1 : 0;
        Density[I] = static_cast<int8>(std::min(std::max(D, -127), 127));
    }
#endif
}

// One layer of materials for ground without layers: air (0) at density -64 or less, else Solid.
void MaterialLayer(const int8* Density, const uint8* Solid, uint8* __restrict Material)
{
    constexpr int32 Count = FZorvVoxelChunk::Size * FZorvVoxelChunk::Size;
#if defined(__SSE2__)
    const __m128i Limit = _mm_set1_epi8(-64);
    for (int32 I = 0; I < Count; I += 16)
    {
        const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Density + I));
        const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Solid + I));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Material + I), _mm_and_si128(_mm_cmpgt_epi8(D, Limit), S));
    }
#else
    for (int32 I = 0; I < Count; ++I)
    {
        Material[I] = Density[I] <= -64 ? 0 : Solid[I];
    }
#endif
}

// Counts, per column of a layer, the voxels that are not air (density above -64).
void CountGround(const int8* Density, uint8* __restrict Count)
{
    constexpr int32 Num = FZorvVoxelChunk::Size * FZorvVoxelChunk::Size;
#if defined(__SSE2__)
    const __m128i Limit = _mm_set1_epi8(-64);
    for (int32 I = 0; I < Num; I += 16)
    {
        const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Density + I));
        __m128i* C = reinterpret_cast<__m128i*>(Count + I);
        _mm_storeu_si128(C, _mm_sub_epi8(_mm_loadu_si128(C), _mm_cmpgt_epi8(D, Limit)));
    }
#else
    for (int32 I = 0; I < Num; ++I)
    {
        Count[I] += Density[I] > -64 ? 1 : 0;
    }
#endif
}

// A chunk's materials from column-major order (column C's voxels at ColumnMajor[C x 32 + Z])
// into the chunk's (Material[Z x 1024 + C]), sixteen by sixteen bytes at a time.
void ColumnsToLayers(const uint8* ColumnMajor, uint8* __restrict Material)
{
    constexpr int32 N = FZorvVoxelChunk::Size;
#if defined(__SSE2__)
    for (int32 C0 = 0; C0 < N * N; C0 += 16)
    {
        for (int32 Z0 = 0; Z0 < N; Z0 += 16)
        {
            __m128i Rows[16];
#pragma GCC unroll 16
            for (int32 I = 0; I < 16; ++I)
            {
                Rows[I] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ColumnMajor + (C0 + I) * N + Z0));
            }
            // Four rounds of interleaving row I with row I + 8 turn the block over.
#pragma GCC unroll 4
            for (int32 Round = 0; Round < 4; ++Round)
            {
                __m128i Next[16];
#pragma GCC unroll 8
                for (int32 I = 0; I < 8; ++I)
                {
                    Next[2 * I] = _mm_unpacklo_epi8(Rows[I], Rows[I + 8]);
                    Next[2 * I + 1] = _mm_unpackhi_epi8(Rows[I], Rows[I + 8]);
                }
#pragma GCC unroll 16
                for (int32 I = 0; I < 16; ++I)
                {
                    Rows[I] = Next[I];
                }
            }
#pragma GCC unroll 16
            for (int32 I = 0; I < 16; ++I)
            {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(Material + (Z0 + I) * N * N + C0), Rows[I]);
            }
        }
    }
#else
    for (int32 Z = 0; Z < N; ++Z)
    {
        for (int32 C = 0; C < N * N; ++C)
        {
            Material[Z * N * N + C] = ColumnMajor[C * N + Z];
        }
    }
#endif
}

// A column's stratum bottom through its cache; inlined into the per-voxel lookups, with the
// bottom itself worked out at most once per column.
inline float CachedBottomM(const FZorvTerrainGenerator& Generator, FZorvColumnCache& Cache, int32 StratumIndex)
{
    if (StratumIndex > 31)
    {
        return Generator.GetFoldedStratumBottomM(Cache.XCm, Cache.YCm, StratumIndex);
    }
    const uint32 Bit = 1u << StratumIndex;
    if ((Cache.ValidMask & Bit) == 0)
    {
        Cache.BottomM[StratumIndex] = Generator.GetFoldedStratumBottomM(Cache.XCm, Cache.YCm, StratumIndex);
        Cache.ValidMask |= Bit;
    }
    return Cache.BottomM[StratumIndex];
}

[[gnu::always_inline]] inline int32 FindStratumIn(const FZorvTerrainGenerator& Generator, FZorvColumnCache& Cache, float DepthM,
                                                  float& OutUnfoldedDepthM)
{
    const FZorvStratumShape* Shapes = Generator.StrataShapes.data();
    const int32 N = static_cast<int32>(Generator.StrataShapes.size());
    const float D = DepthM;
    int32 K = 0;
    while (K < N)
    {
        const FZorvStratumShape& S = Shapes[K];
        const bool bPast = D >= S.BaseM - S.MaxDevM && (D >= S.BaseM + S.MaxDevM || D >= CachedBottomM(Generator, Cache, K));
        if (!bPast)
        {
            break;
        }
        ++K;
    }
    float A = 0.0f;
    float B = 0.0f;
    if (K >= 1)
    {
        A = Shapes[K - 1].BaseM;
        B = std::min(CachedBottomM(Generator, Cache, K - 1), D);
    }
    if (K < N)
    {
        const float Bottom = CachedBottomM(Generator, Cache, K);
        const float T = FMath::Clamp((D - B) / std::max(std::max(Bottom, D + 0.001f) - B, 0.01f), 0.0f, 1.0f);
        OutUnfoldedDepthM = A + (Shapes[K].BaseM - A) * T;
    }
    else
    {
        OutUnfoldedDepthM = D - B + A;
    }
    return K;
}

// The strata a run of one column's voxels reaches, down to the first one its deepest voxel is
// not past: each one's running reach (max(Lo, min(Hi, Bottom)), the most of it so far), bottom
// and base depth. A voxel lies in the first stratum whose running reach it falls short of.
struct FRunStrata
{
    static constexpr int32 MaxLocal = 32;
    float Reach[MaxLocal];
    // Stratum K's bottom and base depth at [K + 1], between zeros at [0] and [Num + 1]: what the
    // stratum above the first and below the last gathered one stand for.
    float BottomAt[MaxLocal + 2];
    float BaseAt[MaxLocal + 2];
    int32 Num = 0;
    int32 NumStrata = 0;
    // How many of the first strata were taken as reached without their bottoms (every voxel of
    // the run is past them; their bottoms stand at 0).
    int32 Passed = 0;

    // False where the reaches cannot be relied on: a bound or bottom that is not a number, or
    // more strata reached than are held here.
    // Strata above FirstNeeded (Generator.FirstStratumNeeded of the run's shallowest voxel) are
    // passed by every voxel of the run whatever their bottoms: they are taken as reached from
    // the start and their bottoms are never looked up. Every voxel of the run then finds the
    // stratum and the unfolded depth it finds with all of them gathered.
    bool Gather(const FZorvTerrainGenerator& Generator, FZorvColumnCache& Cache, float Deepest, int32 FirstNeeded = 0)
    {
        const FZorvStratumShape* Shapes = Generator.StrataShapes.data();
        NumStrata = static_cast<int32>(Generator.StrataShapes.size());
        Num = 0;
        BottomAt[0] = 0.0f;
        BaseAt[0] = 0.0f;
        float Running = -std::numeric_limits<float>::infinity();
        const int32 Taken = std::min(FirstNeeded, std::min(NumStrata, MaxLocal));
#if defined(__SSE2__)
        // Four at a time (what the last four write past Taken is written again below or never
        // read).
        static_assert(MaxLocal % 4 == 0);
        const float* Bases = Generator.StrataBaseM.data();
        for (; Num < Taken; Num += 4)
        {
            _mm_storeu_ps(Reach + Num, _mm_set1_ps(Running));
            _mm_storeu_ps(BottomAt + Num + 1, _mm_setzero_ps());
            _mm_storeu_ps(BaseAt + Num + 1, _mm_loadu_ps(Bases + Num));
        }
        Num = Taken;
#else
        for (; Num < Taken; ++Num)
        {
            Reach[Num] = Running;
            BottomAt[Num + 1] = 0.0f;
            BaseAt[Num + 1] = Shapes[Num].BaseM;
        }
#endif
        Passed = Num;
        while (Num < NumStrata)
        {
            if (Num == MaxLocal)
            {
                return false;
            }
            const float Lo = Generator.StrataLoM[Num];
            const float Hi = Generator.StrataHiM[Num];
            const float B = CachedBottomM(Generator, Cache, Num);
            if (std::isnan(Lo) || std::isnan(Hi) || std::isnan(B))
            {
                return false;
            }
            Running = std::max(Running, std::max(Lo, std::min(Hi, B)));
            Reach[Num] = Running;
            BottomAt[Num + 1] = B;
            BaseAt[Num + 1] = Shapes[Num].BaseM;
            ++Num;
            if (!(Deepest >= Running))
            {
                break; // no voxel of the run gets past this stratum
            }
        }
        BottomAt[Num + 1] = 0.0f;
        BaseAt[Num + 1] = 0.0f;
        return true;
    }

    float Bottom(int32 K) const { return BottomAt[K + 1]; }
    float Base(int32 K) const { return BaseAt[K + 1]; }

    // The unfolded depth of a voxel at depth D in stratum K, as FindStratumIn works it out.
    float Unfolded(int32 K, float D) const
    {
        float A = 0.0f;
        float B = 0.0f;
        if (K >= 1)
        {
            A = BaseAt[K];
            B = std::min(BottomAt[K], D);
        }
        if (K < NumStrata)
        {
            const float T = FMath::Clamp((D - B) / std::max(std::max(BottomAt[K + 1], D + 0.001f) - B, 0.01f), 0.0f, 1.0f);
            return A + (BaseAt[K + 1] - A) * T;
        }
        return D - B + A;
    }

#if defined(__SSE2__)
    // The strata and unfolded depths of four voxels at depths D at once, with no NaN anywhere:
    // the vector min and max below then pick what std::min, std::max and FMath::Clamp pick
    // (their arguments in the order that keeps the choice between equal values, signed zeros
    // included), so each lane is Unfolded's exact result.
    void Lanes4(__m128 D, int32 OutK[4], float OutUnfolded[4]) const
    {
        __m128i K4 = _mm_setzero_si128();
        for (int32 K = 0; K < Num; ++K)
        {
            K4 = _mm_sub_epi32(K4, _mm_castps_si128(_mm_cmpge_ps(D, _mm_set1_ps(Reach[K]))));
        }
        alignas(16) int32 K[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(K), K4);
        const __m128 A = _mm_setr_ps(BaseAt[K[0]], BaseAt[K[1]], BaseAt[K[2]], BaseAt[K[3]]);
        const __m128 Above = _mm_castsi128_ps(_mm_cmpgt_epi32(K4, _mm_setzero_si128()));
        const __m128 BottomAbove = _mm_setr_ps(BottomAt[K[0]], BottomAt[K[1]], BottomAt[K[2]], BottomAt[K[3]]);
        const __m128 BottomK = _mm_setr_ps(BottomAt[K[0] + 1], BottomAt[K[1] + 1], BottomAt[K[2] + 1], BottomAt[K[3] + 1]);
        const __m128 BaseK = _mm_setr_ps(BaseAt[K[0] + 1], BaseAt[K[1] + 1], BaseAt[K[2] + 1], BaseAt[K[3] + 1]);
        const __m128 InStratum = _mm_castsi128_ps(_mm_cmplt_epi32(K4, _mm_set1_epi32(NumStrata)));
        _mm_storeu_ps(OutUnfolded, UnfoldedOf(D, A, Above, BottomAbove, BottomK, BaseK, InStratum));
        for (int32 L = 0; L < 4; ++L)
        {
            OutK[L] = K[L];
        }
    }

    // Unfolded of Count voxels at depths D that all lie in stratum K into OutUnfolded, four at a
    // time as Lanes4 works them out, the stratum's numbers taken once for all of them.
    void UnfoldedInStratum(int32 K, const float* D, int32 Count, float* OutUnfolded) const
    {
        const __m128 A = _mm_set1_ps(BaseAt[K]);
        const __m128 Above = _mm_castsi128_ps(_mm_set1_epi32(K >= 1 ? -1 : 0));
        const __m128 BottomAbove = _mm_set1_ps(BottomAt[K]);
        const __m128 BottomK = _mm_set1_ps(BottomAt[K + 1]);
        const __m128 BaseK = _mm_set1_ps(BaseAt[K + 1]);
        const __m128 InStratum = _mm_castsi128_ps(_mm_set1_epi32(K < NumStrata ? -1 : 0));
        int32 I = 0;
        for (; I + 4 <= Count; I += 4)
        {
            _mm_storeu_ps(OutUnfolded + I, UnfoldedOf(_mm_loadu_ps(D + I), A, Above, BottomAbove, BottomK, BaseK, InStratum));
        }
        for (; I < Count; ++I)
        {
            OutUnfolded[I] = Unfolded(K, D[I]);
        }
    }

    // Unfolded of two voxels of stratum K at once, as UnfoldedInStratum works them out.
    void UnfoldedPair(int32 K, float D0, float D1, float& OutU0, float& OutU1) const
    {
        const __m128 Above = _mm_castsi128_ps(_mm_set1_epi32(K >= 1 ? -1 : 0));
        const __m128 InStratum = _mm_castsi128_ps(_mm_set1_epi32(K < NumStrata ? -1 : 0));
        const __m128 U = UnfoldedOf(_mm_setr_ps(D0, D1, D1, D1), _mm_set1_ps(BaseAt[K]), Above, _mm_set1_ps(BottomAt[K]), _mm_set1_ps(BottomAt[K + 1]),
                                    _mm_set1_ps(BaseAt[K + 1]), InStratum);
        OutU0 = _mm_cvtss_f32(U);
        OutU1 = _mm_cvtss_f32(_mm_shuffle_ps(U, U, _MM_SHUFFLE(1, 1, 1, 1)));
    }

private:
    // Unfolded's steps on four lanes from each lane's stratum numbers: base and bottom of the
    // stratum above (A and BottomAbove, used where Above), its own bottom and base, and whether
    // it is a stratum at all (InStratum) or the ground below the last.
    static __m128 UnfoldedOf(__m128 D, __m128 A, __m128 Above, __m128 BottomAbove, __m128 BottomK, __m128 BaseK, __m128 InStratum)
    {
        const __m128 B = _mm_and_ps(Above, _mm_min_ps(D, BottomAbove));
        const __m128 Span = _mm_max_ps(_mm_set1_ps(0.01f), _mm_sub_ps(_mm_max_ps(_mm_add_ps(D, _mm_set1_ps(0.001f)), BottomK), B));
        const __m128 Q = _mm_div_ps(_mm_sub_ps(D, B), Span);
        const __m128 T = _mm_andnot_ps(_mm_cmplt_ps(Q, _mm_setzero_ps()), _mm_min_ps(Q, _mm_set1_ps(1.0f)));
        const __m128 Inside = _mm_add_ps(A, _mm_mul_ps(_mm_sub_ps(BaseK, A), T));
        const __m128 Past = _mm_add_ps(_mm_sub_ps(D, B), A);
        return _mm_or_ps(_mm_and_ps(InStratum, Inside), _mm_andnot_ps(InStratum, Past));
    }
#endif
};

// Where a vein's noise is looked up along one voxel column: its X and Y inputs, and its Z input
// at a (vein) depth in the folded ground or at a height otherwise.
struct FVeinColumnNoise
{
    float X = 0.0f;
    float Y = 0.0f;
    double S = 1.0;
    double Flatten100 = 100.0;
    double OffsetZ = 0.0;
    double SeedZ = 0.0;

    FVeinColumnNoise(const FZorvTerrainGenerator& Generator, const FZorvVein& Vein, int32 VoxelX, int32 VoxelY, bool bFolded)
    {
        const double PX = 25.0 * VoxelX;
        const double PY = 25.0 * VoxelY;
        const FVector& Offset = Generator.NoiseOffset;
        S = std::max(Vein.ScaleM * 100.0f, 1.0f);
        const double O = static_cast<float>(Vein.SeedOffset);
        Flatten100 = std::max(Vein.Flatten, 0.1f) * 100.0;
        OffsetZ = Offset.Z * 0.0013;
        SeedZ = 1.93 * O;
        if (bFolded)
        {
            X = static_cast<float>((PY * Generator.FoldAxisSin + PX * Generator.FoldAxisCos) / (std::max(Vein.Elongate, 0.1f) * S) + Offset.X * 0.0013 +
                                   7.31 * O);
            Y = static_cast<float>((PY * Generator.FoldAxisCos - PX * Generator.FoldAxisSin) / S + Offset.Y * 0.0013 - 3.17 * O);
        }
        else
        {
            X = static_cast<float>(PX / S + Offset.X * 0.0013 + 7.31 * O);
            Y = static_cast<float>(PY / S + Offset.Y * 0.0013 - 3.17 * O);
        }
    }

    // Rises with the depth, and with the height: a run's lowest and highest inputs bound all of them.
    float FoldedZ(float Depth) const { return static_cast<float>(Flatten100 * Depth / S + OffsetZ + SeedZ); }
    float FlatZ(int32 VoxelZ) const { return static_cast<float>(25.0 * VoxelZ / S + OffsetZ + SeedZ); }
};

// The smallest and largest of the listed values (at least one); false where one is NaN.
bool RangeOfListed(const float* Values, const int32* Listed, int32 Count, float& OutLo, float& OutHi)
{
    OutLo = OutHi = Values[Listed[0]];
    bool bNumbers = !std::isnan(OutLo);
    for (int32 J = 1; J < Count; ++J)
    {
        const float V = Values[Listed[J]];
        bNumbers = bNumbers && !std::isnan(V);
        OutHi = std::max(OutHi, V);
        OutLo = std::min(OutLo, V);
    }
    return bNumbers;
}

// FindStratumIn for the listed voxels of one column at once. A voxel is past stratum K when
// D >= Lo && (D >= Hi || D >= Bottom), that is D >= max(Lo, min(Hi, Bottom)) where none is NaN;
// the first stratum it is not past is then the number of running maxima of those thresholds it
// reaches. Only the strata the deepest voxel reaches are looked at; the unfolded depth is
// worked out exactly as FindStratumIn does it.
void FindStrataOfRun(const FZorvTerrainGenerator& Generator, FZorvColumnCache& Cache, const float* DepthM, const int32* Voxels, int32 NumVoxels,
                     int32* OutStratum, float* OutUnfoldedDepthM)
{
    float Shallowest, Deepest;
    const bool bNumbers = RangeOfListed(DepthM, Voxels, NumVoxels, Shallowest, Deepest);
    FRunStrata Local;
    const bool bExact = bNumbers && Local.Gather(Generator, Cache, Deepest, Generator.FirstStratumNeeded(Shallowest));
    const int32 NumLocal = Local.Num;
    const float* Reach = Local.Reach;
    if (!bExact)
    {
        for (int32 J = 0; J < NumVoxels; ++J)
        {
            const int32 I = Voxels[J];
            OutStratum[I] = FindStratumIn(Generator, Cache, DepthM[I], OutUnfoldedDepthM[I]);
        }
        return;
    }
    int32 J = 0;
#if defined(__SSE2__)
    for (; J + 4 <= NumVoxels; J += 4)
    {
        const int32 Index[4] = {Voxels[J], Voxels[J + 1], Voxels[J + 2], Voxels[J + 3]};
        int32 K[4];
        float Unfolded[4];
        Local.Lanes4(_mm_setr_ps(DepthM[Index[0]], DepthM[Index[1]], DepthM[Index[2]], DepthM[Index[3]]), K, Unfolded);
        for (int32 L = 0; L < 4; ++L)
        {
            OutUnfoldedDepthM[Index[L]] = Unfolded[L];
            OutStratum[Index[L]] = K[L];
        }
    }
#endif
    for (; J < NumVoxels; ++J)
    {
        const int32 I = Voxels[J];
        const float D = DepthM[I];
        int32 K = 0;
        while (K < NumLocal && D >= Reach[K])
        {
            ++K;
        }
        OutUnfoldedDepthM[I] = Local.Unfolded(K, D);
        OutStratum[I] = K;
    }
}
} // namespace

float ZorvTerrain::InterpolateAmplitude(const TArray<FVector2D>& Points, float DepthM)
{
    if (Points.empty())
    {
        return 0.0f;
    }
    const double X = DepthM;
    if (X <= Points[0].X)
    {
        return static_cast<float>(Points[0].Y);
    }
    for (size_t K = 1; K < Points.size(); ++K)
    {
        if (X <= Points[K].X)
        {
            const double T = (X - Points[K - 1].X) / std::max(Points[K].X - Points[K - 1].X, 0.001);
            return static_cast<float>(Points[K - 1].Y + (Points[K].Y - Points[K - 1].Y) * T);
        }
    }
    return static_cast<float>(Points.back().Y);
}

// A vein's noise inputs in folded ground as FVeinColumnNoise works them out (the same double
// operations in the same order, each rounded to single precision at the end), for several
// columns or depths at once.
struct FZorvTerrainGenerator::FFoldedVeinInputs
{
    double XDivisor = 1.0;
    double XOffset = 0.0;
    double XSeed = 0.0;
    double YOffset = 0.0;
    double YSeed = 0.0;
    double S = 1.0;
    double Flatten100 = 100.0;
    double OffsetZ = 0.0;
    double SeedZ = 0.0;
    double Sin = 0.0;
    double Cos = 1.0;
    // Z's steps in single precision, and the slack per unit of their magnitude (2^-18: each
    // step, Z's own and these, rounds by at most 2^-24 of it).
    float RoughScale = 1.0f;
    float RoughOffset = 0.0f;
    static constexpr float RoughSlack = 1.0f / 262144.0f;

    FFoldedVeinInputs(const FZorvTerrainGenerator& Generator, const FZorvVein& Vein)
    {
        const FVeinColumnNoise Column(Generator, Vein, 0, 0, true);
        S = Column.S;
        Flatten100 = Column.Flatten100;
        OffsetZ = Column.OffsetZ;
        SeedZ = Column.SeedZ;
        const double O = static_cast<float>(Vein.SeedOffset);
        XDivisor = std::max(Vein.Elongate, 0.1f) * S;
        XOffset = Generator.NoiseOffset.X * 0.0013;
        XSeed = 7.31 * O;
        YOffset = Generator.NoiseOffset.Y * 0.0013;
        YSeed = 3.17 * O;
        Sin = Generator.FoldAxisSin;
        Cos = Generator.FoldAxisCos;
        RoughScale = static_cast<float>(Flatten100 / S);
        RoughOffset = static_cast<float>(OffsetZ + SeedZ);
    }

    // The Z input at Depth from single-precision steps without a division, and its slack: the
    // input's rounding and these steps' stay far inside it.
    float RoughZ(float Depth, float& OutSlack) const
    {
        const float Product = Depth * RoughScale;
        OutSlack = (std::fabs(Product) + std::fabs(RoughOffset)) * RoughSlack;
        return Product + RoughOffset;
    }

    // Whether the Z input at Depth may lie within [ZLo, ZHi]: true for every depth whose input
    // does (and any that is not a number).
    bool MayLieWithin(float Depth, float ZLo, float ZHi) const
    {
        float Slack;
        const float Z = RoughZ(Depth, Slack);
        return !(Z + Slack < ZLo) && !(Z - Slack > ZHi);
    }

    // A range of Z inputs that holds the inputs of every depth from Lo[I] to Hi[I] (a range
    // taken wider is bounded all the same).
    void RoughRange(const float* Lo, const float* Hi, int32 Count, float* OutZLo, float* OutZHi) const
    {
        int32 I = 0;
#if defined(__SSE2__)
        // Four at a time, RoughZ's steps on each lane.
        const __m128 Abs = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128 Offset = _mm_set1_ps(RoughOffset);
        const __m128 AbsOffset = _mm_and_ps(Offset, Abs);
        const __m128 Scale = _mm_set1_ps(RoughScale);
        const __m128 Slack = _mm_set1_ps(RoughSlack);
        for (; I + 4 <= Count; I += 4)
        {
            const __m128 ProductLo = _mm_mul_ps(_mm_loadu_ps(Lo + I), Scale);
            const __m128 ProductHi = _mm_mul_ps(_mm_loadu_ps(Hi + I), Scale);
            const __m128 SlackLo = _mm_mul_ps(_mm_add_ps(_mm_and_ps(ProductLo, Abs), AbsOffset), Slack);
            const __m128 SlackHi = _mm_mul_ps(_mm_add_ps(_mm_and_ps(ProductHi, Abs), AbsOffset), Slack);
            _mm_storeu_ps(OutZLo + I, _mm_sub_ps(_mm_add_ps(ProductLo, Offset), SlackLo));
            _mm_storeu_ps(OutZHi + I, _mm_add_ps(_mm_add_ps(ProductHi, Offset), SlackHi));
        }
#endif
        for (; I < Count; ++I)
        {
            float SlackLo, SlackHi;
            OutZLo[I] = RoughZ(Lo[I], SlackLo) - SlackLo;
            OutZHi[I] = RoughZ(Hi[I], SlackHi) + SlackHi;
        }
    }

#if defined(__SSE2__)
    // MayLieWithin of four depths, bit L for lane L (the same steps).
    int32 MayLieWithin4(__m128 Depth, __m128 ZLo, __m128 ZHi) const
    {
        const __m128 Abs = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128 Offset = _mm_set1_ps(RoughOffset);
        const __m128 Product = _mm_mul_ps(Depth, _mm_set1_ps(RoughScale));
        const __m128 Z = _mm_add_ps(Product, Offset);
        const __m128 Slack = _mm_mul_ps(_mm_add_ps(_mm_and_ps(Product, Abs), _mm_and_ps(Offset, Abs)), _mm_set1_ps(RoughSlack));
        return _mm_movemask_ps(_mm_and_ps(_mm_cmpnlt_ps(_mm_add_ps(Z, Slack), ZLo), _mm_cmpngt_ps(_mm_sub_ps(Z, Slack), ZHi)));
    }
#endif

    // The X and Y inputs of Count columns (a multiple of two).
    void Columns(const int32* VoxelX, const int32* VoxelY, int32 Count, float* OutX, float* OutY) const
    {
        for (int32 I = 0; I < Count; I += 2)
        {
#if defined(__SSE2__)
            const __m128d PX = _mm_mul_pd(_mm_set1_pd(25.0), _mm_setr_pd(VoxelX[I], VoxelX[I + 1]));
            const __m128d PY = _mm_mul_pd(_mm_set1_pd(25.0), _mm_setr_pd(VoxelY[I], VoxelY[I + 1]));
            const __m128d VSin = _mm_set1_pd(Sin), VCos = _mm_set1_pd(Cos);
            const __m128d Along = _mm_add_pd(_mm_mul_pd(PY, VSin), _mm_mul_pd(PX, VCos));
            const __m128d Across = _mm_sub_pd(_mm_mul_pd(PY, VCos), _mm_mul_pd(PX, VSin));
            const __m128d NX = _mm_add_pd(_mm_add_pd(_mm_div_pd(Along, _mm_set1_pd(XDivisor)), _mm_set1_pd(XOffset)), _mm_set1_pd(XSeed));
            const __m128d NY = _mm_sub_pd(_mm_add_pd(_mm_div_pd(Across, _mm_set1_pd(S)), _mm_set1_pd(YOffset)), _mm_set1_pd(YSeed));
            alignas(16) float X4[4], Y4[4];
            _mm_store_ps(X4, _mm_cvtpd_ps(NX));
            _mm_store_ps(Y4, _mm_cvtpd_ps(NY));
            OutX[I] = X4[0];
            OutX[I + 1] = X4[1];
            OutY[I] = Y4[0];
            OutY[I + 1] = Y4[1];
#else
            for (int32 J = I; J < I + 2; ++J)
            {
                const double PX = 25.0 * VoxelX[J];
                const double PY = 25.0 * VoxelY[J];
                OutX[J] = static_cast<float>((PY * Sin + PX * Cos) / XDivisor + XOffset + XSeed);
                OutY[J] = static_cast<float>((PY * Cos - PX * Sin) / S + YOffset - YSeed);
            }
#endif
        }
    }

    // The Z inputs at Count depths (a multiple of two), OutStride apart.
    void Z(const float* Depth, int32 Count, float* OutZ, int32 OutStride = 1) const
    {
        for (int32 I = 0; I < Count; I += 2)
        {
#if defined(__SSE2__)
            const __m128d D = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Depth + I))));
            const __m128d Z = _mm_add_pd(_mm_add_pd(_mm_div_pd(_mm_mul_pd(_mm_set1_pd(Flatten100), D), _mm_set1_pd(S)), _mm_set1_pd(OffsetZ)),
                                         _mm_set1_pd(SeedZ));
            alignas(16) float Z4[4];
            _mm_store_ps(Z4, _mm_cvtpd_ps(Z));
            OutZ[I * OutStride] = Z4[0];
            OutZ[(I + 1) * OutStride] = Z4[1];
#else
            OutZ[I * OutStride] = static_cast<float>(Flatten100 * Depth[I] / S + OffsetZ + SeedZ);
            OutZ[(I + 1) * OutStride] = static_cast<float>(Flatten100 * Depth[I + 1] / S + OffsetZ + SeedZ);
#endif
        }
    }
};

// What one column's voxels share: its surface height, its strata cache and whether the top
// layer shows there (worked out on first need).
struct FZorvTerrainGenerator::FColumn
{
    float H = 0.0f;
    FZorvColumnCache Cache;
    int8 TopLayer = -1;
};

// The columns of the last few chunk columns one thread filled, by generator and chunk column,
// each as the last chunk filled there left it: what a column's voxels share does not depend
// on their height, so a chunk under one just filled (as digging down fills them) starts from
// the surface heights, strata bottoms and top layers worked out for the one above.
struct FZorvTerrainGenerator::FColumnMemo
{
    static constexpr int32 Capacity = MemoChunkColumns;
    struct FEntry
    {
        uint64 Generator = 0;
        int32 ChunkX = 0;
        int32 ChunkY = 0;
        uint64 LastUse = 0;
        TArray<FColumn> Columns;
    };
    FEntry Entries[Capacity];
    int32 Num = 0;
    uint64 Clock = 0;

    // The columns of a chunk column, and whether they are the ones a fill there left (false:
    // the least recently used entry, or a new one, for the caller to set up from nothing).
    FColumn* Find(uint64 Generator, int32 ChunkX, int32 ChunkY, bool& bOutKnown)
    {
        ++Clock;
        for (int32 I = 0; I < Num; ++I)
        {
            FEntry& E = Entries[I];
            if (E.Generator == Generator && E.ChunkX == ChunkX && E.ChunkY == ChunkY)
            {
                E.LastUse = Clock;
                bOutKnown = true;
                return E.Columns.data();
            }
        }
        int32 Slot = Num;
        if (Num < Capacity)
        {
            ++Num;
        }
        else
        {
            Slot = 0;
            for (int32 I = 1; I < Num; ++I)
            {
                Slot = Entries[I].LastUse < Entries[Slot].LastUse ? I : Slot;
            }
        }
        FEntry& E = Entries[Slot];
        E.Generator = Generator;
        E.ChunkX = ChunkX;
        E.ChunkY = ChunkY;
        E.LastUse = Clock;
        E.Columns.resize(FZorvVoxelChunk::Size * FZorvVoxelChunk::Size);
        bOutKnown = false;
        return E.Columns.data();
    }

    static FColumnMemo& OfThread()
    {
        thread_local FColumnMemo Memo;
        return Memo;
    }
};

// A stratum's material by stratum index, for every index a column's voxel may take: the deep
// material past the last stratum (sixteen copies each, for the vector form).
struct FZorvTerrainGenerator::FStrataMaterials
{
#if defined(__SSE2__)
    __m128i Of[33];
#else
    uint8 Of[33];
#endif

    void Fill(const FZorvTerrainConfig& Config)
    {
        const int32 NumStrata = static_cast<int32>(Config.Strata.size());
        for (int32 K = 0; K <= std::min(NumStrata, 32); ++K)
        {
            const uint8 Material = K < NumStrata ? Config.Strata[K].PaletteIndex : Config.DeepMaterial;
#if defined(__SSE2__)
            Of[K] = _mm_set1_epi8(static_cast<char>(Material));
#else
            Of[K] = Material;
#endif
        }
    }
};

// One chunk column's voxels a vein may claim: from First up to End, every voxel's depth, the
// strata its deepest open voxel reaches, and the range of the open voxels' unfolded depths.
struct FZorvTerrainGenerator::FOpenColumn
{
    static constexpr int32 Size = FZorvVoxelChunk::Size;
    int32 First = 0;
    int32 End = 0;
    float Depth[Size];
    FRunStrata Strata;
    /// Per gathered stratum K, how many voxels from the bottom lie past it: voxel I lies in the
    /// stratum K where Ends[K] <= I < Ends[K - 1].
    int32 Ends[FRunStrata::MaxLocal];
    float Shallowest = 0.0f;
    float Deepest = 0.0f;

    /// The stratum voxel I lies in.
    int32 StratumOf(int32 I) const
    {
        int32 K = Strata.Passed;
        while (K < Strata.Num && I < Ends[K])
        {
            ++K;
        }
        return K;
    }
};

// What one column's fold noise shares between strata: the fold coordinates of the three
// octaves (rounded to single precision as a single lookup rounds them), the swell's coordinates
// before each stratum's own shift, and the column's dip distance from the claim centre.
struct FZorvTerrainGenerator::FFoldColumn
{
    double XM = 0.0;
    double YM = 0.0;
    float NX[3] = {};
    float NY[3] = {};
    double SwellX = 0.0;
    double SwellY = 0.0;
    double Dip = 0.0;
};

// --- Construction ---

FZorvTerrainGenerator::FZorvTerrainGenerator(const FZorvTerrainConfig& InConfig) : Config(InConfig)
{
    static std::atomic<uint64> NextMemoIdentity{1};
    MemoIdentity = NextMemoIdentity.fetch_add(1, std::memory_order_relaxed);
    SurfaceMinZ = Config.SurfaceBaseZ - Config.SurfaceAmplitudeCm;
    SurfaceMaxZ = Config.SurfaceBaseZ + Config.SurfaceAmplitudeCm;
    for (int32 I = 0; I < static_cast<int32>(Config.Chambers.size()); ++I)
    {
        AllChambers.push_back(I);
    }

    // The order of the draws below is part of a site's format: every site's ground depends on it.
    NoiseOffset = DrawNoiseOffset(Config.Seed);
    SurfaceNoiseOffset = NoiseOffset;
    if (Config.SurfaceSeed != 0 && Config.SurfaceSeed != Config.Seed)
    {
        SurfaceNoiseOffset = DrawNoiseOffset(Config.SurfaceSeed);
    }
    if (Config.GeneratorVersion < 2)
    {
        BuildChamberShapes();
        return;
    }

    FRandomStream R(static_cast<int32>(HashCombine(static_cast<uint32>(Config.Seed), 0x5F0D2A17u) & 0x7FFFFFFFu));
    {
        const float A = R.GetFraction();
        const float Rad = static_cast<float>(static_cast<double>(A * 180.0f) * (UE_DOUBLE_PI / 180.0));
        FoldAxisCos = std::cos(Rad);
        FoldAxisSin = std::sin(Rad);
    }
    {
        const float B = R.GetFraction();
        const float Rad = static_cast<float>(static_cast<double>(B * 360.0f) * (UE_DOUBLE_PI / 180.0));
        DipDirCos = std::cos(Rad);
        DipDirSin = std::sin(Rad);
    }
    const float C = R.GetFraction();
    const float TanDip = std::tan(DegToRadF((C * 0.7f + 0.3f) * Config.Folds.DipMaxDeg));
    {
        const float D = R.GetFraction();
        const float E = R.GetFraction();
        const float F = R.GetFraction();
        FoldOffset = FVector(F * 120.0 - 60.0, E * 120.0 - 60.0, D * 120.0 - 60.0);
    }
    ChamberSeed = static_cast<int32>(static_cast<double>(R.GetFraction()) * 2147483648.0) | 1;
    BuildChamberShapes();

    const int32 Lo = std::max(0, std::min(Config.Folds.MinFaults, Config.Folds.MaxFaults));
    const int32 Hi = std::max(0, Config.Folds.MaxFaults);
    const int32 NumFaults = R.RandRange(Lo, Hi);
    const double HalfW = 0.25 * Config.ClaimColumnHalfVoxels;
    const double Cx = 0.25 * Config.ClaimCenterVoxel.X;
    const double Cy = 0.25 * Config.ClaimCenterVoxel.Y;
    for (int32 I = 0; I < NumFaults; ++I)
    {
        float Draw[8];
        for (float& V : Draw)
        {
            V = R.GetFraction();
        }
        FZorvFault Fault;
        Fault.PY = (1.6 * Draw[0] - 0.8) * HalfW + Cy;
        Fault.PX = (1.6 * Draw[1] - 0.8) * HalfW + Cx;
        const double Theta = 180.0 * Draw[2] * (UE_DOUBLE_PI / 180.0);
        Fault.NX = -std::sin(Theta);
        Fault.NY = std::cos(Theta);
        const float Magnitude = std::max(Config.Folds.FaultThrowM - 1.5f, 0.0f) * Draw[3] + 1.5f;
        Fault.Throw = Draw[4] < 0.5f ? -Magnitude : Magnitude;
        const float Sign = Draw[5] >= 0.5f ? 1.0f : -1.0f;
        Fault.DipCot = Sign / std::tan(DegToRadF(16.0f * Draw[6] + 72.0f));
        Fault.RefDepthM = 260.0f * Draw[7] + 40.0f;
        Faults.push_back(Fault);
    }

    const double RX = std::max(std::abs(static_cast<double>(Config.SiteMinVoxel.X)), std::abs(static_cast<double>(Config.SiteMaxVoxel.X))) +
                      32.0 * Config.BorderChunks + 32.0;
    const double RY = std::max(std::abs(static_cast<double>(Config.SiteMinVoxel.Y)), std::abs(static_cast<double>(Config.SiteMaxVoxel.Y))) +
                      32.0 * Config.BorderChunks + 32.0;
    const double ReachM = 0.25 * std::sqrt(RX * RX + RY * RY) + 0.25 * std::sqrt(static_cast<double>(Config.ClaimCenterVoxel.X) * Config.ClaimCenterVoxel.X +
                                                                                static_cast<double>(Config.ClaimCenterVoxel.Y) * Config.ClaimCenterVoxel.Y);
    BuildFoldedTables(TanDip, static_cast<float>(ReachM));
    // As many as a column's run takes, so that its four-at-a-time reads stay inside.
    StrataBaseM.assign(FRunStrata::MaxLocal, 0.0f);
    for (size_t K = 0; K < std::min<size_t>(StrataShapes.size(), FRunStrata::MaxLocal); ++K)
    {
        StrataBaseM[K] = StrataShapes[K].BaseM;
    }
    StrataLoM.resize(StrataShapes.size());
    StrataHiM.resize(StrataShapes.size());
    for (size_t K = 0; K < StrataShapes.size(); ++K)
    {
        StrataLoM[K] = StrataShapes[K].BaseM - StrataShapes[K].MaxDevM;
        StrataHiM[K] = StrataShapes[K].BaseM + StrataShapes[K].MaxDevM;
    }

    // Where the strata's bands are moderate numbers (so that no bottom is ever NaN or huge and a
    // column's gathered strata are never refused for one), the depth past which every stratum
    // down to K is passed whatever its bottom: the deepest end of the bands of strata 0 ... K.
    bool bTame = StrataShapes.size() <= 32;
    for (const FZorvStratumShape& S : StrataShapes)
    {
        bTame = bTame && std::fabs(S.BaseM) < 1.0e29f && std::fabs(S.MaxDevM) < 1.0e29f && std::fabs(S.MinDepthM) < 1.0e29f;
    }
    if (bTame)
    {
        float Passed = -std::numeric_limits<float>::infinity();
        for (const FZorvStratumShape& S : StrataShapes)
        {
            Passed = std::max(Passed, std::max(S.BaseM - S.MaxDevM, S.BaseM + S.MaxDevM));
            StrataPassedM.push_back(Passed);
        }
    }
}

FZorvTerrainGenerator::~FZorvTerrainGenerator() = default;

void FZorvTerrainGenerator::ForgetChunkColumns()
{
    FColumnMemo::OfThread().Num = 0;
}

int32 FZorvTerrainGenerator::NumChunkColumnsRemembered()
{
    return FColumnMemo::OfThread().Num;
}

void FZorvTerrainGenerator::BuildChamberShapes()
{
    ChamberShapes.clear();
    for (const FZorvChamber& Chamber : Config.Chambers)
    {
        ChamberShapes.emplace_back(Chamber, NoiseOffset, ChamberSeed);
    }
}

void FZorvTerrainGenerator::BuildFoldedTables(float TanDip, float ReachM)
{
    for (const FZorvChamber& Chamber : Config.Chambers)
    {
        const double Pad = Chamber.GetPadCm();
        FZorvChamberFootprint Print;
        Print.Footprint = FBox2D(FVector2D((Chamber.Center.X - Chamber.HalfExtents.X - Pad) * 0.01, (Chamber.Center.Y - Chamber.HalfExtents.Y - Pad) * 0.01),
                                 FVector2D((Chamber.Center.X + Chamber.HalfExtents.X + Pad) * 0.01, (Chamber.Center.Y + Chamber.HalfExtents.Y + Pad) * 0.01));
        Print.TopDepthM = static_cast<float>((Config.SurfaceBaseZ - (Chamber.Center.Z + Chamber.HalfExtents.Z + Pad)) * 0.01);
        Print.BottomDepthM = static_cast<float>((Config.SurfaceBaseZ - (Chamber.Center.Z - Chamber.HalfExtents.Z)) * 0.01);
        ChamberFootprints.push_back(Print);
    }

    const FZorvStrataFolds& Folds = Config.Folds;
    const float Amp600 = ZorvTerrain::InterpolateAmplitude(Folds.AmplitudeByDepth, 600.0f);
    const float Inv = 1.0f / std::max(Amp600, 0.01f);
    float FaultSum = 0.0f;
    for (const FZorvFault& Fault : Faults)
    {
        FaultSum += 0.5f * std::abs(Fault.Throw);
    }
    const int32 N = static_cast<int32>(Config.Strata.size());
    for (int32 I = 0; I < N; ++I)
    {
        FZorvStratumShape S;
        S.BaseM = Config.Strata[I].BottomDepthM;
        S.AmpM = ZorvTerrain::InterpolateAmplitude(Folds.AmplitudeByDepth, S.BaseM);
        const float Above = S.BaseM - (I > 0 ? Config.Strata[I - 1].BottomDepthM : 0.0f);
        const float Below = (I + 1 < N ? Config.Strata[I + 1].BottomDepthM : S.BaseM + 100.0f) - S.BaseM;
        S.SwellM = std::min(Folds.SwellFrac * std::max(0.0f, std::min(Below, Above)), 0.6f * S.AmpM);
        S.DipWeight = S.AmpM * TanDip * Inv;
        S.FaultWeight = Smooth01(FMath::Clamp((S.BaseM - Folds.FaultStartM) * 0.125f, 0.0f, 1.0f));
        S.MaxRiseM = Config.Strata[I].MaxRiseM;
        S.RiseBiasM = S.MaxRiseM >= 100.0f ? 0.0f : std::max(std::min(0.6f * S.AmpM - S.MaxRiseM, S.AmpM), 0.0f);
        S.MaxDevM = 1.3f * (S.AmpM + S.SwellM) + ReachM * S.DipWeight + S.RiseBiasM + 0.5f + FaultSum * S.FaultWeight;
        S.MinDepthM = I == 0 ? Config.SurfaceLayerM + 0.3f : 0.5f;
        StrataShapes.push_back(S);

        TArray<FZorvChamberKeep> Keeps;
        for (int32 J = 0; J < static_cast<int32>(ChamberFootprints.size()); ++J)
        {
            const FZorvChamberFootprint& Print = ChamberFootprints[J];
            if (S.BaseM + S.MaxDevM >= Print.TopDepthM - 2.5f && S.BaseM - S.MaxDevM <= Print.BottomDepthM + 2.5f)
            {
                FZorvChamberKeep Keep;
                Keep.FootprintIndex = J;
                if (S.BaseM < Print.TopDepthM - 2.5f)
                {
                    Keep.Side = 1;
                    Keep.OffsetM = (Print.TopDepthM - 2.5f) - S.BaseM;
                }
                else if (S.BaseM > Print.BottomDepthM + 2.5f)
                {
                    Keep.Side = 2;
                    Keep.OffsetM = (Print.BottomDepthM + 2.5f) - S.BaseM;
                }
                Keeps.push_back(Keep);
            }
        }
        ChamberKeeps.push_back(std::move(Keeps));
    }
}

// --- Surface ---

float FZorvTerrainGenerator::GetSurfaceHeightCm(float XCm, float YCm) const
{
    float H = 0.0f;
    GetSurfaceHeightsCm(&XCm, &YCm, 1, &H);
    return H;
}

void FZorvTerrainGenerator::GetSurfaceHeightsCm(const float* XCm, const float* YCm, int32 Count, float* OutCm) const
{
    const float K = 1.0f / std::max(Config.SurfaceScaleM * 100.0f, 1.0f);
    constexpr int32 Batch = 64;
    float PU[Batch], PV[Batch], QU[Batch], QV[Batch], P[Batch], Q[Batch];
    for (int32 Start = 0; Start < Count; Start += Batch)
    {
        const int32 N = std::min(Batch, Count - Start);
        for (int32 I = 0; I < N; ++I)
        {
            const double U = static_cast<double>(K) * XCm[Start + I] + SurfaceNoiseOffset.X * 0.001;
            const double V = static_cast<double>(K) * YCm[Start + I] + SurfaceNoiseOffset.Y * 0.001;
            PU[I] = static_cast<float>(U);
            PV[I] = static_cast<float>(V);
            QU[I] = static_cast<float>(3.1 * U + 17.3);
            QV[I] = static_cast<float>(3.1 * V - 4.1);
        }
        FMath::PerlinNoise2DMany(PU, PV, N, P);
        FMath::PerlinNoise2DMany(QU, QV, N, Q);
        for (int32 I = 0; I < N; ++I)
        {
            float H = (0.7f * P[I] + 0.3f * Q[I]) * Config.SurfaceAmplitudeCm;
            if (Config.FlatArea.bIsValid)
            {
                const float Dist = static_cast<float>(DistanceToBox2D(XCm[Start + I], YCm[Start + I], Config.FlatArea));
                const float T = FMath::Clamp(Dist / std::max(Config.FlatBlendCm, 1.0f), 0.0f, 1.0f);
                H = H * Smooth01(T);
            }
            OutCm[Start + I] = Config.SurfaceBaseZ + H;
        }
    }
}

float FZorvTerrainGenerator::GetSurfaceHeightAtColumn(int32 X, int32 Y) const
{
    return GetSurfaceHeightCm(25.0f * static_cast<float>(X), 25.0f * static_cast<float>(Y));
}

float FZorvTerrainGenerator::FindLowestSurface(FIntPoint* OutColumn) const
{
    bool bFound = false;
    float Lowest = Config.SurfaceBaseZ;
    for (int32 Y = Config.SiteMinVoxel.Y; Y < Config.SiteMaxVoxel.Y; ++Y)
    {
        for (int32 X = Config.SiteMinVoxel.X; X < Config.SiteMaxVoxel.X; ++X)
        {
            const float H = GetSurfaceHeightAtColumn(X, Y);
            if (!bFound || H < Lowest)
            {
                bFound = true;
                Lowest = H;
                if (OutColumn)
                {
                    *OutColumn = FIntPoint(X, Y);
                }
            }
        }
    }
    return Lowest;
}

// --- Voxel sampler ---

void FZorvTerrainGenerator::InitColumn(int32 X, int32 Y, FColumn& Column) const
{
    Column.H = GetSurfaceHeightAtColumn(X, Y);
    Column.Cache = FZorvColumnCache(25.0f * static_cast<float>(X), 25.0f * static_cast<float>(Y));
    Column.TopLayer = -1;
}

bool FZorvTerrainGenerator::IsTopLayerShown(int32 X, int32 Y) const
{
    int8 Shown = 0;
    TopLayersShown(&X, &Y, 1, &Shown);
    return Shown != 0;
}

void FZorvTerrainGenerator::TopLayersShown(const int32* X, const int32* Y, int32 Count, int8* OutShown) const
{
    constexpr int32 Batch = 64;
    float CX[Batch], CY[Batch], GX[Batch], GY[Batch], CN[Batch], GN[Batch];
    for (int32 Start = 0; Start < Count; Start += Batch)
    {
        const int32 N = std::min(Batch, Count - Start);
        for (int32 I = 0; I < N; ++I)
        {
            const double PX = 25.0 * X[Start + I];
            const double PY = 25.0 * Y[Start + I];
            CX[I] = static_cast<float>(NoiseOffset.X * 0.0011 + PX / 700.0);
            CY[I] = static_cast<float>(NoiseOffset.Y * 0.0011 + PY / 700.0);
            GX[I] = static_cast<float>(PX / 520.0 + 31.7 + NoiseOffset.Y * 0.0009);
            GY[I] = static_cast<float>(NoiseOffset.X * 0.0009 + PY / 520.0 - 12.9);
        }
        FMath::PerlinNoise2DMany(CX, CY, N, CN);
        FMath::PerlinNoise2DMany(GX, GY, N, GN);
        for (int32 I = 0; I < N; ++I)
        {
            const double PX = 25.0 * X[Start + I];
            const double PY = 25.0 * Y[Start + I];
            const float C = 260.0f * CN[I];
            const float E = Config.FlatArea.bIsValid ? static_cast<float>(DistanceToBox2D(PX, PY, Config.FlatArea)) : 1000000000.0f;
            OutShown[Start + I] = (E > C + 150.0f && GN[I] < 0.42f) ? 1 : 0;
        }
    }
}

void FZorvTerrainGenerator::GeologyRun(int32 X, int32 Y, int32 StartZ, int32 Count, int32 Step, const float* DepthM, const bool* Needed,
                                      FColumn& Column, uint8* OutMaterial, int32 OutStride) const
{
    const bool bFolded = Config.GeneratorVersion >= 2;
    const bool bClaimBedrockColumn = Config.ClaimColumnDepthM > 0.0f && (std::abs(X - Config.ClaimCenterVoxel.X) > Config.ClaimColumnHalfVoxels ||
                                                                        std::abs(Y - Config.ClaimCenterVoxel.Y) > Config.ClaimColumnHalfVoxels);
    const float ClaimFloorZ = Config.SurfaceBaseZ - 100.0f * Config.ClaimColumnDepthM;

    // Voxels the bedrock and top-layer rules leave open go on to the veins and strata.
    int32 Open[GeologyRunMax];
    int32 NumOpen = 0;
    int32 Stratum[GeologyRunMax];
    float VeinDepth[GeologyRunMax];
    int32 Ore[GeologyRunMax];
    // Read once: the material writes below could otherwise alias every field.
    const int32 SiteMinZ = Config.SiteMinVoxel.Z;
    const uint8 SurfaceMaterial = Config.SurfaceMaterial;
    const float SurfaceLayerM = Config.SurfaceLayerM;
    for (int32 I = 0; I < Count; ++I)
    {
        if (!Needed[I])
        {
            continue;
        }
        const int32 Z = StartZ + I * Step;
        uint8& Out = OutMaterial[I * OutStride];
        if (Z < SiteMinZ || (bClaimBedrockColumn && 25.0f * static_cast<float>(Z) <= ClaimFloorZ))
        {
            Out = 255;
            continue;
        }
        if (SurfaceMaterial != 0 && DepthM[I] < SurfaceLayerM)
        {
            if (Column.TopLayer < 0)
            {
                Column.TopLayer = IsTopLayerShown(X, Y) ? 1 : 0;
            }
            if (Column.TopLayer > 0)
            {
                Out = SurfaceMaterial;
                continue;
            }
        }
        Stratum[I] = 0;
        VeinDepth[I] = DepthM[I];
        Ore[I] = -1;
        Open[NumOpen++] = I;
    }
    if (NumOpen == 0)
    {
        return;
    }
    if (bFolded)
    {
        FindStrataOfRun(*this, Column.Cache, DepthM, Open, NumOpen, Stratum, VeinDepth);
    }

    float NoiseZ[GeologyRunMax];
    float Noise[GeologyRunMax];
    int32 Sampled[GeologyRunMax];
    // The run's range of vein depths, to rule a vein out before looking at its voxels.
    float RunShallowest, RunDeepest;
    const bool bRunRange = RangeOfListed(VeinDepth, Open, NumOpen, RunShallowest, RunDeepest);
    // The last vein that passes wins, so they are tried from the last, and a voxel a later vein
    // has claimed is not sampled again. Along one column only the noise's Z input changes.
    for (auto It = Config.Veins.rbegin(); It != Config.Veins.rend(); ++It)
    {
        const FZorvVein& Vein = *It;
        const FVeinColumnNoise Lookup(*this, Vein, X, Y, bFolded);
        const float NoiseX = Lookup.X;
        const float NoiseY = Lookup.Y;
        auto FoldedNoiseZ = [&](float Depth) { return Lookup.FoldedZ(Depth); };
        auto FlatNoiseZ = [&](int32 I) { return Lookup.FlatZ(StartZ + I * Step); };
        const float MinDepthM = Vein.MinDepthM;
        const float MaxDepthM = Vein.MaxDepthM;
        // Most columns lie where this vein's noise stays below its threshold throughout. A
        // noise at or below Limit maps to at most the threshold, so no voxel of this vein
        // passes there. The voxels it would sample lie within the run's range of depths (and
        // heights), so that range bounds their noise inputs.
        if (bRunRange && Vein.Threshold > 0.0f && Vein.Threshold < 1.0f)
        {
            const float Limit = 2.0f * Vein.Threshold - 1.0f - 1.0e-4f;
            float ZLo, ZHi;
            if (bFolded)
            {
                const float Lo = std::max(RunShallowest, MinDepthM);
                const float Hi = std::min(RunDeepest, MaxDepthM);
                if (!(Lo <= Hi))
                {
                    continue; // no voxel of the run lies within the vein's depths
                }
                ZLo = FoldedNoiseZ(Lo);
                ZHi = FoldedNoiseZ(Hi);
            }
            else
            {
                ZLo = std::min(FlatNoiseZ(Open[0]), FlatNoiseZ(Open[NumOpen - 1]));
                ZHi = std::max(FlatNoiseZ(Open[0]), FlatNoiseZ(Open[NumOpen - 1]));
            }
            if (FMath::PerlinNoise3DAlongZStaysAtOrBelow(NoiseX, NoiseY, ZLo, ZHi, Limit))
            {
                continue;
            }
        }
        int32 N = 0;
        for (int32 K = 0; K < NumOpen; ++K)
        {
            const int32 I = Open[K];
            const float Depth = VeinDepth[I];
            if (Ore[I] >= 0 || Depth < MinDepthM || Depth > MaxDepthM)
            {
                continue;
            }
            Sampled[N++] = I;
        }
        if (N == 0)
        {
            continue;
        }
        for (int32 K = 0; K < N; ++K)
        {
            NoiseZ[K] = bFolded ? FoldedNoiseZ(VeinDepth[Sampled[K]]) : FlatNoiseZ(Sampled[K]);
        }
        FMath::PerlinNoise3DAlongZ(NoiseX, NoiseY, NoiseZ, N, Noise);
        for (int32 K = 0; K < N; ++K)
        {
            if ((Noise[K] + 1.0f) * 0.5f > Vein.Threshold)
            {
                Ore[Sampled[K]] = Vein.PaletteIndex;
            }
        }
    }

    if (bFolded || Config.Strata.empty())
    {
        const uint8 DeepMaterial = Config.DeepMaterial;
        const int32 NumStrata = static_cast<int32>(Config.Strata.size());
        const FZorvStratum* Strata = Config.Strata.data();
        for (int32 K = 0; K < NumOpen; ++K)
        {
            const int32 I = Open[K];
            uint8 Material = DeepMaterial;
            if (Ore[I] >= 0)
            {
                Material = static_cast<uint8>(Ore[I]);
            }
            else if (bFolded && Stratum[I] < NumStrata)
            {
                Material = Strata[Stratum[I]].PaletteIndex;
            }
            OutMaterial[I * OutStride] = Material;
        }
        return;
    }

    // Flat strata with the noise warp.
    int32 N = 0;
    for (int32 K = 0; K < NumOpen; ++K)
    {
        const int32 I = Open[K];
        if (Ore[I] >= 0)
        {
            OutMaterial[I * OutStride] = static_cast<uint8>(Ore[I]);
            continue;
        }
        NoiseZ[N] = static_cast<float>(25.0 * (StartZ + I * Step) * 0.00125 + NoiseOffset.Z * 0.0007);
        Sampled[N++] = I;
    }
    FMath::PerlinNoise3DAlongZ(static_cast<float>(25.0 * X * 0.00125 + NoiseOffset.X * 0.0007), static_cast<float>(25.0 * Y * 0.00125 + NoiseOffset.Y * 0.0007),
                               NoiseZ, N, Noise);
    for (int32 K = 0; K < N; ++K)
    {
        const int32 I = Sampled[K];
        const float W = DepthM[I] + Config.StrataWarpM * Noise[K];
        uint8 Material = Config.DeepMaterial;
        for (const FZorvStratum& Stratum : Config.Strata)
        {
            if (Stratum.BottomDepthM > W)
            {
                Material = Stratum.PaletteIndex;
                break;
            }
        }
        OutMaterial[I * OutStride] = Material;
    }
}

bool FZorvTerrainGenerator::OpenLayeredColumn(int32 X, int32 Y, int32 StartZ, int32 NumNeeded, FColumn& Column, const FStrataMaterials& Materials,
                                              uint8* OutMaterial, FOpenColumn& Out, int32 TopFirstNeeded) const
{
    // Depth below the surface only falls as z rises, so each rule that depends on depth or
    // height holds for a run of neighbouring voxels: bedrock at the bottom, the top layer at the
    // top, and between them one run per stratum. Each run's end is the count of voxels at least
    // as deep as its threshold; only the voxels a vein might claim are looked at one by one.
    constexpr int32 Size = FOpenColumn::Size;
    const float H = Column.H;
    const int32 NumStrata = static_cast<int32>(StrataShapes.size());
    if (!std::isfinite(H) || NumStrata > 32 || NumNeeded <= 0 || NumNeeded > Size)
    {
        return false;
    }
    // Each voxel's depth, as the sampler works it out (max with 0 as std::max picks it); the
    // air above the needed voxels too, which keeps the depths falling.
    float* Depth = Out.Depth;
#if defined(__SSE2__)
    __m128 DepthQuad[Size / 4];
    {
        const __m128 VH = _mm_set1_ps(H);
        const __m128 VZero = _mm_setzero_ps();
#pragma GCC unroll 8
        for (int32 Q = 0; Q < Size / 4; ++Q)
        {
            const __m128 Z = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(StartZ + 4 * Q), _mm_setr_epi32(0, 1, 2, 3)));
            const __m128 Below = _mm_sub_ps(VH, _mm_mul_ps(_mm_set1_ps(25.0f), Z));
            DepthQuad[Q] = _mm_max_ps(VZero, _mm_mul_ps(Below, _mm_set1_ps(0.01f)));
            _mm_storeu_ps(Depth + 4 * Q, DepthQuad[Q]);
        }
    }
    // How many voxels from the bottom lie no shallower than Limit (all of them for a Limit
    // that is not a number): with the depths falling, the ones that do are the lowest.
    auto CountNotShallower = [&](float Limit) {
        // Most limits lie above or below the whole column.
        if (Depth[Size - 1] >= Limit)
        {
            return Size;
        }
        if (Depth[0] < Limit)
        {
            return 0;
        }
        const __m128 V = _mm_set1_ps(Limit);
        auto Bits = [&](int32 Q) { return static_cast<uint32>(_mm_movemask_ps(_mm_cmpnlt_ps(DepthQuad[Q], V))) << (4 * Q); };
        static_assert(Size == 32);
        const uint32 Mask = (Bits(0) | Bits(1) | Bits(2) | Bits(3)) | (Bits(4) | Bits(5) | Bits(6) | Bits(7));
        return static_cast<int32>(__builtin_ctzll(~static_cast<uint64>(Mask)));
    };
#else
    for (int32 I = 0; I < Size; ++I)
    {
        Depth[I] = std::max((H - 25.0f * static_cast<float>(StartZ + I)) * 0.01f, 0.0f);
    }
    auto CountNotShallower = [&](float Limit) {
        int32 Count = 0;
        while (Count < Size && !(Depth[Count] < Limit))
        {
            ++Count;
        }
        return Count;
    };
#endif

    // Bedrock: below the site box, and below the claim column's depth outside it.
    const bool bClaimBedrockColumn = Config.ClaimColumnDepthM > 0.0f && (std::abs(X - Config.ClaimCenterVoxel.X) > Config.ClaimColumnHalfVoxels ||
                                                                        std::abs(Y - Config.ClaimCenterVoxel.Y) > Config.ClaimColumnHalfVoxels);
    const float ClaimFloorZ = Config.SurfaceBaseZ - 100.0f * Config.ClaimColumnDepthM;
    const int32 SiteMinZ = Config.SiteMinVoxel.Z;
    int32 First = 0;
    while (First < NumNeeded &&
           (StartZ + First < SiteMinZ || (bClaimBedrockColumn && 25.0f * static_cast<float>(StartZ + First) <= ClaimFloorZ)))
    {
        ++First;
    }
    // The top layer, where it shows: the needed voxels above the first one less than the
    // layer's depth down.
    int32 End = NumNeeded;
    if (Config.SurfaceMaterial != 0)
    {
        const int32 Top = std::max(First, std::min(NumNeeded, CountNotShallower(Config.SurfaceLayerM)));
        if (Top < NumNeeded)
        {
            if (Column.TopLayer < 0)
            {
                Column.TopLayer = IsTopLayerShown(X, Y) ? 1 : 0;
            }
            if (Column.TopLayer > 0)
            {
                End = Top;
            }
        }
    }
    Out.First = First;
    Out.End = First;

    // The strata the deepest open voxel reaches, as FindStrataOfRun takes them. Moderate
    // finite bottoms and base depths keep every unfolded depth a finite number. Voxel I lies
    // in stratum K where Reach[K - 1] <= Depth[I] < Reach[K]: below the first Ends[K - 1]
    // voxels and among the first Ends[K].
    FRunStrata& Local = Out.Strata;
    int32* Ends = Out.Ends;
    int32 NumEnds = 0;
    if (First < End)
    {
        // (The depth of voxel NumNeeded - 1 is the one PrepareStrata took for its highest.)
        const int32 FirstNeeded = End == NumNeeded && TopFirstNeeded >= 0 ? TopFirstNeeded : FirstStratumNeeded(Depth[End - 1]);
        if (!Local.Gather(*this, Column.Cache, Depth[First], FirstNeeded))
        {
            return false;
        }
        // The strata taken as reached lie above every voxel, and only tame strata are taken so
        // (their bottoms stand at 0).
#if defined(__SSE2__)
        // (Four at a time: the ones written past Passed are written again below or never read.)
        for (int32 K = 0; K < Local.Passed; K += 4)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Ends + K), _mm_set1_epi32(Size));
        }
#else
        for (int32 K = 0; K < Local.Passed; ++K)
        {
            Ends[K] = Size;
        }
#endif
        for (int32 K = Local.Passed; K < Local.Num; ++K)
        {
            if (!(std::fabs(Local.Bottom(K)) < 1.0e30f) || !(std::fabs(Local.Base(K)) < 1.0e30f))
            {
                return false;
            }
            Ends[K] = CountNotShallower(Local.Reach[K]);
        }
        NumEnds = Local.Num;
    }

    // The column's materials: strata between bedrock and the top layer, air above the needed
    // voxels.
    const uint8 SurfaceMaterial = Config.SurfaceMaterial;
#if defined(__SSE2__)
    {
        const __m128i Index[2] = {_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                  _mm_setr_epi8(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31)};
        auto Below = [](__m128i I, int32 Count) { return _mm_cmplt_epi8(I, _mm_set1_epi8(static_cast<char>(Count))); };
        auto Pick = [](__m128i Mask, __m128i A, __m128i B) { return _mm_or_si128(_mm_and_si128(Mask, A), _mm_andnot_si128(Mask, B)); };
        const __m128i Surface = _mm_set1_epi8(static_cast<char>(SurfaceMaterial));
        const __m128i Bedrock = _mm_set1_epi8(static_cast<char>(255));
        // The ends fall with K: the strata every voxel is past pick the same material for all
        // of them (the last one's), and those no voxel is past pick nothing.
        int32 FirstPick = std::min(Local.Passed, NumEnds);
        int32 EndPick = NumEnds;
        while (FirstPick < NumEnds && Ends[FirstPick] >= Size)
        {
            ++FirstPick;
        }
        while (EndPick > FirstPick && Ends[EndPick - 1] <= 0)
        {
            --EndPick;
        }
        for (int32 Half = 0; Half < 2; ++Half)
        {
            const __m128i I = Index[Half];
            __m128i M = Materials.Of[FirstPick];
            for (int32 K = FirstPick; K < EndPick; ++K)
            {
                M = Pick(Below(I, Ends[K]), Materials.Of[K + 1], M);
            }
            M = Pick(Below(I, End), M, Surface);
            M = Pick(Below(I, First), Bedrock, M);
            M = _mm_and_si128(Below(I, NumNeeded), M);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(OutMaterial + 16 * Half), M);
        }
    }
#else
    for (int32 I = 0; I < Size; ++I)
    {
        int32 K = 0;
        while (K < NumEnds && I < Ends[K])
        {
            ++K;
        }
        OutMaterial[I] = I >= NumNeeded ? 0 : I < First ? 255 : I >= End ? SurfaceMaterial : Materials.Of[K];
    }
#endif
    if (First >= End)
    {
        return true;
    }

    // The range of the open voxels' unfolded depths, to rule veins out before looking at them.
    // Within a stratum's run the unfolded depth rises with the depth (the span it is divided by
    // stays fixed while the run keeps a millimetre off the stratum's bottom), so the run's ends
    // bound it; otherwise every voxel of the run is looked at.
    float Shallowest = std::numeric_limits<float>::infinity();
    float Deepest = -std::numeric_limits<float>::infinity();
    int32 K = Out.StratumOf(First);
    for (int32 RunStart = First; RunStart < End; --K)
    {
        const int32 RunEnd = K > 0 ? std::min(End, Ends[K - 1]) : End;
        if (RunEnd <= RunStart)
        {
            continue;
        }
        if (K < NumStrata && Local.Bottom(K) < Depth[RunStart] + 0.001f)
        {
#if defined(__SSE2__)
            // The divisions four at a time; the smallest and largest then picked in order.
            float Unfolded[Size];
            Local.UnfoldedInStratum(K, Depth + RunStart, RunEnd - RunStart, Unfolded);
            for (int32 I = 0; I < RunEnd - RunStart; ++I)
            {
                Shallowest = std::min(Shallowest, Unfolded[I]);
                Deepest = std::max(Deepest, Unfolded[I]);
            }
#else
            for (int32 I = RunStart; I < RunEnd; ++I)
            {
                const float U = Local.Unfolded(K, Depth[I]);
                Shallowest = std::min(Shallowest, U);
                Deepest = std::max(Deepest, U);
            }
#endif
        }
        else
        {
            float UDeep, UShallow;
#if defined(__SSE2__)
            // Both divisions at once.
            Local.UnfoldedPair(K, Depth[RunStart], Depth[RunEnd - 1], UDeep, UShallow);
#else
            UDeep = Local.Unfolded(K, Depth[RunStart]);
            UShallow = Local.Unfolded(K, Depth[RunEnd - 1]);
#endif
            Shallowest = std::min({Shallowest, UDeep, UShallow});
            Deepest = std::max({Deepest, UDeep, UShallow});
        }
        RunStart = RunEnd;
    }
    if (!std::isfinite(Shallowest) || !std::isfinite(Deepest))
    {
        return false;
    }
    Out.End = End;
    Out.Shallowest = Shallowest;
    Out.Deepest = Deepest;
    return true;
}

void FZorvTerrainGenerator::LayeredVeins(const int32* X, const int32* Y, int32 Lanes, const FOpenColumn* Columns, const FFoldedVeinInputs* VeinInputs,
                                          uint8* const* OutMaterial, int32 OutStride) const
{
    // The veins, as GeologyRun tries them: from the last (the last that passes wins, and a
    // voxel a later vein has claimed is not sampled again), each first ruled out over a
    // column's range of unfolded depths where its noise provably stays below its threshold.
    // That test is made for the columns together; the columns are sampled one by one.
    constexpr int32 Size = FOpenColumn::Size;
    static_assert(Size == 32);
    // Per lane, the voxels a later vein has claimed (bit I for voxel I), and the open ones
    // (First up to End).
    uint32 Claimed[VeinLanes];
    uint32 InRun[VeinLanes];
    // (With room for the pairs and quads read past the last voxel.)
    float VeinDepth[VeinLanes][Size + 4];
    int32 OreReady = 0;
    float LaneZ[VeinLanes * Size];
    // The columns' ranges side by side, read by every vein.
    float ColumnShallowest[VeinLanes], ColumnDeepest[VeinLanes];
    // And the range they all lie in (every lane taken has finite ends): a vein wholly above or
    // below it has no voxel within its depths in any of them.
    float GroupShallowest = std::numeric_limits<float>::infinity();
    float GroupDeepest = -std::numeric_limits<float>::infinity();
    for (int32 L = 0; L < VeinLanes; ++L)
    {
        ColumnShallowest[L] = Columns[L].Shallowest;
        ColumnDeepest[L] = Columns[L].Deepest;
        if ((Lanes & (1 << L)) != 0)
        {
            GroupShallowest = std::min(GroupShallowest, ColumnShallowest[L]);
            GroupDeepest = std::max(GroupDeepest, ColumnDeepest[L]);
        }
    }
    for (auto It = Config.Veins.rbegin(); It != Config.Veins.rend(); ++It)
    {
        const FZorvVein& Vein = *It;
        const float MinDepthM = Vein.MinDepthM;
        const float MaxDepthM = Vein.MaxDepthM;
        if (MaxDepthM < GroupShallowest || MinDepthM > GroupDeepest)
        {
            continue;
        }
        const bool bBounded = Vein.Threshold > 0.0f && Vein.Threshold < 1.0f;
        float Lo[VeinLanes], Hi[VeinLanes];
        int32 Inside = 0;
#if defined(__SSE2__)
        // Four lanes at a time (std::max(A, B) is B where A < B, as the vector max of B and A).
        static_assert(VeinLanes % 4 == 0);
        for (int32 L = 0; L < VeinLanes; L += 4)
        {
            const __m128 VLo = _mm_max_ps(_mm_set1_ps(MinDepthM), _mm_loadu_ps(ColumnShallowest + L));
            const __m128 VHi = _mm_min_ps(_mm_set1_ps(MaxDepthM), _mm_loadu_ps(ColumnDeepest + L));
            _mm_storeu_ps(Lo + L, VLo);
            _mm_storeu_ps(Hi + L, VHi);
            Inside |= _mm_movemask_ps(_mm_cmple_ps(VLo, VHi)) << L;
        }
        // Lanes with no voxel within the vein's depths are left out.
        Inside &= Lanes;
#else
        for (int32 L = 0; L < VeinLanes; ++L)
        {
            Lo[L] = std::max(ColumnShallowest[L], MinDepthM);
            Hi[L] = std::min(ColumnDeepest[L], MaxDepthM);
            // Lanes with no voxel within the vein's depths are left out.
            Inside |= ((Lanes & (1 << L)) != 0 && Lo[L] <= Hi[L]) ? 1 << L : 0;
        }
#endif
        if (Inside == 0)
        {
            continue; // the vein lies above or below all of these columns
        }
        const FFoldedVeinInputs& Inputs = VeinInputs[Config.Veins.rend() - It - 1];
        float NX[VeinLanes], NY[VeinLanes];
        Inputs.Columns(X, Y, VeinLanes, NX, NY);
        int32 Sample = Inside;
        // Per lane, the noise inputs beyond which the bound still holds (the bound gives every
        // lane's; without it every lane is open throughout).
        float OpenLo[VeinLanes], OpenHi[VeinLanes];
        if (!bBounded)
        {
            std::fill(OpenLo, OpenLo + VeinLanes, -std::numeric_limits<float>::infinity());
            std::fill(OpenHi, OpenHi + VeinLanes, std::numeric_limits<float>::infinity());
        }
        else
        {
            float ZLo[VeinLanes], ZHi[VeinLanes];
            Inputs.RoughRange(Lo, Hi, VeinLanes, ZLo, ZHi);
            for (int32 Left = ~Inside & ((1 << VeinLanes) - 1); Left != 0; Left &= Left - 1)
            {
                const int32 L = __builtin_ctz(static_cast<uint32>(Left));
                ZLo[L] = 1.0f; // an empty range: never shown to stay below
                ZHi[L] = 0.0f;
            }
            const float Limit = 2.0f * Vein.Threshold - 1.0f - 1.0e-4f;
            Sample = Inside & ~static_cast<int32>(FMath::PerlinNoise3DAlongZStaysAtOrBelowMany(NX, NY, ZLo, ZHi, VeinLanes, Limit, OpenLo, OpenHi));
        }
        // Each sampled lane's run of candidates, the lanes' inputs side by side (voxel First[L] + J
        // of lane L at [VeinLanes J + L]), their noise then tested for all of them together.
        static_assert(VeinLanes == NoiseAlongColumns::MaxColumns && Size <= NoiseAlongColumns::MaxSamples);
        int32 First[VeinLanes] = {}, Num[VeinLanes] = {};
        uint32 LaneCandidates[VeinLanes] = {};
        int32 Most = 0;
        // (The lanes sampled taken bit by bit: which of them are is too uneven to guess.)
        int32 Sampled = 0;
        for (int32 Left = Sample; Left != 0; Left &= Left - 1)
        {
            const int32 L = __builtin_ctz(static_cast<uint32>(Left));
            const FOpenColumn& Column = Columns[L];
            if ((OreReady & (1 << L)) == 0)
            {
                // The stratum and unfolded depth of each open voxel, worked out only now that
                // a vein samples.
                OreReady |= 1 << L;
                // The voxels are taken as the runs of one stratum each that the column was
                // opened with, from the deepest up.
                // (The runs fill First up to End; the voxels around them hold 0.)
                const FRunStrata& Local = Column.Strata;
                std::fill(VeinDepth[L], VeinDepth[L] + Column.First, 0.0f);
                std::fill(VeinDepth[L] + Column.End, VeinDepth[L] + Size + 4, 0.0f);
                int32 K = Column.StratumOf(Column.First);
                for (int32 RunStart = Column.First; RunStart < Column.End; --K)
                {
                    const int32 RunEnd = K > 0 ? std::min(Column.End, Column.Ends[K - 1]) : Column.End;
                    if (RunEnd <= RunStart)
                    {
                        continue;
                    }
#if defined(__SSE2__)
                    Local.UnfoldedInStratum(K, Column.Depth + RunStart, RunEnd - RunStart, VeinDepth[L] + RunStart);
#else
                    for (int32 I = RunStart; I < RunEnd; ++I)
                    {
                        VeinDepth[L][I] = Local.Unfolded(K, Column.Depth[I]);
                    }
#endif
                    RunStart = RunEnd;
                }
                Claimed[L] = 0;
                const uint32 BelowEnd = Column.End >= Size ? ~0u : (1u << Column.End) - 1u;
                InRun[L] = BelowEnd & ~((1u << Column.First) - 1u);
            }
            // The open voxels not yet claimed whose vein depth lies within the vein's depths
            // (bit I for voxel I), of those only the ones whose noise input may lie where the
            // bound has not settled it: every voxel whose input lies outside the lane's open
            // span stays below the threshold. A column's voxels take the vein depths in order,
            // so they lie side by side: their inputs and noise are worked out over the run from
            // the lowest to the highest of them, and the others of the run left out by mask.
            uint32 Candidates = 0;
#if defined(__SSE2__)
            {
                const __m128 VShallowest = _mm_set1_ps(MinDepthM);
                const __m128 VDeepest = _mm_set1_ps(MaxDepthM);
                const __m128 VOpenLo = _mm_set1_ps(OpenLo[L]);
                const __m128 VOpenHi = _mm_set1_ps(OpenHi[L]);
#pragma GCC unroll 8
                for (int32 Q = 0; Q < Size / 4; ++Q)
                {
                    const __m128 Depth = _mm_loadu_ps(VeinDepth[L] + 4 * Q);
                    const __m128 Within = _mm_and_ps(_mm_cmpnlt_ps(Depth, VShallowest), _mm_cmpngt_ps(Depth, VDeepest));
                    Candidates |= static_cast<uint32>(_mm_movemask_ps(Within) & Inputs.MayLieWithin4(Depth, VOpenLo, VOpenHi)) << (4 * Q);
                }
            }
#else
            for (int32 I = 0; I < Size; ++I)
            {
                const float Depth = VeinDepth[L][I];
                Candidates |= (!(Depth < MinDepthM) && !(Depth > MaxDepthM) && Inputs.MayLieWithin(Depth, OpenLo[L], OpenHi[L])) ? 1u << I : 0u;
            }
#endif
            Candidates &= InRun[L] & ~Claimed[L];
            if (Candidates == 0)
            {
                continue;
            }
            First[L] = __builtin_ctz(Candidates);
            Num[L] = 32 - __builtin_clz(Candidates) - First[L];
            LaneCandidates[L] = Candidates;
            Inputs.Z(VeinDepth[L] + First[L], (Num[L] + 1) & ~1, LaneZ + L, VeinLanes);
            Most = std::max(Most, Num[L]);
            Sampled |= 1 << L;
        }
        if (Most == 0)
        {
            continue;
        }
        // The lanes past their last sample repeat it (which keeps them in its cell); lanes
        // without samples hold 0.
        for (int32 L = 0; L < VeinLanes; ++L)
        {
            const float Last = Num[L] > 0 ? LaneZ[VeinLanes * (Num[L] - 1) + L] : 0.0f;
            for (int32 J = Num[L]; J < Most; ++J)
            {
                LaneZ[VeinLanes * J + L] = Last;
            }
        }
        uint32 Passed[VeinLanes];
        NoiseAlongColumns::Above(NX, NY, LaneZ, Num, VeinLanes, Vein.Threshold, Passed);
        for (int32 Left = Sampled; Left != 0; Left &= Left - 1)
        {
            const int32 L = __builtin_ctz(static_cast<uint32>(Left));
            uint32 Claims = (Passed[L] << First[L]) & LaneCandidates[L];
            Claimed[L] |= Claims;
            for (; Claims != 0; Claims &= Claims - 1)
            {
                OutMaterial[L][__builtin_ctz(Claims) * OutStride] = static_cast<uint8>(Vein.PaletteIndex);
            }
        }
    }
}

void FZorvTerrainGenerator::SampleRun(int32 X, int32 Y, int32 StartZ, int32 Count, int32 Step, FColumn& Column, const int32* ChamberList,
                                      int32 NumChambers, int8* OutDensity, uint8* OutMaterial, int32 OutStride) const
{
    // Ground with no layers, veins or top layer is the deep material wherever no bedrock rule
    // applies; the bedrock rules depend on the column only through the claim column.
    const bool bPlainGeology = Config.Strata.empty() && Config.Veins.empty() && Config.SurfaceMaterial == 0;
    const bool bClaimBedrockColumn = Config.ClaimColumnDepthM > 0.0f && (std::abs(X - Config.ClaimCenterVoxel.X) > Config.ClaimColumnHalfVoxels ||
                                                                        std::abs(Y - Config.ClaimCenterVoxel.Y) > Config.ClaimColumnHalfVoxels);
    const float ClaimFloorZ = Config.SurfaceBaseZ - 100.0f * Config.ClaimColumnDepthM;
    const float H = Column.H;

    // Voxels that need the geology rules are done together per block of the run.
    float DepthM[GeologyRunMax];
    bool Needed[GeologyRunMax];
    int32 NumNeeded = 0;
    int32 BlockStart = 0;
    for (int32 I = 0; I < Count; ++I)
    {
        const int32 Z = StartZ + I * Step;
        const float Below = H - 25.0f * static_cast<float>(Z);
        float Smallest = FLT_MAX;
        uint8 Lining = 0;
        const int32 D = DensityAt(X, Y, Z, H, ChamberList, NumChambers, Smallest, Lining);
        OutDensity[I * OutStride] = static_cast<int8>(D);
        uint8 Material;
        bool bGeology = false;
        if (D <= -64)
        {
            Material = 0;
        }
        else if (Lining != 0 && Smallest < 3.0f)
        {
            Material = Lining;
        }
        else if (bPlainGeology)
        {
            Material = (Z < Config.SiteMinVoxel.Z || (bClaimBedrockColumn && 25.0f * static_cast<float>(Z) <= ClaimFloorZ)) ? 255 : Config.DeepMaterial;
        }
        else
        {
            Material = 0;
            bGeology = true;
            DepthM[I - BlockStart] = std::max(Below * 0.01f, 0.0f);
            ++NumNeeded;
        }
        Needed[I - BlockStart] = bGeology;
        OutMaterial[I * OutStride] = Material;
        if (I - BlockStart + 1 == GeologyRunMax || I + 1 == Count)
        {
            if (NumNeeded > 0)
            {
                GeologyRun(X, Y, StartZ + BlockStart * Step, I - BlockStart + 1, Step, DepthM, Needed, Column, OutMaterial + BlockStart * OutStride,
                           OutStride);
            }
            BlockStart = I + 1;
            NumNeeded = 0;
        }
    }
}

int32 FZorvTerrainGenerator::DensityAt(int32 X, int32 Y, int32 Z, float H, const int32* ChamberList, int32 NumChambers, float& OutSmallest,
                                       uint8& OutLining) const
{
    if (NumChambers > 0)
    {
        const FVector P(25.0 * X, 25.0 * Y, 25.0 * Z);
        for (int32 C = 0; C < NumChambers; ++C)
        {
            const int32 Index = ChamberList[C];
            const float Distance = ChamberShapes[Index].GroundDistance(P) * 0.04f;
            if (Distance < OutSmallest)
            {
                OutSmallest = Distance;
                OutLining = Config.Chambers[Index].LiningMaterial;
            }
        }
        return FZorvChamberFinish::ChamberDensity(H, Z, OutSmallest);
    }
    const float Below = H - 25.0f * static_cast<float>(Z);
    if (Below >= 100.0f)
    {
        // A metre or more into the ground (or above it) the density has long saturated;
        // the rounding below would give exactly these values.
        return 127;
    }
    if (Below <= -100.0f)
    {
        return -127;
    }
    return FZorvChamberFinish::ScaledDensity(Below * 0.04f);
}

void FZorvTerrainGenerator::SampleDensityRun(int32 X, int32 Y, int32 StartZ, int32 Count, float SurfaceCm, int8* OutDensity) const
{
    // Often asked for a voxel or two at a time (a dug-or-not test): the list is the thread's
    // own, kept between calls, rather than a fresh allocation each time.
    thread_local TArray<int32> Near;
    Near.clear();
    CollectChambersNear(FIntVector(X, Y, StartZ), FIntVector(X, Y, StartZ + std::max(Count, 1) - 1), Near);
    for (int32 I = 0; I < Count; ++I)
    {
        float Smallest = FLT_MAX;
        uint8 Lining = 0;
        OutDensity[I] = static_cast<int8>(DensityAt(X, Y, StartZ + I, SurfaceCm, Near.data(), static_cast<int32>(Near.size()), Smallest, Lining));
    }
}

void FZorvTerrainGenerator::CollectChambersNear(const FIntVector& MinVoxel, const FIntVector& MaxVoxel, TArray<int32>& OutChambers) const
{
    // A chamber whose padded box lies more than 150 cm from every sample point answers a
    // distance above six voxel lengths everywhere there: it can neither cut the ground
    // (density saturates at four) nor line it (three), so it is left out.
    for (int32 I = 0; I < static_cast<int32>(Config.Chambers.size()); ++I)
    {
        const FZorvChamber& Chamber = Config.Chambers[I];
        const double Pad = Chamber.GetPadCm();
        double Sq = 0.0;
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            const double Lo = 25.0 * MinVoxel[Axis];
            const double Hi = 25.0 * MaxVoxel[Axis];
            const double C = Chamber.Center[Axis];
            const double Half = Chamber.HalfExtents[Axis] + Pad;
            const double Gap = std::max({(C - Half) - Hi, 0.0, Lo - (C + Half)});
            Sq += Gap * Gap;
        }
        if (Sq <= 151.0 * 151.0)
        {
            OutChambers.push_back(I);
        }
    }
}

void FZorvTerrainGenerator::SampleVoxel(int32 X, int32 Y, int32 Z, int8& OutDensity, uint8& OutMaterial) const
{
    FColumn Column;
    InitColumn(X, Y, Column);
    thread_local TArray<int32> Near;
    Near.clear();
    CollectChambersNear(FIntVector(X, Y, Z), FIntVector(X, Y, Z), Near);
    SampleRun(X, Y, Z, 1, 1, Column, Near.data(), static_cast<int32>(Near.size()), &OutDensity, &OutMaterial, 1);
}

void FZorvTerrainGenerator::SampleColumn(int32 X, int32 Y, int32 StartZ, int32 Count, int32 Step, int8* OutDensity, uint8* OutMaterial) const
{
    FColumn Column;
    InitColumn(X, Y, Column);
    const int32 EndZ = StartZ + (std::max(Count, 1) - 1) * Step;
    thread_local TArray<int32> Near;
    Near.clear();
    CollectChambersNear(FIntVector(X, Y, std::min(StartZ, EndZ)), FIntVector(X, Y, std::max(StartZ, EndZ)), Near);
    SampleRun(X, Y, StartZ, Count, Step, Column, Near.data(), static_cast<int32>(Near.size()), OutDensity, OutMaterial, 1);
}

void FZorvTerrainGenerator::SampleColumns(const int32* X, const int32* Y, int32 NumColumns, int32 StartZ, int32 Count, int8* OutDensity,
                                          uint8* OutMaterial) const
{
    if (NumColumns <= 0 || Count <= 0)
    {
        return;
    }
    thread_local TArray<FColumn> Columns;
    thread_local TArray<float> ColumnX, ColumnY, Heights, Deepest;
    thread_local TArray<int32> First;
    thread_local TArray<FZorvColumnCache*> Pending;
    thread_local TArray<int8> Shown;
    Columns.resize(NumColumns);
    ColumnX.resize(NumColumns);
    ColumnY.resize(NumColumns);
    Heights.resize(NumColumns);
    for (int32 C = 0; C < NumColumns; ++C)
    {
        ColumnX[C] = 25.0f * static_cast<float>(X[C]);
        ColumnY[C] = 25.0f * static_cast<float>(Y[C]);
    }
    GetSurfaceHeightsCm(ColumnX.data(), ColumnY.data(), NumColumns, Heights.data());
    for (int32 C = 0; C < NumColumns; ++C)
    {
        Columns[C].H = Heights[C];
        Columns[C].Cache = FZorvColumnCache(ColumnX[C], ColumnY[C]);
        Columns[C].TopLayer = -1;
    }
    // A column whose lowest voxel lies a metre or more above its surface is air throughout
    // (chambers only ever cut), so it never asks for its strata or top layer.
    thread_local TArray<int32> Ground;
    Ground.clear();
    for (int32 C = 0; C < NumColumns; ++C)
    {
        if (!(Heights[C] - 25.0f * static_cast<float>(StartZ) <= -100.0f))
        {
            Ground.push_back(C);
        }
    }
    const int32 NumGround = static_cast<int32>(Ground.size());
    if (Config.GeneratorVersion >= 2 && !StrataShapes.empty() && NumGround > 0)
    {
        // The lowest voxel of a column lies deepest.
        Deepest.resize(NumGround);
        First.resize(NumGround);
        Pending.resize(NumGround);
        for (int32 G = 0; G < NumGround; ++G)
        {
            const int32 C = Ground[G];
            Deepest[G] = std::max((Heights[C] - 25.0f * static_cast<float>(StartZ)) * 0.01f, 0.0f);
            First[G] = FirstStratumNeeded(std::max((Heights[C] - 25.0f * static_cast<float>(StartZ + Count - 1)) * 0.01f, 0.0f));
            Pending[G] = &Columns[C].Cache;
        }
        FillStrataCaches(Pending.data(), Deepest.data(), First.data(), NumGround);
    }
    if (Config.SurfaceMaterial != 0 && NumGround > 0)
    {
        thread_local TArray<int32> GroundX, GroundY;
        GroundX.resize(NumGround);
        GroundY.resize(NumGround);
        Shown.resize(NumGround);
        for (int32 G = 0; G < NumGround; ++G)
        {
            GroundX[G] = X[Ground[G]];
            GroundY[G] = Y[Ground[G]];
        }
        TopLayersShown(GroundX.data(), GroundY.data(), NumGround, Shown.data());
        for (int32 G = 0; G < NumGround; ++G)
        {
            Columns[Ground[G]].TopLayer = Shown[G];
        }
    }
    thread_local TArray<int32> Near;
    for (int32 C = 0; C < NumColumns; ++C)
    {
        Near.clear();
        CollectChambersNear(FIntVector(X[C], Y[C], StartZ), FIntVector(X[C], Y[C], StartZ + Count - 1), Near);
        SampleRun(X[C], Y[C], StartZ, Count, 1, Columns[C], Near.data(), static_cast<int32>(Near.size()),
                  OutDensity + static_cast<size_t>(C) * Count, OutMaterial + static_cast<size_t>(C) * Count, 1);
    }
}

void FZorvTerrainGenerator::FillChunk(const FIntVector& ChunkCoord, int8* OutDensity, uint8* OutMaterial) const
{
    constexpr int32 N = FZorvVoxelChunk::Size;
    float Heights[N * N];
    FillOpenChunk(ChunkCoord, Heights, OutDensity, OutMaterial);
    thread_local TArray<int32> Near;
    Near.clear();
    const FIntVector Lo = ChunkCoord * N;
    CollectChambersNear(Lo, Lo + FIntVector(N - 1, N - 1, N - 1), Near);
    if (!Near.empty())
    {
        CutChambers(ChunkCoord, Heights, Near, OutDensity, OutMaterial);
    }
}

void FZorvTerrainGenerator::CutChambers(const FIntVector& ChunkCoord, const float* Heights, const TArray<int32>& Near, int8* OutDensity,
                                        uint8* OutMaterial) const
{
    // A chamber only ever lowers a density (the smaller of the ground's and its own), so the
    // ground as it lies without chambers holds the geology of every voxel a chamber leaves
    // solid. A chamber 100 cm or more from a voxel changes nothing there: the density has
    // saturated at four voxel lengths and a lining reaches three. One 100 cm or more inside
    // empties it whatever else is near. The chunk is taken in blocks, each weighed against its
    // chambers at its centre: a block all on one side of a chamber's wall leaves the chamber
    // out or is emptied in one go; the others are split, and the smallest blocks (two voxels a
    // side) still near a wall are weighed against those chambers voxel by voxel, a chamber at a
    // time.
    constexpr int32 N = FZorvVoxelChunk::Size;
    constexpr double SaturatedCm = 100.0;
    const FIntVector Origin = ChunkCoord * N;
    const int32 NumNear = static_cast<int32>(Near.size());
    // Per near chamber (by its place in Near), the blocks it is weighed at; the blocks weighed,
    // each by the local index of its lowest voxel.
    thread_local TArray<TArray<int32>> Weighed;
    thread_local int32 TouchedBlocks[FZorvVoxelChunk::NumVoxels / 8];
    int32 NumTouched = 0;
    Weighed.resize(std::max<size_t>(Weighed.size(), Near.size()));
    for (int32 C = 0; C < NumNear; ++C)
    {
        Weighed[C].clear();
    }
    struct FCutter
    {
        const FZorvTerrainGenerator& Gen;
        const FIntVector& Origin;
        const TArray<int32>& Near;
        int8* Density;
        uint8* Material;
        /// The blocks touched so far (each at most once) and how many.
        int32* Touched;
        int32* NumTouched;
        /// Room for the lists of the chambers still reaching a block, one list a level.
        int32* Lists;
        /// Room for the low and high bounds of eight blocks per chamber, one set a level.
        double* Bounds;

        void Empty(int32 LX, int32 LY, int32 LZ, int32 Size) const
        {
            for (int32 Z = LZ; Z < LZ + Size; ++Z)
            {
                for (int32 Y = LY; Y < LY + Size; ++Y)
                {
                    const int32 I = FZorvVoxelChunk::LocalIndex(LX, Y, Z);
                    std::memset(Density + I, -127, Size);
                    std::memset(Material + I, 0, Size);
                }
            }
        }

        void Gather(int32 LX, int32 LY, int32 LZ, const int32* List, int32 Num) const
        {
            // A block that is air already throughout stays so: a chamber cannot make it any
            // emptier. The others are weighed whole (their air voxels come out as air again).
            const int32 I = FZorvVoxelChunk::LocalIndex(LX, LY, LZ);
            uint16 Pairs[4];
            std::memcpy(Pairs + 0, Density + I, 2);
            std::memcpy(Pairs + 1, Density + I + 32, 2);
            std::memcpy(Pairs + 2, Density + I + 1024, 2);
            std::memcpy(Pairs + 3, Density + I + 1056, 2);
            constexpr uint16 Air = static_cast<uint16>(0x8181); // two voxels of -127
            if (Pairs[0] == Air && Pairs[1] == Air && Pairs[2] == Air && Pairs[3] == Air)
            {
                return;
            }
            Touched[(*NumTouched)++] = I;
            if (Near.size() > 1)
            {
                for (int32 C = 0; C < Num; ++C)
                {
                    Weighed[List[C]].push_back(I);
                }
            }
        }

        /// The eight blocks of half Size a side that make up the block of Size at (LX, LY, LZ),
        /// weighed against the chambers of List (places in Near) at their centres together.
        void Cut(int32 LX, int32 LY, int32 LZ, int32 Size, int32 Level, const int32* List, int32 Num) const
        {
            const int32 Sub = Size / 2;
            // The blocks' voxels lie within Radius of their centres.
            const double Half = 12.5 * (Sub - 1);
            const double Radius = 1.7320508075688772 * Half + 0.01;
            FVector Centres[8];
            for (int32 K = 0; K < 8; ++K)
            {
                Centres[K] = FVector(25.0 * (Origin.X + LX + (K & 1) * Sub) + Half, 25.0 * (Origin.Y + LY + ((K >> 1) & 1) * Sub) + Half,
                                     25.0 * (Origin.Z + LZ + (K >> 2) * Sub) + Half);
            }
            const int32 NumNear = static_cast<int32>(Near.size());
            double* Low = Bounds + Level * 16 * NumNear;
            double* High = Low + 8 * NumNear;
            for (int32 C = 0; C < Num; ++C)
            {
                Gen.ChamberShapes[Near[List[C]]].GroundDistanceBoundsMany(Centres, 8, Radius, Low + 8 * C, High + 8 * C);
            }
            int32* Reaching = Lists + Level * NumNear;
            for (int32 K = 0; K < 8; ++K)
            {
                const int32 BX = LX + (K & 1) * Sub;
                const int32 BY = LY + ((K >> 1) & 1) * Sub;
                const int32 BZ = LZ + (K >> 2) * Sub;
                int32 NumReaching = 0;
                bool bEmptied = false;
                for (int32 C = 0; C < Num && !bEmptied; ++C)
                {
                    if (High[8 * C + K] <= -SaturatedCm)
                    {
                        Empty(BX, BY, BZ, Sub);
                        bEmptied = true;
                    }
                    else if (Low[8 * C + K] < SaturatedCm)
                    {
                        Reaching[NumReaching++] = List[C];
                    }
                }
                if (bEmptied || NumReaching == 0)
                {
                    continue;
                }
                if (Sub <= 2)
                {
                    Gather(BX, BY, BZ, Reaching, NumReaching);
                }
                else
                {
                    Cut(BX, BY, BZ, Sub, Level + 1, Reaching, NumReaching);
                }
            }
        }
    };
    // Blocks of 16, 8, 4 and 2 voxels a side.
    thread_local TArray<int32> Lists;
    thread_local TArray<double> Bounds;
    Lists.resize(static_cast<size_t>(5) * NumNear);
    Bounds.resize(static_cast<size_t>(4 * 16) * NumNear);
    int32* All = Lists.data() + static_cast<size_t>(4) * NumNear;
    for (int32 C = 0; C < NumNear; ++C)
    {
        All[C] = C;
    }
    const FCutter Cutter{*this, Origin, Near, OutDensity, OutMaterial, TouchedBlocks, &NumTouched, Lists.data(), Bounds.data()};
    const FZorvChamberShape& First = ChamberShapes[Near[0]];
    if (NumNear == 1 && First.bHasVolume && !First.bCave)
    {
        // One box: a voxel's distance is the box distance of its offsets from the faces, one per
        // axis, so the blocks it reaches and the ones it empties follow from the grid's lines
        // without a bound. A block 101 cm or more beyond a face on one axis lies as far from the
        // box; one 101 cm or more inside every face lies as deep inside it.
        uint8 Reached[3][N / 2];
        uint8 Deep[3][N / 2];
        const int32 OriginOf[3] = {Origin.X, Origin.Y, Origin.Z};
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            for (int32 B = 0; B < N / 2; ++B)
            {
                const double Q0 = std::abs(25.0 * (OriginOf[Axis] + 2 * B) - First.Center[Axis]) - First.HalfExtents[Axis];
                const double Q1 = std::abs(25.0 * (OriginOf[Axis] + 2 * B + 1) - First.Center[Axis]) - First.HalfExtents[Axis];
                Reached[Axis][B] = (Q0 < 101.0 || Q1 < 101.0) ? 1 : 0;
                Deep[Axis][B] = (Q0 <= -101.0 && Q1 <= -101.0) ? 1 : 0;
            }
        }
        for (int32 BZ = 0; BZ < N / 2; ++BZ)
        {
            for (int32 BY = 0; BY < N / 2; ++BY)
            {
                if (!Reached[2][BZ] || !Reached[1][BY])
                {
                    continue;
                }
                for (int32 BX = 0; BX < N / 2; ++BX)
                {
                    if (!Reached[0][BX])
                    {
                        continue;
                    }
                    if (Deep[0][BX] && Deep[1][BY] && Deep[2][BZ])
                    {
                        Cutter.Empty(2 * BX, 2 * BY, 2 * BZ, 2);
                    }
                    else
                    {
                        Cutter.Gather(2 * BX, 2 * BY, 2 * BZ, All, 1);
                    }
                }
            }
        }
    }
    else
    {
        Cutter.Cut(0, 0, 0, N, 0, All, NumNear);
    }
    if (NumTouched == 0)
    {
        return;
    }

    // A voxel's density and material from the nearest chamber's scaled distance and lining.
    // The lists below are read through plain pointers: a byte written may alias anything else
    // reached through a reference, which would then be fetched again for every voxel.
    const int32 OriginZ = Origin.Z;
    // A chunk whose top layer lies four voxel lengths or more below the ground everywhere (each
    // step of the ground's distance rounds monotonically, so every layer below lies as deep)
    // takes a cut voxel's density from its chamber distance alone: that is the smaller.
    bool bDeep = true;
    {
        const float Top25 = 25.0f * static_cast<float>(OriginZ + N - 1);
        for (int32 I = 0; I < N * N; ++I)
        {
            bDeep = bDeep && (Heights[I] - Top25) * 0.04f >= 4.0f;
        }
    }
    const FZorvChamberFinish Finish(Heights, OriginZ, bDeep, OutDensity, OutMaterial);
    // The distances of a chamber's blocks, voxel K of block J at [8 J + K]; a voxel's local
    // index from its block's and K.
    thread_local TArray<float> Cm;
    const auto Distances = [&](int32 C, const int32* Blocks, int32 Count) {
        // The scratch only ever grows: a list longer than the last is made room for once.
        Cm.resize(std::max<size_t>(Cm.size(), static_cast<size_t>(8) * Count));
        ChamberShapes[Near[C]].GroundDistancesOfBlocks(Origin, Blocks, Count, SaturatedCm, Cm.data());
    };
    constexpr const int32* BlockVoxel = FZorvChamberFinish::BlockVoxel;
    if (NumNear == 1)
    {
        // One chamber: each voxel's nearest is that one wherever its distance is below the
        // largest float, as the comparison of the nearest below finds it.
        Distances(0, TouchedBlocks, NumTouched);
        Finish.FromDistances(TouchedBlocks, NumTouched, Cm.data(), Config.Chambers[Near[0]].LiningMaterial);
        return;
    }

    // The nearest chamber of each voxel weighed and its lining, the chambers taken in the
    // order DensityAt takes them, so that the first of equals wins as it does there.
    thread_local float SmallestOf[FZorvVoxelChunk::NumVoxels];
    thread_local uint8 LiningOf[FZorvVoxelChunk::NumVoxels];
    float* Smallest = SmallestOf;
    uint8* Lining = LiningOf;
    for (int32 J = 0; J < NumTouched; ++J)
    {
        for (int32 K = 0; K < 8; ++K)
        {
            Smallest[TouchedBlocks[J] + BlockVoxel[K]] = FLT_MAX;
            Lining[TouchedBlocks[J] + BlockVoxel[K]] = 0;
        }
    }
    for (int32 C = 0; C < NumNear; ++C)
    {
        if (C > 0)
        {
            // A voxel an earlier chamber has emptied through four voxel lengths or more is air
            // whatever the later ones say (its density saturated, so no lining shows): a block
            // emptied so throughout is left out of the later chambers' distances.
            TArray<int32>& List = Weighed[C];
            size_t Kept = 0;
            for (const int32 Block : List)
            {
                bool bOpen = false;
                for (int32 K = 0; K < 8; ++K)
                {
                    bOpen |= !(Smallest[Block + BlockVoxel[K]] < -4.0f);
                }
                if (bOpen)
                {
                    List[Kept++] = Block;
                }
            }
            List.resize(Kept);
        }
        if (Weighed[C].empty())
        {
            continue;
        }
        Distances(C, Weighed[C].data(), static_cast<int32>(Weighed[C].size()));
        const uint8 ChamberLining = Config.Chambers[Near[C]].LiningMaterial;
        const int32 Count = static_cast<int32>(Weighed[C].size());
        const int32* Blocks = Weighed[C].data();
        const float* Scaled = Cm.data();
        for (int32 J = 0; J < Count; ++J)
        {
            for (int32 K = 0; K < 8; ++K)
            {
                const int32 I = Blocks[J] + BlockVoxel[K];
                const float Distance = Scaled[8 * J + K] * 0.04f;
                if (Distance < Smallest[I])
                {
                    Smallest[I] = Distance;
                    Lining[I] = ChamberLining;
                }
            }
        }
    }
    Finish.FromNearest(TouchedBlocks, NumTouched, Smallest, Lining);
}

void FZorvTerrainGenerator::FillOpenChunk(const FIntVector& ChunkCoord, float* Heights, int8* OutDensity, uint8* OutMaterial) const
{
    constexpr int32 N = FZorvVoxelChunk::Size;
    const int32 X0 = ChunkCoord.X * N;
    const int32 Y0 = ChunkCoord.Y * N;
    const int32 Z0 = ChunkCoord.Z * N;

    // Without chambers the chunk is filled layer by layer, so that both arrays are written
    // in order; each column keeps its own surface height and strata cache throughout, in the
    // memo of its chunk column for the chunks above and below.
    bool bKnown = false;
    FColumn* const Columns = FColumnMemo::OfThread().Find(MemoIdentity, ChunkCoord.X, ChunkCoord.Y, bKnown);
    if (bKnown)
    {
        for (int32 I = 0; I < N * N; ++I)
        {
            Heights[I] = Columns[I].H;
        }
    }
    else
    {
        float ColumnX[N * N];
        float ColumnY[N * N];
        for (int32 I = 0; I < N * N; ++I)
        {
            ColumnX[I] = 25.0f * static_cast<float>(X0 + (I & (N - 1)));
            ColumnY[I] = 25.0f * static_cast<float>(Y0 + I / N);
        }
        GetSurfaceHeightsCm(ColumnX, ColumnY, N * N, Heights);
        for (int32 I = 0; I < N * N; ++I)
        {
            // A fresh cache without clearing the bottoms: none is read before it is marked valid.
            FColumn& Column = Columns[I];
            Column.H = Heights[I];
            Column.Cache.XCm = ColumnX[I];
            Column.Cache.YCm = ColumnY[I];
            Column.Cache.ValidMask = 0;
            Column.TopLayer = -1;
        }
    }
    const bool bPlainGeology = Config.Strata.empty() && Config.Veins.empty() && Config.SurfaceMaterial == 0;
    const bool bHasClaimColumn = Config.ClaimColumnDepthM > 0.0f;
    const float ClaimFloorZ = Config.SurfaceBaseZ - 100.0f * Config.ClaimColumnDepthM;
    // Which columns lie outside the claim column (bedrock below its depth): only the plain
    // ground's layers read it (layered ground's columns find their bedrock themselves).
    uint8 OutsideClaim[N * N];
    for (int32 I = 0; bPlainGeology && I < N * N; ++I)
    {
        const int32 X = X0 + (I & (N - 1));
        const int32 Y = Y0 + I / N;
        OutsideClaim[I] = (std::abs(X - Config.ClaimCenterVoxel.X) > Config.ClaimColumnHalfVoxels ||
                           std::abs(Y - Config.ClaimCenterVoxel.Y) > Config.ClaimColumnHalfVoxels) ? 1 : 0;
    }
    // Without chambers a column's density falls as z rises: the voxels that are not air are its
    // lowest ones, as many as it has.
    uint8 NumGround[N * N] = {};
    // A chunk whose top layer lies so far below the lowest surface that even there the density
    // has saturated is solid throughout: each step of DensityLayer's sum rounds monotonically,
    // so no voxel's sum lies below that one's.
    bool bSolid = false;
    {
        float Lowest = Heights[0];
        bool bNumbers = true;
        for (int32 I = 0; I < N * N; ++I)
        {
            bNumbers = bNumbers && !std::isnan(Heights[I]);
            Lowest = std::min(Lowest, Heights[I]);
        }
        const float Top25 = 25.0f * static_cast<float>(Z0 + N - 1);
        bSolid = bNumbers && 32.0f * ((Lowest - Top25) * 0.04f) + 0.5f >= 127.0f;
    }
    if (bSolid)
    {
        std::memset(OutDensity, 127, N * N * N);
        std::memset(NumGround, N, N * N);
    }
    for (int32 LZ = 0; LZ < N; ++LZ)
    {
        const int32 Z = Z0 + LZ;
        const float Z25 = 25.0f * static_cast<float>(Z);
        const bool bBelowSite = Z < Config.SiteMinVoxel.Z;
        const bool bClaimDepth = bHasClaimColumn && Z25 <= ClaimFloorZ;
        int8* __restrict Density = OutDensity + LZ * N * N;
        uint8* __restrict Material = OutMaterial + LZ * N * N;
        if (!bSolid)
        {
            DensityLayer(Heights, Z25, Density);
        }
        if (bPlainGeology)
        {
            const uint8 Ground = bBelowSite ? 255 : Config.DeepMaterial;
            uint8 Solid[N * N];
            for (int32 I = 0; I < N * N; ++I)
            {
                Solid[I] = (bClaimDepth && OutsideClaim[I]) ? 255 : Ground;
            }
            MaterialLayer(Density, Solid, Material);
            continue;
        }
        if (!bSolid)
        {
            CountGround(Density, NumGround);
        }
    }
    if (bPlainGeology)
    {
        return;
    }
    // Layered ground: each column's geology in one run, so that its veins' noise is sampled
    // along the column.
    static_assert(N <= GeologyRunMax);
    int32 TopFirstNeeded[N * N];
    std::fill(TopFirstNeeded, TopFirstNeeded + N * N, -1);
    if (Config.GeneratorVersion >= 2 && !StrataShapes.empty())
    {
        PrepareStrata(X0, Y0, Z0, Heights, NumGround, Columns, TopFirstNeeded);
    }
    if (Config.SurfaceMaterial != 0)
    {
        // Whether the top layer shows, for the columns that may ask, all at once (the runs would
        // ask one by one). A column's shallowest ground voxel is its highest one: where even
        // that lies at or below the layer's depth, no voxel of it asks.
        int32 ColumnX[N * N];
        int32 ColumnY[N * N];
        int32 Asking[N * N];
        int8 Shown[N * N];
        int32 NumAsking = 0;
        const float SurfaceLayerM = Config.SurfaceLayerM;
        for (int32 I = 0; I < N * N; ++I)
        {
            if (NumGround[I] == 0 || Columns[I].TopLayer >= 0)
            {
                continue;
            }
            const float Shallowest = std::max((Heights[I] - 25.0f * static_cast<float>(Z0 + NumGround[I] - 1)) * 0.01f, 0.0f);
            if (Shallowest >= SurfaceLayerM)
            {
                continue;
            }
            ColumnX[NumAsking] = X0 + (I & (N - 1));
            ColumnY[NumAsking] = Y0 + I / N;
            Asking[NumAsking++] = I;
        }
        TopLayersShown(ColumnX, ColumnY, NumAsking, Shown);
        for (int32 J = 0; J < NumAsking; ++J)
        {
            Columns[Asking[J]].TopLayer = Shown[J];
        }
    }
    const bool bFoldedStrata = Config.GeneratorVersion >= 2 && !StrataShapes.empty();
    const bool bVeins = !Config.Veins.empty();
    // Each column's materials are worked out in column-major order, so that a column's voxels
    // lie side by side, and turned into the chunk's order once at the end.
    thread_local uint8 ColumnMajor[N * N * N];
    // A stratum's material for every stratum index a column may take (the deep material past
    // the last).
    FStrataMaterials Materials;
    if (bFoldedStrata)
    {
        Materials.Fill(Config);
    }
    // Each vein's lookup, made once for the chunk's groups of columns.
    thread_local TArray<FFoldedVeinInputs> VeinInputs;
    VeinInputs.clear();
    for (const FZorvVein& Vein : Config.Veins)
    {
        VeinInputs.emplace_back(*this, Vein);
    }
    static_assert((N * N) % VeinLanes == 0);
    for (int32 Group = 0; Group < N * N; Group += VeinLanes)
    {
        // Neighbouring columns of a row together, so that their veins are ruled out together.
        FOpenColumn Open[VeinLanes];
        int32 Lanes = 0;
        int32 GroupX[VeinLanes] = {}, GroupY[VeinLanes] = {};
        uint8* GroupOut[VeinLanes] = {};
        for (int32 L = 0; L < VeinLanes; ++L)
        {
            const int32 I = Group + L;
            uint8* ColumnOut = ColumnMajor + I * N;
            const int32 NumNeeded = NumGround[I];
            if (NumNeeded == 0)
            {
                std::memset(ColumnOut, 0, N);
                continue;
            }
            const int32 X = X0 + (I & (N - 1));
            const int32 Y = Y0 + I / N;
            if (bFoldedStrata && OpenLayeredColumn(X, Y, Z0, NumNeeded, Columns[I], Materials, ColumnOut, Open[L], TopFirstNeeded[I]))
            {
                if (bVeins && Open[L].First < Open[L].End)
                {
                    Lanes |= 1 << L;
                    GroupX[L] = X;
                    GroupY[L] = Y;
                    GroupOut[L] = ColumnOut;
                }
                continue;
            }
            float DepthM[N];
            bool Needed[N];
            for (int32 LZ = 0; LZ < N; ++LZ)
            {
                const float Below = Heights[I] - 25.0f * static_cast<float>(Z0 + LZ);
                DepthM[LZ] = std::max(Below * 0.01f, 0.0f);
                Needed[LZ] = LZ < NumNeeded;
            }
            std::memset(ColumnOut, 0, N);
            GeologyRun(X, Y, Z0, N, 1, DepthM, Needed, Columns[I], ColumnOut, 1);
        }
        if (Lanes != 0)
        {
            LayeredVeins(GroupX, GroupY, Lanes, Open, VeinInputs.data(), GroupOut, 1);
        }
    }
    ColumnsToLayers(ColumnMajor, OutMaterial);
}

void FZorvTerrainGenerator::PrepareStrata(int32 X0, int32 Y0, int32 Z0, const float* Heights, const uint8* NumGround, FColumn* Columns,
                                          int32* OutFirstNeeded) const
{
    // The strata a column's voxels look up are the first ones down to the one its deepest
    // voxel lies in: a voxel past a stratum lies deeper than its bottom, so the deepest voxel
    // is past every stratum any of them is. Those bottoms are worked out here for the whole
    // chunk, stratum by stratum, so that neighbouring columns share their noise lookups; the
    // lookups then find them in the columns' caches.
    constexpr int32 N = FZorvVoxelChunk::Size;
    const int32 SiteMinZ = Config.SiteMinVoxel.Z;
    const bool bClaim = Config.ClaimColumnDepthM > 0.0f;
    const float ClaimFloorZ = Config.SurfaceBaseZ - 100.0f * Config.ClaimColumnDepthM;
    int32 List[N * N];
    float Deepest[N * N];
    int32 First[N * N];
    int32 Num = 0;
    // The lowest voxel of the chunk that is not bedrock, in the claim column and outside it (N
    // where there is none): the same for every column of each kind.
    int32 LowestOpen[2] = {N, N};
    for (int32 Outside = 0; Outside < 2; ++Outside)
    {
        for (int32 LZ = 0; LZ < N; ++LZ)
        {
            const int32 Z = Z0 + LZ;
            if (!(Z < SiteMinZ || (Outside != 0 && bClaim && 25.0f * static_cast<float>(Z) <= ClaimFloorZ)))
            {
                LowestOpen[Outside] = LZ;
                break;
            }
        }
    }
    for (int32 I = 0; I < N * N; ++I)
    {
        const int32 X = X0 + (I & (N - 1));
        const int32 Y = Y0 + I / N;
        const bool bOutside =
            std::abs(X - Config.ClaimCenterVoxel.X) > Config.ClaimColumnHalfVoxels || std::abs(Y - Config.ClaimCenterVoxel.Y) > Config.ClaimColumnHalfVoxels;
        // A column's ground is its lowest NumGround[I] voxels: the lowest of those that is not
        // bedrock is the deepest voxel that looks strata up, its highest one the shallowest.
        const int32 LZ = LowestOpen[bOutside ? 1 : 0];
        const int32 Top = NumGround[I] - 1;
        if (LZ > Top)
        {
            continue;
        }
        Deepest[Num] = std::max((Heights[I] - 25.0f * static_cast<float>(Z0 + LZ)) * 0.01f, 0.0f);
        First[Num] = FirstStratumNeeded(std::max((Heights[I] - 25.0f * static_cast<float>(Z0 + Top)) * 0.01f, 0.0f));
        OutFirstNeeded[I] = First[Num];
        List[Num++] = I;
    }
    FZorvColumnCache* Caches[N * N];
    for (int32 J = 0; J < Num; ++J)
    {
        Caches[J] = &Columns[List[J]].Cache;
    }
    FillStrataCaches(Caches, Deepest, First, Num);
}

void FZorvTerrainGenerator::FillStrataCaches(FZorvColumnCache** Caches, float* Deepest, int32* First, int32 Count) const
{
    // A lookup at depth D lies past stratum K only if one at the deepest depth does, so the
    // strata a column needs are the first ones down to the one its deepest lookup lies in; of
    // those, the ones above First[J] none of its lookups reads. What a column's bottoms share
    // (its fold coordinates) is worked out once for all strata.
    const int32 NumShapes = std::min(static_cast<int32>(StrataShapes.size()), 32);
    if (NumShapes == 0 || Count <= 0)
    {
        return;
    }
    // The columns are made once and then only pointed at. A column joins the columns at work
    // at the first stratum it reads and leaves them at the first one its deepest lookup is not
    // past; until it joins, it is not looked at (most columns of a deep chunk read only the
    // last few bottoms of the strata the loop runs over).
    thread_local TArray<FFoldColumn> Made;
    thread_local TArray<const FFoldColumn*> Batch;
    thread_local TArray<float> Bottom;
    thread_local TArray<int32> Waiting;
    thread_local TArray<int32> Working;
    thread_local TArray<int32> Batched;
    thread_local TArray<uint8> IsMade;
    Made.resize(Count);
    Batched.resize(Count);
    IsMade.resize(Count);
    Batch.resize(Count);
    Bottom.resize(Count);
    Waiting.resize(Count);
    Working.resize(Count);
    // Plain pointers to the scratch, so that the stores below need not be taken to move them.
    const FFoldColumn** const BatchOf = Batch.data();
    const float* const BottomOf = Bottom.data();
    int32* const WaitingOf = Waiting.data();
    int32* const WorkingOf = Working.data();
    int32* const BatchedOf = Batched.data();
    // The columns whose caches already hold every bottom they read (a chunk above left them)
    // are left out: each one's own walk down its strata, as the loop below takes it, meets no
    // bottom missing before its deepest lookup stops.
    thread_local TArray<uint8> Needs;
    Needs.resize(Count);
    uint8* const NeedsOf = Needs.data();
    const FZorvStratumShape* const Shapes = StrataShapes.data();
    for (int32 J = 0; J < Count; ++J)
    {
        const FZorvColumnCache& Cache = *Caches[J];
        const float D = Deepest[J];
        uint8 bNeeds = 0;
        for (int32 K = std::max(First[J], 0); K < NumShapes; ++K)
        {
            if ((Cache.ValidMask & (1u << K)) == 0)
            {
                bNeeds = 1;
                break;
            }
            const FZorvStratumShape& S = Shapes[K];
            if (!(D >= S.BaseM - S.MaxDevM && (D >= S.BaseM + S.MaxDevM || D >= Cache.BottomM[K])))
            {
                break;
            }
        }
        NeedsOf[J] = bNeeds;
    }
    // The columns that read any of these bottoms, by the first stratum they read.
    int32 Joining[33] = {};
    for (int32 J = 0; J < Count; ++J)
    {
        if (First[J] < NumShapes && NeedsOf[J] != 0)
        {
            ++Joining[std::max(First[J], 0) + 1];
        }
    }
    for (int32 K = 0; K < NumShapes; ++K)
    {
        Joining[K + 1] += Joining[K];
    }
    const int32 NumWaiting = Joining[NumShapes];
    for (int32 J = 0; J < Count; ++J)
    {
        if (First[J] < NumShapes && NeedsOf[J] != 0)
        {
            WaitingOf[Joining[std::max(First[J], 0)]++] = J;
            IsMade[J] = 0;
        }
    }
    int32 Joined = 0;
    int32 NumWorking = 0;
    for (int32 K = 0; K < NumShapes && (NumWorking > 0 || Joined < NumWaiting); ++K)
    {
        while (Joined < NumWaiting && First[WaitingOf[Joined]] <= K)
        {
            WorkingOf[NumWorking++] = WaitingOf[Joined++];
        }
        if (NumWorking == 0)
        {
            continue;
        }
        // The bottoms of the columns at work that their caches do not hold yet, side by side
        // (a bottom does not depend on the columns worked out beside it).
        const uint32 Bit = 1u << K;
        int32 NumBatch = 0;
        for (int32 A = 0; A < NumWorking; ++A)
        {
            const int32 J = WorkingOf[A];
            if ((Caches[J]->ValidMask & Bit) != 0)
            {
                continue;
            }
            // A column's fold coordinates are made once it first needs a bottom (a column whose
            // bottoms a chunk above it left may need none).
            if (IsMade[J] == 0)
            {
                Made[J] = MakeFoldColumn(Caches[J]->XCm, Caches[J]->YCm);
                IsMade[J] = 1;
            }
            BatchOf[NumBatch] = &Made[J];
            BatchedOf[NumBatch++] = J;
        }
        FoldedBottomsOf(BatchOf, NumBatch, K, Bottom.data());
        for (int32 B = 0; B < NumBatch; ++B)
        {
            FZorvColumnCache& Cache = *Caches[BatchedOf[B]];
            Cache.BottomM[K] = BottomOf[B];
            Cache.ValidMask |= Bit;
        }
        const FZorvStratumShape& S = StrataShapes[K];
        int32 Next = 0;
        for (int32 A = 0; A < NumWorking; ++A)
        {
            const int32 J = WorkingOf[A];
            const float D = Deepest[J];
            const float Below = Caches[J]->BottomM[K];
            const bool bPast = D >= S.BaseM - S.MaxDevM && (D >= S.BaseM + S.MaxDevM || D >= Below);
            // Moved down whether kept or not (Next never passes A), and kept by the count.
            WorkingOf[Next] = J;
            Next += bPast ? 1 : 0;
        }
        NumWorking = Next;
    }
}

int32 FZorvTerrainGenerator::FirstStratumNeeded(float ShallowestM) const
{
    // Stratum K is passed by a lookup at least StrataPassedM[K] deep whatever the bottoms of
    // strata 0 ... K: it lies no shallower than the bands they can take. Such a lookup lies in
    // a stratum below K and reads no bottom above K's. The depths never fall with K, so the
    // strata passed are a leading run of them: counted without a branch per stratum (a depth
    // that is not a number passes none).
    const float* Passed = StrataPassedM.data();
    const int32 Num = static_cast<int32>(StrataPassedM.size());
    int32 K = 0;
    int32 J = 1;
#if defined(__SSE2__)
    const __m128 Shallowest = _mm_set1_ps(ShallowestM);
    __m128i Counts = _mm_setzero_si128();
    for (; J + 4 <= Num; J += 4)
    {
        Counts = _mm_sub_epi32(Counts, _mm_castps_si128(_mm_cmple_ps(_mm_loadu_ps(Passed + J), Shallowest)));
    }
    Counts = _mm_add_epi32(Counts, _mm_shuffle_epi32(Counts, _MM_SHUFFLE(1, 0, 3, 2)));
    Counts = _mm_add_epi32(Counts, _mm_shuffle_epi32(Counts, _MM_SHUFFLE(2, 3, 0, 1)));
    K = _mm_cvtsi128_si32(Counts);
#endif
    for (; J < Num; ++J)
    {
        K += Passed[J] <= ShallowestM ? 1 : 0;
    }
    return K;
}

void FZorvTerrainGenerator::FillChunk(const FIntVector& ChunkCoord, TArray<int8>& OutDensity, TArray<uint8>& OutMaterial) const
{
    OutDensity.resize(FZorvVoxelChunk::NumVoxels);
    OutMaterial.resize(FZorvVoxelChunk::NumVoxels);
    FillChunk(ChunkCoord, OutDensity.data(), OutMaterial.data());
}

void FZorvTerrainGenerator::FillChunk(FZorvVoxelChunk& Chunk) const
{
    FillChunk(Chunk.Coord, Chunk.Density.MutableData(), Chunk.Material.MutableData());
    Chunk.Compact();
}

bool FZorvTerrainGenerator::IsInsideClaim(int32 X, int32 Y, int32 Z) const
{
    const FIntVector& Lo = Config.SiteMinVoxel;
    const FIntVector& Hi = Config.SiteMaxVoxel;
    if (X < Lo.X || X >= Hi.X || Y < Lo.Y || Y >= Hi.Y || Z < Lo.Z || Z >= Hi.Z)
    {
        return false;
    }
    return Config.ClaimColumnDepthM <= 0.0f || 25.0f * static_cast<float>(Z) > Config.SurfaceBaseZ - 100.0f * Config.ClaimColumnDepthM ||
           (std::abs(X - Config.ClaimCenterVoxel.X) <= Config.ClaimColumnHalfVoxels && std::abs(Y - Config.ClaimCenterVoxel.Y) <= Config.ClaimColumnHalfVoxels);
}

int32 FZorvTerrainGenerator::ComputeGroundSignature() const
{
    uint32 A = 0x9E3779B9u;
    const int32 TopZ = static_cast<int32>(std::floor(Config.SurfaceBaseZ / 25.0f + 12.0f));
    TArray<int32> Near;
    for (int32 Y = Config.SiteMinVoxel.Y; Y < Config.SiteMaxVoxel.Y; Y += 32)
    {
        for (int32 X = Config.SiteMinVoxel.X; X < Config.SiteMaxVoxel.X; X += 32)
        {
            FColumn Column;
            InitColumn(X, Y, Column);
            Near.clear();
            CollectChambersNear(FIntVector(X, Y, std::min(Config.SiteMinVoxel.Z, TopZ)), FIntVector(X, Y, TopZ), Near);
            for (int32 Z = TopZ; Z >= Config.SiteMinVoxel.Z; Z -= 8)
            {
                int8 Density = 0;
                uint8 Material = 0;
                SampleRun(X, Y, Z, 1, 1, Column, Near.data(), static_cast<int32>(Near.size()), &Density, &Material, 1);
                A = HashCombine(A, static_cast<uint32>(Material) * 256u + static_cast<uint8>(Density));
            }
        }
    }
    return static_cast<int32>(A);
}

// --- Site chunks ---

void FZorvTerrainGenerator::GetSiteChunkRange(FIntVector& OutMin, FIntVector& OutMax) const
{
    const FIntVector& Lo = Config.SiteMinVoxel;
    const FIntVector& Hi = Config.SiteMaxVoxel;
    OutMin = FIntVector(FZorvVoxelChunk::ChunkOf(Lo.X) - Config.BorderChunks, FZorvVoxelChunk::ChunkOf(Lo.Y) - Config.BorderChunks,
                        FZorvVoxelChunk::ChunkOf(Lo.Z));
    OutMax = FIntVector(FZorvVoxelChunk::ChunkOf(Hi.X - 1) + Config.BorderChunks, FZorvVoxelChunk::ChunkOf(Hi.Y - 1) + Config.BorderChunks,
                        FZorvVoxelChunk::ChunkOf(Hi.Z - 1));
}

bool FZorvTerrainGenerator::IsChunkAboveGround(const FIntVector& ChunkCoord) const
{
    return static_cast<float>((32 * ChunkCoord.Z - 2) * 25) > SurfaceMaxZ + 100.0f;
}

bool FZorvTerrainGenerator::IsChunkBelowSurface(const FIntVector& ChunkCoord) const
{
    return static_cast<float>((32 * ChunkCoord.Z + 34) * 25) < SurfaceMinZ - 100.0f;
}

bool FZorvTerrainGenerator::IsChunkBuriedSolid(const FIntVector& ChunkCoord) const
{
    if (!IsChunkBelowSurface(ChunkCoord))
    {
        return false;
    }
    for (const FZorvChamber& Chamber : Config.Chambers)
    {
        const double Pad = Chamber.GetPadCm();
        bool bOverlaps = true;
        for (int32 Axis = 0; Axis < 3 && bOverlaps; ++Axis)
        {
            const double Lo = 800.0 * ChunkCoord[Axis] - 100.0;
            const double Hi = 800.0 * ChunkCoord[Axis] + 900.0;
            const double Half = Chamber.HalfExtents[Axis] + Pad;
            bOverlaps = Chamber.Center[Axis] - Half <= Hi && Chamber.Center[Axis] + Half >= Lo;
        }
        if (bOverlaps)
        {
            return false;
        }
    }
    return true;
}

// --- Chambers ---

float FZorvTerrainGenerator::GetChamberDistance(const FVector& PointCm, uint8* OutLiningMaterial) const
{
    return ChamberDistance(PointCm, AllChambers.data(), static_cast<int32>(AllChambers.size()), false, OutLiningMaterial);
}

float FZorvTerrainGenerator::GetGroundChamberDistance(const FVector& PointCm, const int32* ChamberList, int32 NumChambers) const
{
    return ChamberDistance(PointCm, ChamberList, NumChambers, true, nullptr);
}

float FZorvTerrainGenerator::ChamberDistance(const FVector& PointCm, const int32* ChamberList, int32 NumChambers, bool bGroundOnly,
                                             uint8* OutLiningMaterial) const
{
    float Smallest = FLT_MAX;
    uint8 Lining = 0;
    for (int32 C = 0; C < NumChambers; ++C)
    {
        const int32 Index = ChamberList[C];
        const float D = (bGroundOnly ? ChamberShapes[Index].GroundDistance(PointCm) : ChamberShapes[Index].SignedDistance(PointCm)) * 0.04f;
        if (D < Smallest)
        {
            Smallest = D;
            Lining = Config.Chambers[Index].LiningMaterial;
        }
    }
    if (OutLiningMaterial)
    {
        *OutLiningMaterial = Lining;
    }
    return Smallest;
}

// --- Folded strata ---

float FZorvTerrainGenerator::GetFoldedStratumBottomM(double XCm, double YCm, int32 StratumIndex) const
{
    float Bottom = 0.0f;
    GetFoldedStratumBottomsM(&XCm, &YCm, 1, StratumIndex, &Bottom);
    return Bottom;
}

FZorvTerrainGenerator::FFoldColumn FZorvTerrainGenerator::MakeFoldColumn(double XCm, double YCm) const
{
    const FZorvStrataFolds& Folds = Config.Folds;
    const double W = std::max(Folds.WavelengthM, 1.0f);
    const double K = 1.0 / (0.4 * W);
    FFoldColumn Column;
    Column.XM = 0.01 * XCm;
    Column.YM = 0.01 * YCm;
    const double XM = Column.XM;
    const double YM = Column.YM;
    const double A = (YM * FoldAxisSin + XM * FoldAxisCos) / (std::max(Folds.AxisStretch, 0.1f) * W) + FoldOffset.X;
    const double B = (YM * FoldAxisCos - XM * FoldAxisSin) / W + FoldOffset.Y;
    Column.NX[0] = static_cast<float>(A);
    Column.NY[0] = static_cast<float>(B);
    Column.NX[1] = static_cast<float>(2.3 * A + 5.1);
    Column.NY[1] = static_cast<float>(2.3 * B - 3.7);
    Column.NX[2] = static_cast<float>(5.3 * A - 2.2);
    Column.NY[2] = static_cast<float>(5.3 * B + 8.1);
    Column.SwellX = XM * K;
    Column.SwellY = YM * K;
    const double Cx = 0.25 * Config.ClaimCenterVoxel.X;
    const double Cy = 0.25 * Config.ClaimCenterVoxel.Y;
    Column.Dip = (YM - Cy) * DipDirSin + (XM - Cx) * DipDirCos;
    return Column;
}

void FZorvTerrainGenerator::GetFoldedStratumBottomsM(const double* XCm, const double* YCm, int32 Count, int32 StratumIndex, float* OutM) const
{
    constexpr int32 Batch = 64;
    FFoldColumn Columns[Batch];
    const FFoldColumn* Pointers[Batch];
    for (int32 Start = 0; Start < Count; Start += Batch)
    {
        const int32 N = std::min(Batch, Count - Start);
        for (int32 I = 0; I < N; ++I)
        {
            Columns[I] = MakeFoldColumn(XCm[Start + I], YCm[Start + I]);
            Pointers[I] = &Columns[I];
        }
        FoldedBottomsOf(Pointers, N, StratumIndex, OutM + Start);
    }
}

void FZorvTerrainGenerator::FoldedBottomsOf(const FFoldColumn* const* Columns, int32 Count, int32 StratumIndex, float* OutM) const
{
    const FZorvStratumShape& S = StrataShapes[StratumIndex];
    const double C = S.BaseM / 150.0 + FoldOffset.Z;
    const float NZ[3] = {static_cast<float>(C), static_cast<float>(2.3 * C + 1.3), static_cast<float>(5.3 * C - 4.4)};
    // The fold noise's three octaves and the swell's noise of a batch of columns.
    constexpr int32 Batch = 64;
    float NX[3][Batch], NY[3][Batch], NZs[3][Batch], Octave[3][Batch];
    float SX[Batch], SY[Batch], Swell[Batch];
    for (int32 Start = 0; Start < Count; Start += Batch)
    {
        const int32 N = std::min(Batch, Count - Start);
        for (int32 I = 0; I < N; ++I)
        {
            const FFoldColumn& Column = *Columns[Start + I];
            for (int32 O = 0; O < 3; ++O)
            {
                NX[O][I] = Column.NX[O];
                NY[O][I] = Column.NY[O];
                NZs[O][I] = NZ[O];
            }
            SX[I] = static_cast<float>(Column.SwellX + 7.31 * StratumIndex + 0.7 * FoldOffset.Y);
            SY[I] = static_cast<float>(Column.SwellY - 4.17 * StratumIndex + 0.7 * FoldOffset.Z);
        }
        for (int32 O = 0; O < 3; ++O)
        {
            FMath::PerlinNoise3DMany(NX[O], NY[O], NZs[O], N, Octave[O]);
        }
        if (S.SwellM > 0.0f)
        {
            FMath::PerlinNoise2DMany(SX, SY, N, Swell);
        }
        else
        {
            std::fill(Swell, Swell + N, 0.0f);
        }
        int32 I = 0;
#if defined(__SSE2__)
        I = FinishFoldedBottomsM(Columns + Start, N, StratumIndex, Octave[0], Octave[1], Octave[2], Swell, OutM + Start);
#endif
        for (; I < N; ++I)
        {
            const FFoldColumn& Column = *Columns[Start + I];
            OutM[Start + I] = FinishFoldedBottomM(Column.XM, Column.YM, Column.Dip, StratumIndex, Octave[0][I], Octave[1][I], Octave[2][I], Swell[I]);
        }
    }
}

#if defined(__SSE2__)
namespace
{
// FMath::Clamp of two lanes: Lo below Lo, else V below Hi, else Hi (a NaN gives Hi).
inline __m128d ClampPD(__m128d V, __m128d Lo, __m128d Hi)
{
    const __m128d BelowLo = _mm_cmplt_pd(V, Lo);
    const __m128d BelowHi = _mm_cmplt_pd(V, Hi);
    const __m128d Inner = _mm_or_pd(_mm_and_pd(BelowHi, V), _mm_andnot_pd(BelowHi, Hi));
    return _mm_or_pd(_mm_and_pd(BelowLo, Lo), _mm_andnot_pd(BelowLo, Inner));
}

inline __m128 ClampPS(__m128 V, __m128 Lo, __m128 Hi)
{
    const __m128 BelowLo = _mm_cmplt_ps(V, Lo);
    const __m128 BelowHi = _mm_cmplt_ps(V, Hi);
    const __m128 Inner = _mm_or_ps(_mm_and_ps(BelowHi, V), _mm_andnot_ps(BelowHi, Hi));
    return _mm_or_ps(_mm_and_ps(BelowLo, Lo), _mm_andnot_ps(BelowLo, Inner));
}
} // namespace

int32 FZorvTerrainGenerator::FinishFoldedBottomsM(const FFoldColumn* const* Columns, int32 Count, int32 StratumIndex, const float* Noise1, const float* Noise2,
                                                  const float* Noise3, const float* SwellNoise, float* OutM) const
{
    // FinishFoldedBottomM's operations, in its order and its precisions, on four columns' noise
    // (single precision) and two columns' shift (double) at a time; the keeps off chambers that
    // reach these columns and the rise limit one column at a time, as the single form takes them.
    const FZorvStratumShape& S = StrataShapes[StratumIndex];
    const uint64 Reaching = KeepsReach(Columns, Count, StratumIndex);
    const bool bKeeps = Reaching != 0;
    const bool bRise = S.MaxRiseM < 100.0f;
    const __m128 Lo13 = _mm_set1_ps(-1.3f), Hi13 = _mm_set1_ps(1.3f);
    const __m128d DipWeight = _mm_set1_pd(S.DipWeight), Amp = _mm_set1_pd(S.AmpM), FaultWeight = _mm_set1_pd(S.FaultWeight);
    const __m128d RiseBias = _mm_set1_pd(S.RiseBiasM), Base = _mm_set1_pd(S.BaseM), MinDepth = _mm_set1_pd(S.MinDepthM);
    const __m128d MaxDev = _mm_set1_pd(static_cast<double>(S.MaxDevM)), MinusMaxDev = _mm_set1_pd(-static_cast<double>(S.MaxDevM));
    const bool bFaults = S.FaultWeight > 0.0f;
    const bool bSwell = S.SwellM > 0.0f;
    int32 I = 0;
    for (; I + 4 <= Count; I += 4)
    {
        __m128 Noise = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(1.364f), _mm_loadu_ps(Noise1 + I)), _mm_mul_ps(_mm_set1_ps(0.616f), _mm_loadu_ps(Noise2 + I))),
                                  _mm_mul_ps(_mm_set1_ps(0.22f), _mm_loadu_ps(Noise3 + I)));
        Noise = ClampPS(Noise, Lo13, Hi13);
        const __m128 Swell = _mm_mul_ps(ClampPS(_mm_mul_ps(_mm_set1_ps(2.0f), _mm_loadu_ps(SwellNoise + I)), Lo13, Hi13), _mm_set1_ps(S.SwellM));
        for (int32 Half = 0; Half < 2; ++Half)
        {
            const FFoldColumn& C0 = *Columns[I + 2 * Half];
            const FFoldColumn& C1 = *Columns[I + 2 * Half + 1];
            const __m128d XM = _mm_setr_pd(C0.XM, C1.XM), YM = _mm_setr_pd(C0.YM, C1.YM), Dip = _mm_setr_pd(C0.Dip, C1.Dip);
            const __m128 NoisePair = Half == 0 ? Noise : _mm_movehl_ps(Noise, Noise);
            __m128d Shift = _mm_add_pd(_mm_mul_pd(Dip, DipWeight), _mm_mul_pd(_mm_cvtps_pd(NoisePair), Amp));
            if (bFaults)
            {
                for (const FZorvFault& Fault : Faults)
                {
                    const __m128d Depth = _mm_set1_pd((S.BaseM - Fault.RefDepthM) * Fault.DipCot);
                    const __m128d Across = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(YM, _mm_set1_pd(Fault.PY)), _mm_set1_pd(Fault.NY)),
                                                                 _mm_mul_pd(_mm_sub_pd(XM, _mm_set1_pd(Fault.PX)), _mm_set1_pd(Fault.NX))),
                                                      Depth);
                    const __m128d T = ClampPD(_mm_add_pd(_mm_mul_pd(Across, _mm_set1_pd(2.5)), _mm_set1_pd(0.5)), _mm_setzero_pd(), _mm_set1_pd(1.0));
                    const __m128d Step = _mm_sub_pd(_mm_mul_pd(_mm_mul_pd(T, T), _mm_sub_pd(_mm_set1_pd(3.0), _mm_mul_pd(_mm_set1_pd(2.0), T))), _mm_set1_pd(0.5));
                    Shift = _mm_add_pd(Shift, _mm_mul_pd(_mm_mul_pd(Step, _mm_set1_pd(Fault.Throw)), FaultWeight));
                }
            }
            if (bSwell)
            {
                Shift = _mm_add_pd(Shift, _mm_cvtps_pd(Half == 0 ? Swell : _mm_movehl_ps(Swell, Swell)));
            }
            Shift = _mm_add_pd(Shift, RiseBias);
            if (bKeeps || bRise)
            {
                alignas(16) double Kept[2];
                _mm_store_pd(Kept, Shift);
                if (bKeeps)
                {
                    const double PairX[2] = {C0.XM, C1.XM};
                    const double PairY[2] = {C0.YM, C1.YM};
                    KeepPairOffChambers(PairX, PairY, StratumIndex, Kept, Reaching);
                }
                if (bRise)
                {
                    Kept[0] = LimitRise(S, Kept[0]);
                    Kept[1] = LimitRise(S, Kept[1]);
                }
                Shift = _mm_load_pd(Kept);
            }
            const __m128d Bottom = _mm_add_pd(Base, ClampPD(Shift, MinusMaxDev, MaxDev));
            // std::max(Bottom, MinDepth): MinDepth only where Bottom lies below it.
            const __m128d Below = _mm_cmplt_pd(Bottom, MinDepth);
            const __m128d Kept = _mm_or_pd(_mm_and_pd(Below, MinDepth), _mm_andnot_pd(Below, Bottom));
            alignas(16) float Out[4];
            _mm_store_ps(Out, _mm_cvtpd_ps(Kept));
            OutM[I + 2 * Half] = Out[0];
            OutM[I + 2 * Half + 1] = Out[1];
        }
    }
    return I;
}
#endif

uint64 FZorvTerrainGenerator::KeepsReach(const FFoldColumn* const* Columns, int32 Count, int32 StratumIndex) const
{
    // A keep leaves a column alone where its blend has run out (T = 1 gives K = 0 exactly), and
    // a column lies no nearer a footprint than the box around all the columns does: the same
    // subtractions and square root on smaller values. Where that holds for every keep, the
    // bottoms are those of a stratum without keeps; where it holds for some, those can be
    // left out.
    const TArray<FZorvChamberKeep>& Keeps = ChamberKeeps[StratumIndex];
    if (Keeps.empty() || Count <= 0)
    {
        return 0;
    }
    double MinX = Columns[0]->XM, MaxX = Columns[0]->XM, MinY = Columns[0]->YM, MaxY = Columns[0]->YM;
    for (int32 I = 1; I < Count; ++I)
    {
        MinX = std::min(MinX, Columns[I]->XM);
        MaxX = std::max(MaxX, Columns[I]->XM);
        MinY = std::min(MinY, Columns[I]->YM);
        MaxY = std::max(MaxY, Columns[I]->YM);
    }
    const FZorvStratumShape& S = StrataShapes[StratumIndex];
    const FZorvStrataFolds& Folds = Config.Folds;
    const double E = std::max(2.0f * S.AmpM, Folds.ChamberBlendM);
    uint64 Reaching = 0;
    for (int32 J = 0; J < static_cast<int32>(Keeps.size()); ++J)
    {
        const FBox2D& Box = ChamberFootprints[Keeps[J].FootprintIndex].Footprint;
        const double DX = std::max({Box.Min.X - MaxX, 0.0, MinX - Box.Max.X});
        const double DY = std::max({Box.Min.Y - MaxY, 0.0, MinY - Box.Max.Y});
        const double R = std::sqrt(DX * DX + DY * DY);
        if (!((R - Folds.ChamberKeepM) / E >= 1.0))
        {
            Reaching |= KeepBit(J);
        }
    }
    return Reaching;
}

float FZorvTerrainGenerator::FinishFoldedBottomM(double XM, double YM, double Dip, int32 StratumIndex, float Noise1, float Noise2, float Noise3,
                                                 float SwellNoise) const
{
    const FZorvStratumShape& S = StrataShapes[StratumIndex];
    float Noise = 1.364f * Noise1 + 0.616f * Noise2 + 0.22f * Noise3;
    Noise = FMath::Clamp(Noise, -1.3f, 1.3f);

    double Shift = Dip * S.DipWeight + static_cast<double>(Noise) * S.AmpM;

    if (S.FaultWeight > 0.0f)
    {
        for (const FZorvFault& Fault : Faults)
        {
            const double T = FMath::Clamp(((YM - Fault.PY) * Fault.NY + (XM - Fault.PX) * Fault.NX + (S.BaseM - Fault.RefDepthM) * Fault.DipCot) * 2.5 + 0.5, 0.0, 1.0);
            Shift += (T * T * (3.0 - 2.0 * T) - 0.5) * Fault.Throw * S.FaultWeight;
        }
    }
    if (S.SwellM > 0.0f)
    {
        Shift += FMath::Clamp(2.0f * SwellNoise, -1.3f, 1.3f) * S.SwellM;
    }
    Shift += S.RiseBiasM;
    Shift = KeepOffChambers(XM, YM, StratumIndex, Shift);
    if (S.MaxRiseM < 100.0f)
    {
        Shift = LimitRise(S, Shift);
    }
    const double Bottom = S.BaseM + FMath::Clamp(Shift, -static_cast<double>(S.MaxDevM), static_cast<double>(S.MaxDevM));
    return static_cast<float>(std::max(Bottom, static_cast<double>(S.MinDepthM)));
}

double FZorvTerrainGenerator::KeepOffChambers(double XM, double YM, int32 StratumIndex, double Shift, uint64 Reaching) const
{
    const TArray<FZorvChamberKeep>& Keeps = ChamberKeeps[StratumIndex];
    if (Keeps.empty())
    {
        return Shift;
    }
    const FZorvStratumShape& S = StrataShapes[StratumIndex];
    const FZorvStrataFolds& Folds = Config.Folds;
    const double E = std::max(2.0f * S.AmpM, Folds.ChamberBlendM);
    for (int32 J = 0; J < static_cast<int32>(Keeps.size()); ++J)
    {
        if ((Reaching & KeepBit(J)) == 0)
        {
            continue;
        }
        const FZorvChamberKeep& Keep = Keeps[J];
        const double R = DistanceToBox2D(XM, YM, ChamberFootprints[Keep.FootprintIndex].Footprint);
        const double T = FMath::Clamp((R - Folds.ChamberKeepM) / E, 0.0, 1.0);
        const double K = 1.0 - T * T * (3.0 - 2.0 * T);
        if (K <= 0.0)
        {
            continue;
        }
        Shift += (KeepTarget(Keep, Shift) - Shift) * K;
    }
    return Shift;
}

#if defined(__SSE2__)
void FZorvTerrainGenerator::KeepPairOffChambers(const double* XM, const double* YM, int32 StratumIndex, double* InOutShift, uint64 Reaching) const
{
    // Each keep's weight depends on the column alone, so the two columns' weights are worked
    // out side by side (KeepOffChambers' double operations, each max and clamp picking as the
    // single form's std::max and FMath::Clamp do, NaN included); the shifts then follow the
    // keeps in order, one column at a time.
    const TArray<FZorvChamberKeep>& Keeps = ChamberKeeps[StratumIndex];
    const FZorvStratumShape& S = StrataShapes[StratumIndex];
    const FZorvStrataFolds& Folds = Config.Folds;
    const double E = std::max(2.0f * S.AmpM, Folds.ChamberBlendM);
    const __m128d X = _mm_loadu_pd(XM), Y = _mm_loadu_pd(YM);
    const __m128d Zero = _mm_setzero_pd(), One = _mm_set1_pd(1.0);
    // A column whose squared distance lies past this one lies so far beyond the blend that
    // its weight's clamp reaches 1 and the weight 0 (the margin is far wider than the square
    // root's, the subtraction's and the division's roundings): a keep both columns lie past is
    // passed over before those are worked out. (None is, unless the blend is a positive number.)
    const double Reach = (static_cast<double>(Folds.ChamberKeepM) + E) * (1.0 + 1.0e-6) + 1.0e-6;
    const __m128d Far = _mm_set1_pd(E > 0.0 && std::isfinite(Reach) ? Reach * Reach : std::numeric_limits<double>::infinity());
    for (int32 J = 0; J < static_cast<int32>(Keeps.size()); ++J)
    {
        if ((Reaching & KeepBit(J)) == 0)
        {
            continue;
        }
        const FZorvChamberKeep& Keep = Keeps[J];
        const FBox2D& Box = ChamberFootprints[Keep.FootprintIndex].Footprint;
        // std::max({Min - P, 0, P - Max}): the first of the three unless a later one is larger.
        const __m128d DX = _mm_max_pd(_mm_sub_pd(X, _mm_set1_pd(Box.Max.X)), _mm_max_pd(Zero, _mm_sub_pd(_mm_set1_pd(Box.Min.X), X)));
        const __m128d DY = _mm_max_pd(_mm_sub_pd(Y, _mm_set1_pd(Box.Max.Y)), _mm_max_pd(Zero, _mm_sub_pd(_mm_set1_pd(Box.Min.Y), Y)));
        const __m128d Squared = _mm_add_pd(_mm_mul_pd(DX, DX), _mm_mul_pd(DY, DY));
        if (_mm_movemask_pd(_mm_cmpgt_pd(Squared, Far)) == 3)
        {
            continue;
        }
        const __m128d R = _mm_sqrt_pd(Squared);
        const __m128d T = ClampPD(_mm_div_pd(_mm_sub_pd(R, _mm_set1_pd(Folds.ChamberKeepM)), _mm_set1_pd(E)), Zero, One);
        alignas(16) double K[2];
        _mm_store_pd(K, _mm_sub_pd(One, _mm_mul_pd(_mm_mul_pd(T, T), _mm_sub_pd(_mm_set1_pd(3.0), _mm_mul_pd(_mm_set1_pd(2.0), T)))));
        for (int32 C = 0; C < 2; ++C)
        {
            if (K[C] <= 0.0)
            {
                continue;
            }
            InOutShift[C] += (KeepTarget(Keep, InOutShift[C]) - InOutShift[C]) * K[C];
        }
    }
}
#endif

float FZorvTerrainGenerator::GetCachedStratumBottomM(FZorvColumnCache& Cache, int32 StratumIndex) const
{
    return CachedBottomM(*this, Cache, StratumIndex);
}

int32 FZorvTerrainGenerator::FindStratum(FZorvColumnCache& Cache, float DepthM, float& OutUnfoldedDepthM) const
{
    return FindStratumIn(*this, Cache, DepthM, OutUnfoldedDepthM);
}

float FZorvTerrainGenerator::GetStratumBottomM(double XCm, double YCm, int32 StratumIndex) const
{
    if (StratumIndex < 0 || StratumIndex >= static_cast<int32>(Config.Strata.size()))
    {
        return 0.0f;
    }
    if (Config.GeneratorVersion >= 2)
    {
        return GetFoldedStratumBottomM(XCm, YCm, StratumIndex);
    }
    return Config.Strata[StratumIndex].BottomDepthM;
}

float FZorvTerrainGenerator::GetStrataShiftM(const FVector& PointCm) const
{
    float Shift = 0.0f;
    GetStrataShiftsM(&PointCm, 1, &Shift);
    return Shift;
}

void FZorvTerrainGenerator::GetStrataShiftsM(const FVector* PointsCm, int32 Count, float* OutM) const
{
    if (Config.GeneratorVersion < 2)
    {
        for (int32 I = 0; I < Count; ++I)
        {
            const FVector& P = PointsCm[I];
            OutM[I] = Config.StrataWarpM * FMath::PerlinNoise3D(FVector(0.00125 * P.X + 0.0007 * NoiseOffset.X, 0.00125 * P.Y + 0.0007 * NoiseOffset.Y,
                                                                        0.00125 * P.Z + 0.0007 * NoiseOffset.Z));
        }
        return;
    }
    TArray<float> XCm(Count), YCm(Count), Surface(Count), Depth(Count), Deepest(Count);
    TArray<int32> First(Count);
    TArray<FZorvColumnCache> Caches(Count);
    TArray<FZorvColumnCache*> Pending(Count);
    for (int32 I = 0; I < Count; ++I)
    {
        XCm[I] = static_cast<float>(PointsCm[I].X);
        YCm[I] = static_cast<float>(PointsCm[I].Y);
    }
    GetSurfaceHeightsCm(XCm.data(), YCm.data(), Count, Surface.data());
    for (int32 I = 0; I < Count; ++I)
    {
        Depth[I] = std::max(static_cast<float>((Surface[I] - PointsCm[I].Z) * 0.01), 0.0f);
        Deepest[I] = Depth[I];
        First[I] = FirstStratumNeeded(Depth[I]);
        Caches[I] = FZorvColumnCache(XCm[I], YCm[I]);
        Pending[I] = &Caches[I];
    }
    FillStrataCaches(Pending.data(), Deepest.data(), First.data(), Count);
    for (int32 I = 0; I < Count; ++I)
    {
        float U = Depth[I];
        FindStratumIn(*this, Caches[I], Depth[I], U);
        OutM[I] = U - Depth[I];
    }
}
