/*
 * Works out the shape of the land and river around the site and turns it into meshes. LandHeightAt
 * is the centre of it: it continues the site's surface outward, adds hills and mountains, then
 * presses the track and the river into them through band weights and profiles. BuildLandRing
 * samples that height on rings around the site and colours each vertex with the same curves, so
 * paint and ground line up. BuildCoarseLandRing thins a finished full ring instead of sampling
 * again, and BuildWater lays a flat strip along the same river centre line.
 */
#include "Zorvane/Site/ZorvBackdropLand.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/Tasks/ParallelFor.h"

#include <algorithm>
#include <cmath>

namespace
{

float Clamp01(float X)
{
    return FMath::Clamp(X, 0.f, 1.f);
}

// Smoothstep: eases from 0 to 1 with a level slope at both ends. X must already be within 0 to 1,
// hence the Clamp01 around the arguments; unclamped, S(2) would be -4.
float S(float X)
{
    return X * X * (3.f - 2.f * X);
}

float Perlin(float X, float Y)
{
    return FMath::PerlinNoise2D(FVector2D(X, Y));
}

// Hashes the raw bytes and continues from Crc, so the streams can be chained. An empty stream
// passes Crc through untouched, as its data pointer may be null.
template <typename T> uint32 HashStream(const TArray<T>& Stream, uint32 Crc)
{
    return Stream.empty() ? Crc : FCrc::MemCrc32(Stream.data(), int64(Stream.size() * sizeof(T)), Crc);
}

// Flips every triangle when the first one winds clockwise seen from above.
void FixWinding(const TArray<FVector>& V, TArray<int32>& Triangles)
{
    if (Triangles.size() < 3)
    {
        return;
    }
    // Only the first triangle is tested, in X and Y, and its answer is applied to the whole list.
    // Builders must therefore wind all their triangles alike.
    const FVector& A = V[size_t(Triangles[0])];
    const FVector& B = V[size_t(Triangles[1])];
    const FVector& C = V[size_t(Triangles[2])];
    if ((C.X - A.X) * (B.Y - A.Y) - (C.Y - A.Y) * (B.X - A.X) < 0.0)
    {
        for (size_t I = 0; I + 2 < Triangles.size(); I += 3)
        {
            std::swap(Triangles[I + 1], Triangles[I + 2]);
        }
    }
}

FLinearColor Toward(const FLinearColor& From, const FLinearColor& To, float W)
{
    return FLinearColor(From.R + (To.R - From.R) * W, From.G + (To.G - From.G) * W, From.B + (To.B - From.B) * W, 1.f);
}
} // namespace

uint32 FZorvBackdropMesh::Hash() const
{
    uint32 Crc = HashStream(Vertices, 0);
    Crc = HashStream(Triangles, Crc);
    Crc = HashStream(Normals, Crc);
    Crc = HashStream(UV0, Crc);
    return HashStream(Colors, Crc);
}

// The centre and half sizes worked out here turn the distance outside the site into a simple test
// per axis, which needs each minimum below its maximum. InSurface may be empty; the site's surface
// then counts as height 0.
FZorvBackdropLand::FZorvBackdropLand(const FZorvBackdropSettings& InSettings, float InMinX, float InMaxX, float InMinY, float InMaxY,
                                     FColumnSurface InSurface)
    : Settings(InSettings)
    , MinX(InMinX)
    , MaxX(InMaxX)
    , MinY(InMinY)
    , MaxY(InMaxY)
    , CX((InMinX + InMaxX) / 2.f)
    , CY((InMinY + InMaxY) / 2.f)
    , HX((InMaxX - InMinX) / 2.f)
    , HY((InMaxY - InMinY) / 2.f)
    , Surface(std::move(InSurface))
{
}

// Amplitudes run 0.5, 0.25, 0.125 and so on, so the weights sum to less than 1 (0.9375 for four
// octaves). Perlin noise is zero at its lattice points; the factor 2.03 and the shift keep the
// octaves' lattices from falling on each other.
float FZorvBackdropLand::FbmNoise2D(FVector2D P, int32 Octaves)
{
    float Sum = 0.f;
    float Amplitude = 0.5f;
    for (int32 I = 0; I < Octaves; ++I)
    {
        Sum += Amplitude * FMath::PerlinNoise2D(P);
        Amplitude *= 0.5f;
        P = FVector2D(P.X * 2.03 + 13.1, P.Y * 2.03 - 7.7);
    }
    return Sum;
}

