#include "Zorvane/Shift/ZorvDayNight.h"

#include <gtest/gtest.h>

namespace
{
const FLinearColor Daylight(1.f, 0.92f, 0.78f, 1.f);
}

TEST(ZorvDayNight, HourFollowsTheShiftClockAndTheNightSweep)
{
    struct FCase
    {
        float Fixed, SinceSummary, Remaining, Length, Hour;
    };
    const FCase Cases[] = {
        {-1.f, -1000.f, 1200.f, 1200.f, 7.f},   // clock-in
        {-1.f, -1000.f, 600.f, 1200.f, 13.f},   // half the shift over
        {-1.f, -1000.f, 0.f, 1200.f, 19.f},     // shift done
        {-1.f, -1000.f, 1.f, 0.f, 7.f},         // zero-length shift with a second left
        {-1.f, -1000.f, 0.f, 0.f, 19.f},        // ... and with none left
        {-1.f, 2.f, 0.f, 1200.f, 22.958524f},   // 19 + 6 x 0.5^0.6
        {-1.f, 4.f, 0.f, 1200.f, 25.f},         // midnight at the sweep's middle
        {-1.f, 6.f, 0.f, 1200.f, 27.041476f},
        {-1.f, 8.f, 1200.f, 1200.f, 7.f},       // the sweep is over: the new shift's morning
        {10.5f, 2.f, 0.f, 1200.f, 10.5f},       // a posed hour wins
    };
    for (const FCase& C : Cases)
    {
        EXPECT_NEAR(ZorvDayNight::HourFromClock(C.Fixed, C.SinceSummary, C.Remaining, C.Length), C.Hour, 1e-4f)
            << "since summary " << C.SinceSummary << " remaining " << C.Remaining;
    }
}

TEST(ZorvDayNight, SunAtAFewHours)
{
    struct FCase
    {
        float Hour, Elevation, Pitch, YawOffset, IntensityFactor;
    };
    const FCase Cases[] = {
        {7.f, 22.799216f, -22.799216f, -66.f, 0.8936203f},
        {13.f, 54.470182f, -54.470182f, 0.f, 1.f},
        {15.5f, 43.000726f, -43.000726f, 27.5f, 1.f},  // the menu's hour
        {19.f, 8.197314f, -8.197314f, 66.f, 0.5949451f},
        {19.5f, 2.350125f, -2.350125f, 71.5f, 0.4899102f}, // low sun, fading in the smooth step
    };
    for (const FCase& C : Cases)
    {
        const FZorvSunPose Pose = ZorvDayNight::SunAt(C.Hour, -35.0, 75000.f, Daylight);
        EXPECT_NEAR(Pose.ElevationDeg, C.Elevation, 1e-3f) << C.Hour;
        EXPECT_NEAR(Pose.Rotation.Pitch, C.Pitch, 1e-3) << C.Hour;
        EXPECT_NEAR(Pose.Rotation.Yaw, -35.0 + C.YawOffset, 1e-3) << C.Hour;
        EXPECT_NEAR(Pose.Intensity, 75000.f * C.IntensityFactor, 0.5f) << C.Hour;
    }
    // Full daylight at midday takes the level's own colour; the morning is warmer.
    const FZorvSunPose Noon = ZorvDayNight::SunAt(13.f, -35.0, 75000.f, Daylight);
    EXPECT_NEAR(Noon.Color.R, 1.f, 1e-3f);
    EXPECT_NEAR(Noon.Color.G, 0.92f, 1e-3f);
    EXPECT_NEAR(Noon.Color.B, 0.78f, 1e-3f);
    const FZorvSunPose Evening = ZorvDayNight::SunAt(19.f, -35.0, 75000.f, Daylight);
    EXPECT_LT(Evening.Color.B, 0.78f);
}

TEST(ZorvDayNight, NightIsAFaintMoonFromTheOtherSide)
{
    for (float Hour : {22.958524f, 25.f, 28.f})
    {
        const FZorvSunPose Pose = ZorvDayNight::SunAt(Hour, -35.0, 75000.f, Daylight);
        EXPECT_LE(Pose.ElevationDeg, -4.f) << Hour;
        EXPECT_DOUBLE_EQ(Pose.Rotation.Pitch, -35.0);
        EXPECT_DOUBLE_EQ(Pose.Rotation.Yaw, 125.0);
        EXPECT_FLOAT_EQ(Pose.Intensity, 300.f);
        EXPECT_FLOAT_EQ(Pose.Color.R, 0.55f);
        EXPECT_FLOAT_EQ(Pose.Color.G, 0.65f);
        EXPECT_FLOAT_EQ(Pose.Color.B, 1.f);
    }
}

TEST(ZorvDayNight, TheSkyFollowsTheSun)
{
    FRenderSky Day;
    Day.AmbientIntensity = 0.8f;
    const auto SkyAt = [&](float Hour)
    {
        FRenderSky Sky = Day;
        ZorvDayNight::ApplySky(Sky, Day, ZorvDayNight::SunAt(Hour, -35.0, 2.1f, Daylight));
        return Sky;
    };
    // Midday: the daylight sky as it was.
    const FRenderSky Noon = SkyAt(13.f);
    EXPECT_NEAR(Noon.ZenithColor.B, Day.ZenithColor.B, 1e-4f);
    EXPECT_NEAR(Noon.HorizonColor.R, Day.HorizonColor.R, 1e-4f);
    EXPECT_NEAR(Noon.GroundColor.G, Day.GroundColor.G, 1e-4f);
    // 19:00, the sun 8 degrees up: the horizon glows warm, the zenith is dimmer.
    const FRenderSky Dusk = SkyAt(19.f);
    EXPECT_GT(Dusk.HorizonColor.R / Dusk.HorizonColor.B, 1.2f * Day.HorizonColor.R / Day.HorizonColor.B);
    EXPECT_LT(Dusk.ZenithColor.B, Day.ZenithColor.B);
    // 22:00, the sun 26 degrees down: a dark blue night, bluer than it is bright.
    const FRenderSky Night = SkyAt(22.f);
    EXPECT_LT(Night.ZenithColor.B, 0.05f);
    EXPECT_GT(Night.ZenithColor.B, Night.ZenithColor.R);
    EXPECT_LT(Night.HorizonColor.G, 0.1f * Day.HorizonColor.G);
    // The strength of the sky's light belongs to the underground air and is never touched.
    for (const FRenderSky* Sky : {&Noon, &Dusk, &Night})
    {
        EXPECT_FLOAT_EQ(Sky->AmbientIntensity, 0.8f);
    }
}
