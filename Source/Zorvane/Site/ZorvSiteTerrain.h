#pragma once
// AZorvSiteTerrain: the terrain of a dig site. Before the voxel terrain generates anything it
// turns the content registry's geological materials into the palette, strata and veins, fixes
// the site generation record that host and clients share, lays out the site's geology, checks
// through the ground signature that a client generated the host's ground, builds the grotto's
// lake and the backdrop and finds site zero. It also carries the rockfall warning multicast.
// The seed and trait helpers are pure (MakeRandomSeed reads the clock) and safe from any
// thread; everything else runs on the game thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntPoint.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Core/Tasks/Task.h"
#include "Engine/Render/RenderMath.h"
#include "Engine/World/TimerManager.h"
#include "Zorvane/Items/ZorvSiteFinds.h"
#include "Zorvane/Site/ZorvChunkKey.h"
#include "Zorvane/Site/ZorvDressedChunk.h"
#include "Zorvane/Site/ZorvGasPocket.h"
#include "Zorvane/Site/ZorvResourceNode.h"
#include "Zorvane/Site/ZorvSiteGen.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

class FPhysicsTriangleMesh;
class UInstancedStaticMeshComponent;
class UMaterialInterface;
class UPrimitiveComponent;
class UStaticMesh;
class UStaticMeshComponent;
class UWorld;
class UZorvContentRegistry;
class UZorvGeoMaterial;
class UZorvResourceDef;
class AZorvItemActor;
struct FRenderMeshSection;
struct FZorvGrassCellInput;
struct FZorvGrassCellResult;
struct FZorvGrassMeshFacts;
struct FZorvEarlyFindsRoll;

/// The ground signature as a worker works it out, and how long it took.
struct FZorvSignatureWork
{
    int32 Signature = 0;
    double Milliseconds = 0.0;
};
struct FZorvNodeColliderBatch;

class AZorvSiteTerrain : public AZorvTerrainActor, public IZorvSiteFinds
{
    ZCLASS(AZorvSiteTerrain, AZorvTerrainActor, Zorvane)
public:
    AZorvSiteTerrain();
    /// Waits for the grass builds and the early finds roll still running: they read the voxel
    /// world's generator and the content registry.
    ~AZorvSiteTerrain() override;
    static void DeclareProperties(TPropertyBuilder<AZorvSiteTerrain>& P);

    // --- Editable defaults ---

    int32 NodeCandidatesPerChunk = 36;
    float NodeDisplayScale = 2.2f;
    /// Widest unsupported span before rockfall warnings, cm.
    float SafeSpanCm = 550.f;
    bool bRockfallsEnabled = true;
    /// Grass candidates per square metre; 0 turns grass and ground scatter off.
    float GrassDensity = 4.0f;
    /// Wall dressing density; 0 turns dressing off.
    float DressingDensity = 1.0f;
    /// The content registry the palette comes from; unset: UZorvContentRegistry::Get (tests set
    /// their own).
    TObjectPtr<UZorvContentRegistry> ContentRegistry;
    /// The grotto lake's surface, made once by BuildGrottoLake.
    TObjectPtr<UStaticMeshComponent> ReachWater;

    // --- Native state, fixed once PrepareGeneration has run ---

    /// Product of the finds factors of the site's traits.
    float FindsFactor = 1.0f;
    /// Site zero in the terrain's local frame, cm, and the voxel column where it lies.
    float SiteZeroLocalZ = 0.f;
    FIntPoint SiteZeroColumn = FIntPoint(0, 0);
    bool bSiteZeroKnown = false;
    /// This machine's copy of the site generation record.
    FZorvSiteGen SiteGen;
    /// Config with the materials' palette, strata, veins and claim, before the site's layout.
    FZorvTerrainConfig BaseConfig;
    /// Offset of the grass noise for this seed.
    FVector2D GrassNoiseOffset = FVector2D(0, 0);
    /// When a client first asked whether it may initialise (monotonic seconds); -1: not yet.
    double SeedWaitStartSeconds = -1.0;
    /// World time of the last rockfall warning.
    double LastRockfallTime = -100.0;

