#include "ZorvTerrain/Private/ZorvChamberFinish.h"

#include "Engine/Core/Math/Math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Eight voxels at a time where the processor has AVX2, chosen once at run time. Only IEEE
// multiplies, adds, subtracts, compares, minima and floors, in the single voxel's order and
// precision (fused multiply-add is not enabled), so each lane gives exactly what it gives.
#define ZORV_FINISH_WIDE 1
#endif

namespace
{
constexpr int32 N = 32;

// What the chunk's finish reads, held by value by its callers' loops: a byte written may alias
// anything reached through a pointer, which would then be fetched again for every voxel.
struct FFinishVoxels
{
    const float* Heights;
    int32 OriginZ;
    bool bDeep;
    int8* Density;
    uint8* Material;

    void One(int32 I, float Smallest, uint8 Lining) const
    {
        if (Smallest >= 4.0f)
        {
            // Four voxel lengths or more from every chamber: the density is the ground's own
            // (the smaller distance is the ground's, or both have saturated) and no lining
            // reaches, so the voxel stays as the ground left it.
            return;
        }
        const int32 D = bDeep ? FZorvChamberFinish::ScaledDensity(Smallest)
                              : FZorvChamberFinish::ChamberDensity(Heights[I & (N * N - 1)], OriginZ + (I >> 10), Smallest);
        Density[I] = static_cast<int8>(D);
        // Air, lining or the ground's own material without a branch: near a wall they mix
        // from one voxel to the next.
        const uint8 Ground = Material[I];
        const uint8 Lined = (Lining != 0 && Smallest < 3.0f) ? Lining : Ground;
        Material[I] = D <= -64 ? 0 : Lined;
    }
};

#if defined(ZORV_FINISH_WIDE)
#define ZORV_WIDE __attribute__((target("avx2")))

// The bytes of a block's voxels, in the order of BlockVoxel: two neighbours along X at a time.
ZORV_WIDE inline __m128i LoadBlockBytes(const void* Bytes, int32 I)
{
    const uint8* P = static_cast<const uint8*>(Bytes) + I;
    uint16 Pairs[4];
    std::memcpy(Pairs + 0, P, 2);
    std::memcpy(Pairs + 1, P + N, 2);
    std::memcpy(Pairs + 2, P + N * N, 2);
    std::memcpy(Pairs + 3, P + N * N + N, 2);
    uint64 Eight;
    std::memcpy(&Eight, Pairs, 8);
    return _mm_cvtsi64_si128(static_cast<long long>(Eight));
}

ZORV_WIDE inline void StoreBlockBytes(void* Bytes, int32 I, __m128i V)
{
    uint8* P = static_cast<uint8*>(Bytes) + I;
    const uint64 Eight = static_cast<uint64>(_mm_cvtsi128_si64(V));
    std::memcpy(P, &Eight, 2);
    std::memcpy(P + N, reinterpret_cast<const uint8*>(&Eight) + 2, 2);
    std::memcpy(P + N * N, reinterpret_cast<const uint8*>(&Eight) + 4, 2);
    std::memcpy(P + N * N + N, reinterpret_cast<const uint8*>(&Eight) + 6, 2);
}

// Eight lanes of 32 bits (each all ones or all zeros, or an integer in [-128, 127]) as the
// low eight bytes.
ZORV_WIDE inline __m128i Bytes8(__m256i V)
{
    const __m128i Words = _mm_packs_epi32(_mm256_castsi256_si128(V), _mm256_extracti128_si256(V, 1));
    return _mm_packs_epi16(Words, Words);
}

ZORV_WIDE inline __m128i MaskBytes(__m256 Mask) { return Bytes8(_mm256_castps_si256(Mask)); }

// The floats of a block's voxels, in the order of BlockVoxel.
ZORV_WIDE inline __m256 LoadBlockFloats(const float* Values, int32 I)
{
    const __m128 Low = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(Values + I)),
                                    reinterpret_cast<const __m64*>(Values + I + N));
    const __m128 High = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(Values + I + N * N)),
                                     reinterpret_cast<const __m64*>(Values + I + N * N + N));
    return _mm256_set_m128(High, Low);
}

