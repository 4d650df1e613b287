#include "ZorvTerrain/Private/ZorvChamberShape.h"
#include "ZorvTerrain/Public/ZorvChamber.h"
#include "Engine/Core/RandomStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

// The ground's distance of a rough cave, on a grid through the cave, its wall, its floor and the
// ground around it: exactly the signed distance wherever that lies within reach of the wall,
// and beyond reach on the same side elsewhere. Each of the shortcuts is taken somewhere.
TEST(ZorvChamberShape, GroundDistanceIsExactWithinReachAndOnTheSameSideBeyond)
{
    FZorvChamber Cave;
    Cave.Center = FVector(-2300, 2200, -7050);
    Cave.HalfExtents = FVector(900, 600, 380);
    Cave.Shape = 1;
    Cave.Roughness = 60;
    Cave.Tag = FName("Grotto");
    const FVector Noise(-417.5, 233.25, 98.0);
    const FZorvChamberShape Shape(Cave, Noise, 1234567);
    const double Reach = FZorvChamberShape::GroundReachCm;
    int32 Exact = 0;
    int32 FarOutside = 0;
    int32 FarInside = 0;
    int32 Mismatches = 0;
    for (int32 K = -20; K <= 20; ++K)
    {
        for (int32 J = -20; J <= 20; ++J)
        {
            for (int32 I = -20; I <= 20; ++I)
            {
                const FVector P = Cave.Center + FVector(65.0 * I, 45.0 * J, 30.0 * K) + FVector(0.3, 0.7, 0.1);
                const float Signed = Cave.SignedDistance(P, Noise, 1234567);
                const float Ground = Shape.GroundDistance(P);
                EXPECT_EQ(Shape.SignedDistance(P), Signed);
                if (std::abs(Signed) <= Reach)
                {
                    ++Exact;
                    Mismatches += Ground == Signed ? 0 : 1;
                }
                else if (Signed > 0.0f)
                {
                    ++FarOutside;
                    Mismatches += Ground > Reach ? 0 : 1;
                }
                else
                {
                    ++FarInside;
                    Mismatches += Ground < -Reach ? 0 : 1;
                }
            }
        }
    }
    EXPECT_EQ(Mismatches, 0);
    EXPECT_GT(Exact, 1000);
    EXPECT_GT(FarOutside, 1000);
    EXPECT_GT(FarInside, 1000);
}

// Bounds of a block of voxels from its centre hold at every voxel of the block, one block at a
// time and several, for a rough cave, a smooth one, a box and a chamber without volume; and they settle most blocks well away
// from the walls, inside as outside.
TEST(ZorvChamberShape, BoundsFromABlocksCentreHoldAtEveryVoxelOfIt)
{
    FZorvChamber Rough;
    Rough.Center = FVector(-2300, 2200, -7050);
    Rough.HalfExtents = FVector(900, 600, 380);
    Rough.Shape = 1;
    Rough.Roughness = 60;
    Rough.Tag = FName("Grotto");
    FZorvChamber Smooth = Rough;
    Smooth.HalfExtents = FVector(300, 250, 200);
    Smooth.Roughness = 0;
    Smooth.Tag = FName("Pocket");
    FZorvChamber Box = Rough;
    Box.Shape = 0;
    Box.Roughness = 0;
    FZorvChamber Flat = Box;
    Flat.HalfExtents.Y = 0;
    const FVector Noise(-417.5, 233.25, 98.0);
    int32 Outside = 0;
    int32 Inside = 0;
    for (const FZorvChamber& Chamber : {Rough, Smooth, Box, Flat})
    {
        const FZorvChamberShape Shape(Chamber, Noise, 1234567);
        int32 Broken = 0;
        for (int32 Size : {2, 4, 16})
        {
            const double Half = 12.5 * (Size - 1);
            const double Radius = 1.7320508075688772 * Half + 0.01;
            for (int32 K = -9; K <= 9; ++K)
            {
                for (int32 J = -9; J <= 9; ++J)
                {
                    for (int32 I = -9; I <= 9; ++I)
                    {
                        // Blocks on the voxel grid, from deep inside to beyond reach outside.
                        const FVector Corner(25.0 * std::floor((Chamber.Center.X + 150.0 * I) / 25.0), 25.0 * std::floor((Chamber.Center.Y + 110.0 * J) / 25.0),
                                             25.0 * std::floor((Chamber.Center.Z + 70.0 * K) / 25.0));
                        double Low = 0.0;
                        double High = 0.0;
                        Shape.GroundDistanceBounds(Corner + FVector(Half, Half, Half), Radius, Low, High);
                        // The same block among others, bounded several at a time.
                        const FVector Centre = Corner + FVector(Half, Half, Half);
                        const FVector Row[5] = {Centre - FVector(50, 0, 0), Centre + FVector(0, 75, 0), Centre, Centre + FVector(0, 0, 25), Centre};
                        double Lows[5], Highs[5];
                        Shape.GroundDistanceBoundsMany(Row, 5, Radius, Lows, Highs);
                        Outside += Low >= 100.0 ? 1 : 0;
                        Inside += High <= -100.0 ? 1 : 0;
                        // Four voxels a side, from corner to corner.
                        for (int32 V = 0; V < 64; ++V)
                        {
                            const auto Step = [Size](int32 A) { return static_cast<double>((A * (Size - 1)) / 3); };
                            const FVector P = Corner + 25.0 * FVector(Step(V & 3), Step((V >> 2) & 3), Step(V >> 4));
                            const double D = Shape.GroundDistance(P);
                            Broken += (D < Low || D > High) ? 1 : 0;
                            Broken += (D < Lows[2] || D > Highs[2] || D < Lows[4] || D > Highs[4]) ? 1 : 0;
                        }
                    }
                }
            }
        }
        EXPECT_EQ(Broken, 0) << Chamber.Tag.ToString() << " " << Chamber.Shape;
    }
    EXPECT_GT(Outside, 20000) << Outside << " " << Inside;
    EXPECT_GT(Inside, 1000);
}