    // --- Finds and gas pockets (ZorvSiteNodes.cpp, ZorvSiteHazards.cpp) ---

    /// The resource nodes of every placed chunk; a chunk with an entry (even empty) is placed.
    TMap<FIntVector, TArray<FZorvResourceNode>, ZorvChunkKey::FHasher> NodeChunks;
    /// The gas pocket of every chunk that rolled one.
    TMap<FIntVector, FZorvGasPocket, ZorvChunkKey::FHasher> GasPockets;
    /// One node mesh component per resource, made on first use.
    TMap<UZorvResourceDef*, TObjectPtr<UInstancedStaticMeshComponent>> NodeISMs;

    /// This machine's own ground signature (0 until computed) and, on a client, whether the
    /// host's has been compared with it.
    int32 OwnSignature = 0;
    bool bHostSignatureChecked = false;
    /// On a client: the signature a worker is still working out (null once taken).
    TSharedPtr<FZorvSignatureWork> PendingSignature;
    FTask PendingSignatureTask;
    /// On a client: takes the worker's signature once it is done and compares it with the host's.
    void TakeOwnSignature();
    /// On a client: its ground is known not to be the host's (the host's seed never came, or
    /// the signatures differ). The player is told; the ground-sync hash reports go on.
    bool bGroundMismatch = false;

    /// How long a client waits for the host's site seed before it builds the level's own.
    static constexpr double SeedWaitLimitSeconds = 20.0;
    /// The shaft's slab height, cm.
    static constexpr float ShaftSlabCm = 180.f;

    // --- Hooks of the voxel terrain ---

    void PrepareGeneration() override;
    bool CanInitialize() override;
    /// Every chunk of the site rolls its finds and gas pocket from the fresh ground.
    void OnGroundGenerated() override;
    void OnChunkMeshed(const FIntVector& ChunkCoord, bool bNewEntry) override;
    void OnOpApplied(const FZorvOp& Op, const FZorvOpResult& Result) override;
    void OnSnapshotLoaded() override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    /// Unreliable multicast of a rockfall warning at At (world cm): the Drop cue and falling
    /// debris on every machine.
    void MulticastRockfallWarning(const FVector& At);
    void MulticastRockfallWarning_Implementation(const FVector& At);

    // --- Finds and resource nodes ---

    /// Places a chunk's nodes once, from the site seed and the generated ground.
    void PlaceChunkNodes(const FIntVector& ChunkCoord);
    /// True when the whole site's finds came from the rolls started with its ground's layout.
    bool WereFindsRolledEarly() const { return bFindsRolledEarly; }
    /// Takes out the chunk's nodes whose voxel has been dug open; with bAllowDrops, on the
    /// server, each falls out as one loose item of its resource.
    void RefreshChunkNodes(const FIntVector& ChunkCoord, bool bAllowDrops);
    /// Server: the finds let go by digs and held still where they lay until every collider they
    /// can reach shows the ground that let them go (see ReleaseHeldFinds).
    int32 GetNumHeldFinds() const { return int32(HeldFinds.size()); }
    /// Server: lets go the held finds whose ground has its colliders in, each thrown as it would
    /// have been when it came free; forgets the ones picked up meanwhile. The site's tick does it
    /// before its meshes go in, so a find leaves its hold a frame after its ground's colliders.
    void ReleaseHeldFinds();
    /// The nearest place to At (world cm), within a metre, whose box of HalfExtent (any yaw) has
    /// no solid ground in it, looking towards Towards first; At itself when it is clear or none is.
    FVector ClearOfGround(const FVector& At, const FVector& HalfExtent, const FVector& Towards) const;
    /// How far round a held find, and below it, the ground's colliders must be in before it is
    /// let go: where its throw and a roll or fall down the fresh hollow can take it, cm.
    static constexpr double HeldFindReachCm = 200.0;
    /// The resource's node mesh component, made when needed.
    UInstancedStaticMeshComponent* GetNodeMeshComponent(UZorvResourceDef* Resource);
    /// The nodes still in the ground, over every chunk.
    int32 CountNodesInGround() const;
    /// Whether the finds' trace colliders show the ground's last edits: none waits to be
    /// rebuilt or is still cooking (until then a changed one's old collider answers traces).
    bool AreNodeCollidersCurrent() const;
    /// Whether rock still closes round a find on every side: every voxel at the corners of the
    /// cells its bounds touch, and one more all round (the coarser far meshes), is solid, so no
    /// ground surface passes through it and nothing of it can be seen.
    bool IsNodeSealed(const FZorvResourceNode& Node) const;
    /// Seals or shows again the shown finds whose boxes (the voxels IsNodeSealed reads) meet
    /// the voxel box Lo..Hi, both ends in: after an edit the others' seals cannot have changed.
    /// Returns the finds it looked at.
    int32 UpdateNodeSealsTouching(const FIntVector& Lo, const FIntVector& Hi);
    /// The geology material of a voxel material byte (0 is air): the content registry's
    /// GeoMaterials[byte - 1]; null beyond the list or without a registry.
    static UZorvGeoMaterial* GeoMaterialAt(const UObject* WorldContext, uint8 MaterialByte);

