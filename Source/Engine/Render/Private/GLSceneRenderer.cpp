#include "Engine/Render/Private/GLSceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
// Interleaved vertex: position, normal, colour, four UV channels.
struct FGpuVertex
{
    float Position[3];
    float Normal[3];
    float Color[4];
    float UV[4][2];
};

const char* SceneVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV0;
layout(location = 4) in vec2 aUV1;
layout(location = 5) in vec2 aUV2;
layout(location = 6) in vec2 aUV3;
uniform mat4 uModel;
uniform mat4 uNormalModel;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV0;
out vec2 vUV1;
out vec2 vUV2;
out vec4 vShadowPos;
void main()
{
    vec4 World = uModel * vec4(aPosition, 1.0);
    vWorldPos = World.xyz;
    vNormal = mat3(uNormalModel) * aNormal;
    vColor = aColor;
    vUV0 = aUV0;
    vUV1 = aUV1;
    vUV2 = aUV2;
    vShadowPos = uShadowMatrix * World;
    gl_Position = uViewProjection * World;
}
)";

const char* SceneFragmentSource = R"(#version 330 core
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV0;
in vec2 vUV1;
in vec2 vUV2;
in vec4 vShadowPos;
uniform int uShader;            // 0 vertex colour, 1 terrain, 2 unlit, 3 translucent
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform float uEmissiveScale;
uniform float uOpacity;
uniform float uRoughness;
uniform vec4 uCustom0;
uniform vec4 uCustom1;
uniform sampler2D uBaseTexture;
uniform int uHasBaseTexture;
uniform int uSunEnabled;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec3 uSkyZenith;
uniform vec3 uSkyGround;
uniform float uAmbient;
uniform int uNumLights;
uniform vec4 uLightPosRadius[16];
uniform vec4 uLightColorType[16];
uniform vec4 uLightDirCosOuter[16];
uniform float uLightCosInner[16];
uniform vec3 uCameraPos;
uniform int uFogEnabled;
uniform vec3 uFogColor;
uniform vec4 uFogParams;         // density, height falloff, fog height, start distance
uniform float uFogMaxOpacity;
out vec4 oColor;

float SunShadow(vec3 N)
{
    if (uShadows == 0) return 1.0;
    vec3 P = vShadowPos.xyz / vShadowPos.w;
    if (P.x < 0.0 || P.x > 1.0 || P.y < 0.0 || P.y > 1.0 || P.z > 1.0) return 1.0;
    float Bias = 0.0015 * (1.0 + 2.0 * (1.0 - clamp(dot(N, uToSun), 0.0, 1.0)));
    float Sum = 0.0;
    for (int Y = -1; Y <= 1; ++Y)
        for (int X = -1; X <= 1; ++X)
            Sum += texture(uShadowMap, vec3(P.xy + vec2(X, Y) * uShadowTexel, P.z - Bias));
    return Sum / 9.0;
}

vec3 LocalLights(vec3 N, vec3 V, vec3 Albedo, float Shininess)
{
    vec3 Sum = vec3(0.0);
    for (int I = 0; I < uNumLights; ++I)
    {
        vec3 ToLight = uLightPosRadius[I].xyz - vWorldPos;
        float Dist = length(ToLight);
        float Radius = uLightPosRadius[I].w;
        if (Dist >= Radius) continue;
        vec3 L = ToLight / max(Dist, 0.001);
        float Window = clamp(1.0 - pow(Dist / Radius, 4.0), 0.0, 1.0);
        // Inverse square in metres, windowed to reach zero at the radius.
        float Falloff = Window * Window / (1.0 + (Dist * Dist) / 10000.0);
        if (uLightColorType[I].w > 0.5)
        {
            float CosAngle = dot(-L, uLightDirCosOuter[I].xyz);
            Falloff *= clamp((CosAngle - uLightDirCosOuter[I].w) / max(uLightCosInner[I] - uLightDirCosOuter[I].w, 0.0001), 0.0, 1.0);
        }
        float NdotL = max(dot(N, L), 0.0);
        vec3 H = normalize(L + V);
        float Spec = pow(max(dot(N, H), 0.0), Shininess) * 0.25;
        Sum += uLightColorType[I].rgb * Falloff * (Albedo * NdotL + vec3(Spec) * NdotL);
    }
    return Sum;
}