// Two sine waves of different length wind the river at most 1400 cm to either side of its offset
// from the east edge. Height, colour and water all take the centre from here, so they stay
// together.
float FZorvBackdropLand::RiverCenterX(float Y) const
{
    return 500.f * std::sin(Y / 7100.f + 1.3f) + Settings.RiverOffsetCm + 900.f * std::sin(Y / 2600.f) + MaxX;
}

// D is the distance from the centre line. The bed is a parabola, RiverDepthCm deep in the middle
// and level with the water at the half width; beyond it the shore rises 40 cm over RiverShoreCm
// and then stays level.
float FZorvBackdropLand::RiverProfileZ(float D) const
{
    const float W = Settings.RiverHalfWidthCm;
    if (D < W)
    {
        const float R = W > 0.f ? D / W : 0.f;
        return Settings.WaterZ - (1.f - R * R) * Settings.RiverDepthCm;
    }
    return Settings.WaterZ + 40.f * S(Clamp01((D - W) / std::max(Settings.RiverShoreCm, 1.f)));
}

// The bed's parabola solved for the distance: how far from the centre line the water is still
// Depth deep. At three quarters of the full depth that is half the half width; at the full depth
// or more it is 0.
float FZorvBackdropLand::RiverHalfWidthAtDepth(float Depth) const
{
    return Settings.RiverHalfWidthCm * std::sqrt(Clamp01(1.f - Depth / std::max(Settings.RiverDepthCm, 1.f)));
}

float FZorvBackdropLand::RiverBandWeight(float X, float Y) const
{
    const float C = RiverCenterX(Y);
    // On the site's side the valley widens until 150 cm from the east edge, where the river leaves
    // room for it, but is never narrower than RiverBankCm. With the centre 3000 cm beyond the edge
    // and a bank of 1500, G is 2850.
    const float G = X >= C ? Settings.RiverBankCm : std::max(C - MaxX - 150.f, Settings.RiverBankCm);
    const float Distance = std::fabs(X - C);
    const float Fade = G - Settings.RiverHalfWidthCm - Settings.RiverShoreCm;
    if (Fade <= 0.f)
    {
        // A bank no wider than the water and its shore: the band ends sharply at its edge.
        return Distance < G ? 1.f : 0.f;
    }
    // The weight is 1 out to the end of the shore, so bed and shore keep the exact river profile,
    // and eases to 0 at G.
    return S(Clamp01((G - Distance) / Fade));
}

double FZorvBackdropLand::TrackCenterY(float X) const
{
    const float B = std::max(MinX - X, 0.f);
    // The sideways swing, up to 600 cm, is eased in over the first 4000 cm, so the track leaves
    // the site exactly at CY.
    return CY + 600.f * std::sin(B / 6000.f) * S(Clamp01(B / 4000.f));
}

float FZorvBackdropLand::TrackBandWeight(float X, float Y) const
{
    // The innermost land ring lies up to 40 cm inside the site's west edge; the 50 cm margin keeps
    // the track on it.
    if (X > MinX + 50.f)
    {
        return 0.f;
    }
    // Full weight within 220 cm of the track's centre line, none from 380 cm. BuildLandRing
    // repeats these widths for the colour, so change both together.
    return S(Clamp01((380.f - float(std::fabs(Y - TrackCenterY(X)))) / 160.f));
}

