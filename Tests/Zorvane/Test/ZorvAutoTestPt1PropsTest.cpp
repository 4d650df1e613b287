// The camera helpers of the props and river tours: the ground under a view point is the ground,
// never the floating camera standing over it, a river point is read in the backdrop's frame, and
// a width probe is water, bank or neither.

#include "../Core/ZorvTestSite.h"
#include "Zorvane/Core/ZorvTestGroundSlab.h"

#include "Engine/World/World.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Site/ZorvBackdrop.h"
#include "Zorvane/Test/ZorvAutoTestPt1Props.h"

#include <gtest/gtest.h>

TEST(ZorvAutoTestPt1Props, TheGroundUnderAViewIsNotTheCameraOverIt)
{
    FZorvTestSite Site;
    Site.World->BeginPlay();
    Site.World->SpawnActor<AZorvTestGroundSlab>(FVector(0, 0, 40 - AZorvTestGroundSlab::HalfThicknessCm), FRotator::ZeroRotator);
    // The worker floats two metres up, right over the point asked about.
    ASSERT_NE(Site.World->SpawnActor<AZorvCharacter>(nullptr, FVector(0, 0, 240), FRotator::ZeroRotator), nullptr);
    EXPECT_NEAR(ZorvAutoTestPt1Props::Pt1GroundZ(Site.World, FVector(0, 0, 0)).Z, 40.0, 0.5);
    // Nothing under a point: the point itself.
    const FVector Off(90000, 0, -7);
    EXPECT_EQ(ZorvAutoTestPt1Props::Pt1GroundZ(Site.World, Off), Off);
}

TEST(ZorvAutoTestPt1Props, ARiverPointIsAcrossAndAlongInTheBackdropsFrame)
{
    FZorvTestSite Site;
    // Turned a quarter to the left: the river's along (local y) runs toward world -x.
    AZorvBackdrop* Backdrop = Site.World->SpawnActor<AZorvBackdrop>(FVector(1000, 50, 20), FRotator(0, 90, 0));
    ASSERT_NE(Backdrop, nullptr);
    // Not built yet: the centre line is the straight line 3400 cm beyond the site's 6400 cm edge.
    EXPECT_FLOAT_EQ(Backdrop->RiverCentreAt(100.f), 9800.f);
    const FVector P = ZorvAutoTestPt1Props::RiverPointLocal(*Backdrop, 100.0, -200.0);
    EXPECT_NEAR(P.X, 900.0, 1e-3);
    EXPECT_NEAR(P.Y, 9650.0, 1e-3);
    EXPECT_NEAR(P.Z, 20.0, 1e-3);
}

TEST(ZorvAutoTestPt1Props, OnlyTheBackdropsGroundIsWaterOrBank)
{
    struct FCase
    {
        bool bOnBackdrop;
        double HitZ;
        EZorvRiverSample Sample;
    };
    // The water line at -75 cm.
    const FCase Cases[] = {
        {true, -160.0, EZorvRiverSample::Water},  {true, -77.5, EZorvRiverSample::Water}, {true, -77.0, EZorvRiverSample::Bank},
        {true, -50.0, EZorvRiverSample::Bank},    {true, -45.5, EZorvRiverSample::Bank},  {true, -45.0, EZorvRiverSample::Neither},
        {false, -160.0, EZorvRiverSample::Neither}, {false, -60.0, EZorvRiverSample::Neither},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(ZorvAutoTestPt1Props::ClassifyRiverSample(C.bOnBackdrop, C.HitZ, -75.0), C.Sample) << C.bOnBackdrop << " " << C.HitZ;
    }
}
