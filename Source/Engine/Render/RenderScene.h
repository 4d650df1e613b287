#pragma once
// What one frame shows: primitives (a mesh placed in the world with its materials), the camera,
// the sun, the sky, local lights, fog, exposure and post-process volumes. Plain data the game
// (or the world's components) fills each frame and hands to IRenderer::RenderFrame. Game
// thread only.

#include "Engine/Render/RenderDistanceFade.h"
#include "Engine/Render/RenderMaterial.h"
#include "Engine/Render/RenderMesh.h"
#include "Engine/Render/PostProcessSettings.h"

/// One copy of an instanced primitive's mesh: where it stands, its own colour and scalars,
/// and, for a copy bent along a cubic Hermite span, the span. The floats are laid out as the
/// renderer streams them to the GPU, one copy after another.
struct FRenderInstance
{
    /// The copy's frame (for a bent copy, the frame the span is given in): a turn, an axis scale
    /// and a move, without shear.
    FRenderMatrix LocalToWorld;
    /// Multiplies the material's "Color" (red, green, blue; alpha is kept).
    FRenderColor Tint{1, 1, 1, 1};
    /// Multiply the material's "EmissiveScale", "Opacity" and "Roughness"; the fourth is spare.
    float Scalars[4] = {1, 1, 1, 1};
    /// The span (start point, start tangent, end point, end tangent in xyz) and how the mesh
    /// lies along it: BendStart.w the mesh's least X, BendStartTangent.w one over the mesh's X
    /// extent (0: not bent), BendEnd.w and BendEndTangent.w the cross scales of Y and Z.
    float BendStart[4] = {0, 0, 0, 0};
    float BendStartTangent[4] = {0, 0, 0, 0};
    float BendEnd[4] = {0, 0, 0, 1};
    float BendEndTangent[4] = {0, 0, 0, 1};
    /// The direction the bent mesh's Z keeps toward (xyz).
    float BendUp[4] = {0, 0, 1, 0};
    /// The copy's bounding sphere in the world, for culling.
    FRenderVec3 Center;
    float Radius = 0;

    bool IsBent() const { return BendStartTangent[3] > 0; }
    /// Bends the copy along the span from (P0, T0) to (P1, T1), the mesh's X from MinX to MaxX
    /// running from start to end, and works out its bounds (the mesh's local box given).
    void SetBend(const FRenderVec3& P0, const FRenderVec3& T0, const FRenderVec3& P1, const FRenderVec3& T1, const FRenderVec3& Up,
                 float CrossY, float CrossZ, const FRenderVec3& MeshMin, const FRenderVec3& MeshMax);
    /// Bounds of an unbent copy of a mesh with that local box, placed by LocalToWorld.
    void SetBoundsFromMesh(const FRenderVec3& MeshMin, const FRenderVec3& MeshMax);
    /// Puts the copies in the order of how near their bounds come to Eye, nearest first; copies
    /// as near as each other keep their order.
    static void SortNearestFirst(TArray<FRenderInstance>& Copies, const FRenderVec3& Eye);
};
static_assert(sizeof(FRenderInstance) == 48 * sizeof(float), "the instance stream's layout");

