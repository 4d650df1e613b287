#pragma once
// AZorvTerrainActor: the diggable ground of a level. It owns the voxel world, generates the site
// and meshes it on worker threads, keeps one procedural mesh component per chunk and is the one
// door through which the ground changes.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Delegate.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/World/Actor.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvOpResult.h"
#include "ZorvTerrain/Public/ZorvTerrainConfig.h"
#include "ZorvTerrain/Public/ZorvVoxelMaterialInfo.h"
#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

class UMaterialInterface;
class UProceduralMeshComponent;
class FZorvRemeshQueue;
class FZorvGroundStream;
class FZorvColliderWait;
struct FZorvBuiltChunkMesh;
class UWorld;

/// Handlers receive every op applied on this machine with what it moved, on the game thread.
using FZorvOnOpAppliedDelegate = TMulticastDelegate<void(const FZorvOp&, const FZorvOpResult&)>;

/// The ground of a level. On the server every edit goes through ApplyOpAuthority, which numbers
/// it, applies it, queues the re-mesh of what it changed and collects it for the frame's
/// broadcast; clients apply the broadcast ops through ApplyOpLocal. An edit changes the voxels
/// at once (every query, the hash and the saves see it on return); the chunks' meshes and
/// colliders are rebuilt on worker threads and swapped in by a later tick, each chunk only ever
/// by a mesh of newer ground than it shows. HasPendingRemesh is the signal that they are in. Everyone else finds the terrain with
/// FindTerrainActor and asks it about the ground. Positions are world cm; they enter the voxel
/// grid through the actor's transform (voxel v at 25v cm in the actor's frame).
///
/// Subclasses (the game's site terrain) may delay initialisation (CanInitialize), fill the
/// configuration just before generation (PrepareGeneration) and react to meshed chunks, applied
/// ops and loaded snapshots. Game thread only, apart from the parallel loops inside.
class AZorvTerrainActor : public AActor
{
    ZCLASS(AZorvTerrainActor, AActor, ZorvTerrain)
public:
    AZorvTerrainActor();
    ~AZorvTerrainActor() override;
    static void DeclareProperties(TPropertyBuilder<AZorvTerrainActor>& P);

    // --- Setup (edit before BeginPlay, or in PrepareGeneration) ---

    /// Generator configuration of the site.
    FZorvTerrainConfig Config;
    /// Palette handed to the world, which extends it to 256 entries.
    TArray<FZorvVoxelMaterialInfo> Palette;
    /// Material put on every chunk mesh; none leaves the renderer's default.
    TObjectPtr<UMaterialInterface> TerrainMaterial;
    /// Whether the chunks below the surface stream in after the start (true) or are built with
    /// the surface before InitializeTerrain returns, all in one pass as one list.
    bool bStreamBelowSurface = true;
    /// Depth bands (X top, Y bottom, metres below the generated surface) in which freshly dug
    /// ground looks wet.
    TArray<FVector2D> WetBandsM = {FVector2D(3.8, 4.3), FVector2D(17.5, 18.5)};

    // --- Life cycle ---

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void Tick(float DeltaSeconds) override;

    /// Creates the voxel world, generates the site's chunks and meshes them; does nothing when a
    /// world exists. The chunks that reach up to the surface are ready on return; the deep
    /// rooms and caves under it stream in on worker threads over the next frames (see
    /// IsGroundReadyBetween), the ones around a pawn or a simulating body at once.
    void InitializeTerrain();

    // --- Streaming ground ---

    /// Whether the meshes and colliders of every chunk that covers the box between two world
    /// points are in; the chunks still streaming there are moved to the front of the line. A
    /// query that has to meet the real ground (a settle trace) waits while this is false.
    bool IsGroundReadyBetween(const FVector& WorldA, const FVector& WorldB);
    /// Chunks whose mesh, or whose collider, has not come in since the start or a join snapshot.
    int32 GetNumStreamingChunks() const;
    /// Surface chunks shown without their collider yet: at the start the ground farther than
    /// ColliderNearCm from every actor of the level gets its colliders cooked on the workers
    /// after the first frame (anything coming near one, or a ready-check through it, has it
    /// cooked at once).
    int32 GetNumCollidersWaiting() const;
    /// How near an actor of the level a surface chunk's collider is cooked before the first frame.
    static constexpr double ColliderNearCm = 1600.0;
    /// On a client, how near a player (a pawn, or a player start for one still coming) a surface
    /// chunk is, horizontally, to be built before the first frame; the rest streams in after it,
    /// nearest the players first.
    static constexpr double PlayerGroundNearCm = 2400.0;
    /// Builds every chunk still streaming now and shows it. Game thread.
    void FinishStreaming();
    /// Builds the streaming chunks around every pawn and every simulating body now, so nothing
    /// that moves ever meets a chunk without its collider; Tick does it before the physics step.
    void BuildStreamingNearMovers();

