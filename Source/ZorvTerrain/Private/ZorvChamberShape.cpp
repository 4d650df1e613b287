#include "ZorvTerrain/Private/ZorvChamberShape.h"

#include "Engine/Core/Math/Math.h"
#include "Engine/Core/Math/NoiseOnBlocks.h"
#include "ZorvTerrain/Public/ZorvChamber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Four-lane outlines where the processor has AVX2, chosen once at run time. Only IEEE adds,
// subtracts, multiplies, divides, square roots and compares (fused multiply-add is not
// enabled), so each lane gives exactly what the two-lane and the single outline give.
#define ZORV_OUTLINE_WIDE 1
#endif

namespace
{
// Distance from a point to a box given the point's offsets Q from the box faces (|p| - half):
// exact outside, the deepest face distance (negative) inside.
double BoxDist(double QX, double QY, double QZ)
{
    const double OX = std::max(QX, 0.0);
    const double OY = std::max(QY, 0.0);
    const double OZ = std::max(QZ, 0.0);
    return std::sqrt(OX * OX + OY * OY + OZ * OZ) + std::min(std::max({QX, QY, QZ}), 0.0);
}
// The shapes divide by the half sizes: a chamber with a zero, negative or broken one has no
// inside, so it stands as far from every point as nothing could cut.
constexpr float NowhereCm = 1.0e6f;
// What the bounds leave for the rounding of the doubles and the float, cm.
constexpr double BoundSlackCm = 1.0;

#if defined(ZORV_OUTLINE_WIDE)
#define ZORV_WIDE __attribute__((target("avx2")))
// std::max(A, B) and std::min(A, B), ties and all.
ZORV_WIDE inline __m256d Max4(__m256d A, __m256d B) { return _mm256_max_pd(B, A); }
ZORV_WIDE inline __m256d Min4(__m256d A, __m256d B) { return _mm256_min_pd(B, A); }
ZORV_WIDE inline __m256d Length4(__m256d X, __m256d Y, __m256d Z)
{
    return _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(X, X), _mm256_mul_pd(Y, Y)), _mm256_mul_pd(Z, Z)));
}
// BoxDist.
ZORV_WIDE inline __m256d BoxDistWide(__m256d QX, __m256d QY, __m256d QZ)
{
    const __m256d Zero = _mm256_setzero_pd();
    return _mm256_add_pd(Length4(Max4(QX, Zero), Max4(QY, Zero), Max4(QZ, Zero)), Min4(Max4(Max4(QX, QY), QZ), Zero));
}
// FMath::Clamp(V, 0, 1): V below 0 gives 0, else the smaller of V and 1.
ZORV_WIDE inline __m256d Clamp01Wide(__m256d V) { return _mm256_max_pd(_mm256_setzero_pd(), _mm256_min_pd(V, _mm256_set1_pd(1.0))); }

// SettleWithin on four lanes, each the same doubles as the single call: the answers into
// OutAnswer (the first rule that holds, in SettleWithin's order), the lanes settled as a mask.
ZORV_WIDE inline __m256d SettleWithinWide(__m256d L, __m256d Floor, __m256d Reach, __m256d Beyond, __m256d NegBeyond, __m256d& OutAnswer)
{
    const __m256d Low = _mm256_sub_pd(L, Reach);
    const __m256d High = _mm256_add_pd(L, Reach);
    const __m256d OnFloor = _mm256_cmp_pd(Floor, High, _CMP_GE_OQ);
    const __m256d Outside = _mm256_cmp_pd(Low, Beyond, _CMP_GT_OQ);
    const __m256d Inside = _mm256_and_pd(_mm256_cmp_pd(High, NegBeyond, _CMP_LT_OQ), _mm256_cmp_pd(Floor, NegBeyond, _CMP_LT_OQ));
    OutAnswer = Max4(Floor, High);
    OutAnswer = _mm256_blendv_pd(OutAnswer, Max4(Floor, Low), Outside);
    OutAnswer = _mm256_blendv_pd(OutAnswer, Floor, OnFloor);
    return _mm256_or_pd(_mm256_or_pd(OnFloor, Outside), Inside);
}

// A / B, or for a bound A times B's reciprocal InvB.
template <bool bBound>
ZORV_WIDE inline __m256d OverWide(__m256d A, double B, double InvB)
{
    return bBound ? _mm256_mul_pd(A, _mm256_set1_pd(InvB)) : _mm256_div_pd(A, _mm256_set1_pd(B));
}

// FZorvChamberShape::Outline of four points from their offsets D from the centre, each lane the
// operations of Outline in its order.
template <bool bBound>
ZORV_WIDE inline __m256d OutlineWide(const FZorvChamberShape& S, __m256d DX, __m256d DY, __m256d DZ)
{
    const __m256d One = _mm256_set1_pd(1.0);
    const __m256d SignBit = _mm256_set1_pd(-0.0);
    const __m256d EX = OverWide<bBound>(DX, S.EllipseX, S.InvEllipseX);
    const __m256d EY = OverWide<bBound>(DY, S.EllipseY, S.InvEllipseY);
    const __m256d EZ = OverWide<bBound>(_mm256_add_pd(DZ, _mm256_set1_pd(S.EllipseDrop)), S.EllipseZ, S.InvEllipseZ);
    const __m256d Ellipsoid = _mm256_mul_pd(_mm256_sub_pd(Length4(EX, EY, EZ), One), _mm256_set1_pd(S.EllipseLeast));
    const __m256d Box = BoxDistWide(_mm256_sub_pd(_mm256_andnot_pd(SignBit, DX), _mm256_set1_pd(S.InnerHalf.X)),
                                    _mm256_sub_pd(_mm256_andnot_pd(SignBit, DY), _mm256_set1_pd(S.InnerHalf.Y)),
                                    _mm256_sub_pd(_mm256_andnot_pd(SignBit, DZ), _mm256_set1_pd(S.InnerHalf.Z)));
    const __m256d RoundedBox = _mm256_sub_pd(Box, _mm256_set1_pd(static_cast<double>(S.CornerCm)));
    __m256d L = Max4(Ellipsoid, RoundedBox);
    for (const FZorvChamberShape::FBulge& B : S.Bulges)
    {
        const __m256d BX = OverWide<bBound>(_mm256_sub_pd(DX, _mm256_set1_pd(B.OffsetX)), B.Across, B.InvAcross);
        const __m256d BY = OverWide<bBound>(_mm256_sub_pd(DY, _mm256_set1_pd(B.OffsetY)), B.Across, B.InvAcross);
        const __m256d BZ = OverWide<bBound>(_mm256_sub_pd(DZ, _mm256_set1_pd(B.OffsetZ)), B.Tall, B.InvTall);
        const __m256d U = _mm256_mul_pd(_mm256_sub_pd(Length4(BX, BY, BZ), One), _mm256_set1_pd(B.Least));
        const __m256d W = Clamp01Wide(_mm256_add_pd(OverWide<bBound>(_mm256_sub_pd(U, L), 140.0, 1.0 / 140.0), _mm256_set1_pd(0.5)));
        L = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(L, U), W), U), _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(70.0), W), _mm256_sub_pd(One, W)));
    }
    return L;
}

ZORV_WIDE inline __m256d LoadWide(const FVector* P, double FVector::*Axis)
{
    return _mm256_setr_pd(P[0].*Axis, P[1].*Axis, P[2].*Axis, P[3].*Axis);
}

// A box chamber's distance (BoxDist of the offsets from its faces) at four points, in doubles.
ZORV_WIDE inline __m256d BoxDistanceWide(const FZorvChamberShape& S, const FVector* P)
{
    const __m256d SignBit = _mm256_set1_pd(-0.0);
    const __m256d AX = _mm256_andnot_pd(SignBit, _mm256_sub_pd(LoadWide(P, &FVector::X), _mm256_set1_pd(S.Center.X)));
    const __m256d AY = _mm256_andnot_pd(SignBit, _mm256_sub_pd(LoadWide(P, &FVector::Y), _mm256_set1_pd(S.Center.Y)));
    const __m256d AZ = _mm256_andnot_pd(SignBit, _mm256_sub_pd(LoadWide(P, &FVector::Z), _mm256_set1_pd(S.Center.Z)));
    return BoxDistWide(_mm256_sub_pd(AX, _mm256_set1_pd(S.HalfExtents.X)), _mm256_sub_pd(AY, _mm256_set1_pd(S.HalfExtents.Y)),
                       _mm256_sub_pd(AZ, _mm256_set1_pd(S.HalfExtents.Z)));
}