// The batched distances are the single ones bit for bit, over a line of points through a rough
// cave's wall, floor and inside (more than one batch, with a remainder).
TEST(ZorvChamberShape, BatchedGroundDistancesAreTheSingleOnes)
{
    FZorvChamber Cave;
    Cave.Center = FVector(2600, -2200, -28000);
    Cave.HalfExtents = FVector(600, 500, 350);
    Cave.Shape = 1;
    Cave.Roughness = 50;
    Cave.Tag = FName("ThePour");
    const FZorvChamberShape Shape(Cave, FVector(31.5, -77.25, 12.0), 7654321);
    TArray<FVector> Points;
    for (int32 I = 0; I < 203; ++I)
    {
        Points.push_back(Cave.Center + FVector(-900.0 + 9.0 * I, 0.5 * I - 40.0, -420.0 + 4.0 * I));
    }
    TArray<float> Batched(Points.size()), Near(Points.size());
    Shape.GroundDistances(Points.data(), static_cast<int32>(Points.size()), FZorvChamberShape::GroundReachCm, Batched.data());
    // Nearer: exact within a metre, beyond it on the same side.
    Shape.GroundDistances(Points.data(), static_cast<int32>(Points.size()), 100.0, Near.data());
    int32 Mismatches = 0;
    int32 Walls = 0;
    int32 Beyond = 0;
    for (size_t I = 0; I < Points.size(); ++I)
    {
        const float Single = Shape.GroundDistance(Points[I]);
        Mismatches += std::memcmp(&Single, &Batched[I], sizeof(float)) != 0 ? 1 : 0;
        Walls += std::abs(Single) < 100.0f ? 1 : 0;
        if (std::abs(Single) <= 100.0f)
        {
            Mismatches += std::memcmp(&Single, &Near[I], sizeof(float)) != 0 ? 1 : 0;
        }
        else
        {
            Beyond += Near[I] != Single ? 1 : 0;
            Mismatches += (Single > 0.0f ? Near[I] > 100.0f : Near[I] < -100.0f) ? 0 : 1;
        }
    }
    EXPECT_EQ(Mismatches, 0);
    EXPECT_GT(Walls, 20);
    EXPECT_GT(Beyond, 5);
}