float FZorvBackdropLand::LandHeightAt(float X, float Y, float& OutMountain) const
{
    // Rounds to the nearest 25 cm column. Columns beyond the site's edge are asked for too, and
    // BuildLandRing calls this from several workers at once, so Surface must cope with both.
    const float S0 = Surface ? Surface(int32(std::floor(X / 25.f + 0.5f)), int32(std::floor(Y / 25.f + 0.5f))) : 0.f;
    const float DX = std::max(std::fabs(X - CX) - HX, 0.f);
    const float DY = std::max(std::fabs(Y - CY) - HY, 0.f);
    // Distance outside the site's rectangle, 0 anywhere within it. Hills and mountains both grow
    // from it, so inside the site they add nothing.
    const float D = std::sqrt(DX * DX + DY * DY);

    const float HillNoise = FbmNoise2D(FVector2D(X / 42000.f + 3.3f, Y / 42000.f + 9.1f), 4);
    const float T = Clamp01((D - 1500.f) / 30000.f);
    // Hills begin 1500 cm out and reach full height at 31500 cm. Halfway, with noise of 0.05, they
    // stand 2600 * 0.5 * 0.5 = 650 cm high; hollows stop at 150 cm below the surface.
    const float Hill = std::max(2600.f * S(T) * (HillNoise + 0.45f), -150.f);

    const float RidgeNoise = FbmNoise2D(FVector2D(X / 90000.f - 5.2f, Y / 90000.f + 1.7f), 5);
    const float Ridge = 1.f - std::fabs(RidgeNoise);
    const float MassNoise = FbmNoise2D(FVector2D(X * 0.00000625f + 2.9f, Y * 0.00000625f - 6.1f), 2);
    const float V = Clamp01(1.6f * MassNoise + 0.5f);
    const float U = Clamp01((D - 70000.f) / 110000.f);
    // Ridge peaks where its noise crosses zero, which draws sharp crests, and V makes some massifs
    // far taller than others. At D = 125000 with Ridge 1 and V 0.5 this gives 0.5 * (10500 +
    // 13500) = 12000 cm.
    const float Mountain = S(U) * Ridge * Ridge * (10500.f + 27000.f * S(V));
    OutMountain = S(Clamp01((Mountain - 6000.f) / 9000.f));

    const float Base = S0 + Hill + Mountain;
    const float WT = TrackBandWeight(X, Y);
    // The track is cut first: it follows only 35% of the hill and none of the mountain, 6 cm under
    // the surface. The river is blended over the result, so it wins where the two meet.
    const float H1 = Base + WT * ((S0 + 0.35f * Hill - 6.f) - Base);
    const float WR = RiverBandWeight(X, Y);
    const float P = RiverProfileZ(std::fabs(X - RiverCenterX(Y)));
    return H1 + WR * (P - H1);
}

