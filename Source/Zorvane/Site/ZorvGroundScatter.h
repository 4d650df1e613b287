#pragma once
// ZorvGroundScatter: the grass and the small things lying on the site's natural ground. Grass
// grows per grass cell (two by two chunks seen from above), only on flat, undug top soil and
// never right beside dug ground; candidate points come from a hash of their square and the site
// seed, so every machine grows the same grass. Pure; safe from any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Box2D.h"
#include "Engine/Core/Math/IntPoint.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"

#include <algorithm>
#include <cmath>
#include <functional>

/// One kind of ground scatter.
struct FZorvScatterKind
{
    const char* MeshPath;
    /// Candidates per square metre.
    float Density;
    float ScaleMin, ScaleMax;
    /// How far the piece sinks along the surface normal, cm.
    float SinkCm;
    /// Patchy kinds get 2.2 times the candidates, thinned by a noise field.
    bool bPatchy;
    float CullCm;
    bool bShadow;
    FLinearColor Tint;
};

/// A triangle that grass may grow on, in world space, with its upward unit normal.
struct FZorvGrowingTriangle
{
    FVector A, B, C, N;
};

/// Distances to the nearest dug vertex over 20 cm squares, seen from above.
class FZorvDugGrid
{
public:
    /// A grid over [Min, Max] (cm) for dug vertices reaching MarginCm.
    FZorvDugGrid(const FVector2D& Min, const FVector2D& Max, float MarginCm);
    /// Records a dug vertex (world x, y).
    void AddDugVertex(double X, double Y);
    /// Whether (X, Y) lies within RadiusCm of dug ground; never outside the grid or without a
    /// dug vertex.
    bool IsNearDug(double X, double Y, float RadiusCm) const;
    bool HasDug() const { return bAny; }

private:
    FVector2D Origin;
    int32 Width = 0, Height = 0, Reach = 0;
    TArray<float> Distance;
    bool bAny = false;
};

/// The growing triangles of a grass cell, in order, binned by their extent seen from above so
/// that each kind's candidates find their triangles without visiting every triangle.
class FZorvGrowingSurface
{
public:
    /// Triangles are binned a little beyond their extent (cm), so rounding at an edge never
    /// loses one.
    static constexpr double BinSlackCm = 1.0;

    FZorvGrowingSurface() = default;
    /// The surface of these triangles, in their order (their normals are not needed).
    explicit FZorvGrowingSurface(const TArray<FZorvGrowingTriangle>& InTriangles);
    void Reserve(size_t NumTriangles);
    struct FFrame;
    /// Adds a triangle after those added before.
    inline void Add(const FFrame& Frame);
    /// Bins the triangles added; called once after the last Add, before sampling.
    void Finish();
    int32 Num() const { return int32(Frames.size()); }
    const FFrame& GetFrame(int32 Index) const { return Frames[size_t(Index)]; }
    /// The candidates of ZorvGroundScatter::SampleTriangle on every triangle in turn, in the
    /// same order, each with the index of its triangle.
    void Sample(float SpacingCm, uint32 Salt, int32 Seed, const std::function<bool(const FVector&)>& IsSolid,
                const std::function<void(int32 Triangle, const FVector&, uint32)>& Place) const;
    /// The same candidates, but Decide sees each first and may drop it (false) before its
    /// probes are read; Keep is called for the candidate Decide last took once its probes all
    /// found ground. What Decide answers must not depend on the probes, so the result is the
    /// same as placing after the probes, with the probes of dropped candidates never read.
    void Sample(float SpacingCm, uint32 Salt, int32 Seed, const std::function<bool(const FVector&)>& IsSolid,
                const std::function<bool(int32 Triangle, const FVector&, uint32)>& Decide, const std::function<void()>& Keep) const;

    /// What a candidate test needs of a triangle: its first corner, its edges from there seen
    /// from above with their determinant, the heights of the other corners over the first, and
    /// its extent seen from above.
    struct FFrame
    {
        double AX, AY, AZ;
        double E1X, E1Y, E2X, E2Y, Det;
        double DZB, DZC;
        double MinX, MaxX, MinY, MaxY;