    // --- Ground hazards ---

    /// Rolls and stores a chunk's gas pocket (at most one, at least 25 m down).
    void PlaceChunkGasPocket(const FIntVector& ChunkCoord);
    /// Server: releases the unreleased pockets an edit reached (cloud and message).
    void CheckGasPockets(const FZorvOp& Op);
    /// After a load: a pocket whose centre the loaded ground has open was dug out before the
    /// save, and counts as released.
    void BreachDugOutPockets();
    /// Server: the stability check around an edit at world position At: a wide unsupported
    /// span warns, and 3.5 s later a lump of its roof falls.
    void CheckStability(const FVector& At);
    /// The fall of a warned roof at R (world cm): cut, find the floor, spill the rock.
    void DropRockfall(const FVector& R);
    /// A sphere cut that takes any ground (the explosive tool class, so it never starts a
    /// stability check): the rockfall's own cut and prying a find free.
    static FZorvOp MakeBlastCut(const FVector& LocalCenter, float Radius);

    // IZorvSiteFinds
    UZorvResourceDef* FindNearestNode(const FVector& Point, float RadiusCm, FVector& OutPosition, bool& bOutExposed) const override;
    void GatherNodesNear(const FVector& Point, float RadiusCm, TArray<TPair<UZorvResourceDef*, FVector>>& OutNodes) const override;
    void GatherGasPocketsNear(const FVector& Point, float RadiusCm, TArray<FVector>& OutPockets) const override;
    bool PryNodeOut(const FVector& Point) override;
    bool IsNodeMeshComponent(const UObject* Component) const override;
    void SpillDugMaterial(const FZorvOpResult& Result, const FVector& Point, bool bRollFinds, bool bSpawnPiles) override;

    // --- Site pieces ---

    /// The grotto's lake: a water plane over the reach's footprint, 55 cm above the grotto's
    /// floor. Once per actor; nothing without the chambers or the plane mesh.
    void BuildGrottoLake();
    /// Finds site zero, the lowest natural ground of the site box, and on the server hands it to
    /// the game state when it holds none yet.
    void ComputeSiteZero();
    /// Puts the game's terrain material on the chunks when it loads.
    void ApplyTerrainMaterial();
    /// BaseConfig laid out for another site's record, with this terrain's palette.
    FZorvTerrainConfig BuildSiteConfig(const FZorvSiteGen& Gen) const;
    /// The number of embedded finds placed in the rock (CountNodesInGround).
    int32 CountFinds() const;
    /// The deepest depth below site zero the shaft cheat may reach: the site floor, less a
    /// metre of rock, below the zero height. 0 before site zero is known.
    float GetShaftFloorDepthM() const;