FZorvBackdropMesh FZorvBackdropLand::BuildLandRing() const
{
    FZorvBackdropMesh Out;
    // The lower limits keep R - 1 above zero and the ring closed. BuildCoarseLandRing must use the
    // same two lines, or it no longer recognises the mesh.
    const int32 N = std::max(Settings.AngularSegments, 16);
    const int32 R = std::max(Settings.Rings, 4);
    // Every vertex stands on its own: the rings are worked out side by side on the workers,
    // each writing only its own row.
    const size_t Count = size_t(N) * size_t(R);
    TArray<float> Mountain(Count);
    Out.Vertices.resize(Count);
    Out.UV0.resize(Count);
    ParallelFor(R, [&](int32 I) {
        const float F = float(I) / float(R - 1);
        for (int32 J = 0; J < N; ++J)
        {
            const float Theta = float(J) * UE_TWO_PI / float(N);
            // Distance from the centre to the site's edge in this direction, less 40 cm so that
            // the first ring overlaps the terrain. The 0.0001 avoids dividing by zero along the
            // axes.
            const float E = std::min(HY / std::max(std::fabs(std::sin(Theta)), 0.0001f), HX / std::max(std::fabs(std::cos(Theta)), 0.0001f)) - 40.f;
            // Cubing F crowds the rings near the site: the ring halfway through the count lies
            // only an eighth of the way out.
            const float Radius = E + F * F * F * (Settings.OuterRadiusCm - E);
            const float X = CX + Radius * std::cos(Theta);
            const float Y = CY + Radius * std::sin(Theta);
            float M = 0.f;
            float Z = LandHeightAt(X, Y, M);
            if (I == 0)
            {
                Z -= 15.f; // tucks under the terrain's edge
            }
            const size_t At = size_t(I) * size_t(N) + size_t(J);
            Out.Vertices[At] = FVector(X, Y, Z);
            Out.UV0[At] = FVector2D(F, float(J) / float(N));
            Mountain[At] = M;
        }
    });
    // Wraps J around the ring. The second modulo is for J = -1, which % alone would leave
    // negative.
    auto At = [&](int32 I, int32 J) -> const FVector& { return Out.Vertices[size_t(I * N + ((J % N) + N) % N)]; };
    Out.Normals.resize(Count);
    Out.Colors.resize(Count);
    // A second pass, because normals read the neighbouring rings: all the positions must be
    // finished first. The innermost and outermost rings use themselves in place of the missing
    // neighbour.
    ParallelFor(R, [&](int32 I) {
        for (int32 J = 0; J < N; ++J)
        {
            const FVector Around = At(I, J + 1) - At(I, J - 1);
            const FVector Out2 = At(std::min(I + 1, R - 1), J) - At(std::max(I - 1, 0), J);
            FVector Normal = FVector::CrossProduct(Around, Out2);
            Normal = Normal.SizeSquared() < 1e-8 ? FVector::ZeroVector : Normal.GetSafeNormal();
            if (Normal.Z < 0.0)
            {
                Normal = -Normal;
            }
            Out.Normals[size_t(I) * size_t(N) + size_t(J)] = Normal;

            const FVector& P = At(I, J);
            const float X = float(P.X), Y = float(P.Y), Z = float(P.Z);
            const float NZ = float(Normal.Z);
            FLinearColor Colour = FLinearColor::LerpUsingHSV(FLinearColor(0.05f, 0.11f, 0.024f, 1.f), FLinearColor(0.085f, 0.12f, 0.03f, 1.f),
                                                             0.3f * (Perlin(X / 9000.f, Y / 9000.f) + 1.f));
            // Rock starts to show where the normal's Z falls below 0.75 and covers the ground at
            // 0.55. The colours are laid in order, rock, snow, river mud, track, each over the
            // last.
            const float K = S(Clamp01(((1.f - NZ) - 0.25f) * 5.f));
            const float Rock = Clamp01(K + Mountain[size_t(I * N + J)]);
            Colour = Toward(Colour, FLinearColor(0.36f, 0.30f, 0.25f, 1.f), Rock);
            const float Snowline = 19000.f + 3000.f * Perlin(X / 7000.f, Y / 7000.f);
            // Snow needs ground that is flat enough (normal Z from 0.45, full at 0.7) and high
            // enough (full 2500 cm above a snowline that wavers with noise).
            const float Snow = S(Clamp01((NZ - 0.45f) * 4.f)) * S(Clamp01((Z - Snowline) * 0.0004f));
            Colour = Toward(Colour, FLinearColor(0.85f, 0.88f, 0.95f, 1.f), Snow);

            const float RiverDistance = std::fabs(X - RiverCenterX(Y));
            const float JD = S(Clamp01((Settings.WaterZ - Z) / std::max(Settings.RiverDepthCm, 1.f)));
            FLinearColor Mud;
            if (Z < Settings.WaterZ - 12.f)
            {
                Mud = FLinearColor(0.46f - 0.22f * JD, 0.39f - 0.17f * JD, 0.26f - 0.10f * JD, 1.f);
            }
            else
            {
                // From 4 to 26 cm above the water the mud lightens from its dark waterside tone.
                const float KD = S(Clamp01((Z - Settings.WaterZ - 4.f) / 22.f));
                Mud = FLinearColor(0.12f + 0.18f * KD, 0.10f + 0.16f * KD, 0.075f + 0.125f * KD, 1.f);
            }
            Colour = Toward(Colour, Mud, S(Clamp01((Settings.RiverHalfWidthCm + Settings.RiverShoreCm + 60.f - RiverDistance) / 120.f)));
            const float Track = X > MinX + 50.f ? 0.f : S(Clamp01((380.f - float(std::fabs(Y - TrackCenterY(X)))) * 0.00625f));
            Colour = Toward(Colour, FLinearColor(0.25f, 0.15f, 0.075f, 1.f), Track);

            FColor Stored;
            // Stored as linear values without sRGB encoding, rounded to the nearest step: 0.5
            // becomes 128.
            Stored.R = uint8(Clamp01(Colour.R) * 255.f + 0.5f);
            Stored.G = uint8(Clamp01(Colour.G) * 255.f + 0.5f);
            Stored.B = uint8(Clamp01(Colour.B) * 255.f + 0.5f);
            // Bare rock gives 200, full snow 30 and plain grass 0; the track and the river with
            // its shore get at least 14.
            int32 Alpha = int32((200.f - 170.f * Snow) * std::max(Rock, Snow));
            if (Track > 0.5f || RiverDistance <= Settings.RiverHalfWidthCm + Settings.RiverShoreCm)
            {
                Alpha = std::max(Alpha, 14);
            }
            Stored.A = uint8(std::clamp(Alpha, 0, 255));
            Out.Colors[size_t(I) * size_t(N) + size_t(J)] = Stored;
        }
    });
    for (int32 I = 1; I < R; ++I)
    {
        for (int32 J = 0; J < N; ++J)
        {
            const int32 P = (I - 1) * N, T = I * N, J2 = (J + 1) % N;
            Out.Triangles.insert(Out.Triangles.end(), {P + J, T + J, P + J2, P + J2, T + J, T + J2});
        }
    }
    FixWinding(Out.Vertices, Out.Triangles);
    return Out;
}