// FZorvChamberShape::Outline of PointsCm[Which[I]] for the first groups of four into OutL[I];
// returns how many it did.
ZORV_WIDE int32 OutlinesWide(const FZorvChamberShape& S, const FVector* PointsCm, const int32* Which, int32 Count, double* OutL)
{
    int32 I = 0;
    for (; I + 4 <= Count; I += 4)
    {
        const FVector Four[4] = {PointsCm[Which[I]], PointsCm[Which[I + 1]], PointsCm[Which[I + 2]], PointsCm[Which[I + 3]]};
        _mm256_storeu_pd(OutL + I, OutlineWide<false>(S, _mm256_sub_pd(LoadWide(Four, &FVector::X), _mm256_set1_pd(S.Center.X)),
                                               _mm256_sub_pd(LoadWide(Four, &FVector::Y), _mm256_set1_pd(S.Center.Y)),
                                               _mm256_sub_pd(LoadWide(Four, &FVector::Z), _mm256_set1_pd(S.Center.Z))));
    }
    return I;
}

// FZorvChamberShape::GroundDistanceBounds of the first groups of four points of a cave with
// volume into OutLowCm and OutHighCm, each lane the operations of the single bound in its order
// (Outline<true>, then CaveBounds); returns how many it did.
ZORV_WIDE int32 CaveBoundsWide(const FZorvChamberShape& S, const FVector* PointsCm, int32 Count, double RadiusCm, double* OutLowCm, double* OutHighCm)
{
    const __m256d SignBit = _mm256_set1_pd(-0.0);
    const __m256d Radius = _mm256_set1_pd(RadiusCm);
    const __m256d Slack = _mm256_set1_pd(BoundSlackCm);
    const __m256d Reach = _mm256_set1_pd(FZorvChamberShape::GroundReachCm);
    int32 I = 0;
    for (; I + 4 <= Count; I += 4)
    {
        const FVector* P = PointsCm + I;
        const __m256d DX = _mm256_sub_pd(LoadWide(P, &FVector::X), _mm256_set1_pd(S.Center.X));
        const __m256d DY = _mm256_sub_pd(LoadWide(P, &FVector::Y), _mm256_set1_pd(S.Center.Y));
        const __m256d DZ = _mm256_sub_pd(LoadWide(P, &FVector::Z), _mm256_set1_pd(S.Center.Z));
        const __m256d L = OutlineWide<true>(S, DX, DY, DZ);
        // CaveBounds.
        const __m256d Floor = _mm256_sub_pd(_mm256_set1_pd(-S.HalfExtents.Z), DZ);
        __m256d NoiseReach = _mm256_set1_pd(S.NoiseReachCm);
        if (S.NoiseSpanCm > 0.0)
        {
            const __m256d Top = _mm256_add_pd(DZ, Radius);
            const __m256d Fade = Clamp01Wide(_mm256_div_pd(_mm256_sub_pd(_mm256_add_pd(Top, _mm256_set1_pd(S.HalfExtents.Z)), _mm256_set1_pd(25.0)), _mm256_set1_pd(160.0)));
            NoiseReach = _mm256_add_pd(_mm256_mul_pd(Fade, _mm256_set1_pd(S.NoiseSpanCm)), _mm256_set1_pd(1.0));
        }
        __m256d Low = _mm256_sub_pd(_mm256_sub_pd(Max4(Floor, _mm256_sub_pd(L, NoiseReach)), Radius), Slack);
        __m256d High = _mm256_add_pd(_mm256_add_pd(Max4(Floor, _mm256_add_pd(L, NoiseReach)), Radius), Slack);
        const __m256d Bound = BoxDistWide(_mm256_sub_pd(_mm256_andnot_pd(SignBit, DX), _mm256_set1_pd(S.PaddedHalf.X)),
                                          _mm256_sub_pd(_mm256_andnot_pd(SignBit, DY), _mm256_set1_pd(S.PaddedHalf.Y)),
                                          _mm256_sub_pd(_mm256_andnot_pd(SignBit, DZ), _mm256_set1_pd(S.PaddedHalf.Z)));
        const __m256d Beyond = _mm256_add_pd(_mm256_add_pd(Bound, Radius), Slack);
        const __m256d Far = _mm256_cmp_pd(Beyond, Reach, _CMP_GT_OQ);
        Low = _mm256_blendv_pd(Low, Min4(Low, Reach), Far);
        High = _mm256_blendv_pd(High, Max4(High, Beyond), Far);
        _mm256_storeu_pd(OutLowCm + I, Low);
        _mm256_storeu_pd(OutHighCm + I, High);
    }
    return I;
}

// FZorvChamberShape::GroundDistanceBounds of the first groups of four points of a box with volume
// into OutLowCm and OutHighCm, each lane the operations of the single bound; returns how many it
// did.
ZORV_WIDE int32 BoxBoundsWide(const FZorvChamberShape& S, const FVector* PointsCm, int32 Count, double RadiusCm, double* OutLowCm, double* OutHighCm)
{
    const __m256d Radius = _mm256_set1_pd(RadiusCm);
    const __m256d Slack = _mm256_set1_pd(BoundSlackCm);
    int32 I = 0;
    for (; I + 4 <= Count; I += 4)
    {
        const __m256d D = BoxDistanceWide(S, PointsCm + I);
        _mm256_storeu_pd(OutLowCm + I, _mm256_sub_pd(_mm256_sub_pd(D, Radius), Slack));
        _mm256_storeu_pd(OutHighCm + I, _mm256_add_pd(_mm256_add_pd(D, Radius), Slack));
    }
    return I;
}

// What SettleBox and SettleOutline make of the first groups of four points of a rough cave
// (Roughness above zero), each lane their operations in their order: Open[I] 0 and the answer
// in OutCm[I] where they settle it, otherwise Open[I] 1 and what the noise needs (the outline,
// the floor, the fade and the first octave's lookup). Returns how many it did.
ZORV_WIDE int32 SettleRoughWide(const FZorvChamberShape& S, const FVector* PointsCm, int32 Count, double BeyondCm, float* OutCm, uint8* Open,
                                double* OutL, double* OutFloor, double* OutFade, double* OutNX, double* OutNY, double* OutNZ)
{
    const __m256d SignBit = _mm256_set1_pd(-0.0);
    const __m256d Beyond = _mm256_set1_pd(BeyondCm);
    const __m256d NegBeyond = _mm256_set1_pd(-BeyondCm);
    int32 I = 0;
    for (; I + 4 <= Count; I += 4)
    {
        const FVector* P = PointsCm + I;
        const __m256d PX = LoadWide(P, &FVector::X);
        const __m256d PY = LoadWide(P, &FVector::Y);
        const __m256d PZ = LoadWide(P, &FVector::Z);
        const __m256d DX = _mm256_sub_pd(PX, _mm256_set1_pd(S.Center.X));
        const __m256d DY = _mm256_sub_pd(PY, _mm256_set1_pd(S.Center.Y));
        const __m256d DZ = _mm256_sub_pd(PZ, _mm256_set1_pd(S.Center.Z));
        // SettleBox: far outside the padded box.
        const __m256d Bound = BoxDistWide(_mm256_sub_pd(_mm256_andnot_pd(SignBit, DX), _mm256_set1_pd(S.PaddedHalf.X)),
                                          _mm256_sub_pd(_mm256_andnot_pd(SignBit, DY), _mm256_set1_pd(S.PaddedHalf.Y)),
                                          _mm256_sub_pd(_mm256_andnot_pd(SignBit, DZ), _mm256_set1_pd(S.PaddedHalf.Z)));
        const __m256d Far = _mm256_cmp_pd(Bound, _mm256_set1_pd(FZorvChamberShape::GroundReachCm), _CMP_GT_OQ);
        // SettleOutline.
        const __m256d L = OutlineWide<false>(S, DX, DY, DZ);
        const __m256d Floor = _mm256_sub_pd(_mm256_set1_pd(-S.HalfExtents.Z), DZ);
        const __m256d Fade = Clamp01Wide(_mm256_div_pd(_mm256_sub_pd(_mm256_add_pd(DZ, _mm256_set1_pd(S.HalfExtents.Z)), _mm256_set1_pd(25.0)), _mm256_set1_pd(160.0)));
        const __m256d Reach = _mm256_add_pd(_mm256_mul_pd(Fade, _mm256_set1_pd(S.NoiseSpanCm)), _mm256_set1_pd(1.0));
        __m256d Answer;
        const __m256d Within = SettleWithinWide(L, Floor, Reach, Beyond, NegBeyond, Answer);
        Answer = _mm256_blendv_pd(Answer, Bound, Far);
        const int32 Settled = _mm256_movemask_pd(_mm256_or_pd(Far, Within));
        alignas(16) float Cm[4];
        _mm_store_ps(Cm, _mm256_cvtpd_ps(Answer));
        _mm256_storeu_pd(OutL + I, L);
        _mm256_storeu_pd(OutFloor + I, Floor);
        _mm256_storeu_pd(OutFade + I, Fade);
        // The first octave's lookup, as SettleOutline adds it up.
        const __m256d K = _mm256_set1_pd(static_cast<double>(S.NoiseK));
        const __m256d By = _mm256_set1_pd(240.0);
        _mm256_storeu_pd(OutNX + I, _mm256_add_pd(_mm256_add_pd(_mm256_set1_pd(S.NoiseBase.X), _mm256_div_pd(PX, By)), K));
        _mm256_storeu_pd(OutNY + I, _mm256_add_pd(_mm256_add_pd(_mm256_set1_pd(S.NoiseBase.Y), _mm256_div_pd(PY, By)), K));
        _mm256_storeu_pd(OutNZ + I, _mm256_add_pd(_mm256_add_pd(_mm256_set1_pd(S.NoiseBase.Z), _mm256_div_pd(PZ, By)), K));
        for (int32 Lane = 0; Lane < 4; ++Lane)
        {
            const bool bSettled = (Settled >> Lane) & 1;
            Open[I + Lane] = bSettled ? 0 : 1;
            if (bSettled)
            {
                OutCm[I + Lane] = Cm[Lane];
            }
        }
    }
    return I;
}
// SettleBox of the first groups of four points of a box chamber with volume into OutCm, each
// lane its operations in its order; returns how many it did.
ZORV_WIDE int32 BoxDistancesWide(const FZorvChamberShape& S, const FVector* PointsCm, int32 Count, float* OutCm)
{
    int32 I = 0;
    for (; I + 4 <= Count; I += 4)
    {
        _mm_storeu_ps(OutCm + I, _mm256_cvtpd_ps(BoxDistanceWide(S, PointsCm + I)));
    }
    return I;
}

