#pragma once
// The sparse chunked voxel store of a site's ground.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Vector.h"
#include "ZorvTerrain/Public/ZorvBlobSnapshot.h"
#include "ZorvTerrain/Public/ZorvCachedRecord.h"
#include "ZorvTerrain/Public/ZorvLitresByMaterial.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvOpResult.h"
#include "ZorvTerrain/Public/ZorvTerrainConfig.h"
#include "ZorvTerrain/Public/ZorvVoxelMaterialInfo.h"

#include <mutex>
#include <optional>

class FZorvTerrainGenerator;
struct FZorvVoxelChunk;

/// Hash of a chunk coordinate for the chunk map and the record cache: one probe per lookup
/// by the whole coordinate.
struct FZorvChunkCoordHash
{
    size_t operator()(const FIntVector& C) const
    {
        uint64 H = static_cast<uint32>(C.X) * 0x9E3779B97F4A7C15ull;
        H ^= (static_cast<uint64>(static_cast<uint32>(C.Y)) * 0xC2B2AE3D27D4EB4Full) + (H << 6) + (H >> 2);
        H ^= (static_cast<uint64>(static_cast<uint32>(C.Z)) * 0x165667B19E3779F9ull) + (H << 6) + (H >> 2);
        return static_cast<size_t>(H ^ (H >> 29));
    }
};

/// What the stored chunks' voxels take: a plane (a chunk's densities or its materials) whose
/// voxels share one value is held as that value alone.
struct FZorvVoxelStorage
{
    int32 Chunks = 0;
    /// Chunks whose densities, whose materials, and whose both are held as one value.
    int32 CompactDensity = 0;
    int32 CompactMaterial = 0;
    int32 CompactBoth = 0;
    /// Planes held whole although their voxels share one value (an edit wrote them so).
    int32 FullUniformPlanes = 0;
    /// Heap bytes the planes hold.
    int64 BytesHeld = 0;
};

/// The ground of one site: a grid of voxels (25 cm cubes, Z up) stored sparsely in chunks of
/// 32 x 32 x 32. A chunk is stored once it was generated for the site, touched by an edit or
/// loaded; every voxel of a chunk never stored is answered by the world's generator.
///
/// Threads: the world is changed only on the game thread (edits, insertions, loads). Parallel
/// loops may read it (meshing, save encoding) or fill separate chunk objects from Generator,
/// never while it changes. ChunksLock is taken only while the modified chunks are listed.
/// The terrain actor owns exactly one world on the heap; tests build their own.
class FZorvVoxelWorld
{
public:
    using FChunkMap = TMap<FIntVector, TUniquePtr<FZorvVoxelChunk>, FZorvChunkCoordHash>;
    using FRecordCache = TMap<FIntVector, FZorvCachedRecord, FZorvChunkCoordHash>;

    /// Copies the configuration, builds the generator from it and sets up the 256-entry
    /// palette from InPalette (padded with default entries or cut to 256; entry 0 is named
    /// "Air"; entry 255 is "Bedrock" of hardness 1000). The world starts with no chunks.
    FZorvVoxelWorld(const FZorvTerrainConfig& InConfig, const TArray<FZorvVoxelMaterialInfo>& InPalette);
    ~FZorvVoxelWorld();
    FZorvVoxelWorld(const FZorvVoxelWorld&) = delete;
    FZorvVoxelWorld& operator=(const FZorvVoxelWorld&) = delete;

    // --- Voxels ---

    /// Density and material of a voxel: from its stored chunk, else from the generator.
    void GetVoxel(int32 X, int32 Y, int32 Z, int8& OutDensity, uint8& OutMaterial) const;
    /// Whether the voxel's density is greater than 0.
    bool IsSolid(int32 X, int32 Y, int32 Z) const;
    /// True when every voxel of the box MinVoxel ... MaxVoxel (both inclusive) is solid, as
    /// IsSolid says voxel by voxel; each stored chunk the box crosses is looked up once.
    bool IsSolidThroughout(const FIntVector& MinVoxel, const FIntVector& MaxVoxel) const;
    /// The stored chunk at a chunk coordinate, or null.
    FZorvVoxelChunk* FindChunk(const FIntVector& ChunkCoord);
    const FZorvVoxelChunk* FindChunk(const FIntVector& ChunkCoord) const;
    /// The stored chunk, created from the generator (unmodified, EditCount 0) when missing.
    /// Game thread only.
    FZorvVoxelChunk* GetOrCreateChunk(const FIntVector& ChunkCoord);
    /// Stores a chunk under its Coord, destroying any chunk stored there. Game thread only.
    void InsertChunk(TUniquePtr<FZorvVoxelChunk> Chunk);
    /// Tells the world that an edit wrote voxels of the stored chunk at ChunkCoord (and moved its
    /// EditCount), so that the next save looks at that chunk again: a save looks only at the
    /// chunks changed since the one before. The edits call it for every chunk they write;
    /// anything else that writes a stored chunk's voxels must too. Cheap when called for the
    /// same chunk over and over. Game thread only.
    void NoteChunkEdited(const FIntVector& ChunkCoord)
    {
        if (LastNotedChunk != ChunkCoord)
        {
            ChangedSinceSave.insert(ChunkCoord);
            LastNotedChunk = ChunkCoord;
        }
    }

