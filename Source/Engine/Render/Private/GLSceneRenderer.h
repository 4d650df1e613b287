#pragma once
// Draws an FRenderScene into an HDR target and tone-maps it into the frame: sky gradient,
// sun shadow map, opaque primitives, translucent primitives back to front, exponential
// height fog, exposure and a filmic curve.

#include "Engine/Render/Private/GLProgram.h"
#include "Engine/Render/Private/GLTextureCache.h"
#include "Engine/Render/Renderer.h"

class FGLSceneRenderer
{
public:
    FGLSceneRenderer(FGLTextureCache& InTextures);
    ~FGLSceneRenderer();

    bool Init(FString& OutError);
    /// Renders into TargetFramebuffer (Width x Height), overwriting it. bFlipY writes the
    /// picture top row first (for render targets that are later sampled as textures).
    void Render(const FRenderScene& Scene, GLuint TargetFramebuffer, int32 Width, int32 Height, FRenderFrameStats& Stats,
                bool bFlipY = false);

private:
    struct FGpuSection
    {
        GLuint Vao = 0, Vbo = 0, Ebo = 0;
        int32 NumIndices = 0;
        bool bVisible = true;
    };
    struct FGpuMesh
    {
        TWeakPtr<FRenderMesh> Source;
        uint64 Revision = 0;
        TArray<FGpuSection> Sections;
        FRenderVec3 BoundsMin, BoundsMax;
    };
    struct FDrawItem
    {
        const FRenderPrimitive* Primitive;
        const FGpuMesh* Mesh;
        float DistanceSq;
    };

    FGpuMesh* Upload(const TSharedPtr<FRenderMesh>& Mesh);
    static void FreeMesh(FGpuMesh& Mesh);
    struct FHdrTarget
    {
        GLuint Framebuffer = 0, Color = 0, Depth = 0;
        int32 Width = 0, Height = 0;
        uint64 LastUsedFrame = 0;
    };
    /// The HDR target of that size; a few sizes are kept (the frame and the previews).
    FHdrTarget& TargetFor(int32 Width, int32 Height);
    static void FreeTarget(FHdrTarget& Target);
    /// Fits shadow cascade Cascade to the part of the view from the camera out to SliceCm and
    /// draws its depth map (unless nothing it shows changed since it was last drawn).
    void RenderShadowMap(const FRenderScene& Scene, const TArray<FDrawItem>& Casters, int32 Cascade, float SliceCm,
                         FRenderMatrix& OutShadowMatrix);
    void DrawItems(const FRenderScene& Scene, const TArray<FDrawItem>& Items, bool bTranslucent, FRenderFrameStats& Stats);
    static const FRenderMaterial& MaterialFor(const FRenderPrimitive& Primitive, size_t Slot);

    FGLTextureCache& Textures;
    FGLProgram SceneProgram;
    FGLProgram ShadowProgram;
    FGLProgram SkyProgram;
    FGLProgram ToneProgram;
    GLuint EmptyVao = 0;
    /// The ground's detail picture, mipmapped and repeating.
    GLuint DetailTexture = 0;
    TArray<FHdrTarget> HdrTargets;
    uint64 FrameCounter = 0;
    /// Two sun shadow cascades: a sharp one for the ground near the camera and a wide one
    /// for the rest of the shadowed distance.
    static constexpr int32 NumCascades = 2;
    GLuint ShadowFramebuffer[NumCascades] = {}, ShadowDepth[NumCascades] = {};
    static constexpr int32 ShadowSize = 2048;
    TMap<uint64, FGpuMesh> Meshes;
    int32 FramesSinceCollect = 0;
    FRenderMatrix ViewProjection;
    float ViewAspect = 1.0f;
    /// Samples per pixel of the scene target: 4 where the context offers multisampling, else 1
    /// and the tone map smooths edges itself.
    int32 Samples = 1;
    FRenderMatrix ShadowMatrix[NumCascades];
    float ShadowTexelCm[NumCascades] = {};
    bool bShadowsThisFrame = false;
    bool bShadowMapValid[NumCascades] = {};
    uint64 ShadowMapHash[NumCascades] = {};
};