    /// Fills palette, strata, veins, wet bands, claim and floor of Config from the materials
    /// (the content registry's order). The first material is palette index 1.
    static void BuildPaletteAndStrata(const TArray<TObjectPtr<UZorvGeoMaterial>>& Materials, TArray<FZorvVoxelMaterialInfo>& InOutPalette,
                                      FZorvTerrainConfig& InOutConfig, TArray<FVector2D>& OutWetBandsM);

    // --- Seeds and traits ---

    /// The seed that a seed text typed by a player stands for. The text is trimmed; one to nine
    /// decimal digits give their value ("000000000" gives 0); any other non-empty text gives
    /// its case-insensitive engine string hash modulo 99999999, plus 1 (1 .. 99999999); an
    /// empty or blank text gives 0. Callers replace a result of 0 or less by MakeRandomSeed.
    static int32 ParseSeedText(FStringView Text);
    /// A fresh random seed in 1 .. 100000000, from the high-resolution counter mixed with the
    /// local clock.
    static int32 MakeRandomSeed();
    /// The trait bits of a new site: one or two site presets (60 % one, 40 % two), rolled from
    /// the seed, the same on every machine.
    static int32 RollSiteTraits(int32 Seed);
    /// The labels of the presets whose bits are set, in table order, joined with "  ·  ";
    /// empty when no bit is set.
    static FString DescribeSiteTraits(int32 Traits);
    /// "SEED %d  ·  <traits>" ("CLASSIC GROUND" for generator version 1 or less), or "SEED %d"
    /// when a version 2 site has no traits.
    static FString DescribeSiteGen(const FZorvSiteGen& Gen);

    // --- Grass, ground scatter and wall dressing (rebuilt from the chunk meshes on every
    //     machine; neither saved nor replicated) ---

    /// Queues the grass cell of a chunk, or a grass cell, for the next tick's build.
    void QueueGrassCell(const FIntVector& ChunkCoord);
    void QueueGrassCell(const FIntPoint& Cell);
    /// After a remesh: queues the neighbouring cells that the chunk's dug ground reaches.
    void QueueNeighbourGrassCells(const FIntVector& ChunkCoord);
    /// The next-tick build: swaps the cells finished on the workers into their components and
    /// starts the pending cells on the workers, from a copy of what each reads taken now.
    void BuildPendingGrass();
    /// Rebuilds the grass and scatter of one cell from the current meshes, at once on the
    /// game thread (a build of the cell still running is dropped).
    void ScatterGrassCell(const FIntPoint& Cell);
    /// Builds every pending cell and waits for the builds running, until no cell waits.
    void FinishPendingGrass();
    /// The chunks of ChunkLooks in its walk order (the grass's order of a cell's chunks), kept
    /// until it gains or loses a key.
    const TArray<FIntVector>& ChunksInLookOrder();
    /// The grass level setting's density; a change clears the grass and regrows it.
    void SetGrassDensity(float Value);
    /// Whether grass cells wait for a build.
    bool IsGrassBuildPending() const { return !PendingGrassCells.empty() || !GrassJobs.empty(); }
    /// The grass cells waiting for a build.
    const TSet<FIntPoint>& GetPendingGrassCells() const { return PendingGrassCells; }
    /// How long one tick copies and swaps in grass cells before it leaves the rest to the
    /// next (ms).
    static constexpr double GrassBuildBudgetMs = 1.0;
    /// Probes of grass candidates that fell outside their cell's ground copy (0 unless the copy
    /// was taken too small; the first is logged).
    int32 GrassGroundMisses = 0;
    /// Grass cells built on the workers at once at most.
    static constexpr int32 MaxGrassJobs = 16;
    /// Clump instances in GrassA, GrassB and GrassC together.
    int32 CountGrassClumps() const;
    /// Scatter instances of every cell together.
    int32 CountGroundScatter() const;
    /// Asks for the chunk to be dressed again on the next tick.
    void QueueDressing(const FIntVector& ChunkCoord);
    /// The next-tick build: dresses the pending chunks nearest the players first, for
    /// DressingBuildBudgetMs (at least one chunk), and leaves the rest to the next tick.
    void BuildPendingDressing();
    /// Whether chunks wait for their dressing.
    bool IsDressingBuildPending() const;
    /// How long one tick dresses chunks before it leaves the rest to the next (ms).
    double DressingBuildBudgetMs = 2.0;
    /// Rebuilds the dressing of one chunk from its current mesh.
    void DressChunk(const FIntVector& ChunkCoord);
    /// Pieces in all dressed chunks; the components that hold a piece and the turf lips.
    int32 CountDressing(int32& OutComponents, int32& OutTurfLips) const;

