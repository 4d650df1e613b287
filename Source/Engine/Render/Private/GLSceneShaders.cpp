/*
 * Builds the GLSL text of the renderer's programs by joining raw string pieces; nothing is
 * compiled here and no state is kept between calls. A builder puts the #version line first, then
 * the #defines that pick a variant, then the shared helpers (sky, instance stream, distance fade),
 * then a body that relies on what came before it. Pieces that carry their own #version line are
 * complete and handed out as they stand; the others do not compile alone. The two halves of a lit
 * scene program meet through their in and out names, so both must be asked for with the same cheap
 * flag and, for the terrain, the same material number.
 */
#include "Engine/Render/Private/GLSceneShaders.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/RenderDistanceFade.h"

#include <algorithm>
#include <string>

namespace
{
// The sky seen along a direction: horizon to zenith above, a band of horizon haze just below the
// horizon fading to the ground colour further down, and a glow around the sun.
const char* SkyFunction = R"(
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSkyToSun;
uniform vec3 uSkySunColor;
vec3 SkyColor(vec3 Dir)
{
    vec3 C = Dir.z >= 0.0 ? mix(uHorizon, uZenith, sqrt(max(Dir.z, 0.0))) : mix(uHorizon, uGround, smoothstep(0.02, 0.45, -Dir.z));
    float S = max(dot(Dir, uSkyToSun), 0.0);
    // The wide glow's twelfth power by squaring: a software rasteriser pays a logarithm and an
    // exponential for every pow.
    float S3 = S * S * S, S12 = S3 * S3;
    S12 *= S12;
    C += uSkySunColor * (pow(S, 900.0) * 6.0 + S12 * 0.12);
    return C;
}
)";

// The stream of an instanced draw (FRenderInstance, one a copy) from location 4 on: the copy's
// frame, its tint and scalars, and the span a bent copy follows. A bent copy lays the mesh's X
// extent along its cubic Hermite span with its Z kept toward the up direction, as a laid
// line's pieces are bent.
const char* InstanceStreamSource = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iTint;
layout(location = 9) in vec4 iScalars;
layout(location = 10) in vec4 iStart;        // w: the mesh's least x
layout(location = 11) in vec4 iStartTangent; // w: one over the mesh's x extent; 0: not bent
layout(location = 12) in vec4 iEnd;          // w: cross scale of y
layout(location = 13) in vec4 iEndTangent;   // w: cross scale of z
layout(location = 14) in vec4 iUp;
mat4 InstanceModel() { return mat4(iModel0, iModel1, iModel2, iModel3); }
void Bend(inout vec3 P, inout vec3 N)
{
#ifdef BentCopies
    if (iStartTangent.w <= 0.0) return;
    float U = clamp((P.x - iStart.w) * iStartTangent.w, 0.0, 1.0);
    float U2 = U * U, U3 = U2 * U;
    vec3 At = iStart.xyz * (2.0 * U3 - 3.0 * U2 + 1.0) + iStartTangent.xyz * (U3 - 2.0 * U2 + U) + iEnd.xyz * (-2.0 * U3 + 3.0 * U2)
            + iEndTangent.xyz * (U3 - U2);
    vec3 Slope = iStart.xyz * (6.0 * U2 - 6.0 * U) + iStartTangent.xyz * (3.0 * U2 - 4.0 * U + 1.0) + iEnd.xyz * (6.0 * U - 6.0 * U2)
               + iEndTangent.xyz * (3.0 * U2 - 2.0 * U);
    vec3 F = dot(Slope, Slope) > 1e-8 ? normalize(Slope) : vec3(1.0, 0.0, 0.0);
    vec3 R = cross(iUp.xyz, F);
    R = dot(R, R) > 1e-8 ? normalize(R) : vec3(0.0, 1.0, 0.0);
    vec3 Up = cross(F, R);
    vec3 Nb = F * N.x + R * (N.y / max(iEnd.w, 1e-3)) + Up * (N.z / max(iEndTangent.w, 1e-3));
    P = At + R * (P.y * iEnd.w) + Up * (P.z * iEndTangent.w);
    N = dot(Nb, Nb) > 1e-8 ? normalize(Nb) : Up;
#endif
}
)";

