/*
 * Mixes post-process volumes into one set of final settings, and turns a white point into a colour
 * matrix. Blend picks the volumes that apply, sorts them by priority and folds them one after
 * another into a default FPostProcessSettings through BlendFrom, so a later volume blends over
 * what the earlier ones left. The macro lists hold the field names that BlendFrom and
 * IsNeutralGrade expand. WhiteBalanceMatrix stands apart from the blending: it takes plain
 * numbers, finds two white points as XYZ and scales one to the other in cone space.
 */
#include "Engine/Render/PostProcessSettings.h"

#include <algorithm>
#include <cmath>

// Every blendable value once: its name and whether it is a colour.
#define ZORV_POST_COLORS(X)                                                                                                \
    X(ColorSaturation) X(ColorContrast) X(ColorGamma) X(ColorGain) X(ColorSaturationShadows) X(ColorContrastShadows)     \
    X(ColorGammaShadows) X(ColorGainShadows) X(ColorSaturationMidtones) X(ColorContrastMidtones) X(ColorGammaMidtones)   \
    X(ColorGainMidtones) X(ColorSaturationHighlights) X(ColorContrastHighlights) X(ColorGammaHighlights)                 \
    X(ColorGainHighlights)
// A new scalar setting needs a value and a bOverride_ flag of the same name in the struct, and an
// entry here; without the entry BlendFrom passes over it.
#define ZORV_POST_SCALARS(X)                                                                                               \
    X(WhiteTemp) X(WhiteTint) X(FilmSlope) X(FilmToe) X(FilmShoulder) X(FilmBlackClip) X(FilmWhiteClip) X(BloomIntensity) \
    X(AutoExposureMinBrightness) X(AutoExposureMaxBrightness) X(AutoExposureSpeedUp) X(AutoExposureSpeedDown)            \
    X(AutoExposureBias) X(LocalExposureHighlightContrastScale) X(LocalExposureShadowContrastScale) X(VignetteIntensity)  \
    X(FilmGrainIntensity) X(IndirectLightingIntensity) X(LumenDiffuseColorBoost) X(LumenSkylightLeaking)                 \
    X(LumenFinalGatherQuality) X(LumenMaxTraceDistance)
// Enums have no value halfway, so these are copied whole instead of being interpolated.
#define ZORV_POST_CHOICES(X) X(DynamicGlobalIlluminationMethod) X(ReflectionMethod)

