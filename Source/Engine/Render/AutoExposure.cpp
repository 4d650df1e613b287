#include "Engine/Render/AutoExposure.h"

#include "Engine/Render/LightUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// An average-metered frame (reflected-light meter constant 12.5) shows its mean luminance at
// 12.5 / (100 x 1.2) of white.
constexpr float MeteredMean = 12.5f / 120.0f;

void Range(const FPostProcessSettings& Post, float& Lo, float& Hi)
{
    const float A = std::isfinite(Post.AutoExposureMinBrightness) ? Post.AutoExposureMinBrightness : LightUnits::ReferenceEV100;
    const float B = std::isfinite(Post.AutoExposureMaxBrightness) ? Post.AutoExposureMaxBrightness : LightUnits::ReferenceEV100;
    Lo = std::min(A, B);
    Hi = std::max(A, B);
}
} // namespace

FAutoExposure::FAutoExposure()
    : CurrentEV100(std::numeric_limits<float>::quiet_NaN())
{
}

bool FAutoExposure::NeedsMetering(const FPostProcessSettings& Post)
{
    float Lo = 0, Hi = 0;
    Range(Post, Lo, Hi);
    return Hi - Lo > 1e-3f;
}

float FAutoExposure::TargetEV100(float MeanLight, const FPostProcessSettings& Post, float BrightLight)
{
    float Lo = 0, Hi = 0;
    Range(Post, Lo, Hi);
    // A black frame asks for the brightest exposure allowed.
    const float Mean = std::isfinite(MeanLight) ? std::max(MeanLight, 1e-8f) : MeteredMean;
    float EV100 = LightUnits::ReferenceEV100 + std::log2(Mean / MeteredMean);
    // The average alone would lift a lamp's pool in a black frame far past white; the bright end
    // sets the least the exposure may close to.
    if (std::isfinite(BrightLight) && BrightLight > 0.0f)
    {
        EV100 = std::max(EV100, LightUnits::ReferenceEV100 + std::log2(BrightLight / HighlightKey));
    }
    return std::clamp(EV100, Lo, Hi);
}

float FAutoExposure::ExposureScale(float EV100, const FPostProcessSettings& Post)
{
    const float Bias = std::isfinite(Post.AutoExposureBias) ? std::clamp(Post.AutoExposureBias, -15.0f, 15.0f) : 0.0f;
    return std::exp2(std::clamp(LightUnits::ReferenceEV100 - EV100 + Bias, -30.0f, 30.0f));
}

float FAutoExposure::Advance(float MeanLight, const FPostProcessSettings& Post, float DeltaSeconds, float BrightLight)
{
    const float Target = TargetEV100(MeanLight, Post, BrightLight);
    if (!std::isfinite(CurrentEV100) || !std::isfinite(DeltaSeconds) || DeltaSeconds <= 0.0f)
    {
        CurrentEV100 = Target;
    }
    else
    {
        // Towards a brighter scene at the speed up, towards a darker one at the speed down.
        const float Speed = Target > CurrentEV100 ? Post.AutoExposureSpeedUp : Post.AutoExposureSpeedDown;
        const float Rate = std::isfinite(Speed) ? std::max(Speed, 0.0f) : 0.0f;
        CurrentEV100 += (Target - CurrentEV100) * (1.0f - std::exp(-Rate * std::min(DeltaSeconds, 10.0f)));
    }
    return ExposureScale(CurrentEV100, Post);
}
