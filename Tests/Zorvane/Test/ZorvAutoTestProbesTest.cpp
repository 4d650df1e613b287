/*
 * Checks the helpers behind the self-test's probes: how a shaft is cut into slices, which offsets
 * a roughness disc samples, which piles count as near and what a ground probe returns when it
 * finds nothing. Slices and offsets are worked out from numbers alone, while the pile count and
 * the ground probes take the world of an FZorvTestSite. The last test adds no ground to that
 * world, so it sees just the fallbacks.
 */
#include "Zorvane/Test/ZorvAutoTestProbes.h"

#include "Zorvane/Core/ZorvTestSite.h"
#include "Zorvane/Building/ZorvPileActor.h"

#include <gtest/gtest.h>

TEST(ZorvAutoTestProbes, ShaftSlicesAreAMetreEachAndOverlapBy4Cm)
{
    // The top comes first and the bottom second; equal or reversed heights give no slices.
    EXPECT_TRUE(ZorvAutoTest::ShaftSlices(100.f, 100.f).empty());
    EXPECT_TRUE(ZorvAutoTest::ShaftSlices(0.f, 100.f).empty());

    const TArray<ZorvAutoTest::FZorvShaftSlice> One = ZorvAutoTest::ShaftSlices(100.f, 0.f);
    ASSERT_EQ(One.size(), 1u);
    EXPECT_FLOAT_EQ(One[0].CentreZ, 50.f);
    // Half of 100 cm plus 2 cm at each end, which makes neighbours overlap by 4 cm.
    EXPECT_FLOAT_EQ(One[0].HalfHeight, 52.f);

    // 370 cm: 100, 100, 100 and 70 cm.
    const TArray<ZorvAutoTest::FZorvShaftSlice> Four = ZorvAutoTest::ShaftSlices(0.f, -370.f);
    ASSERT_EQ(Four.size(), 4u);
    // The last slice spans -300 to -370, so its centre is -335 and its half height 35 + 2 = 37.
    const float Centres[] = {-50.f, -150.f, -250.f, -335.f};
    const float Halves[] = {52.f, 52.f, 52.f, 37.f};
    for (size_t I = 0; I < 4; ++I)
    {
        EXPECT_FLOAT_EQ(Four[I].CentreZ, Centres[I]) << I;
        EXPECT_FLOAT_EQ(Four[I].HalfHeight, Halves[I]) << I;
    }
}

TEST(ZorvAutoTestProbes, RoughnessDiscsSampleA10CmGrid)
{
    EXPECT_EQ(ZorvAutoTest::RoughnessOffsets(0.f).size(), 1u);
    const TArray<FVector2D> Five = ZorvAutoTest::RoughnessOffsets(10.f);
    // The centre and the four points 10 cm away along the axes. The circle itself is included; the
    // diagonals, 14.1 cm out, are not.
    EXPECT_EQ(Five.size(), 5u);
    for (const FVector2D& Offset : Five)
    {
        EXPECT_LE(Offset.X * Offset.X + Offset.Y * Offset.Y, 100.0);
    }
    // Radius 50: every grid point within the circle.
    EXPECT_EQ(ZorvAutoTest::RoughnessOffsets(50.f).size(), 81u);
}

TEST(ZorvAutoTestProbes, PilesExactlyAtTheRadiusLieOutside)
{
    FZorvTestSite Site;
    for (double X : {0.0, 399.0, 400.0, -250.0})
    {
        Site.World->SpawnActor<AZorvPileActor>(FVector(X, 0.0, X * 3.0), FRotator());
    }
    // The distance is measured flat. In 3D the pile at X = 0 would be 900 cm away and drop out,
    // yet 3 piles are counted, with just the one at X = 400 left out.
    EXPECT_EQ(ZorvAutoTest::CountPilesNear(Site.World, FVector(0, 0, 900), 400.f), 3);
    EXPECT_EQ(ZorvAutoTest::CountPilesNear(nullptr, FVector(0, 0, 0), 400.f), 0);
}

TEST(ZorvAutoTestProbes, WithoutGroundEveryProbeGivesItsOwnAnswer)
{
    FZorvTestSite Site;
    // The fallbacks differ, so a caller cannot test for one common value: NoGroundZ, the height
    // passed in, the origin, the point itself, height 0 or -1, depending on the probe.
    EXPECT_EQ(ZorvAutoTest::BackfillGroundZ(Site.World, nullptr, FVector(1, 2, 3)), ZorvAutoTest::NoGroundZ);
    EXPECT_EQ(ZorvAutoTest::HoistGroundZ(Site.World, nullptr, 1, 2, 345.0), 345.0);
    EXPECT_EQ(ZorvAutoTest::BeltsMpGroundPoint(Site.World, FVector(7, 8, 9)), FVector::ZeroVector);
    EXPECT_EQ(ZorvAutoTest::MachinesGroundPoint(Site.World, nullptr, FVector(7, 8, 9)), FVector(7, 8, 9));
    EXPECT_EQ(ZorvAutoTest::TntGroundPoint(Site.World, 7, 8), FVector(7, 8, 0));
    EXPECT_EQ(ZorvAutoTest::SlapGroundPoint(Site.World, 7, 8), FVector(7, 8, 0));
    EXPECT_EQ(ZorvAutoTest::WorldgenGroundZ(Site.World, nullptr, FVector(7, 8, 9)), 0.f);
    EXPECT_EQ(ZorvAutoTest::ProbeTerrainZ(Site.World, nullptr, nullptr, FVector(7, 8, 9)), ZorvAutoTest::NoGroundZ);
    EXPECT_EQ(ZorvAutoTest::ProbeTerrainDistance(Site.World, nullptr, FVector(0, 0, 0), FVector(0, 0, -100)), -1.f);
    EXPECT_EQ(ZorvAutoTest::CarveBox(nullptr, FVector(0, 0, 0), FVector(100, 100, 100)), 0.0);
}