    // --- Chunk lists ---

    /// Appends the chunks the site needs meshes for: the site's chunk range walked Z, Y, X
    /// ascending, each chunk that is stored or that the generator cannot prove uniform.
    void CollectSiteChunks(TArray<FIntVector>& OutCoords) const;
    /// Appends, without duplicates, the chunks whose meshes (with their two-voxel apron) can
    /// see a change inside the voxel box MinVoxel ... MaxVoxel (both inclusive).
    void CollectChunksTouching(const FIntVector& MinVoxel, const FIntVector& MaxVoxel, TArray<FIntVector>& OutCoords) const;
    /// The chunks CollectChunksTouching gives for the same box, as the box of their coordinates
    /// (both corners inclusive): two voxel boxes with the same chunk box touch the same chunks.
    static void ChunkBoxTouching(const FIntVector& MinVoxel, const FIntVector& MaxVoxel, FIntVector& OutMin, FIntVector& OutMax);
    /// Where the ground lies under a point of air in column (X, Y): walks from TopZ down to
    /// BottomZ and returns true with the height in cm of the zero crossing above the first
    /// solid voxel. False when the start voxel is solid or no solid voxel is met.
    bool FindSurfaceBelow(int32 X, int32 Y, int32 TopZ, int32 BottomZ, float& OutHeightCm) const;
    /// Appends the coordinates of all modified chunks (in no particular order), holding
    /// ChunksLock for the walk. Any thread, while no edit runs.
    void GetModifiedChunkCoords(TArray<FIntVector>& OutCoords) const;
    /// Number of modified chunks.
    int32 CountModifiedChunks() const;
    /// How the stored chunks hold their voxels; reads every full plane. Any thread while no edit runs.
    FZorvVoxelStorage MeasureVoxelStorage() const;

    // --- Edits (game thread only, one at a time) ---

    /// Applies one terrain edit and returns what it moved. Subtract and Add are done here;
    /// Smooth and Flatten go to ApplyGroundwork with the centre and half extents rounded to
    /// whole centimetres.
    FZorvOpResult ApplyOp(const FZorvOp& Op);
    /// Smooth and Flatten, given an edit already rounded by ApplyOp.
    FZorvOpResult ApplyGroundwork(const FZorvOp& RoundedOp);

    // --- Measures of the ground (any thread while no edit runs) ---

    /// Surface of the columns within RadiusCm of PointCm found within BandCm above and below
    /// it: returns the number of columns found, their mean height (cm) and their RMS distance
    /// from the best-fit plane (cm).
    int32 SampleSurfaceDisc(const FVector& PointCm, float RadiusCm, float BandCm, float& OutMeanHeightCm, float& OutRoughnessCm) const;
    /// Adds the litres held by the voxels within RadiusCm of PointCm to InOutLitres by material.
    void MeasureLitresInSphere(const FVector& PointCm, float RadiusCm, FZorvLitresByMaterial& InOutLitres) const;

    // --- Save blob and world hash (game thread) ---

    /// Replaces OutBlob with the save blob of the modified chunks; false when it failed.
    /// Records of chunks that changed since their last encoding are encoded here, on the
    /// calling thread and the worker pool, while it waits.
    bool SaveBlob(TArray<uint8>& OutBlob);
    /// As SaveBlob, but the blob is left as references to the kept records (OutSnapshot), to be
    /// written out later on any thread: no record is copied, and only the chunks changed since
    /// the last save are looked at, so what a save costs here does not grow with the dug ground.
    /// False, with no records in OutSnapshot, when a record could not be encoded.
    bool SaveBlobSnapshot(FZorvBlobSnapshot& OutSnapshot);
    /// Encodes ahead of a save, on the worker pool, the records of modified chunks that no edit
    /// has touched for SettleSeconds, so that the next SaveBlob finds them ready instead of
    /// encoding them while the game waits; takes in the records finished since the last call.
    /// Each chunk is copied before its record is encoded, so edits go on meanwhile: a record
    /// whose chunk changed (or was replaced) after its copy is dropped. Call now and then with a
    /// steady clock in seconds. True when settled chunks were left for want of a free encode:
    /// call again next frame then, or a whole dug site waits for the now and then.
    bool EncodeSettledRecords(double NowSeconds, double SettleSeconds = 1.0);
    /// Blocks until every record being encoded in the background is done; the next
    /// EncodeSettledRecords or SaveBlob takes them in.
    void WaitForRecordEncodes();
    /// Drops every kept record, so that the next save encodes every modified chunk anew (as
    /// after a version-1 load of all of them). Walks every stored chunk. Game thread only.
    void ForgetRecords();
    /// Validates a blob completely and only then installs its chunks, appending their
    /// coordinates to OutInstalledChunks; false, with the world unchanged, on any failure.
    bool LoadBlob(const TArray<uint8>& Blob, TArray<FIntVector>* OutInstalledChunks = nullptr);
    /// Order-free 32-bit summary of the modified chunks; 0 without any.
    uint32 ComputeHash() const;