    TArray<TObjectPtr<UStaticMesh>> GrassMeshes;
    TMap<FIntPoint, TObjectPtr<UInstancedStaticMeshComponent>> GrassA;
    TMap<FIntPoint, TObjectPtr<UInstancedStaticMeshComponent>> GrassB;
    TMap<FIntPoint, TObjectPtr<UInstancedStaticMeshComponent>> GrassC;
    /// The seventeen scatter meshes in table order; an entry is empty when its mesh is missing.
    TArray<TObjectPtr<UStaticMesh>> GroundKindMeshes;
    TObjectPtr<UMaterialInterface> DressPlantMat;
    TObjectPtr<UMaterialInterface> DressingMat;
    /// The ten dressing meshes in slot order: all ten or none.
    TArray<TObjectPtr<UStaticMesh>> DressingMeshes;
    /// Every dressing component ever made, in creation order.
    TArray<TObjectPtr<UInstancedStaticMeshComponent>> DressingComponents;
    /// Falling dressing pieces spawned as debris over the actor's life.
    int32 FallenDressingPieces = 0;

private:
    /// Rolls every site chunk's finds on the workers from the moment the ground's layout is
    /// known, while the game thread builds the rest of the start; the placement of them all
    /// takes the rolls (the same as rolled there, chunk by chunk).
    void StartEarlyFindsRoll();
    void WaitForEarlyFindsRoll();
    TSharedPtr<FZorvEarlyFindsRoll> EarlyFindsRoll;
    bool bFindsRolledEarly = false;

    /// A decor build (grass or dressing) due in a tick whose terrain tick showed new chunk
    /// meshes waits for the next tick, once: that tick already carries the meshes and their
    /// colliders, and the grass and dressing built from them look the same a frame later.
    /// Counts the terrain's ticks; MeshesShownTick is the last that showed a chunk mesh.
    uint64 TerrainTicks = 0;
    uint64 MeshesShownTick = ~uint64(0);
    bool bInTerrainTick = false;
    bool bGrassWaited = false;
    bool bDressingWaited = false;
    /// Whether the decor pass that Waited marks waits this tick (and notes it).
    bool DecorWaitsForMeshes(bool& bWaited);
    /// Has the world run Build on the next tick unless Scheduled says it will already; a tick
    /// in which the decor pass Waited marks waits asks again for the tick after.
    void ScheduleNextTickBuild(UWorld& World, bool AZorvSiteTerrain::*Scheduled, bool AZorvSiteTerrain::*Waited,
                               void (AZorvSiteTerrain::*Build)());
    UInstancedStaticMeshComponent* MakeDecorComponent(UStaticMesh* Mesh, float FadeStartCm, float CullCm, bool bShadow);
    void UpdateGrassComponents(const FIntPoint& Cell, const FZorvGrassCellResult& Result);
    /// Loads the clump meshes on the first build; false (and nothing pending) when one is missing.
    bool LoadGrassMeshes();
    /// The chunks of each cell (in the terrain's order) and those round it near enough for
    /// their dug ground to matter.
    void GatherGrassChunks(const TArray<FIntPoint>& Cells, TArray<TArray<FIntVector>>& OutCell, TArray<TArray<FIntVector>>& OutAround);
    TArray<FIntVector> LookOrder;
    uint64 LookOrderVersion = ~uint64(0);
    /// Game thread: copies what the build of Cell reads, given its chunks and those round it.
    void TakeGrassCellInput(const FIntPoint& Cell, const TArray<FIntVector>& CellCoords, const TArray<FIntVector>& Around,
                            FZorvGrassCellInput& Out);
    /// Game thread: starts the pending cells that have no build running, in row order, until
    /// the budget from Start is spent (at least one when none runs) or MaxGrassJobs run;
    /// bAll ignores both limits.
    void LaunchPendingGrass(double Start, bool bAll);
    /// Game thread: swaps the finished builds into their cells, in the order they were started
    /// (stopping at the first still running, or once the budget from Start is spent after the
    /// first); bWait waits for every one. Builds of an older density are dropped.
    void SwapInFinishedGrass(double Start, bool bWait);
    /// A cell's build on a worker.
    struct FGrassJob;
    /// The grass facts of a chunk's current mesh and its section 0 (null without a mesh).
    TSharedPtr<const FZorvGrassMeshFacts> GrassFactsOf(const FIntVector& Coord, const FRenderMeshSection*& OutSection);
    /// A spare build (its buffers kept from an earlier cell) or a new one.
    TSharedPtr<FGrassJob> TakeSpareGrassJob();
    /// Keeps a finished build's buffers for a later cell, up to MaxSpareGrassJobs.
    void KeepSpareGrassJob(const TSharedPtr<FGrassJob>& Job);

