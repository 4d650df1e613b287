#include "RenderTestUtil.h"

#include "Engine/Image/ImageUtils.h"
#include "Engine/Render/PostProcessSettings.h"

#include <cmath>
#include <limits>

namespace
{
FRenderPostVolume Volume(const char* Name, float Priority, float Weight, const FPostProcessSettings& Settings)
{
    FRenderPostVolume V;
    V.Name = Name;
    V.Priority = Priority;
    V.BlendWeight = Weight;
    V.Settings = Settings;
    return V;
}

FPostProcessSettings Vignette(float Intensity)
{
    FPostProcessSettings S;
    S.bOverride_VignetteIntensity = true;
    S.VignetteIntensity = Intensity;
    return S;
}

// A frame of one flat colour (the clear colour, nothing drawn) through the given volumes.
FImage FlatFrame(IRenderer& Renderer, const FRenderColor& Clear, const TArray<FRenderPostVolume>& Volumes)
{
    FRenderScene Scene = RenderTest::DarkScene();
    Scene.ClearColor = Clear;
    Scene.PostVolumes = Volumes;
    Renderer.RenderFrame(Scene, nullptr);
    return *Renderer.ReadLastFrame();
}

const uint8* Centre(const FImage& Image)
{
    return Image.At(Image.Width / 2, Image.Height / 2);
}
} // namespace

TEST(PostProcess, VolumesBlendByPriorityAndWeight)
{
    // Unbound volumes in priority order; each moves what it overrides by its weight.
    const struct
    {
        float LowWeight, HighWeight, Expected;
    } Cases[] = {{1.f, 0.f, 0.2f}, {1.f, 1.f, 0.6f}, {1.f, 0.5f, 0.4f}, {0.5f, 0.5f, 0.35f}, {0.f, 0.25f, 0.15f}};
    for (const auto& C : Cases)
    {
        // Listed high first: the order in the list does not matter, the priority does.
        const TArray<FRenderPostVolume> Volumes = {Volume("High", 1.f, C.HighWeight, Vignette(0.6f)), Volume("Low", 0.f, C.LowWeight, Vignette(0.2f))};
        const FPostProcessSettings Frame = PostProcess::Blend(Volumes);
        EXPECT_NEAR(Frame.VignetteIntensity, C.Expected, 1e-6f) << C.LowWeight << " " << C.HighWeight;
    }
    // What no volume overrides keeps its default; a bounded, weightless or broken volume counts not at all.
    FRenderPostVolume Bounded = Volume("Box", 5.f, 1.f, Vignette(1.f));
    Bounded.bUnbound = false;
    const TArray<FRenderPostVolume> Ignored = {Bounded, Volume("NaN", 6.f, std::numeric_limits<float>::quiet_NaN(), Vignette(1.f)),
                                               Volume("Zero", 7.f, 0.f, Vignette(1.f))};
    const FPostProcessSettings Plain = PostProcess::Blend(Ignored);
    EXPECT_FLOAT_EQ(Plain.VignetteIntensity, 0.f);
    EXPECT_FALSE(Plain.bOverride_VignetteIntensity);
    EXPECT_FLOAT_EQ(Plain.IndirectLightingIntensity, 1.f);
    EXPECT_TRUE(Plain.IsNeutralGrade());
}

TEST(PostProcess, ColoursBlendPerChannelAndMethodsSwitchAtAnyWeight)
{
    FPostProcessSettings Cool;
    Cool.bOverride_ColorGammaShadows = true;
    Cool.ColorGammaShadows = FLinearColor(0.9f, 0.97f, 1.1f, 1.f);
    Cool.bOverride_DynamicGlobalIlluminationMethod = true;
    Cool.DynamicGlobalIlluminationMethod = EDynamicGlobalIlluminationMethod::None;
    const FPostProcessSettings Frame = PostProcess::Blend({Volume("Cool", 0.f, 0.25f, Cool)});
    EXPECT_NEAR(Frame.ColorGammaShadows.R, 0.975f, 1e-6f);
    EXPECT_NEAR(Frame.ColorGammaShadows.G, 0.9925f, 1e-6f);
    EXPECT_NEAR(Frame.ColorGammaShadows.B, 1.025f, 1e-6f);
    EXPECT_FLOAT_EQ(Frame.ColorGammaShadows.A, 1.f);
    EXPECT_EQ(Frame.DynamicGlobalIlluminationMethod, EDynamicGlobalIlluminationMethod::None);
    EXPECT_FALSE(Frame.IsNeutralGrade());
}

