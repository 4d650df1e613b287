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
#include <atomic>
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
    // A modified chunk whose record is not current has changed since the last save.
    for (const FIntVector& Coord : ChangedSinceSave)
    {
        const FZorvVoxelChunk* Chunk = FindChunk(Coord);
        const auto Cached = RecordCache.find(Coord);
        if (!Chunk || !Chunk->bModified || (Cached != RecordCache.end() && Cached->second.IsCurrentFor(Chunk->EditCount)))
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

bool FZorvVoxelWorld::UpdateSavedIndex()
{
    // Only the chunks changed since the last save are looked at, in blob order: each one's
    // chunk and cache entry are looked up once (the cache's nodes stay where they are while
    // entries are added).
    struct FChanged
    {
        FIntVector Coord;
        const FZorvVoxelChunk* Chunk = nullptr; ///< null when no modified chunk is stored there
        FZorvCachedRecord* Entry = nullptr;
    };
    TArray<FChanged> Changed;
    Changed.reserve(ChangedSinceSave.size());
    for (const FIntVector& Coord : ChangedSinceSave)
    {
        const FZorvVoxelChunk* Chunk = FindChunk(Coord);
        Changed.push_back({Coord, Chunk && Chunk->bModified ? Chunk : nullptr, nullptr});
    }
    std::sort(Changed.begin(), Changed.end(), [](const FChanged& A, const FChanged& B) { return CoordLess(A.Coord, B.Coord); });

    TArray<int32> Stale;
    for (size_t I = 0; I < Changed.size(); ++I)
    {
        FChanged& Each = Changed[I];
        if (!Each.Chunk)
        {
            continue;
        }
        const auto Found = RecordCache.find(Each.Coord);
        Each.Entry = Found == RecordCache.end() ? nullptr : &Found->second;
        if (!Each.Entry || !Each.Entry->IsCurrentFor(Each.Chunk->EditCount))
        {
            Stale.push_back(int32(I));
        }
    }

    TArray<TArray<uint8>> Encoded(Stale.size());
    TArray<uint8> Succeeded(Stale.size(), 0);
    ParallelFor(int32(Stale.size()), [&](int32 I) {
        Succeeded[I] = ZorvTerrain::EncodeChunkRecord(*Changed[size_t(Stale[I])].Chunk, Encoded[I]) ? 1 : 0;
    });

    bool bAllEncoded = true;
    for (size_t I = 0; I < Stale.size(); ++I)
    {
        FChanged& Each = Changed[size_t(Stale[I])];
        if (!Succeeded[I])
        {
            // A record that could not be compressed must not leave the header's count wrong:
            // the whole save fails instead of writing a blob that would not load.
            UE_LOG(LogZorvTerrain, Error, "Terrain blob save failed: chunk (%d, %d, %d) could not be compressed.",
                   Each.Coord.X, Each.Coord.Y, Each.Coord.Z);
            bAllEncoded = false;
            continue;
        }
        // A new record, never a rewrite of the old one: snapshots taken before may still be
        // writing it out.
        if (!Each.Entry)
        {
            Each.Entry = &RecordCache[Each.Coord];
        }
        Each.Entry->Keep(Each.Chunk->EditCount, std::move(Encoded[I]));
    }
    LastSaveEncodedRecords = int32(Stale.size());
    if (!bAllEncoded)
    {
        return false;
    }

    TArray<FSavedIndexChange> Changes;
    Changes.reserve(Changed.size());
    for (const FChanged& Each : Changed)
    {
        Changes.push_back({Each.Coord, Each.Chunk ? Each.Entry->Bytes : nullptr});
    }
    ApplyToSavedIndex(Changes);
    ChangedSinceSave.clear();
    LastNotedChunk.reset();
    return true;
}

void FZorvVoxelWorld::ApplyToSavedIndex(const TArray<FSavedIndexChange>& Changes)
{
    // Where each change stands in the index: an entry to refresh, one to drop, or a new one
    // to put in its place.
    TArray<size_t> Places(Changes.size());
    bool bReshaped = false;
    for (size_t I = 0; I < Changes.size(); ++I)
    {
        const auto At = std::lower_bound(SavedCoords.begin(), SavedCoords.end(), Changes[I].Coord, CoordLess);
        Places[I] = size_t(At - SavedCoords.begin());
        const bool bListed = At != SavedCoords.end() && *At == Changes[I].Coord;
        bReshaped = bReshaped || bListed != (Changes[I].Record != nullptr);
    }
    // A snapshot still being written out keeps the list it was given: the index goes on with a
    // copy. The last holder let go on another thread, so what it read comes before this.
    const bool bShared = SavedRecords.use_count() > 1;
    std::atomic_thread_fence(std::memory_order_acquire);
    auto RecordBytes = [](const TSharedPtr<const TArray<uint8>>& Record) { return Record ? int64(Record->size()) : 0; };

    if (!bReshaped)
    {
        // Only records to refresh, where they stand.
        if (bShared && !Changes.empty())
        {
            SavedRecords = std::make_shared<FZorvBlobSnapshot::FRecordList>(*SavedRecords);
        }
        for (size_t I = 0; I < Changes.size(); ++I)
        {
            if (Changes[I].Record)
            {
                TSharedPtr<const TArray<uint8>>& Slot = (*SavedRecords)[Places[I]];
                SavedRecordBytes += RecordBytes(Changes[I].Record) - RecordBytes(Slot);
                Slot = Changes[I].Record;
            }
        }
        return;
    }
    // Entries come and go: one merge of the two ordered lists into new ones.
    FZorvBlobSnapshot::FRecordList& Old = *SavedRecords;
    TArray<FIntVector> Coords;
    auto Records = std::make_shared<FZorvBlobSnapshot::FRecordList>();
    Coords.reserve(SavedCoords.size() + Changes.size());
    Records->reserve(SavedCoords.size() + Changes.size());
    size_t From = 0;
    auto KeepUpTo = [&](size_t End) {
        Coords.insert(Coords.end(), SavedCoords.begin() + From, SavedCoords.begin() + End);
        if (bShared)
        {
            Records->insert(Records->end(), Old.begin() + From, Old.begin() + End);
        }
        else
        {
            Records->insert(Records->end(), std::make_move_iterator(Old.begin() + From), std::make_move_iterator(Old.begin() + End));
        }
        From = End;
    };
    for (size_t I = 0; I < Changes.size(); ++I)
    {
        KeepUpTo(Places[I]);
        if (From < SavedCoords.size() && SavedCoords[From] == Changes[I].Coord)
        {
            SavedRecordBytes -= RecordBytes(Old[From]);
            ++From;
        }
        if (Changes[I].Record)
        {
            Coords.push_back(Changes[I].Coord);
            Records->push_back(Changes[I].Record);
            SavedRecordBytes += RecordBytes(Changes[I].Record);
        }
    }
    KeepUpTo(SavedCoords.size());
    SavedCoords.swap(Coords);
    SavedRecords = std::move(Records);
}

bool FZorvVoxelWorld::SaveBlobSnapshot(FZorvBlobSnapshot& OutSnapshot)
{
    TakeFinishedRecords();
    OutSnapshot.Seed = Config.Seed;
    OutSnapshot.Records.reset();
    OutSnapshot.RecordBytes = 0;
    if (!UpdateSavedIndex())
    {
        return false;
    }
    OutSnapshot.Records = SavedRecords;
    OutSnapshot.RecordBytes = SavedRecordBytes;
    return true;
}

void FZorvVoxelWorld::ForgetRecords()
{
    RecordCache.clear();
    for (const auto& [Coord, Chunk] : Chunks)
    {
        if (Chunk->bModified)
        {
            ChangedSinceSave.insert(Coord);
        }
    }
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

    TArray<FSavedIndexChange> Changes;
    Changes.reserve(bVersion2 ? Decoded.size() : 0);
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
            Changes.push_back({Coord, nullptr});
        }
        else
        {
            RecordCache.erase(Coord);
        }
        InsertChunk(std::move(Decoded[I]));
    }
    if (bVersion2)
    {
        // The loaded chunks go into the saved index with the records they came in, here, where
        // the load already costs a pass over them, instead of in the next save: that save would
        // otherwise look up every chunk of a well-dug site at once.
        std::sort(Changes.begin(), Changes.end(), [](const FSavedIndexChange& A, const FSavedIndexChange& B) { return CoordLess(A.Coord, B.Coord); });
        Changes.erase(std::unique(Changes.begin(), Changes.end(), [](const FSavedIndexChange& A, const FSavedIndexChange& B) { return A.Coord == B.Coord; }),
                      Changes.end());
        for (FSavedIndexChange& Change : Changes)
        {
            Change.Record = RecordCache[Change.Coord].Bytes;
            ChangedSinceSave.erase(Change.Coord);
        }
        LastNotedChunk.reset();
        ApplyToSavedIndex(Changes);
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
