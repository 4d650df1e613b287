/*
 * Places the scenery by drawing candidate points from a seeded stream, rejecting those the land
 * rules out, and writing the rest as transforms into one list per mesh. Pines and grass have their
 * own loops; the other scattered things go through ScatterInstances, which takes a proposal
 * function for the point and scale and adds height, rotation and variant itself. Rejected attempts
 * use up draws too, so the number and order of draws are part of the result. The fence and the
 * power line take no draws and follow the land alone.
 */
#include "Zorvane/Site/ZorvBackdropScatter.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Tasks/ParallelFor.h"

#include <algorithm>

#include <cmath>

namespace
{
constexpr double RadToDeg = 57.29577951308232;

// Halves round upwards: 2.5 gives 3 and -2.5 gives -2.
int32 RoundToInt(float V) { return int32(std::floor(V + 0.5f)); }

float HeightAt(const FZorvBackdropLand& Land, double X, double Y)
{
    float Mountain = 0.f;
    return Land.LandHeightAt(float(X), float(Y), Mountain);
}

// Each axis counts only its excess over the rectangle, so a point inside gives 0, and one 300 past
// a corner in X and 400 in Y gives 500.
float DistanceToSite(const FZorvBackdropLand& Land, float X, float Y)
{
    const float DX = std::max(std::fabs(X - Land.CX) - Land.HX, 0.f);
    const float DY = std::max(std::fabs(Y - Land.CY) - Land.HY, 0.f);
    return std::sqrt(DX * DX + DY * DY);
}
} // namespace