FZorvBackdropMesh FZorvBackdropLand::BuildCoarseLandRing(const FZorvBackdropMesh& Full, const FCoarseRingShape& Shape) const
{
    const int32 N = std::max(Settings.AngularSegments, 16);
    const int32 R = std::max(Settings.Rings, 4);
    // A mesh that does not match these settings cannot be indexed by ring and angle, so it is
    // handed back unthinned.
    if (Full.Vertices.size() != size_t(N) * size_t(R) || Full.Colors.size() != Full.Vertices.size() || Full.Normals.size() != Full.Vertices.size() ||
        Full.UV0.size() != Full.Vertices.size())
    {
        return Full;
    }
    auto At = [N](int32 I, int32 J) { return size_t(I) * size_t(N) + size_t(J % N); };
    // A ring's distance from the site: where it comes nearest (the rings follow the site's
    // edge, nearer along its sides than straight out from them).
    TArray<float> Nearest(size_t(R), 1e30f);
    for (int32 I = 0; I < R; ++I)
    {
        for (int32 J = 0; J < N; ++J)
        {
            const FVector& P = Full.Vertices[At(I, J)];
            const float DX = std::max(std::fabs(float(P.X) - CX) - HX, 0.f), DY = std::max(std::fabs(float(P.Y) - CY) - HY, 0.f);
            Nearest[size_t(I)] = std::min(Nearest[size_t(I)], std::sqrt(DX * DX + DY * DY));
        }
    }
    auto DistanceOut = [&Nearest](int32 I) { return Nearest[size_t(I)]; };
    // Rings kept (full index, step around): all next to the site, then each one a share of its
    // distance beyond the last (as the camera inside the site sees them, about evenly spaced),
    // with fewer vertices around far out, where a segment of the full ring is a sliver.
    TArray<TPair<int32, int32>> Kept = {{0, 1}};
    for (int32 I = 1; I < R; ++I)
    {
        const float D = DistanceOut(I), Last = DistanceOut(Kept.back().first);
        // The first ring out of the site follows its edge, wherever the next ones fall.
        const bool bEdge = Last <= 0.f && D > 0.f;
        // The 1500 cm keeps the spacing from shrinking to nothing beside the site: with RingGrowth
        // 0.2, a ring kept at 3500 cm is followed by one at least 1000 cm farther. The last ring
        // always stays, so the land still reaches the horizon.
        if (D < Shape.ExactWithinCm || bEdge || D - Last >= Shape.RingGrowth * (Last + 1500.f) || I == R - 1)
        {
            const int32 Step = D < Shape.FullAroundWithinCm ? 1 : D < Shape.HalfAroundWithinCm ? 2 : 4;
            // A step that does not divide N would leave an uneven last segment and break the N /
            // Step counts below, so such a ring keeps all its vertices.
            Kept.push_back({I, N % Step == 0 ? Step : 1});
        }
    }

    FZorvBackdropMesh Out;
    TArray<int32> RingStart;
    for (const auto& [I, Step] : Kept)
    {
        RingStart.push_back(int32(Out.Vertices.size()));
        for (int32 J = 0; J < N; J += Step)
        {
            const size_t V = At(I, J);
            Out.Vertices.push_back(Full.Vertices[V]);
            Out.Normals.push_back(Full.Normals[V]);
            Out.UV0.push_back(Full.UV0[V]);
            Out.Colors.push_back(Full.Colors[V]);
        }
    }
    // Each pair of rings zipped together by angle: the next triangle takes the next vertex of
    // whichever ring's comes first (the inner one's on a tie), wound as the full ring's are, so
    // every vertex of both rings lies on the edges between them and no gap opens.
    for (size_t K = 1; K < Kept.size(); ++K)
    {
        const int32 SA = Kept[K - 1].second, SB = Kept[K].second;
        const int32 PA = RingStart[K - 1], PB = RingStart[K];
        const int32 CountA = N / SA, CountB = N / SB;
        // JA and JB count in steps of the full ring, so they compare as angles even when the two
        // rings differ in step. With SA = 1 and SB = 2, two inner triangles are followed by one
        // outer, and so on until both reach N; the modulo then closes the ring on its first
        // vertex.
        int32 JA = 0, JB = 0;
        while (JA < N || JB < N)
        {
            if (JA < N && (JB >= N || JA + SA <= JB + SB))
            {
                Out.Triangles.insert(Out.Triangles.end(), {PA + JA / SA, PB + (JB / SB) % CountB, PA + ((JA + SA) / SA) % CountA});
                JA += SA;
            }
            else
            {
                Out.Triangles.insert(Out.Triangles.end(), {PA + (JA / SA) % CountA, PB + JB / SB, PB + ((JB + SB) / SB) % CountB});
                JB += SB;
            }
        }
    }
    FixWinding(Out.Vertices, Out.Triangles);
    return Out;
}