// What SettleRoughWide works out from one coordinate of a point, for every line of a chunk's
// voxel grid along each axis: the same operations on the same doubles, done once per line
// instead of once per voxel (most of them divisions).
struct FCaveGridAxes
{
    static constexpr int32 Lines = 32;
    // Per axis: |D| less the padded box's and the inner box's half sizes, the ellipsoid's
    // quotient squared, each bulge's quotient squared, the first octave's lookup.
    alignas(32) double Pad[3][Lines];
    alignas(32) double Inner[3][Lines];
    alignas(32) double Ellipse2[3][Lines];
    alignas(32) double Bulge2[4][3][Lines];
    alignas(32) double Noise[3][Lines];
    // Per line along Z: the floor and the fade.
    alignas(32) double Floor[Lines];
    alignas(32) double Fade[Lines];
};

ZORV_WIDE void FillCaveGridAxes(const FZorvChamberShape& S, const FIntVector& OriginVoxel, FCaveGridAxes& T)
{
    const __m256d SignBit = _mm256_set1_pd(-0.0);
    const int32 Origin[3] = {OriginVoxel.X, OriginVoxel.Y, OriginVoxel.Z};
    const double Center[3] = {S.Center.X, S.Center.Y, S.Center.Z};
    const double Padded[3] = {S.PaddedHalf.X, S.PaddedHalf.Y, S.PaddedHalf.Z};
    const double InnerHalf[3] = {S.InnerHalf.X, S.InnerHalf.Y, S.InnerHalf.Z};
    const double EllipseR[3] = {S.EllipseX, S.EllipseY, S.EllipseZ};
    const double NoiseBase[3] = {S.NoiseBase.X, S.NoiseBase.Y, S.NoiseBase.Z};
    const __m256d K = _mm256_set1_pd(static_cast<double>(S.NoiseK));
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        for (int32 L = 0; L < FCaveGridAxes::Lines; L += 4)
        {
            // A point's coordinate as the chunk's cut makes it: 25 cm times its voxel.
            const __m256d P = _mm256_mul_pd(_mm256_set1_pd(25.0), _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(Origin[Axis] + L), _mm_setr_epi32(0, 1, 2, 3))));
            const __m256d D = _mm256_sub_pd(P, _mm256_set1_pd(Center[Axis]));
            const __m256d A = _mm256_andnot_pd(SignBit, D);
            _mm256_store_pd(T.Pad[Axis] + L, _mm256_sub_pd(A, _mm256_set1_pd(Padded[Axis])));
            _mm256_store_pd(T.Inner[Axis] + L, _mm256_sub_pd(A, _mm256_set1_pd(InnerHalf[Axis])));
            const __m256d E = _mm256_div_pd(Axis == 2 ? _mm256_add_pd(D, _mm256_set1_pd(S.EllipseDrop)) : D, _mm256_set1_pd(EllipseR[Axis]));
            _mm256_store_pd(T.Ellipse2[Axis] + L, _mm256_mul_pd(E, E));
            for (int32 J = 0; J < 4; ++J)
            {
                const FZorvChamberShape::FBulge& B = S.Bulges[J];
                const double Offset = Axis == 0 ? B.OffsetX : Axis == 1 ? B.OffsetY : B.OffsetZ;
                const __m256d Q = _mm256_div_pd(_mm256_sub_pd(D, _mm256_set1_pd(Offset)), _mm256_set1_pd(Axis == 2 ? B.Tall : B.Across));
                _mm256_store_pd(T.Bulge2[J][Axis] + L, _mm256_mul_pd(Q, Q));
            }
            _mm256_store_pd(T.Noise[Axis] + L, _mm256_add_pd(_mm256_add_pd(_mm256_set1_pd(NoiseBase[Axis]), _mm256_div_pd(P, _mm256_set1_pd(240.0))), K));
            if (Axis == 2)
            {
                _mm256_store_pd(T.Floor + L, _mm256_sub_pd(_mm256_set1_pd(-S.HalfExtents.Z), D));
                _mm256_store_pd(T.Fade + L, Clamp01Wide(_mm256_div_pd(_mm256_sub_pd(_mm256_add_pd(D, _mm256_set1_pd(S.HalfExtents.Z)), _mm256_set1_pd(25.0)),
                                                                      _mm256_set1_pd(160.0))));
            }
        }
    }
}

// Lines X0 and X0 + 1 as the lanes of a block's layer take them: X0, X0 + 1, X0, X0 + 1; and
// lines Y0 and Y0 + 1: Y0, Y0, Y0 + 1, Y0 + 1.
ZORV_WIDE inline __m256d LinePairX(const double* Line) { return _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(Line)); }
ZORV_WIDE inline __m256d LinePairY(const double* Line) { return _mm256_permute4x64_pd(_mm256_castpd128_pd256(_mm_loadu_pd(Line)), 0x50); }

// BoxDistancesWide of the eight voxels of each listed block of two voxels a side (by the local
// index of its lowest corner in the chunk whose lowest voxel is OriginVoxel), voxel X + 2 Y + 4 Z
// of block B at OutCm[8 B + X + 2 Y + 4 Z]: each lane the same operations on the same doubles,
// a voxel's offsets from the faces worked out once per line of the chunk's grid.
ZORV_WIDE void BoxBlocksWide(const FZorvChamberShape& S, const FIntVector& OriginVoxel, const int32* Blocks, int32 NumBlocks, float* OutCm)
{
    constexpr int32 Lines = FCaveGridAxes::Lines;
    const __m256d SignBit = _mm256_set1_pd(-0.0);
    const int32 Origin[3] = {OriginVoxel.X, OriginVoxel.Y, OriginVoxel.Z};
    const double Center[3] = {S.Center.X, S.Center.Y, S.Center.Z};
    const double Half[3] = {S.HalfExtents.X, S.HalfExtents.Y, S.HalfExtents.Z};
    alignas(32) double Q[3][Lines];
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        for (int32 L = 0; L < Lines; L += 4)
        {
            const __m256d P = _mm256_mul_pd(_mm256_set1_pd(25.0), _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(Origin[Axis] + L), _mm_setr_epi32(0, 1, 2, 3))));
            const __m256d A = _mm256_andnot_pd(SignBit, _mm256_sub_pd(P, _mm256_set1_pd(Center[Axis])));
            _mm256_store_pd(Q[Axis] + L, _mm256_sub_pd(A, _mm256_set1_pd(Half[Axis])));
        }
    }
    for (int32 B = 0; B < NumBlocks; ++B)
    {
        const int32 X0 = Blocks[B] & 31;
        const int32 Y0 = (Blocks[B] >> 5) & 31;
        const int32 Z0 = Blocks[B] >> 10;
        const __m256d QX = LinePairX(Q[0] + X0);
        const __m256d QY = LinePairY(Q[1] + Y0);
        for (int32 Layer = 0; Layer < 2; ++Layer)
        {
            _mm_storeu_ps(OutCm + 8 * B + 4 * Layer, _mm256_cvtpd_ps(BoxDistWide(QX, QY, _mm256_set1_pd(Q[2][Z0 + Layer]))));
        }
    }
}