namespace ZorvBackdropScatter
{
FRandomStream MakeStreamA(int32 Seed)
{
    // Unsigned arithmetic wraps for large or negative seeds, where signed overflow would be
    // undefined.
    return FRandomStream(int32(uint32(Seed) * 31u + 7u));
}

bool IsInRiverClearing(const FZorvBackdropLand& Land, float X, float Y)
{
    // The strip begins 2 m inside the east edge, ends one river half width short of the centre
    // line and runs 60 m past the site at both ends.
    return X > Land.MaxX - 200.f && X < Land.RiverCenterX(Y) - Land.Settings.RiverHalfWidthCm && std::fabs(Y - Land.CY) < Land.HY + 6000.f;
}

// A rejected attempt takes two draws and an accepted one seven. Changing any test below therefore
// moves the later trees, and also the rocks that go on using this stream.
void PlacePines(const FZorvBackdropLand& Land, FRandomStream& Stream, TArray<TArray<FTransform>>& OutLayers)
{
    if (OutLayers.empty())
    {
        return;
    }
    const float R0 = 1.08f * Land.HX;
    for (int32 Attempt = 0; Attempt < 9000; ++Attempt)
    {
        const float Theta = UE_TWO_PI * Stream.FRand();
        // The power crowds trees towards the site: a draw of 0.5 becomes about 0.22, so half of
        // the attempts fall in the inner 22% of the span.
        const float R = R0 + std::pow(Stream.FRand(), 2.2f) * (110000.f - R0);
        const float X = Land.CX + R * std::cos(Theta);
        const float Y = Land.CY + R * std::sin(Theta);
        const float D = DistanceToSite(Land, X, Y);
        // The starting radius follows the site's X extent alone, so points near a corner or along
        // a longer Y side can still land on the site or too close to it.
        if (D < 700.f)
        {
            continue;
        }
        // Low noise leaves clearings in the forest. The limit is lower within 45 m of the site, so
        // fewer trees are dropped there.
        const float Cover = FZorvBackdropLand::FbmNoise2D(FVector2D(X / 14000.f + 7.7f, Y / 14000.f + 2.2f), 3);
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
        // The clamp keeps the index valid if the product reaches the layer count: with three
        // layers, 3 becomes 2.
        const int32 Variant = std::min(int32(Stream.FRand() * float(OutLayers.size())), int32(OutLayers.size()) - 1);
        // Each angle is drawn in its own statement because C++ does not fix the order in which
        // function arguments are evaluated.
        const float Roll = Stream.FRand() * 6.f - 3.f;
        const float Yaw = Stream.FRand() * 360.f;
        const float Pitch = Stream.FRand() * 6.f - 3.f;
        OutLayers[size_t(Variant)].push_back(FTransform(FRotator(Pitch, Yaw, Roll), FVector(X, Y, H - 30.f), FVector(Scale, Scale, Scale)));
    }
}

FRandomStream MakeStreamB(int32 Seed)
{
    // Seed 2 starts this stream at 37 and the other at 69.
    return FRandomStream(int32(uint32(Seed) * 17u + 3u));
}

// Works in three passes: the draws run serially, the heights in parallel, and the transforms are
// then appended serially in draw order. The thread timing therefore cannot change the lists.
void PlaceGrass(const FZorvBackdropLand& Land, FRandomStream& Stream, TArray<TArray<FTransform>>& OutLayers)
{
    if (OutLayers.size() != 3)
    {
        return;
    }
    const float Half = Land.Settings.RiverHalfWidthCm, Shore = Land.Settings.RiverShoreCm;
    // The attempts grow with the site: an HX of 5000 gives 3 x (16800 + 7056) = 71568.
    const int32 Attempts = RoundToInt(3.f * (3.36f * Land.HX + 7056.f));
    struct FClump
    {
        int32 Layer;
        float X, Y, Scale, Yaw;
    };
    TArray<FClump> Clumps;
    for (int32 Attempt = 0; Attempt < Attempts; ++Attempt)
    {
        // Y is drawn before X; swapping the two lines would change the whole layout.
        const float Y = (Land.CY - Land.HY - 4200.f) + Stream.FRand() * (2.f * Land.HY + 8400.f);
        const float X = (Land.CX - Land.HX - 4200.f) + Stream.FRand() * (2.f * Land.HX + 8400.f);
        const float D = DistanceToSite(Land, X, Y);
        // The box's corners reach beyond 42 m from the site, so this trims them round as well as
        // keeping grass off the site and its edge.
        if (D <= 40.f || D > 4200.f)
        {
            continue;
        }
        if (std::fabs(X - Land.RiverCenterX(Y)) < Half + Shore + 60.f || (X <= Land.MinX + 50.f && Land.TrackBandWeight(X, Y) > 0.2f))
        {
            continue;
        }
        const float U = Stream.FRand();
        // Splits the draw into shares of 75%, 18% and 7%; the fixed indices 0 to 2 are why exactly
        // three layers are required.
        const int32 Layer = U < 0.75f ? 0 : (U < 0.93f ? 1 : 2);
        const float Scale = Stream.FRand() * 0.6f + 0.75f;
        const float Yaw = Stream.FRand() * 360.f;
        Clumps.push_back({Layer, X, Y, Scale, Yaw});
    }
    // The heights take no draws: the land under every clump is looked up side by side.
    constexpr int32 Block = 1024;
    // Sized up front so that each block writes its own elements and needs no lock.
    TArray<float> Heights(Clumps.size());
    // Rounds the block count up: 2500 clumps make 3 blocks, the last covering 2048 to 2499, and no
    // clumps make none.
    ParallelFor(int32((Clumps.size() + Block - 1) / Block), [&](int32 B) {
        for (size_t I = size_t(B) * Block; I < std::min(Clumps.size(), size_t(B + 1) * Block); ++I)
        {
            Heights[I] = HeightAt(Land, Clumps[I].X, Clumps[I].Y);
        }
    });
    for (size_t I = 0; I < Clumps.size(); ++I)
    {
        const FClump& C = Clumps[I];
        OutLayers[size_t(C.Layer)].push_back(FTransform(FRotator(0.0, C.Yaw, 0.0), FVector(C.X, C.Y, Heights[I] - 3.f), FVector(C.Scale, C.Scale, C.Scale)));
    }
}

// The proposal draws first, then the rotation, then the variant. Tilted instances take four draws
// after the proposal and upright ones two, so switching bTilt also moves everything later on the
// stream.
void ScatterInstances(const FZorvBackdropLand& Land, FRandomStream& Stream, int32 Attempts, const FProposal& Propose, float SinkCm, bool bTilt,
                      TArray<TArray<FTransform>>& OutLayers)
{
    if (OutLayers.empty() || Attempts <= 0)
    {
        return;
    }
    for (int32 Attempt = 0; Attempt < Attempts; ++Attempt)
    {
        // Reset for each attempt, so a proposal never sees values left by the one before.
        FVector2D Point(0, 0);
        float Scale = 1.f;
        if (!Propose(Stream, Point, Scale))
        {
            continue;
        }
        const float H = HeightAt(Land, Point.X, Point.Y);
        float Pitch = 0.f, Yaw = 0.f, Roll = 0.f;
        if (bTilt)
        {
            Roll = Stream.FRand() * 24.f - 12.f;
            Yaw = Stream.FRand() * 360.f;
            Pitch = Stream.FRand() * 24.f - 12.f;
        }
        else
        {
            Yaw = Stream.FRand() * 360.f;
        }
        const int32 Variant = std::min(int32(Stream.FRand() * float(OutLayers.size())), int32(OutLayers.size()) - 1);
        // The sink grows with the instance: a scale of 2 with a SinkCm of 40 buries it 80 cm.
        OutLayers[size_t(Variant)].push_back(
            FTransform(FRotator(Pitch, Yaw, Roll), FVector(Point.X, Point.Y, H - Scale * SinkCm), FVector(Scale, Scale, Scale)));
    }
}

// A Bias above 1 pulls points inwards. For boulders (300 to 30000, Bias 1.8) a draw of 0.5 becomes
// about 0.287, which lands some 88 m out instead of 151 m. The ring is a circle sized from one
// half width, so callers that must keep clear of the site test the distance again.
FVector2D RandomRingPoint(const FZorvBackdropLand& Land, FRandomStream& Stream, float Near, float Far, float Bias)
{
    const float Theta = UE_TWO_PI * Stream.FRand();
    const float W = std::pow(Stream.FRand(), Bias);
    const float R = (Near + 1.05f * Land.HX) + W * (Far - Near);
    return FVector2D(Land.CX + R * std::cos(Theta), Land.CY + R * std::sin(Theta));
}

// The offset is measured along X, not square to the bank, so where the river slants the point lies
// nearer the centre line than Offset. The points reach 90 m past the site at both ends.
FVector2D RiverSidePoint(const FZorvBackdropLand& Land, FRandomStream& Stream, float Offset)
{
    const float Y = (Land.CY - Land.HY - 9000.f) + Stream.FRand() * (2.f * Land.HY + 18000.f);
    const float Side = Stream.FRand() >= 0.5f ? 1.f : -1.f;
    return FVector2D(Land.RiverCenterX(Y) + Side * Offset, Y);
}

// Tolerates more of the river band than bushes do, 0.6 against 0.25. Both scale ranges cost one
// draw, so the choice between them does not shift the stream.
bool ProposeBoulder(const FZorvBackdropLand& Land, FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale)
{
    OutPoint = RandomRingPoint(Land, Stream, 300.f, 30000.f, 1.8f);
    const float X = float(OutPoint.X), Y = float(OutPoint.Y);
    const float Band = Land.RiverBandWeight(X, Y);
    if (DistanceToSite(Land, X, Y) < 300.f || Band > 0.6f || Land.TrackBandWeight(X, Y) > 0.f || IsInRiverClearing(Land, X, Y))
    {
        return false;
    }
    // Smaller near the water.
    InOutScale = Band > 0.1f ? Stream.FRand() * 1.33f + 0.49f : Stream.FRand() * 1.9f + 0.7f;
    return true;
}

// Tests the river alone; the ring starts 45 m out, and neither the track nor the clearing is
// checked.
bool ProposeCliffChunk(const FZorvBackdropLand& Land, FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale)
{
    OutPoint = RandomRingPoint(Land, Stream, 4500.f, 40000.f, 1.3f);
    if (Land.RiverBandWeight(float(OutPoint.X), float(OutPoint.Y)) > 0.02f)
    {
        return false;
    }
    InOutScale = Stream.FRand() * 1.8f + 1.f;
    return true;
}

bool ProposeBush(const FZorvBackdropLand& Land, FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale)
{
    OutPoint = RandomRingPoint(Land, Stream, 200.f, 9000.f, 1.5f);
    const float X = float(OutPoint.X), Y = float(OutPoint.Y);
    if (DistanceToSite(Land, X, Y) < 250.f || Land.RiverBandWeight(X, Y) > 0.25f || Land.TrackBandWeight(X, Y) > 0.f || IsInRiverClearing(Land, X, Y))
    {
        return false;
    }
    InOutScale = Stream.FRand() * 0.8f + 0.7f;
    return true;
}

bool ProposeEdgeStone(const FZorvBackdropLand& Land, FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale)
{
    // Straddles the river's half width: with the default 850 the offsets run from 730 to 920.
    const float Offset = Stream.FRand() * 190.f + Land.Settings.RiverHalfWidthCm - 120.f;
    OutPoint = RiverSidePoint(Land, Stream, Offset);
    InOutScale = Stream.FRand() * 0.9f + 0.6f;
    return true;
}

bool ProposeBedStone(const FZorvBackdropLand& Land, FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale)
{
    // Gives 0.45 to 0.9 of the half width, 382.5 to 765 by default, which leaves the middle of the
    // river free of these stones.
    const float Offset = (Stream.FRand() + 1.f) * 0.45f * Land.Settings.RiverHalfWidthCm;
    OutPoint = RiverSidePoint(Land, Stream, Offset);
    InOutScale = Stream.FRand() * 1.2f + 1.5f;
    return true;
}

bool ProposeBankStone(const FZorvBackdropLand& Land, FRandomStream& Stream, FVector2D& OutPoint, float& InOutScale)
{
    // With the defaults this runs from 930 to 1170, starting just beyond the outermost edge stone.
    const float Offset = Stream.FRand() * (Land.Settings.RiverShoreCm - 40.f) + 80.f + Land.Settings.RiverHalfWidthCm;
    OutPoint = RiverSidePoint(Land, Stream, Offset);
    InOutScale = Stream.FRand() * 0.55f + 0.45f;
    return true;
}

void PlaceFence(const FZorvBackdropLand& Land, TArray<FTransform>& OutSegments, TArray<FTransform>& OutPosts)
{
    // The order matters: it makes side 3 the west side, walked from high Y to low, which the gate
    // test relies on.
    const FVector2D Corners[4] = {FVector2D(Land.MinX - 60.f, Land.MinY - 60.f), FVector2D(Land.MaxX + 60.f, Land.MinY - 60.f),
                                  FVector2D(Land.MaxX + 60.f, Land.MaxY + 60.f), FVector2D(Land.MinX - 60.f, Land.MaxY + 60.f)};
    for (int32 Side = 0; Side < 4; ++Side)
    {
        const FVector2D Start = Corners[Side], End = Corners[(Side + 1) % 4];
        const FVector2D Delta = End - Start;
        const double Length = std::sqrt(Delta.X * Delta.X + Delta.Y * Delta.Y);
        // Skips a side with no real length, which would otherwise divide by zero below.
        if (Length < 1.0)
        {
            continue;
        }
        const FVector2D Direction = Delta / Length;
        // Fits whole segments by stretching them: 1050 cm gives 5 segments of 210 cm. A very short
        // side still gets one.
        const int32 Count = std::max(RoundToInt(float(Length / 200.0)), 1);
        const double Step = Length / Count;
        const double Yaw = std::atan2(Direction.Y, Direction.X) * RadToDeg;
        // Remembers that the previous segment was already in the gap, so only the first one left
        // out can place the post.
        bool bOpenBefore = false;
        for (int32 I = 0; I < Count; ++I)
        {
            const FVector2D A = Start + Direction * (I * Step), B = Start + Direction * ((I + 1) * Step);
            const double MidY = (A.Y + B.Y) * 0.5;
            if (Side == 3 && std::fabs(MidY - Land.CY) < 420.0)
            {
                // The gate where the access track leaves: one post closes the fence at its edge.
                if (!bOpenBefore && I > 0)
                {
                    OutPosts.push_back(FTransform(FRotator(0.0, Yaw, 0.0), FVector(A.X, A.Y, HeightAt(Land, A.X, A.Y) - 8.f)));
                }
                bOpenBefore = true;
                continue;
            }
            bOpenBefore = false;
            // Neighbouring segments look up the same ground point where they meet, so the fence
            // stays joined over uneven land.
            const double HA = HeightAt(Land, A.X, A.Y) - 8.0, HB = HeightAt(Land, B.X, B.Y) - 8.0;
            const double Pitch = std::atan2(HB - HA, Step) * RadToDeg;
            // The segment is stretched to its sloped length: a rise of 150 over a step of 200
            // spans 250, an X scale of 1.25.
            const double Span = std::sqrt((HB - HA) * (HB - HA) + Step * Step);
            OutSegments.push_back(FTransform(FRotator(Pitch, Yaw, 0.0), FVector(A.X, A.Y, HA), FVector(Span / 200.0, 1.0, 1.0)));
        }
    }
}

void PlacePowerLine(const FZorvBackdropLand& Land, bool bCables, TArray<FTransform>& OutPoles, TArray<FTransform>& OutCables)
{
    static const FVector Attach[3] = {FVector(21.3, -88.7, 764.1), FVector(21.3, 83.3, 768.9), FVector(4.1, -3.0, 811.8)};
    // The first pole fills these before they are read, since cables start with the second pole.
    FVector Previous[3];
    for (int32 K = 0; K < 40; ++K)
    {
        const float X = Land.MinX - 900.f - 3500.f * float(K);
        const float Y = float(Land.TrackCenterY(X)) + 650.f;
        float Mountain = 0.f;
        const float Z = Land.LandHeightAt(X, Y, Mountain) - 20.f;
        // Takes the track's heading over the next metre west and turns it half round; on a
        // straight track that is 180 + 180 = 360, an unturned pole.
        const double Yaw = std::atan2(Land.TrackCenterY(X - 100.f) - Land.TrackCenterY(X), -100.0) * RadToDeg + 180.0;
        const FTransform Pole(FRotator(0.0, Yaw, 0.0), FVector(X, Y, Z));
        OutPoles.push_back(Pole);
        for (int32 W = 0; W < 3; ++W)
        {
            const FVector B = Pole.TransformPosition(Attach[W]);
            if (K > 0 && bCables)
            {
                const FVector A = Previous[W];
                // A parabola stands in for the hanging wire: the drop is 0 at both poles and 480 x
                // 0.25 = 120 cm midway.
                auto At = [&](double T) { return A + (B - A) * T - FVector(0.0, 0.0, 480.0 * T * (1.0 - T)); };
                for (int32 M = 1; M <= 6; ++M)
                {
                    const FVector P0 = At(double(M - 1) / 6.0), P1 = At(double(M) / 6.0);
                    const FVector Piece = P1 - P0;
                    const double Length = Piece.Size();
                    // Avoids dividing by zero when the two ends coincide.
                    const FVector Direction = Piece.SizeSquared() < 1e-8 ? FVector::ZeroVector : Piece / Length;
                    const FQuat Turn = FQuat::FindBetweenNormals(FVector(0.0, 0.0, 1.0), Direction);
                    // The piece is placed by its midpoint, with its Z axis turned along the wire
                    // and scaled to the gap.
                    OutCables.push_back(FTransform(Turn, (P0 + P1) * 0.5, FVector(0.025, 0.025, Length / 100.0)));
                }
            }
            Previous[W] = B;
        }
    }
}

// Returns Crc unchanged for an empty list. Passing one result into the next call chains lists, and
// the order of instances counts.
uint32 HashInstances(const TArray<FTransform>& Instances, uint32 Crc)
{
    for (const FTransform& T : Instances)
    {
        const FVector L = T.GetTranslation(), S = T.GetScale3D();
        const FQuat Q = T.GetRotation();
        // Copying the ten values into a plain array keeps any padding inside the transform out of
        // the hash. The exact bits are compared, so even a tiny difference shows.
        const double V[10] = {L.X, L.Y, L.Z, S.X, S.Y, S.Z, Q.X, Q.Y, Q.Z, Q.W};
        Crc = FCrc::MemCrc32(V, sizeof(V), Crc);
    }
    return Crc;
}
} // namespace ZorvBackdropScatter
