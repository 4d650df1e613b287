/*
 * Works out transforms for the pines, poles and cables from the land's shape and creates no
 * components itself. Pines come from the caller's stream by trial and rejection, while the power
 * line follows the track with no randomness. HashInstances reduces the resulting lists to one
 * number for comparing placements.
 */
#include "Zorvane/World/ZorvBackdropScatter.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/Math/Quat.h"

#include <cmath>

namespace
{
constexpr float TwoPi = 6.28318530718f;
constexpr double RadToDeg = 57.29577951308232;

float DistanceToSite(const FZorvBackdropLand& Land, float X, float Y)
{
    // Zero on an axis where the point lies within the site's half extent, so points inside the
    // site are at distance 0. With CX 0 and HX 6400, X 7000 gives DX 600.
    const float DX = std::max(std::fabs(X - Land.CX) - Land.HX, 0.f);
    const float DY = std::max(std::fabs(Y - Land.CY) - Land.HY, 0.f);
    return std::sqrt(DX * DX + DY * DY);
}
} // namespace

namespace ZorvBackdropScatter
{
FRandomStream MakeStreamA(int32 Seed)
{
    // Unsigned arithmetic lets large or negative seeds wrap round with a defined result. Seed 1
    // gives 38.
    return FRandomStream(int32(uint32(Seed) * 31u + 7u));
}

bool IsInRiverClearing(const FZorvBackdropLand& Land, float X, float Y)
{
    // Reaches from 200 cm inside the east edge to the river's near bank, and 6000 cm past the site
    // to the north and south.
    return X > Land.MaxX - 200.f && X < Land.RiverCenterX(Y) - Land.Settings.RiverHalfWidthCm && std::fabs(Y - Land.CY) < Land.HY + 6000.f;
}

void PlacePines(const FZorvBackdropLand& Land, FRandomStream& Stream, TArray<TArray<FTransform>>& OutLayers)
{
    if (OutLayers.empty())
    {
        return;
    }
    const float R0 = 1.08f * Land.HX;
    for (int32 Attempt = 0; Attempt < 9000; ++Attempt)
    {
        const float Theta = TwoPi * Stream.FRand();
        // The power crowds trees towards the site: a draw of 0.5 becomes about 0.22, so half the
        // attempts fall in the inner 22 percent of the range.
        const float R = R0 + std::pow(Stream.FRand(), 2.2f) * (110000.f - R0);
        const float X = Land.CX + R * std::cos(Theta);
        const float Y = Land.CY + R * std::sin(Theta);
        const float D = DistanceToSite(Land, X, Y);
        // A rejected attempt has used two draws and an accepted one uses seven, so changing any of
        // these tests moves the trees that come after.
        if (D < 700.f)
        {
            continue;
        }
        const float Cover = FZorvBackdropLand::FbmNoise2D(FVector2D(X / 14000.f + 7.7f, Y / 14000.f + 2.2f), 3);
        // The looser limit within 4500 cm lets more trees through near the site than farther out.
        if ((D < 4500.f && Cover < -0.25f) || (D > 4500.f && Cover < -0.05f))
        {
            continue;
        }
        float Mountain = 0.f;
        const float H = Land.LandHeightAt(X, Y, Mountain);
        if (Mountain > 0.35f || H > 14000.f)
        {
            continue;
        }
        if (Land.RiverBandWeight(X, Y) > 0.02f || (X <= Land.MinX + 50.f && Land.TrackBandWeight(X, Y) > 0.f) ||
            (X < Land.MinX && std::fabs(Y - Land.TrackCenterY(X)) < 900.0) || IsInRiverClearing(Land, X, Y))
        {
            continue;
        }
        // Trees near the site stand a little taller.
        const float Scale = D < 3000.f ? Stream.FRand() * 0.805f + 0.8625f : Stream.FRand() * 0.7f + 0.75f;
        // The min keeps the index on the last layer should the product round up to the layer
        // count.
        const int32 Variant = std::min(int32(Stream.FRand() * float(OutLayers.size())), int32(OutLayers.size()) - 1);
        const float Roll = Stream.FRand() * 6.f - 3.f;
        const float Yaw = Stream.FRand() * 360.f;
        const float Pitch = Stream.FRand() * 6.f - 3.f;
        // Sunk 30 cm so that the trunk's foot stays buried on sloping ground.
        OutLayers[size_t(Variant)].push_back(FTransform(FRotator(Pitch, Yaw, Roll), FVector(X, Y, H - 30.f), FVector(Scale, Scale, Scale)));
    }
}

void PlacePowerLine(const FZorvBackdropLand& Land, bool bCables, TArray<FTransform>& OutPoles, TArray<FTransform>& OutCables)
{
    static const FVector Attach[3] = {FVector(21.3, -88.7, 764.1), FVector(21.3, 83.3, 768.9), FVector(4.1, -3.0, 811.8)};
    FVector Previous[3];
    for (int32 K = 0; K < 40; ++K)
    {
        const float X = Land.MinX - 900.f - 3500.f * float(K);
        const float Y = float(Land.TrackCenterY(X)) + 650.f;
        float Mountain = 0.f;
        const float Z = Land.LandHeightAt(X, Y, Mountain) - 20.f;
        // Heading towards a point 100 cm further west, turned by half a circle. A straight track
        // gives 180 + 180 = 360, an unturned pole.
        const double Yaw = std::atan2(Land.TrackCenterY(X - 100.f) - Land.TrackCenterY(X), -100.0) * RadToDeg + 180.0;
        const FTransform Pole(FRotator(0.0, Yaw, 0.0), FVector(X, Y, Z));
        OutPoles.push_back(Pole);
        for (int32 W = 0; W < 3; ++W)
        {
            const FVector B = Pole.TransformPosition(Attach[W]);
            if (K > 0 && bCables)
            {
                const FVector A = Previous[W];
                // Straight line between the two ends less a parabola that is zero at both: at T
                // 0.5 the wire hangs 480 * 0.25 = 120 cm below the line.
                auto At = [&](double T) { return A + (B - A) * T - FVector(0.0, 0.0, 480.0 * T * (1.0 - T)); };
                for (int32 M = 1; M <= 6; ++M)
                {
                    const FVector P0 = At(double(M - 1) / 6.0), P1 = At(double(M) / 6.0);
                    const FVector Piece = P1 - P0;
                    const double Length = Piece.Size();
                    const FVector Direction = Piece.SizeSquared() < 1e-8 ? FVector::ZeroVector : Piece / Length;
                    const FQuat Turn = FQuat::FindBetweenNormals(FVector(0.0, 0.0, 1.0), Direction);
                    // The cylinder is centred on the piece and stretched along its own Z: a piece
                    // of 600 cm gets Z scale 6.
                    OutCables.push_back(FTransform(Turn, (P0 + P1) * 0.5, FVector(0.025, 0.025, Length / 100.0)));
                }
            }
            // Kept for each wire separately, as the start of its span to the next pole.
            Previous[W] = B;
        }
    }
}

uint32 HashInstances(const TArray<FTransform>& Instances, uint32 Crc)
{
    for (const FTransform& T : Instances)
    {
        const FVector L = T.GetTranslation(), S = T.GetScale3D();
        const FQuat Q = T.GetRotation();
        const double V[10] = {L.X, L.Y, L.Z, S.X, S.Y, S.Z, Q.X, Q.Y, Q.Z, Q.W};
        // The exact bits count, and so does the order of instances. Passing one list's result as
        // Crc for the next chains several lists into one hash.
        Crc = FCrc::MemCrc32(V, sizeof(V), Crc);
    }
    return Crc;
}
} // namespace ZorvBackdropScatter