    // --- Edits ---

    /// Server only: the single entry for every change of the ground. Rounds the op's centre to
    /// whole cm, stamps its Seq, applies it and, in a networked game, batches it for the next
    /// tick's broadcast when it changed a chunk. Returns what the edit moved.
    FZorvOpResult ApplyOpAuthority(FZorvOp& Op);
    /// Applies one op on this machine and queues the re-mesh of what it changed: on the server
    /// through ApplyOpAuthority, on clients for received ops. Empty result without a world.
    FZorvOpResult ApplyOpLocal(const FZorvOp& Op);
    /// Rebuilds the meshes of the listed chunks now, in one parallel pass the game thread waits
    /// for (start-up and loads).
    void RemeshChunks(const TArray<FIntVector>& Coords);
    /// Rebuilds the meshes of the listed chunks on worker threads; a later Tick (or
    /// FinishPendingRemesh) swaps them in. Game thread.
    void QueueRemesh(const TArray<FIntVector>& Coords);
    /// True while a queued chunk mesh has not been swapped in yet: the meshes (and the
    /// colliders, whose cooks start when a mesh goes in) do not show every edit so far.
    bool HasPendingRemesh() const;
    /// True when no re-mesh is pending and every chunk mesh's collider has its newest cook in:
    /// traces and sweeps then meet the ground as the voxels have it. The signal to wait for
    /// before aiming at freshly edited ground. Game thread.
    bool AreCollidersCurrent() const;
    /// The count of edits the voxels have taken so far: the ground's version now. A chunk's
    /// collider shows version V once it was built from voxels read after the V-th edit.
    uint64 GetGroundVersion() const;
    /// Whether the chunk's collider in the physics scene shows the ground of SinceVersion or
    /// newer: no re-mesh of older ground is waiting for it, it is not still streaming in or
    /// waiting for its cook, and its component, when it has triangles, has its collider in. A
    /// chunk without a mesh that no edit has opened has none to wait for. Game thread.
    bool IsChunkColliderCurrent(const FIntVector& ChunkCoord, uint64 SinceVersion) const;
    /// IsChunkColliderCurrent for every chunk whose mesh covers the box between two world
    /// points; the chunks there still streaming are moved to the front of the line and the
    /// colliders waiting for their cook are cooked now. What is let go into freshly dug ground
    /// waits for this, so it never falls where the ground has no collider yet. Game thread.
    bool AreCollidersCurrentBetween(const FVector& WorldA, const FVector& WorldB, uint64 SinceVersion);
    /// World z of the deepest ground the site can ever have: its floor, which no edit cuts
    /// through. Anything below it has fallen out of the ground. 0 before the world exists.
    double GetSiteFloorWorldZ() const;
    /// Waits for every queued re-mesh and swaps the results in now. Game thread.
    void FinishPendingRemesh();
    /// Waits for the colliders of changed chunks still cooking on workers and swaps them in, so
    /// the ground one collides with is the ground one sees (self-tests running faster than real
    /// time). Game thread.
    void FinishPendingColliders();
    /// Swaps in the queued re-meshes that are finished; returns how many chunks changed. Called
    /// by Tick. The meshes of chunks still streaming in (a join snapshot's dug site) wait in a
    /// line and go in for at most StreamShowBudgetMs a call, so a join's first frames do not
    /// take the whole site's meshes, colliders and finds at once. Game thread.
    int32 SwapInFinishedMeshes();
    /// Game-thread milliseconds a tick spends showing streamed chunks' meshes (at least one).
    double StreamShowBudgetMs = 4.0;
    /// Streamed chunks' meshes built and waiting for their turn to be shown.
    int32 GetNumHeldStreamMeshes() const;
    /// Whether a re-mesh of the chunk is queued on the workers, or held to go to them at the
    /// next tick, and not swapped in yet.
    bool IsChunkRemeshQueued(const FIntVector& ChunkCoord) const;
    /// Total seconds edits on this machine waited for workers copying voxels out of the world.
    double GetEditWaitSeconds() const;

