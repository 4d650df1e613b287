#pragma once
// The scene renderer's GLSL sources: the lit scene program (every material shader), the depth-only
// shadow and view programs, the sky and the tone map with its optional edge smoothing. The sky's colour
// function is shared by the sky and the fog, so distant ground fades into exactly the sky behind it.

#include "Engine/Core/CoreTypes.h"

namespace GLSceneShaders
{
/// bInstanced: the variant that places and tints each copy of an instanced draw by its own
/// stream (FRenderInstance from location 4 on); with bBent it also bends the copies that have a
/// span (laid pieces), work a software rasteriser would otherwise pay for every corner of every
/// straight copy, since it runs both sides of a branch.
/// bCheap: the low-quality variant (FRenderQuality::bCheapShading), whose fragment stage finds
/// the shadow lookups itself instead of taking them from the vertices, and whose ground program
/// (MaterialShader 1) reads its chunk's palette once a vertex.
FString SceneVertex(bool bInstanced = false, bool bCheap = false, int32 MaterialShader = 0, bool bBent = false);
/// The lit scene program's fragment stage for one material shader (EMaterialShader as a number);
/// bDistanceFade: the variant that thins the surface out between uFade's start and end distance
/// (FRenderDistanceFade), kept apart so that nothing else pays for it. bCheap: the low-quality
/// variant (FRenderQuality::bCheapShading): one shadow compare, one grain reading, no highlights.
/// bOneCascade (with bCheap): only the wide sun cascade is looked up, for the levels that draw
/// no near one (FRenderQuality::ShadowCascades 1).
FString SceneFragment(int32 MaterialShader, bool bDistanceFade = false, bool bCheap = false, bool bOneCascade = false);
/// The shadow map's vertex stage; bInstanced and bBent as for SceneVertex.
FString ShadowVertex(bool bInstanced = false, bool bBent = false);
FString ShadowFragment();
/// A single piece's depth in view, as SceneVertex places a piece that is not instanced (its
/// gl_Position invariant in both); drawn with ShadowFragment.
FString DepthVertex();
FString FullscreenVertex();
FString SkyFragment();
/// The tone map with only the parts a frame uses: edge smoothing, how the scene is scaled up
/// (0: not, 1: blended, 2: sharp), the colour grade, and the vignette and film grain.
FString ToneFragment(bool bSmoothEdges, int32 Upscale, bool bGrade, bool bFilmTouches, int32 PoweredRanges = 7);
/// The exposure meter: the mean brightness of the frame over a small grid of cells.
FString MeterFragment();
/// A picture stretched over the whole target, read between its pixels (linear filtering), and
/// turned upside down with bFlipY.
FString StretchFragment(bool bFlipY);
} // namespace GLSceneShaders
