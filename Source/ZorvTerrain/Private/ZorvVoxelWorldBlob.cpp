// FZorvVoxelWorld: the terrain save blob and the world hash.

#include "ZorvTerrain/Public/ZorvVoxelWorld.h"

#include "Engine/Core/Tasks/ParallelFor.h"
#include "Engine/Core/Tasks/Task.h"
#include "ZorvTerrain/Private/ZorvBlobReader.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvTerrainModule.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvTerrainBlob.h"

#include <algorithm>
#include <climits>

namespace
{
bool CoordLess(const FIntVector& A, const FIntVector& B)
{
    if (A.Z != B.Z)
    {
        return A.Z < B.Z;
    }
    if (A.Y != B.Y)
    {
        return A.Y < B.Y;
    }
    return A.X < B.X;
}

// No world ever modifies a chunk outside its site's chunk range (edits change only voxels inside
// the claim), so a blob with more records than that range holds was not written by one; refusing
// it bounds what a forged blob can make a load allocate.
int32 MaxBlobRecordsFor(const FZorvTerrainGenerator& Generator)
{
    FIntVector Min, Max;
    Generator.GetSiteChunkRange(Min, Max);
    const int64 Nx = std::max<int64>(0, int64(Max.X) - Min.X + 1);
    const int64 Ny = std::max<int64>(0, int64(Max.Y) - Min.Y + 1);
    const int64 Nz = std::max<int64>(0, int64(Max.Z) - Min.Z + 1);
    return int32(std::clamp<int64>(Nx * Ny * Nz, 4096, INT32_MAX));
}
// Records in flight at once: enough to keep up with a blast's worth of chunks within a few
// seconds, few enough that meshing keeps most of the pool.
constexpr int32 MaxRecordEncodesInFlight = 8;
} // namespace

struct FZorvVoxelWorld::FFinishedRecords
{
    struct FRecord
    {
        FIntVector Coord;
        int32 EditCount = 0;
        uint64 Epoch = 0;
        bool bEncoded = false;
        TArray<uint8> Bytes;
    };
    std::mutex Lock;
    TArray<FRecord> Records; ///< guarded by Lock
    TArray<FTask> Tasks;     ///< game thread only
};

bool FZorvVoxelWorld::EncodeSettledRecords(double NowSeconds, double SettleSeconds)
{
    bool bLeftWaiting = false;
    TakeFinishedRecords();
    if (!Finished)
    {
        Finished = std::make_shared<FFinishedRecords>();
    }
    TArray<FIntVector> Coords;
    GetModifiedChunkCoords(Coords);
    for (const FIntVector& Coord : Coords)
    {
        const FZorvVoxelChunk* Chunk = FindChunk(Coord);
        const auto Cached = RecordCache.find(Coord);
        if (!Chunk || (Cached != RecordCache.end() && Cached->second.IsCurrentFor(Chunk->EditCount)))
        {
            SettleWatch.erase(Coord);
            continue;
        }
        if (EncodesInFlight.count(Coord) != 0)
        {
            continue;
        }
        FSettleWatch& Watch = SettleWatch[Coord];
        if (Watch.EditCount != Chunk->EditCount)
        {
            // Still being dug (or just seen): wait until the edits stop.
            Watch.EditCount = Chunk->EditCount;
            Watch.SinceSeconds = NowSeconds;
            continue;
        }
        if (NowSeconds - Watch.SinceSeconds < SettleSeconds)
        {
            continue;
        }
        if (int32(EncodesInFlight.size()) >= MaxRecordEncodesInFlight)
        {
            bLeftWaiting = true;
            continue;
        }
        EncodesInFlight.insert(Coord);
        TSharedPtr<const FZorvVoxelChunk> Copy = std::make_shared<const FZorvVoxelChunk>(*Chunk);
        Finished->Tasks.push_back(LaunchTask("ZorvSaveRecord", [Out = Finished, Copy, Epoch = ChunkEpoch]() {
            FFinishedRecords::FRecord Record;
            Record.Coord = Copy->Coord;
            Record.EditCount = Copy->EditCount;
            Record.Epoch = Epoch;
            Record.bEncoded = ZorvTerrain::EncodeChunkRecord(*Copy, Record.Bytes);
            std::lock_guard<std::mutex> Guard(Out->Lock);
            Out->Records.push_back(std::move(Record));
        }));
    }
    return bLeftWaiting;
}