    // --- Synchronisation (see UZorvTerrainSyncComponent for the per-player side) ---

    /// Body of the reliable multicast that carries a frame's ops to the clients. The server
    /// ignores it (it applied them already); a client queues them until its terrain is synced
    /// and then applies every op newer than LastSeq in order.
    virtual void MulticastApplyOps_Implementation(const TArray<FZorvOp>& Ops);
    /// Server: sends a frame's batch to every client in one reliable multicast.
    void MulticastApplyOps(const TArray<FZorvOp>& Ops);
    /// The multicast as it travels: the batch in its wire form (ZorvOpWire). A batch that does
    /// not decode is logged and dropped.
    void MulticastApplyOpBytes(const TArray<uint8>& OpBytes);
    void MulticastApplyOpBytes_Implementation(const TArray<uint8>& OpBytes);
    /// Replaces the multicast's transport when set (tests and tools); unset: the net layer.
    TFunction<void(const TArray<FZorvOp>&)> SendApplyOps;

    /// Bytes of one snapshot part (the last part holds the remainder).
    static constexpr int32 SnapshotPartBytes = 32768;
    /// The most parts a client accepts in one snapshot (256 MiB of ground).
    static constexpr int32 MaxSnapshotParts = 8192;
    /// Client: seconds an unsynced terrain waits for its snapshot to begin or for its next part
    /// before it asks the host again.
    static constexpr float SnapshotTimeoutSeconds = 60.0f;
    /// How often, in world seconds, the host looks for settled dug chunks to encode ahead.
    static constexpr double RecordEncodeCheckSeconds = 0.5;
    /// Client: how often a refused or stalled snapshot is asked for again before giving up.
    static constexpr int32 MaxSnapshotRetries = 3;
    /// Client: the most ops kept while unsynced; one more means the awaited snapshot is too far
    /// behind, so a fresh one is asked for and the queue dropped (the fresh one holds them).
    static constexpr int32 MaxQueuedOps = 65536;
    /// What the player is told when the host's ground never arrived.
    static constexpr const char* SyncFailedMessage =
        "The site's ground could not be received from the host. Leave and join again.";

    /// Server: the terrain save blob cut into parts, and the LastSeq it was cut at. Without a
    /// world OutParts stays empty and the answer is true; false, with OutParts empty, when the
    /// blob could not be saved (nothing must be announced then).
    bool BuildSnapshotParts(TArray<TArray<uint8>>& OutParts, uint32& OutSeq);
    /// Client: records an announced snapshot; one of 0 parts makes the terrain synced at once.
    /// A count below 0 or above MaxSnapshotParts is refused (see RefuseSnapshot).
    void BeginSnapshot(uint32 InSnapshotSeq, int32 NumParts);
    /// Client: stores one part (a repeated index replaces the earlier bytes) and installs the
    /// snapshot once every part is there, as LoadTerrainBlob installs a save. Ignored when synced,
    /// when nothing was announced, and for an index outside the announced count. A snapshot the
    /// world refuses is refused as a whole: the terrain stays unsynced and asks again.
    void ReceiveSnapshotPart(int32 Index, const TArray<uint8>& Bytes);
    /// Client: drops the snapshot in progress and asks the host for a new one through
    /// RequestSnapshotAgain, at most MaxSnapshotRetries times; after that the terrain gives up
    /// (bSyncFailed), logs why and tells the player through TellPlayer. Never marks it synced.
    void RefuseSnapshot(const FString& Why);
    /// Client: counts the seconds without snapshot progress while unsynced with a world. The
    /// actor's tick passes the real seconds since its last tick, whatever the game's step.
    void TickSnapshotWait(float DeltaSeconds);
    /// The real-time clock the tick measures the wait with (seconds); unset: the platform's.
    TFunction<double()> SnapshotWaitClock;
    /// Client: set by the owning player's sync component: asks the host for a snapshot.
    TFunction<void()> RequestSnapshotAgain;
    /// Client: set by the owning player's sync component: a plain message for the player.
    TFunction<void(const FString&)> TellPlayer;
    /// Client: applies the queued ops newer than LastSeq in ascending Seq order.
    void FlushQueuedOps();

