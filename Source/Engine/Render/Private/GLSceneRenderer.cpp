#include "Engine/Render/Private/GLSceneRenderer.h"

#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/StartTimes.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Render/Private/GLSceneShaders.h"
#include "Engine/Render/ClosedSurface.h"
#include "Engine/Render/LightUnits.h"
#include "Engine/Render/RenderQuality.h"
#include "Engine/Render/TerrainDetailTexture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace
{
// The six planes of a view-projection matrix, pointing inwards; the bottom and top ones at
// BottomNdc and TopNdc of the picture's height (-1 and 1: its edges).
void ExtractPlanes(const FRenderMatrix& M, FFrustumPlane Out[6], float BottomNdc = -1.0f, float TopNdc = 1.0f)
{
    auto Row = [&M](int32 R, float V[4]) {
        for (int32 C = 0; C < 4; ++C)
        {
            V[C] = M.At(R, C);
        }
    };
    float R0[4], R1[4], R2[4], R3[4];
    Row(0, R0);
    Row(1, R1);
    Row(2, R2);
    Row(3, R3);
    for (int32 I = 0; I < 6; ++I)
    {
        const float* Src = (I < 2) ? R0 : (I < 4) ? R1 : R2;
        const float Sign = (I % 2 == 0) ? 1.0f : -1.0f;
        Out[I] = {R3[0] + Sign * Src[0], R3[1] + Sign * Src[1], R3[2] + Sign * Src[2], R3[3] + Sign * Src[3]};
        if (I == 2 && BottomNdc != -1.0f)
        {
            Out[I] = {R1[0] - BottomNdc * R3[0], R1[1] - BottomNdc * R3[1], R1[2] - BottomNdc * R3[2], R1[3] - BottomNdc * R3[3]};
        }
        else if (I == 3 && TopNdc != 1.0f)
        {
            Out[I] = {TopNdc * R3[0] - R1[0], TopNdc * R3[1] - R1[1], TopNdc * R3[2] - R1[2], TopNdc * R3[3] - R1[3]};
        }
        const float Len = std::sqrt(Out[I].A * Out[I].A + Out[I].B * Out[I].B + Out[I].C * Out[I].C);
        if (Len > 0)
        {
            Out[I] = {Out[I].A / Len, Out[I].B / Len, Out[I].C / Len, Out[I].D / Len};
        }
    }
}

// FNV-1a over the bytes, continuing from Hash.
uint64 HashBytes(const void* Data, size_t Size, uint64 Hash = 1469598103934665603ull)
{
    const uint8* Bytes = static_cast<const uint8*>(Data);
    for (size_t I = 0; I < Size; ++I)
    {
        Hash = (Hash ^ Bytes[I]) * 1099511628211ull;
    }
    return Hash;
}

bool SphereVisible(const FFrustumPlane Planes[6], const FRenderVec3& Center, float Radius)
{
    for (int32 I = 0; I < 6; ++I)
    {
        if (Planes[I].A * Center.X + Planes[I].B * Center.Y + Planes[I].C * Center.Z + Planes[I].D < -Radius)
        {
            return false;
        }
    }
    return true;
}

void WorldSphere(const FRenderMatrix& LocalToWorld, const FRenderVec3& Min, const FRenderVec3& Max, FRenderVec3& OutCenter,
                 float& OutRadius)
{
    const FRenderVec3 LocalCenter = (Min + Max) * 0.5f;
    const float LocalRadius = (Max - Min).Length() * 0.5f;
    OutCenter = LocalToWorld.TransformPoint(LocalCenter);
    const float SX = LocalToWorld.TransformVector({1, 0, 0}).Length();
    const float SY = LocalToWorld.TransformVector({0, 1, 0}).Length();
    const float SZ = LocalToWorld.TransformVector({0, 0, 1}).Length();
    OutRadius = LocalRadius * std::max(SX, std::max(SY, SZ));
}

// The world's axis-aligned box round a local box placed by LocalToWorld.
void WorldBox(const FRenderMatrix& LocalToWorld, const FRenderVec3& Min, const FRenderVec3& Max, FRenderVec3& OutMin, FRenderVec3& OutMax)
{
    const FRenderVec3 Center = LocalToWorld.TransformPoint((Min + Max) * 0.5f), Half = (Max - Min) * 0.5f;
    const auto Abs = [](const FRenderVec3& V) { return FRenderVec3{std::fabs(V.X), std::fabs(V.Y), std::fabs(V.Z)}; };
    const FRenderVec3 Reach = Abs(LocalToWorld.TransformVector({Half.X, 0, 0})) + Abs(LocalToWorld.TransformVector({0, Half.Y, 0})) +
                              Abs(LocalToWorld.TransformVector({0, 0, Half.Z}));
    OutMin = Center - Reach;
    OutMax = Center + Reach;
}

// The square of the distance from a point to a box (0 inside it).
float BoxGapSq(const FRenderVec3& Point, const FRenderVec3& Min, const FRenderVec3& Max)
{
    const FRenderVec3 Gap{std::max({Min.X - Point.X, Point.X - Max.X, 0.0f}), std::max({Min.Y - Point.Y, Point.Y - Max.Y, 0.0f}),
                          std::max({Min.Z - Point.Z, Point.Z - Max.Z, 0.0f})};
    return Gap.Dot(Gap);
}

// The rows of a frame that show between the bars a letterbox paints over it, in GL's order
// (from the bottom row up to the row past the top one): the scene's rows lit, with a margin of
// the pixels the tone pass and the scaling read round each shown one, so the band looks as it
// would in a whole frame; the target's rows that show; the share of the scene's height they
// take (which the exposure meter reads).
struct FShownRows
{
    bool bBanded = false;
    int32 SceneLo = 0, SceneHi = 0;
    int32 TargetLo = 0, TargetHi = 0;
    float ShareLo = 0.0f, ShareHi = 1.0f;

    FShownRows(const FRenderScene& Scene, int32 Height, int32 SceneHeight, bool bFlipY, int32 MarginRows)
        : SceneHi(SceneHeight), TargetHi(Height)
    {
        const int32 Top = std::clamp(Scene.CoveredTopRows, 0, Height);
        const int32 Bottom = std::clamp(Scene.CoveredBottomRows, 0, Height - Top);
        bBanded = (Top > 0 || Bottom > 0) && Top + Bottom < Height;
        if (!bBanded)
        {
            return;
        }
        // The scene's rows counted from its top, as the bars are.
        const float Rows = float(SceneHeight) / float(Height);
        const int32 FromTop = std::max(0, int32(std::floor(float(Top) * Rows)) - MarginRows);
        const int32 ToTop = std::min(SceneHeight, int32(std::ceil(float(Height - Bottom) * Rows)) + MarginRows);
        SceneLo = SceneHeight - ToTop;
        SceneHi = SceneHeight - FromTop;
        // A flipped target holds the picture's top row first.
        TargetLo = bFlipY ? Top : Bottom;
        TargetHi = Height - (bFlipY ? Bottom : Top);
        ShareLo = float(Bottom) / float(Height);
        ShareHi = float(Height - Top) / float(Height);
    }
    float SceneLoNdc(int32 SceneHeight) const { return bBanded ? 2.0f * float(SceneLo) / float(SceneHeight) - 1.0f : -1.0f; }
    float SceneHiNdc(int32 SceneHeight) const { return bBanded ? 2.0f * float(SceneHi) / float(SceneHeight) - 1.0f : 1.0f; }
};

// A sampler object filtering with Min and Mag, wrapping with Wrap across both axes.
GLuint MakeSampler(GLint Min, GLint Mag, GLint Wrap)
{
    GLuint Sampler = 0;
    glGenSamplers(1, &Sampler);
    glSamplerParameteri(Sampler, GL_TEXTURE_MIN_FILTER, Min);
    glSamplerParameteri(Sampler, GL_TEXTURE_MAG_FILTER, Mag);
    glSamplerParameteri(Sampler, GL_TEXTURE_WRAP_S, Wrap);
    glSamplerParameteri(Sampler, GL_TEXTURE_WRAP_T, Wrap);
    return Sampler;
}

FRenderVec3 ToVec(const FRenderColor& C, float Scale = 1.0f)
{
    return {C.R * Scale, C.G * Scale, C.B * Scale};
}

// The sky's colour function's parameters, shared by the sky and by fog that matches it.
void SetSkyUniforms(FGLProgram& Program, const FRenderScene& Scene)
{
    Program.Set("uZenith", ToVec(Scene.Sky.ZenithColor));
    Program.Set("uHorizon", ToVec(Scene.Sky.HorizonColor));
    Program.Set("uGround", ToVec(Scene.Sky.GroundColor));
    Program.Set("uSkyToSun", (Scene.Sun.Direction * -1.0f).Normalized());
    Program.Set("uSkySunColor", Scene.bSunEnabled ? ToVec(Scene.Sun.Color, Scene.Sun.Intensity) : FRenderVec3{});
}
// The grade's three tonal ranges (shadows, midtones, highlights) as the tone pass takes them:
// the whole picture's controls times the range's own, each control's A times its R, G and B;
// contrast and gamma as one power, gamma's factor with the gain.
struct FToneGradeRanges
{
    FRenderVec3 Sat[3], Power[3], Scale[3];

    explicit FToneGradeRanges(const FPostProcessSettings& Post)
    {
        const auto Control = [](const FLinearColor& All, const FLinearColor& Range, float Floor)
        {
            const auto Channel = [&](float A, float B) { return std::max(A * All.A * B * Range.A, Floor); };
            return FRenderVec3{Channel(All.R, Range.R), Channel(All.G, Range.G), Channel(All.B, Range.B)};
        };
        const FLinearColor* Ranges[3][4] = {
            {&Post.ColorSaturationShadows, &Post.ColorContrastShadows, &Post.ColorGammaShadows, &Post.ColorGainShadows},
            {&Post.ColorSaturationMidtones, &Post.ColorContrastMidtones, &Post.ColorGammaMidtones, &Post.ColorGainMidtones},
            {&Post.ColorSaturationHighlights, &Post.ColorContrastHighlights, &Post.ColorGammaHighlights, &Post.ColorGainHighlights}};
        const FLinearColor* Global[4] = {&Post.ColorSaturation, &Post.ColorContrast, &Post.ColorGamma, &Post.ColorGain};
        for (int32 Range = 0; Range < 3; ++Range)
        {
            // Contrast and gamma must stay above zero; saturation and gain may reach it.
            const FRenderVec3 Con = Control(*Global[1], *Ranges[Range][1], 0.01f);
            const FRenderVec3 Gam = Control(*Global[2], *Ranges[Range][2], 0.01f), Gain = Control(*Global[3], *Ranges[Range][3], 0.0f);
            const auto GainScale = [](float G, float Gain) { return std::pow(0.18f, 1.0f / G) * Gain; };
            Sat[Range] = Control(*Global[0], *Ranges[Range][0], 0.0f);
            Power[Range] = {Con.X / Gam.X, Con.Y / Gam.Y, Con.Z / Gam.Z};
            Scale[Range] = {GainScale(Gam.X, Gain.X), GainScale(Gam.Y, Gain.Y), GainScale(Gam.Z, Gain.Z)};
        }
    }

    /// The ranges whose power is not one in every channel, as bits (1 shadows, 2 midtones, 4
    /// highlights): only those need the power in the tone program.
    int32 PoweredRanges() const
    {
        int32 Bits = 0;
        for (int32 Range = 0; Range < 3; ++Range)
        {
            const FRenderVec3& P = Power[Range];
            Bits |= P.X != 1.0f || P.Y != 1.0f || P.Z != 1.0f ? 1 << Range : 0;
        }
        return Bits;
    }
};

// The colour grade of the tone pass: white balance, then the shadows', midtones' and
// highlights' controls (FToneGradeRanges), and the film touches.
void SetToneGrade(FGLProgram& Program, const FPostProcessSettings& Post, uint32 Frame)
{
    if (!Post.IsNeutralGrade())
    {
        float Balance[9];
        PostProcess::WhiteBalanceMatrix(Post.WhiteTemp, Post.WhiteTint, Balance);
        Program.SetMatrix3Rows("uWhiteBalance", Balance);
        const FToneGradeRanges Ranges(Post);
        const char* Names[3][3] = {{"uSatS", "uPowS", "uScaleS"}, {"uSatM", "uPowM", "uScaleM"}, {"uSatH", "uPowH", "uScaleH"}};
        for (int32 Range = 0; Range < 3; ++Range)
        {
            Program.Set(Names[Range][0], Ranges.Sat[Range]);
            Program.Set(Names[Range][1], Ranges.Power[Range]);
            Program.Set(Names[Range][2], Ranges.Scale[Range]);
        }
    }
    Program.Set("uVignette", std::clamp(Post.VignetteIntensity, 0.0f, 1.0f));
    Program.Set("uGrain", std::clamp(Post.FilmGrainIntensity, 0.0f, 1.0f));
    Program.Set("uGrainSeed", float(Frame % 997u));
}

// The triple product of a placement's axes: negative where it turns what it places inside out,
// so that its triangles face the other way on screen; zero where it flattens them.
float Handedness(const FRenderMatrix& M)
{
    return M.TransformVector({1, 0, 0}).Cross(M.TransformVector({0, 1, 0})).Dot(M.TransformVector({0, 0, 1}));
}
} // namespace

FGLSceneRenderer::FGLSceneRenderer(FGLTextureCache& InTextures)
    : Textures(InTextures)
{
}

FGLSceneRenderer::~FGLSceneRenderer()
{
    if (HandOverFence)
    {
        glDeleteSync(HandOverFence);
    }
    if (TexelSampler)
    {
        glDeleteSamplers(1, &TexelSampler);
    }
    for (GLuint Sampler : {MaterialSamplers[0], MaterialSamplers[1], CheapDetailSampler, NearestShadowSampler, StretchSampler})
    {
        if (Sampler)
        {
            glDeleteSamplers(1, &Sampler);
        }
    }
    FreeDrawnObjects();
    if (BoxVao)
    {
        glDeleteVertexArrays(1, &BoxVao);
        glDeleteBuffers(1, &BoxVbo);
        glDeleteBuffers(1, &BoxEbo);
    }
    if (MeterRead.Fence)
    {
        glDeleteSync(MeterRead.Fence);
    }
    if (MeterRead.Buffer)
    {
        glDeleteBuffers(1, &MeterRead.Buffer);
    }
    if (MeterFramebuffer)
    {
        glDeleteFramebuffers(1, &MeterFramebuffer);
        glDeleteTextures(1, &MeterColor);
    }
    // The frame's shadow maps and the previews' both.
    for (const int32 View : {ActiveShadowView, 1 - ActiveShadowView})
    {
        UseShadowView(View);
        for (int32 C = 0; C < NumCascades; ++C)
        {
            if (ShadowFramebuffer[C])
            {
                glDeleteFramebuffers(1, &ShadowFramebuffer[C]);
                glDeleteTextures(1, &ShadowDepth[C]);
            }
            if (StillShadowFramebuffer[C])
            {
                glDeleteFramebuffers(1, &StillShadowFramebuffer[C]);
                glDeleteTextures(1, &StillShadowDepth[C]);
            }
        }
    }
    if (DetailTexture)
    {
        glDeleteTextures(1, &DetailTexture);
    }
    if (EmptyVao)
    {
        glDeleteVertexArrays(1, &EmptyVao);
    }
    for (FBufferPool* Pool : {&VertexPool, &IndexPool})
    {
        if (Pool->Buffer)
        {
            glDeleteBuffers(1, &Pool->Buffer);
        }
    }
}