// Expects the defines and, for copies, the instance stream ahead of it. That stream declares
// position, normal and locations 4 to 14, so the plain attributes, which use 4 to 6 for other
// things, must drop out under Instanced; copies therefore have no look data and pass zeros. A
// batched chunk's slots are unpacked as a high and a low byte: 515 in aUV3.x gives floor(515 /
// 256) = 2 and a remainder of 3. For a copy scaled by 2 along x, the normal's x is divided by 4
// and then multiplied by 2, ending at half, as an inverse transpose gives.
const char* SceneVertexSource = R"(
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV0;
#ifndef Instanced
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec2 aUV1;
layout(location = 5) in vec2 aUV2;
layout(location = 6) in vec2 aUV3;
#endif
uniform mat4 uModel;
uniform int uBatched;
uniform vec4 uCustom0;
uniform mat4 uNormalModel;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix0;
uniform mat4 uShadowMatrix1;
uniform vec2 uShadowNormalOffset;
// Placed exactly as the depth-only program places a piece, so that the depth laid for it (a few
// steps behind) never hides the piece itself.
invariant gl_Position;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV0;
out vec4 vLook;
#ifndef CheapShading
out vec4 vShadowPos0;
out vec4 vShadowPos1;
#endif
flat out vec4 vSlots;
flat out vec4 vScalars;
#ifdef TerrainPalette
// The ground's four look materials as the cheap shading takes them: each entry's colour as light
// and which channel of the detail picture grains it, how strongly. They are the same for every
// pixel of a chunk, so they are read once a vertex rather than eight texels a pixel.
uniform sampler2D uBaseTexture;
flat out mat4 vPalette;
flat out mat4 vGrainMix;
void ReadPalette(vec4 Slots)
{
    bool bKinds = textureSize(uBaseTexture, 0).y > 1;
    for (int I = 0; I < 4; ++I)
    {
        ivec2 Entry = ivec2(clamp(int(Slots[I] + 0.5), 0, 255), 0);
        vec3 C = texelFetch(uBaseTexture, Entry, 0).rgb;
        // A cubic within a hundredth of the gamma 2.2 curve (as the cheap pixels take colours).
        vPalette[I] = vec4(C * (C * (C * 0.305306011 + 0.682171111) + 0.012522878), 1.0);
        int Kind = bKinds ? clamp(int(texelFetch(uBaseTexture, Entry + ivec2(0, 1), 0).r * 3.0 + 0.5), 0, 3) : 0;
        // How strongly each kind shows its grain: gravel most, clay least.
        float Contrast = Kind == 0 ? 1.1 : Kind == 1 ? 0.6 : Kind == 2 ? 1.2 : 1.6;
        vGrainMix[I] = vec4(equal(ivec4(Kind), ivec4(0, 1, 2, 3))) * Contrast;
    }
}
#endif
void main()
{
#ifdef Instanced
    // A copy of an instanced draw: placed (and bent) by its own stream, tinted by its own colour.
    vSlots = uCustom0;
    vec3 Local = aPosition;
    vec3 LocalNormal = aNormal;
    Bend(Local, LocalNormal);
    mat4 Model = InstanceModel();
    vec4 World = Model * vec4(Local, 1.0);
    // A copy's frame is a turn and an axis scale (no shear): its inverse transpose is the frame
    // itself over the square of each axis's scale.
    mat3 Turn = mat3(Model);
    vec3 N = Turn * (LocalNormal / max(vec3(dot(Turn[0], Turn[0]), dot(Turn[1], Turn[1]), dot(Turn[2], Turn[2])), vec3(1e-12)));
    vColor = aColor * vec4(iTint.rgb, 1.0);
    vScalars = iScalars;
    vLook = vec4(0.0);
#else
    // The four look materials: the primitive's custom data, or, merged into a batch, the
    // chunk's own packed two to a channel.
    vSlots = uBatched != 0 ? vec4(floor(aUV3.x / 256.0), mod(aUV3.x, 256.0), floor(aUV3.y / 256.0), mod(aUV3.y, 256.0)) : uCustom0;
    vec4 World = uModel * vec4(aPosition, 1.0);
    vec3 N = mat3(uNormalModel) * aNormal;
    vColor = aColor;
    vScalars = vec4(1.0);
    vLook = vec4(aUV1, aUV2);
#ifdef TerrainPalette
    ReadPalette(vSlots);
#endif
#endif
    vWorldPos = World.xyz;
    float Len = length(N);
    vNormal = Len > 1e-6 ? N / Len : vec3(0.0, 0.0, 1.0);
    vUV0 = aUV0;
#ifndef CheapShading
    // The shadow lookup starts a little off the surface along its normal, so a face never
    // shadows itself however steeply the sun meets it.
    vShadowPos0 = uShadowMatrix0 * vec4(World.xyz + vNormal * uShadowNormalOffset.x, 1.0);
    vShadowPos1 = uShadowMatrix1 * vec4(World.xyz + vNormal * uShadowNormalOffset.y, 1.0);
#endif
    gl_Position = uViewProjection * World;
}
)";

// Needs MaterialShader and SkyColor ahead of it. Light is summed in the order sky, sun, local
// lights, emissive, and fog is mixed over the result last; kind 2 goes straight from base and
// emissive to fog. uNumLights must stay within the arrays' 16 entries. A light of radius 1000 cm
// seen from 500 cm has Share 0.25 and Window 0.9375, so with uCustom1.w at 0 its falloff before
// the cone is 0.879 * 10000 / 250001, about 0.035. Kind 3 takes its alpha from the base and the
// opacities; the other kinds write 1. CheapShading drops the specular terms altogether.
const char* SceneFragmentSource = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV0;
in vec4 vLook;                  // curvature, freshness, depth below the generated ground, wetness
#ifdef CheapShading
// On a software rasteriser the vertices are shaded and set up on one thread and the pixels
// across all of them: with triangles this small the shadow lookups are found per pixel, from
// the position and normal every pixel has anyway, instead of carried from the vertices.
uniform mat4 uShadowMatrix0;
uniform mat4 uShadowMatrix1;
uniform vec2 uShadowNormalOffset;
vec4 vShadowPos0, vShadowPos1;
#if MaterialShader == 1
flat in mat4 vPalette;
flat in mat4 vGrainMix;
#endif
#else
in vec4 vShadowPos0;
in vec4 vShadowPos1;
#endif
flat in vec4 vSlots;
flat in vec4 vScalars;           // an instanced copy's own scale of emissive scale, opacity, roughness
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform float uEmissiveScale;
uniform float uOpacity;
uniform float uRoughness;
uniform vec4 uCustom0;
uniform vec4 uCustom1;
uniform sampler2D uBaseTexture;
uniform int uHasBaseTexture;
uniform vec2 uUVPan;             // added to UV0 where the base texture is sampled (moving belts)
uniform sampler2D uDetail;
uniform int uSunEnabled;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform int uShadows;
uniform sampler2DShadow uShadowMap0;
uniform sampler2DShadow uShadowMap1;
uniform float uShadowTexel;
uniform float uCascadeSplit;     // the near cascade serves up to this distance from the camera
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform float uAmbient;
uniform int uNumLights;
// The frame's lights that can reach this primitive, the first uNumLights.
uniform vec4 uLightPosRadius[16];
uniform vec4 uLightColorType[16];
uniform vec4 uLightDirCosOuter[16];
uniform vec4 uLightCosInner[16];  // x: the cosine of the beam's bright core, y: 1 / radius^2, z: 1 / (x - outer cosine) (1: a point light)
uniform vec3 uCameraPos;
uniform int uFogEnabled;
uniform int uFogMatchSky;
uniform vec3 uFogColor;
uniform vec4 uFogParams;         // density, height falloff, fog height, start distance
uniform float uFogEnd;           // fully fogged at this distance (0: no such distance)
uniform float uFogMaxOpacity;
out vec4 oColor;

// A stored colour (gamma 2.2) as light.
vec3 ToLinear(vec3 C)
{
#ifdef CheapShading
    // A cubic within a hundredth of the curve everywhere: on a software rasteriser each pow is
    // a logarithm and an exponential, and the ground pays three per palette entry.
    return C * (C * (C * 0.305306011 + 0.682171111) + 0.012522878);
#else
    return pow(C, vec3(2.2));
#endif
}