void main()
{
    vec4 Base = vColor * uColor;
    if (uHasBaseTexture != 0)
    {
        vec4 T = texture(uBaseTexture, vUV0);
        Base *= vec4(pow(T.rgb, vec3(2.2)), T.a);
    }
    if (uShader == 1 && uHasBaseTexture != 0)
    {
        // Voxel ground: the vertex colour holds the blend weights of the chunk's four look
        // materials, whose palette indices are custom data 0..3; the material's texture is the
        // palette, one texel per entry. Hollows (UV1.x below 0) darken, fresh cuts (UV1.y) show
        // darker damp earth, and wet bands (UV2.y) darker still.
        vec3 Ground = vec3(0.0);
        for (int I = 0; I < 4; ++I)
        {
            vec3 C = texelFetch(uBaseTexture, ivec2(clamp(int(uCustom0[I] + 0.5), 0, 255), 0), 0).rgb;
            Ground += vColor[I] * pow(C, vec3(2.2));
        }
        Ground /= max(vColor.r + vColor.g + vColor.b + vColor.a, 0.001);
        Ground *= uColor.rgb;
        Ground *= 1.0 + 0.2 * clamp(vUV1.x, -1.0, 1.0);
        Ground *= mix(1.0, 0.78, clamp(vUV1.y, 0.0, 1.0));
        Ground *= mix(1.0, 0.6, clamp(vUV2.y, 0.0, 1.0));
        Base = vec4(Ground, 1.0);
    }
    else if (uShader == 1)
    {
        // The look bytes of a chunk shift its ground a little so neighbouring chunks of the
        // same material read as distinct, and wetness (UV1.x) darkens it.
        vec3 Look = uCustom0.rgb / 255.0;
        Base.rgb *= mix(vec3(0.86), vec3(1.14), Look);
        Base.rgb *= 1.0 - 0.35 * clamp(vUV1.x, 0.0, 1.0);
    }
    vec3 Color;
    if (uShader == 2)
    {
        Color = Base.rgb * uEmissiveScale + uEmissive;
    }
    else
    {
        vec3 V = normalize(uCameraPos - vWorldPos);
        // Both faces are drawn whatever their winding, so the normal is turned to the viewer.
        vec3 N = normalize(vNormal);
        if (dot(N, V) < 0.0) N = -N;
        float Shininess = mix(64.0, 4.0, clamp(uRoughness, 0.0, 1.0));
        vec3 Ambient = mix(uSkyGround, uSkyZenith, N.z * 0.5 + 0.5) * uAmbient;
        Color = Base.rgb * Ambient;
        if (uSunEnabled != 0)
        {
            float NdotL = max(dot(N, uToSun), 0.0);
            vec3 H = normalize(uToSun + V);
            float Spec = pow(max(dot(N, H), 0.0), Shininess) * 0.2 * (1.0 - uRoughness);
            Color += (Base.rgb * NdotL + vec3(Spec) * NdotL) * uSunColor * SunShadow(N);
        }
        Color += LocalLights(N, V, Base.rgb, Shininess);
        Color += uEmissive * uEmissiveScale;
    }
    if (uFogEnabled != 0)
    {
        vec3 Ray = vWorldPos - uCameraPos;
        float Dist = max(length(Ray) - uFogParams.w, 0.0);
        float Falloff = max(uFogParams.y, 1e-7);
        float DZ = Ray.z;
        float Line = abs(DZ * Falloff) > 1e-4 ? (1.0 - exp(-DZ * Falloff)) / (DZ * Falloff) : 1.0;
        float Amount = uFogParams.x * exp(-Falloff * (uCameraPos.z - uFogParams.z)) * Line * Dist;
        float Fog = min(1.0 - exp(-Amount), uFogMaxOpacity);
        Color = mix(Color, uFogColor, Fog);
    }
    float Alpha = uShader == 3 ? Base.a * uOpacity : 1.0;
    oColor = vec4(Color, Alpha);
}
)";

const char* ShadowVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

const char* ShadowFragmentSource = R"(#version 330 core
void main() {}
)";

// One triangle covering the screen, made from the vertex index alone.
const char* FullscreenVertexSource = R"(#version 330 core
out vec2 vNdc;
void main()
{
    vec2 P = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = P;
    gl_Position = vec4(P, 1.0, 1.0);
}
)";