// Close round a rough cave's wall and floor, where the wall noise decides and fades out, the
// batched distances are the exact signed distances within a metre of the wall and beyond it on
// the same side: the noise's reach and its fade towards the floor leave no voxel wrong.
TEST(ZorvChamberShape, BatchedGroundDistancesAreExactRoundTheWallAndFloor)
{
    FZorvChamber Cave;
    Cave.Center = FVector(-2300, 2200, -7050);
    Cave.HalfExtents = FVector(900, 600, 380);
    Cave.Shape = 1;
    Cave.Roughness = 60;
    Cave.Tag = FName("Grotto");
    const FVector Noise(-417.5, 233.25, 98.0);
    const FZorvChamberShape Shape(Cave, Noise, 1234567);
    // A slab through the cave's side from below its floor to its middle, on the voxel grid.
    TArray<FVector> Points;
    for (int32 K = 0; K < 40; ++K)
    {
        for (int32 J = 0; J < 12; ++J)
        {
            for (int32 I = 0; I < 60; ++I)
            {
                Points.push_back(FVector(25.0 * std::floor((Cave.Center.X + 300.0) / 25.0 + I), 25.0 * std::floor(Cave.Center.Y / 25.0 + 3 * J),
                                         25.0 * std::floor((Cave.Center.Z - 520.0) / 25.0 + K)));
            }
        }
    }
    TArray<float> Near(Points.size());
    Shape.GroundDistances(Points.data(), static_cast<int32>(Points.size()), 100.0, Near.data());
    int32 Wall = 0;
    int32 Floor = 0;
    int32 Beyond = 0;
    int32 Wrong = 0;
    for (size_t I = 0; I < Points.size(); ++I)
    {
        const float Signed = Shape.SignedDistance(Points[I]);
        if (std::abs(Signed) <= 100.0f)
        {
            Wrong += std::memcmp(&Signed, &Near[I], sizeof(float)) != 0 ? 1 : 0;
            // Within 185 cm of the floor the noise fades.
            (Points[I].Z - Cave.Center.Z + Cave.HalfExtents.Z < 185.0 ? Floor : Wall) += 1;
        }
        else
        {
            Beyond += 1;
            Wrong += (Signed > 0.0f ? Near[I] > 100.0f : Near[I] < -100.0f) ? 0 : 1;
        }
    }
    EXPECT_EQ(Wrong, 0);
    EXPECT_GT(Wall, 1000) << Wall << " " << Floor << " " << Beyond;
    EXPECT_GT(Floor, 1000);
    EXPECT_GT(Beyond, 1000);
}