float Pcf(sampler2DShadow Map, vec3 P)
{
#ifdef CheapShading
    // One filtered compare: a 2 x 2 texel soft edge.
    return texture(Map, P);
#else
    // Four bilinear compares around the point: a 3 x 3 texel soft edge.
    float T = uShadowTexel;
    return 0.25 * (texture(Map, vec3(P.xy + vec2(-0.5, -0.5) * T, P.z)) + texture(Map, vec3(P.xy + vec2(0.5, -0.5) * T, P.z))
                 + texture(Map, vec3(P.xy + vec2(-0.5, 0.5) * T, P.z)) + texture(Map, vec3(P.xy + vec2(0.5, 0.5) * T, P.z)));
#endif
}

float SunShadow(float Dist)
{
    if (uShadows == 0) return 1.0;
#ifdef CheapShading
#ifndef OneCascade
    vShadowPos0 = uShadowMatrix0 * vec4(vWorldPos + vNormal * uShadowNormalOffset.x, 1.0);
#endif
    vShadowPos1 = uShadowMatrix1 * vec4(vWorldPos + vNormal * uShadowNormalOffset.y, 1.0);
#endif
#ifndef OneCascade
    if (Dist < uCascadeSplit)
    {
        vec3 P = vShadowPos0.xyz / vShadowPos0.w;
        if (max(abs(P.x * 2.0 - 1.0), abs(P.y * 2.0 - 1.0)) < 0.98 && P.z < 1.0) return Pcf(uShadowMap0, P);
    }
#endif
    vec3 P = vShadowPos1.xyz / vShadowPos1.w;
    vec2 Edge = abs(P.xy * 2.0 - 1.0);
    // Shadows fade out towards the far cascade's border instead of ending on a line.
    float Fade = smoothstep(0.8, 0.98, max(Edge.x, Edge.y));
    if (Fade >= 1.0 || P.z >= 1.0) return 1.0;
    return mix(Pcf(uShadowMap1, P), 1.0, Fade);
}

// One local light's share at this pixel, untinted by the surface: its four vectors as
// uLightPosRadius, uLightColorType, uLightDirCosOuter and uLightCosInner hold them.
vec3 LocalLight(vec4 PosRadius, vec4 ColorType, vec4 DirCosOuter, vec4 CosInner, float NearestSq, vec3 N, vec3 V, vec3 Albedo, float Shininess,
                float SpecScale)
{
    vec3 ToLight = PosRadius.xyz - vWorldPos;
    float DistSq = dot(ToLight, ToLight);
    // The square of the distance over the radius, by the radius's inverse square.
    float Share = DistSq * CosInner.y;
    vec3 L = ToLight * inversesqrt(max(DistSq, 0.000001));
    // The fourth power of the distance over the radius, by squaring (no pow: a software
    // rasteriser pays a logarithm and an exponential for one). It is nothing at and beyond the
    // radius, so the share is too: no early way out, which a software rasteriser would run
    // through anyway for every pixel, and pay for the test besides.
    float Window = max(1.0 - Share * Share, 0.0);
    // Inverse square in metres (a square centimetre added at the light's own point),
    // windowed to reach zero at the radius. NearestSq is the square of the nearest (cm) a
    // light counts as for this piece (its custom data 7): what is held a hand's breadth from
    // the lamps at the eye is not lit as if pressed to them.
    float NearSq = max(DistSq, NearestSq);
    float Falloff = Window * Window * 10000.0 / (NearSq + 1.0);
    // A lamp's beam is brightest on its axis and fades smoothly to its outer edge. A point
    // light's beam has no direction, an outer cosine of -1 and a scale of 1: exactly 1 all
    // round, with no branch on the kind (a software rasteriser runs both sides of one).
    float Cone = clamp((dot(-L, DirCosOuter.xyz) - DirCosOuter.w) * CosInner.z, 0.0, 1.0);
    Falloff *= Cone * Cone;
    float NdotL = max(dot(N, L), 0.0);
#ifdef CheapShading
    return ColorType.rgb * (Falloff * NdotL);
#else
    vec3 H = normalize(L + V);
    float Spec = pow(max(dot(N, H), 0.0), Shininess) * SpecScale;
    return ColorType.rgb * Falloff * (Albedo * NdotL + vec3(Spec) * NdotL);
#endif
}

vec3 LocalLights(vec3 N, vec3 V, vec3 Albedo, float Shininess, float SpecScale)
{
    vec3 Sum = vec3(0.0);
    float NearestSq = uCustom1.w * uCustom1.w;
    for (int I = 0; I < uNumLights; ++I)
    {
        Sum += LocalLight(uLightPosRadius[I], uLightColorType[I], uLightDirCosOuter[I], uLightCosInner[I], NearestSq, N, V, Albedo, Shininess,
                          SpecScale);
    }
#ifdef CheapShading
    // Every light's share is tinted by the surface once, after the loop.
    return Sum * Albedo;
#else
    return Sum;
#endif
}

// Light from the sky over the whole hemisphere a surface faces: zenith blue from above, the
// horizon's haze from the side, light thrown back by the ground from below.
vec3 SkyLight(vec3 N)
{
    vec3 Bounce = max(uSkyGround, uSkyHorizon * 0.3);
    vec3 L = N.z >= 0.0 ? mix(uSkyHorizon, uSkyZenith, N.z) : mix(uSkyHorizon, Bounce, -N.z);
    return L * uAmbient;
}

