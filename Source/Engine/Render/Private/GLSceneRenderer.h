#pragma once
// Draws an FRenderScene into an HDR target and tone-maps it into the frame: sky gradient,
// sun shadow map, opaque primitives, translucent primitives back to front, exponential
// height fog, exposure and a filmic curve.

#include "Engine/Render/AutoExposure.h"
#include "Engine/Render/ClosedSurface.h"
#include "Engine/Render/Private/CollectPacer.h"
#include "Engine/Render/Private/GLPassTimer.h"
#include "Engine/Render/Private/GLProgram.h"
#include "Engine/Render/Private/RangeAllocator.h"
#include "Engine/Render/Private/GLTextureCache.h"
#include "Engine/Render/Renderer.h"

struct FRenderQuality;

/// A plane A x + B y + C z + D = 0 with its normal pointing into the kept side.
struct FFrustumPlane
{
    float A = 0, B = 0, C = 0, D = 0;
};

/// Whether a caster's shadow can fall on anything in view: its bounding sphere, widened by
/// Margin and swept along the light for Length, must at some point of the sweep lie inside all
/// of the planes at once. What is left out only darkens shadow-map texels that no pixel in view
/// reads.
struct FShadowReach
{
    FFrustumPlane Planes[8] = {};
    int32 NumPlanes = 0;
    FRenderVec3 Dir;
    float Length = 0;
    float Margin = 0;
    bool Reaches(const FRenderVec3& Center, float Radius) const;
};

class FGLSceneRenderer
{
public:
    FGLSceneRenderer(FGLTextureCache& InTextures);
    ~FGLSceneRenderer();