// One block whose voxels' smallest scaled distances are Smallest and linings Lining (bytes):
// One's operations lane by lane, the skip, the lining and the air as masks.
ZORV_WIDE inline void BlockWide(const FFinishVoxels& F, int32 I, __m256 Smallest, __m128i Lining)
{
    const __m256 Taken = _mm256_cmp_ps(Smallest, _mm256_set1_ps(4.0f), _CMP_NGE_UQ);
    const int32 AnyTaken = _mm256_movemask_ps(Taken);
    if (AnyTaken == 0)
    {
        return;
    }
    __m256 Scaled = Smallest;
    if (!F.bDeep)
    {
        // The ground's scaled distance, min(Below * 0.04, Smallest) as std::min takes it.
        const int32 Column = I & (N * N - 1);
        const __m128 Heights = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(F.Heights + Column)),
                                            reinterpret_cast<const __m64*>(F.Heights + Column + N));
        const int32 Z = F.OriginZ + (I >> 10);
        const __m256 ZCm = _mm256_mul_ps(_mm256_set1_ps(25.0f), _mm256_set_m128(_mm_set1_ps(static_cast<float>(Z + 1)), _mm_set1_ps(static_cast<float>(Z))));
        const __m256 Below = _mm256_sub_ps(_mm256_set_m128(Heights, Heights), ZCm);
        Scaled = _mm256_min_ps(Smallest, _mm256_mul_ps(Below, _mm256_set1_ps(0.04f)));
    }
    // floor(32 F + 0.5) held to [-127, 127] before it turns integer rather than after: the
    // rounded value is a whole number, so the same.
    __m256 Rounded = _mm256_floor_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(32.0f), Scaled), _mm256_set1_ps(0.5f)));
    Rounded = _mm256_min_ps(_mm256_max_ps(Rounded, _mm256_set1_ps(-127.0f)), _mm256_set1_ps(127.0f));
    const __m128i D = Bytes8(_mm256_cvttps_epi32(Rounded));
    const __m128i TakenBytes = MaskBytes(Taken);
    const __m128i Ground = LoadBlockBytes(F.Material, I);
    const __m128i LinedLanes = _mm_andnot_si128(_mm_cmpeq_epi8(Lining, _mm_setzero_si128()), MaskBytes(_mm256_cmp_ps(Smallest, _mm256_set1_ps(3.0f), _CMP_LT_OQ)));
    const __m128i Lined = _mm_blendv_epi8(Ground, Lining, LinedLanes);
    const __m128i Own = _mm_andnot_si128(_mm_cmpgt_epi8(_mm_set1_epi8(-63), D), Lined);
    StoreBlockBytes(F.Density, I, _mm_blendv_epi8(LoadBlockBytes(F.Density, I), D, TakenBytes));
    StoreBlockBytes(F.Material, I, _mm_blendv_epi8(Ground, Own, TakenBytes));
}

ZORV_WIDE void FromDistancesWide(const FFinishVoxels F, const int32* Blocks, int32 NumBlocks, const float* Cm, uint8 Lining)
{
    const __m128i Linings = _mm_set1_epi8(static_cast<char>(Lining));
    for (int32 J = 0; J < NumBlocks; ++J)
    {
        const __m256 Distance = _mm256_mul_ps(_mm256_loadu_ps(Cm + 8 * J), _mm256_set1_ps(0.04f));
        // A distance at or beyond the largest float (or none) stands as the largest float.
        const __m256 Nearer = _mm256_cmp_ps(Distance, _mm256_set1_ps(FLT_MAX), _CMP_LT_OQ);
        BlockWide(F, Blocks[J], _mm256_blendv_ps(_mm256_set1_ps(FLT_MAX), Distance, Nearer), _mm_and_si128(Linings, MaskBytes(Nearer)));
    }
}

ZORV_WIDE void FromNearestWide(const FFinishVoxels F, const int32* Blocks, int32 NumBlocks, const float* Smallest, const uint8* Lining)
{
    for (int32 J = 0; J < NumBlocks; ++J)
    {
        const int32 I = Blocks[J];
        BlockWide(F, I, LoadBlockFloats(Smallest, I), LoadBlockBytes(Lining, I));
    }
}
#undef ZORV_WIDE
#endif
} // namespace

FZorvChamberFinish::FZorvChamberFinish(const float* InHeights, int32 InOriginZ, bool bInDeep, int8* InDensity, uint8* InMaterial, bool bInWide)
    : Heights(InHeights), OriginZ(InOriginZ), bDeep(bInDeep), Density(InDensity), Material(InMaterial), bWide(bInWide && HasWide())
{
}

void FZorvChamberFinish::FromDistances(const int32* Blocks, int32 NumBlocks, const float* Cm, uint8 Lining) const
{
    const FFinishVoxels F{Heights, OriginZ, bDeep, Density, Material};
#if defined(ZORV_FINISH_WIDE)
    if (bWide)
    {
        FromDistancesWide(F, Blocks, NumBlocks, Cm, Lining);
        return;
    }
#endif
    for (int32 J = 0; J < NumBlocks; ++J)
    {
        for (int32 K = 0; K < 8; ++K)
        {
            const float Distance = Cm[8 * J + K] * 0.04f;
            const bool bNearer = Distance < FLT_MAX;
            F.One(Blocks[J] + BlockVoxel[K], bNearer ? Distance : FLT_MAX, bNearer ? Lining : 0);
        }
    }
}

void FZorvChamberFinish::FromNearest(const int32* Blocks, int32 NumBlocks, const float* Smallest, const uint8* Lining) const
{
    const FFinishVoxels F{Heights, OriginZ, bDeep, Density, Material};
#if defined(ZORV_FINISH_WIDE)
    if (bWide)
    {
        FromNearestWide(F, Blocks, NumBlocks, Smallest, Lining);
        return;
    }
#endif
    for (int32 J = 0; J < NumBlocks; ++J)
    {
        for (int32 K = 0; K < 8; ++K)
        {
            const int32 I = Blocks[J] + BlockVoxel[K];
            F.One(I, Smallest[I], Lining[I]);
        }
    }
}

int32 FZorvChamberFinish::ChamberDensity(float H, int32 Z, float Smallest)
{
    const float Below = H - 25.0f * static_cast<float>(Z);
    return ScaledDensity(std::min(Below * 0.04f, Smallest));
}

int32 FZorvChamberFinish::ScaledDensity(float F) { return FMath::Clamp(static_cast<int32>(std::floor(32.0f * F + 0.5f)), -127, 127); }

bool FZorvChamberFinish::HasWide()
{
#if defined(ZORV_FINISH_WIDE)
    static const bool bHas = __builtin_cpu_supports("avx2");
    return bHas;
#else
    return false;
#endif
}