    // --- Mesh blocks (worker threads while no edit runs) ---

    /// Fills the 36 x 36 x 36 padded block of a chunk (two-voxel apron).
    void GatherMeshBlock(const FIntVector& ChunkCoord, TArray<int8>& OutDensity, TArray<uint8>& OutMaterial) const;
    /// Fills the 34 x 34 x 34 padded block of a chunk (one-voxel apron).
    void GatherNarrowMeshBlock(const FIntVector& ChunkCoord, TArray<int8>& OutDensity, TArray<uint8>& OutMaterial) const;

    // --- State (read freely; changed only through the operations above) ---

    /// The configuration the world was built from.
    const FZorvTerrainConfig Config;

private:
    /// Owns the generator. It lives on the heap so that users of the world need not see the
    /// generator's header; the terrain module's own code reaches it through Generator.
    TUniquePtr<const FZorvTerrainGenerator> OwnedGenerator;

public:
    /// The generator built from Config; immutable.
    const FZorvTerrainGenerator& Generator;
    /// Always exactly 256 entries.
    TArray<FZorvVoxelMaterialInfo> Palette;
    /// Stored chunks by chunk coordinate.
    FChunkMap Chunks;
    /// Taken only while the modified chunks are listed.
    mutable std::mutex ChunksLock;
    /// Encoded save records of modified chunks; each record is shared and never changed once
    /// kept, so snapshots of earlier saves stay as they were taken.
    FRecordCache RecordCache;
    /// Chunk records the last SaveBlob had to encode anew.
    int32 LastSaveEncodedRecords = 0;

private:
    /// Records encoded in the background, handed from the worker pool to the game thread.
    struct FFinishedRecords;
    /// Brings the saved index up to date with the chunks changed since the last save, encoding
    /// the records that are not current; false (the index as it was) when one failed.
    bool UpdateSavedIndex();
    /// One chunk's entry in the saved index as it is to be: its record, or null for none.
    struct FSavedIndexChange
    {
        FIntVector Coord;
        TSharedPtr<const TArray<uint8>> Record;
    };
    /// Puts Changes (in blob order, each chunk once) into the saved index.
    void ApplyToSavedIndex(const TArray<FSavedIndexChange>& Changes);

    /// The modified chunks as the last save left them, in blob order (Z, then Y, then X): their
    /// coordinates, and alongside them their records, the list a save hands out as it stands.
    /// The list is changed in place only while no snapshot holds it (else it is copied first),
    /// so a save costs the game thread no walk over the dug ground.
    TArray<FIntVector> SavedCoords;
    TSharedPtr<FZorvBlobSnapshot::FRecordList> SavedRecords = std::make_shared<FZorvBlobSnapshot::FRecordList>();
    /// The lengths of SavedRecords summed.
    int64 SavedRecordBytes = 0;
    /// Stored chunks edited, inserted or loaded since the last save: every chunk whose place in
    /// the saved index may be out of date (a modified chunk missing or with an old record, or
    /// an entry whose chunk is modified no more) is among them.
    TSet<FIntVector, FZorvChunkCoordHash> ChangedSinceSave;
    /// The chunk NoteChunkEdited put in ChangedSinceSave last, while it is there.
    std::optional<FIntVector> LastNotedChunk;
    /// When a modified chunk whose record is stale was first seen at its present edit count.
    struct FSettleWatch
    {
        int32 EditCount = -1;
        double SinceSeconds = 0.0;
    };
    /// Moves finished background records into RecordCache where their chunk is unchanged.
    void TakeFinishedRecords();

    /// Shared with the tasks in flight, which outlive neither it nor the records they post.
    TSharedPtr<FFinishedRecords> Finished;
    TMap<FIntVector, FSettleWatch, FZorvChunkCoordHash> SettleWatch;
    /// Chunks whose record is being encoded in the background.
    TSet<FIntVector, FZorvChunkCoordHash> EncodesInFlight;
    /// Changes whenever a stored chunk is replaced, so a record of the chunk it replaced, still
    /// being encoded, is never taken for the new one.
    uint64 ChunkEpoch = 0;
    FZorvOpResult ApplyVolumeOp(const FZorvOp& Op);
};