    /// Builds the programs, the fixed buffers and the ground's detail texture.
    bool Init(FString& OutError);
    /// Read by Init: the anti-aliasing the settings ask for.
    EAntiAliasing AntiAliasing = EAntiAliasing::Auto;
    /// Read by Init: the quality level the first frames likely draw at (FRenderWarmUp::
    /// StartLevel), whose shadow maps it makes, so that they are not made twice at the start.
    int32 StartLevel = 3;
    /// A frame of the game went by undrawn (IRenderer::SkipFrame).
    void SkipFrame()
    {
        MeshCollect.Skip();
        GroupCollect.Skip();
    }
    /// Renders into TargetFramebuffer (Width x Height), overwriting it. bFlipY writes the
    /// picture top row first (for render targets that are later sampled as textures).
    /// ShadowView 0 is the frame's, 1 every picture drawn into a texture (previews): each keeps
    /// its own shadow maps, so a preview drawn every frame does not make the frame's maps be
    /// drawn again.
    void Render(const FRenderScene& Scene, GLuint TargetFramebuffer, int32 Width, int32 Height, FRenderFrameStats& Stats,
                bool bFlipY = false, int32 ShadowView = 0);
    /// Times the frame's passes into its stats when enabled.
    FGLPassTimer PassTimer;
    /// A software rasteriser shades and bins every vertex on the calling thread and starts its
    /// own threads on the pixels only once it is handed what was sent: each pass is handed over
    /// in parts of at least this many triangles, so those threads light the first parts while
    /// the rest is still being sent. 0: each pass whole, when it ends (a GPU needs no help).
    int32 HandOverTriangles = 0;
    /// The parts the renderer hands over on a software rasteriser: a millisecond or two of the
    /// calling thread's vertex work each, few enough that handing over costs little.
    static constexpr int32 SoftwareHandOverTriangles = 8000;
    /// The first part of a frame is a quarter of the others: the rasteriser's threads sit idle
    /// until it is handed over, and the later parts keep them busy while the rest is sent.
    static constexpr int32 FirstHandOverTriangles(int32 PartTriangles) { return PartTriangles / 4; }
    /// Draws each of Pictures into TargetFramebuffer (Width x Height, a corner of it is enough)
    /// through the frame's own passes, so that the rasteriser compiles the code every program
    /// needs under every state those passes set before a real frame asks for it; then forgets
    /// everything the pictures left behind (meshes, batches, copies, shadow maps and their
    /// history, targets, the eye's adaptation, the frame count), so the next frame draws exactly
    /// as this renderer's first would have. What was built on the way stays: the programs made
    /// on first use and the exposure meter's target. Only on a renderer that has drawn nothing
    /// yet (otherwise nothing is done); the target's pixels are left as they are. ShouldStop is
    /// asked before each picture; once it answers true the rest are not drawn.
    void WarmUp(const TArray<FRenderScene>& Pictures, GLuint TargetFramebuffer, int32 Width, int32 Height,
                const TFunction<bool()>& ShouldStop);
    /// Makes the buffers a frame's new meshes are placed in (sized for StartLevel's frames),
    /// once; until then, and for what no longer fits, each mesh section has buffers of its own.
    /// The software rasteriser clears a new buffer's memory as it makes it, about a millisecond
    /// a megabyte: done beside the start, while the map loads, a new view's first frame does
    /// not pay it. Context current; before or between frames.
    void MakeBufferPools();
    /// Whether the buffers MakeBufferPools makes are there. For tests.
    bool HasBufferPools() const { return VertexPool.Buffer != 0; }

private:
    struct FBatchMember
    {
        uint32 FirstIndex = 0, NumIndices = 0;
        FRenderVec3 Center;
        float Radius = 0;
    };
    struct FGpuSection
    {
        GLuint Vao = 0, Vbo = 0, Ebo = 0;
        int32 NumIndices = 0;
        /// Placed in the shared buffers (VertexPool, IndexPool) rather than buffers of its
        /// own: where its vertices and indices begin there (bytes), and how many bytes each.
        bool bPooled = false;
        size_t VertexByteOffset = 0, IndexByteOffset = 0;
        size_t VertexBytes = 0, IndexBytes = 0;
        /// The first index as a draw call takes it (an offset into the bound index buffer).
        const void* FirstIndex() const { return reinterpret_cast<const void*>(IndexByteOffset); }
        bool bVisible = true;
        /// A large section's triangles sorted into compact parts (local bounds): only the
        /// parts in view and short of full fog are drawn. Empty: drawn whole.
        TArray<FBatchMember> Clusters;
        /// The same vertices and indices with an instance stream beside them (made on the
        /// section's first instanced draw).
        mutable GLuint InstanceVao = 0;
        /// The section's surface was found on upload to close round solid pieces, its
        /// triangles then wound to face where their normals point, as the ground is
        /// (ClosedSurface::Wind): a camera outside every piece's box sees none of the faces
        /// turned away from it, so they are culled even where the material is two-sided. Not
        /// looked for in a mesh that says it is closed (FGpuMesh::bClosed).
        bool bFoundClosed = false;
        TArray<ClosedSurface::FPiece> ClosedPieces;
    };
    struct FGpuMesh
    {
        TWeakPtr<FRenderMesh> Source;
        uint64 Id = 0;
        uint64 Revision = 0;
        TArray<FGpuSection> Sections;
        FRenderVec3 BoundsMin, BoundsMax;
        /// The source mesh is closed (FRenderMesh::bClosed): its back faces are never drawn.
        bool bClosed = false;
    };
    struct FBatch
    {
        FGpuMesh Gpu;
        /// Each member's run of indices and bounds: one draw call draws the runs in view.
        TArray<FBatchMember> Members;
        uint64 ContentHash = 0;
        uint64 LastUsedFrame = 0;
        /// Whether the batch's box showed any pixel when last asked (the answer comes a frame
        /// later): a cell under the ground seen from above is skipped until it shows again.
        GLuint Query = 0;
        bool bQueryPending = false;
        bool bHidden = false;
        /// The view the last query was asked from (and the pending one's): an answer holds only
        /// for a camera still about there, since after a cut or a jump (a self-test's picture
        /// drawn from a new place) a box hidden from the old view may stand in plain sight.
        FRenderVec3 QueryEye, QueryForward, AnswerEye, AnswerForward;
    };
    /// The copies of every instanced primitive of one mesh whose materials have the same
    /// content, drawn in one call per section: those in view this frame, and those whose shadow
    /// may fall in view.
    struct FInstanceGroup
    {
        GLuint ViewBuffer = 0;
        TArray<FRenderInstance> View, Casters;
        /// The caster copies whose shadow can land in view, per sun cascade, and their stream.
        GLuint CascadeBuffer[2] = {0, 0};
        TArray<FRenderInstance> CascadeCasters[2];
        FRenderVec3 ViewCenter, CasterCenter;
        float ViewRadius = 0, CasterRadius = 0;
        uint64 CasterHash = 0;
        /// The group's key among InstanceGroups (its mesh, looks and fade): who it is from frame
        /// to frame.
        uint64 Key = 0;
        uint64 LastUsedFrame = 0;
        const FRenderPrimitive* First = nullptr;
        /// What the copies are drawn from: the first primitive's mesh, or its coarser stand-in
        /// for the group of its far copies.
        TSharedPtr<FRenderMesh> Mesh;
        /// Some copy this frame is mirrored (its frame turns the mesh inside out), so the
        /// group's faces are drawn from both sides even when its mesh is closed.
        bool bMirrored = false;
        /// Some copy this frame is bent along a span: the group is drawn with the programs
        /// that bend.
        bool bBent = false;
    };
    struct FDrawItem
    {
        const FRenderPrimitive* Primitive;
        const FGpuMesh* Mesh;
        float DistanceSq;
        /// A merged batch: world-space vertices (ground ones carrying their chunk's look in UV3).
        FBatch* Batch = nullptr;
        /// The farthest any of it lies from the camera (cm); 1e30 when not worked out.
        float FarthestCm = 1e30f;
        /// An instanced group: its view copies are drawn (its caster copies in the shadow pass).
        FInstanceGroup* Instanced = nullptr;
    };
    /// Leaves out the faces of an item that can never be seen, or none: the back faces of a
    /// one-sided material or of a section found closed and seen from outside
    /// (bFoundClosedSeenFromOutside, both wound as the ground is), and a closed mesh's inside
    /// faces (see FRenderMesh::bClosed), which a mirrored placement turns the other way on
    /// screen; copies some of which are mirrored keep every face.
    static void CullHiddenFaces(const FDrawItem& Item, const FRenderMaterial& Material, bool bFoundClosedSeenFromOutside = false);
    struct FRoomView;
    /// Sorts the frame's instanced primitives into groups, culls their copies one by one (by
    /// distance, the view and the walls of the Rooms the camera stands in), streams each
    /// group's copies and returns its draw items (their primitives live in InstancePrimitives
    /// until the next frame).
    void GatherInstanced(const TArray<const FRenderPrimitive*>& Members, const FRenderCamera& Camera, const FFrustumPlane* Planes,
                         const TArray<FRoomView>& Rooms, TArray<FDrawItem>& OutOpaque, TArray<FDrawItem>& OutCasters,
                         FRenderFrameStats& Stats);
    /// Binds a section's vertices with a stream of FRenderInstance copies beside them (its
    /// instance vertex array is made on first use).
    /// Points attributes 0 to 2 (position, normal, colour) and 3 onwards (UvChannels texture
    /// coordinates) of the bound vertex array at the bound FGpuVertex buffer, and enables them.
    static void PointVertexAttributes(int32 UvChannels, size_t BaseByteOffset = 0);
    static void BindInstanceStream(const FGpuSection& Section, GLuint Buffer);
    /// The instanced program of a scene program index, built on first use; false when it cannot be.
    bool EnsureInstancedProgram(int32 Index, bool bBent);
    TMap<uint64, FInstanceGroup> InstanceGroups;
    TArray<FRenderPrimitive> InstancePrimitives;
    /// The shadow pass's programs for straight copies and for copies some of which are bent.
    FGLProgram InstancedShadowProgram, BentShadowProgram;
    /// Voxel ground and instanced small meshes merged by place: every terrain or mergeable
    /// primitive whose centre lies in one cell of BatchCellCm (InstanceCellCm), wearing one material at one
    /// level of detail, becomes one vertex buffer and one draw call. Rebuilt only when a
    /// member's mesh, place or look changes.
    static constexpr float BatchCellCm = 1600.0f;
    /// How far the camera may move (cm) and turn (cosine of the angle) from where a batch's
    /// occlusion answer was asked and still trust it.
    static constexpr float OcclusionViewMoveCm = 150.0f;
    static constexpr float OcclusionViewTurnCos = 0.94f;
    static constexpr float InstanceCellCm = 400.0f;
    /// Gathers the batchable primitives into cells and returns the frame's batch draw items
    /// (their primitives live in BatchPrimitives until the next frame).
    void GatherBatches(const TArray<const FRenderPrimitive*>& Members, const FRenderCamera& Camera, TArray<FDrawItem>& OutItems,
                       FRenderFrameStats& Stats);
    static bool IsBatchable(const FRenderPrimitive& P);
    /// Draws the runs of a batch's members that lie inside Planes (and, given Rooms, are not
    /// hidden by the walls of one of them), in one call; returns the triangles drawn.
    static int32 DrawBatchRuns(const FBatch& Batch, const FFrustumPlane* Planes, const FShadowReach* Reach = nullptr,
                               const TArray<FRoomView>* Rooms = nullptr);
    /// Draws, in one call, the runs of a section whose bounds (placed by Transform when given)
    /// lie inside Planes and nearer to Eye than MaxGapCm (and, given Reach, whose shadow reaches
    /// the view; given Rooms, that no room's walls hide: HiddenByRoom); returns the triangles drawn.
    static int32 DrawRuns(const FGpuSection& S, const TArray<FBatchMember>& Runs, const FRenderMatrix* Transform,
                          const FFrustumPlane* Planes, const FRenderVec3& Eye, float MaxGapCm, const FShadowReach* Reach = nullptr,
                          const TArray<FRoomView>* Rooms = nullptr);
    /// Sections of at least this many triangles are cut into compact parts of at most TrianglesPerCluster.
    static constexpr size_t ClusterMinTriangles = 8192;
    static constexpr size_t TrianglesPerCluster = 512;
    /// The section's triangle list reordered part by part, with each part's run and bounds in
    /// OutClusters; small sections come back as they are, without parts.
    static TArray<uint32> ClusterTriangles(const FRenderMeshSection& Section, const TArray<uint32>& Triangles,
                                           TArray<FBatchMember>& OutClusters);
    /// Whether the faces turned away from the camera may be culled for this single piece's
    /// closed sections: the camera (with room for the near plane) lies outside every closed
    /// piece's box and the placement does not mirror the winding.
    static bool MayCullClosedFaces(const FGpuMesh& Mesh, const FRenderMatrix& LocalToWorld, const FRenderCamera& Camera);
    /// A room the camera stands in this frame: the room, the way from the world into its
    /// piece's frame (and how many of that frame's cm a world cm is), and the eye there.
    struct FRoomView
    {
        const FRenderRoom* Room = nullptr;
        FRenderMatrix WorldToLocal;
        float LocalPerWorld = 1.0f;
        FRenderVec3 Eye;
    };
    /// The rooms the camera stands in this frame: the parts of a merged batch or of a large
    /// piece (its runs) that their walls hide are left out one by one, as whole pieces are.
    TArray<FRoomView> ViewRooms;
    /// The room view of a piece whose mesh walls in a room the camera stands inside, with room
    /// left for the near plane; false otherwise.
    static bool StandsInRoom(const FRenderPrimitive& Piece, const FRenderCamera& Camera, FRoomView& OutView);
    /// Whether a world sphere lies wholly outside the room and out of sight through each of
    /// its openings from the eye.
    static bool HiddenByRoom(const FRoomView& View, const FRenderVec3& Center, float Radius);

