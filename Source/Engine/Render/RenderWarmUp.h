#pragma once
// Scratch pictures that warm a new renderer before its first frame. The software rasteriser
// compiles the code of each program for each state it is drawn under (blending, depth writes,
// the targets' formats, the textures it samples, a visibility query) the first time a draw
// needs it, and a site's first frame would otherwise pay for all of them at once (the first
// time a machine compiles them, seconds). These pictures hold one small piece of each kind the
// scene renderer draws differently that a site's first frames show: ground with and without a
// texture (merged into batches), lit and unlit props, props that thin out with distance,
// instanced copies, translucent ones, with the sun's shadows, fog, the sky, local lights, the
// exposure meter, the tone pass plain and graded, and a canvas with every blend mode. Drawn
// into a corner of the frame by IRenderer::WarmUp, they leave no trace in what the renderer
// draws next.
//
// Made on the thread that starts the renderer, before the renderer's own thread, so the meshes
// and textures always take the same ids at the same point of a start.

#include "Engine/Render/Canvas.h"
#include "Engine/Render/RenderScene.h"

struct FRenderWarmUp
{
    /// The size drawn at (pixels). The software rasteriser compiles a program's code apart for
    /// textures whose sides are powers of two and for those whose sides are not, so neither
    /// side, nor either side of the scene lit at a lower level's share of it, is one: a frame's
    /// targets never are (1280 x 720 and its shares), and the warm-up then compiles what the
    /// first frames draw with.
    static constexpr int32 Width = 66;
    static constexpr int32 Height = 38;

    /// The scene pictures, drawn in order, commonest first: each one kind of piece on a floor,
    /// graded and with film touches, and metered but for the first, which is drawn at a fixed
    /// exposure as a site's first frames are; the last the floor alone under the plain tone
    /// pass at a fixed exposure.
    TArray<FRenderScene> Pictures;
    /// Tiles of every blend mode, textured with nearest and linear filtering.
    UCanvas Canvas;
    /// Textures the first frames draw with, uploaded before the pictures are drawn (the HUD's
    /// empty glyph and text-run pages: megabytes a first frame would otherwise upload).
    TArray<TSharedPtr<FRenderTexture>> Textures;
    /// Whether the frame capture's path is readied after the pictures (some 100 ms on the
    /// software rasteriser), when there is time; otherwise the renderer's second frame readies
    /// it, before any capture it serves.
    bool bReadyCapture = true;

    /// The pictures for frames drawn at Quality (FRenderScene::Quality, 0 to 3).
    static FRenderWarmUp Make(int32 Quality);
    /// The quality level a new renderer's first frames likely draw at, before the player's
    /// settings are read: a window on a software rasteriser starts at the level a first launch
    /// there picks, anything else at the scene's default.
    static int32 StartLevel(bool bWindow, const FString& RendererName);
};