    // --- Queries (answer as for air before the world exists) ---

    /// The first terrain actor (or subclass) of World, skipping actors being destroyed; null for
    /// a null world or when there is none.
    static AZorvTerrainActor* FindTerrainActor(const UWorld* World);
    /// Whether the trilinear density at a world position is above 0.
    bool IsSolidAt(const FVector& WorldPosition) const;
    /// Palette index of the densest voxel around a world position; 0 (air) when none is solid.
    uint8 GetMaterialAt(const FVector& WorldPosition) const;
    /// Metres below the generated (undug) surface of the position's column; negative above it.
    float GetDepthBelowSurfaceM(const FVector& WorldPosition) const;
    /// The four look bytes of a chunk's mesh, or four zeros when the chunk has no mesh.
    void GetChunkLook(const FIntVector& ChunkCoord, uint8 OutLook[4]) const;
    int32 GetModifiedChunkCount() const;
    uint32 GetTerrainHash() const;

    // --- Save blob ---

    /// Writes the world's terrain save blob into OutBlob; without a world OutBlob is unchanged.
    /// False, with OutBlob emptied, when the world could not encode its ground: the caller
    /// must not store anything in its place.
    bool SaveTerrainBlob(TArray<uint8>& OutBlob);
    /// As SaveTerrainBlob, but the blob is handed over as a snapshot of the kept chunk records
    /// (FZorvVoxelWorld::SaveBlobSnapshot), for the site save to write out off the game thread.
    /// Without a world OutSnapshot is unchanged.
    bool SaveTerrainSnapshot(FZorvBlobSnapshot& OutSnapshot);
    /// Installs a terrain save blob (initialising the terrain first when needed), re-meshes
    /// what it touches and calls OnSnapshotLoaded. False, with the ground unchanged, when the
    /// world refuses the blob. The one way a blob enters the ground: saves and join snapshots.
    bool LoadTerrainBlob(const TArray<uint8>& Blob);

    // --- Hooks for subclasses ---

    /// Called just before InitializeTerrain from BeginPlay or the deferred retry.
    virtual void PrepareGeneration() {}
    /// Asked in BeginPlay and, while it answers false, on every tick.
    virtual bool CanInitialize() { return true; }
    /// InitializeTerrain has generated the ground and not yet meshed any of it. The whole site
    /// can be read now, the uniform chunks that are never stored included; most deep rock is
    /// never meshed until a dig opens it.
    virtual void OnGroundGenerated() {}
    /// A chunk's component received a non-empty mesh; bNewEntry: the chunk had no component.
    /// After an edit this comes a few frames later than OnOpApplied, once the mesh is built.
    virtual void OnChunkMeshed(const FIntVector& ChunkCoord, bool bNewEntry) { (void)ChunkCoord, (void)bNewEntry; }
    /// An op was applied on this machine: its voxels are changed, its chunks' re-meshes queued.
    virtual void OnOpApplied(const FZorvOp& Op, const FZorvOpResult& Result) { (void)Op, (void)Result; }
    /// A blob or snapshot was installed and its chunks re-meshed.
    virtual void OnSnapshotLoaded() {}

    // --- State ---

    FZorvOnOpAppliedDelegate OnOpAppliedDelegate;
    /// Null until InitializeTerrain has run; other systems use the world's own operations.
    TUniquePtr<FZorvVoxelWorld> VoxelWorld;
    /// Packed look (Look[0] + Look[1] << 8 + ...) of every chunk that currently has a mesh.
    TMap<FIntVector, uint32, FZorvChunkCoordHash> ChunkLooks;
    /// Counts the keys ChunkLooks gained or lost: its walk order holds while this stays (a
    /// look written over an old one keeps the order).
    uint64 ChunkLooksKeysVersion = 0;
    uint32 NextSeq = 1;
    uint32 LastSeq = 0;
    /// Server: the Seq of the last edit that changed the ground. Edits that change nothing are
    /// numbered but never sent, so a client that has everything up to here has the same ground.
    uint32 LastChangedSeq = 0;
    /// Server: this frame's ops waiting for the broadcast.
    TArray<FZorvOp> BatchedOps;
    bool bInitPending = false;
    /// The terrain is complete on this machine (authority from BeginPlay; client once its
    /// snapshot is installed).
    bool bSynced = false;
    /// Client: the announced snapshot.
    uint32 SnapshotSeq = 0;
    int32 SnapshotNumParts = -1;
    TMap<int32, TArray<uint8>> SnapshotParts;
    /// Client: ops received before the terrain was synced.
    TArray<FZorvOp> QueuedOps;
    /// Client: seconds since the snapshot last made progress (see TickSnapshotWait).
    float SnapshotWaitSeconds = 0.0f;
    /// The wait clock's reading at the last tick (below 0 before the first).
    double LastSnapshotWaitTick = -1.0;
    /// World time of the last look for dug chunks whose save records can be encoded ahead.
    double LastRecordEncodeCheck = -1.0;
    /// Settled chunks were left waiting for a free encode at the last look: look again next frame.
    bool bSettledRecordsWaiting = false;
    /// Client: how often a snapshot was asked for again.
    int32 SnapshotRetries = 0;
    /// Client: the snapshot was given up on; the terrain stays unsynced.
    bool bSyncFailed = false;