// The outlines worked out several points at a time are the single point's bit for bit, and so
// are the distances made from them, for a smooth cave and a rough one: the centre, the
// axes and the bulges' centres (zero lengths), signed zeros, points on the inner box's faces,
// ties between the ellipsoid and the box, a point that is not a number, and every remainder of
// a group.
TEST(ZorvChamberShape, OutlinesSeveralAtATimeAreTheSingleOnesBitForBit)
{
    FZorvChamber Rough;
    Rough.Center = FVector(2500, -1950, -30100);
    Rough.HalfExtents = FVector(900, 600, 300);
    Rough.Shape = 1;
    Rough.Roughness = 50;
    Rough.Tag = FName("TheFloor");
    FZorvChamber Smooth = Rough;
    Smooth.Roughness = 0;
    Smooth.HalfExtents = FVector(333.3, 250.1, 199.9);
    Smooth.Tag = FName("Pocket");
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    for (const FZorvChamber& Chamber : {Smooth, Rough})
    {
        const FZorvChamberShape Shape(Chamber, FVector(31.5, -77.25, 12.0), 7654321);
        const FVector C = Shape.Center;
        TArray<FVector> Points = {C, C + FVector(-0.0, 0.0, -0.0), C + FVector(Shape.InnerHalf.X, 0, 0), C - FVector(0, Shape.InnerHalf.Y, 0),
                                  C + FVector(0, 0, Shape.InnerHalf.Z), C + Shape.InnerHalf, C - Shape.InnerHalf, C + FVector(NaN, 0, 0),
                                  C + FVector(Shape.EllipseX, 0, -Shape.EllipseDrop), C + FVector(0, -Shape.EllipseY, 0)};
        for (const FZorvChamberShape::FBulge& B : Shape.Bulges)
        {
            Points.push_back(C + FVector(B.OffsetX, B.OffsetY, B.OffsetZ));
            Points.push_back(C + FVector(B.OffsetX + B.Across, B.OffsetY, B.OffsetZ + 1e-9));
        }
        for (int32 I = 0; I < 61; ++I)
        {
            // A line from inside the cave out through its wall, on the voxel grid and off it.
            Points.push_back(C + FVector(-40.0 + 17.5 * I, 25.0 * (I % 7) - 75.0, I % 2 ? 12.5 * (I % 11) : -0.0));
        }
        const int32 Total = static_cast<int32>(Points.size());
        // The outlines themselves, in a shuffled order.
        TArray<int32> Which(Total);
        for (int32 I = 0; I < Total; ++I)
        {
            Which[I] = (I * 37) % Total;
        }
        for (const int32 Count : {Total, Total - 1, Total - 2, Total - 3, 1, 2, 3, 5})
        {
            TArray<double> Outlines(Count + 1, 7.0);
            Shape.OutlinesAt(Points.data(), Which.data(), Count, Outlines.data());
            int32 Mismatches = 0;
            for (int32 I = 0; I < Count; ++I)
            {
                const double Single = Shape.OutlineAt(Points[Which[I]]);
                Mismatches += std::memcmp(&Single, &Outlines[I], sizeof(double)) != 0 ? 1 : 0;
            }
            EXPECT_EQ(Mismatches, 0) << Chamber.Tag.ToString() << " " << Count;
            EXPECT_EQ(Outlines[Count], 7.0);
        }
        // And the distances made from them.
        for (const int32 Count : {Total, Total - 1, Total - 2, Total - 3, 1, 2, 3, 5})
        {
            TArray<float> Batched(Count + 1, 7.0f);
            Shape.GroundDistances(Points.data(), Count, FZorvChamberShape::GroundReachCm, Batched.data());
            int32 Mismatches = 0;
            for (int32 I = 0; I < Count; ++I)
            {
                const float Single = Shape.GroundDistance(Points[I]);
                Mismatches += std::memcmp(&Single, &Batched[I], sizeof(float)) != 0 ? 1 : 0;
            }
            EXPECT_EQ(Mismatches, 0) << Chamber.Tag.ToString() << " " << Count;
            EXPECT_EQ(Batched[Count], 7.0f);
        }
    }
}

namespace
{
/// A rough cave of random place, size and roughness.
FZorvChamber RandomCave(FRandomStream& Random)
{
    FZorvChamber Cave;
    Cave.Center = FVector(Random.FRandRange(-4000.0f, 4000.0f), Random.FRandRange(-4000.0f, 4000.0f), Random.FRandRange(-9000.0f, -2000.0f));
    Cave.HalfExtents = FVector(Random.FRandRange(200.0f, 1200.0f), Random.FRandRange(200.0f, 1200.0f), Random.FRandRange(150.0f, 500.0f));
    Cave.Shape = 1;
    Cave.Roughness = Random.FRandRange(5.0f, 90.0f);
    Cave.Tag = FName("Grotto");
    return Cave;
}
} // namespace

