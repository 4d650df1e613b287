#include "ZorvTerrain/Private/ZorvChamberShape.h"
#include "ZorvTerrain/Public/ZorvChamber.h"

#include <gtest/gtest.h>

#include <cmath>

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