// SettleRoughWide of the eight voxels of each listed block of two voxels a side (by the local
// index of its lowest corner in the chunk the axes were filled for), voxel X + 2 Y + 4 Z of block
// B at [8 B + X + 2 Y + 4 Z] of the outputs: each lane the same operations on the same doubles,
// the ones that depend on a single coordinate read from the axes.
ZORV_WIDE void SettleRoughBlocksWide(const FZorvChamberShape& S, const FCaveGridAxes& T, const int32* Blocks, int32 NumBlocks, double BeyondCm, float* OutCm,
                                     uint8* Open, double* OutL)
{
    const __m256d One = _mm256_set1_pd(1.0);
    const __m256d Beyond = _mm256_set1_pd(BeyondCm);
    const __m256d NegBeyond = _mm256_set1_pd(-BeyondCm);
    // Two blocks at a time, both layers of each: four outlines side by side, so that the
    // bulges' long chains of dependent steps overlap (the last block of an odd count is worked
    // out twice and stored once).
    constexpr int32 Chains = 4;
    for (int32 Pair = 0; Pair < NumBlocks; Pair += 2)
    {
        const int32 Second = std::min(Pair + 1, NumBlocks - 1);
        const int32 Block[2] = {Blocks[Pair], Blocks[Second]};
        __m256d PadX[Chains], PadY[Chains], PadZ[Chains], InnerX[Chains], InnerY[Chains], InnerZ[Chains], EllipseXY[Chains], EllipseZ[Chains];
        __m256d BulgeXY[4][Chains], BulgeZ[4][Chains], Floor[Chains], Fade[Chains];
#pragma GCC unroll 4
        for (int32 C = 0; C < Chains; ++C)
        {
            // The lanes are (X0, Y0), (X0 + 1, Y0), (X0, Y0 + 1) and (X0 + 1, Y0 + 1) of layer Z.
            const int32 B = Block[C >> 1];
            const int32 X0 = B & 31;
            const int32 Y0 = (B >> 5) & 31;
            const int32 Z = (B >> 10) + (C & 1);
            PadX[C] = LinePairX(T.Pad[0] + X0);
            PadY[C] = LinePairY(T.Pad[1] + Y0);
            PadZ[C] = _mm256_set1_pd(T.Pad[2][Z]);
            InnerX[C] = LinePairX(T.Inner[0] + X0);
            InnerY[C] = LinePairY(T.Inner[1] + Y0);
            InnerZ[C] = _mm256_set1_pd(T.Inner[2][Z]);
            EllipseXY[C] = _mm256_add_pd(LinePairX(T.Ellipse2[0] + X0), LinePairY(T.Ellipse2[1] + Y0));
            EllipseZ[C] = _mm256_set1_pd(T.Ellipse2[2][Z]);
            for (int32 J = 0; J < 4; ++J)
            {
                BulgeXY[J][C] = _mm256_add_pd(LinePairX(T.Bulge2[J][0] + X0), LinePairY(T.Bulge2[J][1] + Y0));
                BulgeZ[J][C] = _mm256_set1_pd(T.Bulge2[J][2][Z]);
            }
            Floor[C] = _mm256_set1_pd(T.Floor[Z]);
            Fade[C] = _mm256_set1_pd(T.Fade[Z]);
        }
        // OutlineWide, from the squared quotients.
        __m256d L[Chains];
#pragma GCC unroll 4
        for (int32 C = 0; C < Chains; ++C)
        {
            const __m256d Ellipsoid = _mm256_mul_pd(_mm256_sub_pd(_mm256_sqrt_pd(_mm256_add_pd(EllipseXY[C], EllipseZ[C])), One), _mm256_set1_pd(S.EllipseLeast));
            const __m256d RoundedBox = _mm256_sub_pd(BoxDistWide(InnerX[C], InnerY[C], InnerZ[C]), _mm256_set1_pd(static_cast<double>(S.CornerCm)));
            L[C] = Max4(Ellipsoid, RoundedBox);
        }
        for (int32 J = 0; J < 4; ++J)
        {
            const __m256d Least = _mm256_set1_pd(S.Bulges[J].Least);
            __m256d U[Chains], Gap[Chains];
            __m256d Clear = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
#pragma GCC unroll 4
            for (int32 C = 0; C < Chains; ++C)
            {
                U[C] = _mm256_mul_pd(_mm256_sub_pd(_mm256_sqrt_pd(_mm256_add_pd(BulgeXY[J][C], BulgeZ[J][C])), One), Least);
                Gap[C] = _mm256_sub_pd(U[C], L[C]);
                Clear = _mm256_and_pd(Clear, _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), Gap[C]), _mm256_set1_pd(70.001), _CMP_GT_OQ));
            }
            // The weight FMath::Clamp((U - L) / 140 + 0.5, 0, 1). Where every lane lies more than
            // 70 cm (and a rounding) to one side of the bulge's blend, it is 0 or 1 exactly
            // whatever the quotient's last bits, told apart by the sign without the division: a
            // bulge far from the blocks or round them gives that.
            const bool bClear = _mm256_movemask_pd(Clear) == 0xF;
#pragma GCC unroll 4
            for (int32 C = 0; C < Chains; ++C)
            {
                const __m256d W = bClear ? _mm256_and_pd(_mm256_cmp_pd(Gap[C], _mm256_setzero_pd(), _CMP_GT_OQ), One)
                                         : Clamp01Wide(_mm256_add_pd(_mm256_div_pd(Gap[C], _mm256_set1_pd(140.0)), _mm256_set1_pd(0.5)));
                L[C] = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(L[C], U[C]), W), U[C]),
                                     _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(70.0), W), _mm256_sub_pd(One, W)));
            }
        }
        // The rest as SettleRoughWide settles it.
        for (int32 C = 0; C < (Second > Pair ? Chains : 2); ++C)
        {
            const int32 I = 8 * (Pair + (C >> 1)) + 4 * (C & 1);
            const __m256d Bound = BoxDistWide(PadX[C], PadY[C], PadZ[C]);
            const __m256d Far = _mm256_cmp_pd(Bound, _mm256_set1_pd(FZorvChamberShape::GroundReachCm), _CMP_GT_OQ);
            const __m256d Reach = _mm256_add_pd(_mm256_mul_pd(Fade[C], _mm256_set1_pd(S.NoiseSpanCm)), _mm256_set1_pd(1.0));
            __m256d Answer;
            const __m256d Within = SettleWithinWide(L[C], Floor[C], Reach, Beyond, NegBeyond, Answer);
            Answer = _mm256_blendv_pd(Answer, Bound, Far);
            const int32 Settled = _mm256_movemask_pd(_mm256_or_pd(Far, Within));
            _mm_storeu_ps(OutCm + I, _mm256_cvtpd_ps(Answer));
            _mm256_storeu_pd(OutL + I, L[C]);
            for (int32 Lane = 0; Lane < 4; ++Lane)
            {
                Open[I + Lane] = ((Settled >> Lane) & 1) ? 0 : 1;
            }
        }
    }
}
// A four-lane double mask as four 32-bit lanes.
ZORV_WIDE inline __m128i Lanes32(__m256d Mask)
{
    const __m256 Halves = _mm256_castpd_ps(Mask);
    return _mm_castps_si128(_mm_shuffle_ps(_mm256_castps256_ps128(Halves), _mm256_extractf128_ps(Halves, 1), _MM_SHUFFLE(2, 0, 2, 0)));
}
// Four flag bytes (zero or not) as four 32-bit lanes, all ones where the byte is not zero.
ZORV_WIDE inline __m128i WaitingLanes(uint32 Bytes)
{
    return _mm_cmpgt_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int32>(Bytes))), _mm_setzero_si128());
}
// Four 32-bit lane masks as four flag bytes, 1 where the lane is set.
ZORV_WIDE inline uint32 LaneBytes(__m128i Lanes)
{
    const __m128i Bytes = _mm_packs_epi16(_mm_packs_epi32(Lanes, Lanes), _mm_setzero_si128());
    return static_cast<uint32>(_mm_cvtsi128_si32(_mm_and_si128(Bytes, _mm_set1_epi8(1))));
}