// The voxel ground. The vertex colour holds the blend weights of the chunk's four look
// materials, whose palette indices are custom data 0..3; the material's texture is the palette:
// row 0 the colour of each entry, row 1 (when present) its look kind. Each kind takes its grain
// from one channel of the detail picture, sampled from three sides.
vec3 TerrainAlbedo(vec3 N, out float Wet)
{
    vec3 W = pow(abs(N), vec3(4.0));
    W /= (W.x + W.y + W.z);
    vec3 P = vWorldPos * (1.0 / 190.0);
    float Dist = length(uCameraPos - vWorldPos);
    // Up close the broad grain is stretched over many pixels to a smear: a second reading of
    // the same picture three times finer (a tile 58 cm across) adds the chips, grains and
    // hairline cracks inside it. It fades in over the last few metres, before it would shimmer.
    float Close = clamp(1.75 - Dist / 200.0, 0.0, 1.0);
#ifdef CheapShading
    // The grain from the one side the surface faces most: two reads of the nine.
    vec2 Side = W.z >= max(W.x, W.y) ? P.xy : (W.x >= W.y ? P.yz : P.xz);
    vec4 D = texture(uDetail, Side);
    vec4 Fine = texture(uDetail, Side * 3.3 + vec2(0.43, 0.17));
    vec4 Far = vec4(0.5);
#else
    vec4 D = texture(uDetail, P.yz) * W.x + texture(uDetail, P.xz) * W.y + texture(uDetail, P.xy) * W.z;
    vec3 F = P * 3.3 + vec3(0.43, 0.17, 0.29);
    vec4 Fine = texture(uDetail, F.yz) * W.x + texture(uDetail, F.xz) * W.y + texture(uDetail, F.xy) * W.z;
    // A second, finer and turned copy from above breaks the tiling on open ground.
    vec2 Q = mat2(0.8, -0.6, 0.6, 0.8) * vWorldPos.xy * (1.0 / 67.0);
    D = mix(D, 0.5 * (D + texture(uDetail, Q, -0.6)), W.z);
    vec4 Far = texture(uDetail, vWorldPos.xy * (1.0 / 1100.0) + vec2(0.37, 0.61));
#endif
    D += (Fine - vec4(0.5)) * Close;
    // Grain fades with distance: far off a pixel covers many grains, and one dark grain
    // caught alone would stand out as a speck.
    float Near = clamp(1.2 - Dist / 2500.0, 0.3, 1.0);
    D = mix(vec4(0.5), D, Near);
    vec3 Ground = vec3(0.0);
    float Total = 0.0;
#if defined(CheapShading) && MaterialShader == 1
    for (int I = 0; I < 4; ++I)
    {
        float Weight = max(vColor[I], 0.0);
        Ground += Weight * vPalette[I].rgb * clamp(1.0 + dot(D - vec4(0.5), vGrainMix[I]), 0.25, 1.8);
        Total += Weight;
    }
#else
    bool bKinds = textureSize(uBaseTexture, 0).y > 1;
    for (int I = 0; I < 4; ++I)
    {
        float Weight = vColor[I];
        if (Weight <= 0.0) continue;
        ivec2 Entry = ivec2(clamp(int(vSlots[I] + 0.5), 0, 255), 0);
        vec3 C = ToLinear(texelFetch(uBaseTexture, Entry, 0).rgb);
        int Kind = bKinds ? clamp(int(texelFetch(uBaseTexture, Entry + ivec2(0, 1), 0).r * 3.0 + 0.5), 0, 3) : 0;
        float Grain = D[Kind] - 0.5;
        // How strongly each kind shows its grain: gravel most, clay least.
        float Contrast = Kind == 0 ? 1.1 : Kind == 1 ? 0.6 : Kind == 2 ? 1.2 : 1.6;
        C *= clamp(1.0 + Contrast * Grain, 0.25, 1.8);
        Ground += Weight * C;
        Total += Weight;
    }
#endif
    Ground /= max(Total, 0.001);
    Ground *= uColor.rgb;
    // Broad patches keep large flats from looking printed.
    Ground *= 0.86 + 0.28 * Far.r;
    // Strata: thin layers of slightly different shade across every steep face.
    float Wall = 1.0 - W.z;
    float Layer = fract(sin(floor(vWorldPos.z / 11.0 + D.g * 0.7) * 12.9898) * 43758.5453);
    Ground *= mix(1.0, 0.75 + 0.5 * Layer, Wall * 0.7);
    // Up close each layer shows its bedding: laminae a couple of centimetres apart, stronger in
    // some layers than others, that wave a little with the grain. They are gone before they
    // would be finer than a pixel or two.
    Ground *= 1.0 + 0.12 * (0.3 + Layer) * sin((vWorldPos.z + 3.0 * D.g) * 2.6) * Wall * Close * Close;
    // Hollows gather shade, crests catch light; fresh cuts show darker damp ground, wet bands darker still.
    Ground *= 1.0 + 0.3 * clamp(vLook.x, -1.0, 1.0);
    Ground *= mix(1.0, 0.62, clamp(vLook.y, 0.0, 1.0));
    Wet = clamp(vLook.w, 0.0, 1.0);
    Ground *= mix(1.0, 0.55, Wet);
    return Ground;
}