/// A mesh placed in the world.
struct FRenderPrimitive
{
    TSharedPtr<FRenderMesh> Mesh;
    /// Material per section slot; a missing or null slot uses slot 0, then the default material.
    TArray<TSharedPtr<FRenderMaterial>> Materials;
    FRenderMatrix LocalToWorld;
    /// Per-primitive floats the shaders read (the terrain material reads its look from 0..3).
    float CustomData[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool bVisible = true;
    bool bHiddenInGame = false;
    bool bCastShadow = true;
    /// Not drawn beyond this distance from the camera (cm); 0 = no limit.
    float MaxDrawDistanceCm = 0;
    /// Thins out between the fade's start and end distance from the camera (opaque materials;
    /// no fade by default). Its shadow, which cannot thin out, ends halfway through the band.
    FRenderDistanceFade Fade;
    /// A coarser mesh drawn instead of Mesh when the bounds lie farther than LodDistanceCm from
    /// the camera (its sections wear the same material slots); null: always Mesh. Instanced
    /// copies take it one by one, and only at the quality levels that ask for it
    /// (FRenderQuality::InstanceLodShare, which scales the distance).
    TSharedPtr<FRenderMesh> LodMesh;
    float LodDistanceCm = 0;
    /// A still coarser stand-in, drawn instead of LodMesh by the copies whose bounds lie farther
    /// than FarLodDistanceCm (scaled by the same share, at the same levels; for a merged ground
    /// cell by its own share, FRenderQuality::GroundLodShare); null: LodMesh out to any distance.
    TSharedPtr<FRenderMesh> FarLodMesh;
    float FarLodDistanceCm = 0;
    /// A thinner mesh of the same surface with the same sections, drawn instead of Mesh (and
    /// LodMesh), in view and in the shadows, at the quality levels that draw coarse scenery
    /// (FRenderQuality::bCoarseScenery); null: Mesh at every level. Not for instanced copies.
    TSharedPtr<FRenderMesh> CoarseMesh;
    /// A thinner one still with the same sections, drawn instead of CoarseMesh at the levels
    /// that draw the coarsest scenery (FRenderQuality::bCoarsestScenery); null: CoarseMesh
    /// there too. Not for instanced copies.
    TSharedPtr<FRenderMesh> CoarsestMesh;
    /// One of many copies of a small mesh (an instanced component's): the renderer may merge
    /// it by place with the others wearing the same opaque material into one draw.
    bool bMergeable = false;
    /// Set: the mesh is drawn once for every copy in the list, each placed by its own frame
    /// (LocalToWorld is not used). The renderer draws all instanced primitives of one mesh
    /// wearing materials of the same content in one call per section, whichever component
    /// they came from. Only opaque, non-ground materials are drawn this way.
    TSharedPtr<const TArray<FRenderInstance>> Instances;
    /// Which component the primitive came from (0: not known): the renderer follows a piece
    /// from frame to frame by it, to tell a piece that moved from one that did not.
    uint64 SourceId = 0;
};

struct FRenderCamera
{
    FRenderVec3 Location;               ///< cm
    FRenderVec3 Forward{1, 0, 0};       ///< view direction
    FRenderVec3 Up{0, 0, 1};
    float HorizontalFovDeg = 90.0f;
    float NearCm = 5.0f;
    float FarCm = 200000.0f;

    /// A camera at Location turned by pitch and yaw in degrees (yaw 0 looks along +X).
    static FRenderCamera FromRotation(const FRenderVec3& Location, float PitchDeg, float YawDeg, float FovDeg = 90.0f);
};

struct FRenderSun
{
    FRenderVec3 Direction{-0.4f, -0.3f, -0.87f}; ///< the way the light travels (down is -Z)
    FRenderColor Color{1.0f, 0.96f, 0.9f, 1};
    float Intensity = 1.4f;
    bool bCastShadows = true;
    /// Half size of the square around the camera that the shadow map covers (cm).
    float ShadowExtentCm = 4000.0f;
};

/// Ambient light from the sky and the sky's own gradient behind everything.
struct FRenderSky
{
    FRenderColor ZenithColor{0.18f, 0.32f, 0.62f, 1};
    FRenderColor HorizonColor{0.62f, 0.70f, 0.78f, 1};
    FRenderColor GroundColor{0.12f, 0.10f, 0.08f, 1};
    float AmbientIntensity = 0.35f; ///< scale of the sky's light on surfaces