TEST(PostProcess, WhiteBalanceIsNeutralAt6500AndWarmLightTurnsWhite)
{
    float M[9];
    PostProcess::WhiteBalanceMatrix(6500.f, 0.f, M);
    for (int32 I = 0; I < 9; ++I)
    {
        EXPECT_NEAR(M[I], I % 4 == 0 ? 1.f : 0.f, 1e-5f) << I;
    }
    // A white balanced for 3200 K lamp light takes red out of grey and adds blue; one for
    // 10000 K does the opposite.
    const auto GreyThrough = [](float Temp, float Out[3])
    {
        float W[9];
        PostProcess::WhiteBalanceMatrix(Temp, 0.f, W);
        for (int32 R = 0; R < 3; ++R)
        {
            Out[R] = W[R * 3] + W[R * 3 + 1] + W[R * 3 + 2];
        }
    };
    float Warm[3], Cold[3];
    GreyThrough(3200.f, Warm);
    GreyThrough(10000.f, Cold);
    EXPECT_LT(Warm[0], 1.f);
    EXPECT_GT(Warm[2], 1.f);
    EXPECT_GT(Cold[0], 1.f);
    EXPECT_LT(Cold[2], 1.f);
    // Nonsense temperatures stay finite.
    PostProcess::WhiteBalanceMatrix(std::numeric_limits<float>::infinity(), 5.f, M);
    for (float V : M)
    {
        EXPECT_TRUE(std::isfinite(V));
    }
}

TEST(PostProcess, TheGradeReachesTheFinalPicture)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const FRenderColor Orange{0.30f, 0.15f, 0.05f, 1.f};
    const float Luma = 0.2126f * Orange.R + 0.7152f * Orange.G + 0.0722f * Orange.B;
    const FImage Plain = FlatFrame(*Renderer, Orange, {});
    const FImage Grey = FlatFrame(*Renderer, {Luma, Luma, Luma, 1.f}, {});

    // A plain volume changes nothing.
    const FImage Neutral = FlatFrame(*Renderer, Orange, {Volume("Level", 0.f, 1.f, FPostProcessSettings{})});
    for (int32 K = 0; K < 3; ++K)
    {
        EXPECT_EQ(Centre(Neutral)[K], Centre(Plain)[K]) << K;
    }

    // No saturation: the grey of the colour's own brightness.
    FPostProcessSettings Washed;
    Washed.bOverride_ColorSaturation = true;
    Washed.ColorSaturation = FLinearColor(0.f, 0.f, 0.f, 1.f);
    const FImage Full = FlatFrame(*Renderer, Orange, {Volume("Washed", 0.f, 1.f, Washed)});
    for (int32 K = 0; K < 3; ++K)
    {
        EXPECT_NEAR(Centre(Full)[K], Centre(Grey)[K], 1) << K;
    }
    // At half weight, half the saturation: red between the grey and the orange.
    const FImage Half = FlatFrame(*Renderer, Orange, {Volume("Washed", 0.f, 0.5f, Washed)});
    EXPECT_LT(Centre(Half)[0], Centre(Plain)[0]);
    EXPECT_GT(Centre(Half)[0], Centre(Full)[0]);
    EXPECT_GT(Centre(Half)[2], Centre(Plain)[2]);

    // Gain on the whole picture, through its A: twice the light is brighter in every channel.
    FPostProcessSettings Bright;
    Bright.bOverride_ColorGain = true;
    Bright.ColorGain = FLinearColor(1.f, 1.f, 1.f, 2.f);
    const FImage Gained = FlatFrame(*Renderer, Orange, {Volume("Bright", 0.f, 1.f, Bright)});
    for (int32 K = 0; K < 3; ++K)
    {
        EXPECT_GT(Centre(Gained)[K], Centre(Plain)[K]) << K;
    }

    // The vignette darkens the corners and leaves the centre.
    const FImage Vignetted = FlatFrame(*Renderer, Orange, {Volume("Edge", 0.f, 1.f, Vignette(0.5f))});
    EXPECT_NEAR(Centre(Vignetted)[0], Centre(Plain)[0], 1);
    EXPECT_LT(Vignetted.At(1, 1)[0] + 10, Plain.At(1, 1)[0]);
}