void main()
{
#ifdef DistanceFade
    if (!DistanceFadeKeeps(DistanceFadeOpacity(uFade, length(uCameraPos - vWorldPos)), gl_FragCoord.xy)) discard;
#endif
    // Both faces are drawn whatever their winding, so the shading normal is turned to the side
    // the viewer sees. That side comes from the triangle itself, not from the shading normal:
    // a slope leaning away from the camera near the horizon is still seen from above.
    vec3 V = normalize(uCameraPos - vWorldPos);
    vec3 Ng = cross(dFdx(vWorldPos), dFdy(vWorldPos));
    float NgLen = length(Ng);
    Ng = NgLen > 1e-12 ? Ng / NgLen : V;
    if (dot(Ng, V) < 0.0) Ng = -Ng;
    vec3 N = vNormal;
    float NLen = length(N);
    N = NLen > 1e-6 ? N / NLen : Ng;
    // Only a clear disagreement turns it: along a silhouette the two are nearly perpendicular
    // and the shading normal is the better guess. The ground is never turned: it is closed, so
    // a back face of it that shows at all is one winning a depth tie along a crest against the
    // front face beside it, and must look like that face, not like the dark underside.
    if (MaterialShader != 1 && dot(N, Ng) < -0.2) N = -N;

    vec4 Base = vColor * uColor;
    float Wet = 0.0;
    if (uHasBaseTexture != 0 && MaterialShader != 1)
    {
        vec4 T = texture(uBaseTexture, vUV0 + uUVPan);
        Base *= vec4(ToLinear(T.rgb), T.a);
    }
    if (MaterialShader == 1 && uHasBaseTexture != 0)
    {
        Base = vec4(TerrainAlbedo(N, Wet), 1.0);
    }
    else if (MaterialShader == 1)
    {
        // The look bytes of a chunk shift its ground a little so neighbouring chunks of the
        // same material read as distinct, and wetness darkens it.
        vec3 Look = vSlots.rgb / 255.0;
        Base.rgb *= mix(vec3(0.86), vec3(1.14), Look);
        Base.rgb *= 1.0 - 0.35 * clamp(vLook.x, 0.0, 1.0);
    }
    vec3 Color;
    if (MaterialShader == 2)
    {
        Color = Base.rgb * uEmissiveScale * vScalars.x + uEmissive;
    }
    else
    {
        float Roughness = mix(clamp(uRoughness * vScalars.z, 0.0, 1.0), 0.25, Wet);
        float Shininess = mix(64.0, 4.0, Roughness);
        float SpecScale = 0.25 * (1.0 - Roughness) + 0.3 * Wet;
        // Under the ground (tunnels, deep pits) less of the sky reaches a surface.
        // What does arrive has bounced off earth on the way: warmer and without the sky's blue.
        float Under = MaterialShader == 1 ? clamp(vLook.z / 5.0, 0.0, 1.0) : 0.0;
        vec3 Sky = SkyLight(N);
        vec3 Cave = vec3(dot(Sky, vec3(0.3, 0.5, 0.2))) * vec3(1.1, 0.98, 0.85);
        Color = Base.rgb * mix(Sky, Cave * 0.55, Under);
        if (uSunEnabled != 0)
        {
            float NdotL = max(dot(N, uToSun), 0.0);
            if (NdotL > 0.0)
            {
#ifdef CheapShading
                Color += Base.rgb * NdotL * uSunColor * SunShadow(length(uCameraPos - vWorldPos));
#else
                vec3 H = normalize(uToSun + V);
                float Spec = pow(max(dot(N, H), 0.0), Shininess) * SpecScale;
                Color += (Base.rgb + vec3(Spec)) * NdotL * uSunColor * SunShadow(length(uCameraPos - vWorldPos));
#endif
            }
        }
        Color += LocalLights(N, V, Base.rgb, Shininess, SpecScale);
        Color += uEmissive * uEmissiveScale * vScalars.x;
    }
    if (uFogEnabled != 0)
    {
        vec3 Ray = vWorldPos - uCameraPos;
        float Length = length(Ray);
        float Dist = max(Length - uFogParams.w, 0.0);
        float Falloff = max(uFogParams.y, 1e-7);
        float DZ = Ray.z;
        float Line = abs(DZ * Falloff) > 1e-4 ? (1.0 - exp(-DZ * Falloff)) / (DZ * Falloff) : 1.0;
        float Amount = uFogParams.x * exp(-Falloff * (uCameraPos.z - uFogParams.z)) * Line * Dist;
        float Fog = 1.0 - exp(-Amount);
        if (uFogEnd > uFogParams.w) Fog = max(Fog, smoothstep(uFogParams.w, uFogEnd, Length));
        Fog = min(Fog, uFogMaxOpacity);
        if (Fog > 0.002)
        {
            vec3 FogColor = uFogMatchSky != 0 ? SkyColor(Ray / max(Length, 0.001)) : uFogColor;
            Color = mix(Color, FogColor, Fog);
        }
    }
    float Alpha = MaterialShader == 3 ? Base.a * uOpacity * vScalars.y : 1.0;
    oColor = vec4(Color, Alpha);
}
)";

// A single piece's depth alone, laid before the scene is shaded: placed exactly as the lit scene
// program places a piece that is not a copy.
const char* DepthVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
invariant gl_Position;
void main()
{
    vec4 World = uModel * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * World;
}
)";

// Complete with its own #version line, so nothing but comments or blanks may be put in front of
// it. Position is the one attribute it reads, so a mesh's other streams need not be bound for this
// pass. Unlike the depth-only program it has no invariant position: the lit scene meets this depth
// through a filtered lookup from a point moved off the surface along its normal, not through a
// match of equal depths, so small rounding differences between the programs do no harm.
const char* ShadowVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// Not a program by itself: aPosition, aNormal, Bend and InstanceModel all come from the instance
// stream, which must be joined in front. The bend happens in mesh space before the copy's frame is
// applied, the same order as in the lit scene program; swapping the two, or leaving the bend out,
// would cast the shadow of a straight piece beside a curved one. The normal is passed because Bend
// takes both as inout, and its result is not used afterwards.
const char* InstancedShadowVertexSource = R"(
uniform mat4 uLightViewProjection;
void main()
{
    vec3 Local = aPosition;
    vec3 N = aNormal;
    Bend(Local, N);
    gl_Position = uLightViewProjection * InstanceModel() * vec4(Local, 1.0);
}
)";

// An empty main is enough for a depth pass: with no write to gl_FragDepth, the rasteriser's own
// depth is stored. It takes no inputs, so it links with either shadow vertex program and with the
// depth-only one. Nothing is discarded, so a surface lays its full outline whatever its opacity or
// texture. As no colour is written either, a colour buffer attached during such a draw would
// receive undefined values unless colour writes are masked off.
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

// The flip is a constant of its own program: a software rasteriser pays a branch on a uniform
// for every pixel.
const char* StretchFragmentSource = R"(
uniform sampler2D uPicture;
uniform vec2 uTargetSize;
out vec4 oColor;
void main()
{
    vec2 Uv = gl_FragCoord.xy / uTargetSize;
    if (FlipY != 0)
    {
        Uv.y = 1.0 - Uv.y;
    }
    oColor = texture(uPicture, Uv);
}
)";

// Relies on SkyColor being declared ahead of it and on vNdc from the fullscreen triangle. The view
// direction comes from unprojecting the pixel at the near plane (-1) and the far plane (1) and
// subtracting; each point has to be divided by its own w first, or the difference would not lie
// along the ray. This way no camera position is needed. A direction with z 0.25 gives sqrt(0.25) =
// 0.5, halfway from horizon to zenith colour. With uDrawSky at 0 the pass becomes a plain fill
// with uClear.
const char* SkyFragmentSource = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uClear;
uniform int uDrawSky;
out vec4 oColor;
void main()
{
    if (uDrawSky == 0) { oColor = vec4(uClear, 1.0); return; }
    vec4 Far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec4 Near = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec3 Dir = normalize(Far.xyz / Far.w - Near.xyz / Near.w);
    oColor = vec4(SkyColor(Dir), 1.0);
}
)";