    /// This sky, taken as its full-daylight colours, as it looks with the sun SunElevationDeg
    /// above the horizon in the colour SunColor: the daylight colours with the sun well up, a
    /// glow of the sun's colour along the horizon and a dimmer zenith as it sets, and a dark
    /// blue night sky once it is 6 degrees below. The ambient intensity is kept.
    FRenderSky UnderSun(float SunElevationDeg, const FRenderColor& SunColor) const;
};

enum class ELocalLightType : uint8
{
    Point,
    Spot,
};

struct FRenderLocalLight
{
    ELocalLightType Type = ELocalLightType::Point;
    FRenderVec3 Position;              ///< cm
    FRenderVec3 Direction{1, 0, 0};    ///< spot lights: the cone's axis
    FRenderColor Color{1, 1, 1, 1};
    float Intensity = 8.0f;            ///< in Units
    ELightUnits Units = ELightUnits::Unitless;
    float RadiusCm = 1000.0f;          ///< no light beyond this distance
    float InnerConeDeg = 20.0f;        ///< spot lights: full light inside this half angle
    float OuterConeDeg = 35.0f;        ///< spot lights: none outside this half angle
};

/// Exponential height fog: density falls off with height above FogHeightCm.
struct FRenderFog
{
    bool bEnabled = false;
    FRenderColor Color{0.5f, 0.55f, 0.6f, 1};
    float Density = 0.0002f;       ///< per cm at FogHeightCm
    float HeightFalloff = 0.0002f; ///< per cm
    float FogHeightCm = 0.0f;
    float StartDistanceCm = 0.0f;
    /// Beyond this distance everything is fully fogged (rising smoothly from StartDistanceCm);
    /// 0: only the exponential fog.
    float EndDistanceCm = 0.0f;
    float MaxOpacity = 1.0f;
    /// The fog takes the sky's colour in each direction (with the sky drawn), so distant
    /// ground dissolves into the sky behind it; otherwise Color.
    bool bMatchSky = false;

    /// The distance beyond which this fog hides everything exactly (complete fog in the sky's
    /// colour with the sky drawn), so nothing there need be drawn; 1e30 when there is none.
    float FullyHiddenBeyondCm(bool bSkyDrawn) const
    {
        return bEnabled && bMatchSky && bSkyDrawn && MaxOpacity >= 1.0f && EndDistanceCm > StartDistanceCm ? EndDistanceCm : 1e30f;
    }
};

struct FRenderScene
{
    TArray<FRenderPrimitive> Primitives;
    FRenderCamera Camera;
    FRenderSun Sun;
    bool bSunEnabled = true;
    FRenderSky Sky;
    /// Up to MaxLocalLights are used each frame, the nearest to the camera first.
    TArray<FRenderLocalLight> LocalLights;
    FRenderFog Fog;
    /// Scale of the scene light on top of the adapted exposure (FAutoExposure).
    float Exposure = 1.0f;
    /// The world's clock when the frame was gathered (s): the eye adapts over the time between
    /// drawn frames.
    double WorldSeconds = 0.0;
    /// Drawn when the sky gradient is off (linear).
    FRenderColor ClearColor{0, 0, 0, 1};
    bool bDrawSky = true;
    /// The post-process volumes blended into the final picture (PostProcess::Blend).
    TArray<FRenderPostVolume> PostVolumes;
    /// The share of the target's width and height the scene is drawn at, 10 to 100; below 100
    /// the picture is scaled up to the target in the tone pass (fewer pixels to light).
    float ScreenPercentage = 100.0f;
    /// Scaling up reconstructs sharp edges (a Catmull-Rom filter) instead of blending the four
    /// nearest pixels.
    bool bSharpUpscale = false;
    /// The overall quality level the scene is drawn at, 0 (LOW) to 3 (EPIC): what each level
    /// costs is FRenderQuality::ForLevel's.
    int32 Quality = 3;
    /// Rows of the target at its top and at its bottom that what is drawn over the scene covers
    /// whole with opaque bars (a letterbox): the scene is lit only in the band between them, and
    /// whatever lies wholly outside that band of the view is left out (its shadow is kept).
    int32 CoveredTopRows = 0;
    int32 CoveredBottomRows = 0;

    static constexpr int32 MaxLocalLights = 16;
};
