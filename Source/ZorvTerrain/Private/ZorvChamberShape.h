#pragma once
// A chamber's shape with everything that does not depend on the sample point worked out.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Vector.h"

struct FZorvChamber;

/// One chamber as the generator samples it: the random words of its bulges, their angles and
/// sizes and the noise's offset drawn once from the tag, the site's noise offset and chamber
/// seed, so that a sample is arithmetic only. Built with the values SignedDistance would work
/// out at every call, by the same expressions, so the distances it answers are the same floats.
/// Plain value type; read only after construction, safe from any thread.
struct FZorvChamberShape
{
    FZorvChamberShape() = default;
    FZorvChamberShape(const FZorvChamber& Chamber, const FVector& NoiseOffset, int32 ChamberSeed);

    /// Signed distance in cm from PointCm to the chamber's wall: negative inside, positive
    /// outside; 10 km for a chamber without volume. FZorvChamber::SignedDistance answers this.
    float SignedDistance(const FVector& PointCm) const;
    /// SignedDistance where it lies within GroundReachCm of the wall; elsewhere a value on the
    /// same side beyond GroundReachCm, for less work (the wall noise of a cave is skipped where
    /// it cannot bring the wall that close). What the ground's densities and linings need: a
    /// chamber further than six voxel lengths away changes neither.
    float GroundDistance(const FVector& PointCm) const;

    /// How far from its wall a chamber can still change a voxel, cm.
    static constexpr double GroundReachCm = 150.0;

    /// Bounds on what GroundDistance answers anywhere within RadiusCm of PointCm, cm, with room
    /// for rounding: OutLowCm <= GroundDistance(P) <= OutHighCm. The outline and the floor change
    /// by no more than the step taken, and the wall noise by no more than its reach, so one
    /// point answers for a whole block of voxels.
    void GroundDistanceBounds(const FVector& PointCm, double RadiusCm, double& OutLowCm, double& OutHighCm) const;
    /// GroundDistanceBounds of Count points into OutLowCm[I] and OutHighCm[I], the outlines of
    /// neighbouring points worked out together.
    void GroundDistanceBoundsMany(const FVector* PointsCm, int32 Count, double RadiusCm, double* OutLowCm, double* OutHighCm) const;

    /// GroundDistance of Count points into OutCm, the wall noise of the points that need it
    /// looked up for all of them together: the same floats wherever they lie within BeyondCm
    /// (at most GroundReachCm) of the wall, elsewhere a value on the same side beyond BeyondCm.
    /// The same floats throughout for BeyondCm = GroundReachCm.
    void GroundDistances(const FVector* PointsCm, int32 Count, double BeyondCm, float* OutCm) const;
    /// GroundDistances of the voxels of blocks two voxels a side in a chunk whose lowest voxel is
    /// OriginVoxel, voxel (25 x (OriginVoxel + (x, y, z)) cm) at local index x + 32 y + 1024 z:
    /// block B by the local index of its lowest voxel (all three coordinates even), its voxel
    /// X + 2 Y + 4 Z answered at OutCm[8 B + X + 2 Y + 4 Z]. The same floats as GroundDistances of
    /// those points; what depends on a single coordinate is worked out once per grid line.
    void GroundDistancesOfBlocks(const FIntVector& OriginVoxel, const int32* Blocks, int32 NumBlocks, double BeyondCm, float* OutCm) const;