const char* ToneFragmentSource = R"(
in vec2 vNdc;
uniform sampler2D uHdr;
// The same picture read pixel by pixel (for finding edges).
uniform sampler2D uHdrTexels;
uniform float uExposure;
uniform int uFlipY;
uniform vec2 uTexel;
uniform vec2 uSourceSize;
uniform mat3 uWhiteBalance;
// Each tonal range's saturation, its contrast over its gamma, and 0.18 to the inverse of its
// gamma times its gain (see GradeRange).
uniform vec3 uSatS, uPowS, uScaleS;
uniform vec3 uSatM, uPowM, uScaleM;
uniform vec3 uSatH, uPowH, uScaleH;
uniform float uVignette;
uniform float uGrain;
uniform float uGrainSeed;
out vec4 oColor;
// One tonal range's grade: saturation about the colour's own brightness, contrast about mid
// grey, gamma, then gain. Contrast and gamma are one power, ((C / 0.18)^Con * 0.18)^(1 / Gam)
// being (C / 0.18)^(Con / Gam) * 0.18^(1 / Gam): on a software rasteriser each power is most of
// a range's cost, paid for every pixel.
// A range whose power is one throughout (only its saturation or gain moved) is built without
// the power, the costliest part of it.
vec3 GradeRange(vec3 C, float Y, vec3 Sat, vec3 Power, vec3 Scale, const bool bPowered)
{
    C = max(vec3(Y) + Sat * (C - vec3(Y)), vec3(0.0));
    return (bPowered ? pow(C * (1.0 / 0.18), Power) : C * (1.0 / 0.18)) * Scale;
}
// The colour grade on the exposed scene light: white balance, then the shadows' controls below
// about 0.09, the highlights' above 0.5 and the midtones' between, each range fading into the next.
vec3 GradeColour(vec3 C)
{
    C = max(uWhiteBalance * C, vec3(0.0));
    float Y = dot(C, vec3(0.2126, 0.7152, 0.0722));
    float S = 1.0 - smoothstep(0.0, 0.09, Y);
    float H = smoothstep(0.5, 1.0, Y);
    return GradeRange(C, Y, uSatS, uPowS, uScaleS, (PoweredRanges & 1) != 0) * S
         + GradeRange(C, Y, uSatM, uPowM, uScaleM, (PoweredRanges & 2) != 0) * (1.0 - S - H)
         + GradeRange(C, Y, uSatH, uPowH, uScaleH, (PoweredRanges & 4) != 0) * H;
}
vec3 Filmic(vec3 X)
{
    // A compact fit of the ACES film curve for its soft shoulder; below about 0.042 the fit
    // would crush shade to a fifth, so the darks follow a straight line instead and shaded
    // ground keeps its colour. The two meet at 0.042; above it the shoulder alone rolls bright
    // light off towards white, so a brightly lit wall keeps its shading instead of clipping.
    X = max(X, vec3(0.0));
    vec3 Aces = (X * (2.51 * X + 0.03)) / (X * (2.43 * X + 0.59) + 0.14);
    return clamp(mix(X * 0.8, Aces, step(vec3(0.042), X)), 0.0, 1.0);
}
vec3 EncodeSrgb(vec3 C)
{
    return mix(C * 12.92, 1.055 * pow(C, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), C));
}
vec3 Exposed(vec3 Light)
{
    vec3 C = Light * uExposure;
    if (Grade != 0) C = GradeColour(C);
    return Filmic(C);
}
vec3 Mapped(vec2 UV) { return Exposed(texture(uHdr, UV).rgb); }
vec3 MappedTexel(vec2 UV) { return Exposed(texture(uHdrTexels, UV).rgb); }
// A Catmull-Rom reconstruction of the smaller scene at UV from five blended reads (the 4 x 4
// neighbourhood with the middle pairs merged and the four corners, which weigh least, left out),
// so edges stay sharp when scaled up at little cost on a software rasteriser.
vec3 SharpSample(vec2 UV)
{
    vec2 P = UV * uSourceSize - 0.5;
    vec2 Base = floor(P);
    vec2 F = P - Base;
    vec2 W0 = F * (-0.5 + F * (1.0 - 0.5 * F));
    vec2 W1 = 1.0 + F * F * (-2.5 + 1.5 * F);
    vec2 W2 = F * (0.5 + F * (2.0 - 1.5 * F));
    vec2 W3 = F * F * (-0.5 + 0.5 * F);
    vec2 W12 = W1 + W2;
    vec2 T0 = (Base - 0.5) / uSourceSize;
    vec2 T12 = (Base + 0.5 + W2 / W12) / uSourceSize;
    vec2 T3 = (Base + 2.5) / uSourceSize;
    float WC = W12.x * W12.y, WN = W12.x * W0.y, WS = W12.x * W3.y, WW = W0.x * W12.y, WE = W3.x * W12.y;
    vec3 C = texture(uHdr, T12).rgb * WC + texture(uHdr, vec2(T12.x, T0.y)).rgb * WN + texture(uHdr, vec2(T12.x, T3.y)).rgb * WS
           + texture(uHdr, vec2(T0.x, T12.y)).rgb * WW + texture(uHdr, vec2(T3.x, T12.y)).rgb * WE;
    return max(C / (WC + WN + WS + WW + WE), vec3(0.0));
}
// The mapped picture at UV, reconstructed sharply when the scene is scaled up with sharp edges.
vec3 Reconstructed(vec2 UV) { return Upscale == 2 ? Exposed(SharpSample(UV)) : Mapped(UV); }
float Luma(vec3 C) { return dot(C, vec3(0.299, 0.587, 0.114)); }
void main()
{
    vec2 UV = vNdc * 0.5 + 0.5;
    if (uFlipY != 0) UV.y = 1.0 - UV.y;
    vec3 C = Reconstructed(UV);
    if (SmoothEdges != 0)
    {
        // Edge smoothing on the mapped picture: find the local edge from the four neighbours'
        // brightness and blend two samples taken along it (a small FXAA).
        float LM = Luma(C);
        float LN = Luma(MappedTexel(UV + vec2(0.0, uTexel.y)));
        float LS = Luma(MappedTexel(UV - vec2(0.0, uTexel.y)));
        float LE = Luma(MappedTexel(UV + vec2(uTexel.x, 0.0)));
        float LW = Luma(MappedTexel(UV - vec2(uTexel.x, 0.0)));
        float Lo = min(LM, min(min(LN, LS), min(LE, LW)));
        float Hi = max(LM, max(max(LN, LS), max(LE, LW)));
        if (Hi - Lo > max(0.04, Hi * 0.15))
        {
            vec2 Dir = vec2(-(LN - LS), LE - LW);
            float Scale = 1.0 / (min(abs(Dir.x), abs(Dir.y)) + max((LN + LS + LE + LW) * 0.03, 0.004));
            Dir = clamp(Dir * Scale, vec2(-4.0), vec2(4.0)) * uTexel;
            vec3 A = 0.5 * (Reconstructed(UV - Dir * (1.0 / 6.0)) + Reconstructed(UV + Dir * (1.0 / 6.0)));
            vec3 B = 0.5 * A + 0.25 * (Reconstructed(UV - Dir * 0.5) + Reconstructed(UV + Dir * 0.5));
            float LB = Luma(B);
            C = (LB < Lo || LB > Hi) ? A : B;
        }
    }
    if (FilmTouches != 0 && uVignette > 0.0)
    {
        // Darker towards the corners, by the square of the distance from the centre.
        vec2 R = vNdc * vec2(1.0, uTexel.x / uTexel.y);
        C *= 1.0 - uVignette * clamp(dot(R, R) * 0.5, 0.0, 1.0);
    }
    vec3 Out = EncodeSrgb(C);
    if (FilmTouches != 0 && uGrain > 0.0)
    {
        // Film grain: a different speck pattern every frame, strongest in the midtones.
        vec2 P = floor(gl_FragCoord.xy) + vec2(uGrainSeed * 17.0, uGrainSeed * 29.0);
        float Noise = fract(sin(dot(P, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
        float Mid = 4.0 * dot(Out, vec3(0.299, 0.587, 0.114)) * (1.0 - dot(Out, vec3(0.299, 0.587, 0.114)));
        Out = clamp(Out + vec3(Noise * uGrain * 0.25 * Mid), 0.0, 1.0);
    }
    oColor = vec4(Out, 1.0);
}
)";

// The exposure meter: each cell of a small picture averages the scene light's brightness over
// its part of the frame (sixteen filtered taps, each itself the mean of four pixels), and beside
// it the strongest channel's.
const char* MeterFragmentSource = R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uHdr;
uniform vec2 uCell;
// The share of the frame's height the cells spread over, from its bottom: what shows.
uniform vec2 uRows;
out vec4 oColor;
void main()
{
    vec2 Corner = floor((vNdc * 0.5 + 0.5) / uCell) * uCell;
    float Sum = 0.0, Peak = 0.0;
    for (int Y = 0; Y < 4; ++Y)
    {
        for (int X = 0; X < 4; ++X)
        {
            vec2 At = Corner + (vec2(X, Y) + 0.5) * 0.25 * uCell;
            At.y = uRows.x + At.y * (uRows.y - uRows.x);
            vec3 C = max(textureLod(uHdr, At, 0.0).rgb, vec3(0.0));
            Sum += min(dot(C, vec3(0.2126, 0.7152, 0.0722)), 60000.0);
            Peak += min(max(C.r, max(C.g, C.b)), 60000.0);
        }
    }
    oColor = vec4(Sum / 16.0, Peak / 16.0, 0.0, 1.0);
}
)";

// Joins the version line, the sky helper and a body in that order, since GLSL needs SkyColor
// declared before a body calls it. The body must not bring a #version line of its own, as that
// directive may not appear after other code. The chain starts from an FString because two bare
// character pointers cannot be added in C++.
FString WithSky(const char* Body) { return FString("#version 330 core\n") + SkyFunction + Body; }
} // namespace