// The blocks' voxels once the first octave G1 of each listed block is known (block Which[J]'s
// voxel K at G1[8 J + K], its lowest Z line LZ[J]): each voxel's first octave into G0, and each
// voxel that waits for the noise (Keep) settled as SettleFirstOctave settles it, its answer into
// OutCm, or marked in Second (cleared before) for the second octave. A layer's floor and fade are
// its Z line's. Each lane the same operations on the same doubles as the single voxel's.
ZORV_WIDE void SettleFirstOctaveOfBlocksWide(const FZorvChamberShape& S, const FCaveGridAxes& T, const int32* Which, const int32* LZ, int32 NumBlocks,
                                             const float* G1, const uint8* Keep, const double* L, double BeyondCm, float* G0, float* OutCm, uint8* Second)
{
    const __m256d Rough = _mm256_set1_pd(static_cast<double>(S.Roughness));
    const __m256d Span = _mm256_set1_pd(S.NoiseSpanCm);
    const __m256d Beyond = _mm256_set1_pd(BeyondCm);
    const __m256d NegBeyond = _mm256_set1_pd(-BeyondCm);
    for (int32 J = 0; J < NumBlocks; ++J)
    {
        for (int32 Half = 0; Half < 2; ++Half)
        {
            const int32 I = 8 * Which[J] + 4 * Half;
            const __m128 G4 = _mm_loadu_ps(G1 + 8 * J + 4 * Half);
            _mm_storeu_ps(G0 + I, G4);
            uint32 Waiting;
            std::memcpy(&Waiting, Keep + I, 4);
            if (Waiting == 0)
            {
                continue;
            }
            const __m256d VFade = _mm256_set1_pd(T.Fade[LZ[J] + Half]);
            // SettleFirstOctave: the wall the first octave moves, and the reach the second has left.
            const __m256d Seen = _mm256_add_pd(_mm256_loadu_pd(L + I), _mm256_mul_pd(_mm256_mul_pd(VFade, _mm256_mul_pd(_mm256_set1_pd(0.65), _mm256_cvtps_pd(G4))), Rough));
            const __m256d Reach = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(VFade, _mm256_set1_pd(0.35)), Span), _mm256_set1_pd(1.0));
            __m256d Answer;
            const __m128i Settled = Lanes32(SettleWithinWide(Seen, _mm256_set1_pd(T.Floor[LZ[J] + Half]), Reach, Beyond, NegBeyond, Answer));
            // The waiting lanes the first octave settles take its answer, the others wait for
            // the second: lane by lane without a branch.
            const __m128i Waits = WaitingLanes(Waiting);
            const __m128 Take = _mm_castsi128_ps(_mm_and_si128(Waits, Settled));
            _mm_storeu_ps(OutCm + I, _mm_blendv_ps(_mm_loadu_ps(OutCm + I), _mm256_cvtpd_ps(Answer), Take));
            const uint32 Open = LaneBytes(_mm_andnot_si128(Settled, Waits));
            std::memcpy(Second + I, &Open, 4);
        }
    }
}

// Finish of the voxels marked in Second of the listed blocks (block Which[J]'s voxel K with its
// second octave at G1[8 J + K], its first at G0, its lowest Z line LZ[J]), as the single voxel's
// operations.
ZORV_WIDE void FinishBlocksWide(const FZorvChamberShape& S, const FCaveGridAxes& T, const int32* Which, const int32* LZ, int32 NumBlocks, const float* G0,
                                const float* G1, const uint8* Second, const double* L, float* OutCm)
{
    const __m256d Rough = _mm256_set1_pd(static_cast<double>(S.Roughness));
    for (int32 J = 0; J < NumBlocks; ++J)
    {
        for (int32 Half = 0; Half < 2; ++Half)
        {
            const int32 I = 8 * Which[J] + 4 * Half;
            uint32 Waiting;
            std::memcpy(&Waiting, Second + I, 4);
            if (Waiting == 0)
            {
                continue;
            }
            const __m256d Octaves = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.65), _mm256_cvtps_pd(_mm_loadu_ps(G0 + I))),
                                                  _mm256_mul_pd(_mm256_set1_pd(0.35), _mm256_cvtps_pd(_mm_loadu_ps(G1 + 8 * J + 4 * Half))));
            const __m256d Wall = _mm256_add_pd(_mm256_loadu_pd(L + I), _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(T.Fade[LZ[J] + Half]), Octaves), Rough));
            const __m128 Take = _mm_castsi128_ps(WaitingLanes(Waiting));
            _mm_storeu_ps(OutCm + I, _mm_blendv_ps(_mm_loadu_ps(OutCm + I), _mm256_cvtpd_ps(Max4(_mm256_set1_pd(T.Floor[LZ[J] + Half]), Wall)), Take));
        }
    }
}
#undef ZORV_WIDE

bool HasWideOutlines()
{
    static const bool bWide = __builtin_cpu_supports("avx2");
    return bWide;
}
#endif
} // namespace

FZorvChamberShape::FZorvChamberShape(const FZorvChamber& Chamber, const FVector& NoiseOffset, int32 ChamberSeed)
    : Center(Chamber.Center), HalfExtents(Chamber.HalfExtents), Roughness(Chamber.Roughness)
{
    const FVector& H = HalfExtents;
    bHasVolume = H.X > 0.0 && H.Y > 0.0 && H.Z > 0.0;
    bCave = Chamber.Shape != 0;
    if (!bHasVolume || !bCave)
    {
        return;
    }
    // Every value below is the expression a sample of the shape would otherwise work out again,
    // written the same way so that it rounds the same way.
    PadCm = Chamber.GetPadCm();
    PaddedHalf = FVector(H.X + PadCm, H.Y + PadCm, H.Z + PadCm);
    const double MinXY = std::min(H.X, H.Y);
    CornerCm = static_cast<float>(0.45 * std::min(MinXY, H.Z));
    InnerHalf = FVector(H.X - CornerCm, H.Y - CornerCm, H.Z - CornerCm);
    EllipseX = 1.08 * H.X;
    EllipseY = 1.08 * H.Y;
    EllipseZ = 1.3 * H.Z;
    EllipseLeast = std::min({1.08 * H.X, 1.08 * H.Y, 1.3 * H.Z});
    EllipseDrop = 0.3 * H.Z;
    for (uint32 I = 1; I <= 4; ++I)
    {
        const uint32 Hash = Chamber.ShapeHash(I, ChamberSeed);
        const float Theta = static_cast<float>(Hash & 0xFFFFFFu) * 3.74507096e-7f;
        FBulge& B = Bulges[I - 1];
        B.Across = (static_cast<float>((Hash >> 7) & 0xFFFFFFu) * 1.31130236e-8f + 0.28f) * MinXY + 60.0;
        B.Tall = (static_cast<float>(Hash >> 19) * 1.4901163e-8f + 0.45f) * H.Z;
        B.OffsetZ = (static_cast<float>(Hash >> 13) * 1.78813959e-8f + 0.45f) * H.Z - H.Z;
        B.OffsetX = 0.92 * H.X * std::cos(Theta);
        B.OffsetY = 0.92 * H.Y * std::sin(Theta);
        B.Least = std::min(B.Tall, B.Across);
        B.InvAcross = 1.0 / B.Across;
        B.InvTall = 1.0 / B.Tall;
    }
    InvEllipseX = 1.0 / EllipseX;
    InvEllipseY = 1.0 / EllipseY;
    InvEllipseZ = 1.0 / EllipseZ;
    if (Roughness > 0.0f)
    {
        NoiseK = static_cast<float>(Chamber.ShapeHash(9, ChamberSeed) & 0x3FFu);
        NoiseBase = FVector(0.0009 * NoiseOffset.X, 0.0009 * NoiseOffset.Y, 0.0009 * NoiseOffset.Z);
        // The noise is a blend of its cell's eight corner terms g . d by weights that sum to one,
        // and each term is at most |dx| + |dy| + |dz| (two unit components of g). Along one axis
        // the weights give the near corners (1 - fade(f)) and the far ones fade(f), so that axis
        // adds at most f + fade(f) (1 - 2f) <= 1/2 (fade lies below a half below f = 1/2 and
        // above it above). Neither octave leaves -1.5..1.5, and their blend by 0.65 and 0.35
        // does not either; a thousandth and a centimetre cover the rounding.
        NoiseSpanCm = 1.5 * 1.001 * Roughness;
        NoiseReachCm = NoiseSpanCm + 1.0;
    }
}

