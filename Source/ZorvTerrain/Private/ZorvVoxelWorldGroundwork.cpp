// FZorvVoxelWorld: groundwork and the measures of the ground that preview and judge it.

#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include "ZorvTerrain/Private/ZorvGroundwork.h"

#include <cmath>

// Runs a groundwork operation through a temporary FZorvGroundwork bound to this world, and
// measures ground without changing it. Both measures walk a grid with 25 cm spacing: one looks
// down columns for surface points and fits a plane to them, the other sums the fill of voxels in a
// sphere.
FZorvOpResult FZorvVoxelWorld::ApplyGroundwork(const FZorvOp& RoundedOp)
{
    return FZorvGroundwork(*this, RoundedOp).Run();
}

int32 FZorvVoxelWorld::SampleSurfaceDisc(const FVector& PointCm, float RadiusCm, float BandCm, float& OutMeanHeightCm,
                                         float& OutRoughnessCm) const
{
    // Centimetres become voxel units here (1 / 25 = 0.04), so the squared radius below takes 0.04
    // squared, 0.0016.
    const float R = RadiusCm * 0.04f;
    const float B = BandCm * 0.04f;
    const float Px = float(PointCm.X) * 0.04f;
    const float Py = float(PointCm.Y) * 0.04f;
    const float Pz = float(PointCm.Z) * 0.04f;
    const float RadiusSq = RadiusCm * RadiusCm * 0.0016f;
    // Rounding outwards keeps the whole band in the search: a point at 30 cm with a 30 cm band
    // spans 0 to 2.4 voxels and is searched from 0 to 3.
    const int32 TopZ = int32(std::ceil(Pz + B));
    const int32 BottomZ = int32(std::floor(Pz - B));

    TArray<FVector> Points;
    for (int32 Y = int32(std::floor(Py - R)); Y <= int32(std::ceil(Py + R)); ++Y)
    {
        for (int32 X = int32(std::floor(Px - R)); X <= int32(std::ceil(Px + R)); ++X)
        {
            const float Dx = float(X) - Px, Dy = float(Y) - Py;
            if (Dx * Dx + Dy * Dy > RadiusSq)
            {
                continue;
            }
            float HeightCm = 0.f;
            if (FindSurfaceBelow(X, Y, TopZ, BottomZ, HeightCm))
            {
                Points.push_back(FVector(25.0 * X, 25.0 * Y, double(HeightCm)));
            }
        }
    }
    // With no surface found, the height falls back to the point's own and roughness to 0, so only
    // the returned count tells this from perfectly flat ground.
    if (Points.empty())
    {
        OutMeanHeightCm = float(PointCm.Z);
        OutRoughnessCm = 0.f;
        return 0;
    }
    OutRoughnessCm = ZorvTerrain::FitPlane(Points, OutMeanHeightCm);
    return int32(Points.size());
}

// Adds to InOutLitres without clearing it, so a caller can total several spheres, though voxels in
// an overlap count twice.
void FZorvVoxelWorld::MeasureLitresInSphere(const FVector& PointCm, float RadiusCm,
                                            FZorvLitresByMaterial& InOutLitres) const
{
    const double R = double(RadiusCm);
    const int32 X0 = int32(std::floor((PointCm.X - R) / 25.0)), X1 = int32(std::ceil((PointCm.X + R) / 25.0));
    const int32 Y0 = int32(std::floor((PointCm.Y - R) / 25.0)), Y1 = int32(std::ceil((PointCm.Y + R) / 25.0));
    const int32 Z0 = int32(std::floor((PointCm.Z - R) / 25.0)), Z1 = int32(std::ceil((PointCm.Z + R) / 25.0));
    for (int32 Z = Z0; Z <= Z1; ++Z)
    {
        for (int32 Y = Y0; Y <= Y1; ++Y)
        {
            for (int32 X = X0; X <= X1; ++X)
            {
                const double Dx = 25.0 * X - PointCm.X, Dy = 25.0 * Y - PointCm.Y, Dz = 25.0 * Z - PointCm.Z;
                // A voxel counts in full or not at all, by its grid position; the sphere's edge
                // never splits one.
                if (Dx * Dx + Dy * Dy + Dz * Dz > R * R)
                {
                    continue;
                }
                int8 D = 0;
                uint8 M = 0;
                GetVoxel(X, Y, Z, D, M);
                if (D > -64)
                {
                    // Density 0 is half full, 32 and above full, -32 and below empty. A full voxel
                    // is 25 cm cubed, 15.625 litres, so density 16 gives 0.75 of that, about
                    // 11.72.
                    const float Fill = std::clamp(float(D) * (1.f / 64.f) + 0.5f, 0.f, 1.f);
                    InOutLitres.Add(M, 15.625 * double(Fill));
                }
            }
        }
    }
}