// Contrast works about mid grey and gamma after it: (C / 0.18)^2 * 0.18, then its square root,
// is C / sqrt(0.18). So a contrast and a gamma of two make the picture a gain of 1 / sqrt(0.18)
// makes, and a contrast of two alone another one.
TEST(PostProcess, AContrastAndAGammaOfTwoMakeTheGainOfMidGreysRoot)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const FRenderColor Orange{0.30f, 0.15f, 0.05f, 1.f};
    FPostProcessSettings Curved;
    Curved.bOverride_ColorContrast = true;
    Curved.ColorContrast = FLinearColor(1.f, 1.f, 1.f, 2.f);
    Curved.bOverride_ColorGamma = true;
    Curved.ColorGamma = FLinearColor(1.f, 1.f, 1.f, 2.f);
    FPostProcessSettings Gained;
    Gained.bOverride_ColorGain = true;
    Gained.ColorGain = FLinearColor(1.f, 1.f, 1.f, 1.f / std::sqrt(0.18f));
    FPostProcessSettings Contrast;
    Contrast.bOverride_ColorContrast = true;
    Contrast.ColorContrast = FLinearColor(1.f, 1.f, 1.f, 2.f);
    const FImage Both = FlatFrame(*Renderer, Orange, {Volume("Curved", 0.f, 1.f, Curved)});
    const FImage Gain = FlatFrame(*Renderer, Orange, {Volume("Gained", 0.f, 1.f, Gained)});
    const FImage Plain = FlatFrame(*Renderer, Orange, {});
    const FImage Steep = FlatFrame(*Renderer, Orange, {Volume("Contrast", 0.f, 1.f, Contrast)});
    for (int32 K = 0; K < 3; ++K)
    {
        EXPECT_NEAR(Centre(Both)[K], Centre(Gain)[K], 1) << K;
        EXPECT_GT(Centre(Gain)[K], Centre(Plain)[K]) << K;
    }
    EXPECT_GT(std::abs(int32(Centre(Steep)[0]) - int32(Centre(Both)[0])), 10) << "the gamma undoes part of the contrast";
}

// A range's power is drawn when it alone of the three has one: a midtone colour under a
// midtones' contrast of two is the picture the whole picture's contrast of two makes, while a
// gain on the highlights beside it (a range with no power) leaves a midtone as it was.
TEST(PostProcess, ARangesPowerShowsWhenTheOtherRangesHaveNone)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    const FRenderColor Orange{0.30f, 0.15f, 0.05f, 1.f};
    FPostProcessSettings Whole, Midtones;
    Whole.bOverride_ColorContrast = Midtones.bOverride_ColorContrastMidtones = Midtones.bOverride_ColorGainHighlights = true;
    Whole.ColorContrast = Midtones.ColorContrastMidtones = FLinearColor(1.f, 1.f, 1.f, 2.f);
    Midtones.ColorGainHighlights = FLinearColor(1.03f, 1.f, 0.96f, 1.f);
    const FImage Plain = FlatFrame(*Renderer, Orange, {});
    const FImage ByWhole = FlatFrame(*Renderer, Orange, {Volume("Whole", 0.f, 1.f, Whole)});
    const FImage ByMidtones = FlatFrame(*Renderer, Orange, {Volume("Midtones", 0.f, 1.f, Midtones)});
    for (int32 K = 0; K < 3; ++K)
    {
        EXPECT_NEAR(Centre(ByMidtones)[K], Centre(ByWhole)[K], 1) << K;
    }
    EXPECT_GT(std::abs(int32(Centre(ByMidtones)[0]) - int32(Centre(Plain)[0])), 10) << "the contrast shows";
}

TEST(PostProcess, FilmGrainSpecklesAFlatPicture)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    FPostProcessSettings Grain;
    Grain.bOverride_FilmGrainIntensity = true;
    Grain.FilmGrainIntensity = 0.5f;
    const FImage Frame = FlatFrame(*Renderer, {0.18f, 0.18f, 0.18f, 1.f}, {Volume("Grain", 0.f, 1.f, Grain)});
    int32 Low = 255, High = 0;
    for (int32 X = 100; X < 140; ++X)
    {
        Low = std::min<int32>(Low, Frame.At(X, 90)[1]);
        High = std::max<int32>(High, Frame.At(X, 90)[1]);
    }
    EXPECT_GT(High - Low, 4);
}

TEST(PostProcess, BrightLightRollsOffTowardsWhiteInsteadOfClipping)
{
    ZORV_REQUIRE_OFFSCREEN(Renderer);
    // Scene light one, two and four times white: each still a step brighter than
    // the last, none at full white, and shade keeps its straight line.
    int32 Last = 0;
    for (const float Light : {1.f, 2.f, 4.f})
    {
        const FImage Frame = FlatFrame(*Renderer, {Light, Light, Light, 1}, {});
        const int32 Value = Centre(Frame)[0];
        EXPECT_GT(Value, Last + 2) << Light;
        EXPECT_LT(Value, 254) << Light;
        Last = Value;
    }
    const FImage Shade = FlatFrame(*Renderer, {0.02f, 0.02f, 0.02f, 1}, {});
    EXPECT_NEAR(Centre(Shade)[0], 34, 2); // 0.8 x 0.02 = 0.016, encoded as sRGB
}
