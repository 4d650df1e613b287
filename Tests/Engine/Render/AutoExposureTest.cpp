#include "Engine/Render/AutoExposure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The underground volume's range and speeds at full weight.
FPostProcessSettings Underground()
{
    FPostProcessSettings S;
    S.AutoExposureMinBrightness = -2.f;
    S.AutoExposureMaxBrightness = 8.f;
    S.AutoExposureSpeedUp = 2.f;
    S.AutoExposureSpeedDown = 1.5f;
    S.AutoExposureBias = 0.f;
    return S;
}
} // namespace

TEST(AutoExposure, TheDefaultsHoldTheReferenceExposure)
{
    const FPostProcessSettings Plain;
    EXPECT_FALSE(FAutoExposure::NeedsMetering(Plain));
    FAutoExposure Eye;
    for (const float Mean : {0.f, 0.01f, 0.18f, 5.f, 1000.f})
    {
        EXPECT_NEAR(FAutoExposure::ExposureScale(FAutoExposure::TargetEV100(Mean, Plain), Plain), 1.f, 1e-6f) << Mean;
        EXPECT_NEAR(Eye.Advance(Mean, Plain, 0.1f), 1.f, 1e-6f) << Mean;
    }
    FPostProcessSettings Brighter;
    Brighter.AutoExposureBias = 1.f;
    EXPECT_NEAR(FAutoExposure::ExposureScale(FAutoExposure::TargetEV100(3.f, Brighter), Brighter), 2.f, 1e-5f);
}

TEST(AutoExposure, TheEyeAdaptsInsideTheRangeAtItsSpeeds)
{
    const FPostProcessSettings Mine = Underground();
    EXPECT_TRUE(FAutoExposure::NeedsMetering(Mine));
    // A metered frame shows its mean at 12.5 / 120 of white: EV100 = 14 + log2(mean x 9.6).
    const struct
    {
        float Mean, EV, Scale;
    } Cases[] = {
        {0.001f, 7.2973f, 104.17f},   // a lamp-lit face
        {0.0001f, 3.9754f, 1041.7f},  // ten times darker
        {1.f, 8.f, 64.f},             // held at the range's top
        {0.f, -2.f, 65536.f},         // a black frame: the brightest exposure allowed
    };
    for (const auto& C : Cases)
    {
        const float EV = FAutoExposure::TargetEV100(C.Mean, Mine);
        EXPECT_NEAR(EV, C.EV, 1e-3f) << C.Mean;
        EXPECT_NEAR(FAutoExposure::ExposureScale(EV, Mine), C.Scale, C.Scale * 1e-3f) << C.Mean;
    }
    // The first frame takes its target; later ones move by 1 - e^(-speed x dt) of the way.
    FAutoExposure Eye;
    EXPECT_NEAR(Eye.Advance(0.001f, Mine, 0.f), 104.17f, 0.1f);
    Eye.Advance(0.0001f, Mine, 0.5f); // darker: speed down 1.5
    EXPECT_NEAR(Eye.CurrentEV100, 7.2973f - 3.3219f * 0.527633f, 1e-3f);
    const float Before = Eye.CurrentEV100;
    Eye.Advance(0.001f, Mine, 0.2f); // brighter: speed up 2
    EXPECT_NEAR(Eye.CurrentEV100, Before + (7.2973f - Before) * 0.329680f, 1e-3f);
    // A step that is no time takes the target at once.
    Eye.Advance(0.0001f, Mine, std::nanf(""));
    EXPECT_NEAR(Eye.CurrentEV100, 3.9754f, 1e-3f);
}

TEST(AutoExposure, TheBrightEndOfADarkFrameClosesTheEye)
{
    const FPostProcessSettings Mine = Underground();
    // A lamp's pool on an eighth of a black frame: the mean alone opens to EV 4.3; the pool's
    // bright end 0.001 shown at 0.5 of white asks for EV 14 + log2(0.001 / 0.5) = 5.0342.
    EXPECT_NEAR(FAutoExposure::TargetEV100(0.000125f, Mine), 4.2973f, 1e-3f);
    EXPECT_NEAR(FAutoExposure::TargetEV100(0.000125f, Mine, 0.001f), 5.0342f, 1e-3f);
    // An evenly lit frame keeps its average: its bright end is not far above its mean.
    EXPECT_NEAR(FAutoExposure::TargetEV100(0.001f, Mine, 0.0015f), 7.2973f, 1e-3f);
    // Still held inside the range: the sky at the top of a shaft cannot close it past EV 8.
    EXPECT_NEAR(FAutoExposure::TargetEV100(0.03f, Mine, 0.5f), 8.f, 1e-4f);
    // A bright end that is not measured or not a number changes nothing.
    for (const float Bright : {0.f, -1.f, std::nanf("")})
    {
        EXPECT_NEAR(FAutoExposure::TargetEV100(0.001f, Mine, Bright), 7.2973f, 1e-3f) << Bright;
    }
    FAutoExposure Eye;
    EXPECT_NEAR(Eye.Advance(0.000125f, Mine, 0.f, 0.001f), std::exp2(14.f - 5.0342f), 0.1f);
}