template <bool bBound>
double FZorvChamberShape::Outline(double DX, double DY, double DZ, double AX, double AY, double AZ) const
{
    // A bound needs no exact quotients: multiplying by the reciprocals moves each by a rounding
    // at most, far inside the centimetre the bounds leave for rounding.
    const auto Over = [](double A, double B, double InvB) { return bBound ? A * InvB : A / B; };
    const double EX = Over(DX, EllipseX, InvEllipseX);
    const double EY = Over(DY, EllipseY, InvEllipseY);
    const double EZ = Over(DZ + EllipseDrop, EllipseZ, InvEllipseZ);
    const double Ellipsoid = (std::sqrt(EX * EX + EY * EY + EZ * EZ) - 1.0) * EllipseLeast;
    const double RoundedBox = BoxDist(AX - InnerHalf.X, AY - InnerHalf.Y, AZ - InnerHalf.Z) - CornerCm;
    double L = std::max(Ellipsoid, RoundedBox);

    for (const FBulge& B : Bulges)
    {
        const double BX = Over(DX - B.OffsetX, B.Across, B.InvAcross);
        const double BY = Over(DY - B.OffsetY, B.Across, B.InvAcross);
        const double BZ = Over(DZ - B.OffsetZ, B.Tall, B.InvTall);
        const double U = (std::sqrt(BX * BX + BY * BY + BZ * BZ) - 1.0) * B.Least;
        const double W = FMath::Clamp(Over(U - L, 140.0, 1.0 / 140.0) + 0.5, 0.0, 1.0);
        L = (L - U) * W + U - 70.0 * W * (1.0 - W);
    }
    return L;
}

void FZorvChamberShape::GroundDistanceBounds(const FVector& PointCm, double RadiusCm, double& OutLowCm, double& OutHighCm) const
{
    // Every piece of the shape changes by at most the distance moved: the box distances, the
    // ellipsoids scaled by their smallest radius, and the smooth union (its slope is a blend of
    // its two sides' slopes). A centimetre covers the rounding of the doubles and the float.
    constexpr double Slack = BoundSlackCm;
    if (!bHasVolume)
    {
        OutLowCm = OutHighCm = NowhereCm;
        return;
    }
    const FVector& H = HalfExtents;
    const double DX = PointCm.X - Center.X;
    const double DY = PointCm.Y - Center.Y;
    const double DZ = PointCm.Z - Center.Z;
    const double AX = std::abs(DX);
    const double AY = std::abs(DY);
    const double AZ = std::abs(DZ);
    if (!bCave)
    {
        const double D = BoxDist(AX - H.X, AY - H.Y, AZ - H.Z);
        OutLowCm = D - RadiusCm - Slack;
        OutHighCm = D + RadiusCm + Slack;
        return;
    }
    CaveBounds(PointCm, Outline<true>(DX, DY, DZ, AX, AY, AZ), RadiusCm, OutLowCm, OutHighCm);
}

void FZorvChamberShape::GroundDistanceBoundsMany(const FVector* PointsCm, int32 Count, double RadiusCm, double* OutLowCm, double* OutHighCm) const
{
    int32 I = 0;
#if defined(ZORV_OUTLINE_WIDE)
    if (bHasVolume && HasWideOutlines())
    {
        I = bCave ? CaveBoundsWide(*this, PointsCm, Count, RadiusCm, OutLowCm, OutHighCm) : BoxBoundsWide(*this, PointsCm, Count, RadiusCm, OutLowCm, OutHighCm);
    }
#endif
    for (; I < Count; ++I)
    {
        GroundDistanceBounds(PointsCm[I], RadiusCm, OutLowCm[I], OutHighCm[I]);
    }
}

void FZorvChamberShape::CaveBounds(const FVector& PointCm, double L, double RadiusCm, double& OutLowCm, double& OutHighCm) const
{
    constexpr double Slack = BoundSlackCm;
    const FVector& H = HalfExtents;
    const double DZ = PointCm.Z - Center.Z;
    const double Floor = -H.Z - DZ;
    // The noise moves the outline by less than its reach either way, less near the floor where
    // it fades (the fade rises with height: the block's top shows the most of it); the floor is
    // flat.
    const double Reach = NoiseSpanCm > 0.0 ? FadeAt(DZ + RadiusCm) * NoiseSpanCm + 1.0 : NoiseReachCm;
    OutLowCm = std::max(Floor, L - Reach) - RadiusCm - Slack;
    OutHighCm = std::max(Floor, L + Reach) + RadiusCm + Slack;
    // Where the padded box may lie beyond reach, the answer there is that box's distance.
    const double Bound = BoxDist(std::abs(PointCm.X - Center.X) - PaddedHalf.X, std::abs(PointCm.Y - Center.Y) - PaddedHalf.Y, std::abs(DZ) - PaddedHalf.Z);
    if (Bound + RadiusCm + Slack > GroundReachCm)
    {
        OutLowCm = std::min(OutLowCm, GroundReachCm);
        OutHighCm = std::max(OutHighCm, Bound + RadiusCm + Slack);
    }
}

float FZorvChamberShape::SignedDistance(const FVector& PointCm) const
{
    return Distance(PointCm, false);
}

float FZorvChamberShape::GroundDistance(const FVector& PointCm) const
{
    return Distance(PointCm, true);
}

bool FZorvChamberShape::SettleBox(const FVector& PointCm, float& OutCm) const
{
    const FVector& H = HalfExtents;
    const double AX = std::abs(PointCm.X - Center.X);
    const double AY = std::abs(PointCm.Y - Center.Y);
    const double AZ = std::abs(PointCm.Z - Center.Z);
    if (!bHasVolume)
    {
        OutCm = NowhereCm;
        return true;
    }
    if (!bCave)
    {
        OutCm = static_cast<float>(BoxDist(AX - H.X, AY - H.Y, AZ - H.Z));
        return true;
    }
    const double Bound = BoxDist(AX - PaddedHalf.X, AY - PaddedHalf.Y, AZ - PaddedHalf.Z);
    if (Bound > GroundReachCm)
    {
        // Far outside: nothing of the cave's shape can come closer than its padded box.
        OutCm = static_cast<float>(Bound);
        return true;
    }
    return false;
}

bool FZorvChamberShape::SettleOutline(const FVector& PointCm, double L, double BeyondCm, float& OutCm, FNoisy& Out) const
{
    const FVector& H = HalfExtents;
    const double DZ = PointCm.Z - Center.Z;
    const double Floor = -H.Z - DZ;
    if (Roughness <= 0.0f)
    {
        OutCm = static_cast<float>(std::max(Floor, L));
        return true;
    }
    // The noise shows by its fade, which rises with height from the floor.
    const double Fade = FadeAt(DZ);
    if (Roughness > 0.0f && SettleWithin(L, Floor, Fade * NoiseSpanCm + 1.0, BeyondCm, OutCm))
    {
        return true;
    }
    Out.L = L;
    Out.Floor = Floor;
    Out.Fade = Fade;
    Out.NoiseX = NoiseBase.X + PointCm.X / 240.0 + NoiseK;
    Out.NoiseY = NoiseBase.Y + PointCm.Y / 240.0 + NoiseK;
    Out.NoiseZ = NoiseBase.Z + PointCm.Z / 240.0 + NoiseK;
    return false;
}

double FZorvChamberShape::FadeAt(double DZ) const
{
    return FMath::Clamp((DZ + HalfExtents.Z - 25.0) / 160.0, 0.0, 1.0);
}

bool FZorvChamberShape::SettleWithin(double L, double Floor, double Reach, double BeyondCm, float& OutCm)
{
    if (Floor >= L + Reach)
    {
        // The flat floor is the wall here, whatever the noise does to the rest: the same answer
        // without the noise.
        OutCm = static_cast<float>(Floor);
        return true;
    }
    if (L - Reach > BeyondCm)
    {
        // Outside, beyond reach whatever the noise adds.
        OutCm = static_cast<float>(std::max(Floor, L - Reach));
        return true;
    }
    if (L + Reach < -BeyondCm && Floor < -BeyondCm)
    {
        // Inside, beyond reach of the wall and the floor.
        OutCm = static_cast<float>(std::max(Floor, L + Reach));
        return true;
    }
    return false;
}

bool FZorvChamberShape::SettleFirstOctave(const FNoisy& Noisy, float G0, double BeyondCm, float& OutCm) const
{
    // With the first octave known only the second's share can still move the wall.
    const double Seen = Noisy.L + Noisy.Fade * (0.65 * G0) * Roughness;
    return SettleWithin(Seen, Noisy.Floor, Noisy.Fade * 0.35 * NoiseSpanCm + 1.0, BeyondCm, OutCm);
}

