#pragma once
// Replays an UCanvas drawing list over the frame, batch by batch, in recording order: the
// frame's vertices and indices go up in one buffer each, then one indexed draw per batch, or a
// few where large untextured items are drawn by a program that reads no texture.

#include "Engine/Render/Canvas.h"
#include "Engine/Render/Private/GLProgram.h"
#include "Engine/Render/Private/GLTextureCache.h"

class FGLCanvasRenderer
{
public:
    explicit FGLCanvasRenderer(FGLTextureCache& InTextures);
    ~FGLCanvasRenderer();

    bool Init(FString& OutError);
    /// Draws the canvas into the bound framebuffer of Width x Height pixels; returns triangles.
    /// bFlipY stores the top row first (render targets sampled later as textures).
    int32 Render(const UCanvas& Canvas, GLuint TargetFramebuffer, int32 Width, int32 Height, bool bFlipY = false);

private:
    FGLTextureCache& Textures;
    FGLProgram Program;
    FGLProgram UntexturedProgram;
    TArray<FCanvasDrawRange> Ranges; // reused between frames
    GLuint Vao = 0, Vbo = 0, Ibo = 0;
    GLuint NearestSampler = 0;
    size_t VboCapacity = 0, IboCapacity = 0;
};