// The bounds of several blocks at once are each block's own bit for bit, for rough caves, smooth
// ones, boxes and a chamber without volume: random centres inside, round the wall and floor and
// beyond the padded box, at the radii of every block size the cut takes, and every remainder of
// a group of four.
TEST(ZorvChamberShape, BoundsSeveralAtATimeAreTheSingleOnesBitForBit)
{
    FRandomStream Random(4417);
    int32 Mismatches = 0;
    int32 Far = 0;
    int32 Faded = 0;
    for (int32 Trial = 0; Trial < 12; ++Trial)
    {
        FZorvChamber Cave = RandomCave(Random);
        if (Trial == 11)
        {
            Cave.HalfExtents.Y = 0.0; // no volume
        }
        if (Trial % 3 == 0)
        {
            Cave.Roughness = 0.0f;
        }
        if (Trial % 4 == 1)
        {
            Cave.Shape = 0; // a box
        }
        const FZorvChamberShape Shape(Cave, FVector(Random.FRandRange(-500.0f, 500.0f), 12.5, 98.0), Random.RandRange(1, 1 << 30));
        TArray<FVector> Centres;
        for (int32 I = 0; I < 203; ++I)
        {
            const double Reach = I % 4 == 0 ? 3.0 : 1.3;
            Centres.push_back(FVector(Cave.Center.X + Random.FRandRange(-1.0f, 1.0f) * Reach * Cave.HalfExtents.X,
                                      Cave.Center.Y + Random.FRandRange(-1.0f, 1.0f) * Reach * std::max(Cave.HalfExtents.Y, 300.0),
                                      Cave.Center.Z + Random.FRandRange(-1.0f, 1.0f) * Reach * Cave.HalfExtents.Z));
        }
        for (const int32 Size : {2, 4, 8, 16})
        {
            const double Radius = 1.7320508075688772 * 12.5 * (Size - 1) + 0.01;
            for (const int32 Count : {203, 202, 201, 200, 3, 1})
            {
                TArray<double> Lows(Count + 1, 7.0), Highs(Count + 1, 7.0);
                Shape.GroundDistanceBoundsMany(Centres.data(), Count, Radius, Lows.data(), Highs.data());
                for (int32 I = 0; I < Count; ++I)
                {
                    double Low = 0.0, High = 0.0;
                    Shape.GroundDistanceBounds(Centres[I], Radius, Low, High);
                    Mismatches += std::memcmp(&Low, &Lows[I], sizeof(double)) != 0 || std::memcmp(&High, &Highs[I], sizeof(double)) != 0 ? 1 : 0;
                    Far += Low == FZorvChamberShape::GroundReachCm ? 1 : 0;
                    Faded += Cave.Roughness > 0.0f && Centres[I].Z - Cave.Center.Z + Cave.HalfExtents.Z < 150.0 && High - Low < 4.0 * Radius ? 1 : 0;
                }
                EXPECT_EQ(Lows[Count], 7.0);
                EXPECT_EQ(Highs[Count], 7.0);
            }
        }
    }
    EXPECT_EQ(Mismatches, 0);
    EXPECT_GT(Far, 1000);
    EXPECT_GT(Faded, 50);
}

// A box chamber's distances worked out several points at a time are the single point's bit for
// bit: the centre and signed zeros, points on its faces, edges and corners, just inside and
// outside them, far away on every axis, a point that is not a number, and every remainder of a
// group of four.
TEST(ZorvChamberShape, BoxDistancesSeveralAtATimeAreTheSingleOnesBitForBit)
{
    FZorvChamber Box;
    Box.Center = FVector(-2150, 900, -1720);
    Box.HalfExtents = FVector(700, 150, 180);
    const FZorvChamberShape Shape(Box, FVector(31.5, -77.25, 12.0), 7654321);
    const FVector C = Box.Center;
    const FVector H = Box.HalfExtents;
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    TArray<FVector> Points = {C,
                              C + FVector(-0.0, 0.0, -0.0),
                              C + FVector(H.X, 0, 0),
                              C - FVector(0, H.Y, 0),
                              C + FVector(0, 0, H.Z),
                              C + H,
                              C - H,
                              C + FVector(H.X, -H.Y, 0),
                              C + FVector(H.X + 1e-9, 0, H.Z - 1e-9),
                              C + FVector(NaN, 0, 0),
                              C + FVector(0, 3.0 * H.Y, 0),
                              C - FVector(0, 0, 40.0 * H.Z)};
    for (int32 I = 0; I < 61; ++I)
    {
        // A line from inside the box out through a face, an edge and a corner, on the voxel grid.
        Points.push_back(FVector(25.0 * std::floor((C.X + 600.0) / 25.0 + I), 25.0 * std::floor((C.Y + 100.0) / 25.0 + (I / 3)),
                                 25.0 * std::floor((C.Z - 150.0) / 25.0 + (I % 17))));
    }
    const int32 Total = static_cast<int32>(Points.size());
    int32 Inside = 0;
    int32 Outside = 0;
    for (const FVector& P : Points)
    {
        const float Single = Shape.SignedDistance(P);
        Inside += Single < 0.0f ? 1 : 0;
        Outside += Single > 0.0f ? 1 : 0;
    }
    EXPECT_GT(Inside, 3);
    EXPECT_GT(Outside, 20);
    for (const int32 Count : {Total, Total - 1, Total - 2, Total - 3, 1, 2, 3, 5})
    {
        TArray<float> Batched(Count + 1, 7.0f);
        Shape.GroundDistances(Points.data(), Count, 100.0, Batched.data());
        int32 Mismatches = 0;
        for (int32 I = 0; I < Count; ++I)
        {
            const float Single = Shape.SignedDistance(Points[I]);
            Mismatches += std::memcmp(&Single, &Batched[I], sizeof(float)) != 0 ? 1 : 0;
        }
        EXPECT_EQ(Mismatches, 0) << Count;
        EXPECT_EQ(Batched[Count], 7.0f);
    }
    // At the centre, on a face and 100 cm straight outside it.
    EXPECT_EQ(Shape.SignedDistance(C), -150.0f);
    EXPECT_EQ(Shape.SignedDistance(C + FVector(0, H.Y, 0)), 0.0f);
    EXPECT_EQ(Shape.SignedDistance(C + FVector(0, H.Y + 100.0, 0)), 100.0f);
}

