#pragma once
// What each overall quality level (the video settings' LOW, MEDIUM, HIGH, EPIC) costs the
// scene renderer: how many of the frame's pixels are lit, how fine and how far the sun's
// shadows are, how much work each pixel's shading does and whether the tone pass smooths
// edges. EPIC and HIGH draw the full picture; MEDIUM and LOW are for machines without a GPU,
// where every lit pixel is paid on the CPU. Plain data; any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntPoint.h"

struct FRenderQuality
{
    /// The level this row was made for, 0 (LOW) to 3 (EPIC).
    int32 Level = 3;
    /// Share of the frame's width and height the scene is lit at, on top of the player's own
    /// resolution scale (percent, 10 to 100); below 100 the tone pass scales the picture up.
    float ScenePercentage = 100.0f;
    /// Side of each sun shadow cascade's depth map, texels.
    int32 ShadowMapSize = 2048;
    /// Share of the sun's own shadow distance that is shadowed (0 to 1).
    float ShadowDistanceShare = 1.0f;
    /// Share of every small mesh's fade and draw distance (grass, pebbles, dressing; 0 to 1).
    float ViewDistanceShare = 1.0f;
    /// Copies of an instanced mesh with a coarser stand-in (the backdrop's pines) are drawn from
    /// it beyond their stand-in distance times this share; 0: always the full mesh, as EPIC and
    /// HIGH draw them.
    float InstanceLodShare = 0.0f;
    /// Merged ground cells with a coarser stand-in (the voxel ground's half-resolution chunks)
    /// change to it from their stand-in distance times this share; 1: at the distance the ground
    /// asks for.
    float GroundLodShare = 1.0f;
    /// Merged ground cells with a still coarser stand-in (the quarter-resolution chunks) change
    /// to it from its distance times this share; 0: never, the half-resolution one out to the
    /// horizon, as every level but LOW draws the ground.
    float GroundFarLodShare = 0.0f;
    /// Small pieces (stones, bushes, boulders, props) narrower on screen than this many of the
    /// lit scene's pixels are left out, with their shadows: on a software rasteriser a triangle
    /// costs a block of pixels however few it covers. 0: every piece in view is drawn.
    float MinScreenPixels = 0.0f;
    /// Large scenery with a thinner version of itself (the backdrop's land out to the horizon)
    /// is drawn from that version (FRenderPrimitive::CoarseMesh).
    bool bCoarseScenery = false;
    /// Such scenery with a thinner version still (FRenderPrimitive::CoarsestMesh) is drawn from
    /// that one (with bCoarseScenery).
    bool bCoarsestScenery = false;
    /// Sun shadow cascades drawn: 2 (a sharp near one and a wide far one) or 1 (the wide one).
    int32 ShadowCascades = 2;
    /// The sun's direction as the shadow map takes it moves in steps of this many degrees of
    /// its height and bearing, so a map of still ground is drawn again only every few seconds
    /// of a moving sun rather than every frame; 0: it follows the sun exactly.
    float ShadowSunStepDeg = 0.0f;
    /// The shadow box is a square round the camera that stays put while the camera moves a few
    /// metres, holding every caster in it whichever way the view looks, so that walking and
    /// turning keep the map; off, the box fits the view and only casters whose shadow lands in
    /// view are drawn (sharper, but drawn again whenever the view moves).
    bool bShadowAroundCamera = false;
    /// Most local lights (lamps, work lights) a frame lights with, the nearest to the camera.
    int32 MaxLocalLights = 16;
    /// Cheap shading: one shadow compare instead of four, the ground's detail picture read from
    /// the one side a face turns to (two readings, broad and fine, instead of nine), no
    /// highlights from the sun or the lamps.
    bool bCheapShading = false;
    /// Each shadow compare reads the one texel of the map nearest the point instead of blending
    /// the four round it: shadow edges step texel by texel instead of shading off over one.
    bool bNearestShadowTexel = false;
    /// The tone pass smooths edges (when the scene has no multisampling) and rebuilds a scaled
    /// scene with sharp edges; off, it reads the scene once per pixel.
    bool bSmoothEdges = true;

    /// The row of a level; levels outside 0..3 are held to the nearest one.
    static FRenderQuality ForLevel(int32 Level);
    /// Whether a GL renderer name ("llvmpipe (LLVM 15.0.6, 256 bits)") is a software rasteriser.
    static bool IsSoftwareRasteriser(const FString& RendererName);
    /// The level and frame size a first launch starts on: LOW at 1280 x 720 in a window on a
    /// software rasteriser (a machine without a GPU), where every lit pixel is paid on the CPU.
    static constexpr int32 SoftwareStartLevel = 0;
    static constexpr int32 SoftwareStartWidth = 1280, SoftwareStartHeight = 720;
    /// The window a software first launch opens on a desktop of that size: 1280 x 720, or on a
    /// desktop narrower or lower than that the largest 16:9 window that fits it. An unknown
    /// desktop (a side below 1) gives 1280 x 720.
    static FIntPoint SoftwareStartSize(const FIntPoint& Desktop);
};