    /// The chunk's mesh component, or null when the chunk never had a mesh.
    UProceduralMeshComponent* FindChunkComponent(const FIntVector& ChunkCoord) const;
    int32 GetNumChunkComponents() const { return int32(ChunkComponents.size()); }
    /// The coordinates of the chunks that have a mesh component, in no particular order.
    TArray<FIntVector> GetChunkComponentCoords() const;

    /// The material the chunk meshes wear: TerrainMaterial (or, without one, the game's terrain
    /// material "/Game/Zorvane/Terrain/M_Terrain.M_Terrain") with this world's palette colours
    /// as its texture. Made by InitializeTerrain.
    UMaterialInterface* GetChunkMaterial() const { return ChunkMaterial.Get(); }
    /// Object path of the game's terrain material.
    static constexpr const char* TerrainMaterialPath = "/Game/Zorvane/Terrain/M_Terrain.M_Terrain";

    /// Chunks whose bounds lie farther than this from the camera are drawn from their coarse mesh.
    static constexpr float ChunkLodDistanceCm = 1600.0f;
    /// ... and farther than this from their quarter-resolution mesh, at the quality levels that
    /// draw it (FRenderQuality::GroundFarLodShare scales it). Far enough past the first that a
    /// chunk drawn fine never borders one drawn at a quarter.
    static constexpr float ChunkFarLodDistanceCm = 8000.0f;

private:
    void MakeChunkMaterial();
    /// Puts a built mesh into its chunk's component (making the component when the mesh has
    /// triangles and there is none; clearing it when the mesh is empty) and calls OnChunkMeshed.
    /// bDropHeld: forget a held streamed mesh of the chunk (it shows older ground).
    void ShowChunkMesh(FZorvBuiltChunkMesh& Built, bool bDropHeld = true);
    /// Hands the chunk's coarse mesh (none: no stand-in) to its component for distant views.
    void SetChunkLodMesh(UProceduralMeshComponent& Component, FZorvBuiltChunkMesh& Built);

    TObjectPtr<UMaterialInterface> ChunkMaterial;
    /// Whether a chunk component with triangles has its collider in the physics scene, cooked
    /// (a new component gets its collider at the next physics step).
    bool IsComponentColliderIn(const UProceduralMeshComponent& Component) const;
    /// World position into local voxel units (local cm x 0.04).
    FVector ToLocalVoxel(const FVector& WorldPosition) const;