    /// The cave's smooth outline at a point, cm (before the wall noise and the floor); OutlinesAt
    /// the outlines at PointsCm[Which[I]] for I < Count into OutL[I], the same doubles, several
    /// at a time.
    double OutlineAt(const FVector& PointCm) const;
    void OutlinesAt(const FVector* PointsCm, const int32* Which, int32 Count, double* OutL) const;

private:
    /// Most points a batch takes at once.
    static constexpr int32 NoisyBatch = 64;
    /// A point of a rough cave whose answer waits for the wall noise.
    /// Plain numbers left unset until Settle fills them: the batches make 64 at a time, most of
    /// them never filled.
    struct FNoisy
    {
        double L;
        double Floor;
        /// How much of the noise shows (none at the floor).
        double Fade;
        /// The first octave's lookup.
        double NoiseX, NoiseY, NoiseZ;
        FVector Noise() const { return FVector(NoiseX, NoiseY, NoiseZ); }
        /// The second octave's lookup.
        FVector Octave() const;
    };
    /// What the noise's finish reads of a point (the lookups left at zero).
    static FNoisy NoisyAt(double L, double Floor, double Fade);
    float Distance(const FVector& PointCm, bool bNearOnly) const;
    /// The answer in OutCm where it needs no noise (true); otherwise false and what the noise
    /// finishes in Out. The noise is skipped where the answer lies beyond BeyondCm whatever it
    /// adds (a value on the same side beyond BeyondCm is answered there).
    bool Settle(const FVector& PointCm, double BeyondCm, float& OutCm, FNoisy& Out) const;
    /// Settle's answer where the outline is not needed: a box, no volume, beyond the padded box.
    bool SettleBox(const FVector& PointCm, float& OutCm) const;
    /// The rest of Settle, from the cave's outline L at the point.
    bool SettleOutline(const FVector& PointCm, double L, double BeyondCm, float& OutCm, FNoisy& Out) const;
    /// GroundDistanceBounds of a cave from a bound L on its outline at PointCm.
    void CaveBounds(const FVector& PointCm, double L, double RadiusCm, double& OutLowCm, double& OutHighCm) const;
    /// How much of the wall noise shows at a height DZ above the centre (0 at the floor, 1 from
    /// 185 cm above it).
    double FadeAt(double DZ) const;
    /// The answer where the wall lies within Reach of L and the floor at Floor needs no more
    /// (true), as Settle answers it.
    static bool SettleWithin(double L, double Floor, double Reach, double BeyondCm, float& OutCm);
    /// The answer where the first octave G0 leaves nothing the second could change within
    /// BeyondCm (true); Finish must answer otherwise.
    bool SettleFirstOctave(const FNoisy& Noisy, float G0, double BeyondCm, float& OutCm) const;
    /// Appends the points of a settled run that wait for the noise (Open[J]) to the NumNoisy of
    /// Noisy, with their places AtBase + J and their first octave's lookups; the new count.
    static int32 TakeOpen(const uint8* Open, int32 Count, int32 AtBase, const double* L, const double* Floor, const double* Fade, const double* NX,
                          const double* NY, const double* NZ, FNoisy* Noisy, int32* At, float* X0, float* Y0, float* Z0, int32 NumNoisy);
    /// The answers of the NumNoisy points of a batch that wait for the wall noise (first octave
    /// lookups X0, Y0, Z0) at OutCm[At[J]].
    void FinishNoisy(const FNoisy* Noisy, const int32* At, const float* X0, const float* Y0, const float* Z0, int32 NumNoisy, double BeyondCm,
                     float* OutCm) const;
    /// The answer from the noise's two octaves G0 and G1.
    float Finish(const FNoisy& Noisy, float G0, float G1) const;
    /// The cave's smooth outline (ellipsoid, rounded box and bulges) before the wall noise and
    /// the floor, from the point's offsets D from the centre and their magnitudes A; for a bound
    /// (bBound) within a rounding of it, for less work.
    template <bool bBound>
    double Outline(double DX, double DY, double DZ, double AX, double AY, double AZ) const;

public:
    /// One of the four bulges of a cave.
    struct FBulge
    {
        /// Its centre's offsets from the chamber's centre, cm.
        double OffsetX = 0.0;
        double OffsetY = 0.0;
        double OffsetZ = 0.0;
        /// Its horizontal and vertical radii, cm.
        double Across = 1.0;
        double Tall = 1.0;
        /// The smaller of the two.
        double Least = 1.0;
        /// The reciprocals of the radii.
        double InvAcross = 1.0;
        double InvTall = 1.0;
    };

    FVector Center = FVector(0, 0, 0);
    FVector HalfExtents = FVector(0, 0, 0);
    /// False for a chamber whose half extents are not all above zero.
    bool bHasVolume = false;
    /// False for a box chamber.
    bool bCave = false;
    /// The pad of a cave's bounding box, cm.
    float PadCm = 0.0f;
    float Roughness = 0.0f;
    /// The rounded box's corner radius, cm, and its inner box's half sizes.
    float CornerCm = 0.0f;
    FVector InnerHalf = FVector(0, 0, 0);
    /// The half sizes of the cave's padded bounding box, cm.
    FVector PaddedHalf = FVector(0, 0, 0);
    /// The ellipsoid's radii and the smallest of them, cm.
    double EllipseX = 1.0;
    double EllipseY = 1.0;
    double EllipseZ = 1.0;
    double EllipseLeast = 1.0;
    /// The reciprocals of the ellipsoid's radii.
    double InvEllipseX = 1.0;
    double InvEllipseY = 1.0;
    double InvEllipseZ = 1.0;
    /// How far the ellipsoid's centre lies below the chamber's, cm.
    double EllipseDrop = 0.0;
    FBulge Bulges[4];
    /// The wall noise's per-chamber offset and the site noise offset's share of its lookup.
    float NoiseK = 0.0f;
    /// The most the wall noise can move a cave's wall, cm, where it shows in full (with room
    /// for the noise's rounding, not for the distance's).
    double NoiseSpanCm = 0.0;
    /// The most the wall noise can move a cave's wall, cm (with room for rounding).
    double NoiseReachCm = 0.0;
    FVector NoiseBase = FVector(0, 0, 0);
};
