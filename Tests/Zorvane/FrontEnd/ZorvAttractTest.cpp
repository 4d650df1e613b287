/*
 * Checks the attract sequence as plain functions of shot number, seconds and ground height, so the
 * camera paths can be compared with fixed coordinates and no world is needed. The pit plan and the
 * shots read the terrain through a ground function, which the tests replace with flat land or a
 * single hill. The last test spawns a real camera actor and steps its fade by hand.
 */
#include "Zorvane/FrontEnd/ZorvAttract.h"
#include "Zorvane/FrontEnd/ZorvAttractCamera.h"

#include "Engine/World/World.h"

#include <gtest/gtest.h>

namespace
{
using namespace ZorvAttract;

// The height is captured by value, so the returned function stays valid after this call ends. It
// gives the same height at every point.
FGroundAt FlatAt(float Height)
{
    return [Height](double, double, float) { return Height; };
}

void ExpectNear(const FVector& Got, double X, double Y, double Z, double Tolerance = 0.01)
{
    EXPECT_NEAR(Got.X, X, Tolerance);
    EXPECT_NEAR(Got.Y, Y, Tolerance);
    EXPECT_NEAR(Got.Z, Z, Tolerance);
}
} // namespace

TEST(ZorvAttract, BitePlanDigsFourStepped160BitePitsInASnake)
{
    // Four pits of 160 bites make 640. In a row of 8 the outer bites lie 3.5 x 110 = 385 cm from
    // the middle: -1700 - 385 = -2085 and -1700 + 385 = -1315. Bites 7 and 8 share X = -1315
    // because the second row starts where the first one ended.
    const TArray<FVector> Plan = BuildBitePlan(FlatAt(0.f));
    ASSERT_EQ(Plan.size(), 640u);
    struct FRow
    {
        int32 Bite;
        double X, Y, Z;
    };
    // Terrace 0 of pit 0 is 8 x 6 bites 110 cm apart round (-1700, 200), 40 cm down; the second
    // row comes back right to left; bite 96 opens terrace 2 (6 x 4, 200 cm down); bite 160 is
    // pit 1's first; the last is the left end of pit 3's bottom row.
    const FRow Rows[] = {{0, -2085, -75, -40}, {7, -1315, -75, -40}, {8, -1315, 35, -40}, {15, -2085, 35, -40},
                         {96, -1975, 35, -200}, {160, -1205, -75, -40}, {639, 775, 255, -440}};
    for (const FRow& R : Rows)
    {
        SCOPED_TRACE(R.Bite);
        ExpectNear(Plan[size_t(R.Bite)], R.X, R.Y, R.Z);
    }
    // The plan follows the ground of each pit.
    const TArray<FVector> High = BuildBitePlan(FlatAt(100.f));
    EXPECT_NEAR(High[0].Z, 60.0, 1e-6);
}

TEST(ZorvAttract, ShotCycleNamesLengthsAndCuts)
{
    const char* Names[] = {"horizon", "collector", "belt", "shaft", "pit", "drone"};
    const float Lengths[] = {10.f, 8.f, 8.f, 10.f, 8.f, 9.f};
    for (int32 Shot = 0; Shot < ShotCount; ++Shot)
    {
        EXPECT_STREQ(ShotName(Shot), Names[Shot]);
        EXPECT_EQ(ShotLengthSeconds(Shot), Lengths[Shot]);
        EXPECT_EQ(CutsThroughBlack(Shot), Shot % 2 == 0);
    }
    EXPECT_STREQ(ShotName(6), "?");
    // An index past the last shot gives a fallback name and length instead of reading outside the
    // tables.
    EXPECT_EQ(ShotLengthSeconds(9), 8.f);
    // After its first showing the horizon comes back only on the title or the screensaver.
    EXPECT_EQ(NextShot(0, 0, true), 1);
    EXPECT_EQ(NextShot(5, 0, false), 0);
    EXPECT_EQ(NextShot(5, 5, false), 1);
    EXPECT_EQ(NextShot(5, 5, true), 0);
}

TEST(ZorvAttract, ShotCamerasFollowTheirPaths)
{
    FZorvShotInputs In;
    In.Ground = FlatAt(0.f);
    In.ShaftGround = 100.f;
    FVector Subject(0.0, 0.0, 0.0), Pit(0.0, 0.0, 0.0);

    const FZorvShotCamera Horizon = ComputeShot(0, 0.f, In, Subject, Pit);
    ExpectNear(Horizon.Location, -4550.0, -2750.0, 165.0);
    ExpectNear(Horizon.LookAt, 2882.94, 3939.65, 426.86);
    EXPECT_EQ(Horizon.FocalLengthMm, 24.f);
    EXPECT_EQ(Horizon.FocusDistanceCm, 4000.f);

    const FZorvShotCamera Belt = ComputeShot(2, 0.f, In, Subject, Pit);
    ExpectNear(Belt.Location, -2180.0, 370.0, 360.0);
    ExpectNear(Belt.LookAt, -2460.0, 700.0, 85.0);
    // The focus is the straight distance to the look-at point: 280, 330 and 275 cm along the axes
    // give sqrt(262925) = 512.76.
    EXPECT_NEAR(Belt.FocusDistanceCm, 512.76f, 0.01f);

    // Down the shaft: circling 35 cm round its axis from 160 cm over the rim, looking down.
    const FZorvShotCamera Shaft = ComputeShot(3, 0.f, In, Subject, Pit);
    // The axis stands at (-1250, -1500), and 35 cm on the diagonal is 24.749 along each axis. The
    // height is the shaft's own ground plus 160: 100 + 160 = 260.
    ExpectNear(Shaft.Location, -1274.749, -1524.749, 260.0);
    ExpectNear(Shaft.LookAt, -1230.201, -1480.201, -640.0);
    EXPECT_EQ(Shaft.FocalLengthMm, 16.f);
    EXPECT_EQ(Shaft.FocusDistanceCm, 400.f);
    const FZorvShotCamera Deeper = ComputeShot(3, 2.f, In, Subject, Pit);
    EXPECT_NEAR(Deeper.Location.Z, 70.0, 1e-6);
}