void FZorvVoxelWorld::WaitForRecordEncodes()
{
    if (!Finished)
    {
        return;
    }
    for (const FTask& Task : Finished->Tasks)
    {
        while (!Task.Wait(1.0))
        {
        }
    }
}

void FZorvVoxelWorld::TakeFinishedRecords()
{
    if (!Finished)
    {
        return;
    }
    TArray<FFinishedRecords::FRecord> Records;
    {
        std::lock_guard<std::mutex> Guard(Finished->Lock);
        Records.swap(Finished->Records);
    }
    for (FFinishedRecords::FRecord& Record : Records)
    {
        EncodesInFlight.erase(Record.Coord);
        const FZorvVoxelChunk* Chunk = FindChunk(Record.Coord);
        // A failed encoding is left for SaveBlob, which reports it.
        if (Record.bEncoded && Record.Epoch == ChunkEpoch && Chunk && Chunk->bModified && Chunk->EditCount == Record.EditCount)
        {
            RecordCache[Record.Coord].Keep(Record.EditCount, std::move(Record.Bytes));
        }
    }
    auto& Tasks = Finished->Tasks;
    Tasks.erase(std::remove_if(Tasks.begin(), Tasks.end(), [](const FTask& Task) { return Task.IsCompleted(); }), Tasks.end());
}

bool FZorvVoxelWorld::SaveBlobSnapshot(FZorvBlobSnapshot& OutSnapshot)
{
    TakeFinishedRecords();
    // Every save of a site runs this on the game thread, so each modified chunk is visited
    // once: listed with its chunk, sorted, and its cache entry looked up once (the cache's
    // nodes stay where they are while entries are added).
    struct FModified
    {
        FIntVector Coord;
        const FZorvVoxelChunk* Chunk = nullptr;
    };
    TArray<FModified> Modified;
    {
        std::lock_guard<std::mutex> Guard(ChunksLock);
        Modified.reserve(RecordCache.size() + 64);
        for (const auto& [Coord, Chunk] : Chunks)
        {
            if (Chunk->bModified)
            {
                Modified.push_back({Coord, Chunk.get()});
            }
        }
    }
    std::sort(Modified.begin(), Modified.end(), [](const FModified& A, const FModified& B) { return CoordLess(A.Coord, B.Coord); });

    TArray<const FZorvVoxelChunk*> Sorted;
    TArray<FZorvCachedRecord*> Entries;
    Sorted.reserve(Modified.size());
    Entries.reserve(Modified.size());
    TArray<int32> Stale;
    for (const FModified& Each : Modified)
    {
        const auto Found = RecordCache.find(Each.Coord);
        FZorvCachedRecord* Entry = Found == RecordCache.end() ? nullptr : &Found->second;
        if (!Entry || !Entry->IsCurrentFor(Each.Chunk->EditCount))
        {
            Stale.push_back(int32(Sorted.size()));
        }
        Sorted.push_back(Each.Chunk);
        Entries.push_back(Entry);
    }

    TArray<TArray<uint8>> Encoded(Stale.size());
    TArray<uint8> Succeeded(Stale.size(), 0);
    ParallelFor(int32(Stale.size()), [&](int32 I) {
        Succeeded[I] = ZorvTerrain::EncodeChunkRecord(*Sorted[Stale[I]], Encoded[I]) ? 1 : 0;
    });

    bool bAllEncoded = true;
    for (size_t I = 0; I < Stale.size(); ++I)
    {
        const FZorvVoxelChunk& Chunk = *Sorted[Stale[I]];
        if (!Succeeded[I])
        {
            // A record that could not be compressed must not leave the header's count wrong:
            // the whole save fails instead of writing a blob that would not load.
            UE_LOG(LogZorvTerrain, Error, "Terrain blob save failed: chunk (%d, %d, %d) could not be compressed.",
                   Chunk.Coord.X, Chunk.Coord.Y, Chunk.Coord.Z);
            bAllEncoded = false;
            continue;
        }
        // A new record, never a rewrite of the old one: snapshots taken before may still be
        // writing it out.
        FZorvCachedRecord*& Entry = Entries[Stale[I]];
        if (!Entry)
        {
            Entry = &RecordCache[Chunk.Coord];
        }
        Entry->Keep(Chunk.EditCount, std::move(Encoded[I]));
    }
    LastSaveEncodedRecords = int32(Stale.size());

    OutSnapshot.Seed = Config.Seed;
    OutSnapshot.Records.clear();
    if (!bAllEncoded)
    {
        return false;
    }
    OutSnapshot.Records.reserve(Entries.size());
    for (const FZorvCachedRecord* Entry : Entries)
    {
        OutSnapshot.Records.push_back(Entry->Bytes);
    }
    return true;
}

