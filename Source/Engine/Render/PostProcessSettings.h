#pragma once
// The final-image settings a post-process volume carries, and how volumes blend. Each value
// counts only while its override flag is set; the frame starts from the defaults below and
// takes every volume in order of priority, lowest first, moving each overridden value towards
// the volume's by the volume's blend weight. Plain values; game thread only.
//
// What the renderer does with the blended result (the tone pass): the exposure (the eye's
// adaptation within the auto-exposure range, with its bias and speeds, FAutoExposure), white
// balance, the colour grade (saturation, contrast, gamma and gain, for the whole picture and
// for its shadows, midtones and highlights), vignette and film grain on the final picture, and
// the indirect-light scale on the sky's light. The film-curve, bloom, local-exposure and
// global-illumination values are carried and blended like the others for whoever reads them;
// this renderer keeps its own film curve, has no bloom and lights everything one way.

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Render/LightUnits.h"

/// How dynamic global illumination is computed.
enum class EDynamicGlobalIlluminationMethod : uint8
{
    None = 0,
    Lumen = 1,
    ScreenSpace = 2,
};

/// How reflections are computed.
enum class EReflectionMethod : uint8
{
    None = 0,
    Lumen = 1,
    ScreenSpace = 2,
};

struct FPostProcessSettings
{
    bool bOverride_WhiteTemp = false;
    bool bOverride_WhiteTint = false;
    bool bOverride_ColorSaturation = false;
    bool bOverride_ColorContrast = false;
    bool bOverride_ColorGamma = false;
    bool bOverride_ColorGain = false;
    bool bOverride_ColorSaturationShadows = false;
    bool bOverride_ColorContrastShadows = false;
    bool bOverride_ColorGammaShadows = false;
    bool bOverride_ColorGainShadows = false;
    bool bOverride_ColorSaturationMidtones = false;
    bool bOverride_ColorContrastMidtones = false;
    bool bOverride_ColorGammaMidtones = false;
    bool bOverride_ColorGainMidtones = false;
    bool bOverride_ColorSaturationHighlights = false;
    bool bOverride_ColorContrastHighlights = false;
    bool bOverride_ColorGammaHighlights = false;
    bool bOverride_ColorGainHighlights = false;
    bool bOverride_FilmSlope = false;
    bool bOverride_FilmToe = false;
    bool bOverride_FilmShoulder = false;
    bool bOverride_FilmBlackClip = false;
    bool bOverride_FilmWhiteClip = false;
    bool bOverride_BloomIntensity = false;
    bool bOverride_AutoExposureMinBrightness = false;
    bool bOverride_AutoExposureMaxBrightness = false;
    bool bOverride_AutoExposureSpeedUp = false;
    bool bOverride_AutoExposureSpeedDown = false;
    bool bOverride_AutoExposureBias = false;
    bool bOverride_LocalExposureHighlightContrastScale = false;
    bool bOverride_LocalExposureShadowContrastScale = false;
    bool bOverride_VignetteIntensity = false;
    bool bOverride_FilmGrainIntensity = false;
    bool bOverride_IndirectLightingIntensity = false;
    bool bOverride_DynamicGlobalIlluminationMethod = false;
    bool bOverride_ReflectionMethod = false;
    bool bOverride_LumenDiffuseColorBoost = false;
    bool bOverride_LumenSkylightLeaking = false;
    bool bOverride_LumenFinalGatherQuality = false;
    bool bOverride_LumenMaxTraceDistance = false;

    /// Kelvin of the light that shows as white; 6500 leaves colours as they are.
    float WhiteTemp = 6500.f;
    /// Green (negative) to magenta (positive) shift of the white point, -1 to 1.
    float WhiteTint = 0.f;

    // The colour grade, for the whole picture and for its shadows, midtones and highlights. Each
    // control is a factor per channel (R, G, B) times a factor for all (A); (1, 1, 1, 1) leaves
    // the picture alone.
    FLinearColor ColorSaturation{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorContrast{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorGamma{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorGain{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorSaturationShadows{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorContrastShadows{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorGammaShadows{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorGainShadows{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorSaturationMidtones{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorContrastMidtones{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorGammaMidtones{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorGainMidtones{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorSaturationHighlights{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorContrastHighlights{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorGammaHighlights{1.f, 1.f, 1.f, 1.f};
    FLinearColor ColorGainHighlights{1.f, 1.f, 1.f, 1.f};

    float FilmSlope = 0.88f;
    float FilmToe = 0.55f;
    float FilmShoulder = 0.26f;
    float FilmBlackClip = 0.f;
    float FilmWhiteClip = 0.04f;

    float BloomIntensity = 0.f;
    /// The exposure's range, EV100; by default held at the reference exposure (FAutoExposure).
    float AutoExposureMinBrightness = LightUnits::ReferenceEV100;
    float AutoExposureMaxBrightness = LightUnits::ReferenceEV100;
    float AutoExposureSpeedUp = 3.f;
    float AutoExposureSpeedDown = 1.f;
    /// Stops added to the frame's exposure.
    float AutoExposureBias = 0.f;
    float LocalExposureHighlightContrastScale = 1.f;
    float LocalExposureShadowContrastScale = 1.f;
    /// How much the picture darkens towards its corners, 0 to 1.
    float VignetteIntensity = 0.f;
    /// Strength of the per-pixel noise laid over the picture, 0 to 1.
    float FilmGrainIntensity = 0.f;
    /// Scale of the light surfaces receive from the sky.
    float IndirectLightingIntensity = 1.f;
    EDynamicGlobalIlluminationMethod DynamicGlobalIlluminationMethod = EDynamicGlobalIlluminationMethod::Lumen;
    EReflectionMethod ReflectionMethod = EReflectionMethod::Lumen;
    float LumenDiffuseColorBoost = 1.f;
    float LumenSkylightLeaking = 0.f;
    float LumenFinalGatherQuality = 1.f;
    float LumenMaxTraceDistance = 20000.f;

    /// Moves every value Volume overrides from this one towards Volume's by Weight (0 to 1;
    /// values outside are clamped). The method choices switch to Volume's at any weight above 0.
    /// The result overrides what either overrode.
    void BlendFrom(const FPostProcessSettings& Volume, float Weight);

    /// The colour grade leaves every colour as it is (no white balance or grading change).
    bool IsNeutralGrade() const;
};

/// A post-process volume in a frame: its settings, how much of them counts and in what order.
struct FRenderPostVolume
{
    FString Name;
    FPostProcessSettings Settings;
    /// Volumes of higher priority blend in later, over the lower ones.
    float Priority = 0.f;
    float BlendWeight = 1.f;
    /// Applies everywhere. A volume with bounds applies nowhere yet: the renderer has no volume
    /// shapes.
    bool bUnbound = true;
};

namespace PostProcess
{
/// The defaults with every applying volume blended in (unbound, weight above 0, by priority,
/// the earlier of two equal priorities first).
FPostProcessSettings Blend(const TArray<FRenderPostVolume>& Volumes);
/// The volume named Name, or null.
FRenderPostVolume* Find(TArray<FRenderPostVolume>& Volumes, const FString& Name);
/// The 3 x 3 linear-RGB matrix (row-major) that turns light of WhiteTemp and WhiteTint into the
/// white of 6500 K with no tint; the identity at 6500 K and tint 0.
void WhiteBalanceMatrix(float WhiteTemp, float WhiteTint, float OutMatrix[9]);
} // namespace PostProcess
