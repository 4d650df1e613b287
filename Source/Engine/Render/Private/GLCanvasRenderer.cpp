/*
 * Draws a UCanvas into a framebuffer with two shader programs, one that samples a texture and one
 * that writes the vertex colour alone. Init builds the programs, the sampler and the vertex layout
 * and must succeed before Render is called. Render uploads the canvas's vertices and indices
 * whole, then walks its batches and their draw ranges in order, changing GL state only where it
 * differs from what was set last. The GL context must be current for all of this, the destructor
 * included.
 */
#include "Engine/Render/Private/GLCanvasRenderer.h"
#include "Engine/Render/TextRunCache.h"

#include <algorithm>
#include <cstddef>

namespace
{
// Canvas positions are pixels from the top left. On an 800 x 600 target (0, 0) becomes (-1, 1) and
// (800, 600) becomes (1, -1); a uFlipY of -1 turns the picture upside down.
const char* CanvasVertexSource = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uInvSize;
uniform float uFlipY;
out vec2 vUV;
out vec4 vColor;
void main()
{
    vUV = aUV;
    vColor = aColor;
    float Y = 1.0 - aPosition.y * uInvSize.y * 2.0;
    gl_Position = vec4(aPosition.x * uInvSize.x * 2.0 - 1.0, Y * uFlipY, 0.0, 1.0);
}
)";

// With uAlphaOnly set, the texture only masks the vertex colour through its alpha and its own RGB
// is ignored.
const char* CanvasFragmentSource = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uAlphaOnly;
out vec4 oColor;
void main()
{
    vec4 T = texture(uTexture, vUV);
    oColor = uAlphaOnly != 0 ? vec4(vColor.rgb, vColor.a * T.a) : vColor * T;
}
)";

// Untextured items: their texel is white, so the colour alone is what the textured program
// writes for them, to the bit.
const char* UntexturedFragmentSource = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";
} // namespace

FGLCanvasRenderer::FGLCanvasRenderer(FGLTextureCache& InTextures)
    : Textures(InTextures)
{
}

FGLCanvasRenderer::~FGLCanvasRenderer()
{
    if (NearestSampler)
    {
        glDeleteSamplers(1, &NearestSampler);
    }
    // Init makes these three together, so the vertex array's name answers for the buffers too.
    if (Vao)
    {
        glDeleteVertexArrays(1, &Vao);
        glDeleteBuffers(1, &Vbo);
        glDeleteBuffers(1, &Ibo);
    }
}

