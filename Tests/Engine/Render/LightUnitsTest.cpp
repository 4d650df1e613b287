#include "Engine/Render/LightUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(LightUnits, LumensSpreadOverTheSphereOrTheSpotsCone)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float Intensity;
        ELightUnits Units;
        bool bSpot;
        float OuterDeg;
        float Candela;
    } Cases[] = {
        {800.f, ELightUnits::Lumens, true, 55.f, 298.585f},    // the head lamp: 800 lm over 2 pi (1 - cos 55) sr
        {800.f, ELightUnits::Lumens, true, 80.f, 154.080f},    // a wider cone spreads the same light thinner
        {2500.f, ELightUnits::Lumens, false, 0.f, 198.944f},   // the fill light: 2500 lm over 4 pi sr
        {8.f, ELightUnits::Unitless, true, 55.f, 63.662f},     // 800 lm as a bare bulb, cone or not
        {8.f, ELightUnits::Unitless, false, 0.f, 63.662f},
        {120.f, ELightUnits::Candelas, true, 30.f, 120.f},
        {-5.f, ELightUnits::Lumens, false, 0.f, 0.f},
        {NaN, ELightUnits::Lumens, true, 55.f, 0.f},
    };
    for (const auto& C : Cases)
    {
        EXPECT_NEAR(LightUnits::LuminousIntensityCd(C.Intensity, C.Units, C.bSpot, C.OuterDeg), C.Candela, C.Candela * 1e-4f + 1e-6f)
            << C.Intensity << " " << int(C.Units) << " " << C.OuterDeg;
    }
}

TEST(LightUnits, SceneLightFallsWithTheSquareOfTheDistanceToNothingAtTheRadius)
{
    // At one metre: candelas over the lux of a scene unit (1.2 pi 2^14 = 61766 lux); unitless
    // lights at 10 lux to the unit.
    EXPECT_NEAR(LightUnits::LuxPerSceneUnit, 61766.2f, 0.5f);
    EXPECT_NEAR(LightUnits::SceneLightAtOneMetre(800.f, ELightUnits::Lumens, true, 55.f), 0.0048341f, 1e-6f);
    EXPECT_NEAR(LightUnits::SceneLightAtOneMetre(2500.f, ELightUnits::Lumens, false, 0.f), 0.0032209f, 1e-6f);
    EXPECT_NEAR(LightUnits::SceneLightAtOneMetre(8.f, ELightUnits::Unitless, true, 55.f), 6.3662f, 1e-4f);
    const struct
    {
        float DistanceCm, RadiusCm, Scene;
    } Cases[] = {
        {100.f, 2600.f, 0.999896f},   // a metre off, the window barely begun
        {200.f, 2600.f, 0.249976f},   // a quarter at twice the distance
        {1300.f, 2600.f, 0.0052006f}, // 1/16.9, windowed by (1 - 1/16)^2 halfway out
        {2600.f, 2600.f, 0.f},        // nothing at the radius
        {3000.f, 2600.f, 0.f},
        {0.f, 2600.f, 10000.f},       // the light's own point stays finite
        {50.f, 0.f, 0.f},             // no radius, no light
    };
    for (const auto& C : Cases)
    {
        EXPECT_NEAR(LightUnits::SceneLightAt(1.f, C.DistanceCm, C.RadiusCm), C.Scene, C.Scene * 1e-4f + 1e-7f) << C.DistanceCm << " of " << C.RadiusCm;
    }
}