double FZorvChamberShape::OutlineAt(const FVector& PointCm) const
{
    const double DX = PointCm.X - Center.X;
    const double DY = PointCm.Y - Center.Y;
    const double DZ = PointCm.Z - Center.Z;
    return Outline<false>(DX, DY, DZ, std::abs(DX), std::abs(DY), std::abs(DZ));
}

void FZorvChamberShape::OutlinesAt(const FVector* PointsCm, const int32* Which, int32 Count, double* OutL) const
{
    int32 I = 0;
#if defined(ZORV_OUTLINE_WIDE)
    if (HasWideOutlines())
    {
        I = OutlinesWide(*this, PointsCm, Which, Count, OutL);
    }
#endif
#if defined(__SSE2__)
    // Two points at a time, each lane the operations of Outline in its order: std::max(A, B) is
    // _mm_max_pd(B, A) and std::min(A, B) is _mm_min_pd(B, A), ties and all.
    const auto Max = [](__m128d A, __m128d B) { return _mm_max_pd(B, A); };
    const auto Min = [](__m128d A, __m128d B) { return _mm_min_pd(B, A); };
    const __m128d Zero = _mm_setzero_pd();
    const __m128d One = _mm_set1_pd(1.0);
    const __m128d SignBit = _mm_set1_pd(-0.0);
    const auto BoxDist2 = [&](__m128d QX, __m128d QY, __m128d QZ) {
        const __m128d OX = Max(QX, Zero);
        const __m128d OY = Max(QY, Zero);
        const __m128d OZ = Max(QZ, Zero);
        const __m128d Length = _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(OX, OX), _mm_mul_pd(OY, OY)), _mm_mul_pd(OZ, OZ)));
        return _mm_add_pd(Length, Min(Max(Max(QX, QY), QZ), Zero));
    };
    const auto Length3 = [](__m128d X, __m128d Y, __m128d Z) {
        return _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(X, X), _mm_mul_pd(Y, Y)), _mm_mul_pd(Z, Z)));
    };
    for (; I + 2 <= Count; I += 2)
    {
        const FVector& P0 = PointsCm[Which[I]];
        const FVector& P1 = PointsCm[Which[I + 1]];
        const __m128d DX = _mm_sub_pd(_mm_setr_pd(P0.X, P1.X), _mm_set1_pd(Center.X));
        const __m128d DY = _mm_sub_pd(_mm_setr_pd(P0.Y, P1.Y), _mm_set1_pd(Center.Y));
        const __m128d DZ = _mm_sub_pd(_mm_setr_pd(P0.Z, P1.Z), _mm_set1_pd(Center.Z));
        const __m128d AX = _mm_andnot_pd(SignBit, DX);
        const __m128d AY = _mm_andnot_pd(SignBit, DY);
        const __m128d AZ = _mm_andnot_pd(SignBit, DZ);
        const __m128d EX = _mm_div_pd(DX, _mm_set1_pd(EllipseX));
        const __m128d EY = _mm_div_pd(DY, _mm_set1_pd(EllipseY));
        const __m128d EZ = _mm_div_pd(_mm_add_pd(DZ, _mm_set1_pd(EllipseDrop)), _mm_set1_pd(EllipseZ));
        const __m128d Ellipsoid = _mm_mul_pd(_mm_sub_pd(Length3(EX, EY, EZ), One), _mm_set1_pd(EllipseLeast));
        const __m128d RoundedBox = _mm_sub_pd(BoxDist2(_mm_sub_pd(AX, _mm_set1_pd(InnerHalf.X)), _mm_sub_pd(AY, _mm_set1_pd(InnerHalf.Y)),
                                                       _mm_sub_pd(AZ, _mm_set1_pd(InnerHalf.Z))),
                                              _mm_set1_pd(static_cast<double>(CornerCm)));
        __m128d L = Max(Ellipsoid, RoundedBox);
        for (const FBulge& B : Bulges)
        {
            const __m128d Across = _mm_set1_pd(B.Across);
            const __m128d BX = _mm_div_pd(_mm_sub_pd(DX, _mm_set1_pd(B.OffsetX)), Across);
            const __m128d BY = _mm_div_pd(_mm_sub_pd(DY, _mm_set1_pd(B.OffsetY)), Across);
            const __m128d BZ = _mm_div_pd(_mm_sub_pd(DZ, _mm_set1_pd(B.OffsetZ)), _mm_set1_pd(B.Tall));
            const __m128d U = _mm_mul_pd(_mm_sub_pd(Length3(BX, BY, BZ), One), _mm_set1_pd(B.Least));
            // FMath::Clamp(V, 0, 1): V below 0 gives 0, else the smaller of V and 1.
            const __m128d V = _mm_add_pd(_mm_div_pd(_mm_sub_pd(U, L), _mm_set1_pd(140.0)), _mm_set1_pd(0.5));
            const __m128d W = _mm_max_pd(Zero, _mm_min_pd(V, One));
            L = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(L, U), W), U), _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(70.0), W), _mm_sub_pd(One, W)));
        }
        alignas(16) double Out[2];
        _mm_store_pd(Out, L);
        OutL[I] = Out[0];
        OutL[I + 1] = Out[1];
    }
#endif
    for (; I < Count; ++I)
    {
        OutL[I] = OutlineAt(PointsCm[Which[I]]);
    }
}

bool FZorvChamberShape::Settle(const FVector& PointCm, double BeyondCm, float& OutCm, FNoisy& Out) const
{
    return SettleBox(PointCm, OutCm) || SettleOutline(PointCm, OutlineAt(PointCm), BeyondCm, OutCm, Out);
}

FZorvChamberShape::FNoisy FZorvChamberShape::NoisyAt(double L, double Floor, double Fade)
{
    FNoisy N;
    N.L = L;
    N.Floor = Floor;
    N.Fade = Fade;
    N.NoiseX = N.NoiseY = N.NoiseZ = 0.0;
    return N;
}

FVector FZorvChamberShape::FNoisy::Octave() const
{
    return FVector(2.3 * NoiseX + 5.2, 2.3 * NoiseY - 1.7, 2.3 * NoiseZ + 3.3);
}

float FZorvChamberShape::Finish(const FNoisy& Noisy, float G0, float G1) const
{
    double L = Noisy.L;
    L += Noisy.Fade * (0.65 * G0 + 0.35 * G1) * Roughness;
    return static_cast<float>(std::max(Noisy.Floor, L));
}

float FZorvChamberShape::Distance(const FVector& PointCm, bool bNearOnly) const
{
    float Cm = 0.0f;
    FNoisy Noisy;
    const double BeyondCm = bNearOnly ? GroundReachCm : std::numeric_limits<double>::infinity();
    if (Settle(PointCm, BeyondCm, Cm, Noisy))
    {
        return Cm;
    }
    const float G0 = FMath::PerlinNoise3D(Noisy.Noise());
    if (SettleFirstOctave(Noisy, G0, BeyondCm, Cm))
    {
        return Cm;
    }
    return Finish(Noisy, G0, FMath::PerlinNoise3D(Noisy.Octave()));
}

void FZorvChamberShape::GroundDistances(const FVector* PointsCm, int32 Count, double BeyondCm, float* OutCm) const
{
    BeyondCm = std::min(BeyondCm, GroundReachCm);
    constexpr int32 Batch = NoisyBatch;
    for (int32 First = 0; First < Count; First += Batch)
    {
        const int32 Num = std::min(Batch, Count - First);
        FNoisy Noisy[Batch];
        int32 At[Batch];
        float X0[Batch], Y0[Batch], Z0[Batch];
        int32 NumNoisy = 0;
        int32 Done = 0;
#if defined(ZORV_OUTLINE_WIDE)
        if (bHasVolume && bCave && Roughness > 0.0f && HasWideOutlines())
        {
            // A rough cave's points four at a time, up to the noise.
            uint8 Keep[Batch];
            double L[Batch], Floor[Batch], Fade[Batch], NX[Batch], NY[Batch], NZ[Batch];
            Done = SettleRoughWide(*this, PointsCm + First, Num, BeyondCm, OutCm + First, Keep, L, Floor, Fade, NX, NY, NZ);
            NumNoisy = TakeOpen(Keep, Done, First, L, Floor, Fade, NX, NY, NZ, Noisy, At, X0, Y0, Z0, NumNoisy);
        }
        else if (bHasVolume && !bCave && HasWideOutlines())
        {
            // A box's distances need nothing else: four at a time.
            Done = BoxDistancesWide(*this, PointsCm + First, Num, OutCm + First);
        }
#endif
        // The points the padded box leaves open, their outlines worked out together.
        int32 Open[Batch];
        int32 NumOpen = 0;
        for (int32 I = First + Done; I < First + Num; ++I)
        {
            if (!SettleBox(PointsCm[I], OutCm[I]))
            {
                Open[NumOpen++] = I;
            }
        }
        double L[Batch];
        OutlinesAt(PointsCm, Open, NumOpen, L);
        for (int32 K = 0; K < NumOpen; ++K)
        {
            const int32 I = Open[K];
            FNoisy& N = Noisy[NumNoisy];
            if (SettleOutline(PointsCm[I], L[K], BeyondCm, OutCm[I], N))
            {
                continue;
            }
            // The lookups as the single noise takes them: each coordinate rounded to a float.
            X0[NumNoisy] = static_cast<float>(N.NoiseX);
            Y0[NumNoisy] = static_cast<float>(N.NoiseY);
            Z0[NumNoisy] = static_cast<float>(N.NoiseZ);
            At[NumNoisy++] = I;
        }
        FinishNoisy(Noisy, At, X0, Y0, Z0, NumNoisy, BeyondCm, OutCm);
    }
}

