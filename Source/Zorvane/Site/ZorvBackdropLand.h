#pragma once
// FZorvBackdropLand: the shape of the land around the site, out to the horizon: the hills
// that rise away from the site, the far ridges and mountains, the meandering river beyond the
// east edge and the access track that leaves the west edge. Pure functions of the site's
// rectangle, the generator's surface and the backdrop's settings, so every machine builds the
// same land; and the builders of the land ring mesh and the river's water surface. Every query
// is const and safe from any number of threads at once (the ring is built on the workers).

#include "Engine/Core/Math/Color.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"

#include <functional>

/// The backdrop's settings (the actor's editable properties).
struct FZorvBackdropSettings
{
    int32 AngularSegments = 384;
    int32 Rings = 190;
    float RiverOffsetCm = 3400.f;
    float RiverHalfWidthCm = 850.f;
    float RiverShoreCm = 280.f;
    float RiverBankCm = 1900.f;
    float WaterZ = -75.f;
    float RiverDepthCm = 110.f;
    float OuterRadiusCm = 260000.f;
};

/// A built mesh's streams.
struct FZorvBackdropMesh
{
    TArray<FVector> Vertices;
    TArray<int32> Triangles;
    TArray<FVector> Normals;
    TArray<FVector2D> UV0;
    TArray<FColor> Colors;
    /// A hash of every stream, equal for equal meshes.
    uint32 Hash() const;
};

class FZorvBackdropLand
{
public:
    using FColumnSurface = std::function<float(int32 X, int32 Y)>;

    /// The site rectangle in cm (terrain-local) and the generator's column surface.
    FZorvBackdropLand(const FZorvBackdropSettings& InSettings, float MinX, float MaxX, float MinY, float MaxY, FColumnSurface InSurface);

    static float FbmNoise2D(FVector2D P, int32 Octaves);
    float RiverCenterX(float Y) const;
    float RiverProfileZ(float D) const;
    float RiverHalfWidthAtDepth(float Depth) const;
    float RiverBandWeight(float X, float Y) const;
    double TrackCenterY(float X) const;
    float TrackBandWeight(float X, float Y) const;
    /// The land's height at (X, Y); OutMountain: how much of it is mountain, 0..1.
    float LandHeightAt(float X, float Y, float& OutMountain) const;

    FZorvBackdropMesh BuildLandRing() const;
    /// Which of a full land ring's rings and vertices a thinner version keeps (see
    /// BuildCoarseLandRing).
    struct FCoarseRingShape
    {
        /// Every ring this near the site is kept (cm); the innermost one (tucked under the site's
        /// edge) and the first out of the site always are.
        float ExactWithinCm = 0.f;
        /// Beyond those, each kept ring lies this share of its distance (plus 15 m) beyond the
        /// last.
        float RingGrowth = 0.f;
        /// Every vertex around is kept on rings this near (cm), every second on rings nearer than
        /// HalfAroundWithinCm, every fourth beyond.
        float FullAroundWithinCm = 0.f;
        float HalfAroundWithinCm = 0.f;
    };
    /// A thinner version of a land ring this land built (BuildLandRing), for the quality
    /// levels that draw coarse scenery: a subset of its own vertices (same place, normal,
    /// colour) in rings that thin out with distance from the site, as Shape keeps them. One
    /// unbroken mesh: where a ring of fewer vertices follows a fuller one the two are stitched
    /// without gaps. A ring of another layout comes back as it is.
    FZorvBackdropMesh BuildCoarseLandRing(const FZorvBackdropMesh& Full, const FCoarseRingShape& Shape) const;
    /// The coarse ring (MEDIUM and LOW): every ring within 1.5 m of the site, so where the site
    /// meets it it is the full ring; then rings 6% of their distance apart, every vertex around
    /// within 150 m, every second within 800 m.
    FZorvBackdropMesh BuildCoarseLandRing(const FZorvBackdropMesh& Full) const { return BuildCoarseLandRing(Full, CoarseShape); }
    static constexpr float CoarseExactWithinCm = 150.f;
    static constexpr float CoarseRingGrowth = 0.06f;
    static constexpr float CoarseFullAroundWithinCm = 15000.f;
    static constexpr float CoarseHalfAroundWithinCm = 80000.f;
    static constexpr FCoarseRingShape CoarseShape{CoarseExactWithinCm, CoarseRingGrowth, CoarseFullAroundWithinCm, CoarseHalfAroundWithinCm};
    /// The coarsest ring (LOW, where every triangle costs the software rasteriser's one thread
    /// its setup however few pixels it covers): the full ring's tuck under the site's edge and
    /// its first ring out of the site, then rings a fifth of their distance apart, every vertex
    /// around within 10 m, every second within 100 m. The hills it follows swell over hundreds
    /// of metres; what it loses is the far mountains' finer outline.
    static constexpr FCoarseRingShape CoarsestShape{0.f, 0.2f, 1000.f, 10000.f};
    FZorvBackdropMesh BuildWater() const;

    const FZorvBackdropSettings Settings;
    const float MinX, MaxX, MinY, MaxY;
    const float CX, CY, HX, HY;

private:
    FColumnSurface Surface;
};