bool FGLSceneRenderer::Init(FString& OutError)
{
    FString Error;
    // Whole scene pixels for the tone pass's edge finding, whatever the picture's own filter.
    TexelSampler = MakeSampler(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
    for (int32 Linear = 0; Linear < 2; ++Linear)
    {
        MaterialSamplers[Linear] = MakeSampler(Linear ? GL_LINEAR : GL_NEAREST, Linear ? GL_LINEAR : GL_NEAREST, GL_REPEAT);
    }
    CheapDetailSampler = MakeSampler(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT);
    NearestShadowSampler = MakeSampler(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(NearestShadowSampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(NearestShadowSampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // Only the shading the first frames draw with: a software rasteriser takes a few
    // milliseconds a program, and the other levels' programs wait until a frame draws at one.
    if (!EnsureShadingPrograms(ShadingFor(FRenderQuality::ForLevel(StartLevel)), Error))
    {
        OutError = "scene shader: " + Error;
        return false;
    }
    if (!ShadowProgram.Build(GLSceneShaders::ShadowVertex().c_str(), GLSceneShaders::ShadowFragment().c_str(), Error))
    {
        OutError = "shadow shader: " + Error;
        return false;
    }
    if (!DepthProgram.Build(GLSceneShaders::DepthVertex().c_str(), GLSceneShaders::ShadowFragment().c_str(), Error))
    {
        OutError = "depth shader: " + Error;
        return false;
    }
    if (!InstancedShadowProgram.Build(GLSceneShaders::ShadowVertex(true).c_str(), GLSceneShaders::ShadowFragment().c_str(), Error) ||
        !BentShadowProgram.Build(GLSceneShaders::ShadowVertex(true, true).c_str(), GLSceneShaders::ShadowFragment().c_str(), Error))
    {
        OutError = "instanced shadow shader: " + Error;
        return false;
    }
    if (!SkyProgram.Build(GLSceneShaders::FullscreenVertex().c_str(), GLSceneShaders::SkyFragment().c_str(), Error))
    {
        OutError = "sky shader: " + Error;
        return false;
    }
    // The fullest tone program is built now, so a driver that cannot build it fails here.
    if (!ToneProgramFor(true, 2, true, true, 7))
    {
        OutError = "tone map shader did not build";
        return false;
    }
    if (!MeterProgram.Build(GLSceneShaders::FullscreenVertex().c_str(), GLSceneShaders::MeterFragment().c_str(), Error))
    {
        OutError = "exposure meter shader: " + Error;
        return false;
    }
    if (!StretchPrograms[0].Build(GLSceneShaders::FullscreenVertex().c_str(), GLSceneShaders::StretchFragment(false).c_str(), Error) ||
        !StretchPrograms[1].Build(GLSceneShaders::FullscreenVertex().c_str(), GLSceneShaders::StretchFragment(true).c_str(), Error))
    {
        OutError = "stretch shader: " + Error;
        return false;
    }
    StretchSampler = MakeSampler(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &EmptyVao);
    {
        const float Corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
        const uint32 Faces[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
        glGenVertexArrays(1, &BoxVao);
        glBindVertexArray(BoxVao);
        glGenBuffers(1, &BoxVbo);
        glBindBuffer(GL_ARRAY_BUFFER, BoxVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(Corners), Corners, GL_STATIC_DRAW);
        glGenBuffers(1, &BoxEbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, BoxEbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(Faces), Faces, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        glBindVertexArray(0);
    }

    if (!EnsureShadowMaps(FRenderQuality::ForLevel(StartLevel).ShadowMapSize))
    {
        OutError = "shadow map framebuffer incomplete";
        return false;
    }

    // Four samples a pixel where the context offers them and the settings allow (by default
    // not on a software rasteriser, where they cost four to five times the frame); otherwise
    // the tone map smooths edges itself.
    GLint MaxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &MaxSamples);
    const char* RendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const FString Name = RendererName ? RendererName : "";
    const bool bSoftware = FRenderQuality::IsSoftwareRasteriser(Name);
    const bool bWant = AntiAliasing == EAntiAliasing::Multisample || (AntiAliasing == EAntiAliasing::Auto && !bSoftware);
    Samples = (MaxSamples >= 4 && bWant) ? 4 : 1;
    UE_LOG(LogRender, Log, "Scene anti-aliasing: %s.", Samples > 1 ? "4x multisampling" : "edge smoothing after the tone map");
    // Last, so its levels, painted beside the device's opening, have the longest to be ready.
    DetailTexture = MakeDetailTexture();

    return true;
}

GLuint FGLSceneRenderer::MakeDetailTexture()
{
    FScopedStartSpan Span("ground detail texture made");
    GLuint Texture = 0;
    glGenTextures(1, &Texture);
    glBindTexture(GL_TEXTURE_2D, Texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Every level goes up as made on the processor: the software rasteriser builds mipmaps by
    // drawing, which would compile a program of its own for it at every start.
    const TArray<FImage>& Levels = TerrainDetail::MipLevels();
    for (size_t Level = 0; Level < Levels.size(); ++Level)
    {
        const FImage& Image = Levels[Level];
        glTexImage2D(GL_TEXTURE_2D, GLint(Level), GL_RGBA8, Image.Width, Image.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, Image.Pixels.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(Levels.size()) - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return Texture;
}

bool FGLSceneRenderer::EnsureShadowMaps(int32 Size)
{
    if (Size == ShadowSize)
    {
        return true;
    }
    for (int32 C = 0; C < NumCascades; ++C)
    {
        if (ShadowFramebuffer[C])
        {
            glDeleteFramebuffers(1, &ShadowFramebuffer[C]);
            glDeleteTextures(1, &ShadowDepth[C]);
            ShadowFramebuffer[C] = ShadowDepth[C] = 0;
        }
        bShadowMapValid[C] = false;
    }
    ShadowSize = Size;
    for (int32 C = 0; C < NumCascades; ++C)
    {
        if (!MakeDepthTarget(ShadowSize, true, ShadowDepth[C], ShadowFramebuffer[C]))
        {
            return false;
        }
    }
    return true;
}

FGLProgram* FGLSceneRenderer::ToneProgramFor(bool bSmoothEdges, int32 Upscale, bool bGrade, bool bFilmTouches, int32 PoweredRanges)
{
    Upscale = std::clamp(Upscale, 0, 2);
    PoweredRanges = bGrade ? PoweredRanges & 7 : 0;
    const int32 Index = (bSmoothEdges ? 1 : 0) + 2 * Upscale + 6 * (bGrade ? 1 : 0) + 12 * (bFilmTouches ? 1 : 0) + 24 * PoweredRanges;
    if (bToneProgramFailed[Index])
    {
        return nullptr;
    }
    if (!bToneProgramBuilt[Index])
    {
        FScopedStartSpan Span("tone program built");
        FString Error;
        if (!TonePrograms[Index].Build(GLSceneShaders::FullscreenVertex().c_str(),
                                       GLSceneShaders::ToneFragment(bSmoothEdges, Upscale, bGrade, bFilmTouches, PoweredRanges).c_str(), Error))
        {
            UE_LOG(LogRender, Error, "Tone map shader %d did not build: %s", Index, Error.c_str());
            bToneProgramFailed[Index] = true;
            return nullptr;
        }
        bToneProgramBuilt[Index] = true;
    }
    return &TonePrograms[Index];
}

void FGLSceneRenderer::FreeMesh(FGpuMesh& Mesh)
{
    for (FGpuSection& S : Mesh.Sections)
    {
        glDeleteVertexArrays(1, &S.Vao);
        if (S.InstanceVao)
        {
            glDeleteVertexArrays(1, &S.InstanceVao);
        }
        if (S.bPooled)
        {
            VertexPool.Retired.push_back({S.VertexByteOffset, S.VertexBytes, FrameCounter});
            IndexPool.Retired.push_back({S.IndexByteOffset, S.IndexBytes, FrameCounter});
        }
        else
        {
            glDeleteBuffers(1, &S.Vbo);
            glDeleteBuffers(1, &S.Ebo);
        }
    }
    Mesh.Sections.clear();
}

void FGLSceneRenderer::PoolBytesFor(int32 Level, size_t& OutVertexBytes, size_t& OutIndexBytes)
{
    constexpr size_t MB = 1024 * 1024;
    const bool bLow = Level <= 0;
    OutVertexBytes = (bLow ? 16 : 32) * MB;
    OutIndexBytes = (bLow ? 4 : 8) * MB;
}

void FGLSceneRenderer::MakeBufferPools()
{
    if (VertexPool.Buffer)
    {
        return;
    }
    FScopedStartSpan Span("shared buffers made");
    size_t Sizes[2] = {0, 0};
    PoolBytesFor(StartLevel, Sizes[0], Sizes[1]);
    FBufferPool* Pools[2] = {&VertexPool, &IndexPool};
    for (int32 I = 0; I < 2; ++I)
    {
        glGenBuffers(1, &Pools[I]->Buffer);
        glBindBuffer(GL_COPY_WRITE_BUFFER, Pools[I]->Buffer);
        glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(Sizes[I]), nullptr, GL_STATIC_DRAW);
        Pools[I]->Ranges = FRangeAllocator(Sizes[I]);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void FGLSceneRenderer::ReleaseRetiredRanges()
{
    for (FBufferPool* Pool : {&VertexPool, &IndexPool})
    {
        auto Kept = Pool->Retired.begin();
        for (const FBufferPool::FRetired& R : Pool->Retired)
        {
            if (FrameCounter >= R.Frame + RetireFrames)
            {
                Pool->Ranges.Release(R.Offset, R.Bytes);
            }
            else
            {
                *Kept++ = R;
            }
        }
        Pool->Retired.erase(Kept, Pool->Retired.end());
    }
}

FGLSceneRenderer::FGpuMesh* FGLSceneRenderer::Upload(const TSharedPtr<FRenderMesh>& Mesh)
{
    FGpuMesh& Gpu = Meshes[Mesh->GetId()];
    if (Gpu.Revision == Mesh->GetRevision())
    {
        return &Gpu;
    }
    FreeMesh(Gpu);
    Gpu.Source = Mesh;
    Gpu.Id = Mesh->GetId();
    Gpu.Revision = Mesh->GetRevision();
    Mesh->GetLocalBounds(Gpu.BoundsMin, Gpu.BoundsMax);
    Gpu.bClosed = Mesh->bClosed;
    // The sections are made by FinishUploads, with the frame's other new meshes.
    PendingUploads.push_back({&Gpu, [Mesh](TArray<FSectionLayout>& Out) {
                                  Out.resize(Mesh->Sections.size());
                                  for (size_t Index = 0; Index < Mesh->Sections.size(); ++Index)
                                  {
                                      const FRenderMeshSection& Section = Mesh->Sections[Index];
                                      FSectionLayout& Layout = Out[Index];
                                      if (!Section.IsConsistent())
                                      {
                                          Layout.bSkipped = true;
                                          Layout.SkippedVertices = Section.Positions.size();
                                          continue;
                                      }
                                      AppendVertices(Section, nullptr, nullptr, Layout.Vertices);
                                      TArray<uint32> Triangles = Section.Triangles;
                                      // A mesh that says it is closed keeps its own winding, which its
                                      // culling counts on.
                                      Layout.Section.bFoundClosed =
                                          !Mesh->bClosed && ClosedSurface::Wind(Section, Triangles, Layout.Section.ClosedPieces);
                                      Layout.Indices = ClusterTriangles(Section, Triangles, Layout.Section.Clusters);
                                      Layout.Section.bVisible = Section.bVisible;
                                  }
                              },
                              {}});
    return &Gpu;
}

void FGLSceneRenderer::FinishUploads(FRenderFrameStats& Stats)
{
    if (PendingUploads.empty())
    {
        return;
    }
    TArray<FPendingUpload> Pending = std::move(PendingUploads);
    PendingUploads.clear();
    {
        FScopedStartSpan Span("vertices laid out");
        ParallelFor(int32(Pending.size()), [&Pending](int32 Index) { Pending[size_t(Index)].Lay(Pending[size_t(Index)].Layouts); });
    }
    // The buffers are made empty and mapped here, filled on the workers, and let go of here
    // again: the game thread does not copy their bytes. Sections placed in the shared buffers
    // are written through one mapping of each, over the span the frame's new ranges cover
    // (without waiting for draws under way: no draw reads a range handed out now).
    ReleaseRetiredRanges();
    struct FFill
    {
        GLuint Buffer = 0;
        size_t Offset = 0;
        void* Into = nullptr;
        const void* From = nullptr;
        size_t Bytes = 0;
        bool bPooled = false;
    };
    TArray<FFill> Fills;
    struct FSpan
    {
        size_t Lo = SIZE_MAX, Hi = 0;
        uint8* Base = nullptr;
    };
    FSpan Spans[2];
    const auto PoolOf = [this](GLuint Buffer) { return Buffer == VertexPool.Buffer ? 0 : 1; };
    {
        FScopedStartSpan Span("meshes uploaded");
        for (FPendingUpload& Upload : Pending)
        {
            for (FSectionLayout& Layout : Upload.Layouts)
            {
                if (Layout.bSkipped)
                {
                    UE_LOG(LogRender, Warning, "Mesh section with mismatched streams or indices skipped (%zu vertices).", Layout.SkippedVertices);
                    Upload.Gpu->Sections.push_back(FGpuSection{});
                    continue;
                }
                FGpuSection Out = MakeSection(Layout.Vertices.size(), Layout.Indices.size());
                ++Stats.SectionsMade;
                Stats.SectionsShared += Out.bPooled ? 1 : 0;
                for (const FFill& Fill : {FFill{Out.Vbo, Out.VertexByteOffset, nullptr, Layout.Vertices.data(), Out.VertexBytes, Out.bPooled},
                                          FFill{Out.Ebo, Out.IndexByteOffset, nullptr, Layout.Indices.data(), Out.IndexBytes, Out.bPooled}})
                {
                    if (Fill.Bytes > 0)
                    {
                        Fills.push_back(Fill);
                    }
                }
                Out.Clusters = std::move(Layout.Section.Clusters);
                Out.bFoundClosed = Layout.Section.bFoundClosed;
                Out.ClosedPieces = std::move(Layout.Section.ClosedPieces);
                Out.bVisible = Layout.Section.bVisible;
                Upload.Gpu->Sections.push_back(std::move(Out));
            }
        }
        // Each shared buffer once, over its new ranges' span; each buffer of a section's own whole.
        for (const FFill& Fill : Fills)
        {
            if (Fill.bPooled)
            {
                FSpan& Span = Spans[PoolOf(Fill.Buffer)];
                Span.Lo = std::min(Span.Lo, Fill.Offset);
                Span.Hi = std::max(Span.Hi, Fill.Offset + Fill.Bytes);
            }
        }
        for (int32 Pool = 0; Pool < 2; ++Pool)
        {
            FSpan& Span = Spans[Pool];
            if (Span.Hi > Span.Lo)
            {
                glBindBuffer(GL_COPY_WRITE_BUFFER, Pool == 0 ? VertexPool.Buffer : IndexPool.Buffer);
                Span.Base = static_cast<uint8*>(glMapBufferRange(GL_COPY_WRITE_BUFFER, GLintptr(Span.Lo), GLsizeiptr(Span.Hi - Span.Lo),
                                                                 GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT));
            }
        }
        for (FFill& Fill : Fills)
        {
            glBindBuffer(GL_COPY_WRITE_BUFFER, Fill.Buffer);
            if (Fill.bPooled)
            {
                const FSpan& Span = Spans[PoolOf(Fill.Buffer)];
                Fill.Into = Span.Base ? Span.Base + (Fill.Offset - Span.Lo) : nullptr;
            }
            else
            {
                Fill.Into = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(Fill.Bytes), GL_MAP_WRITE_BIT);
            }
            if (!Fill.Into)
            {
                glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(Fill.Offset), GLsizeiptr(Fill.Bytes), Fill.From);
            }
        }
    }
    {
        FScopedStartSpan FillSpan("mesh buffers filled");
        ParallelFor(int32(Fills.size()), [&Fills](int32 Index) {
            const FFill& Fill = Fills[size_t(Index)];
            if (Fill.Into)
            {
                std::memcpy(Fill.Into, Fill.From, Fill.Bytes);
            }
        });
    }
    // A mapping that was lost (the driver says its contents are undefined) is sent again.
    bool bSpanLost[2] = {false, false};
    for (int32 Pool = 0; Pool < 2; ++Pool)
    {
        if (Spans[Pool].Base)
        {
            glBindBuffer(GL_COPY_WRITE_BUFFER, Pool == 0 ? VertexPool.Buffer : IndexPool.Buffer);
            bSpanLost[Pool] = glUnmapBuffer(GL_COPY_WRITE_BUFFER) != GL_TRUE;
        }
    }
    for (const FFill& Fill : Fills)
    {
        if (!Fill.Into)
        {
            continue;
        }
        glBindBuffer(GL_COPY_WRITE_BUFFER, Fill.Buffer);
        const bool bLost = Fill.bPooled ? bSpanLost[PoolOf(Fill.Buffer)] : glUnmapBuffer(GL_COPY_WRITE_BUFFER) != GL_TRUE;
        if (bLost)
        {
            glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(Fill.Offset), GLsizeiptr(Fill.Bytes), Fill.From);
        }
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void FGLSceneRenderer::AppendVertices(const FRenderMeshSection& Section, const FRenderMatrix* Transform, const float* Look,
                                      TArray<FGpuVertex>& Out)
{
    const size_t N = Section.Positions.size();
    const size_t Base = Out.size();
    Out.resize(Base + N, FGpuVertex{});
    const FRenderMatrix NormalMatrix = Transform ? Transform->Inverse().Transposed() : FRenderMatrix{};
    // Palette indices are whole numbers below 256, so two fit exactly in one float.
    const float PackedLook[2] = {Look ? Look[0] * 256.0f + Look[1] : 0.0f, Look ? Look[2] * 256.0f + Look[3] : 0.0f};
    for (size_t I = 0; I < N; ++I)
    {
        FGpuVertex& V = Out[Base + I];
        const FRenderVec3 P = Transform ? Transform->TransformPoint(Section.Positions[I]) : Section.Positions[I];
        V.Position[0] = P.X;
        V.Position[1] = P.Y;
        V.Position[2] = P.Z;
        FRenderVec3 Nrm = Section.Normals.empty() ? FRenderVec3{0, 0, 1} : Section.Normals[I];
        if (Transform)
        {
            Nrm = NormalMatrix.TransformVector(Nrm).Normalized();
        }
        V.Normal[0] = Nrm.X;
        V.Normal[1] = Nrm.Y;
        V.Normal[2] = Nrm.Z;
        const FRenderColor C = Section.Colors.empty() ? FRenderColor{1, 1, 1, 1} : Section.Colors[I];
        V.Color[0] = C.R;
        V.Color[1] = C.G;
        V.Color[2] = C.B;
        V.Color[3] = C.A;
        for (int32 Ch = 0; Ch < 4; ++Ch)
        {
            if (!Section.UV[Ch].empty())
            {
                V.UV[Ch][0] = Section.UV[Ch][I].X;
                V.UV[Ch][1] = Section.UV[Ch][I].Y;
            }
        }
        if (Look)
        {
            V.UV[3][0] = PackedLook[0];
            V.UV[3][1] = PackedLook[1];
        }
    }
}

FGLSceneRenderer::FGpuSection FGLSceneRenderer::MakeSection(size_t NumVertices, size_t NumIndices)
{
    FGpuSection Out;
    Out.VertexBytes = NumVertices * sizeof(FGpuVertex);
    Out.IndexBytes = NumIndices * sizeof(uint32);
    glGenVertexArrays(1, &Out.Vao);
    glBindVertexArray(Out.Vao);
    if (VertexPool.Buffer && Out.VertexBytes > 0 && Out.IndexBytes > 0 &&
        VertexPool.Ranges.Allocate(Out.VertexBytes, PoolAlignment, Out.VertexByteOffset))
    {
        if (IndexPool.Ranges.Allocate(Out.IndexBytes, PoolAlignment, Out.IndexByteOffset))
        {
            Out.bPooled = true;
            Out.Vbo = VertexPool.Buffer;
            Out.Ebo = IndexPool.Buffer;
            glBindBuffer(GL_ARRAY_BUFFER, Out.Vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Out.Ebo);
            PointVertexAttributes(4, Out.VertexByteOffset);
            glBindVertexArray(0);
            Out.NumIndices = int32(NumIndices);
            return Out;
        }
        VertexPool.Ranges.Release(Out.VertexByteOffset, Out.VertexBytes);
        Out.VertexByteOffset = 0;
    }
    glGenBuffers(1, &Out.Vbo);
    glBindBuffer(GL_ARRAY_BUFFER, Out.Vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(NumVertices * sizeof(FGpuVertex)), nullptr, GL_STATIC_DRAW);
    glGenBuffers(1, &Out.Ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Out.Ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(NumIndices * sizeof(uint32)), nullptr, GL_STATIC_DRAW);
    PointVertexAttributes(4);
    glBindVertexArray(0);
    Out.NumIndices = int32(NumIndices);
    return Out;
}

void FGLSceneRenderer::FreeBatch(FBatch& Batch)
{
    FreeMesh(Batch.Gpu);
    if (Batch.Query)
    {
        glDeleteQueries(1, &Batch.Query);
        Batch.Query = 0;
    }
}

void FGLSceneRenderer::QueryBatchVisibility(const TArray<FDrawItem>& Items, const FRenderCamera& Camera)
{
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    ShadowProgram.Use();
    ShadowProgram.Set("uLightViewProjection", ViewProjection);
    glBindVertexArray(BoxVao);
    for (const FDrawItem& Item : Items)
    {
        FBatch* Batch = Item.Batch;
        if (!Batch || Batch->bQueryPending)
        {
            continue;
        }
        if (!Batch->Query)
        {
            glGenQueries(1, &Batch->Query);
        }
        const FRenderVec3 Min = Batch->Gpu.BoundsMin, Size = Batch->Gpu.BoundsMax - Batch->Gpu.BoundsMin;
        ShadowProgram.Set("uModel", FRenderMatrix::Translation(Min) * FRenderMatrix::Scale(Size));
        glBeginQuery(GL_ANY_SAMPLES_PASSED, Batch->Query);
        glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
        glEndQuery(GL_ANY_SAMPLES_PASSED);
        Batch->bQueryPending = true;
        Batch->QueryEye = Camera.Location;
        Batch->QueryForward = Camera.Forward.Normalized();
    }
    glBindVertexArray(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

bool FGLSceneRenderer::HasBatchAbove(const FBatch& Batch, const TArray<const FBatch*>& Others)
{
    // Neighbouring cells' boxes may touch along an edge: overlapping means by more than that.
    constexpr float Touch = 1.0f;
    const FRenderVec3 Lo = Batch.Gpu.BoundsMin, Hi = Batch.Gpu.BoundsMax;
    for (const FBatch* Other : Others)
    {
        const FRenderVec3 OLo = Other->Gpu.BoundsMin, OHi = Other->Gpu.BoundsMax;
        if (Other != &Batch && OLo.Z >= Hi.Z && OLo.X < Hi.X - Touch && OHi.X > Lo.X + Touch && OLo.Y < Hi.Y - Touch && OHi.Y > Lo.Y + Touch)
        {
            return true;
        }
    }
    return false;
}

void FGLSceneRenderer::TakeAnswer(FBatch& Batch, bool bWait)
{
    if (!Batch.bQueryPending)
    {
        return;
    }
    GLint Ready = 0;
    if (!bWait)
    {
        glGetQueryObjectiv(Batch.Query, GL_QUERY_RESULT_AVAILABLE, &Ready);
    }
    if (bWait || Ready)
    {
        GLint AnySamples = 1;
        glGetQueryObjectiv(Batch.Query, GL_QUERY_RESULT, &AnySamples);
        Batch.bHidden = AnySamples == 0;
        Batch.bQueryPending = false;
        Batch.AnswerEye = Batch.QueryEye;
        Batch.AnswerForward = Batch.QueryForward;
    }
}

TArray<FGLSceneRenderer::FDrawItem> FGLSceneRenderer::KeepShowing(const TArray<FDrawItem>& Items, const FRenderCamera& Camera,
                                                                  FRenderFrameStats& Stats)
{
    QueryBatchVisibility(Items, Camera);
    TArray<FDrawItem> Showing;
    for (const FDrawItem& Item : Items)
    {
        FBatch& Batch = *Item.Batch;
        TakeAnswer(Batch, true);
        if (Batch.bHidden)
        {
            Stats.PrimitivesOccluded++;
            continue;
        }
        Showing.push_back(Item);
    }
    return Showing;
}

bool FShadowReach::Reaches(const FRenderVec3& Center, float Radius) const
{
    // The stretch of the sweep inside each widened plane; the sweep reaches the view where all
    // of those stretches overlap.
    const float Wide = Radius + Margin;
    float From = 0.0f, To = Length;
    for (int32 I = 0; I < NumPlanes; ++I)
    {
        const FFrustumPlane& P = Planes[I];
        const float Start = P.A * Center.X + P.B * Center.Y + P.C * Center.Z + P.D + Wide;
        const float Slope = P.A * Dir.X + P.B * Dir.Y + P.C * Dir.Z;
        if (std::fabs(Slope) < 1e-6f)
        {
            if (Start < 0.0f)
            {
                return false;
            }
            continue;
        }
        const float Cross = -Start / Slope;
        if (Slope > 0.0f)
        {
            From = std::max(From, Cross);
        }
        else
        {
            To = std::min(To, Cross);
        }
        if (From > To)
        {
            return false;
        }
    }
    return true;
}

int32 FGLSceneRenderer::DrawRuns(const FGpuSection& S, const TArray<FBatchMember>& Runs, const FRenderMatrix* Transform,
                                 const FFrustumPlane* Planes, const FRenderVec3& Eye, float MaxGapCm, const FShadowReach* Reach,
                                 const TArray<FRoomView>* Rooms)
{
    if (!S.Vao)
    {
        return 0;
    }
    float Scale = 1.0f;
    if (Transform)
    {
        Scale = std::max(Transform->TransformVector({1, 0, 0}).Length(),
                         std::max(Transform->TransformVector({0, 1, 0}).Length(), Transform->TransformVector({0, 0, 1}).Length()));
    }
    TArray<GLsizei> Counts;
    TArray<const void*> Offsets;
    int32 Triangles = 0;
    for (const FBatchMember& M : Runs)
    {
        const FRenderVec3 Center = Transform ? Transform->TransformPoint(M.Center) : M.Center;
        const float Radius = M.Radius * Scale;
        const auto HiddenBy = [&](const FRoomView& Room) { return HiddenByRoom(Room, Center, Radius); };
        if (!SphereVisible(Planes, Center, Radius) || (Center - Eye).Length() - Radius > MaxGapCm || (Reach && !Reach->Reaches(Center, Radius)) ||
            (Rooms && std::any_of(Rooms->begin(), Rooms->end(), HiddenBy)))
        {
            continue;
        }
        // Neighbouring runs join into one.
        const uintptr_t Offset = uintptr_t(S.IndexByteOffset) + uintptr_t(M.FirstIndex) * sizeof(uint32);
        if (!Counts.empty() && reinterpret_cast<uintptr_t>(Offsets.back()) + uintptr_t(Counts.back()) * sizeof(uint32) == Offset)
        {
            Counts.back() += GLsizei(M.NumIndices);
        }
        else
        {
            Counts.push_back(GLsizei(M.NumIndices));
            Offsets.push_back(reinterpret_cast<const void*>(Offset));
        }
        Triangles += int32(M.NumIndices / 3);
    }
    if (Counts.empty())
    {
        return 0;
    }
    glBindVertexArray(S.Vao);
    glMultiDrawElements(GL_TRIANGLES, Counts.data(), GL_UNSIGNED_INT, Offsets.data(), GLsizei(Counts.size()));
    return Triangles;
}

int32 FGLSceneRenderer::DrawBatchRuns(const FBatch& Batch, const FFrustumPlane* Planes, const FShadowReach* Reach,
                                      const TArray<FRoomView>* Rooms)
{
    return DrawRuns(Batch.Gpu.Sections[0], Batch.Members, nullptr, Planes, {}, 1e30f, Reach, Rooms);
}

TArray<uint32> FGLSceneRenderer::ClusterTriangles(const FRenderMeshSection& Section, const TArray<uint32>& Triangles,
                                                  TArray<FBatchMember>& OutClusters)
{
    const size_t NumTriangles = Triangles.size() / 3;
    if (NumTriangles < ClusterMinTriangles)
    {
        return Triangles;
    }
    // Halves by the middle along the widest side of the triangles' centres until a part holds
    // few enough: the parts stay compact however unevenly the mesh spends its triangles.
    struct FTri
    {
        FRenderVec3 Center;
        uint32 First;
    };
    TArray<FTri> Tris(NumTriangles);
    for (size_t T = 0; T < NumTriangles; ++T)
    {
        const uint32* I = &Triangles[T * 3];
        Tris[T] = {(Section.Positions[I[0]] + Section.Positions[I[1]] + Section.Positions[I[2]]) * (1.0f / 3.0f), uint32(T * 3)};
    }
    TArray<uint32> Out;
    Out.reserve(Triangles.size());
    TArray<TPair<size_t, size_t>> Parts = {{0, NumTriangles}};
    while (!Parts.empty())
    {
        const auto [Begin, End] = Parts.back();
        Parts.pop_back();
        if (End - Begin > TrianglesPerCluster)
        {
            FRenderVec3 Lo{1e30f, 1e30f, 1e30f}, Hi{-1e30f, -1e30f, -1e30f};
            for (size_t T = Begin; T < End; ++T)
            {
                const FRenderVec3& C = Tris[T].Center;
                Lo = {std::min(Lo.X, C.X), std::min(Lo.Y, C.Y), std::min(Lo.Z, C.Z)};
                Hi = {std::max(Hi.X, C.X), std::max(Hi.Y, C.Y), std::max(Hi.Z, C.Z)};
            }
            const FRenderVec3 Size = Hi - Lo;
            const int32 Axis = Size.X >= Size.Y && Size.X >= Size.Z ? 0 : Size.Y >= Size.Z ? 1 : 2;
            const size_t Mid = Begin + (End - Begin) / 2;
            std::nth_element(Tris.begin() + ptrdiff_t(Begin), Tris.begin() + ptrdiff_t(Mid), Tris.begin() + ptrdiff_t(End),
                             [Axis](const FTri& A, const FTri& B) {
                                 return Axis == 0 ? A.Center.X < B.Center.X : Axis == 1 ? A.Center.Y < B.Center.Y : A.Center.Z < B.Center.Z;
                             });
            Parts.push_back({Mid, End});
            Parts.push_back({Begin, Mid});
            continue;
        }
        FBatchMember Cluster;
        Cluster.FirstIndex = uint32(Out.size());
        Cluster.NumIndices = uint32((End - Begin) * 3);
        FRenderVec3 Lo{1e30f, 1e30f, 1e30f}, Hi{-1e30f, -1e30f, -1e30f};
        for (size_t T = Begin; T < End; ++T)
        {
            for (int32 K = 0; K < 3; ++K)
            {
                const uint32 Index = Triangles[Tris[T].First + uint32(K)];
                const FRenderVec3& P = Section.Positions[Index];
                Lo = {std::min(Lo.X, P.X), std::min(Lo.Y, P.Y), std::min(Lo.Z, P.Z)};
                Hi = {std::max(Hi.X, P.X), std::max(Hi.Y, P.Y), std::max(Hi.Z, P.Z)};
                Out.push_back(Index);
            }
        }
        Cluster.Center = (Lo + Hi) * 0.5f;
        Cluster.Radius = (Hi - Lo).Length() * 0.5f;
        OutClusters.push_back(Cluster);
    }
    return Out;
}

bool FGLSceneRenderer::MayCullClosedFaces(const FGpuMesh& Mesh, const FRenderMatrix& LocalToWorld, const FRenderCamera& Camera)
{
    // A mirroring placement turns the winding round on screen.
    if (!(Handedness(LocalToWorld) > 0.0f))
    {
        return false;
    }
    const FRenderVec3 X = LocalToWorld.TransformVector({1, 0, 0}), Y = LocalToWorld.TransformVector({0, 1, 0}),
                      Z = LocalToWorld.TransformVector({0, 0, 1});
    // The near plane cuts into a piece the camera stands at, showing its inside: within that
    // reach of a piece's box its faces are all drawn.
    const float MinScale = std::min(X.Length(), std::min(Y.Length(), Z.Length()));
    const float Reach = (std::max(Camera.NearCm, 0.1f) * 4.0f + 10.0f) / MinScale;
    const FRenderVec3 Eye = LocalToWorld.Inverse().TransformPoint(Camera.Location);
    const auto Near = [&Eye, Reach](const FRenderVec3& Min, const FRenderVec3& Max) {
        return Eye.X > Min.X - Reach && Eye.X < Max.X + Reach && Eye.Y > Min.Y - Reach && Eye.Y < Max.Y + Reach && Eye.Z > Min.Z - Reach &&
               Eye.Z < Max.Z + Reach;
    };
    if (!Near(Mesh.BoundsMin, Mesh.BoundsMax))
    {
        return true;
    }
    for (const FGpuSection& S : Mesh.Sections)
    {
        for (const ClosedSurface::FPiece& Piece : S.ClosedPieces)
        {
            if (Near(Piece.Min, Piece.Max))
            {
                return false;
            }
        }
    }
    return true;
}

bool FGLSceneRenderer::StandsInRoom(const FRenderPrimitive& Piece, const FRenderCamera& Camera, FRoomView& OutView)
{
    const FRenderRoom* Room = Piece.Mesh ? Piece.Mesh->Room.get() : nullptr;
    if (!Room)
    {
        return false;
    }
    const FRenderMatrix& M = Piece.LocalToWorld;
    const float MinScale = std::min(M.TransformVector({1, 0, 0}).Length(),
                                    std::min(M.TransformVector({0, 1, 0}).Length(), M.TransformVector({0, 0, 1}).Length()));
    if (!(MinScale > 0.0f))
    {
        return false;
    }
    OutView.Room = Room;
    OutView.WorldToLocal = M.Inverse();
    OutView.LocalPerWorld = 1.0f / MinScale;
    OutView.Eye = OutView.WorldToLocal.TransformPoint(Camera.Location);
    // Nearer a wall than the near plane reaches, the near plane may cut through the wall.
    const float Reach = (std::max(Camera.NearCm, 0.1f) * 4.0f + 10.0f) * OutView.LocalPerWorld;
    const FRenderVec3& E = OutView.Eye;
    return E.X > Room->InsideMin.X + Reach && E.X < Room->InsideMax.X - Reach && E.Y > Room->InsideMin.Y + Reach &&
           E.Y < Room->InsideMax.Y - Reach && E.Z > Room->InsideMin.Z + Reach && E.Z < Room->InsideMax.Z - Reach;
}

bool FGLSceneRenderer::HiddenByRoom(const FRoomView& View, const FRenderVec3& WorldCenter, float WorldRadius)
{
    const FRenderRoom& Room = *View.Room;
    const FRenderVec3 C = View.WorldToLocal.TransformPoint(WorldCenter);
    const float R = WorldRadius * View.LocalPerWorld;
    const auto Axis = [](const FRenderVec3& V, int32 A) { return A == 0 ? V.X : A == 1 ? V.Y : V.Z; };
    float GapSq = 0.0f;
    for (int32 A = 0; A < 3; ++A)
    {
        const float Lo = Axis(Room.InsideMin, A) - Axis(C, A), Hi = Axis(C, A) - Axis(Room.InsideMax, A);
        const float Gap = std::max(0.0f, std::max(Lo, Hi));
        GapSq += Gap * Gap;
    }
    if (GapSq <= R * R)
    {
        return false;
    }
    const FRenderVec3& E = View.Eye;
    for (const FRenderRoom::FOpening& O : Room.Openings)
    {
        // Every sight line out through the opening crosses its face on the room's side, its
        // thinnest way through the wall: the sphere shows if it reaches into the pyramid from the
        // eye through that face.
        const FRenderVec3 Size = O.Max - O.Min;
        const int32 Through = Size.X <= Size.Y && Size.X <= Size.Z ? 0 : Size.Y <= Size.Z ? 1 : 2;
        const float EyeAt = Axis(E, Through);
        if (EyeAt > Axis(O.Min, Through) && EyeAt < Axis(O.Max, Through))
        {
            return false;
        }
        const bool bMinSide = EyeAt <= Axis(O.Min, Through);
        const float Face = bMinSide ? Axis(O.Min, Through) : Axis(O.Max, Through);
        const float Outward = bMinSide ? 1.0f : -1.0f;
        if ((Axis(C, Through) - Face) * Outward < -R)
        {
            continue;
        }
        const int32 U = (Through + 1) % 3, V = (Through + 2) % 3;
        const auto Corner = [&](float UAt, float VAt) {
            float P[3];
            P[Through] = Face;
            P[U] = UAt;
            P[V] = VAt;
            return FRenderVec3{P[0], P[1], P[2]};
        };
        const FRenderVec3 Corners[4] = {Corner(Axis(O.Min, U), Axis(O.Min, V)), Corner(Axis(O.Max, U), Axis(O.Min, V)),
                                        Corner(Axis(O.Max, U), Axis(O.Max, V)), Corner(Axis(O.Min, U), Axis(O.Max, V))};
        const FRenderVec3 Middle = (Corners[0] + Corners[2]) * 0.5f;
        bool bInside = true;
        for (int32 K = 0; K < 4 && bInside; ++K)
        {
            FRenderVec3 N = (Corners[K] - E).Cross(Corners[(K + 1) % 4] - E);
            const float Length = N.Length();
            if (!(Length > 0.0f))
            {
                continue;
            }
            N = N * ((N.Dot(Middle - E) < 0.0f ? -1.0f : 1.0f) / Length);
            bInside = N.Dot(C - E) >= -R;
        }
        if (bInside)
        {
            return false;
        }
    }
    return true;
}

bool FGLSceneRenderer::IsBatchable(const FRenderPrimitive& P)
{
    const EMaterialShader Shader = MaterialFor(P, 0).Shader;
    return P.Mesh->Sections.size() == 1 && P.Materials.size() <= 1 &&
           (Shader == EMaterialShader::Terrain || (P.bMergeable && Shader != EMaterialShader::Translucent)) && !P.Fade.IsSet() &&
           (!P.LodMesh || P.LodMesh->Sections.size() == 1) && (!P.FarLodMesh || P.FarLodMesh->Sections.size() == 1) && !P.CoarseMesh &&
           !P.CoarsestMesh;
}

void FGLSceneRenderer::GatherBatches(const TArray<const FRenderPrimitive*>& Members, const FRenderCamera& Camera,
                                     TArray<FDrawItem>& OutItems, FRenderFrameStats& Stats)
{
    struct FCell
    {
        TArray<const FRenderPrimitive*> Prims;
        FRenderVec3 Min{1e30f, 1e30f, 1e30f}, Max{-1e30f, -1e30f, -1e30f};
        bool bAllHaveLod = true, bAllHaveFarLod = true;
        float LodDistance = 1e30f, FarLodDistance = 1e30f;
        const FRenderPrimitive* First = nullptr;
    };
    TMap<uint64, FCell> Cells;
    for (const FRenderPrimitive* P : Members)
    {
        // Members are drawn from the batch's own buffer only: their meshes need no upload.
        FRenderVec3 Center, LocalMin, LocalMax;
        float Radius = 0;
        P->Mesh->GetRevisionBounds(LocalMin, LocalMax);
        WorldSphere(P->LocalToWorld, LocalMin, LocalMax, Center, Radius);
        // Small meshes gather in smaller cells: most lie buried or behind the ground, and a
        // small cell's box is more often wholly hidden.
        const float CellCm = MaterialFor(*P, 0).Shader == EMaterialShader::Terrain ? BatchCellCm : InstanceCellCm;
        const int64 CX = int64(std::floor(Center.X / CellCm)), CY = int64(std::floor(Center.Y / CellCm)),
                    CZ = int64(std::floor(Center.Z / CellCm));
        uint64 Key = uint64(CX & 0xFFFFF) | (uint64(CY & 0xFFFFF) << 20) | (uint64(CZ & 0xFFFFF) << 40);
        Key ^= uint64(reinterpret_cast<uintptr_t>(P->Materials.empty() ? nullptr : P->Materials[0].get())) * 0x9E3779B97F4A7C15ull;
        FCell& Cell = Cells[Key];
        Cell.Prims.push_back(P);
        Cell.First = Cell.First ? Cell.First : P;
        Cell.Min = {std::min(Cell.Min.X, Center.X - Radius), std::min(Cell.Min.Y, Center.Y - Radius), std::min(Cell.Min.Z, Center.Z - Radius)};
        Cell.Max = {std::max(Cell.Max.X, Center.X + Radius), std::max(Cell.Max.Y, Center.Y + Radius), std::max(Cell.Max.Z, Center.Z + Radius)};
        Cell.bAllHaveLod = Cell.bAllHaveLod && P->LodMesh && !P->LodMesh->Sections.empty();
        Cell.LodDistance = std::min(Cell.LodDistance, P->LodDistanceCm);
        Cell.bAllHaveFarLod = Cell.bAllHaveFarLod && P->FarLodMesh && !P->FarLodMesh->Sections.empty();
        Cell.FarLodDistance = std::min(Cell.FarLodDistance, P->FarLodDistanceCm);
    }
    BatchPrimitives.clear();
    BatchPrimitives.reserve(Cells.size());
    for (auto& [CellKey, Cell] : Cells)
    {
        // The whole cell changes detail at once, by the distance to its nearest point.
        const FRenderVec3 Near{std::clamp(Camera.Location.X, Cell.Min.X, Cell.Max.X), std::clamp(Camera.Location.Y, Cell.Min.Y, Cell.Max.Y),
                               std::clamp(Camera.Location.Z, Cell.Min.Z, Cell.Max.Z)};
        const float NearCm = (Near - Camera.Location).Length();
        const bool bLod = Cell.bAllHaveLod && NearCm > Cell.LodDistance * GroundLodShare;
        const bool bFarLod = bLod && GroundFarLodShare > 0.0f && Cell.bAllHaveFarLod && NearCm > Cell.FarLodDistance * GroundFarLodShare;
        const uint64 Key = CellKey * 3 + (bFarLod ? 2 : bLod ? 1 : 0);
        auto MeshOf = [bLod, bFarLod](const FRenderPrimitive& P) -> const FRenderMesh& {
            return bFarLod ? *P.FarLodMesh : bLod ? *P.LodMesh : *P.Mesh;
        };
        uint64 Hash = 1469598103934665603ull;
        auto Mix = [&Hash](const void* Data, size_t Size) { Hash = HashBytes(Data, Size, Hash); };
        bool bCastShadow = false;
        for (const FRenderPrimitive* P : Cell.Prims)
        {
            const FRenderMesh& Mesh = MeshOf(*P);
            const uint64 Id = Mesh.GetId(), Revision = Mesh.GetRevision();
            Mix(&Id, sizeof(Id));
            Mix(&Revision, sizeof(Revision));
            Mix(P->LocalToWorld.M, sizeof(P->LocalToWorld.M));
            Mix(P->CustomData, sizeof(float) * 4);
            bCastShadow = bCastShadow || P->bCastShadow;
        }
        FBatch& Batch = Batches[Key];
        Batch.LastUsedFrame = FrameCounter;
        if (Batch.Gpu.Sections.empty() || Batch.ContentHash != Hash)
        {
            FreeMesh(Batch.Gpu);
            ++Stats.BatchesBuilt;
            Batch.Members.clear();
            Batch.Gpu.Id = Key;
            Batch.Gpu.Revision = Hash;
            Batch.Gpu.BoundsMin = Cell.Min;
            Batch.Gpu.BoundsMax = Cell.Max;
            Batch.ContentHash = Hash;
            // Merged by FinishUploads, with the frame's other new meshes and batches.
            PendingUploads.push_back({&Batch.Gpu, [Prims = Cell.Prims, MeshOf, &Batch](TArray<FSectionLayout>& Out) {
                                          FScopedStartSpan Span("ground batches built");
                                          FSectionLayout& Layout = Out.emplace_back();
                                          for (const FRenderPrimitive* P : Prims)
                                          {
                                              const FRenderMesh& Mesh = MeshOf(*P);
                                              const FRenderMeshSection& Section = Mesh.Sections[0];
                                              if (!Section.IsConsistent() || !Section.bVisible || Section.Triangles.empty())
                                              {
                                                  continue;
                                              }
                                              FBatchMember Member;
                                              Member.FirstIndex = uint32(Layout.Indices.size());
                                              Member.NumIndices = uint32(Section.Triangles.size());
                                              FRenderVec3 Min, Max;
                                              Mesh.GetRevisionBounds(Min, Max);
                                              WorldSphere(P->LocalToWorld, Min, Max, Member.Center, Member.Radius);
                                              Batch.Members.push_back(Member);
                                              const uint32 Base = uint32(Layout.Vertices.size());
                                              const bool bGround = MaterialFor(*P, 0).Shader == EMaterialShader::Terrain;
                                              AppendVertices(Section, &P->LocalToWorld, bGround ? P->CustomData : nullptr, Layout.Vertices);
                                              for (const uint32 Index : Section.Triangles)
                                              {
                                                  Layout.Indices.push_back(Base + Index);
                                              }
                                          }
                                      },
                                      {}});
        }
        FRenderPrimitive& BP = BatchPrimitives.emplace_back();
        BP.Materials = Cell.First->Materials;
        BP.bCastShadow = bCastShadow;
        const FRenderVec3 Center = (Cell.Min + Cell.Max) * 0.5f;
        OutItems.push_back({&BP, &Batch.Gpu, (Center - Camera.Location).Dot(Center - Camera.Location), &Batch});
        Stats.LodPrimitives += bLod ? int32(Cell.Prims.size()) : 0;
    }
    // Batches no cell asked for in a while (dug away, far behind) are let go.
    if (FrameCounter % 60 == 0)
    {
        for (auto It = Batches.begin(); It != Batches.end();)
        {
            if (FrameCounter - It->second.LastUsedFrame > 120)
            {
                FreeBatch(It->second);
                It = Batches.erase(It);
            }
            else
            {
                ++It;
            }
        }
    }
}

namespace
{
// A hash of a stream's words (faster than byte by byte over thousands of copies).
uint64 HashWords(const void* Data, size_t Size, uint64 Hash)
{
    const uint8* Bytes = static_cast<const uint8*>(Data);
    size_t I = 0;
    for (; I + 8 <= Size; I += 8)
    {
        uint64 Word;
        std::memcpy(&Word, Bytes + I, 8);
        Hash = (Hash ^ Word) * 0x100000001B3ull;
        Hash ^= Hash >> 29;
    }
    return HashBytes(Bytes + I, Size - I, Hash);
}

// What a material draws like: its shader, sides and every parameter (not its name), so that
// the instances of two components wearing equal copies of one material are drawn together.
uint64 MaterialContentHash(const FRenderMaterial& M)
{
    uint64 Hash = HashBytes(&M.Shader, sizeof(M.Shader));
    Hash = HashBytes(&M.bTwoSided, sizeof(M.bTwoSided), Hash);
    // Map order is not content: each entry is hashed alone and the entries summed.
    uint64 Sum = 0;
    for (const auto& [Key, Value] : M.Scalars)
    {
        Sum += HashBytes(&Value, sizeof(Value), Str::HashIgnoreCase(Key) ^ 0x51ull);
    }
    for (const auto& [Key, Value] : M.Vectors)
    {
        Sum += HashBytes(&Value, sizeof(Value), Str::HashIgnoreCase(Key) ^ 0x52ull);
    }
    for (const auto& [Key, Value] : M.Textures)
    {
        const void* Texture = Value.get();
        Sum += HashBytes(&Texture, sizeof(Texture), Str::HashIgnoreCase(Key) ^ 0x54ull);
    }
    return HashBytes(&Sum, sizeof(Sum), Hash);
}

// Whether a frame turns what it places inside out: a mirrored copy's triangles face the other
// way on screen.
bool IsMirrored(const FRenderMatrix& M) { return Handedness(M) < 0.0f; }

// The sphere around a set of spheres (centre of their box, the farthest reach from it).
void SphereAround(const TArray<FRenderInstance>& Copies, FRenderVec3& OutCenter, float& OutRadius)
{
    FRenderVec3 Lo{1e30f, 1e30f, 1e30f}, Hi{-1e30f, -1e30f, -1e30f};
    for (const FRenderInstance& C : Copies)
    {
        Lo = {std::min(Lo.X, C.Center.X - C.Radius), std::min(Lo.Y, C.Center.Y - C.Radius), std::min(Lo.Z, C.Center.Z - C.Radius)};
        Hi = {std::max(Hi.X, C.Center.X + C.Radius), std::max(Hi.Y, C.Center.Y + C.Radius), std::max(Hi.Z, C.Center.Z + C.Radius)};
    }
    OutCenter = (Lo + Hi) * 0.5f;
    OutRadius = Copies.empty() ? 0.0f : (Hi - Lo).Length() * 0.5f;
}

} // namespace

void FGLSceneRenderer::CullHiddenFaces(const FDrawItem& Item, const FRenderMaterial& Material, bool bFoundClosedSeenFromOutside)
{
    GLenum Hidden = GL_NONE;
    if (!Material.bTwoSided || bFoundClosedSeenFromOutside)
    {
        Hidden = GL_BACK;
    }
    else if (Item.Mesh->bClosed && !Item.Batch && !(Item.Instanced && Item.Instanced->bMirrored))
    {
        // Wound the other way about from the ground: its inside is what faces the camera as
        // the ground's front does.
        const bool bMirrored = !Item.Instanced && IsMirrored(Item.Primitive->LocalToWorld);
        Hidden = bMirrored ? GL_BACK : GL_FRONT;
    }
    if (Hidden == GL_NONE)
    {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(Hidden);
}

int32 FGLSceneRenderer::ShadingFor(const FRenderQuality& Quality)
{
    return !Quality.bCheapShading ? 0 : Quality.ShadowCascades >= 2 ? 1 : 2;
}

bool FGLSceneRenderer::BuildSceneProgram(FGLProgram& Program, int32 Index, bool bInstanced, bool bBent, FString& OutError)
{
    const int32 Kind = Index % NumMaterialShaders;
    const bool bFade = (Index / NumMaterialShaders) % 2 == 1;
    const int32 Shading = Index / ProgramsPerShading;
    return Program.Build(GLSceneShaders::SceneVertex(bInstanced, Shading > 0, Kind, bBent).c_str(),
                         GLSceneShaders::SceneFragment(Kind, bFade, Shading > 0, Shading == 2).c_str(), OutError);
}

bool FGLSceneRenderer::EnsureShadingPrograms(int32 Shading, FString& OutError)
{
    if (bShadingBuilt[Shading] || bShadingFailed[Shading])
    {
        return bShadingBuilt[Shading];
    }
    FScopedStartSpan Span("scene programs built");
    for (int32 Program = Shading * ProgramsPerShading; Program < (Shading + 1) * ProgramsPerShading; ++Program)
    {
        if (!BuildSceneProgram(ScenePrograms[Program], Program, false, false, OutError))
        {
            bShadingFailed[Shading] = true;
            return false;
        }
    }
    bShadingBuilt[Shading] = true;
    return true;
}

bool FGLSceneRenderer::EnsureInstancedProgram(int32 Index, bool bBent)
{
    bool& bBuilt = bInstancedProgramBuilt[bBent ? 1 : 0][Index];
    bool& bFailed = bInstancedProgramFailed[bBent ? 1 : 0][Index];
    if (bBuilt || bFailed)
    {
        return bBuilt;
    }
    FScopedStartSpan Span("instanced program built");
    FString Error;
    if (!BuildSceneProgram(InstancedPrograms[bBent ? 1 : 0][Index], Index, true, bBent, Error))
    {
        UE_LOG(LogRender, Error, "Instanced scene shader %d%s: %s", Index, bBent ? " (bent)" : "", Error.c_str());
        bFailed = true;
        return false;
    }
    bBuilt = true;
    return true;
}

void FGLSceneRenderer::PointVertexAttributes(int32 UvChannels, size_t BaseByteOffset)
{
    const GLsizei Stride = sizeof(FGpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(BaseByteOffset + offsetof(FGpuVertex, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(BaseByteOffset + offsetof(FGpuVertex, Normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(BaseByteOffset + offsetof(FGpuVertex, Color)));
    for (int32 Ch = 0; Ch < UvChannels; ++Ch)
    {
        glEnableVertexAttribArray(GLuint(3 + Ch));
        glVertexAttribPointer(GLuint(3 + Ch), 2, GL_FLOAT, GL_FALSE, Stride,
                              reinterpret_cast<void*>(BaseByteOffset + offsetof(FGpuVertex, UV) + size_t(Ch) * 2 * sizeof(float)));
    }
}

void FGLSceneRenderer::BindInstanceStream(const FGpuSection& Section, GLuint Buffer)
{
    if (!Section.InstanceVao)
    {
        glGenVertexArrays(1, &Section.InstanceVao);
        glBindVertexArray(Section.InstanceVao);
        glBindBuffer(GL_ARRAY_BUFFER, Section.Vbo);
        // The copies' columns start at 4, so the instanced draw reads one texture channel.
        PointVertexAttributes(1, Section.VertexByteOffset);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Section.Ebo);
        for (GLuint L = 4; L < 15; ++L)
        {
            glEnableVertexAttribArray(L);
            glVertexAttribDivisor(L, 1);
        }
    }
    else
    {
        glBindVertexArray(Section.InstanceVao);
    }
    // Eleven four-float columns a copy: its frame, tint, scalars and span (FRenderInstance).
    glBindBuffer(GL_ARRAY_BUFFER, Buffer);
    for (GLuint L = 0; L < 11; ++L)
    {
        glVertexAttribPointer(4 + L, 4, GL_FLOAT, GL_FALSE, sizeof(FRenderInstance), reinterpret_cast<void*>(size_t(L) * 4 * sizeof(float)));
    }
}

void FGLSceneRenderer::GatherInstanced(const TArray<const FRenderPrimitive*>& Members, const FRenderCamera& Camera, const FFrustumPlane* Planes,
                                       const TArray<FRoomView>& Rooms, TArray<FDrawItem>& OutOpaque, TArray<FDrawItem>& OutCasters,
                                       FRenderFrameStats& Stats)
{
    TArray<uint64> Order;
    for (const FRenderPrimitive* P : Members)
    {
        // The group: the mesh as it stands, what each section wears, and how it is drawn.
        uint64 Key = HashBytes(&P->bCastShadow, sizeof(P->bCastShadow));
        const uint64 Id = P->Mesh->GetId(), Revision = P->Mesh->GetRevision();
        Key = HashBytes(&Id, sizeof(Id), Key);
        Key = HashBytes(&Revision, sizeof(Revision), Key);
        bool bDrawable = true;
        for (size_t Section = 0; Section < P->Mesh->Sections.size(); ++Section)
        {
            const FRenderMaterial& M = MaterialFor(*P, Section);
            bDrawable = bDrawable && M.Shader != EMaterialShader::Translucent && M.Shader != EMaterialShader::Terrain;
            const uint64 Content = MaterialContentHash(M);
            Key = HashBytes(&Content, sizeof(Content), Key);
        }
        if (!bDrawable)
        {
            continue; // the gatherer sends only opaque, non-ground copies
        }
        Key = HashBytes(P->CustomData, sizeof(P->CustomData), Key);
        Key = HashBytes(&P->Fade.StartCm, sizeof(P->Fade.StartCm), Key);
        Key = HashBytes(&P->Fade.EndCm, sizeof(P->Fade.EndCm), Key);
        Key = HashBytes(&P->MaxDrawDistanceCm, sizeof(P->MaxDrawDistanceCm), Key);
        auto GroupFor = [&](uint64 GroupKey, const TSharedPtr<FRenderMesh>& Mesh) -> FInstanceGroup& {
            FInstanceGroup& Group = InstanceGroups[GroupKey];
            if (Group.LastUsedFrame != FrameCounter)
            {
                Group.LastUsedFrame = FrameCounter;
                Group.Key = GroupKey;
                Group.View.clear();
                Group.Casters.clear();
                Group.bMirrored = false;
                Group.bBent = false;
                Group.First = P;
                Group.Mesh = Mesh;
                Order.push_back(GroupKey);
            }
            return Group;
        };
        FInstanceGroup& Near = GroupFor(Key, P->Mesh);
        // At the cheaper levels the far copies of a mesh with a stand-in draw from the stand-in,
        // and the farthest from a coarser one where it has it, each band a group of its own.
        auto StandInGroup = [&](const TSharedPtr<FRenderMesh>& StandIn, float FromCm) -> FInstanceGroup* {
            if (InstanceLodShare <= 0.0f || !StandIn || StandIn->Sections.empty() || FromCm <= 0.0f)
            {
                return nullptr;
            }
            const uint64 LodId = StandIn->GetId(), LodRevision = StandIn->GetRevision();
            uint64 BandKey = HashBytes(&LodId, sizeof(LodId), Key);
            BandKey = HashBytes(&LodRevision, sizeof(LodRevision), BandKey);
            return &GroupFor(BandKey, StandIn);
        };
        const float StandInFrom = P->LodDistanceCm * InstanceLodShare;
        FInstanceGroup* Far = StandInGroup(P->LodMesh, P->LodDistanceCm);
        const float DistantFrom = std::max(P->FarLodDistanceCm * InstanceLodShare, StandInFrom);
        FInstanceGroup* Distant = Far ? StandInGroup(P->FarLodMesh, P->FarLodDistanceCm) : nullptr;
        auto BandFor = [&](float BandGap) -> FInstanceGroup& {
            return Distant && BandGap > DistantFrom ? *Distant : Far && BandGap > StandInFrom ? *Far : Near;
        };
        const float MaxDraw = P->MaxDrawDistanceCm * ViewDistanceShare;
        const float FadeEnd = P->Fade.EndCm * ViewDistanceShare, FadeMid = P->Fade.MidpointCm() * ViewDistanceShare;
        auto IsCulled = [&](float Gap, float Radius) {
            return (P->MaxDrawDistanceCm > 0 && Gap > MaxDraw) || (P->Fade.IsSet() && Gap >= FadeEnd) || Gap > FogCullDistanceCm ||
                   Radius < SmallRadiusPerCm * (Gap + Radius);
        };
        const bool bClosed = P->Mesh->bClosed || (Far && Far->Mesh->bClosed) || (Distant && Distant->Mesh->bClosed);
        for (const FRenderInstance& Copy : *P->Instances)
        {
            if (bClosed && IsMirrored(Copy.LocalToWorld))
            {
                for (FInstanceGroup* Band : {&Near, Far, Distant})
                {
                    if (Band)
                    {
                        Band->bMirrored = true;
                    }
                }
            }
            const float Gap = (Copy.Center - Camera.Location).Length() - Copy.Radius;
            const bool bViewCulled = IsCulled(Gap, Copy.Radius);
            // The shadow's copies are picked from the caster eye, so they stay the same while
            // the camera wanders about it.
            const float CasterGap = bCasterEyeHeld ? (Copy.Center - CasterEye).Length() - Copy.Radius : Gap;
            const bool bCasts = P->bCastShadow && !(bCasterEyeHeld ? IsCulled(CasterGap, Copy.Radius) : bViewCulled) &&
                                (!P->Fade.IsSet() || CasterGap <= FadeMid);
            if (bCasts)
            {
                FInstanceGroup& Group = BandFor(CasterGap);
                Group.bBent = Group.bBent || Copy.IsBent();
                Group.Casters.push_back(Copy);
            }
            if (bViewCulled)
            {
                Stats.PrimitivesCulled++;
                continue;
            }
            FInstanceGroup& Group = BandFor(Gap);
            Group.bBent = Group.bBent || Copy.IsBent();
            Stats.LodPrimitives += &Group != &Near ? 1 : 0;
            if (!SphereVisible(Planes, Copy.Center, Copy.Radius))
            {
                Stats.PrimitivesCulled++;
            }
            // A group spread over the site holds the camera in its bounds, so its copies outside
            // the walls of the room the camera stands in are left out one by one.
            else if (std::any_of(Rooms.begin(), Rooms.end(), [&](const FRoomView& Room) { return HiddenByRoom(Room, Copy.Center, Copy.Radius); }))
            {
                Stats.PrimitivesOccluded++;
            }
            else
            {
                Group.View.push_back(Copy);
            }
        }
    }
    InstancePrimitives.clear();
    InstancePrimitives.reserve(Order.size());
    for (const uint64 Key : Order)
    {
        FInstanceGroup& Group = InstanceGroups[Key];
        const FRenderPrimitive& First = *Group.First;
        FRenderPrimitive& P = InstancePrimitives.emplace_back();
        P.Mesh = Group.Mesh;
        P.Materials = First.Materials;
        std::copy(std::begin(First.CustomData), std::end(First.CustomData), std::begin(P.CustomData));
        P.bCastShadow = First.bCastShadow;
        P.Fade = First.Fade;
        P.MaxDrawDistanceCm = First.MaxDrawDistanceCm;
        P.Instances = First.Instances;
        if (Group.View.empty() && Group.Casters.empty())
        {
            continue;
        }
        // Each section's program is built before the frame's uniforms are set.
        for (size_t Section = 0; Section < P.Mesh->Sections.size(); ++Section)
        {
            const int32 Index = SceneProgramBase + std::clamp(int32(MaterialFor(First, Section).Shader), 0, NumMaterialShaders - 1);
            EnsureInstancedProgram(Index, Group.bBent);
            if (First.Fade.IsSet())
            {
                EnsureInstancedProgram(Index + NumMaterialShaders, Group.bBent);
            }
        }
        const FGpuMesh* Gpu = Upload(P.Mesh);
        if (!Group.View.empty())
        {
            // Nearest first: a copy behind one already drawn loses its hidden pixels to the depth
            // test before they are shaded, which in a stand of trees many deep is most of them.
            FRenderInstance::SortNearestFirst(Group.View, Camera.Location);
            if (!Group.ViewBuffer)
            {
                glGenBuffers(1, &Group.ViewBuffer);
            }
            glBindBuffer(GL_ARRAY_BUFFER, Group.ViewBuffer);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(Group.View.size() * sizeof(FRenderInstance)), Group.View.data(), GL_STREAM_DRAW);
            SphereAround(Group.View, Group.ViewCenter, Group.ViewRadius);
            const float Gap = (Group.ViewCenter - Camera.Location).Length();
            // Nearest first among the opaque: the group sorts by its nearest copy.
            float Nearest = 1e30f;
            for (const FRenderInstance& Copy : Group.View)
            {
                Nearest = std::min(Nearest, (Copy.Center - Camera.Location).Length() - Copy.Radius);
            }
            Nearest = std::max(Nearest, 0.0f);
            OutOpaque.push_back({&P, Gpu, Nearest * Nearest, nullptr, Gap + Group.ViewRadius, &Group});
        }
        if (!Group.Casters.empty())
        {
            // Streamed per cascade by the shadow pass, with only the copies that cascade needs.
            SphereAround(Group.Casters, Group.CasterCenter, Group.CasterRadius);
            Group.CasterHash = HashWords(Group.Casters.data(), Group.Casters.size() * sizeof(FRenderInstance), Key);
            OutCasters.push_back({&P, Gpu, 0.0f, nullptr, 1e30f, &Group});
        }
    }
    // Groups no frame asked for in a while are let go; once there are too many of them, every
    // group this frame did not ask for (each holds its mesh).
    if (GroupCollect.IsDue(InstanceGroups.size()))
    {
        const uint64 Unused = GroupCollect.IsDueToGrowth() ? 0 : 120;
        for (auto It = InstanceGroups.begin(); It != InstanceGroups.end();)
        {
            if (FrameCounter - It->second.LastUsedFrame > Unused)
            {
                glDeleteBuffers(1, &It->second.ViewBuffer);
                glDeleteBuffers(2, It->second.CascadeBuffer);
                It = InstanceGroups.erase(It);
            }
            else
            {
                ++It;
            }
        }
        GroupCollect.Swept(InstanceGroups.size());
    }
}

void FGLSceneRenderer::FreeTarget(FHdrTarget& Target)
{
    glDeleteFramebuffers(1, &Target.Framebuffer);
    glDeleteTextures(1, &Target.Color);
    glDeleteRenderbuffers(1, &Target.Depth);
    glDeleteFramebuffers(1, &Target.LdrFramebuffer);
    glDeleteTextures(1, &Target.LdrColor);
    if (Target.MsFramebuffer)
    {
        glDeleteFramebuffers(1, &Target.MsFramebuffer);
        glDeleteRenderbuffers(1, &Target.MsColor);
        glDeleteRenderbuffers(1, &Target.MsDepth);
    }
    Target = {};
}

FGLSceneRenderer::FHdrTarget& FGLSceneRenderer::TargetFor(int32 Width, int32 Height)
{
    for (FHdrTarget& Target : HdrTargets)
    {
        if (Target.Width == Width && Target.Height == Height)
        {
            Target.LastUsedFrame = FrameCounter;
            return Target;
        }
    }
    // Keep at most four sizes: the least recently used one makes room.
    if (HdrTargets.size() >= 4)
    {
        auto Oldest = std::min_element(HdrTargets.begin(), HdrTargets.end(),
                                       [](const FHdrTarget& A, const FHdrTarget& B) { return A.LastUsedFrame < B.LastUsedFrame; });
        FreeTarget(*Oldest);
        HdrTargets.erase(Oldest);
    }
    FHdrTarget Target;
    Target.Width = Width;
    Target.Height = Height;
    Target.LastUsedFrame = FrameCounter;
    glGenTextures(1, &Target.Color);
    glBindTexture(GL_TEXTURE_2D, Target.Color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, Width, Height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &Target.Depth);
    glBindRenderbuffer(GL_RENDERBUFFER, Target.Depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, Width, Height);
    glGenFramebuffers(1, &Target.Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, Target.Framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Target.Color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, Target.Depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        UE_LOG(LogRender, Error, "HDR framebuffer of %dx%d is incomplete.", Width, Height);
    }
    glGenTextures(1, &Target.LdrColor);
    glBindTexture(GL_TEXTURE_2D, Target.LdrColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &Target.LdrFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, Target.LdrFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Target.LdrColor, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        glDeleteFramebuffers(1, &Target.LdrFramebuffer);
        glDeleteTextures(1, &Target.LdrColor);
        Target.LdrFramebuffer = Target.LdrColor = 0;
    }
    if (Samples > 1)
    {
        glGenRenderbuffers(1, &Target.MsColor);
        glBindRenderbuffer(GL_RENDERBUFFER, Target.MsColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, Samples, GL_RGBA16F, Width, Height);
        glGenRenderbuffers(1, &Target.MsDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, Target.MsDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, Samples, GL_DEPTH_COMPONENT24, Width, Height);
        glGenFramebuffers(1, &Target.MsFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, Target.MsFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, Target.MsColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, Target.MsDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            UE_LOG(LogRender, Warning, "Multisampled HDR framebuffer of %dx%d is incomplete; edges are smoothed after the tone map instead.",
                   Width, Height);
            glDeleteFramebuffers(1, &Target.MsFramebuffer);
            glDeleteRenderbuffers(1, &Target.MsColor);
            glDeleteRenderbuffers(1, &Target.MsDepth);
            Target.MsFramebuffer = Target.MsColor = Target.MsDepth = 0;
        }
    }
    HdrTargets.push_back(Target);
    return HdrTargets.back();
}

const FRenderMaterial& FGLSceneRenderer::MaterialFor(const FRenderPrimitive& Primitive, size_t Slot)
{
    if (Slot < Primitive.Materials.size() && Primitive.Materials[Slot])
    {
        return *Primitive.Materials[Slot];
    }
    if (!Primitive.Materials.empty() && Primitive.Materials[0])
    {
        return *Primitive.Materials[0];
    }
    return *FRenderMaterial::Default();
}

FRenderVec3 FGLSceneRenderer::ShadowSunDirection(const FRenderVec3& Direction, float StepDeg)
{
    const FRenderVec3 Dir = Direction.Normalized();
    if (!(StepDeg > 0.0f))
    {
        return Dir;
    }
    // Height and bearing each held to a whole step; shading still takes the sun as it is, and
    // a half step (a quarter of a degree) moves a 10 m pine's shadow tip by a few centimetres.
    const float Step = StepDeg * UE_PI / 180.0f;
    const float Height = std::round(std::asin(std::clamp(Dir.Z, -1.0f, 1.0f)) / Step) * Step;
    const float Bearing = std::round(std::atan2(Dir.Y, Dir.X) / Step) * Step;
    return FRenderVec3{std::cos(Height) * std::cos(Bearing), std::cos(Height) * std::sin(Bearing), std::sin(Height)};
}

void FGLSceneRenderer::RenderShadowMap(const FRenderScene& Scene, const TArray<FDrawItem>& Casters, int32 Cascade, float SliceCm,
                                       float ReadSplitCm, FRenderMatrix& OutShadowMatrix, FRenderFrameStats& Stats)
{
    // An orthographic box along the sun around the light-space bounds of the view from the
    // camera out to SliceCm. Its size moves in whole steps and its corner in whole shadow
    // texels, so the shadows do not crawl or shimmer as the camera moves and turns.
    const FRenderCamera& Camera = Scene.Camera;
    const FRenderVec3 Dir = ShadowSunDirection(Scene.Sun.Direction, ShadowSunStepDeg);
    const FRenderVec3 Up = std::fabs(Dir.Z) > 0.95f ? FRenderVec3{1, 0, 0} : FRenderVec3{0, 0, 1};
    const FRenderMatrix View = FRenderMatrix::LookAlong({0, 0, 0}, Dir, Up);
    const FRenderVec3 Forward = Camera.Forward.Normalized();
    FRenderVec3 Right = Forward.Cross(Camera.Up).Normalized();
    if (Right.Length() < 0.5f)
    {
        Right = {0, 1, 0};
    }
    const FRenderVec3 CamUp = Right.Cross(Forward).Normalized();
    const float TanX = std::tan(std::clamp(Camera.HorizontalFovDeg, 5.0f, 170.0f) * 0.5f * UE_PI / 180.0f);
    const float TanY = TanX / std::max(ViewAspect, 0.1f);
    float Lo[3] = {1e30f, 1e30f, 1e30f}, Hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const float D : {std::max(Camera.NearCm, 0.1f), SliceCm})
    {
        for (const float SX : {-1.0f, 1.0f})
        {
            for (const float SY : {-1.0f, 1.0f})
            {
                const FRenderVec3 Corner = Camera.Location + Forward * D + Right * (SX * TanX * D) + CamUp * (SY * TanY * D);
                const FRenderVec3 L = View.TransformPoint(Corner);
                const float C[3] = {L.X, L.Y, L.Z};
                for (int32 K = 0; K < 3; ++K)
                {
                    Lo[K] = std::min(Lo[K], C[K]);
                    Hi[K] = std::max(Hi[K], C[K]);
                }
            }
        }
    }
    const float Step = 256.0f;
    if (bShadowAroundCamera)
    {
        // The box holds everything within the slice of the camera, whichever way it looks, and
        // stays put while the camera wanders less than AroundCameraSlackCm from where the box was
        // last centred: a walk or a turn keeps the map, which is drawn again only every few
        // metres.
        const FRenderVec3 Eye = View.TransformPoint(Camera.Location);
        FRenderVec3& Anchor = ShadowAnchor[Cascade];
        const bool bKeep = bShadowAnchorValid[Cascade] && ShadowAnchorSlice[Cascade] == SliceCm && ShadowAnchorDir[Cascade].Dot(Dir) > 0.999999f &&
                           std::fabs(Eye.X - Anchor.X) <= AroundCameraSlackCm && std::fabs(Eye.Y - Anchor.Y) <= AroundCameraSlackCm &&
                           std::fabs(Eye.Z - Anchor.Z) <= AroundCameraSlackCm;
        if (!bKeep)
        {
            Anchor = Eye;
            ShadowAnchorSlice[Cascade] = SliceCm;
            ShadowAnchorDir[Cascade] = Dir;
            bShadowAnchorValid[Cascade] = true;
        }
        const float Half = SliceCm + AroundCameraSlackCm;
        Lo[0] = Anchor.X - Half, Lo[1] = Anchor.Y - Half, Lo[2] = Anchor.Z - Half;
        Hi[0] = Anchor.X + Half, Hi[1] = Anchor.Y + Half, Hi[2] = Anchor.Z + Half;
    }
    const float Size = std::ceil(std::max(Hi[0] - Lo[0], Hi[1] - Lo[1]) / Step) * Step + Step;
    const float Texel = Size / float(ShadowSize);
    const float CX = std::floor((Lo[0] + Hi[0]) * 0.5f / Texel) * Texel, CY = std::floor((Lo[1] + Hi[1]) * 0.5f / Texel) * Texel;
    // Depth: everything from well towards the sun (casters outside the view) to just past the slice.
    const float Reach = std::max(Scene.Sun.ShadowExtentCm, 100.0f) * 4.0f;
    const float ZHi = std::ceil((Hi[2] + Reach) / 100.0f) * 100.0f, ZLo = std::floor((Lo[2] - 200.0f) / 100.0f) * 100.0f;
    const FRenderMatrix Projection = FRenderMatrix::Orthographic(CX - Size * 0.5f, CX + Size * 0.5f, CY - Size * 0.5f, CY + Size * 0.5f, -ZHi, -ZLo);
    const FRenderMatrix LightViewProjection = Projection * View;
    ShadowTexelCm[Cascade] = Texel;
    FFrustumPlane Planes[6];
    ExtractPlanes(LightViewProjection, Planes);
    // Only casters whose shadow can land in view are drawn. Every pixel in view reads the map
    // within a few texels of where it lies along the light (the normal offset, four filtered
    // taps), and the near cascade is read only nearer than its slice.
    FShadowReach Sweep;
    std::copy(std::begin(ViewPlanes), std::end(ViewPlanes), Sweep.Planes);
    const float ReadFromCm = Cascade == 0 ? 0.0f : ReadSplitCm, ReadBeforeCm = Cascade == 0 ? ReadSplitCm : 1e30f;
    Sweep.NumPlanes = 6;
    if (ReadBeforeCm < 1e29f)
    {
        // Nearer than ReadBeforeCm from the camera is no further along the view than that.
        Sweep.Planes[Sweep.NumPlanes++] = {-Forward.X, -Forward.Y, -Forward.Z, Forward.Dot(Camera.Location) + ReadBeforeCm};
    }
    if (ReadFromCm > 0.0f)
    {
        // At ReadFromCm from the camera a point in view lies at least this far along the view
        // (the picture's corners are the farthest off its axis).
        const float Along = ReadFromCm / std::sqrt(1.0f + TanX * TanX + TanY * TanY);
        Sweep.Planes[Sweep.NumPlanes++] = {Forward.X, Forward.Y, Forward.Z, -Forward.Dot(Camera.Location) - Along};
    }
    Sweep.Dir = Dir;
    Sweep.Length = ZHi - ZLo;
    Sweep.Margin = Texel * 6.0f;
    // Every caster in the box is drawn, so that turning the view needs no new map; but the
    // view's first frame, which a start waits for, draws only the casters whose shadow lands in
    // view, and the next frame draws the map whole.
    const bool bFirstOwnFrame = ActiveShadowView == 0 && ViewFrames == 1;
    if (bShadowAroundCamera && !bFirstOwnFrame)
    {
        Sweep.NumPlanes = 0;
    }

    // The map is drawn again only when something it shows changed: a still camera over still
    // ground (menus, previews, a paused site) reuses the last one.
    uint64 Hash = 1469598103934665603ull;
    auto Mix = [&Hash](const void* Data, size_t Size) { Hash = HashBytes(Data, Size, Hash); };
    Mix(LightViewProjection.M, sizeof(LightViewProjection.M));
    const uint64 LightViewHash = Hash;
    // Each caster is still (kept in the layer), still but not yet in the layer (a new or newly
    // settled piece, drawn over it until the layer is drawn again anyway) or moving.
    TArray<const FDrawItem*> InLayer, Over, Moving;
    TArray<const FDrawItem*> InLayerInstanced, OverInstanced, MovingInstanced;
    TArray<FStillCaster> StillShown;
    uint64 MovingHash = 1469598103934665603ull;
    FCasterOccurrences Occurrences;
    FCasterTracks& Tracks = CasterTracks[Cascade];
    const FCasterShown& Layer = StillLayerShown[Cascade];
    size_t LayerKept = 0;
    const float TexelsPerCm = float(ShadowSize) / Size;
    auto Sort = [&](const FDrawItem& Item, const FCasterKey& Base, uint64 Shown, uint64 Place, const FRenderVec3& Center, float Radius,
                    bool bInstanced) {
        FCasterKey Key;
        const bool bMoving = IsMovingCaster(Tracks, Occurrences, Base, Shown, Place, Key);
        (bMoving ? MovingHash : Hash) = HashWords(&Shown, sizeof(Shown), bMoving ? MovingHash : Hash);
        if (bMoving)
        {
            (bInstanced ? MovingInstanced : Moving).push_back(&Item);
            return;
        }
        const auto Kept = Layer.find(Key);
        const bool bInLayer = bStillLayerValid[Cascade] && Kept != Layer.end() && Kept->second.Shown == Shown;
        // The light's projection is orthographic: the bounding sphere covers a circle of its
        // radius in the map, widened by two texels for the rasterising's rounding.
        FStillCaster& Still = StillShown.emplace_back(FStillCaster{Key, {Shown, {}}, &Item, Center, Radius, bInLayer});
        const FRenderVec3 Mid = LightViewProjection.TransformPoint(Center);
        const float MidX = (Mid.X * 0.5f + 0.5f) * float(ShadowSize), MidY = (Mid.Y * 0.5f + 0.5f) * float(ShadowSize);
        const float Reach = Radius * TexelsPerCm + 2.0f;
        auto Texel = [this](float At) { return int32(std::clamp(At, 0.0f, float(ShadowSize))); };
        Still.Look.Texels[0] = Texel(std::floor(MidX - Reach));
        Still.Look.Texels[1] = Texel(std::floor(MidY - Reach));
        Still.Look.Texels[2] = Texel(std::ceil(MidX + Reach));
        Still.Look.Texels[3] = Texel(std::ceil(MidY + Reach));
        LayerKept += bInLayer ? 1 : 0;
        (bInLayer ? (bInstanced ? InLayerInstanced : InLayer) : (bInstanced ? OverInstanced : Over)).push_back(&Item);
    };
    for (const FDrawItem& Item : Casters)
    {
        FRenderVec3 Center;
        float Radius = 0;
        if (Item.Instanced)
        {
            Center = Item.Instanced->CasterCenter;
            Radius = Item.Instanced->CasterRadius;
        }
        else
        {
            WorldSphere(Item.Primitive->LocalToWorld, Item.Mesh->BoundsMin, Item.Mesh->BoundsMax, Center, Radius);
        }
        if (!SphereVisible(Planes, Center, Radius) || !Sweep.Reaches(Center, Radius))
        {
            continue;
        }
        if (Item.Instanced)
        {
            // A group's copies spread over the whole site (stones, finds): each is kept only
            // when its own shadow can land in view, as a single caster is.
            FInstanceGroup& Group = *Item.Instanced;
            TArray<FRenderInstance>& Kept = Group.CascadeCasters[Cascade];
            Kept.clear();
            for (const FRenderInstance& Copy : Group.Casters)
            {
                if (SphereVisible(Planes, Copy.Center, Copy.Radius) && Sweep.Reaches(Copy.Center, Copy.Radius))
                {
                    Kept.push_back(Copy);
                }
            }
            if (Kept.empty())
            {
                continue;
            }
            // The copies themselves are what moves: their stream's hash stands for them all. A
            // group is known by its own key (mesh, looks and fade), which no other group shares.
            const uint64 Revision = Item.Mesh->Revision;
            const uint64 Shown = HashWords(Kept.data(), Kept.size() * sizeof(FRenderInstance), HashWords(&Revision, sizeof(Revision), Group.CasterHash));
            Sort(Item, FCasterKey{0, Group.Key, 0, true}, Shown, Shown, Center, Radius, true);
            continue;
        }
        // What a caster shows the map: its mesh, the mesh's revision and its place. One that
        // changed lately (a walking worker, a swinging lamp) is drawn over a copy of the rest
        // each frame, so the still majority is not drawn again for it. It is known by the
        // component it came from and its mesh, so a piece culled or spawned elsewhere in the
        // list does not make the others look changed.
        const uint64 Id = Item.Mesh->Id, Revision = Item.Mesh->Revision;
        const uint64 Place = HashWords(Item.Primitive->LocalToWorld.M, sizeof(Item.Primitive->LocalToWorld.M), Id);
        Sort(Item, FCasterKey{Item.Primitive->SourceId, Id, 0, false}, HashWords(&Revision, sizeof(Revision), Place), Place, Center, Radius, false);
    }
    if (FrameCounter % 600 == 0)
    {
        for (auto It = Tracks.begin(); It != Tracks.end();)
        {
            It = FrameCounter - It->second.SeenFrame > 600 ? Tracks.erase(It) : std::next(It);
        }
    }
    // From clip space [-1, 1] to shadow-map texture space [0, 1].
    const FRenderMatrix Bias = FRenderMatrix::Translation({0.5f, 0.5f, 0.5f}) * FRenderMatrix::Scale({0.5f, 0.5f, 0.5f});
    OutShadowMatrix = Bias * LightViewProjection;
    const size_t NumStill = InLayer.size() + InLayerInstanced.size() + Over.size() + OverInstanced.size();
    Stats.ShadowCasters += int32(NumStill + Moving.size() + MovingInstanced.size());
    const uint64 Shown = HashWords(&MovingHash, sizeof(MovingHash), Hash);
    if (bShadowMapValid[Cascade] && Shown == ShadowMapHash[Cascade])
    {
        return;
    }
    ShadowMapHash[Cascade] = Shown;
    ++Stats.ShadowMapsDrawn;
    bShadowMapValid[Cascade] = true;
    // The layer is drawn again when the light's box moved, when a piece it holds moved, changed
    // or is gone, or when too many still pieces wait outside it. Under the same box with
    // something moving, only the texels those pieces and the waiting ones cover are, when few.
    const size_t Waiting = Over.size() + OverInstanced.size();
    const bool bSameBox = bStillLayerValid[Cascade] && StillLayerView[Cascade] == LightViewHash;
    bool bLayerStale = !bSameBox || LayerKept != Layer.size() || Waiting > MaxCastersOverLayer ||
                       CasterTriangles(Over, OverInstanced, Cascade) > MaxTrianglesOverLayer;
    if (bLayerStale && bSameBox && !(Moving.empty() && MovingInstanced.empty()))
    {
        bLayerStale = !PatchStillShadowLayer(Cascade, StillShown, LightViewProjection, Sweep, Camera.Location, Over, OverInstanced, Stats);
    }
    auto Join = [](TArray<const FDrawItem*>& Into, const TArray<const FDrawItem*>& From) { Into.insert(Into.end(), From.begin(), From.end()); };
    if ((Moving.empty() && MovingInstanced.empty() && bLayerStale) || !EnsureStillShadowLayer(Cascade))
    {
        // Nothing moves: the map is drawn whole, and a layer is made once something does.
        bStillLayerValid[Cascade] = false;
        StillLayerShown[Cascade].clear();
        Join(InLayer, Over);
        Join(InLayer, Moving);
        Join(InLayerInstanced, OverInstanced);
        Join(InLayerInstanced, MovingInstanced);
        DrawShadowCasters(ShadowFramebuffer[Cascade], InLayer, InLayerInstanced, Cascade, LightViewProjection, Planes, Sweep, Camera.Location, Stats);
        return;
    }
    if (bLayerStale)
    {
        Join(InLayer, Over);
        Join(InLayerInstanced, OverInstanced);
        Over.clear();
        OverInstanced.clear();
        DrawShadowCasters(StillShadowFramebuffer[Cascade], InLayer, InLayerInstanced, Cascade, LightViewProjection, Planes, Sweep, Camera.Location,
                          Stats);
        FCasterShown& Drawn = StillLayerShown[Cascade];
        Drawn.clear();
        for (const FStillCaster& Still : StillShown)
        {
            Drawn[Still.Key] = Still.Look;
        }
        StillLayerView[Cascade] = LightViewHash;
        bStillLayerValid[Cascade] = true;
    }
    else
    {
        ++Stats.ShadowLayersReused;
    }
    Join(Over, Moving);
    Join(OverInstanced, MovingInstanced);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, StillShadowFramebuffer[Cascade]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, ShadowFramebuffer[Cascade]);
    glBlitFramebuffer(0, 0, ShadowSize, ShadowSize, 0, 0, ShadowSize, ShadowSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    DrawShadowCasters(ShadowFramebuffer[Cascade], Over, OverInstanced, Cascade, LightViewProjection, Planes, Sweep, Camera.Location, Stats, false);
}

int64 FGLSceneRenderer::CasterTriangles(const TArray<const FDrawItem*>& Items, const TArray<const FDrawItem*>& Instanced, int32 Cascade)
{
    auto MeshTriangles = [](const FGpuMesh& Mesh) {
        int64 Triangles = 0;
        for (const FGpuSection& Section : Mesh.Sections)
        {
            Triangles += Section.NumIndices / 3;
        }
        return Triangles;
    };
    int64 Triangles = 0;
    for (const FDrawItem* Item : Items)
    {
        Triangles += MeshTriangles(Item->Batch ? Item->Batch->Gpu : *Item->Mesh);
    }
    for (const FDrawItem* Item : Instanced)
    {
        Triangles += MeshTriangles(*Item->Mesh) * int64(Item->Instanced->CascadeCasters[Cascade].size());
    }
    return Triangles;
}

bool FGLSceneRenderer::PatchStillShadowLayer(int32 Cascade, const TArray<FStillCaster>& Still, const FRenderMatrix& LightViewProjection,
                                             const FShadowReach& Sweep, const FRenderVec3& Eye, TArray<const FDrawItem*>& Over,
                                             TArray<const FDrawItem*>& OverInstanced, FRenderFrameStats& Stats)
{
    FCasterShown& Held = StillLayerShown[Cascade];
    TMap<FCasterKey, const FStillCaster*, FCasterKeyHash> StillByKey;
    for (const FStillCaster& Caster : Still)
    {
        StillByKey[Caster.Key] = &Caster;
    }
    // The texels to draw again: where each held caster that changed or left cast its shadow,
    // and where each one the layer does not hold as it is (changed, new or settled) casts it now.
    int32 Dirty[4] = {ShadowSize, ShadowSize, 0, 0};
    auto Grow = [&Dirty](const int32 Texels[4]) {
        Dirty[0] = std::min(Dirty[0], Texels[0]), Dirty[1] = std::min(Dirty[1], Texels[1]);
        Dirty[2] = std::max(Dirty[2], Texels[2]), Dirty[3] = std::max(Dirty[3], Texels[3]);
    };
    for (const auto& [Key, Look] : Held)
    {
        const auto Now = StillByKey.find(Key);
        if (Now == StillByKey.end() || Now->second->Look.Shown != Look.Shown)
        {
            Grow(Look.Texels);
        }
    }
    for (const FStillCaster& Caster : Still)
    {
        if (!Caster.bInLayer)
        {
            Grow(Caster.Look.Texels);
        }
    }
    const int64 Wide = std::max(Dirty[2] - Dirty[0], 0), High = std::max(Dirty[3] - Dirty[1], 0);
    if (Wide * High * MaxPatchedLayerShareInv > int64(ShadowSize) * ShadowSize)
    {
        return false;
    }
    // The light's box narrowed to those texels picks the casters (and copies) that reach them.
    const float ToNdc = 2.0f / float(ShadowSize);
    const float X0 = float(Dirty[0]) * ToNdc - 1.0f, X1 = float(Dirty[2]) * ToNdc - 1.0f;
    const float Y0 = float(Dirty[1]) * ToNdc - 1.0f, Y1 = float(Dirty[3]) * ToNdc - 1.0f;
    FFrustumPlane Planes[6];
    if (Wide > 0 && High > 0)
    {
        const FRenderMatrix Narrow = FRenderMatrix::Scale({2.0f / (X1 - X0), 2.0f / (Y1 - Y0), 1.0f}) *
                                     FRenderMatrix::Translation({-(X0 + X1) * 0.5f, -(Y0 + Y1) * 0.5f, 0.0f}) * LightViewProjection;
        ExtractPlanes(Narrow, Planes);
    }
    TArray<const FDrawItem*> Items, Instanced;
    TArray<TPair<FInstanceGroup*, TArray<FRenderInstance>>> AllCopies;
    for (const FStillCaster& Caster : Still)
    {
        if (Wide == 0 || High == 0 || !SphereVisible(Planes, Caster.Center, Caster.Radius))
        {
            continue;
        }
        if (!Caster.Item->Instanced)
        {
            Items.push_back(Caster.Item);
            continue;
        }
        // Only the group's copies that reach the texels are drawn; the rest are put back after.
        FInstanceGroup& Group = *Caster.Item->Instanced;
        TArray<FRenderInstance>& Copies = Group.CascadeCasters[Cascade];
        TArray<FRenderInstance> Reaching;
        for (const FRenderInstance& Copy : Copies)
        {
            if (SphereVisible(Planes, Copy.Center, Copy.Radius))
            {
                Reaching.push_back(Copy);
            }
        }
        if (!Reaching.empty())
        {
            AllCopies.push_back({&Group, std::move(Copies)});
            Copies = std::move(Reaching);
            Instanced.push_back(Caster.Item);
        }
    }
    if (Wide > 0 && High > 0)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(Dirty[0], Dirty[1], int32(Wide), int32(High));
        DrawShadowCasters(StillShadowFramebuffer[Cascade], Items, Instanced, Cascade, LightViewProjection, Planes, Sweep, Eye, Stats);
        glDisable(GL_SCISSOR_TEST);
    }
    for (auto& [Group, Copies] : AllCopies)
    {
        Group->CascadeCasters[Cascade] = std::move(Copies);
    }
    // The layer now holds every still caster as it is, as one drawn whole would.
    Held.clear();
    for (const FStillCaster& Caster : Still)
    {
        Held[Caster.Key] = Caster.Look;
    }
    Over.clear();
    OverInstanced.clear();
    ++Stats.ShadowLayersPatched;
    return true;
}

bool FGLSceneRenderer::IsMovingCaster(FCasterTracks& Tracks, FCasterOccurrences& Occurrences, const FCasterKey& Base, uint64 Shown,
                                     uint64 Place, FCasterKey& OutKey) const
{
    // Several casters may share a mesh and a source: each is told apart by its place among
    // them this frame.
    OutKey = Base;
    OutKey.Occurrence = Occurrences[Base]++;
    FCasterTrack& Track = Tracks[OutKey];
    auto Within = [this](uint64 Frame, uint64 Frames) { return Frame != 0 && FrameCounter - Frame < Frames; };
    if (Track.SeenFrame != 0 && Track.Place != Place)
    {
        Track.ChangedFrame = FrameCounter;
    }
    else if (Track.SeenFrame != 0 && Track.Shown != Shown)
    {
        // Changed where it stands: only one that keeps changing (a rope paid out, ground dug
        // bite after bite) is drawn over the layer; a single change is drawn into it.
        Track.KeptReshapingFrame = Within(Track.ReshapedFrame, MovingCasterFrames) ? FrameCounter : Track.KeptReshapingFrame;
        Track.ReshapedFrame = FrameCounter;
    }
    Track.Shown = Shown;
    Track.Place = Place;
    Track.SeenFrame = FrameCounter;
    return Within(Track.ChangedFrame, Base.bGroup ? MovingCasterFrames : StopStartCasterFrames) ||
           Within(Track.KeptReshapingFrame, MovingCasterFrames);
}

bool FGLSceneRenderer::MakeDepthTarget(int32 Size, bool bShadowCompare, GLuint& OutDepth, GLuint& OutFramebuffer)
{
    glGenTextures(1, &OutDepth);
    glBindTexture(GL_TEXTURE_2D, OutDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, Size, Size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    if (bShadowCompare)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    else
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glGenFramebuffers(1, &OutFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, OutFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, OutDepth, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool bOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return bOk;
}

bool FGLSceneRenderer::EnsureStillShadowLayer(int32 Cascade)
{
    if (StillShadowFramebuffer[Cascade] && StillShadowSize[Cascade] == ShadowSize)
    {
        return true;
    }
    if (StillShadowFramebuffer[Cascade])
    {
        glDeleteFramebuffers(1, &StillShadowFramebuffer[Cascade]);
        glDeleteTextures(1, &StillShadowDepth[Cascade]);
        StillShadowFramebuffer[Cascade] = StillShadowDepth[Cascade] = 0;
    }
    bStillLayerValid[Cascade] = false;
    if (!MakeDepthTarget(ShadowSize, false, StillShadowDepth[Cascade], StillShadowFramebuffer[Cascade]))
    {
        UE_LOG(LogRender, Warning, "The still shadow layer of %d texels could not be made; moving casters redraw the whole map.", ShadowSize);
        glDeleteFramebuffers(1, &StillShadowFramebuffer[Cascade]);
        glDeleteTextures(1, &StillShadowDepth[Cascade]);
        StillShadowFramebuffer[Cascade] = StillShadowDepth[Cascade] = 0;
        return false;
    }
    StillShadowSize[Cascade] = ShadowSize;
    return true;
}

void FGLSceneRenderer::DrawShadowCasters(GLuint Framebuffer, const TArray<const FDrawItem*>& Items, const TArray<const FDrawItem*>& Instanced,
                                         int32 Cascade, const FRenderMatrix& LightViewProjection, const FFrustumPlane* Planes,
                                         const FShadowReach& Sweep, const FRenderVec3& Eye, FRenderFrameStats& Stats, bool bClear)
{
    glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
    glViewport(0, 0, ShadowSize, ShadowSize);
    if (bClear)
    {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    ShadowProgram.Use();
    ShadowProgram.Set("uLightViewProjection", LightViewProjection);
    // A closed mesh's faces turned from the sun lie behind its lit ones in the map: leaving
    // them out keeps the same depths at half the rasterising.
    auto CullFor = [](const FDrawItem& Item) { CullHiddenFaces(Item, *FRenderMaterial::Default()); };
    for (const FDrawItem* Item : Items)
    {
        CullFor(*Item);
        ShadowProgram.Set("uModel", Item->Primitive->LocalToWorld);
        const int32 Before = Stats.ShadowTriangles;
        if (Item->Batch)
        {
            Stats.ShadowTriangles += DrawBatchRuns(*Item->Batch, Planes, &Sweep);
            ++Stats.ShadowDrawCalls;
        }
        for (size_t Section = 0; !Item->Batch && Section < Item->Mesh->Sections.size(); ++Section)
        {
            const FGpuSection& S = Item->Mesh->Sections[Section];
            if (S.Vao && S.bVisible && S.NumIndices > 0 && !S.Clusters.empty())
            {
                Stats.ShadowTriangles += DrawRuns(S, S.Clusters, &Item->Primitive->LocalToWorld, Planes, Eye, 1e30f, &Sweep);
                ++Stats.ShadowDrawCalls;
            }
            else if (S.Vao && S.bVisible && S.NumIndices > 0)
            {
                glBindVertexArray(S.Vao);
                glDrawElements(GL_TRIANGLES, S.NumIndices, GL_UNSIGNED_INT, S.FirstIndex());
                Stats.ShadowTriangles += S.NumIndices / 3;
                ++Stats.ShadowDrawCalls;
            }
        }
        HandOverAfter(Stats.ShadowTriangles - Before, Stats);
    }
    if (!Instanced.empty())
    {
        for (FGLProgram* Program : {&InstancedShadowProgram, &BentShadowProgram})
        {
            Program->Use();
            Program->Set("uLightViewProjection", LightViewProjection);
        }
        const FGLProgram* Current = &BentShadowProgram;
        for (const FDrawItem* Item : Instanced)
        {
            FInstanceGroup* Group = Item->Instanced;
            FGLProgram& Program = Group->bBent ? BentShadowProgram : InstancedShadowProgram;
            if (Current != &Program)
            {
                Program.Use();
                Current = &Program;
            }
            const TArray<FRenderInstance>& Kept = Group->CascadeCasters[Cascade];
            const int32 Copies = int32(Kept.size());
            GLuint& Buffer = Group->CascadeBuffer[Cascade];
            if (!Buffer)
            {
                glGenBuffers(1, &Buffer);
            }
            glBindBuffer(GL_ARRAY_BUFFER, Buffer);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(Kept.size() * sizeof(FRenderInstance)), Kept.data(), GL_STREAM_DRAW);
            CullFor(*Item);
            for (size_t SectionIndex = 0; SectionIndex < Item->Mesh->Sections.size(); ++SectionIndex)
            {
                const FGpuSection& S = Item->Mesh->Sections[SectionIndex];
                if (!S.Vao || !S.bVisible || S.NumIndices == 0)
                {
                    continue;
                }
                BindInstanceStream(S, Buffer);
                glDrawElementsInstanced(GL_TRIANGLES, S.NumIndices, GL_UNSIGNED_INT, S.FirstIndex(), Copies);
                Stats.ShadowTriangles += S.NumIndices / 3 * Copies;
                ++Stats.ShadowDrawCalls;
                HandOverAfter(S.NumIndices / 3 * Copies, Stats);
            }
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

bool FGLSceneRenderer::TakesFade(const FDrawItem& Item, const FRenderMaterial& Material) const
{
    // Translucent surfaces blend and never take the screen-door fade; nor does a piece wholly
    // nearer than where its fade starts, which then keeps every pixel anyway: the program
    // without the fade's discard lets the rasteriser drop hidden pixels before shading them (a
    // near meadow is many blades deep).
    const FRenderDistanceFade& Fade = Item.Primitive->Fade;
    return Fade.IsSet() && Material.Shader != EMaterialShader::Translucent && !(Item.FarthestCm < ViewDistanceShare * Fade.StartCm);
}

const FRenderMaterial* FGLSceneRenderer::BeginSection(const FRenderScene& Scene, const FDrawItem& Item, size_t SectionIndex, bool bTranslucent,
                                                      int32& MayCullClosed)
{
    const FGpuSection& S = Item.Mesh->Sections[SectionIndex];
    if (!S.Vao || !S.bVisible || S.NumIndices == 0)
    {
        return nullptr;
    }
    const FRenderMaterial& M = MaterialFor(*Item.Primitive, SectionIndex);
    if ((M.Shader == EMaterialShader::Translucent) != bTranslucent)
    {
        return nullptr;
    }
    // One-sided materials (closed ground) and closed meshes (a pine, a stone) lose their back
    // faces before shading: half the work, and no back face can win a depth tie along a crest.
    // So do a single opaque piece's sections found closed, seen from outside, whatever the
    // material: its faces turned away lie behind its faces turned to the camera.
    bool bFoundClosedSeenFromOutside = false;
    if (S.bFoundClosed && M.bTwoSided && !bTranslucent && !Item.Batch && !Item.Instanced)
    {
        if (MayCullClosed < 0)
        {
            MayCullClosed = MayCullClosedFaces(*Item.Mesh, Item.Primitive->LocalToWorld, Scene.Camera) ? 1 : 0;
        }
        bFoundClosedSeenFromOutside = MayCullClosed == 1;
    }
    CullHiddenFaces(Item, M, bFoundClosedSeenFromOutside);
    return &M;
}

int32 FGLSceneRenderer::DrawSection(const FRenderScene& Scene, const FDrawItem& Item, const FGpuSection& S, FRenderFrameStats& Stats)
{
    if (Item.Instanced)
    {
        const int32 Copies = int32(Item.Instanced->View.size());
        BindInstanceStream(S, Item.Instanced->ViewBuffer);
        glDrawElementsInstanced(GL_TRIANGLES, S.NumIndices, GL_UNSIGNED_INT, S.FirstIndex(), Copies);
        Stats.InstancesDrawn += Copies;
        return S.NumIndices / 3 * Copies;
    }
    if (Item.Batch)
    {
        return DrawBatchRuns(*Item.Batch, ShownPlanes, nullptr, &ViewRooms);
    }
    if (!S.Clusters.empty())
    {
        return DrawRuns(S, S.Clusters, &Item.Primitive->LocalToWorld, ShownPlanes, Scene.Camera.Location, FogCullDistanceCm, nullptr, &ViewRooms);
    }
    glBindVertexArray(S.Vao);
    glDrawElements(GL_TRIANGLES, S.NumIndices, GL_UNSIGNED_INT, S.FirstIndex());
    return S.NumIndices / 3;
}

bool FGLSceneRenderer::LaysDepth(const FDrawItem& Item)
{
    if (Item.Batch || Item.Instanced)
    {
        return false;
    }
    // Up close to a large piece (a wall of the room the camera stands in, the roof over it) its
    // distance says little of what it hides: the draws go nearest middle first, and the roof's
    // middle is nearer than the wall that hides the roof's far side. Such a piece spans a wide
    // angle of the view.
    FRenderVec3 Center;
    float Radius = 0;
    WorldSphere(Item.Primitive->LocalToWorld, Item.Mesh->BoundsMin, Item.Mesh->BoundsMax, Center, Radius);
    return Radius * Radius * 4.0f >= Item.DistanceSq;
}

void FGLSceneRenderer::LayDepth(const FRenderScene& Scene, const TArray<FDrawItem>& Items, FRenderFrameStats& Stats)
{
    bool bAny = false;
    for (const FDrawItem& Item : Items)
    {
        if (!LaysDepth(Item))
        {
            continue;
        }
        // A piece with a section that thins out keeps its depth to itself: the fade leaves holes.
        int32 MayCullClosed = -1;
        bool bFades = false;
        for (size_t SectionIndex = 0; SectionIndex < Item.Mesh->Sections.size() && !bFades; ++SectionIndex)
        {
            bFades = TakesFade(Item, MaterialFor(*Item.Primitive, SectionIndex));
        }
        if (bFades)
        {
            continue;
        }
        if (!bAny)
        {
            bAny = true;
            // Laid a few steps of depth behind where the piece lies: the shaded draws then
            // pass or fail exactly as they would without it (the first drawn of two at the
            // same depth still wins, the piece's own pixels still pass), and only what lies
            // farther than the piece by more than those steps is left unshaded.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(0.0f, LaidDepthSteps);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            DepthProgram.Use();
            DepthProgram.Set("uViewProjection", ViewProjection);
        }
        DepthProgram.Set("uModel", Item.Primitive->LocalToWorld);
        ++Stats.DepthLaidPieces;
        for (size_t SectionIndex = 0; SectionIndex < Item.Mesh->Sections.size(); ++SectionIndex)
        {
            if (BeginSection(Scene, Item, SectionIndex, false, MayCullClosed))
            {
                FRenderFrameStats Uncounted;
                HandOverAfter(DrawSection(Scene, Item, Item.Mesh->Sections[SectionIndex], Uncounted), Stats);
            }
        }
    }
    if (bAny)
    {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glPolygonOffset(0.0f, 0.0f);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

void FGLSceneRenderer::DrawItems(const FRenderScene& Scene, const TArray<FDrawItem>& Items, bool bTranslucent, FRenderFrameStats& Stats)
{
    // The program in use, and the item each program last took its placement from.
    const FGLProgram* Current = nullptr;
    const FDrawItem* PlacedFor[NumScenePrograms * 3] = {};
    for (const FDrawItem& Item : Items)
    {
        const FRenderPrimitive& P = *Item.Primitive;
        bool bDrew = false;
        // Asked once a piece, on its first closed section.
        int32 MayCullClosed = -1;
        for (size_t SectionIndex = 0; SectionIndex < Item.Mesh->Sections.size(); ++SectionIndex)
        {
            const FGpuSection& S = Item.Mesh->Sections[SectionIndex];
            const FRenderMaterial* Material = BeginSection(Scene, Item, SectionIndex, bTranslucent, MayCullClosed);
            if (!Material)
            {
                continue;
            }
            const FRenderMaterial& M = *Material;
            const float Fade = ViewDistanceShare * P.Fade.StartCm, FadeEnd = ViewDistanceShare * P.Fade.EndCm;
            const bool bFade = TakesFade(Item, M);
            const int32 Index = SceneProgramBase + std::clamp(int32(M.Shader), 0, NumMaterialShaders - 1) + (bFade ? NumMaterialShaders : 0);
            // 0: not instanced; 1: straight copies; 2: some bent.
            const int32 CopyKind = !Item.Instanced ? 0 : Item.Instanced->bBent ? 2 : 1;
            if (CopyKind > 0 && !bInstancedProgramBuilt[CopyKind - 1][Index])
            {
                continue;
            }
            const int32 Kind = Index + CopyKind * NumScenePrograms;
            FGLProgram& SceneProgram = CopyKind > 0 ? InstancedPrograms[CopyKind - 1][Index] : ScenePrograms[Index];
            if (Current != &SceneProgram)
            {
                SceneProgram.Use();
                Current = &SceneProgram;
            }
            if (PlacedFor[Kind] != &Item)
            {
                PlacedFor[Kind] = &Item;
                SceneProgram.Set("uModel", P.LocalToWorld);
                SceneProgram.Set("uNormalModel", P.LocalToWorld.Inverse().Transposed());
                SceneProgram.Set4("uCustom0", P.CustomData[0], P.CustomData[1], P.CustomData[2], P.CustomData[3]);
                SceneProgram.Set4("uCustom1", P.CustomData[4], P.CustomData[5], P.CustomData[6], P.CustomData[7]);
                SceneProgram.Set("uBatched", Item.Batch ? 1 : 0);
                // Only the lights whose reach touches the piece's bounds are looped over for its
                // pixels, in the frame's order: the others would add nothing to any of them.
                FRenderVec3 Center;
                float Radius = 0;
                WorldSphere(Item.Batch ? FRenderMatrix{} : P.LocalToWorld, Item.Mesh->BoundsMin, Item.Mesh->BoundsMax, Center, Radius);
                // A light reaching the sphere round a long thin piece (a wall) may still miss
                // its box: a light's share is nothing at and beyond its radius.
                FRenderVec3 BoxMin, BoxMax;
                WorldBox(Item.Batch ? FRenderMatrix{} : P.LocalToWorld, Item.Mesh->BoundsMin, Item.Mesh->BoundsMax, BoxMin, BoxMax);
                if (Item.Instanced)
                {
                    Center = Item.Instanced->ViewCenter;
                    Radius = Item.Instanced->ViewRadius;
                    BoxMin = Center - FRenderVec3{Radius, Radius, Radius};
                    BoxMax = Center + FRenderVec3{Radius, Radius, Radius};
                }
                // They are handed over packed, in the frame's order, so each pixel reads its
                // lights straight rather than through a table of indices.
                float Reaching[4][FRenderScene::MaxLocalLights * 4] = {};
                int32 NumReaching = 0;
                for (int32 L = 0; L < int32(FrameLightReach.size()); ++L)
                {
                    const FRenderVec3& LightAt = FrameLightReach[size_t(L)].first;
                    const float LightRadius = FrameLightReach[size_t(L)].second, Reach = LightRadius + Radius;
                    if ((LightAt - Center).Dot(LightAt - Center) < Reach * Reach && BoxGapSq(LightAt, BoxMin, BoxMax) < LightRadius * LightRadius)
                    {
                        for (int32 Array = 0; Array < 4; ++Array)
                        {
                            std::copy_n(&FrameLights[Array][L * 4], 4, &Reaching[Array][NumReaching * 4]);
                        }
                        ++NumReaching;
                    }
                }
                SceneProgram.Set("uNumLights", NumReaching);
                Stats.DrawLights += NumReaching;
                if (NumReaching > 0)
                {
                    SceneProgram.Set4Array("uLightPosRadius", NumReaching, Reaching[0]);
                    SceneProgram.Set4Array("uLightColorType", NumReaching, Reaching[1]);
                    SceneProgram.Set4Array("uLightDirCosOuter", NumReaching, Reaching[2]);
                    SceneProgram.Set4Array("uLightCosInner", NumReaching, Reaching[3]);
                }
                if (bFade)
                {
                    SceneProgram.Set2("uFade", Fade, FadeEnd);
                }
            }
            SceneProgram.Set("uColor", M.GetVector("Color", {1, 1, 1, 1}));
            const FRenderColor E = M.GetVector("Emissive", {0, 0, 0, 1});
            SceneProgram.Set("uEmissive", FRenderVec3{E.R, E.G, E.B});
            SceneProgram.Set("uEmissiveScale", M.GetScalar("EmissiveScale", 1.0f));
            SceneProgram.Set("uOpacity", M.GetScalar("Opacity", 1.0f));
            SceneProgram.Set("uRoughness", M.GetScalar("Roughness", 0.7f));
            const TSharedPtr<FRenderTexture> Base = M.GetTexture("BaseTexture");
            const GLuint Tex = Textures.Get(Base);
            SceneProgram.Set("uHasBaseTexture", Tex ? 1 : 0);
            // A material with a pan tiling slides its base texture along U at "Speed" cm/s, one
            // repeat every "PanTilingCm": a running belt's ribs travel with it.
            const float PanTiling = M.GetScalar("PanTilingCm", 0.0f);
            const double Pan = PanTiling > 0.0f ? std::fmod(double(M.GetScalar("Speed", 0.0f)) * Scene.WorldSeconds / PanTiling, 1.0) : 0.0;
            SceneProgram.Set2("uUVPan", float(-Pan), 0.0f);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, Tex);
            // A material's texture tiles across its surface (the belt's ribs repeat along it and
            // pan); the texture itself keeps the clamped edges the canvas's atlases need.
            glBindSampler(0, Tex ? MaterialSamplers[Base->IsLinearFilter() ? 1 : 0] : 0);
            const int32 Triangles = DrawSection(Scene, Item, S, Stats);
            Stats.DrawCalls++;
            Stats.TrianglesDrawn += Triangles;
            HandOverAfter(Triangles, Stats);
            bDrew = true;
        }
        Stats.PrimitivesDrawn += bDrew ? 1 : 0;
    }
    glBindSampler(0, 0);
    glCullFace(GL_BACK);
    (void)Scene;
}

void FGLSceneRenderer::HandOverAfter(int32 Triangles, FRenderFrameStats& Stats)
{
    if (HandOverTriangles <= 0)
    {
        return;
    }
    TrianglesSinceHandOver += Triangles;
    if (TrianglesSinceHandOver < (bHandedOverThisFrame ? HandOverTriangles : FirstHandOverTriangles(HandOverTriangles)))
    {
        return;
    }
    // A rasteriser still busy with the last part is not handed another: where other work holds
    // the cores the parts would only queue up, and every part ends with all of its threads
    // waiting for the slowest. This part then grows until that one is done.
    if (HandOverFence)
    {
        if (glClientWaitSync(HandOverFence, 0, 0) == GL_TIMEOUT_EXPIRED)
        {
            return;
        }
        glDeleteSync(HandOverFence);
    }
    glFlush();
    HandOverFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    TrianglesSinceHandOver = 0;
    bHandedOverThisFrame = true;
    ++Stats.HandOvers;
}

void FGLSceneRenderer::UseShadowView(int32 View)
{
    if (View == ActiveShadowView)
    {
        return;
    }
    ActiveShadowView = View;
    FShadowViewState& O = OtherShadowView;
    std::swap(O.Framebuffer, ShadowFramebuffer);
    std::swap(O.Depth, ShadowDepth);
    std::swap(O.Size, ShadowSize);
    std::swap(O.bValid, bShadowMapValid);
    std::swap(O.Hash, ShadowMapHash);
    std::swap(O.Tracks, CasterTracks);
    std::swap(O.StillFramebuffer, StillShadowFramebuffer);
    std::swap(O.StillDepth, StillShadowDepth);
    std::swap(O.StillSize, StillShadowSize);
    std::swap(O.bStillValid, bStillLayerValid);
    std::swap(O.StillView, StillLayerView);
    std::swap(O.StillShown, StillLayerShown);
    std::swap(O.Anchor, ShadowAnchor);
    std::swap(O.AnchorDir, ShadowAnchorDir);
    std::swap(O.AnchorSlice, ShadowAnchorSlice);
    std::swap(O.bAnchorValid, bShadowAnchorValid);
    std::swap(O.CasterEye, CasterEye);
    std::swap(O.bCasterEyeValid, bCasterEyeValid);
}

void FGLSceneRenderer::FreeDrawnObjects()
{
    for (auto& [Id, Mesh] : Meshes)
    {
        FreeMesh(Mesh);
    }
    Meshes.clear();
    for (auto& [Key, Batch] : Batches)
    {
        FreeBatch(Batch);
    }
    Batches.clear();
    for (auto& [Key, Group] : InstanceGroups)
    {
        glDeleteBuffers(1, &Group.ViewBuffer);
        glDeleteBuffers(2, Group.CascadeBuffer);
    }
    InstanceGroups.clear();
    BatchPrimitives.clear();
    InstancePrimitives.clear();
    for (FHdrTarget& Target : HdrTargets)
    {
        FreeTarget(Target);
    }
    HdrTargets.clear();
}

void FGLSceneRenderer::ResetOtherShadowView()
{
    FShadowViewState& O = OtherShadowView;
    for (int32 C = 0; C < NumCascades; ++C)
    {
        if (O.Framebuffer[C])
        {
            glDeleteFramebuffers(1, &O.Framebuffer[C]);
            glDeleteTextures(1, &O.Depth[C]);
        }
        if (O.StillFramebuffer[C])
        {
            glDeleteFramebuffers(1, &O.StillFramebuffer[C]);
            glDeleteTextures(1, &O.StillDepth[C]);
        }
    }
    O = FShadowViewState{};
}

// --- Warming the rasteriser ---

void FGLSceneRenderer::WarmUp(const TArray<FRenderScene>& Pictures, GLuint TargetFramebuffer, int32 Width, int32 Height,
                              const TFunction<bool()>& ShouldStop)
{
    if (FrameCounter != 0)
    {
        return;
    }
    // The pictures are drawn as the previews are, with the second view's shadow maps: the
    // frame's own maps keep the state a new renderer's have, and the second view's are thrown
    // away afterwards (a preview makes them again when it first draws).
    for (const FRenderScene& Picture : Pictures)
    {
        if (ShouldStop())
        {
            break;
        }
        FRenderFrameStats Stats;
        Render(Picture, TargetFramebuffer, Width, Height, Stats, false, 1);
    }
    glFinish();
    UseShadowView(0);
    ResetOtherShadowView();
    FreeDrawnObjects();
    for (int32 C = 0; C < NumCascades; ++C)
    {
        ShadowMatrix[C] = FRenderMatrix{};
        ShadowTexelCm[C] = 0.0f;
    }
    FrameCounter = 0;
    MeshCollect = FCollectPacer(MeshCollectFrames);
    GroupCollect = FCollectPacer(GroupCollectFrames);
    ToneFrame = 0;
    Adaptation = FAutoExposure{};
    AdaptedAtSeconds = -1.0;
    ViewFrames = 0;
    for (GLsync* Fence : {&MeterRead.Fence, &HandOverFence})
    {
        if (*Fence)
        {
            glDeleteSync(*Fence);
            *Fence = nullptr;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FGLSceneRenderer::Render(const FRenderScene& Scene, GLuint TargetFramebuffer, int32 Width, int32 Height, FRenderFrameStats& Stats,
                              bool bFlipY, int32 ShadowView)
{
    ++FrameCounter;
    TrianglesSinceHandOver = 0;
    bHandedOverThisFrame = false;
    ViewFrames += ShadowView == 0 ? 1 : 0;
    UseShadowView(ShadowView == 0 ? 0 : 1);
    const double GatherStart = FPlatformTime::Seconds();
    const FRenderQuality Quality = FRenderQuality::ForLevel(Scene.Quality);
    int32 Shading = ShadingFor(Quality);
    if (FString Error; !EnsureShadingPrograms(Shading, Error))
    {
        UE_LOG(LogRender, Error, "Scene shading %d did not build (%s); drawing with the start level's.", Shading, Error.c_str());
        Shading = ShadingFor(FRenderQuality::ForLevel(StartLevel));
    }
    SceneProgramBase = Shading * ProgramsPerShading;
    ViewDistanceShare = Quality.ViewDistanceShare;
    ShadowSunStepDeg = Quality.ShadowSunStepDeg;
    bShadowAroundCamera = Quality.bShadowAroundCamera;
    InstanceLodShare = Quality.InstanceLodShare;
    GroundLodShare = Quality.GroundLodShare;
    GroundFarLodShare = Quality.GroundFarLodShare;
    bCoarseScenery = Quality.bCoarseScenery;
    bCoarsestScenery = Quality.bCoarsestScenery;
    if (!EnsureShadowMaps(Quality.ShadowMapSize))
    {
        UE_LOG(LogRender, Error, "Shadow maps of %d texels could not be made.", Quality.ShadowMapSize);
    }
    // Below full scale the scene is lit at fewer pixels and the tone pass scales it up; the
    // quality level's share comes on top of the player's resolution scale.
    const float Player = std::isfinite(Scene.ScreenPercentage) ? std::clamp(Scene.ScreenPercentage, 10.0f, 100.0f) : 100.0f;
    const float Scale = std::clamp(Player * Quality.ScenePercentage * 0.01f, 10.0f, 100.0f) * 0.01f;
    const int32 SceneWidth = Scale < 1.0f ? std::max(1, int32(std::lround(float(Width) * Scale))) : Width;
    const int32 SceneHeight = Scale < 1.0f ? std::max(1, int32(std::lround(float(Height) * Scale))) : Height;
    const bool bScaled = SceneWidth != Width || SceneHeight != Height;
    const FHdrTarget Hdr = TargetFor(SceneWidth, SceneHeight);
    if (MeshCollect.IsDue(Meshes.size()))
    {
        for (auto It = Meshes.begin(); It != Meshes.end();)
        {
            if (It->second.Source.expired())
            {
                FreeMesh(It->second);
                It = Meshes.erase(It);
            }
            else
            {
                ++It;
            }
        }
        MeshCollect.Swept(Meshes.size());
    }

    const FRenderCamera& Camera = Scene.Camera;
    // Around the camera the shadow box stays put while the camera wanders a few metres, and so
    // does the eye its casters are picked from: a slow camera (the title's, a walk) keeps its
    // copies and stand-ins in the map, which is drawn again only when one really moved.
    bCasterEyeHeld = bShadowAroundCamera;
    if (!bCasterEyeHeld || !bCasterEyeValid || (Camera.Location - CasterEye).Length() > AroundCameraSlackCm)
    {
        CasterEye = Camera.Location;
        bCasterEyeValid = true;
    }
    // A sphere of radius r at distance d is 2 r / d x SceneWidth / (2 tan(fov / 2)) pixels wide.
    SmallRadiusPerCm = Quality.MinScreenPixels > 0.0f ? Quality.MinScreenPixels *
                                                            std::tan(std::clamp(Camera.HorizontalFovDeg, 5.0f, 170.0f) * 0.5f * UE_PI / 180.0f) /
                                                            float(std::max(SceneWidth, 1))
                                                      : 0.0f;
    const float Aspect = float(Width) / float(std::max(Height, 1));
    ViewAspect = Aspect;
    const FRenderMatrix View = FRenderMatrix::LookAlong(Camera.Location, Camera.Forward, Camera.Up);
    const FRenderMatrix Projection =
        FRenderMatrix::PerspectiveHorizontal(std::clamp(Camera.HorizontalFovDeg, 5.0f, 170.0f), Aspect, std::max(Camera.NearCm, 0.1f),
                                             std::max(Camera.FarCm, Camera.NearCm + 1.0f));
    ViewProjection = Projection * View;
    // Between a letterbox's bars only the band shows: what lies wholly above or below it is left
    // out of the view (the shadows still take the whole view, so they fall as they would).
    // Smoothed edges and a sharp upscale read a few scene pixels round each one, plain scaling
    // one.
    const FShownRows Shown(Scene, Height, SceneHeight, bFlipY, Quality.bSmoothEdges ? 6 : 2);
    FFrustumPlane Planes[6];
    ExtractPlanes(ViewProjection, Planes);
    std::copy(std::begin(Planes), std::end(Planes), std::begin(ViewPlanes));
    if (Shown.bBanded)
    {
        ExtractPlanes(ViewProjection, Planes, Shown.SceneLoNdc(SceneHeight), Shown.SceneHiNdc(SceneHeight));
    }
    std::copy(std::begin(Planes), std::end(Planes), std::begin(ShownPlanes));

    // Gather what is visible: frustum and distance culling per primitive. Fog that takes the
    // sky's colour and is complete beyond its end distance hides everything there exactly, so
    // nothing beyond it is drawn.
    const FRenderFog& Fog = Scene.Fog;
    const float FogCullDistance = Fog.FullyHiddenBeyondCm(Scene.bDrawSky);
    FogCullDistanceCm = FogCullDistance;
    TArray<FDrawItem> Opaque, Translucent, Casters, BatchItems, BatchesInView;
    TArray<const FRenderPrimitive*> BatchMembers, InstancedMembers;
    TArray<FRoomView> Rooms;
    for (const FRenderPrimitive& P : Scene.Primitives)
    {
        if (!P.Mesh || !P.bVisible || P.bHiddenInGame || P.Mesh->Sections.empty())
        {
            continue;
        }
        if (FRoomView Room; !P.Instances && StandsInRoom(P, Camera, Room))
        {
            Rooms.push_back(Room);
        }
        if (P.Instances)
        {
            InstancedMembers.push_back(&P);
            continue;
        }
        // Culled by distance before anything else is looked up: most of a site's small
        // meshes lie far off.
        FRenderVec3 Center, LocalMin, LocalMax;
        float Radius = 0;
        P.Mesh->GetRevisionBounds(LocalMin, LocalMax);
        WorldSphere(P.LocalToWorld, LocalMin, LocalMax, Center, Radius);
        const float DistSq = (Center - Camera.Location).Dot(Center - Camera.Location);
        const float Gap = std::sqrt(DistSq) - Radius;
        if ((P.MaxDrawDistanceCm > 0 && Gap > P.MaxDrawDistanceCm * ViewDistanceShare) ||
            (P.Fade.IsSet() && Gap >= P.Fade.EndCm * ViewDistanceShare) || Gap > FogCullDistance || Radius < SmallRadiusPerCm * (Gap + Radius))
        {
            Stats.PrimitivesCulled++;
            continue;
        }
        if (IsBatchable(P))
        {
            BatchMembers.push_back(&P);
            continue;
        }
        const bool bCoarsest =
            bCoarseScenery && bCoarsestScenery && P.CoarsestMesh && P.CoarsestMesh->Sections.size() == P.Mesh->Sections.size();
        const bool bCoarse = bCoarsest || (bCoarseScenery && P.CoarseMesh && P.CoarseMesh->Sections.size() == P.Mesh->Sections.size());
        const bool bLod = !bCoarse && P.LodMesh && !P.LodMesh->Sections.empty() && Gap > P.LodDistanceCm;
        // The distant stand-ins are for the cheaper levels only; the higher ones keep their picture.
        const bool bFarLod = bLod && InstanceLodShare > 0.0f && P.FarLodMesh && !P.FarLodMesh->Sections.empty() && Gap > P.FarLodDistanceCm;
        FGpuMesh* Gpu = Upload(bCoarsest ? P.CoarsestMesh : bCoarse ? P.CoarseMesh : bFarLod ? P.FarLodMesh : bLod ? P.LodMesh : P.Mesh);
        Stats.LodPrimitives += bCoarse || bLod ? 1 : 0;
        if (P.bCastShadow && (!P.Fade.IsSet() || Gap <= P.Fade.MidpointCm() * ViewDistanceShare))
        {
            Casters.push_back({&P, Gpu, DistSq});
        }
        const float Farthest = Gap + 2.0f * Radius;
        if (!SphereVisible(Planes, Center, Radius))
        {
            Stats.PrimitivesCulled++;
            continue;
        }
        bool bHasOpaque = false, bHasTranslucent = false;
        for (size_t S = 0; S < P.Mesh->Sections.size(); ++S)
        {
            (MaterialFor(P, S).Shader == EMaterialShader::Translucent ? bHasTranslucent : bHasOpaque) = true;
        }
        if (bHasOpaque)
        {
            Opaque.push_back({&P, Gpu, DistSq, nullptr, Farthest});
        }
        if (bHasTranslucent)
        {
            Translucent.push_back({&P, Gpu, DistSq, nullptr, Farthest});
        }
    }
    GatherBatches(BatchMembers, Camera, BatchItems, Stats);
    GatherInstanced(InstancedMembers, Camera, Planes, Rooms, Opaque, Casters, Stats);
    FinishUploads(Stats);
    // The view's first frame has no occlusion answers yet: the ground cells wait until
    // everything else is drawn (a start inside the camp's hut sees little of them), those with
    // another cell in view above them until the others are, and each is drawn only if its box
    // then shows a pixel.
    const bool bNoAnswersYet = ShadowView == 0 && !bOwnViewDrawn;
    bOwnViewDrawn = bOwnViewDrawn || ShadowView == 0;
    TArray<FDrawItem> Unanswered, Uncovered, Covered;
    TArray<const FBatch*> DrawnBatches;
    for (const FDrawItem& Item : BatchItems)
    {
        FRenderVec3 Center;
        float Radius = 0;
        WorldSphere(Item.Primitive->LocalToWorld, Item.Mesh->BoundsMin, Item.Mesh->BoundsMax, Center, Radius);
        if (Item.Primitive->bCastShadow)
        {
            Casters.push_back(Item);
        }
        if (!SphereVisible(Planes, Center, Radius))
        {
            Stats.PrimitivesCulled++;
            continue;
        }
        BatchesInView.push_back(Item);
        FBatch& Batch = *Item.Batch;
        TakeAnswer(Batch, false);
        // A camera inside or at the edge of the box always draws it (its own faces would be
        // clipped away by the near plane).
        const FRenderVec3 Lo = Batch.Gpu.BoundsMin, Hi = Batch.Gpu.BoundsMax;
        const float Margin = std::max(Camera.NearCm, 0.1f) * 4.0f + 50.0f;
        const FRenderVec3 C = Camera.Location;
        const bool bCameraInside = C.X > Lo.X - Margin && C.X < Hi.X + Margin && C.Y > Lo.Y - Margin && C.Y < Hi.Y + Margin &&
                                   C.Z > Lo.Z - Margin && C.Z < Hi.Z + Margin;
        const bool bSameView = (C - Batch.AnswerEye).Length() < OcclusionViewMoveCm &&
                               Camera.Forward.Normalized().Dot(Batch.AnswerForward) > OcclusionViewTurnCos;
        if (Batch.bHidden && !bCameraInside && bSameView)
        {
            Stats.PrimitivesOccluded++;
            continue;
        }
        DrawnBatches.push_back(&Batch);
        (bNoAnswersYet && !bCameraInside && !bSameView ? Unanswered : Opaque).push_back(Item);
    }
    for (const FDrawItem& Item : Unanswered)
    {
        (HasBatchAbove(*Item.Batch, DrawnBatches) ? Covered : Uncovered).push_back(Item);
    }
    ViewRooms = Rooms;
    // Inside a room, what lies wholly outside its walls shows only through its openings.
    if (!Rooms.empty())
    {
        const auto Hidden = [&Rooms](const FDrawItem& Item) {
            FRenderVec3 Center = Item.Instanced ? Item.Instanced->ViewCenter : FRenderVec3{};
            float Radius = Item.Instanced ? Item.Instanced->ViewRadius : 0.0f;
            if (!Item.Instanced)
            {
                WorldSphere(Item.Batch ? FRenderMatrix{} : Item.Primitive->LocalToWorld, Item.Mesh->BoundsMin, Item.Mesh->BoundsMax, Center, Radius);
            }
            return std::any_of(Rooms.begin(), Rooms.end(), [&](const FRoomView& Room) { return HiddenByRoom(Room, Center, Radius); });
        };
        for (TArray<FDrawItem>* List : {&Opaque, &Translucent})
        {
            const size_t Before = List->size();
            List->erase(std::remove_if(List->begin(), List->end(), Hidden), List->end());
            Stats.PrimitivesOccluded += int32(Before - List->size());
        }
    }
    // Front to back for opaque (early depth rejection), back to front for translucent.
    std::sort(Opaque.begin(), Opaque.end(), [](const FDrawItem& A, const FDrawItem& B) { return A.DistanceSq < B.DistanceSq; });
    std::sort(Translucent.begin(), Translucent.end(), [](const FDrawItem& A, const FDrawItem& B) { return A.DistanceSq > B.DistanceSq; });

    bShadowsThisFrame = Scene.bSunEnabled && Scene.Sun.bCastShadows && !Casters.empty();
    const float ShadowDistance = std::max(Scene.Sun.ShadowExtentCm, 100.0f) * 1.5f * Quality.ShadowDistanceShare;
    // With one cascade the wide one serves every distance (the shaders never read the near one).
    const float CascadeSplit = Quality.ShadowCascades >= 2 ? std::min(1500.0f, ShadowDistance * 0.3f) : 0.0f;
    if (PassTimer.bEnabled)
    {
        Stats.GatherCpuMs = float((FPlatformTime::Seconds() - GatherStart) * 1000.0);
    }
    FStartTimes::Note("scene sorted and culled", GatherStart, FPlatformTime::Seconds());
    PassTimer.Begin();
    if (bShadowsThisFrame)
    {
        FScopedStartSpan Span("shadow maps");
        if (Quality.ShadowCascades >= 2)
        {
            RenderShadowMap(Scene, Casters, 0, CascadeSplit, CascadeSplit, ShadowMatrix[0], Stats);
        }
        RenderShadowMap(Scene, Casters, 1, ShadowDistance, CascadeSplit, ShadowMatrix[1], Stats);
    }
    PassTimer.End(Stats.ShadowGpuMs, Stats.ShadowProcessMs);
    PassTimer.Begin();

    glBindFramebuffer(GL_FRAMEBUFFER, Hdr.MsFramebuffer ? Hdr.MsFramebuffer : Hdr.Framebuffer);
    glViewport(0, 0, SceneWidth, SceneHeight);
    if (Shown.bBanded)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, Shown.SceneLo, SceneWidth, Shown.SceneHi - Shown.SceneLo);
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Front faces are wound as the ground mesher winds them: clockwise seen from outside in the
    // world's left-handed frame (X forward, Y right, Z up), which is counter-clockwise on screen.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    // The nearest local lights to the camera, up to the shader's limit.
    TArray<const FRenderLocalLight*> Lights;
    for (const FRenderLocalLight& L : Scene.LocalLights)
    {
        if (L.RadiusCm > 0 && L.Intensity > 0)
        {
            Lights.push_back(&L);
        }
    }
    auto DistanceTo = [&Camera](const FRenderLocalLight* L) { return (L->Position - Camera.Location).Length() - L->RadiusCm; };
    std::stable_sort(Lights.begin(), Lights.end(), [&](const FRenderLocalLight* A, const FRenderLocalLight* B) { return DistanceTo(A) < DistanceTo(B); });
    const int32 NumLights = std::min<int32>(int32(Lights.size()), std::min(FRenderScene::MaxLocalLights, Quality.MaxLocalLights));
    FrameLightReach.clear();
    for (int32 I = 0; I < NumLights; ++I)
    {
        const FRenderLocalLight& L = *Lights[size_t(I)];
        const FRenderVec3 D = L.Direction.Normalized();
        const bool bSpot = L.Type == ELocalLightType::Spot;
        const float Outer = LightUnits::ClampOuterConeDeg(L.OuterConeDeg), Inner = std::clamp(L.InnerConeDeg, 0.0f, Outer);
        const float Rad = UE_PI / 180.0f;
        // The colour carries the scene light the light throws on a surface 1 m away, facing it;
        // the shader divides by the square of the distance in metres.
        const float AtOneMetre = LightUnits::SceneLightAtOneMetre(L.Intensity, L.Units, bSpot, L.OuterConeDeg);
        // A point light's beam has no direction, an outer cosine of -1 and a scale of 1: the
        // shader's cone is then exactly 1 all round.
        const float Values[4][4] = {{L.Position.X, L.Position.Y, L.Position.Z, L.RadiusCm},
                                    {L.Color.R * AtOneMetre, L.Color.G * AtOneMetre, L.Color.B * AtOneMetre, bSpot ? 1.0f : 0.0f},
                                    {bSpot ? D.X : 0.0f, bSpot ? D.Y : 0.0f, bSpot ? D.Z : 0.0f, bSpot ? std::cos(Outer * Rad) : -1.0f},
                                    {std::cos(Inner * Rad), 1.0f / (L.RadiusCm * L.RadiusCm),
                                     bSpot ? 1.0f / std::max(std::cos(Inner * Rad) - std::cos(Outer * Rad), 0.0001f) : 1.0f, 0}};
        for (int32 Array = 0; Array < 4; ++Array)
        {
            std::copy_n(Values[Array], 4, &FrameLights[Array][I * 4]);
        }
        FrameLightReach.push_back({L.Position, L.RadiusCm});
    }
    Stats.LocalLightsUsed = NumLights;
    Stats.MeshesHeld = int32(Meshes.size());
    Stats.InstanceGroupsHeld = int32(InstanceGroups.size());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, ShadowDepth[0]);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, ShadowDepth[1]);
    for (const GLuint Unit : {1u, 2u})
    {
        glBindSampler(Unit, Quality.bNearestShadowTexel ? NearestShadowSampler : 0);
    }
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, DetailTexture);
    glBindSampler(3, SceneProgramBase > 0 ? CheapDetailSampler : 0);

    // Every kind's program gets the frame's camera, light, shadows and fog.
    // The post volumes blended once for the frame: the sky-light scale here, the grade below.
    const FPostProcessSettings Post = PostProcess::Blend(Scene.PostVolumes);
    for (int32 Each = 0; Each < ProgramsPerShading * 3; ++Each)
    {
        // The frame's programs, then their instanced twins that are built (straight, then bent).
        const int32 Index = SceneProgramBase + Each % ProgramsPerShading;
        const int32 CopyKind = Each / ProgramsPerShading;
        if (CopyKind > 0 && !bInstancedProgramBuilt[CopyKind - 1][Index])
        {
            continue;
        }
        FGLProgram& Program = CopyKind > 0 ? InstancedPrograms[CopyKind - 1][Index] : ScenePrograms[Index];
        Program.Use();
        Program.Set("uViewProjection", ViewProjection);
        Program.Set("uShadowMatrix0", ShadowMatrix[0]);
        Program.Set("uShadowMatrix1", ShadowMatrix[1]);
        Program.Set2("uShadowNormalOffset", ShadowTexelCm[0] * 1.5f, ShadowTexelCm[1] * 1.5f);
        Program.Set("uCascadeSplit", CascadeSplit);
        Program.Set("uCameraPos", Camera.Location);
        Program.Set("uSunEnabled", Scene.bSunEnabled ? 1 : 0);
        Program.Set("uToSun", (Scene.Sun.Direction * -1.0f).Normalized());
        Program.Set("uSunColor", ToVec(Scene.Sun.Color, Scene.Sun.Intensity));
        Program.Set("uShadows", bShadowsThisFrame ? 1 : 0);
        Program.Set("uShadowTexel", 1.0f / float(ShadowSize));
        Program.Set("uSkyZenith", ToVec(Scene.Sky.ZenithColor));
        Program.Set("uSkyHorizon", ToVec(Scene.Sky.HorizonColor));
        Program.Set("uSkyGround", ToVec(Scene.Sky.GroundColor));
        SetSkyUniforms(Program, Scene);
        Program.Set("uAmbient", Scene.Sky.AmbientIntensity * std::max(Post.IndirectLightingIntensity, 0.0f));
        Program.Set("uBaseTexture", 0);
        Program.Set("uShadowMap0", 1);
        Program.Set("uShadowMap1", 2);
        Program.Set("uDetail", 3);

        Program.Set("uFogEnabled", Scene.Fog.bEnabled ? 1 : 0);
        Program.Set("uFogColor", ToVec(Scene.Fog.Color));
        Program.Set4("uFogParams", Scene.Fog.Density, Scene.Fog.HeightFalloff, Scene.Fog.FogHeightCm, Scene.Fog.StartDistanceCm);
        Program.Set("uFogMaxOpacity", std::clamp(Scene.Fog.MaxOpacity, 0.0f, 1.0f));
        Program.Set("uFogMatchSky", Scene.Fog.bMatchSky && Scene.bDrawSky ? 1 : 0);
        Program.Set("uFogEnd", Scene.Fog.EndDistanceCm);
    }

    {
        FScopedStartSpan Span("opaque drawn");
        LayDepth(Scene, Opaque, Stats);
        DrawItems(Scene, Opaque, false, Stats);
        for (TArray<FDrawItem>* Later : {&Uncovered, &Covered})
        {
            if (!Later->empty())
            {
                std::sort(Later->begin(), Later->end(), [](const FDrawItem& A, const FDrawItem& B) { return A.DistanceSq < B.DistanceSq; });
                DrawItems(Scene, KeepShowing(*Later, Camera, Stats), false, Stats);
            }
        }
    }
    glDisable(GL_CULL_FACE);
    // Ground batches hidden behind what was drawn (cells under the surface seen from above)
    // are left out next frame; each is asked again every frame, drawn or not.
    QueryBatchVisibility(BatchesInView, Camera);
    PassTimer.End(Stats.OpaqueGpuMs, Stats.OpaqueProcessMs);
    PassTimer.Begin();

    // The sky after the opaque ground, at the far plane, so only pixels nothing covers pay for it.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    SkyProgram.Use();
    SkyProgram.Set("uInverseViewProjection", ViewProjection.Inverse());
    SetSkyUniforms(SkyProgram, Scene);
    SkyProgram.Set("uClear", ToVec(Scene.ClearColor));
    SkyProgram.Set("uDrawSky", Scene.bDrawSky ? 1 : 0);
    glBindVertexArray(EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    if (!Translucent.empty())
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawItems(Scene, Translucent, true, Stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    for (const GLuint Unit : {1u, 2u, 3u})
    {
        glBindSampler(Unit, 0);
    }
    PassTimer.End(Stats.SkyTranslucentGpuMs, Stats.SkyTranslucentProcessMs);
    PassTimer.Begin();

    if (Hdr.MsFramebuffer)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Hdr.MsFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Hdr.Framebuffer);
        glBlitFramebuffer(0, 0, SceneWidth, SceneHeight, 0, 0, SceneWidth, SceneHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // At the cheaper levels a scaled scene is mapped at its own size and then stretched to the
    // frame by a filtered copy: the tone pass's grade and curve run for a quarter of the pixels.
    const bool bToneAtSceneSize = bScaled && !Quality.bSmoothEdges && Hdr.LdrFramebuffer;
    const GLuint ToneFramebuffer = bToneAtSceneSize ? Hdr.LdrFramebuffer : TargetFramebuffer;
    const int32 ToneWidth = bToneAtSceneSize ? SceneWidth : Width, ToneHeight = bToneAtSceneSize ? SceneHeight : Height;
    glBindFramebuffer(GL_FRAMEBUFFER, ToneFramebuffer);
    glViewport(0, 0, ToneWidth, ToneHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    // The tone pass maps the shown rows alone: at the scene's size those lit, at the target's
    // those that show.
    const auto ScissorShown = [&Shown, &ToneWidth, &Width](bool bSceneRows) {
        if (Shown.bBanded)
        {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, bSceneRows ? Shown.SceneLo : Shown.TargetLo, bSceneRows ? ToneWidth : Width,
                      bSceneRows ? Shown.SceneHi - Shown.SceneLo : Shown.TargetHi - Shown.TargetLo);
        }
    };
    // The eye's adaptation: metered from this frame only where the settings let it move. A
    // picture with no volumes at all (an item's preview) leaves the eye as the view had it.
    float EV100 = FAutoExposure::TargetEV100(1.0f, Post);
    float Exposure = FAutoExposure::ExposureScale(EV100, Post);
    if (FAutoExposure::NeedsMetering(Post))
    {
        float Bright = 0.0f;
        const double Now = Scene.WorldSeconds;
        const float Step = AdaptedAtSeconds >= 0.0 ? float(Now - AdaptedAtSeconds) : 0.0f;
        // The frame's own view follows the meter a frame late, as the eye lags anyway; a first
        // frame, a cut (time not running on) and a preview take their own picture's reading.
        const bool bLate = ShadowView == 0 && std::isfinite(Step) && Step > 0.0f;
        // The eye meters what shows (the bars' rows hold no scene).
        const float Mean = MeterFrame(Hdr, ShadowView == 0, bLate, Bright, Shown.ShareLo, Shown.ShareHi);
        Exposure = Adaptation.Advance(Mean, Post, Step, Bright);
        EV100 = Adaptation.CurrentEV100;
        AdaptedAtSeconds = Now;
        glBindFramebuffer(GL_FRAMEBUFFER, ToneFramebuffer);
        glViewport(0, 0, ToneWidth, ToneHeight);
    }
    else if (!Scene.PostVolumes.empty())
    {
        Adaptation.CurrentEV100 = EV100;
        AdaptedAtSeconds = Scene.WorldSeconds;
    }
    Stats.ExposureEV100 = EV100;
    const bool bSmooth = !Hdr.MsFramebuffer && Quality.bSmoothEdges;
    const int32 Upscale = bScaled && !bToneAtSceneSize ? (Scene.bSharpUpscale && Quality.bSmoothEdges ? 2 : 1) : 0;
    const bool bFilmTouches = Post.VignetteIntensity > 0.0f || Post.FilmGrainIntensity > 0.0f;
    FScopedStartSpan ToneSpan("tone mapped");
    const bool bGrade = !Post.IsNeutralGrade();
    FGLProgram* ToneProgram = ToneProgramFor(bSmooth, Upscale, bGrade, bFilmTouches, bGrade ? FToneGradeRanges(Post).PoweredRanges() : 0);
    if (!ToneProgram)
    {
        ToneProgram = ToneProgramFor(true, 2, true, true, 7);
    }
    ToneProgram->Use();
    ToneProgram->Set("uExposure", std::max(Scene.Exposure, 0.0f) * Exposure);
    SetToneGrade(*ToneProgram, Post, ++ToneFrame);
    ToneProgram->Set("uHdr", 0);
    ToneProgram->Set("uFlipY", bFlipY && !bToneAtSceneSize ? 1 : 0);
    ToneProgram->Set2("uTexel", 1.0f / float(SceneWidth), 1.0f / float(SceneHeight));
    ToneProgram->Set2("uSourceSize", float(SceneWidth), float(SceneHeight));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Hdr.Color);
    // Scaling up reads between the scene's pixels; at full size each frame pixel reads its own.
    const GLint Filter = bScaled && !bToneAtSceneSize ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Filter);
    ToneProgram->Set("uHdrTexels", 4);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, Hdr.Color);
    glBindSampler(4, TexelSampler);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(EmptyVao);
    ScissorShown(bToneAtSceneSize);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindSampler(4, 0);
    if (bToneAtSceneSize)
    {
        // Drawn with a program of our own rather than a filtered copy: the software rasteriser
        // builds a copy's code anew at every start (some 70 ms of the warm-up's first picture),
        // while its cache on disk keeps our programs' code. The picture is the same: each frame
        // pixel reads the scene picture at its own centre, filtered between its four pixels.
        glBindFramebuffer(GL_FRAMEBUFFER, TargetFramebuffer);
        glViewport(0, 0, Width, Height);
        ScissorShown(false);
        FGLProgram& StretchProgram = StretchPrograms[bFlipY ? 1 : 0];
        StretchProgram.Use();
        StretchProgram.Set("uPicture", 0);
        StretchProgram.Set2("uTargetSize", float(Width), float(Height));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Hdr.LdrColor);
        glBindSampler(0, StretchSampler);
        glBindVertexArray(EmptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glBindSampler(0, 0);
    }
    glDisable(GL_SCISSOR_TEST);
    PassTimer.End(Stats.PostGpuMs, Stats.PostProcessMs);
}

float FGLSceneRenderer::MeterFrame(const FHdrTarget& Hdr, bool bView, bool bLate, float& OutBright, float ShareLo, float ShareHi)
{
    if (!MeterFramebuffer)
    {
        glGenTextures(1, &MeterColor);
        glBindTexture(GL_TEXTURE_2D, MeterColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RG32F, MeterWidth, MeterHeight, 0, GL_RG, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &MeterFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, MeterFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, MeterColor, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, MeterFramebuffer);
    glViewport(0, 0, MeterWidth, MeterHeight);
    glDisable(GL_DEPTH_TEST);
    MeterProgram.Use();
    MeterProgram.Set("uHdr", 0);
    MeterProgram.Set2("uCell", 1.0f / float(MeterWidth), 1.0f / float(MeterHeight));
    MeterProgram.Set2("uRows", ShareLo, ShareHi);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Hdr.Color);
    glBindVertexArray(EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Each cell's mean luminance and the mean of its strongest channel, side by side.
    float Cells[MeterWidth * MeterHeight * 2] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The reading of the frame before, when there is one that is not older: its copy was made
    // a frame ago, so taking it rarely waits, where reading this frame's would wait for all of
    // its drawing so far.
    const bool bTakeLate = bLate && MeterRead.Fence && MeterRead.Frame + 1 == ViewFrames;
    if (bTakeLate)
    {
        glClientWaitSync(MeterRead.Fence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
        glBindBuffer(GL_PIXEL_PACK_BUFFER, MeterRead.Buffer);
        if (const void* Mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, sizeof(Cells), GL_MAP_READ_BIT))
        {
            std::memcpy(Cells, Mapped, sizeof(Cells));
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    else
    {
        glReadPixels(0, 0, MeterWidth, MeterHeight, GL_RG, GL_FLOAT, Cells);
    }
    if (MeterRead.Fence)
    {
        glDeleteSync(MeterRead.Fence);
        MeterRead.Fence = nullptr;
    }
    // The view's reading starts on its way back for its next frame.
    if (bView)
    {
        if (!MeterRead.Buffer)
        {
            glGenBuffers(1, &MeterRead.Buffer);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, MeterRead.Buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(sizeof(Cells)), nullptr, GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, MeterRead.Buffer);
        glReadPixels(0, 0, MeterWidth, MeterHeight, GL_RG, GL_FLOAT, nullptr);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        MeterRead.Fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        MeterRead.Frame = ViewFrames;
    }
    constexpr int32 NumCells = MeterWidth * MeterHeight;
    double Sum = 0.0;
    float Peaks[NumCells] = {};
    for (int32 I = 0; I < NumCells; ++I)
    {
        const float Luminance = Cells[2 * I], Peak = Cells[2 * I + 1];
        Sum += std::isfinite(Luminance) ? double(std::max(Luminance, 0.0f)) : 0.0;
        Peaks[I] = std::isfinite(Peak) ? std::max(Peak, 0.0f) : 0.0f;
    }
    // A bright twentieth of the frame: more than a lamp's hot spot or a glimpse of sky. It is
    // judged by its strongest channel, since the film curve bends each channel on its own: a
    // warm lamp's pool on orange rock has its red far above its luminance, and keyed by the
    // luminance the red would sit on the curve's shoulder, the wall's grain flattened there.
    float* const BrightEnd = Peaks + (NumCells - NumCells / 20);
    std::nth_element(Peaks, BrightEnd, Peaks + NumCells);
    OutBright = *BrightEnd;
    return float(Sum / double(NumCells));
}