void FZorvChamberShape::FinishNoisy(const FNoisy* Noisy, const int32* At, const float* X0, const float* Y0, const float* Z0, int32 NumNoisy, double BeyondCm,
                                    float* OutCm) const
{
    if (NumNoisy <= 0)
    {
        return;
    }
    constexpr int32 Batch = NoisyBatch;
    float G0[Batch], G1[Batch];
    float X1[Batch], Y1[Batch], Z1[Batch];
    FMath::PerlinNoise3DMany(X0, Y0, Z0, NumNoisy, G0);
    // The second octave only where the first leaves the answer open.
    int32 Second[Batch];
    int32 NumSecond = 0;
    for (int32 J = 0; J < NumNoisy; ++J)
    {
        if (SettleFirstOctave(Noisy[J], G0[J], BeyondCm, OutCm[At[J]]))
        {
            continue;
        }
        const FVector Octave = Noisy[J].Octave();
        X1[NumSecond] = static_cast<float>(Octave.X);
        Y1[NumSecond] = static_cast<float>(Octave.Y);
        Z1[NumSecond] = static_cast<float>(Octave.Z);
        Second[NumSecond++] = J;
    }
    FMath::PerlinNoise3DMany(X1, Y1, Z1, NumSecond, G1);
    for (int32 K = 0; K < NumSecond; ++K)
    {
        const int32 J = Second[K];
        OutCm[At[J]] = Finish(Noisy[J], G0[J], G1[K]);
    }
}

void FZorvChamberShape::GroundDistancesOfBlocks(const FIntVector& OriginVoxel, const int32* Blocks, int32 NumBlocks, double BeyondCm, float* OutCm) const
{
    BeyondCm = std::min(BeyondCm, GroundReachCm);
    constexpr int32 BlocksPerBatch = NoisyBatch / 8;
    static_assert(NoisyBatch % 8 == 0);
#if defined(ZORV_OUTLINE_WIDE)
    if (bHasVolume && bCave && Roughness > 0.0f && HasWideOutlines())
    {
        // A rough cave's voxels a run of blocks at a time: each run settled up to the noise from
        // the grid's lines, then the noise of its blocks that wait for it, whole blocks at a time
        // from the lines' lookups (each the single point's, rounded to a float). A run's scratch
        // lies on the stack and stays in the nearest caches, however many blocks the cut hands
        // over: a big cave's wall takes most of a chunk's blocks.
        FCaveGridAxes Axes;
        FillCaveGridAxes(*this, OriginVoxel, Axes);
        constexpr int32 Lines = FCaveGridAxes::Lines;
        float Octave1[3][Lines], Octave2[3][Lines];
        const double OctaveShift[3] = {5.2, -1.7, 3.3};
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            for (int32 I = 0; I < Lines; ++I)
            {
                Octave1[Axis][I] = static_cast<float>(Axes.Noise[Axis][I]);
                Octave2[Axis][I] = static_cast<float>(2.3 * Axes.Noise[Axis][I] + OctaveShift[Axis]);
            }
        }
        constexpr int32 Run = 128;
        alignas(32) uint8 Keep[8 * Run], Second[8 * Run];
        alignas(32) double L[8 * Run];
        alignas(32) float G0[8 * Run], G1[8 * Run];
        int32 Which[Run], LX[Run], LY[Run], LZ[Run];
        for (int32 First = 0; First < NumBlocks; First += Run)
        {
            const int32 Num = std::min(Run, NumBlocks - First);
            const int32* RunBlocks = Blocks + First;
            float* RunCm = OutCm + 8 * First;
            SettleRoughBlocksWide(*this, Axes, RunBlocks, Num, BeyondCm, RunCm, Keep, L);
            // The run's blocks with a voxel the noise must settle, by their lowest lines.
            const auto Pick = [&](const uint8* Waiting) {
                int32 Count = 0;
                for (int32 B = 0; B < Num; ++B)
                {
                    uint64 Eight;
                    std::memcpy(&Eight, Waiting + 8 * B, 8);
                    if (Eight != 0)
                    {
                        Which[Count] = B;
                        LX[Count] = RunBlocks[B] & 31;
                        LY[Count] = (RunBlocks[B] >> 5) & 31;
                        LZ[Count++] = RunBlocks[B] >> 10;
                    }
                }
                return Count;
            };
            const int32 NumFirst = Pick(Keep);
            if (NumFirst == 0)
            {
                continue;
            }
            NoiseOnBlocks::PerlinNoise3D(Octave1[0], Octave1[1], Octave1[2], Lines, LX, LY, LZ, NumFirst, G1);
            // The first octave by voxel, four at a time; the second only where the first leaves
            // the answer open.
            std::memset(Second, 0, static_cast<size_t>(8) * Num);
            SettleFirstOctaveOfBlocksWide(*this, Axes, Which, LZ, NumFirst, G1, Keep, L, BeyondCm, G0, RunCm, Second);
            const int32 NumSecond = Pick(Second);
            NoiseOnBlocks::PerlinNoise3D(Octave2[0], Octave2[1], Octave2[2], Lines, LX, LY, LZ, NumSecond, G1);
            FinishBlocksWide(*this, Axes, Which, LZ, NumSecond, G0, G1, Second, L, RunCm);
        }
        return;
    }
    if (bHasVolume && !bCave && HasWideOutlines())
    {
        // A box's distances need nothing but each voxel's offsets from its faces.
        BoxBlocksWide(*this, OriginVoxel, Blocks, NumBlocks, OutCm);
        return;
    }
#endif
    // Other shapes: the blocks' points as the cut makes them, a batch at a time.
    for (int32 First = 0; First < NumBlocks; First += BlocksPerBatch)
    {
        const int32 Num = std::min(BlocksPerBatch, NumBlocks - First);
        FVector Points[NoisyBatch];
        for (int32 B = 0; B < Num; ++B)
        {
            const int32 Block = Blocks[First + B];
            for (int32 K = 0; K < 8; ++K)
            {
                Points[8 * B + K] = FVector(25.0 * (OriginVoxel.X + (Block & 31) + (K & 1)), 25.0 * (OriginVoxel.Y + ((Block >> 5) & 31) + ((K >> 1) & 1)),
                                            25.0 * (OriginVoxel.Z + (Block >> 10) + (K >> 2)));
            }
        }
        GroundDistances(Points, 8 * Num, BeyondCm, OutCm + 8 * First);
    }
}

int32 FZorvChamberShape::TakeOpen(const uint8* Open, int32 Count, int32 AtBase, const double* L, const double* Floor, const double* Fade, const double* NX,
                                  const double* NY, const double* NZ, FNoisy* Noisy, int32* At, float* X0, float* Y0, float* Z0, int32 NumNoisy)
{
    for (int32 J = 0; J < Count; ++J)
    {
        if (Open[J])
        {
            FNoisy& N = Noisy[NumNoisy];
            N.L = L[J];
            N.Floor = Floor[J];
            N.Fade = Fade[J];
            N.NoiseX = NX[J];
            N.NoiseY = NY[J];
            N.NoiseZ = NZ[J];
            // The lookups as the single noise takes them: each coordinate rounded to a float.
            X0[NumNoisy] = static_cast<float>(NX[J]);
            Y0[NumNoisy] = static_cast<float>(NY[J]);
            Z0[NumNoisy] = static_cast<float>(NZ[J]);
            At[NumNoisy++] = AtBase + J;
        }
    }
    return NumNoisy;
}