namespace
{
FString InstanceStream(bool bBent) { return (bBent ? FString("#define BentCopies 1\n") : FString()) + InstanceStreamSource; }
} // namespace

// bBent counts only together with bInstanced, and of the material numbers only 1 makes a
// difference here. A copy's program reads the instance stream from location 4 on while a plain one
// reads UV sets there, so the vertex layout bound for the draw has to follow bInstanced. The bend
// choice should be the same as the one given to ShadowVertex, or a copy and its shadow would take
// different shapes.
FString GLSceneShaders::SceneVertex(bool bInstanced, bool bCheap, int32 MaterialShader, bool bBent)
{
    // Every define must stand before the text that tests it, and each ends in a newline because a
    // directive takes up its whole line. TerrainPalette is set only for cheap, plain terrain, the
    // one case whose main calls ReadPalette. The cheap terrain fragment program reads vPalette and
    // vGrainMix, so it can be linked only with this variant, not with an instanced one. For
    // instance (false, true, 1, false) yields CheapShading and TerrainPalette, while (true, true,
    // 1, true) yields CheapShading, Instanced and BentCopies, followed by the stream.
    return FString("#version 330 core\n") + (bCheap ? "#define CheapShading 1\n" : "") +
           (bCheap && !bInstanced && MaterialShader == 1 ? "#define TerrainPalette 1\n" : "") +
           (bInstanced ? FString("#define Instanced 1\n") + InstanceStream(bBent) : FString()) + SceneVertexSource;
}
// bOneCascade has an effect only with bCheap: then the near map is never read and each sun lookup
// goes to uShadowMap1. MaterialShader is written out unchecked; a number outside 0 to 3 matches
// none of the special cases and is shaded as kind 0, lit and opaque. The distance fade keeps or
// discards whole pixels by their distance and screen position instead of blending, so a fading
// piece still writes full alpha if its kind does. Its text declares uFade, which therefore exists
// only in that variant.
FString GLSceneShaders::SceneFragment(int32 MaterialShader, bool bDistanceFade, bool bCheap, bool bOneCascade)
{
    // One program per material shader, its kind a constant: a software rasteriser runs both
    // sides of every branch for every pixel, so the kinds' paths a pixel does not take must not
    // be in its program at all. The distance fade is a variant of its own for the same reason.
    const FString Fade = bDistanceFade ? "#define DistanceFade 1\nuniform vec2 uFade; // start, end (cm)\n" + FRenderDistanceFade::ShaderSource() : FString();
    // The sky and fade helpers go before the body because its fog calls SkyColor and its main
    // calls the DistanceFade functions. The words after the number do not become part of the
    // macro, since GLSL removes comments before it handles directives. The sky's colours enter
    // this program under two sets of names: uZenith, uHorizon and uGround tint the fog through
    // SkyColor, while uSkyZenith, uSkyHorizon and uSkyGround light the surfaces, so a caller has
    // to set both. A uniform that a variant does not use may be dropped at linking; its location
    // is then -1, which glUniform calls ignore.
    return FString("#version 330 core\n#define MaterialShader ") + std::to_string(MaterialShader) +
           " // 0 vertex colour, 1 terrain, 2 unlit, 3 translucent\n" + (bCheap ? "#define CheapShading 1\n" : "") +
           (bCheap && bOneCascade ? "#define OneCascade 1\n" : "") + SkyFunction + Fade +
           SceneFragmentSource;
}
// bBent is ignored unless bInstanced is set. The instanced variant takes each copy's frame from
// the stream and has no uModel, while the plain one needs uModel set for every piece; both take
// uLightViewProjection, so the caller can set that matrix the same way for either.
FString GLSceneShaders::ShadowVertex(bool bInstanced, bool bBent)
{
    // The two cases differ in who supplies the version line: the instanced body has none and gets
    // it here, in front of the stream, while the plain source already starts with its own and
    // would fail to compile with a second one before it. Both arms are made FString so that the
    // conditional has a single type.
    return bInstanced ? FString("#version 330 core\n") + InstanceStream(bBent) + InstancedShadowVertexSource : FString(ShadowVertexSource);
}
// One fragment stage serves both shadow vertex variants, as it reads nothing from them. Adding an
// input here would mean adding a matching output to each vertex source it is linked with.
FString GLSceneShaders::ShadowFragment() { return ShadowFragmentSource; }
// Its position must be worked out with the same expressions as the plain path of SceneVertex,
// uModel times the position and then uViewProjection times that, with gl_Position invariant in
// both. GLSL promises equal results only under those conditions; folding the two matrices into one
// product here, for example, could shift depths in the last bits and let a piece fail against its
// own depth. The matrices set for the two passes have to be the same too. Copies and bent pieces
// are not covered by this program.
FString GLSceneShaders::DepthVertex() { return DepthVertexSource; }
// Draw three vertices with no attributes; a core profile context still wants a vertex array object
// bound. The corners fall at (-1, -1), (3, -1) and (-1, 3), so the long side runs just through the
// screen's corner (1, 1) and vNdc spans -1 to 1 over what is visible. A single triangle has no
// diagonal seam where pixels would be shaded twice. Its depth is the far plane's, so with depth
// testing on against a buffer cleared to 1 it passes with a less-or-equal test but not with a
// strict less.
FString GLSceneShaders::FullscreenVertex() { return FullscreenVertexSource; }
// To be linked with FullscreenVertex, which supplies vNdc. The helper's uniforms are the same
// names the scene fragment program uses for fog matched to the sky; giving both programs the same
// values is what makes distant ground melt into the sky behind it without a visible edge.
FString GLSceneShaders::SkyFragment() { return WithSky(SkyFragmentSource); }
// Upscale is clamped to 0 to 2 and PoweredRanges cut to its three low bits, so stray values cannot
// reach the text. In the shader 0 and 1 read the scene alike, the sampler's filter doing any
// blending; only 2 takes the five-read path, whose merged taps need linear filtering on uHdr.
// PoweredRanges 5 gives shadows and highlights a power and midtones none. A bit left clear while
// that range's power is not one silently loses its contrast and gamma. With bGrade off the bits
// change the text but not the picture.
FString GLSceneShaders::ToneFragment(bool bSmoothEdges, int32 Upscale, bool bGrade, bool bFilmTouches, int32 PoweredRanges)
{
    // Each switch is a constant of its own program: a software rasteriser runs both sides of a
    // branch on a uniform for every pixel, and the edge smoothing's taps alone cost several
    // times the rest of the pass.
    return Str::Printf("#version 330 core\n#define SmoothEdges %d\n// 0: the scene is at the frame's size; 1: scaled up by blending; "
                       "2: scaled up with sharp edges.\n#define Upscale %d\n#define Grade %d\n#define FilmTouches %d\n"
                       "// The grade's ranges whose power is not one: 1 shadows, 2 midtones, 4 highlights.\n#define PoweredRanges %d\n",
                       bSmoothEdges ? 1 : 0, std::clamp(Upscale, 0, 2), bGrade ? 1 : 0, bFilmTouches ? 1 : 0, PoweredRanges & 7) +
           ToneFragmentSource;
}
// Red carries the mean brightness and green the mean of each tap's strongest channel, not the
// single highest value. With uCell at 0.125, a pixel at 0.3125 across falls in cell floor(2.5) =
// 2, so its corner is 0.25 and its first tap sits 0.015625 further in. uRows then squeezes the
// height: with (0.25, 1) a tap at 0 reads the picture at 0.25. Each tap is capped at 60000 before
// summing, so one extreme pixel cannot run away with the mean, and the result stays below a half
// float's limit of 65504.
FString GLSceneShaders::MeterFragment() { return MeterFragmentSource; }
// The picture coordinate comes from gl_FragCoord and not from vNdc, so uTargetSize must be the
// target's size in pixels and the viewport should start at the target's origin. On a target 200
// pixels high the bottom row reads 0.5 / 200 = 0.0025, or 0.9975 when flipped. The colour is
// passed on unchanged, with no exposure or encoding.
FString GLSceneShaders::StretchFragment(bool bFlipY)
{
    // Only the short header goes through Printf; the shader body is appended afterwards, so a
    // percent sign in the GLSL would never be taken for a format. The flag is written as 1 or 0
    // because the body compares FlipY with a number.
    return Str::Printf("#version 330 core\n#define FlipY %d\n", bFlipY ? 1 : 0) + StretchFragmentSource;
}