bool FZorvVoxelWorld::SaveBlob(TArray<uint8>& OutBlob)
{
    FZorvBlobSnapshot Snapshot;
    if (!SaveBlobSnapshot(Snapshot))
    {
        OutBlob.clear();
        return false;
    }
    Snapshot.WriteBlob(OutBlob);
    return true;
}

bool FZorvVoxelWorld::LoadBlob(const TArray<uint8>& Blob, TArray<FIntVector>* OutInstalled)
{
    const int32 WorldSeed = Config.Seed;
    const int32 MaxRecords = MaxBlobRecordsFor(Generator);
    TArray<TUniquePtr<FZorvVoxelChunk>> Decoded;
    TArray<TArray<uint8>> Records;
    const bool bVersion2 = Blob.size() >= 8 && Blob[0] == 'Z' && Blob[1] == 'O' && Blob[2] == 'V' && Blob[3] == 'K' &&
                           Blob[4] == 2 && Blob[5] == 0 && Blob[6] == 0 && Blob[7] == 0;
    if (bVersion2)
    {
        if (!ZorvTerrain::DecodeBlobRecords(Blob, WorldSeed, Decoded, &Records, MaxRecords))
        {
            return false;
        }
    }
    else if (!ZorvTerrain::DecodeLegacyBlob(Blob, WorldSeed, Decoded, MaxRecords))
    {
        return false;
    }

    for (size_t I = 0; I < Decoded.size(); ++I)
    {
        const FIntVector Coord = Decoded[I]->Coord;
        if (OutInstalled)
        {
            OutInstalled->push_back(Coord);
        }
        if (bVersion2)
        {
            RecordCache[Coord].Keep(1, std::move(Records[I]));
        }
        else
        {
            RecordCache.erase(Coord);
        }
        InsertChunk(std::move(Decoded[I]));
    }
    return true;
}

uint32 FZorvVoxelWorld::ComputeHash() const
{
    // The sum is order-free, so the chunks may be hashed in any order and on any thread.
    TArray<const FZorvVoxelChunk*> Modified;
    for (const auto& Pair : Chunks)
    {
        if (Pair.second->bModified)
        {
            Modified.push_back(Pair.second.get());
        }
    }
    TArray<uint32> Crcs(Modified.size());
    ParallelFor(int32(Modified.size()), [&](int32 I) { Crcs[I] = ZorvTerrain::HashChunk(*Modified[I]); });
    uint32 Hash = 0;
    for (uint32 Crc : Crcs)
    {
        Hash += Crc * 0x9E3779B1u;
    }
    return Hash;
}