FZorvBackdropMesh FZorvBackdropLand::BuildWater() const
{
    FZorvBackdropMesh Out;
    const float Limit = 0.6f * Settings.OuterRadiusCm;
    float V = 0.f;
    float PreviousCenter = 0.f;
    int32 Row = 0;
    for (float Y = -Limit; Y <= Limit; Y += 300.f, ++Row)
    {
        const float C = RiverCenterX(Y);
        if (Row > 0)
        {
            // V grows with the length of the winding centre line in metres, so the texture is not
            // stretched in the bends: a straight row adds 3, one shifted by 125 cm adds 3.25.
            V += std::sqrt((C - PreviousCenter) * (C - PreviousCenter) + 300.f * 300.f) / 100.f;
        }
        PreviousCenter = C;
        for (int32 K = 0; K < 9; ++K)
        {
            // Nine vertices from -1.3 to 1.3 half widths. The overhang runs in under the shore,
            // which rises above the water beyond 1, so the strip's own edge stays hidden.
            const float T = -1.3f + 0.325f * float(K);
            Out.Vertices.push_back(FVector(C + T * Settings.RiverHalfWidthCm, Y, Settings.WaterZ));
            Out.Normals.push_back(FVector(0.0, 0.0, 1.0));
            Out.UV0.push_back(FVector2D(T, V));
            Out.Colors.push_back(FColor(255, 255, 255, 255));
        }
        // The first row has no row before it to join to; later ones add eight quads back to the
        // previous nine vertices.
        if (Row > 0)
        {
            for (int32 K = 0; K < 8; ++K)
            {
                const int32 C0 = Row * 9 + K;
                Out.Triangles.insert(Out.Triangles.end(), {C0 - 9, C0 - 8, C0, C0 - 8, C0 + 1, C0});
            }
        }
    }
    FixWinding(Out.Vertices, Out.Triangles);
    return Out;
}