const char* SkyFragmentSource = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uClear;
uniform int uDrawSky;
out vec4 oColor;
void main()
{
    if (uDrawSky == 0) { oColor = vec4(uClear, 1.0); return; }
    vec4 Far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec4 Near = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec3 Dir = normalize(Far.xyz / Far.w - Near.xyz / Near.w);
    vec3 C = Dir.z >= 0.0 ? mix(uHorizon, uZenith, pow(Dir.z, 0.5)) : mix(uHorizon, uGround, pow(-Dir.z, 0.4));
    oColor = vec4(C, 1.0);
}
)";

const char* ToneFragmentSource = R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uHdr;
uniform float uExposure;
uniform int uFlipY;
out vec4 oColor;
vec3 Filmic(vec3 X)
{
    // A compact fit of the ACES film curve: soft shoulder, true black.
    return clamp((X * (2.51 * X + 0.03)) / (X * (2.43 * X + 0.59) + 0.14), 0.0, 1.0);
}
vec3 EncodeSrgb(vec3 C)
{
    return mix(C * 12.92, 1.055 * pow(C, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), C));
}
void main()
{
    vec2 UV = vNdc * 0.5 + 0.5;
    if (uFlipY != 0) UV.y = 1.0 - UV.y;
    vec3 Hdr = texture(uHdr, UV).rgb;
    oColor = vec4(EncodeSrgb(Filmic(Hdr * uExposure)), 1.0);
}
)";

struct FPlane
{
    float A, B, C, D;
};

// The six planes of a view-projection matrix, pointing inwards.
void ExtractPlanes(const FRenderMatrix& M, FPlane Out[6])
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
        const float Len = std::sqrt(Out[I].A * Out[I].A + Out[I].B * Out[I].B + Out[I].C * Out[I].C);
        if (Len > 0)
        {
            Out[I] = {Out[I].A / Len, Out[I].B / Len, Out[I].C / Len, Out[I].D / Len};
        }
    }
}

bool SphereVisible(const FPlane Planes[6], const FRenderVec3& Center, float Radius)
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

FRenderVec3 ToVec(const FRenderColor& C, float Scale = 1.0f)
{
    return {C.R * Scale, C.G * Scale, C.B * Scale};
}
} // namespace

FGLSceneRenderer::FGLSceneRenderer(FGLTextureCache& InTextures)
    : Textures(InTextures)
{
}

FGLSceneRenderer::~FGLSceneRenderer()
{
    for (auto& [Id, Mesh] : Meshes)
    {
        FreeMesh(Mesh);
    }
    for (FHdrTarget& Target : HdrTargets)
    {
        FreeTarget(Target);
    }
    if (ShadowFramebuffer)
    {
        glDeleteFramebuffers(1, &ShadowFramebuffer);
        glDeleteTextures(1, &ShadowDepth);
    }
    if (EmptyVao)
    {
        glDeleteVertexArrays(1, &EmptyVao);
    }
}

bool FGLSceneRenderer::Init(FString& OutError)
{
    FString Error;
    if (!SceneProgram.Build(SceneVertexSource, SceneFragmentSource, Error))
    {
        OutError = "scene shader: " + Error;
        return false;
    }
    if (!ShadowProgram.Build(ShadowVertexSource, ShadowFragmentSource, Error))
    {
        OutError = "shadow shader: " + Error;
        return false;
    }
    if (!SkyProgram.Build(FullscreenVertexSource, SkyFragmentSource, Error))
    {
        OutError = "sky shader: " + Error;
        return false;
    }
    if (!ToneProgram.Build(FullscreenVertexSource, ToneFragmentSource, Error))
    {
        OutError = "tone map shader: " + Error;
        return false;
    }
    glGenVertexArrays(1, &EmptyVao);

    glGenTextures(1, &ShadowDepth);
    glBindTexture(GL_TEXTURE_2D, ShadowDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, ShadowSize, ShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &ShadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, ShadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, ShadowDepth, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool bShadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!bShadowOk)
    {
        OutError = "shadow map framebuffer incomplete";
        return false;
    }
    return true;
}