void FPostProcessSettings::BlendFrom(const FPostProcessSettings& Volume, float Weight)
{
    // A NaN or infinite weight counts as 0, which leaves both the values and the override flags
    // untouched.
    const float W = std::isfinite(Weight) ? std::clamp(Weight, 0.f, 1.f) : 0.f;
    if (W <= 0.f)
    {
        return;
    }
// The step starts from the value held now, whether or not its own flag is set. WhiteTemp 6500
// blended towards 4500 at 0.5 gives 5500; a second volume of 7500 at 0.5 then gives 6500.
#define ZORV_BLEND_VALUE(Name)                                                                                             \
    if (Volume.bOverride_##Name)                                                                                           \
    {                                                                                                                      \
        Name = Name + (Volume.Name - Name) * W;                                                                            \
        bOverride_##Name = true;                                                                                           \
    }
#define ZORV_TAKE_CHOICE(Name)                                                                                             \
    if (Volume.bOverride_##Name)                                                                                           \
    {                                                                                                                      \
        Name = Volume.Name;                                                                                                \
        bOverride_##Name = true;                                                                                           \
    }
    ZORV_POST_COLORS(ZORV_BLEND_VALUE)
    ZORV_POST_SCALARS(ZORV_BLEND_VALUE)
    ZORV_POST_CHOICES(ZORV_TAKE_CHOICE)
#undef ZORV_BLEND_VALUE
#undef ZORV_TAKE_CHOICE
}

// Override flags are not looked at: a setting overridden with its neutral value still counts as
// neutral.
bool FPostProcessSettings::IsNeutralGrade() const
{
    const FLinearColor One{1.f, 1.f, 1.f, 1.f};
    bool bNeutral = WhiteTemp == 6500.f && WhiteTint == 0.f;
#define ZORV_NEUTRAL_COLOR(Name) bNeutral = bNeutral && Name == One;
    ZORV_POST_COLORS(ZORV_NEUTRAL_COLOR)
#undef ZORV_NEUTRAL_COLOR
    return bNeutral;
}

FPostProcessSettings PostProcess::Blend(const TArray<FRenderPostVolume>& Volumes)
{
    TArray<const FRenderPostVolume*> Applying;
    for (const FRenderPostVolume& Volume : Volumes)
    {
        if (Volume.bUnbound && std::isfinite(Volume.BlendWeight) && Volume.BlendWeight > 0.f)
        {
            Applying.push_back(&Volume);
        }
    }
    // The sort must be stable: priorities 5, 1, 5 become 1, first 5, second 5, so of two equals
    // the later in the array blends on top.
    std::stable_sort(Applying.begin(), Applying.end(), [](const FRenderPostVolume* A, const FRenderPostVolume* B) { return A->Priority < B->Priority; });
    FPostProcessSettings Result;
    for (const FRenderPostVolume* Volume : Applying)
    {
        Result.BlendFrom(Volume->Settings, Volume->BlendWeight);
    }
    return Result;
}

// The first match wins when names repeat. The pointer leads into Volumes, so it holds only until
// the array moves or drops its elements.
FRenderPostVolume* PostProcess::Find(TArray<FRenderPostVolume>& Volumes, const FString& Name)
{
    for (FRenderPostVolume& Volume : Volumes)
    {
        if (Volume.Name == Name)
        {
            return &Volume;
        }
    }
    return nullptr;
}

namespace
{
struct FMat3
{
    double M[3][3];

    // The first index is the row and Apply treats vectors as columns, so in A * B the right-hand
    // matrix acts first.
    FMat3 operator*(const FMat3& O) const
    {
        FMat3 R{};
        for (int I = 0; I < 3; ++I)
            for (int J = 0; J < 3; ++J)
                R.M[I][J] = M[I][0] * O.M[0][J] + M[I][1] * O.M[1][J] + M[I][2] * O.M[2][J];
        return R;
    }
    // In and Out must be different arrays, since Out[0] is written before In[0] is read for the
    // next row.
    void Apply(const double In[3], double Out[3]) const
    {
        for (int I = 0; I < 3; ++I)
            Out[I] = M[I][0] * In[0] + M[I][1] * In[1] + M[I][2] * In[2];
    }
    // Cofactors divided by the determinant, which must not be 0.
    FMat3 Inverse() const
    {
        const double A = M[0][0], B = M[0][1], C = M[0][2], D = M[1][0], E = M[1][1], F = M[1][2], G = M[2][0], H = M[2][1], K = M[2][2];
        const double Det = A * (E * K - F * H) - B * (D * K - F * G) + C * (D * H - E * G);
        const double S = 1.0 / Det;
        return {{{(E * K - F * H) * S, (C * H - B * K) * S, (B * F - C * E) * S},
                 {(F * G - D * K) * S, (A * K - C * G) * S, (C * D - A * F) * S},
                 {(D * H - E * G) * S, (B * G - A * H) * S, (A * E - B * D) * S}}};
    }
};

// Linear sRGB primaries to CIE XYZ, and XYZ to the cone responses used for white adaptation.
const FMat3 RgbToXyz{{{0.4124564, 0.3575761, 0.1804375}, {0.2126729, 0.7151522, 0.0721750}, {0.0193339, 0.1191920, 0.9503041}}};
const FMat3 XyzToCone{{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};

// The chromaticity of light of temperature T: daylight from 4000 K up, the glow of a hot body
// below (CIE daylight locus and a cubic fit of the blackbody locus).
void WhitePoint(double T, double& X, double& Y)
{
    // The clamp also keeps 1 / T finite for a temperature of zero or below.
    T = std::clamp(T, 1700.0, 25000.0);
    if (T >= 4000.0)
    {
        const double T1 = 1.0 / T;
        // 6500 K gives X of about 0.3128 here, and from it Y of about 0.3292.
        X = T <= 7000.0 ? -4.6070e9 * T1 * T1 * T1 + 2.9678e6 * T1 * T1 + 0.09911e3 * T1 + 0.244063
                        : -2.0064e9 * T1 * T1 * T1 + 1.9018e6 * T1 * T1 + 0.24748e3 * T1 + 0.237040;
        Y = -3.0 * X * X + 2.870 * X - 0.275;
        return;
    }
    const double T1 = 1.0 / T;
    X = -0.2661239e9 * T1 * T1 * T1 - 0.2343589e6 * T1 * T1 + 0.8776956e3 * T1 + 0.179910;
    Y = T >= 2222.0 ? -0.9549476 * X * X * X - 1.37418593 * X * X + 2.09137015 * X - 0.16748867
                    : -1.1063814 * X * X * X - 1.34811020 * X * X + 2.18555832 * X - 0.20219683;
}

// The white of temperature T shifted across the locus by Tint (positive towards magenta), as XYZ
// with Y = 1.
void WhiteXyz(double T, double Tint, double Out[3])
{
    double X, Y;
    WhitePoint(T, X, Y);
    if (Tint != 0.0)
    {
        double X2, Y2;
        // A second point 1 % hotter gives the direction of the locus; a quarter turn of that is
        // the normal.
        WhitePoint(T * 1.01, X2, Y2);
        double NX = Y2 - Y, NY = -(X2 - X);
        const double Len = std::sqrt(NX * NX + NY * NY);
        // Past the limits in WhitePoint both points can coincide: 30000 K and 30300 K both become
        // 25000 K. There is then no direction to normalise, and the tint has no effect.
        if (Len > 1e-12)
        {
            // The normal that points down (less green) is magenta's side.
            if (NY > 0.0)
            {
                NX = -NX;
                NY = -NY;
            }
            // The normal is scaled to length 1, so a tint of 1 moves the chromaticity by 0.02.
            X += NX / Len * Tint * 0.02;
            Y += NY / Len * Tint * 0.02;
        }
    }
    // Y divides below, so it is kept above 0. Untinted 6500 K comes out as about (0.950, 1,
    // 1.088).
    Y = std::max(Y, 1e-4);
    Out[0] = X / Y;
    Out[1] = 1.0;
    Out[2] = (1.0 - X - Y) / Y;
}
} // namespace

void PostProcess::WhiteBalanceMatrix(float WhiteTemp, float WhiteTint, float OutMatrix[9])
{
    const double Temp = std::isfinite(WhiteTemp) ? WhiteTemp : 6500.0;
    const double Tint = std::isfinite(WhiteTint) ? std::clamp(double(WhiteTint), -1.0, 1.0) : 0.0;
    double Source[3], Target[3], SourceCone[3], TargetCone[3];
    WhiteXyz(Temp, Tint, Source);
    WhiteXyz(6500.0, 0.0, Target);
    XyzToCone.Apply(Source, SourceCone);
    XyzToCone.Apply(Target, TargetCone);
    // For an untinted 3000 K source the first cone response is scaled by about 0.80 and the third
    // by about 2.87, which takes out the warm cast.
    FMat3 Scale{{{TargetCone[0] / SourceCone[0], 0, 0}, {0, TargetCone[1] / SourceCone[1], 0}, {0, 0, TargetCone[2] / SourceCone[2]}}};
    // Read from right to left: RGB to XYZ, to cone responses, scaled, then back the same way.
    const FMat3 Total = RgbToXyz.Inverse() * XyzToCone.Inverse() * Scale * XyzToCone * RgbToXyz;
    for (int I = 0; I < 3; ++I)
        for (int J = 0; J < 3; ++J)
            OutMatrix[I * 3 + J] = float(Total.M[I][J]);
}