    TMap<FIntPoint, TArray<TObjectPtr<UInstancedStaticMeshComponent>>> ScatterComponents;
    TSet<FIntPoint> PendingGrassCells;
    /// The builds running or finished and not yet swapped in, in the order started.
    TArray<TSharedPtr<FGrassJob>> GrassJobs;
    TArray<TSharedPtr<FGrassJob>> SpareGrassJobs;
    /// The grass facts of each chunk's mesh, kept for the mesh they were found in.
    struct FGrassFactsEntry
    {
        uint64 MeshId = 0;
        uint64 Revision = 0;
        TSharedPtr<const FZorvGrassMeshFacts> Facts;
    };
    TMap<FIntVector, FGrassFactsEntry, ZorvChunkKey::FHasher> GrassFactsByChunk;
    static constexpr int32 MaxSpareGrassJobs = MaxGrassJobs;
    /// Grows with every density change: a build started before is not shown.
    uint32 GrassGeneration = 0;
    bool bGrassBuildScheduled = false;
    int32 GrassCellsThisBuild = 0;
    double GrassMsThisBuild = 0.0;
    bool bDressPlantMatTried = false;
    /// A probe outside a cell's ground copy has been reported.
    bool bGrassMissReported = false;
    float GrassMarginCm = 60.f;
    float ClumpHalfExtents[3] = {20.f, 20.f, 20.f};
    TArray<float> KindHalfExtents;
    TSet<FIntVector> PendingDressingChunks;
    bool bDressingBuildScheduled = false;
    bool bDressingMeshesTried = false;
    TMap<FIntVector, FZorvDressedChunk> DressedChunks;

    /// The client's comparison of its own signature with the host's; logs, and tells the
    /// player when they differ.
    void CheckHostSignature(int32 HostSignature);
    /// Tells the local player that this machine's ground is not the host's.
    void WarnGroundMismatch(const FString& Message);
    /// Delivers the pending warning once the local player has a controller (and pawn).
    void DeliverGroundWarning();

    FName PaletteIdAt(int32 Index) const;
    int32 PaletteTierAt(int32 Index) const;