TEST(ZorvAttract, CameraStaysOverTheGroundExceptDownTheShaft)
{
    // A hill under the crane's start: the camera rises over it instead of into it.
    FZorvShotInputs In;
    In.Ground = [](double X, double Y, float) { return X < -3000.0 && Y < -1000.0 ? 5000.f : 0.f; };
    FVector Subject(0.0, 0.0, 0.0), Pit(0.0, 0.0, 0.0);
    const FZorvShotCamera Crane = ComputeShot(5, 0.f, In, Subject, Pit);
    // The hill is 5000 high under the camera, which is held 40 cm above it.
    EXPECT_NEAR(Crane.Location.Z, 5040.0, 1e-6);
    EXPECT_EQ(Crane.FocalLengthMm, 28.f);
    In.ShaftGround = 0.f;
    In.Ground = FlatAt(1000.f);
    // The ground function says 1000 here while ShaftGround is 0. A camera below zero shows that
    // the shaft shot is not lifted to the ground as the crane is.
    EXPECT_LT(ComputeShot(3, 5.f, In, Subject, Pit).Location.Z, 0.0);
}

TEST(ZorvAttract, LockerCloseUpFramesTheFigureFromWhereItFaces)
{
    const FZorvShotCamera Whole = ComputePreviewShot(FVector(-2760.0, -720.0, 0.0), 0.f);
    ExpectNear(Whole.LookAt, -2798.413, -628.539, 108.0);
    ExpectNear(Whole.Location, -3388.484, -876.367, 138.0);
    // The focus distance is measured level, leaving out the 30 cm between camera and look-at
    // height: sqrt(590.07² + 247.83²) = 640.
    EXPECT_NEAR(Whole.FocusDistanceCm, 640.f, 1e-3f);
    EXPECT_EQ(Whole.Aperture, 2.2f);
    const FZorvShotCamera Head = ComputePreviewShot(FVector(-2760.0, -720.0, 0.0), 1.f);
    EXPECT_NEAR(Head.Location.Z, 180.0, 1e-6);
    EXPECT_NEAR(Head.FocusDistanceCm, 335.f, 1e-3f);
    EXPECT_NEAR(PreviewYawDegrees(), -157.218f, 1e-3f);
}

TEST(ZorvAttract, LightingBlendGoesUndergroundWithTheShaftCamera)
{
    // The height of -500 has no say on shot 2. On shot 3 the blend is linear in height, from 0 at
    // 100 to 1 at -300, so -100 gives 200 / 400 = 0.5.
    EXPECT_NEAR(LightingBlend(2, 0.f, -500.f), 1.f / 6.f, 1e-6f);
    EXPECT_NEAR(LightingBlend(3, 0.f, 100.f), 0.f, 1e-6f);
    EXPECT_NEAR(LightingBlend(3, 0.f, -100.f), 0.5f, 1e-6f);
    EXPECT_NEAR(LightingBlend(3, 0.f, -300.f), 1.f, 1e-6f);
    EXPECT_NEAR(HorizontalFovDeg(24.f), 52.671f, 1e-2f);
    EXPECT_NEAR(HorizontalFovDeg(50.f), 26.732f, 1e-2f);
}

TEST(ZorvAttractCamera, FadesClearOrHoldBlack)
{
    UWorld* World = UWorld::CreateWorld(nullptr, FName("AttractCameraTest"));
    World->BeginPlay();
    AZorvAttractCamera* Spawned = World->SpawnActor<AZorvAttractCamera>();
    ASSERT_NE(Spawned, nullptr);
    AZorvAttractCamera& Camera = *Spawned;
    Camera.StartCameraFade(1.f, 0.f, 1.5f, false);
    Camera.TickLens(0.75f);
    EXPECT_NEAR(Camera.FadeAlpha, 0.5f, 1e-5f);
    // 0.75 + 0.8 = 1.55 s runs past the 1.5 s fade. Without the hold flag the fade ends clear;
    // with it, as below, the end value stays until the fade is stopped.
    Camera.TickLens(0.8f);
    EXPECT_FALSE(Camera.bFading);
    EXPECT_EQ(Camera.FadeAlpha, 0.f);
    Camera.StartCameraFade(0.f, 1.f, 0.25f, true);
    Camera.TickLens(0.3f);
    EXPECT_EQ(Camera.FadeAlpha, 1.f);
    Camera.SetManualCameraFade(0.7f);
    Camera.TickLens(1.f);
    EXPECT_EQ(Camera.FadeAlpha, 0.7f);
    Camera.StopCameraFade();
    EXPECT_EQ(Camera.FadeAlpha, 0.f);
    World->EndWorld(EEndPlayReason::Quit, true);
}