    FGpuMesh* Upload(const TSharedPtr<FRenderMesh>& Mesh);
    /// Makes the ground's detail texture from its mip levels (TerrainDetail::MipLevels).
    static GLuint MakeDetailTexture();
    void FreeMesh(FGpuMesh& Mesh);
    void FreeBatch(FBatch& Batch);
    /// Asks, for each batch in view, whether its box shows any pixel behind what is drawn.
    void QueryBatchVisibility(const TArray<FDrawItem>& Items, const FRenderCamera& Camera);
    /// Takes a batch's pending answer, when it has come in or (bWait) once it has, as the
    /// batch's last.
    static void TakeAnswer(FBatch& Batch, bool bWait);
    /// Asks the same of Items at once and waits for the answers: the batches whose box shows a
    /// pixel behind what is drawn so far (the others count as occluded), each answer kept as
    /// the batch's last.
    TArray<FDrawItem> KeepShowing(const TArray<FDrawItem>& Items, const FRenderCamera& Camera, FRenderFrameStats& Stats);
    /// Whether one of Others lies wholly above Batch, over part of it. A view's first frame has
    /// no answers yet: its batches (but those around the camera) are drawn after everything
    /// else, in two rounds, those with a batch above them last, each only if it then shows
    /// (KeepShowing).
    static bool HasBatchAbove(const FBatch& Batch, const TArray<const FBatch*>& Others);
    /// The frame's own view (ShadowView 0) was drawn at least once.
    bool bOwnViewDrawn = false;
    struct FGpuVertex
    {
        float Position[3];
        float Normal[3];
        float Color[4];
        float UV[4][2];
    };
    /// Appends a section's vertices, placed by Transform when given (normals by its inverse
    /// transpose), with Look packed into UV3 when given.
    static void AppendVertices(const FRenderMeshSection& Section, const FRenderMatrix* Transform, const float* Look,
                               TArray<FGpuVertex>& Out);
    /// A section's vertex array over room for NumVertices and NumIndices, their contents not
    /// yet given: ranges of the shared buffers while they have room, else buffers of its own.
    FGpuSection MakeSection(size_t NumVertices, size_t NumIndices);
    /// One long-lived buffer that sections are placed in (FRangeAllocator), made beside the
    /// start while there is time, so that a new view's first frame makes no buffers of its own
    /// for the meshes it fits. Ranges given back wait RetireFrames frames before they are
    /// handed out again, so no draw still under way reads bytes written for another mesh.
    struct FBufferPool
    {
        GLuint Buffer = 0;
        FRangeAllocator Ranges;
        struct FRetired
        {
            size_t Offset = 0, Bytes = 0;
            uint64 Frame = 0;
        };
        TArray<FRetired> Retired;
    };
    static constexpr uint64 RetireFrames = 3;
    static constexpr size_t PoolAlignment = 64;
    FBufferPool VertexPool, IndexPool;
    /// The shared buffers' sizes for frames drawn at Level: room for what a new view's first
    /// frame there uploads on a site (about 13 MB of vertices and 2.5 MB of indices at LOW).
    static void PoolBytesFor(int32 Level, size_t& OutVertexBytes, size_t& OutIndexBytes);
    /// Gives the ranges retired long enough ago back to their pools.
    void ReleaseRetiredRanges();
    /// One section's buffers as laid out on the processor before they go to GL: its vertices
    /// and indices, and what MakeSection's section then carries besides them (clusters, closed
    /// pieces, visibility). Skipped: the section has no buffers (its streams did not match).
    struct FSectionLayout
    {
        TArray<FGpuVertex> Vertices;
        TArray<uint32> Indices;
        FGpuSection Section;
        bool bSkipped = false;
        size_t SkippedVertices = 0;
    };
    /// A mesh or merged batch asked for this frame whose buffers are not made yet: Lay fills
    /// its sections' layouts (on any thread, touching nothing else but what it was given), and
    /// FinishUploads hands them to GL.
    struct FPendingUpload
    {
        FGpuMesh* Gpu = nullptr;
        TFunction<void(TArray<FSectionLayout>&)> Lay;
        TArray<FSectionLayout> Layouts;
    };
    /// Laying out the vertices is most of an upload, and a new view's first frame has hundreds
    /// (every piece and ground cell in sight): they are laid out on the workers together, then
    /// made into buffers in the order they were asked for, so every buffer takes the name and
    /// the bytes it would have taken one at a time. Run before anything reads the sections.
    TArray<FPendingUpload> PendingUploads;
    void FinishUploads(FRenderFrameStats& Stats);
    struct FHdrTarget
    {
        GLuint Framebuffer = 0, Color = 0, Depth = 0;
        /// With multisampling: the scene is drawn into these and resolved into Color.
        GLuint MsFramebuffer = 0, MsColor = 0, MsDepth = 0;
        /// The tone-mapped picture at the scene's own size, when the quality level maps it before
        /// scaling it up (a quarter of the tone pass's pixels at LOW).
        GLuint LdrFramebuffer = 0, LdrColor = 0;
        int32 Width = 0, Height = 0;
        uint64 LastUsedFrame = 0;
    };
    /// The HDR target of that size; a few sizes are kept (the frame and the previews).
    FHdrTarget& TargetFor(int32 Width, int32 Height);
    static void FreeTarget(FHdrTarget& Target);
    /// Fits shadow cascade Cascade to the part of the view from the camera out to SliceCm and
    /// draws its depth map (unless nothing it shows changed since it was last drawn). The near
    /// cascade is read by pixels nearer to the camera than ReadSplitCm, the far one by the rest:
    /// only casters whose shadow reaches those pixels are drawn.
    void RenderShadowMap(const FRenderScene& Scene, const TArray<FDrawItem>& Casters, int32 Cascade, float SliceCm, float ReadSplitCm,
                         FRenderMatrix& OutShadowMatrix, FRenderFrameStats& Stats);
    void DrawItems(const FRenderScene& Scene, const TArray<FDrawItem>& Items, bool bTranslucent, FRenderFrameStats& Stats);
    /// Whether the item's section takes the distance fade's program (and its discard).
    bool TakesFade(const FDrawItem& Item, const FRenderMaterial& Material) const;
    /// The material of an item's section when the section is drawn in this pass (translucent or
    /// opaque), with the faces it never shows culled; null when it is not.
    const FRenderMaterial* BeginSection(const FRenderScene& Scene, const FDrawItem& Item, size_t SectionIndex, bool bTranslucent,
                                        int32& MayCullClosed);
    /// Draws one section of an item with the bound program; gives back the triangles drawn.
    int32 DrawSection(const FRenderScene& Scene, const FDrawItem& Item, const FGpuSection& S, FRenderFrameStats& Stats);
    /// A single piece near enough to span a wide angle of the view, whose depth is laid first.
    static bool LaysDepth(const FDrawItem& Item);
    /// Draws the depth alone of the items LaysDepth picks, LaidDepthSteps behind them, so that
    /// whatever they hide is not shaded, however the draws are ordered.
    void LayDepth(const FRenderScene& Scene, const TArray<FDrawItem>& Items, FRenderFrameStats& Stats);
    /// Steps of the 24-bit depth (polygon offset units) the laid depth lies behind its piece:
    /// more than the rounding of a float depth to 24 bits can take back.
    static constexpr float LaidDepthSteps = 4.0f;
    static const FRenderMaterial& MaterialFor(const FRenderPrimitive& Primitive, size_t Slot);

