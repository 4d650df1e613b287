#pragma once
// Replays an FCanvas drawing list over the frame, batch by batch, in recording order.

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
    int32 Render(const FCanvas& Canvas, GLuint TargetFramebuffer, int32 Width, int32 Height);

private:
    FGLTextureCache& Textures;
    FGLProgram Program;
    GLuint Vao = 0, Vbo = 0;
    size_t VboCapacity = 0;
};