    TMap<FIntVector, TObjectPtr<UProceduralMeshComponent>, FZorvChunkCoordHash> ChunkComponents;
    /// Finished meshes of streaming chunks not shown yet, oldest first (see SwapInFinishedMeshes).
    /// A chunk shown by any other way drops its held mesh, which shows the same or older ground.
    TArray<FZorvBuiltChunkMesh> HeldStreamMeshes;
    /// Shows held streamed meshes, oldest first, for BudgetMs (below 0: all of them).
    int32 ShowHeldStreamMeshes(double BudgetMs);
    /// A join snapshot's chunks whose meshes go to the workers at the next tick, after the frame
    /// that shows the join is drawn; nearest the players first.
    TArray<FIntVector> StreamRemeshAfterFrame;
    /// Queues those still streaming (a tick, FinishPendingRemesh).
    void QueueStreamRemeshAfterFrame();
    /// Made with the voxel world; destroyed before it (it waits for the jobs still reading it).
    TUniquePtr<FZorvRemeshQueue> RemeshQueue;
    /// The chunks generated and meshed after the start; destroyed before the world.
    TUniquePtr<FZorvGroundStream> GroundStream;
    /// Colliders of the start's far ground, cooking after the first frame.
    TUniquePtr<FZorvColliderWait> ColliderWait;
    /// Ticks since InitializeTerrain; the work that waits for the first frame starts after one.
    int32 TicksSinceInit = 0;
    /// When InitializeTerrain began (platform seconds), for the log.
    double InitStartSeconds = 0.0;
    bool bAfterFirstFrameStarted = false;
    /// The start's surface chunks whose colliders can wait: none near an actor of the level.
    TSet<FIntVector, FZorvChunkCoordHash> CollidersThatCanWait(const TArray<FIntVector>& Surface) const;
    /// Meshes the listed chunks now, the ones in DeferColliders without cooking their colliders;
    /// Meanwhile (when set) runs on the game thread while the workers mesh, before any mesh goes in.
    void RemeshChunks(const TArray<FIntVector>& Coords, const TSet<FIntVector, FZorvChunkCoordHash>* DeferColliders,
                      const TFunction<void()>& Meanwhile);
    /// Cooks the colliders of the listed waiting chunks now and puts them in.
    void CookWaitingCollidersNow(const TArray<FIntVector>& Coords);
    /// Puts in the waiting colliders the workers have finished.
    void TakeCookedColliders();
    /// Stores the chunks the stream has generated and queues their meshes.
    void TakeStreamedChunks();
    /// Local voxel positions of the players: every pawn and every player start of the level.
    TArray<FVector> GetPlayerPlaces() const;
    /// Moves the chunks farther than PlayerGroundNearCm from every player place out of
    /// InOutNear into OutFar, nearest first; none when no place is known.
    void SplitOffFarSurface(TArray<FIntVector>& InOutNear, TArray<FIntVector>& OutFar) const;
    /// Orders the chunks nearest a player place first (the order kept among equals).
    void SortNearestPlayersFirst(TArray<FIntVector>& InOutCoords) const;
    /// Installs a blob; with bStreamMeshes (a join snapshot) only the chunks it touches around
    /// things that move are re-meshed at once and the rest stream in on the workers.
    bool InstallBlob(const TArray<uint8>& Blob, bool bStreamMeshes);
    /// Client: installs a complete snapshot and marks the terrain synced, or refuses it.
    void InstallSnapshot(const TArray<uint8>& Blob);
    /// Client: a snapshot that came in full before this machine could build its ground (it was
    /// still waiting for the site's seed); installed once the ground is built.
    TArray<uint8> HeldSnapshot;
    bool bSnapshotHeld = false;
    /// Client: the snapshot's install time (platform seconds, below 0 before it), and whether
    /// the first frame with the ground in under every pawn has been logged since.
    double SnapshotInstalledAt = -1.0;
    bool bGroundUnderPawnsLogged = false;
    /// Client: the synced line (with the world hash) waits for the installed snapshot's streamed
    /// chunks; the snapshot's size for it.
    bool bSyncLinePending = false;
    int32 SyncedBlobBytes = 0;
    /// Client: logs the synced line once nothing of the snapshot streams in any more.
    void LogSyncedOnceStreamed();
    /// Client: when the snapshot was announced (platform seconds, below 0 before it), for the
    /// log line that says how long its parts took to come in.
    double SnapshotAnnouncedAt = -1.0;
    /// Client: logs, once, the first frame after the install whose pawns all have the ground
    /// under them meshed and with its colliders (the join's figure a player feels).
    void LogGroundUnderPawns();
    /// Generates (when not stored yet) and meshes the listed streaming chunks now.
    void BuildStreamingNow(const TArray<FIntVector>& Coords);
    /// The chunks whose meshes cover the box between two local voxel positions.
    void ChunksCovering(const FVector& LocalA, const FVector& LocalB, TArray<FIntVector>& Out) const;
    /// The voxel box ChunksCovering looks at for two local voxel positions.
    static void VoxelBoxCovering(const FVector& LocalA, const FVector& LocalB, FIntVector& OutMin, FIntVector& OutMax);
};