    /// The content registry nodes and spills read (ContentRegistry, else the game's).
    UZorvContentRegistry* GetRegistry() const;
    /// Terrain-local position of a world position, and back.
    FVector ToLocal(const FVector& WorldPosition) const;
    FVector ToWorld(const FVector& LocalPosition) const;
    /// The unreleased gas pockets in GasPockets' own order, packed for the check every edit
    /// makes (a walk of the map's scattered nodes for its hundreds of pockets misses the cache
    /// at nearly every step). Taken again whenever the map has grown, which may reorder it.
    struct FGasPocketScanEntry
    {
        FVector Position;
        float RadiusCm = 0.f;
        FIntVector Chunk;
    };
    TArray<FGasPocketScanEntry> GasPocketScan;
    /// The size of GasPockets when GasPocketScan was taken; ~0 forces a new one.
    size_t GasPocketScanMapSize = ~size_t(0);
    /// Brings GasPocketScan up to date with GasPockets.
    void UpdateGasPocketScan();
    /// Rebuilds the trace colliders of the node meshes whose nodes changed.
    void RebuildNodeColliders();
    /// Takes the changed chunks' finds: rebuilds the colliders they have and lists the new ones.
    TSharedPtr<FZorvNodeColliderBatch> CollectNodeColliders();
    /// Whether the start's new colliders are cooked together or each on a worker by itself.
    void ChooseStartNodeColliderCooking(FZorvNodeColliderBatch& Batch) const;
    /// Makes the components of a batch's new colliders.
    void InstallNodeColliders(FZorvNodeColliderBatch& Batch);
    /// The start's new find colliders, cooking on the workers from begin-play to the second tick.
    TSharedPtr<FZorvNodeColliderBatch> EarlyNodeColliders;
    /// The first tick with the start's colliders cooking has gone by without them.
    bool bEarlyNodeCollidersDeferred = false;
    /// A find a dig let go, held where it lay (see ReleaseHeldFinds).
    struct FHeldFind
    {
        TWeakObjectPtr<AZorvItemActor> Item;
        /// Its throw, given when it is let go.
        FVector Velocity;
        /// The ground version (GetGroundVersion) of the edit that let it go.
        uint64 GroundVersion = 0;
        /// The chunks that edit changed, whose colliders it may fall or roll into too.
        TSharedPtr<const TArray<FIntVector>> DugChunks;
        /// Where that edit was centred (world cm): the open side of the hollow.
        FVector DugFrom;
    };

    TArray<FHeldFind> HeldFinds;
    /// Server: spawns the loose find of a node a dig opened, held (see ReleaseHeldFinds).
    void HoldLooseFind(UZorvResourceDef* Resource, const FVector& WorldPosition, const FVector& Velocity);
    /// PlaceChunkNodes for many chunks at once: the rolls run in parallel, the mesh instances
    /// are made afterwards in the order given.
    void PlaceNodesOfChunks(const TArray<FIntVector>& Chunks);
    /// Makes the mesh instances of a chunk's finds still in the ground that have none yet.
    void ShowChunkNodes(const FIntVector& ChunkCoord);
    /// Hides the mesh instance of a find sealed in rock and shows it once digging opens the
    /// rock round it: buried finds cost no drawing and no shadow.
    void UpdateNodeSeal(const FZorvResourceNode& Node);
    /// UpdateNodeSeal for the shown finds whose cells reach into any of these chunks (their
    /// own finds and their neighbours' near the shared faces).
    void UpdateNodeSealsNear(const TArray<FIntVector>& Chunks);

    /// The colliders of each node mesh component, one a chunk (queries only, blocking
    /// Visibility), and the chunks of each whose nodes changed since they were built: a find
    /// dug out rebuilds its own chunk's collider, not one of the whole site.
    TMap<UZorvResourceDef*, TMap<FIntVector, TObjectPtr<UPrimitiveComponent>, FZorvChunkCoordHash>> NodeColliders;
    TMap<UZorvResourceDef*, TSet<FIntVector, FZorvChunkCoordHash>> DirtyNodeColliders;
    /// Each node mesh's triangles cooked once: every chunk's collider of that mesh places copies
    /// of it, sharing its tree, instead of cooking the triangles of every find anew.
    TMap<const UStaticMesh*, TSharedPtr<const FPhysicsTriangleMesh>> NodeColliderParts;

    FString PendingGroundWarning;
    bool bWarningShownOnPawn = false;
    bool bWarningSentToController = false;
};