bool FGLCanvasRenderer::Init(FString& OutError)
{
    FString Error;
    if (!Program.Build(CanvasVertexSource, CanvasFragmentSource, Error))
    {
        OutError = "canvas shader: " + Error;
        return false;
    }
    if (!UntexturedProgram.Build(CanvasVertexSource, UntexturedFragmentSource, Error))
    {
        OutError = "untextured canvas shader: " + Error;
        return false;
    }
    // A sampler object overrides the filter and wrap settings of whatever texture is on its unit,
    // so the texture's own settings stay unchanged.
    glGenSamplers(1, &NearestSampler);
    glSamplerParameteri(NearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(NearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(NearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(NearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &Vao);
    glGenBuffers(1, &Vbo);
    glGenBuffers(1, &Ibo);
    // The vertex array records the index buffer bound while it is bound, and each attribute
    // records the buffer in GL_ARRAY_BUFFER at the time of its call, so both buffers are bound
    // first.
    glBindVertexArray(Vao);
    glBindBuffer(GL_ARRAY_BUFFER, Vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Ibo);
    const GLsizei Stride = sizeof(FCanvasVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(offsetof(FCanvasVertex, X)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(offsetof(FCanvasVertex, U)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, Stride, reinterpret_cast<void*>(offsetof(FCanvasVertex, Color)));
    glBindVertexArray(0);
    return true;
}

// Width and Height must be above 0 when there is something to draw, as both divide. Depth testing
// and culling are left off and TargetFramebuffer stays bound.
int32 FGLCanvasRenderer::Render(const UCanvas& Canvas, GLuint TargetFramebuffer, int32 Width, int32 Height, bool bFlipY)
{
    const TArray<FCanvasVertex>& Vertices = Canvas.GetVertices();
    const TArray<uint32>& Indices = Canvas.GetIndices();
    if (Indices.empty())
    {
        return 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, TargetFramebuffer);
    glViewport(0, 0, Width, Height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(Vao);
    glBindBuffer(GL_ARRAY_BUFFER, Vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Ibo);
    const size_t Bytes = Vertices.size() * sizeof(FCanvasVertex);
    // A fresh store every frame (orphaning): the driver never waits for last frame's draws
    // to finish reading the old one.
    VboCapacity = std::max(VboCapacity, Bytes);
    // The capacity never shrinks: after a frame of 40 KB, one of 10 KB still gets a 40 KB store
    // and fills only its start.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(VboCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(Bytes), Vertices.data());
    const size_t IndexBytes = Indices.size() * sizeof(uint32);
    IboCapacity = std::max(IboCapacity, IndexBytes);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(IboCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(IndexBytes), Indices.data());
    // Program comes last so that it is the one in use afterwards: the uTexture call and the
    // starting value of bTexturedInUse rely on that.
    for (FGLProgram* Each : {&UntexturedProgram, &Program})
    {
        Each->Use();
        Each->Set2("uInvSize", 1.0f / float(Width), 1.0f / float(Height));
        Each->Set("uFlipY", bFlipY ? -1.0f : 1.0f);
    }
    Program.Set("uTexture", 0);
    bool bTexturedInUse = true;
    bool bNearestBound = false;
    glActiveTexture(GL_TEXTURE0);
    // State changes only where a batch differs from the one before it: the canvas merges what
    // it can, so a whole interface is usually a handful of draws.
    int32 LastBlend = -1;
    // These start at values meaning nothing is set yet, so the first batch sets its state whatever
    // an earlier frame left.
    int32 LastAlphaOnly = -1;
    GLuint LastTexture = ~0u;
    for (const FCanvasBatch& Batch : Canvas.GetBatches())
    {
        if (Batch.NumIndices == 0)
        {
            continue;
        }
        if (int32(Batch.BlendMode) != LastBlend)
        {
            LastBlend = int32(Batch.BlendMode);
            switch (Batch.BlendMode)
            {
            case ECanvasBlendMode::Opaque: glDisable(GL_BLEND); break;
            case ECanvasBlendMode::Translucent:
            case ECanvasBlendMode::AlphaOnly:
                glEnable(GL_BLEND);
                // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 leaves
                // 0.75, where the colour factors would leave 0.5.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case ECanvasBlendMode::Additive:
                glEnable(GL_BLEND);
                // Adds light to the colour and keeps the target's alpha.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            }
        }
        const GLuint Texture = Textures.Get(Batch.Texture);
        if (Texture != LastTexture)
        {
            LastTexture = Texture;
            glBindTexture(GL_TEXTURE_2D, Texture);
            // The text-run page's tiles land on the frame texel for pixel, so reading the
            // nearest texel is the filtered read to the bit, at a quarter of its fetches.
            const bool bOneToOne = Batch.Texture && Batch.Texture == FTextRunCache::Get().GetPage();
            if (bOneToOne != bNearestBound)
            {
                bNearestBound = bOneToOne;
                glBindSampler(0, bOneToOne ? NearestSampler : 0);
            }
        }
        Canvas.GetDrawRanges(Batch, Ranges);
        // The order must be kept, since blended ranges that overlap depend on what lies beneath
        // them.
        for (const FCanvasDrawRange& Range : Ranges)
        {
            // Equal flags mean the wrong program is in use: an untextured range while the textured
            // one is active, or the reverse.
            if (Range.bUntextured == bTexturedInUse)
            {
                bTexturedInUse = !Range.bUntextured;
                (bTexturedInUse ? Program : UntexturedProgram).Use();
            }
            // A uniform goes to the program in use: the textured one's is set while it is.
            const int32 AlphaOnly = Batch.BlendMode == ECanvasBlendMode::AlphaOnly ? 1 : 0;
            // The value is remembered only when it is set, so an alpha-only batch that opens with
            // untextured ranges still sets it at its first textured one.
            if (bTexturedInUse && AlphaOnly != LastAlphaOnly)
            {
                LastAlphaOnly = AlphaOnly;
                Program.Set("uAlphaOnly", AlphaOnly);
            }
            // With an index buffer bound, the last argument is an offset in bytes: a FirstIndex of
            // 6 gives 24.
            glDrawElements(GL_TRIANGLES, GLsizei(Range.NumIndices), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(size_t(Range.FirstIndex) * sizeof(uint32)));
        }
    }
    glDisable(GL_BLEND);
    // The sampler belongs to the texture unit, not to the texture; left bound, it would force
    // nearest filtering on whatever is drawn from unit 0 next.
    if (bNearestBound)
    {
        glBindSampler(0, 0);
    }
    glBindVertexArray(0);
    return Canvas.GetTriangleCount();
}