// The distances of a chunk's blocks of two voxels a side are those of the blocks' points one
// list at a time, bit for bit, for a rough cave (worked out from the grid's lines), a smooth cave
// and a box: blocks through the wall, the floor and the fade above it, inside and far outside,
// in an odd number and at the chunk's last lines, within a metre and within reach of the wall.
// The points of the voxels of blocks two voxels a side in the chunk whose lowest voxel is Origin
// (each block by the local index of its lowest voxel), voxel X + 2 Y + 4 Z of block J at 8 J +
// X + 2 Y + 4 Z, as GroundDistancesOfBlocks answers them.
namespace
{
TArray<FVector> PointsOfBlocks(const FIntVector& Origin, const TArray<int32>& Blocks)
{
    TArray<FVector> Points;
    for (const int32 B : Blocks)
    {
        for (int32 K = 0; K < 8; ++K)
        {
            Points.push_back(FVector(25.0 * (Origin.X + (B & 31) + (K & 1)), 25.0 * (Origin.Y + ((B >> 5) & 31) + ((K >> 1) & 1)),
                                     25.0 * (Origin.Z + (B >> 10) + (K >> 2))));
        }
    }
    return Points;
}
} // namespace

TEST(ZorvChamberShape, BlockDistancesAreThoseOfTheirPointsBitForBit)
{
    FZorvChamber Rough;
    Rough.Center = FVector(-2300, 2200, -7050);
    Rough.HalfExtents = FVector(900, 600, 380);
    Rough.Shape = 1;
    Rough.Roughness = 53.2651749f;
    Rough.Tag = FName("Grotto");
    FZorvChamber Smooth = Rough;
    Smooth.Roughness = 0.0f;
    FZorvChamber Box;
    Box.Center = FVector(-2000, 2300, -7150);
    Box.HalfExtents = FVector(900, 700, 180);
    Box.HalfExtents = FVector(700, 150, 180);
    // The chunk holding the cave's floor at its north-east, and the one above its roof.
    const FIntVector Origins[] = {FIntVector(-96, 64, -320), FIntVector(-64, 96, -288)};
    for (const FZorvChamber& Chamber : {Rough, Smooth, Box})
    {
        const FZorvChamberShape Shape(Chamber, FVector(-417.5, 233.25, 98.0), 1234567);
        for (const FIntVector& Origin : Origins)
        {
            TArray<int32> Blocks;
            for (int32 Z = 0; Z < 32; Z += 2)
            {
                for (int32 Y = 0; Y < 32; Y += 2)
                {
                    for (int32 X = 0; X < 32; X += 2)
                    {
                        if ((X * 7 + Y * 3 + Z) % 5 != 0 || (X == 30 && Y == 30))
                        {
                            Blocks.push_back(X + 32 * Y + 1024 * Z);
                        }
                    }
                }
            }
            Blocks.pop_back(); // an odd number of them
            ASSERT_EQ(Blocks.size() % 2, 1u);
            const TArray<FVector> Points = PointsOfBlocks(Origin, Blocks);
            for (const double Beyond : {100.0, FZorvChamberShape::GroundReachCm})
            {
                TArray<float> Single(Points.size()), OfBlocks(Points.size() + 1, 7.0f);
                Shape.GroundDistances(Points.data(), static_cast<int32>(Points.size()), Beyond, Single.data());
                Shape.GroundDistancesOfBlocks(Origin, Blocks.data(), static_cast<int32>(Blocks.size()), Beyond, OfBlocks.data());
                int32 Mismatches = 0;
                int32 Wall = 0;
                for (size_t I = 0; I < Points.size(); ++I)
                {
                    Mismatches += std::memcmp(&Single[I], &OfBlocks[I], sizeof(float)) != 0 ? 1 : 0;
                    Wall += std::abs(Single[I]) < 100.0f ? 1 : 0;
                }
                EXPECT_EQ(Mismatches, 0) << Chamber.Shape << " " << Chamber.Roughness << " " << Origin.Z << " " << Beyond;
                EXPECT_GT(Wall, 500) << Chamber.Shape << " " << Chamber.Roughness << " " << Origin.Z;
                EXPECT_EQ(OfBlocks[Points.size()], 7.0f);
            }
        }
    }
}