        FFrame() = default;
        /// The frame of the triangle of world corners A, B, C.
        FFrame(const FVector& A, const FVector& B, const FVector& C)
            : AX(A.X), AY(A.Y), AZ(A.Z), E1X(B.X - A.X), E1Y(B.Y - A.Y), E2X(C.X - A.X), E2Y(C.Y - A.Y), Det(E1X * E2Y - E2X * E1Y), DZB(B.Z - A.Z),
              DZC(C.Z - A.Z), MinX(std::min(A.X, std::min(B.X, C.X))), MaxX(std::max(A.X, std::max(B.X, C.X))), MinY(std::min(A.Y, std::min(B.Y, C.Y))),
              MaxY(std::max(A.Y, std::max(B.Y, C.Y)))
        {
        }
        /// Whether the triangle has an area seen from above to sample.
        bool HasArea() const { return std::fabs(Det) >= 1e-9; }
        /// The cross product of the edges from the first corner (its z is Det).
        FVector Cross() const { return FVector(E1Y * DZC - DZB * E2Y, DZB * E2X - E1X * DZC, Det); }
        /// The unit normal that faces up, from a cross product and its length.
        static FVector UpwardNormal(const FVector& Cross, double Length)
        {
            const FVector N = Cross / Length;
            return N.Z < 0.0 ? -N : N;
        }
        /// The candidate (X, Y) on the triangle with its interpolated height; false outside it.
        bool Lift(double X, double Y, FVector& OutPoint) const;
    };

private:
    TArray<FFrame> Frames;
    // Each triangle's extent seen from above widened by the binning slack, read first by every
    // candidate of its bins: (min x, max x, min y, max y).
    struct FLoose
    {
        double MinX, MaxX, MinY, MaxY;
    };
    TArray<FLoose> Loose;
    double MinX = 1e300, MinY = 1e300, MaxX = -1e300, MaxY = -1e300;
    int32 BinsX = 0, BinsY = 0;
    // Bin B files the small triangles whose lowest corner lies in it,
    // SmallTriangles[SmallStarts[B] .. SmallStarts[B + 1]), and the large ones reaching it,
    // BigTriangles[BigStarts[B] .. BigStarts[B + 1]).
    TArray<int32> SmallStarts, SmallTriangles;
    TArray<int32> BigStarts, BigTriangles;
};

void FZorvGrowingSurface::Add(const FFrame& Frame)
{
    Frames.push_back(Frame);
    Loose.push_back({Frame.MinX - BinSlackCm, Frame.MaxX + BinSlackCm, Frame.MinY - BinSlackCm, Frame.MaxY + BinSlackCm});
    MinX = std::min(MinX, Frame.MinX);
    MaxX = std::max(MaxX, Frame.MaxX);
    MinY = std::min(MinY, Frame.MinY);
    MaxY = std::max(MaxY, Frame.MaxY);
}

namespace ZorvGroundScatter
{
inline constexpr int32 NumKinds = 17;
/// The scatter table, in kind order.
extern const FZorvScatterKind Kinds[NumKinds];
/// Object paths of the three grass clumps A, B, C.
extern const char* const ClumpPaths[3];

/// The grass cell of a chunk: (floor(x / 2), floor(y / 2)).
FIntPoint CellOfChunk(const FIntVector& Chunk);
/// The grass margin for the clumps' largest horizontal half extent (cm).
float Margin(float LargestHalfExtentCm);
/// The salt of a kind's sampling (grass is 0).
constexpr uint32 KindSalt(int32 Kind) { return uint32(Kind + 1) * 0x9E3779B1u; }
/// The square hash of square (I, J) for a salt and site seed.
uint32 SquareKey(int32 I, int32 J, uint32 Salt, int32 Seed);

/// Samples a triangle with spacing SpacingCm: every candidate inside it, in square order, with
/// its world point and the draw state its placement starts from. A candidate is dropped when
/// IsSolid says no at one of its four probes (32 cm round it, 22 cm down).
void SampleTriangle(const FZorvGrowingTriangle& Triangle, float SpacingCm, uint32 Salt, int32 Seed,
                    const std::function<bool(const FVector&)>& IsSolid, const std::function<void(const FVector&, uint32)>& Place);

/// Places a grass clump at Point; returns false when it is dropped near dug ground. OutClump is
/// 0, 1 or 2 (A, B, C). HalfExtents: the clumps' larger horizontal half extents (cm).
bool PlaceClump(const FVector& Point, const FVector& N, uint32 State, const FVector2D& NoiseOffset, const FZorvDugGrid& Dug,
                const float (&HalfExtents)[3], int32& OutClump, FTransform& OutTransform);
/// Places scatter of Kind at Point; false when the patch noise or dug ground drops it.
bool PlaceScatter(int32 Kind, const FVector& Point, const FVector& N, uint32 State, const FVector2D& NoiseOffset, const FZorvDugGrid& Dug,
                  float HalfExtentCm, FTransform& OutTransform);
/// Whether a scatter kind stands up (ferns, tufts, mushrooms) rather than lying on the surface.
bool StandsUp(int32 Kind);
/// Whether a scatter kind is a plant (ferns, tall tufts, clover).
bool IsPlant(int32 Kind);
/// The per-instance tint of instance J of Kind.
FLinearColor InstanceTint(int32 Kind, int32 J);
} // namespace ZorvGroundScatter