void FGLSceneRenderer::FreeMesh(FGpuMesh& Mesh)
{
    for (FGpuSection& S : Mesh.Sections)
    {
        glDeleteVertexArrays(1, &S.Vao);
        glDeleteBuffers(1, &S.Vbo);
        glDeleteBuffers(1, &S.Ebo);
    }
    Mesh.Sections.clear();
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
    Gpu.Revision = Mesh->GetRevision();
    Mesh->GetLocalBounds(Gpu.BoundsMin, Gpu.BoundsMax);
    TArray<FGpuVertex> Vertices;
    for (const FRenderMeshSection& Section : Mesh->Sections)
    {
        FGpuSection Out;
        Out.bVisible = Section.bVisible;
        if (!Section.IsConsistent())
        {
            UE_LOG(LogRender, Warning, "Mesh section with mismatched streams or indices skipped (%zu vertices).",
                   Section.Positions.size());
            Gpu.Sections.push_back(Out);
            continue;
        }
        const size_t N = Section.Positions.size();
        Vertices.assign(N, FGpuVertex{});
        for (size_t I = 0; I < N; ++I)
        {
            FGpuVertex& V = Vertices[I];
            V.Position[0] = Section.Positions[I].X;
            V.Position[1] = Section.Positions[I].Y;
            V.Position[2] = Section.Positions[I].Z;
            const FRenderVec3 Nrm = Section.Normals.empty() ? FRenderVec3{0, 0, 1} : Section.Normals[I];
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
        }
        glGenVertexArrays(1, &Out.Vao);
        glBindVertexArray(Out.Vao);
        glGenBuffers(1, &Out.Vbo);
        glBindBuffer(GL_ARRAY_BUFFER, Out.Vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(N * sizeof(FGpuVertex)), Vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &Out.Ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Out.Ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(Section.Triangles.size() * sizeof(uint32)), Section.Triangles.data(),
                     GL_STATIC_DRAW);
        const GLsizei Stride = sizeof(FGpuVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(offsetof(FGpuVertex, Position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(offsetof(FGpuVertex, Normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(offsetof(FGpuVertex, Color)));
        for (int32 Ch = 0; Ch < 4; ++Ch)
        {
            glEnableVertexAttribArray(GLuint(3 + Ch));
            glVertexAttribPointer(GLuint(3 + Ch), 2, GL_FLOAT, GL_FALSE, Stride,
                                  reinterpret_cast<void*>(offsetof(FGpuVertex, UV) + size_t(Ch) * 2 * sizeof(float)));
        }
        glBindVertexArray(0);
        Out.NumIndices = int32(Section.Triangles.size());
        Gpu.Sections.push_back(Out);
    }
    return &Gpu;
}

void FGLSceneRenderer::FreeTarget(FHdrTarget& Target)
{
    glDeleteFramebuffers(1, &Target.Framebuffer);
    glDeleteTextures(1, &Target.Color);
    glDeleteRenderbuffers(1, &Target.Depth);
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

void FGLSceneRenderer::RenderShadowMap(const FRenderScene& Scene, const TArray<FDrawItem>& Casters, FRenderMatrix& OutShadowMatrix)
{
    // An orthographic box along the sun, centred ahead of the camera, snapped to whole shadow
    // texels so the shadows do not crawl as the camera moves.
    const FRenderVec3 Dir = Scene.Sun.Direction.Normalized();
    const float Extent = std::max(Scene.Sun.ShadowExtentCm, 100.0f);
    const FRenderVec3 Focus = Scene.Camera.Location + Scene.Camera.Forward.Normalized() * (Extent * 0.5f);
    const FRenderVec3 Up = std::fabs(Dir.Z) > 0.95f ? FRenderVec3{1, 0, 0} : FRenderVec3{0, 0, 1};
    const float Depth = Extent * 4.0f;
    FRenderMatrix View = FRenderMatrix::LookAlong({0, 0, 0}, Dir, Up);
    FRenderVec3 FocusLight = View.TransformPoint(Focus);
    const float Texel = 2.0f * Extent / float(ShadowSize);
    FocusLight.X = std::floor(FocusLight.X / Texel) * Texel;
    FocusLight.Y = std::floor(FocusLight.Y / Texel) * Texel;
    FocusLight.Z = std::floor(FocusLight.Z / 100.0f) * 100.0f;
    const FRenderMatrix Projection = FRenderMatrix::Orthographic(FocusLight.X - Extent, FocusLight.X + Extent, FocusLight.Y - Extent,
                                                                 FocusLight.Y + Extent, -FocusLight.Z - Depth, -FocusLight.Z + Depth);
    const FRenderMatrix LightViewProjection = Projection * View;
    FPlane Planes[6];
    ExtractPlanes(LightViewProjection, Planes);

    // The map is drawn again only when something it shows changed: a still camera over still
    // ground (menus, previews, a paused site) reuses the last one.
    uint64 Hash = 1469598103934665603ull;
    auto Mix = [&Hash](const void* Data, size_t Size) {
        const uint8* Bytes = static_cast<const uint8*>(Data);
        for (size_t I = 0; I < Size; ++I)
        {
            Hash = (Hash ^ Bytes[I]) * 1099511628211ull;
        }
    };
    Mix(LightViewProjection.M, sizeof(LightViewProjection.M));
    TArray<const FDrawItem*> Visible;
    for (const FDrawItem& Item : Casters)
    {
        FRenderVec3 Center;
        float Radius = 0;
        WorldSphere(Item.Primitive->LocalToWorld, Item.Mesh->BoundsMin, Item.Mesh->BoundsMax, Center, Radius);
        if (!SphereVisible(Planes, Center, Radius))
        {
            continue;
        }
        Visible.push_back(&Item);
        const uint64 Id = Item.Primitive->Mesh->GetId(), Revision = Item.Mesh->Revision;
        Mix(&Id, sizeof(Id));
        Mix(&Revision, sizeof(Revision));
        Mix(Item.Primitive->LocalToWorld.M, sizeof(Item.Primitive->LocalToWorld.M));
    }
    // From clip space [-1, 1] to shadow-map texture space [0, 1].
    const FRenderMatrix Bias = FRenderMatrix::Translation({0.5f, 0.5f, 0.5f}) * FRenderMatrix::Scale({0.5f, 0.5f, 0.5f});
    OutShadowMatrix = Bias * LightViewProjection;
    if (bShadowMapValid && Hash == ShadowMapHash)
    {
        return;
    }
    ShadowMapHash = Hash;
    bShadowMapValid = true;

    glBindFramebuffer(GL_FRAMEBUFFER, ShadowFramebuffer);
    glViewport(0, 0, ShadowSize, ShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    ShadowProgram.Use();
    ShadowProgram.Set("uLightViewProjection", LightViewProjection);
    for (const FDrawItem* Item : Visible)
    {
        ShadowProgram.Set("uModel", Item->Primitive->LocalToWorld);
        for (const FGpuSection& S : Item->Mesh->Sections)
        {
            if (S.Vao && S.bVisible && S.NumIndices > 0)
            {
                glBindVertexArray(S.Vao);
                glDrawElements(GL_TRIANGLES, S.NumIndices, GL_UNSIGNED_INT, nullptr);
            }
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void FGLSceneRenderer::DrawItems(const FRenderScene& Scene, const TArray<FDrawItem>& Items, bool bTranslucent, FRenderFrameStats& Stats)
{
    for (const FDrawItem& Item : Items)
    {
        const FRenderPrimitive& P = *Item.Primitive;
        SceneProgram.Set("uModel", P.LocalToWorld);
        SceneProgram.Set("uNormalModel", P.LocalToWorld.Inverse().Transposed());
        SceneProgram.Set4("uCustom0", P.CustomData[0], P.CustomData[1], P.CustomData[2], P.CustomData[3]);
        SceneProgram.Set4("uCustom1", P.CustomData[4], P.CustomData[5], P.CustomData[6], P.CustomData[7]);
        bool bDrew = false;
        for (size_t SectionIndex = 0; SectionIndex < Item.Mesh->Sections.size(); ++SectionIndex)
        {
            const FGpuSection& S = Item.Mesh->Sections[SectionIndex];
            if (!S.Vao || !S.bVisible || S.NumIndices == 0)
            {
                continue;
            }
            const FRenderMaterial& M = MaterialFor(P, SectionIndex);
            if ((M.Shader == EMaterialShader::Translucent) != bTranslucent)
            {
                continue;
            }
            SceneProgram.Set("uShader", int32(M.Shader));
            SceneProgram.Set("uColor", M.GetVector("Color", {1, 1, 1, 1}));
            const FRenderColor E = M.GetVector("Emissive", {0, 0, 0, 1});
            SceneProgram.Set("uEmissive", FRenderVec3{E.R, E.G, E.B});
            SceneProgram.Set("uEmissiveScale", M.GetScalar("EmissiveScale", 1.0f));
            SceneProgram.Set("uOpacity", M.GetScalar("Opacity", 1.0f));
            SceneProgram.Set("uRoughness", M.GetScalar("Roughness", 0.7f));
            const GLuint Tex = Textures.Get(M.GetTexture("BaseTexture"));
            SceneProgram.Set("uHasBaseTexture", Tex ? 1 : 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, Tex);
            glBindVertexArray(S.Vao);
            glDrawElements(GL_TRIANGLES, S.NumIndices, GL_UNSIGNED_INT, nullptr);
            Stats.DrawCalls++;
            Stats.TrianglesDrawn += S.NumIndices / 3;
            bDrew = true;
        }
        Stats.PrimitivesDrawn += bDrew ? 1 : 0;
    }
    (void)Scene;
}

void FGLSceneRenderer::Render(const FRenderScene& Scene, GLuint TargetFramebuffer, int32 Width, int32 Height, FRenderFrameStats& Stats,
                              bool bFlipY)
{
    ++FrameCounter;
    const FHdrTarget Hdr = TargetFor(Width, Height);
    if (++FramesSinceCollect >= 60)
    {
        FramesSinceCollect = 0;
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
    }

    const FRenderCamera& Camera = Scene.Camera;
    const float Aspect = float(Width) / float(std::max(Height, 1));
    const FRenderMatrix View = FRenderMatrix::LookAlong(Camera.Location, Camera.Forward, Camera.Up);
    const FRenderMatrix Projection =
        FRenderMatrix::PerspectiveHorizontal(std::clamp(Camera.HorizontalFovDeg, 5.0f, 170.0f), Aspect, std::max(Camera.NearCm, 0.1f),
                                             std::max(Camera.FarCm, Camera.NearCm + 1.0f));
    ViewProjection = Projection * View;
    FPlane Planes[6];
    ExtractPlanes(ViewProjection, Planes);

    // Gather what is visible: frustum and distance culling per primitive.
    TArray<FDrawItem> Opaque, Translucent, Casters;
    for (const FRenderPrimitive& P : Scene.Primitives)
    {
        if (!P.Mesh || !P.bVisible || P.bHiddenInGame || P.Mesh->Sections.empty())
        {
            continue;
        }
        const FGpuMesh* Gpu = Upload(P.Mesh);
        FRenderVec3 Center;
        float Radius = 0;
        WorldSphere(P.LocalToWorld, Gpu->BoundsMin, Gpu->BoundsMax, Center, Radius);
        const float DistSq = (Center - Camera.Location).Dot(Center - Camera.Location);
        if (P.MaxDrawDistanceCm > 0 && std::sqrt(DistSq) - Radius > P.MaxDrawDistanceCm)
        {
            Stats.PrimitivesCulled++;
            continue;
        }
        if (P.bCastShadow)
        {
            Casters.push_back({&P, Gpu, DistSq});
        }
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
            Opaque.push_back({&P, Gpu, DistSq});
        }
        if (bHasTranslucent)
        {
            Translucent.push_back({&P, Gpu, DistSq});
        }
    }
    // Front to back for opaque (early depth rejection), back to front for translucent.
    std::sort(Opaque.begin(), Opaque.end(), [](const FDrawItem& A, const FDrawItem& B) { return A.DistanceSq < B.DistanceSq; });
    std::sort(Translucent.begin(), Translucent.end(), [](const FDrawItem& A, const FDrawItem& B) { return A.DistanceSq > B.DistanceSq; });

    bShadowsThisFrame = Scene.bSunEnabled && Scene.Sun.bCastShadows && !Casters.empty();
    if (bShadowsThisFrame)
    {
        RenderShadowMap(Scene, Casters, ShadowMatrix);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, Hdr.Framebuffer);
    glViewport(0, 0, Width, Height);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);

    SkyProgram.Use();
    SkyProgram.Set("uInverseViewProjection", ViewProjection.Inverse());
    SkyProgram.Set("uZenith", ToVec(Scene.Sky.ZenithColor));
    SkyProgram.Set("uHorizon", ToVec(Scene.Sky.HorizonColor));
    SkyProgram.Set("uGround", ToVec(Scene.Sky.GroundColor));
    SkyProgram.Set("uClear", ToVec(Scene.ClearColor));
    SkyProgram.Set("uDrawSky", Scene.bDrawSky ? 1 : 0);
    glBindVertexArray(EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    SceneProgram.Use();
    SceneProgram.Set("uViewProjection", ViewProjection);
    SceneProgram.Set("uShadowMatrix", ShadowMatrix);
    SceneProgram.Set("uCameraPos", Camera.Location);
    SceneProgram.Set("uSunEnabled", Scene.bSunEnabled ? 1 : 0);
    SceneProgram.Set("uToSun", (Scene.Sun.Direction * -1.0f).Normalized());
    SceneProgram.Set("uSunColor", ToVec(Scene.Sun.Color, Scene.Sun.Intensity));
    SceneProgram.Set("uShadows", bShadowsThisFrame ? 1 : 0);
    SceneProgram.Set("uShadowTexel", 1.0f / float(ShadowSize));
    SceneProgram.Set("uSkyZenith", ToVec(Scene.Sky.ZenithColor));
    SceneProgram.Set("uSkyGround", ToVec(Scene.Sky.GroundColor));
    SceneProgram.Set("uAmbient", Scene.Sky.AmbientIntensity);
    SceneProgram.Set("uBaseTexture", 0);
    SceneProgram.Set("uShadowMap", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, ShadowDepth);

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
    const int32 NumLights = std::min<int32>(int32(Lights.size()), FRenderScene::MaxLocalLights);
    float PosRadius[16 * 4] = {}, ColorType[16 * 4] = {}, DirCos[16 * 4] = {}, CosInner[16] = {};
    for (int32 I = 0; I < NumLights; ++I)
    {
        const FRenderLocalLight& L = *Lights[size_t(I)];
        const FRenderVec3 D = L.Direction.Normalized();
        const float Outer = std::clamp(L.OuterConeDeg, 1.0f, 89.0f), Inner = std::clamp(L.InnerConeDeg, 0.0f, Outer);
        const float Rad = 3.14159265f / 180.0f;
        const float Values[4][4] = {{L.Position.X, L.Position.Y, L.Position.Z, L.RadiusCm},
                                    {L.Color.R * L.Intensity, L.Color.G * L.Intensity, L.Color.B * L.Intensity, L.Type == ELocalLightType::Spot ? 1.0f : 0.0f},
                                    {D.X, D.Y, D.Z, std::cos(Outer * Rad)},
                                    {std::cos(Inner * Rad), 0, 0, 0}};
        for (int32 K = 0; K < 4; ++K)
        {
            PosRadius[I * 4 + K] = Values[0][K];
            ColorType[I * 4 + K] = Values[1][K];
            DirCos[I * 4 + K] = Values[2][K];
        }
        CosInner[I] = Values[3][0];
    }
    Stats.LocalLightsUsed = NumLights;
    SceneProgram.Set("uNumLights", NumLights);
    glUniform4fv(SceneProgram.Location("uLightPosRadius"), 16, PosRadius);
    glUniform4fv(SceneProgram.Location("uLightColorType"), 16, ColorType);
    glUniform4fv(SceneProgram.Location("uLightDirCosOuter"), 16, DirCos);
    glUniform1fv(SceneProgram.Location("uLightCosInner"), 16, CosInner);

    SceneProgram.Set("uFogEnabled", Scene.Fog.bEnabled ? 1 : 0);
    SceneProgram.Set("uFogColor", ToVec(Scene.Fog.Color));
    SceneProgram.Set4("uFogParams", Scene.Fog.Density, Scene.Fog.HeightFalloff, Scene.Fog.FogHeightCm, Scene.Fog.StartDistanceCm);
    SceneProgram.Set("uFogMaxOpacity", std::clamp(Scene.Fog.MaxOpacity, 0.0f, 1.0f));

    DrawItems(Scene, Opaque, false, Stats);
    if (!Translucent.empty())
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawItems(Scene, Translucent, true, Stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, TargetFramebuffer);
    glViewport(0, 0, Width, Height);
    glDisable(GL_DEPTH_TEST);
    ToneProgram.Use();
    ToneProgram.Set("uExposure", std::max(Scene.Exposure, 0.0f));
    ToneProgram.Set("uHdr", 0);
    ToneProgram.Set("uFlipY", bFlipY ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Hdr.Color);
    glBindVertexArray(EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}