    FGLTextureCache& Textures;
    /// The lit scene program, one per material shader (EMaterialShader's order), then the same
    /// with the distance fade; then all of those again for each cheaper shading: the
    /// low-quality shading, and the same reading only the wide sun cascade.
    static constexpr int32 NumMaterialShaders = 4;
    static constexpr int32 NumShadings = 3;
    static constexpr int32 ProgramsPerShading = NumMaterialShaders * 2;
    static constexpr int32 NumScenePrograms = ProgramsPerShading * NumShadings;
    /// The shading a quality level's frames use: 0 full, 1 cheap, 2 cheap with one cascade.
    static int32 ShadingFor(const FRenderQuality& Quality);
    /// Builds scene program Index's vertex and fragment stages, instanced or not, bending the
    /// copies or not.
    static bool BuildSceneProgram(FGLProgram& Program, int32 Index, bool bInstanced, bool bBent, FString& OutError);
    /// The same programs for instanced draws (same index), built when first needed: [0] for
    /// groups of straight copies, [1] for groups with bent ones.
    FGLProgram InstancedPrograms[2][NumScenePrograms];
    bool bInstancedProgramBuilt[2][NumScenePrograms] = {};
    bool bInstancedProgramFailed[2][NumScenePrograms] = {};
    FGLProgram ScenePrograms[NumScenePrograms];
    /// Builds the scene programs of Shading unless they are built (or failed to build); true
    /// when they are there. The start level's are built by Init, so a driver that cannot build
    /// them fails there; another level's when a frame first draws at it.
    bool EnsureShadingPrograms(int32 Shading, FString& OutError);
    bool bShadingBuilt[NumShadings] = {};
    bool bShadingFailed[NumShadings] = {};
    /// The programs of the frame being drawn: the first of its shading's in ScenePrograms.
    int32 SceneProgramBase = 0;
    /// The ground's detail picture read from its nearest mip level alone (half the texels of
    /// reading two and blending), for the cheap shadings.
    GLuint CheapDetailSampler = 0;
    /// The shadow maps compared at their nearest texel alone (FRenderQuality::bNearestShadowTexel).
    GLuint NearestShadowSampler = 0;
    /// The frame's local lights as the shaders hold them: where each reaches (centre, radius).
    TArray<TPair<FRenderVec3, float>> FrameLightReach;
    /// The quality level's shadow box: around the camera, kept while it wanders (see
    /// FRenderQuality::bShadowAroundCamera); where each cascade's box was last centred (light
    /// space), for which slice and sun.
    bool bShadowAroundCamera = false;
    static constexpr float AroundCameraSlackCm = 512.0f;
    FRenderVec3 ShadowAnchor[2], ShadowAnchorDir[2];
    float ShadowAnchorSlice[2] = {0, 0};
    bool bShadowAnchorValid[2] = {false, false};
    /// Where instanced copies are picked for the shadow maps from (distances, stand-ins): held
    /// while the camera stays within AroundCameraSlackCm of it when the box is around the
    /// camera (bCasterEyeHeld), else the camera itself.
    FRenderVec3 CasterEye;
    bool bCasterEyeValid = false, bCasterEyeHeld = false;
    /// The quality level's step of the sun's direction for the shadow maps (0: exact).
    float ShadowSunStepDeg = 0.0f;
    /// The sun's direction held to whole steps of StepDeg in height and bearing (normalised;
    /// exact when StepDeg is 0).
    static FRenderVec3 ShadowSunDirection(const FRenderVec3& Direction, float StepDeg);
    /// And what the shaders take of each: centre and radius, colour and kind, beam direction and
    /// outer cosine, inner cosine; four floats a light in each.
    float FrameLights[4][16 * 4] = {};
    /// The quality level's share of every fade and draw distance this frame.
    float ViewDistanceShare = 1.0f;
    /// The quality level's share of instanced copies' stand-in distances (0: no stand-ins).
    float InstanceLodShare = 0.0f;
    /// The quality level's share of merged ground cells' stand-in distance.
    float GroundLodShare = 1.0f;
    /// ... and of their coarser stand-in's distance (0: never the coarser one).
    float GroundFarLodShare = 0.0f;
    /// The quality level draws large scenery from its coarse version (FRenderPrimitive::CoarseMesh).
    bool bCoarseScenery = false;
    /// ... and from its coarsest where it has one (FRenderPrimitive::CoarsestMesh).
    bool bCoarsestScenery = false;
    /// A piece whose bounding radius is below this share of its distance from the camera is
    /// narrower on screen than the quality level's least width, and is left out (0: none is).
    float SmallRadiusPerCm = 0.0f;
    FGLProgram ShadowProgram;
    FGLProgram DepthProgram;
    FGLProgram SkyProgram;
    /// The tone map, one program for each combination of the parts a frame may use (see
    /// GLSceneShaders::ToneFragment), built when first needed: edge smoothing, three ways of
    /// scaling, grade, film touches, and which of the grade's three ranges need their power.
    static constexpr int32 NumTonePrograms = 24 * 8;
    FGLProgram TonePrograms[NumTonePrograms];
    bool bToneProgramBuilt[NumTonePrograms] = {};
    bool bToneProgramFailed[NumTonePrograms] = {};
    /// The tone program with those parts; null (logged once) when it cannot be built.
    FGLProgram* ToneProgramFor(bool bSmoothEdges, int32 Upscale, bool bGrade, bool bFilmTouches, int32 PoweredRanges);
    /// The frame's brightness, averaged into a small picture whose mean the exposure follows.
    FGLProgram MeterProgram;
    /// Stretches the tone-mapped picture at the scene's size over the frame.
    /// The stretch of a scaled picture over the frame: upright, then flipped.
    FGLProgram StretchPrograms[2];
    GLuint StretchSampler = 0;
    static constexpr int32 MeterWidth = 32, MeterHeight = 18;
    GLuint MeterFramebuffer = 0, MeterColor = 0;
    FAutoExposure Adaptation;
    double AdaptedAtSeconds = -1.0;
    /// The mean scene light of the frame just drawn into Hdr (scene units, before exposure),
    /// and in OutBright the light of its bright end: the cell the brightest twentieth begins at.
    /// bView: the frame's own view, whose reading is sent back for its next frame; bLate (its
    /// frames in steady play) takes the reading its frame before sent back, when there is one,
    /// instead of waiting for this frame's. The cells spread over the rows from ShareLo to
    /// ShareHi of the height (from the bottom): what shows between a letterbox's bars.
    float MeterFrame(const FHdrTarget& Hdr, bool bView, bool bLate, float& OutBright, float ShareLo = 0.0f, float ShareHi = 1.0f);
    /// The meter's picture of the view's last frame on its way back: read into a pixel buffer
    /// behind a fence, taken by the next frame.
    struct FMeterRead
    {
        GLuint Buffer = 0;
        GLsync Fence = nullptr;
        uint64 Frame = 0;
    };
    FMeterRead MeterRead;
    /// Reads the scene's picture pixel by pixel (the tone pass's edge finding) while the
    /// picture itself is filtered for scaling up.
    GLuint TexelSampler = 0;
    /// Materials' textures repeat across a surface: nearest [0] and linear [1] filtered.
    GLuint MaterialSamplers[2] = {0, 0};
    uint32 ToneFrame = 0; ///< frames through the tone pass: the film grain's seed
    GLuint EmptyVao = 0;
    /// A unit cube (0..1 on each axis) for the visibility queries.
    GLuint BoxVao = 0, BoxVbo = 0, BoxEbo = 0;
    /// The ground's detail picture, mipmapped and repeating.
    GLuint DetailTexture = 0;
    TArray<FHdrTarget> HdrTargets;
    uint64 FrameCounter = 0;
    /// Triangles sent since the drawing was last handed over (HandOverTriangles), and the
    /// fence behind the part last handed over.
    int32 TrianglesSinceHandOver = 0;
    GLsync HandOverFence = nullptr;
    /// Whether this frame's first (smaller) part has been handed over yet.
    bool bHandedOverThisFrame = false;
    /// Counts Triangles just sent and hands what was sent over once a part's worth is waiting.
    void HandOverAfter(int32 Triangles, FRenderFrameStats& Stats);
    /// Frames of the frame's own view (ShadowView 0) drawn.
    uint64 ViewFrames = 0;
    /// Two sun shadow cascades: a sharp one for the ground near the camera and a wide one
    /// for the rest of the shadowed distance.
    static constexpr int32 NumCascades = 2;
    GLuint ShadowFramebuffer[NumCascades] = {}, ShadowDepth[NumCascades] = {};
    /// Side of each cascade's depth map this frame (the quality level's), texels.
    int32 ShadowSize = 0;
    /// Makes the cascades' depth maps Size texels square (nothing when they are); false when
    /// the framebuffer cannot be made.
    bool EnsureShadowMaps(int32 Size);
    TMap<uint64, FGpuMesh> Meshes;
    TMap<uint64, FBatch> Batches;
    TArray<FRenderPrimitive> BatchPrimitives;
    /// Copies of meshes that are gone are freed every MeshCollectFrames frames (or sooner,
    /// FCollectPacer); groups no frame asked for in 120 frames are checked for every
    /// GroupCollectFrames.
    static constexpr int32 MeshCollectFrames = 60;
    static constexpr int32 GroupCollectFrames = 60;
    FCollectPacer MeshCollect{MeshCollectFrames};
    FCollectPacer GroupCollect{GroupCollectFrames};
    FRenderMatrix ViewProjection;
    /// The view's frustum planes this frame (the shadows are cast into it).
    FFrustumPlane ViewPlanes[6] = {};
    /// The part of it that shows between a letterbox's bars (all of it without one): batches
    /// and clustered meshes draw only their members inside it.
    FFrustumPlane ShownPlanes[6] = {};
    float ViewAspect = 1.0f;
    /// Beyond this distance the fog hides everything this frame (1e30: nowhere).
    float FogCullDistanceCm = 1e30f;
    /// Samples per pixel of the scene target: 4 where the context offers multisampling, else 1
    /// and the tone map smooths edges itself.
    int32 Samples = 1;
    FRenderMatrix ShadowMatrix[NumCascades];
    float ShadowTexelCm[NumCascades] = {};
    bool bShadowsThisFrame = false;
    bool bShadowMapValid[NumCascades] = {};
    uint64 ShadowMapHash[NumCascades] = {};
    /// A caster's look in the map (mesh, revision, place), its place alone, and the frames it was
    /// last seen in, last moved in (a group: last changed in), last changed in place in, and last
    /// changed in place soon after changing before. One moved within MovingCasterFrames (a
    /// single piece: StopStartCasterFrames) counts as moving, as does one whose changes in place
    /// follow each other within MovingCasterFrames, until that long after the last.
    struct FCasterTrack
    {
        uint64 Shown = 0;
        uint64 Place = 0;
        uint64 SeenFrame = 0;
        uint64 ChangedFrame = 0;
        uint64 ReshapedFrame = 0;
        uint64 KeptReshapingFrame = 0;
    };
    static constexpr uint64 MovingCasterFrames = 10;
    /// A single piece that moved counts as moving for longer: a machine at work stops and starts
    /// (a bot between bites, a cart at a stop), and one taken into the still layer while it
    /// paused would have the whole layer drawn again the moment it went on. Drawn over the
    /// layer meanwhile, such a piece costs only its own triangles. An instanced group changes
    /// as a whole when the caster eye moves on and then keeps still, so it keeps the short wait.
    static constexpr uint64 StopStartCasterFrames = 100;
    /// Which caster a track follows: the component it came from (0: not known), its mesh (an
    /// instanced group: the group's key) and its place among this frame's casters of both. Kept
    /// whole, since ids and places folded into one number meet: mesh 430's second caster and
    /// mesh 431's first were one track, and both counted as moving forever.
    struct FCasterKey
    {
        uint64 Source = 0;
        uint64 Mesh = 0;
        int32 Occurrence = 0;
        bool bGroup = false;
        bool operator==(const FCasterKey& Other) const = default;
    };
    struct FCasterKeyHash
    {
        size_t operator()(const FCasterKey& Key) const
        {
            return size_t(((Key.Source * 0x9E3779B97F4A7C15ull) ^ Key.Mesh) * 0xBF58476D1CE4E5B9ull ^ uint64(uint32(Key.Occurrence)) ^
                          (Key.bGroup ? 0x94D049BB133111EBull : 0));
        }
    };
    using FCasterTracks = TMap<FCasterKey, FCasterTrack, FCasterKeyHash>;
    using FCasterOccurrences = TMap<FCasterKey, int32, FCasterKeyHash>;
    /// What a caster drawn into a still layer showed it, and the texels its shadow may cover
    /// there (X0, Y0, X1, Y1; X1 and Y1 past the last).
    struct FLayerCaster
    {
        uint64 Shown = 0;
        int32 Texels[4] = {};
    };
    /// What each caster drawn into a still layer showed it.
    using FCasterShown = TMap<FCasterKey, FLayerCaster, FCasterKeyHash>;
    /// A still caster of this frame's map: what it shows the map and where, its bounding sphere,
    /// and whether the layer holds it as it is.
    struct FStillCaster
    {
        FCasterKey Key;
        FLayerCaster Look;
        const FDrawItem* Item = nullptr;
        FRenderVec3 Center;
        float Radius = 0;
        bool bInLayer = false;
    };
    /// When the casters that changed, left or joined a layer cover at most a
    /// 1/MaxPatchedLayerShareInv share of its texels, only those texels are drawn again.
    static constexpr int32 MaxPatchedLayerShareInv = 4;
    /// Draws again the texels of cascade Cascade's still layer (drawn for this light's box) that
    /// casters which changed or left the layer covered, or that still casters it does not hold
    /// as they are cover now, with the still casters Still whose shadows fall there: the layer
    /// then holds every one of them as it is, and Over and OverInstanced are emptied. False,
    /// drawing nothing, when the texels are too many.
    bool PatchStillShadowLayer(int32 Cascade, const TArray<FStillCaster>& Still, const FRenderMatrix& LightViewProjection,
                               const FShadowReach& Sweep, const FRenderVec3& Eye, TArray<const FDrawItem*>& Over,
                               TArray<const FDrawItem*>& OverInstanced, FRenderFrameStats& Stats);
    FCasterTracks CasterTracks[NumCascades];
    /// Records what the caster Base names (the Occurrences-th of it this frame, its whole key in
    /// OutKey) shows the map and where it stands (Place, part of Shown), and says whether it is
    /// moving (see FCasterTrack). A piece changed in place once (ground dug by a bite, a crate
    /// rebuilt) is not: it goes back into the still layer, the texels around it drawn again
    /// once, rather than being drawn over the layer every frame for the long wait a machine's
    /// stops are given.
    bool IsMovingCaster(FCasterTracks& Tracks, FCasterOccurrences& Occurrences, const FCasterKey& Base, uint64 Shown, uint64 Place,
                        FCasterKey& OutKey) const;
    /// Still pieces not yet in the layer (new, or settled since it was drawn) are drawn over it
    /// until it is drawn again anyway, or until more than this many wait, or until they hold
    /// more than this many triangles: a few instanced groups shown since the layer was drawn can be
    /// tens of thousands (the site's, some twenty thousand a frame), paid every frame while the
    /// sun's box stays put, where taking them into the layer costs one frame.
    static constexpr size_t MaxCastersOverLayer = 48;
    static constexpr int64 MaxTrianglesOverLayer = 4096;
    /// The triangles Items and the copies of Instanced (those kept for Cascade) draw into a map.
    static int64 CasterTriangles(const TArray<const FDrawItem*>& Items, const TArray<const FDrawItem*>& Instanced, int32 Cascade);
    /// Each cascade's still casters alone, kept while only moving ones change: the map is then
    /// this copied with the moving casters drawn over it. Made on first need.
    GLuint StillShadowFramebuffer[NumCascades] = {}, StillShadowDepth[NumCascades] = {};
    int32 StillShadowSize[NumCascades] = {};
    bool bStillLayerValid[NumCascades] = {};
    /// The light's box each layer was drawn in, and what each of its casters showed it.
    uint64 StillLayerView[NumCascades] = {};
    FCasterShown StillLayerShown[NumCascades];
    /// The shadow maps and what they were drawn for, of the view not being drawn (see Render's
    /// ShadowView); UseShadowView swaps them with the renderer's own.
    struct FShadowViewState
    {
        GLuint Framebuffer[NumCascades] = {}, Depth[NumCascades] = {};
        int32 Size = 0;
        bool bValid[NumCascades] = {};
        uint64 Hash[NumCascades] = {};
        FCasterTracks Tracks[NumCascades];
        GLuint StillFramebuffer[NumCascades] = {}, StillDepth[NumCascades] = {};
        int32 StillSize[NumCascades] = {};
        bool bStillValid[NumCascades] = {};
        uint64 StillView[NumCascades] = {};
        FCasterShown StillShown[NumCascades];
        FRenderVec3 Anchor[NumCascades], AnchorDir[NumCascades];
        float AnchorSlice[NumCascades] = {};
        bool bAnchorValid[NumCascades] = {};
        FRenderVec3 CasterEye;
        bool bCasterEyeValid = false;
    };
    FShadowViewState OtherShadowView;
    int32 ActiveShadowView = 0;
    void UseShadowView(int32 View);
    /// Frees the shadow maps and layers of the view not being drawn and forgets what they showed.
    void ResetOtherShadowView();
    /// Frees what the frames drawn so far uploaded and made: meshes, batches, instanced copies'
    /// streams and the HDR targets.
    void FreeDrawnObjects();
    /// Makes cascade Cascade's still layer ShadowSize texels square; false when it cannot be.
    bool EnsureStillShadowLayer(int32 Cascade);
    /// Makes a Size-square depth texture and the framebuffer that draws into it (no colour):
    /// filtered with depth comparison for the shaders' shadow lookups, or plain and nearest for
    /// a layer copied into a map. False when the framebuffer is not complete (both are made).
    static bool MakeDepthTarget(int32 Size, bool bShadowCompare, GLuint& OutDepth, GLuint& OutFramebuffer);
    /// Draws casters (single ones and instanced groups' kept copies) into a cascade's depth
    /// target, cleared first unless told not.
    void DrawShadowCasters(GLuint Framebuffer, const TArray<const FDrawItem*>& Items, const TArray<const FDrawItem*>& Instanced, int32 Cascade,
                           const FRenderMatrix& LightViewProjection, const FFrustumPlane* Planes, const FShadowReach& Sweep,
                           const FRenderVec3& Eye, FRenderFrameStats& Stats, bool bClear = true);
};