// Rough caves of random sizes, roughness and seeds, and boxes of random sizes, each cut by a
// chunk placed at random round its wall: every voxel of every block GroundDistancesOfBlocks
// answers (a cave's noise of its two octaves settled and finished several voxels at a time, a
// box's offsets from its faces taken from the grid's lines) is GroundDistance of the voxel's
// point bit for bit, and many of them lie where both octaves count.
TEST(ZorvChamberShape, RandomCavesAndBoxesBlockDistancesAreTheSingleOnesBitForBit)
{
    FRandomStream Random(90517);
    int32 Mismatches = 0;
    int32 Wall = 0;
    for (int32 Trial = 0; Trial < 32; ++Trial)
    {
        FZorvChamber Cave = RandomCave(Random);
        if (Trial >= 24)
        {
            Cave.Shape = 0; // a box
        }
        const FZorvChamberShape Shape(Cave, FVector(Random.FRandRange(-500.0f, 500.0f), Random.FRandRange(-500.0f, 500.0f), 98.0), Random.RandRange(1, 1 << 30));
        // A chunk whose middle lies on the wall along a random direction from the centre.
        const FVector Dir = FVector(Random.FRandRange(-1.0f, 1.0f), Random.FRandRange(-1.0f, 1.0f), Random.FRandRange(-1.0f, 1.0f));
        const double Len = std::max(std::sqrt(Dir.X * Dir.X + Dir.Y * Dir.Y + Dir.Z * Dir.Z), 1.0e-3);
        const FVector OnWall(Cave.Center.X + Dir.X / Len * Cave.HalfExtents.X, Cave.Center.Y + Dir.Y / Len * Cave.HalfExtents.Y,
                             Cave.Center.Z + Dir.Z / Len * Cave.HalfExtents.Z);
        const FIntVector Origin(static_cast<int32>(std::floor(OnWall.X / 25.0)) - 16, static_cast<int32>(std::floor(OnWall.Y / 25.0)) - 16,
                                static_cast<int32>(std::floor(OnWall.Z / 25.0)) - 16);
        TArray<int32> Blocks;
        for (int32 B = 0; B < 4096; ++B)
        {
            if (Random.RandRange(0, 2) != 0)
            {
                Blocks.push_back(2 * (B & 15) + 64 * ((B >> 4) & 15) + 2048 * (B >> 8));
            }
        }
        const TArray<FVector> Points = PointsOfBlocks(Origin, Blocks);
        // The cut's reach, against the batched distances of the points; the full reach, against
        // each point's own.
        for (const double Beyond : {100.0, FZorvChamberShape::GroundReachCm})
        {
            TArray<float> Single(Points.size()), OfBlocks(Points.size());
            Shape.GroundDistances(Points.data(), static_cast<int32>(Points.size()), Beyond, Single.data());
            if (Beyond == FZorvChamberShape::GroundReachCm)
            {
                for (size_t I = 0; I < Points.size(); ++I)
                {
                    Single[I] = Shape.GroundDistance(Points[I]);
                }
            }
            Shape.GroundDistancesOfBlocks(Origin, Blocks.data(), static_cast<int32>(Blocks.size()), Beyond, OfBlocks.data());
            for (size_t I = 0; I < Points.size(); ++I)
            {
                Mismatches += std::memcmp(&Single[I], &OfBlocks[I], sizeof(float)) != 0 ? 1 : 0;
                Wall += std::abs(Single[I]) < 100.0f ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(Mismatches, 0);
    EXPECT_GT(Wall, 2000);
}
