/*
 * Checks the saved form of a voxel world from both sides: blobs written by the world are compared
 * with bytes put together here, and good, damaged and old-format blobs are fed to the loader. The
 * helpers build on one another, from integers and runs to a compressed record and then a whole
 * blob. Worlds get their edits from ops or from TouchVoxel, and later tests follow the kept
 * records through saves, loads, shared snapshots and encoding in the background. A refused load
 * has to leave chunks and kept records as they were, which FWorldState compares before and after.
 */
#include "ZorvGroundFixtures.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/Log.h"
#include "ZorvTerrain/Private/ZorvBlobReader.h"
#include "ZorvTerrain/Private/ZorvTerrainGenerator.h"
#include "ZorvTerrain/Private/ZorvTerrainModule.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"
#include "ZorvTerrain/Public/ZorvTerrainBlob.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <tuple>

using namespace ZorvGroundFixtures;

namespace
{
using FRuns = TArray<TPair<uint16, uint8>>;

// Little-endian whatever the machine: 4242 is 0x1092 and comes out as 92 10 00 00.
void PutU32(TArray<uint8>& Out, uint32 V)
{
    for (int32 B = 0; B < 4; ++B)
    {
        Out.push_back(uint8(V >> (8 * B)));
    }
}
// Each byte is widened to uint32 before the shift, since a byte of 0x80 or more shifted by 24
// would not fit a signed int. The caller makes sure that four bytes exist at At.
uint32 GetU32(const TArray<uint8>& In, size_t At)
{
    return uint32(In[At]) | (uint32(In[At + 1]) << 8) | (uint32(In[At + 2]) << 16) | (uint32(In[At + 3]) << 24);
}
// Overwrites four existing bytes and leaves the length alone, so one field of a finished blob can
// be changed without moving what follows.
void SetU32(TArray<uint8>& In, size_t At, uint32 V)
{
    for (int32 B = 0; B < 4; ++B)
    {
        In[At + B] = uint8(V >> (8 * B));
    }
}

// Writes a count, then three bytes per run: the length, low byte first, and the value. The single
// run {32768, 2} becomes 01 00 00 00 00 80 02.
void AppendRuns(TArray<uint8>& Out, const FRuns& Runs)
{
    PutU32(Out, uint32(Runs.size()));
    for (const auto& Run : Runs)
    {
        Out.push_back(uint8(Run.first));
        Out.push_back(uint8(Run.first >> 8));
        Out.push_back(Run.second);
    }
}

TArray<uint8> Zlib(const TArray<uint8>& Raw)
{
    // compressBound gives the worst case for the buffer; compress2 then replaces Size with the
    // real length, to which the array is cut.
    uLongf Size = compressBound(uLong(Raw.size()));
    TArray<uint8> Out(Size);
    EXPECT_EQ(compress2(Out.data(), &Size, Raw.data(), uLong(Raw.size()), Z_DEFAULT_COMPRESSION), Z_OK);
    Out.resize(Size);
    return Out;
}

// The CRC-32 from zlib, taken over the bytes before compression. That is what the CRC fields of
// both formats hold.
uint32 Crc(const TArray<uint8>& Raw) { return uint32(crc32(0, Raw.data(), uInt(Raw.size()))); }

// A hand-built record: independent of the writer, so the reader is checked against the format.
TArray<uint8> MakeRecord(const FIntVector& Coord, const FRuns& DensityRuns, const FRuns& MaterialRuns)
{
    // Density runs come first and material runs second, in one payload. The header takes 24 bytes,
    // with the raw size at 12, the CRC at 16 and the compressed size at 20; the tests that damage
    // a record use these offsets.
    TArray<uint8> Raw;
    AppendRuns(Raw, DensityRuns);
    AppendRuns(Raw, MaterialRuns);
    const TArray<uint8> Stream = Zlib(Raw);
    TArray<uint8> Record;
    PutU32(Record, uint32(Coord.X));
    PutU32(Record, uint32(Coord.Y));
    PutU32(Record, uint32(Coord.Z));
    PutU32(Record, uint32(Raw.size()));
    PutU32(Record, Crc(Raw));
    PutU32(Record, uint32(Stream.size()));
    Record.insert(Record.end(), Stream.begin(), Stream.end());
    return Record;
}

// The header takes 16 bytes: magic, version at 4, seed at 8 and record count at 12, so the first
// record starts at 16.
TArray<uint8> MakeBlob(int32 Seed, const TArray<TArray<uint8>>& Records)
{
    TArray<uint8> Blob = {'Z', 'O', 'V', 'K'};
    PutU32(Blob, 2);
    PutU32(Blob, uint32(Seed));
    PutU32(Blob, uint32(Records.size()));
    for (const TArray<uint8>& R : Records)
    {
        Blob.insert(Blob.end(), R.begin(), R.end());
    }
    return Blob;
}

// Runs must add up to the 32768 voxels of a chunk. Here voxels 0 to 16383 have density 40 and the
// rest -40, which is stored as the byte 216 and read back as signed.
const FRuns SolidBelowHalf = {{16384, 40}, {16384, uint8(-40)}};
const FRuns OneMaterial = {{32768, 2}};

// Version 1 compresses seed, count and chunks together as one stream behind a 16-byte header.
// RawSizeDelta falsifies only the declared size; the CRC and the stream stay right, so a refusal
// must come from the size.
TArray<uint8> MakeLegacyBlob(int32 Seed, const TArray<FIntVector>& Coords, int64 RawSizeDelta = 0)
{
    TArray<uint8> Raw;
    PutU32(Raw, uint32(Seed));
    PutU32(Raw, uint32(Coords.size()));
    for (const FIntVector& C : Coords)
    {
        PutU32(Raw, uint32(C.X));
        PutU32(Raw, uint32(C.Y));
        PutU32(Raw, uint32(C.Z));
        AppendRuns(Raw, SolidBelowHalf);
        AppendRuns(Raw, OneMaterial);
    }
    const TArray<uint8> Stream = Zlib(Raw);
    TArray<uint8> Blob = {'Z', 'O', 'V', 'K'};
    PutU32(Blob, 1);
    PutU32(Blob, uint32(int64(Raw.size()) + RawSizeDelta));
    PutU32(Blob, Crc(Raw));
    Blob.insert(Blob.end(), Stream.begin(), Stream.end());
    return Blob;
}

// Changes one voxel without an op and does the bookkeeping by hand. The flag makes the chunk part
// of saves, the higher count makes its kept record out of date, and NoteChunkEdited puts it among
// the chunks the next save looks at.
void TouchVoxel(FZorvVoxelWorld& World, const FIntVector& Chunk, int32 Index, int8 Density)
{
    FZorvVoxelChunk* C = World.GetOrCreateChunk(Chunk);
    C->Density.Set(Index, Density);
    C->bModified = true;
    C->EditCount += 1;
    World.NoteChunkEdited(Chunk);
}

// The same count and seed give the same ground each time, so two worlds made by separate calls can
// be expected to save equal blobs.
TUniquePtr<FZorvVoxelWorld> MakeDugWorld(int32 Ops = 40, uint32 Seed = 7)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    for (const FZorvOp& Op : MakeRandomOps(Ops, Seed))
    {
        World->ApplyOp(Op);
    }
    return World;
}

// Everything a refused load must leave as it was.
struct FWorldState
{
    uint32 Hash;
    int32 Modified;
    // Counts unmodified chunks as well; the hash and Modified leave those out, so a stray one
    // would show only here.
    size_t Stored;
    // The number of kept records only. That their content is unchanged has to be shown by another
    // save.
    size_t Cached;
    explicit FWorldState(const FZorvVoxelWorld& W)
        : Hash(W.ComputeHash()), Modified(W.CountModifiedChunks()), Stored(W.Chunks.size()), Cached(W.RecordCache.size())
    {
    }
    bool operator==(const FWorldState& O) const
    {
        return Hash == O.Hash && Modified == O.Modified && Stored == O.Stored && Cached == O.Cached;
    }
};

// Collects log lines of the terrain category while it lives.
struct FLogCapture : FOutputDevice
{
    TArray<FString> Lines;
    // Registers this object with the process-wide log, so it sees lines from anywhere until the
    // destructor takes it out again.
    FLogCapture() { FLog::AddOutputDevice(this); }
    ~FLogCapture() override { FLog::RemoveOutputDevice(this); }
    void Serialize(const FLogLine& Line) override
    {
        // Categories are told apart by address, so lines of other categories are dropped whatever
        // their text.
        if (Line.Category == &LogZorvTerrain)
        {
            Lines.push_back(Line.Message);
        }
    }
};

// Silences the log for loops that provoke thousands of expected errors.
struct FQuietLog
{
    // The verbosities found on entry, put back by the destructor even when a failed assertion
    // leaves the test early.
    TArray<TPair<FLogCategory*, ELogVerbosity>> Saved;
    FQuietLog()
    {
        for (const char* Name : {"LogZorvTerrain", "LogCompression", "LogCore"})
        {
            // A name without a registered category is passed over, and nothing is then restored
            // for it.
            if (FLogCategory* C = FLogCategory::Find(Name))
            {
                Saved.emplace_back(C, C->GetVerbosity());
                C->SetVerbosity(ELogVerbosity::NoLogging);
            }
        }
    }
    ~FQuietLog()
    {
        for (auto& S : Saved)
        {
            S.first->SetVerbosity(S.second);
        }
    }
};

// Reports failure without touching its output, for the hook that replaces the record compressor.
bool FailingCompressor(const uint8*, int32, TArray<uint8>&) { return false; }
} // namespace

TEST(ZorvTerrainBlob, EmptyWorldSavesTheBareHeader)
{
    TUniquePtr<FZorvVoxelWorld> A = MakeWorld(MakeTestConfig());
    // Filler that must be gone afterwards: a save replaces the array's content and does not append
    // to it.
    TArray<uint8> Blob = {1, 2, 3};
    ASSERT_TRUE(A->SaveBlob(Blob));
    // With no modified chunk the blob is the 16 header bytes with a count of 0; 4242 is the seed
    // of the test settings.
    EXPECT_EQ(Blob, MakeBlob(4242, {}));
    int32 Seed = 0;
    EXPECT_EQ(ZorvTerrain::PeekBlobHeader(Blob, &Seed), 0);
    EXPECT_EQ(Seed, 4242);

    TUniquePtr<FZorvVoxelWorld> B = MakeWorld(MakeTestConfig());
    TArray<FIntVector> Installed;
    EXPECT_TRUE(B->LoadBlob(Blob, &Installed));
    EXPECT_TRUE(Installed.empty());
    // The hash is a sum over modified chunks, so a world without any gives 0.
    EXPECT_EQ(B->ComputeHash(), 0u);
    EXPECT_EQ(B->CountModifiedChunks(), 0);
}

TEST(ZorvTerrainBlob, RoundTripKeepsTheHashAndReusesRecords)
{
    TUniquePtr<FZorvVoxelWorld> A = MakeDugWorld();
    TArray<uint8> Blob;
    ASSERT_TRUE(A->SaveBlob(Blob));
    ASSERT_GT(Blob.size(), 16u);
    // The first save finds no kept records, so it has to encode each modified chunk.
    EXPECT_EQ(A->LastSaveEncodedRecords, A->CountModifiedChunks());

    TArray<uint8> Again;
    ASSERT_TRUE(A->SaveBlob(Again));
    EXPECT_EQ(A->LastSaveEncodedRecords, 0) << "nothing changed, nothing re-encoded";
    EXPECT_EQ(Again, Blob);

    TUniquePtr<FZorvVoxelWorld> B = MakeWorld(MakeTestConfig());
    TArray<FIntVector> Installed;
    ASSERT_TRUE(B->LoadBlob(Blob, &Installed));
    EXPECT_EQ(int32(Installed.size()), A->CountModifiedChunks());
    EXPECT_EQ(B->ComputeHash(), A->ComputeHash());
    EXPECT_EQ(B->CountModifiedChunks(), A->CountModifiedChunks());

    // A save right after a load copies the loaded records byte for byte.
    TArray<uint8> FromB;
    ASSERT_TRUE(B->SaveBlob(FromB));
    EXPECT_EQ(B->LastSaveEncodedRecords, 0);
    EXPECT_EQ(FromB, Blob);

    // The same further edits on both worlds must give the same ground, so a loaded world behaves
    // like the one it was saved from.
    for (const FZorvOp& Op : MakeRandomOps(20, 8))
    {
        A->ApplyOp(Op);
        B->ApplyOp(Op);
    }
    EXPECT_EQ(B->ComputeHash(), A->ComputeHash());
}

TEST(ZorvTerrainBlob, OnlyEditedChunksAreEncodedAgain)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    TouchVoxel(*World, FIntVector(0, 0, 0), 5, 100);
    TouchVoxel(*World, FIntVector(1, 0, 0), 5, 100);
    TArray<uint8> First;
    ASSERT_TRUE(World->SaveBlob(First));
    // A copy of the bytes rather than the pointer, so the later comparison is about content.
    const TArray<uint8> Kept = *World->RecordCache.at(FIntVector(0, 0, 0)).Bytes;
    TouchVoxel(*World, FIntVector(1, 0, 0), 6, 100);
    TArray<uint8> Second;
    ASSERT_TRUE(World->SaveBlob(Second));
    // Two chunks are modified but only (1, 0, 0) was touched since the first save, so one record
    // is encoded.
    EXPECT_EQ(World->LastSaveEncodedRecords, 1);
    EXPECT_EQ(*World->RecordCache.at(FIntVector(0, 0, 0)).Bytes, Kept);
    EXPECT_NE(Second, First);
}

// A save takes the kept records themselves, not copies: one after no change shares every record
// of the save before; one after a dig holds a new record of the dug chunk, with the new ground,
// and shares the rest. A snapshot taken before the dig still writes the ground it was taken of.
TEST(ZorvTerrainBlob, KeptRecordsAreSharedUntilTheirChunkChanges)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    // The second world gets the same edits and is saved through SaveBlob, which gives the bytes
    // the snapshots of the first are compared with.
    TUniquePtr<FZorvVoxelWorld> Reference = MakeWorld(MakeTestConfig());
    for (FZorvVoxelWorld* W : {World.get(), Reference.get()})
    {
        TouchVoxel(*W, FIntVector(0, 0, 0), 5, 100);
        TouchVoxel(*W, FIntVector(1, 0, 0), 5, 100);
    }
    FZorvBlobSnapshot First;
    ASSERT_TRUE(World->SaveBlobSnapshot(First));
    ASSERT_EQ(First.NumRecords(), 2);
    TArray<uint8> FirstBlob;
    First.WriteBlob(FirstBlob);
    TArray<uint8> Expected;
    ASSERT_TRUE(Reference->SaveBlob(Expected));
    EXPECT_EQ(FirstBlob, Expected);
    // The size is known without writing the blob and has to include the header.
    EXPECT_EQ(First.NumBytes(), int64(FirstBlob.size()));
    const uint32 FirstHash = World->ComputeHash();

    FZorvBlobSnapshot Unchanged;
    ASSERT_TRUE(World->SaveBlobSnapshot(Unchanged));
    EXPECT_EQ(World->LastSaveEncodedRecords, 0);
    ASSERT_EQ(Unchanged.NumRecords(), 2);
    EXPECT_EQ(Unchanged.Record(0), First.Record(0)) << "an unchanged chunk's record is shared, not copied";
    EXPECT_EQ(Unchanged.Record(1), First.Record(1));

    // Records go Z, Y, X: (0, 0, 0) first, (1, 0, 0) second.
    TouchVoxel(*World, FIntVector(1, 0, 0), 6, 90);
    TouchVoxel(*Reference, FIntVector(1, 0, 0), 6, 90);
    FZorvBlobSnapshot AfterDig;
    ASSERT_TRUE(World->SaveBlobSnapshot(AfterDig));
    EXPECT_EQ(World->LastSaveEncodedRecords, 1);
    ASSERT_EQ(AfterDig.NumRecords(), 2);
    EXPECT_EQ(AfterDig.Record(0), First.Record(0));
    EXPECT_NE(AfterDig.Record(1), First.Record(1)) << "the dug chunk's record was not refreshed";
    TArray<uint8> AfterBlob;
    AfterDig.WriteBlob(AfterBlob);
    ASSERT_TRUE(Reference->SaveBlob(Expected));
    EXPECT_EQ(AfterBlob, Expected);
    TUniquePtr<FZorvVoxelWorld> Loaded = MakeWorld(MakeTestConfig());
    ASSERT_TRUE(Loaded->LoadBlob(AfterBlob));
    EXPECT_EQ(Loaded->ComputeHash(), World->ComputeHash()) << "the save after the dig holds the new ground";

    TArray<uint8> OldAgain;
    // The older snapshot is written again after the dig: it must hold on to its own record of the
    // dug chunk, since the world has put a new one in its place.
    First.WriteBlob(OldAgain);
    EXPECT_EQ(OldAgain, FirstBlob) << "a kept record changed under a snapshot taken before";
    TUniquePtr<FZorvVoxelWorld> Old = MakeWorld(MakeTestConfig());
    ASSERT_TRUE(Old->LoadBlob(OldAgain));
    EXPECT_EQ(Old->ComputeHash(), FirstHash);
    EXPECT_NE(FirstHash, World->ComputeHash());
}

namespace
{
// One edit of every kind on the test site: a dig, a box, a noisy scoop, a fill, a rake over the
// dig and a pad.
TArray<FZorvOp> FixedSiteEdits()
{
    FZorvOp Dig;
    Dig.Mode = EZorvOpMode::Subtract;
    Dig.Center = FVector(100, 50, 0);
    Dig.Radius = 80.0f;
    Dig.Strength = 254.0f;
    Dig.Power = 200.0f;
    Dig.Tier = 5;
    // Box, Scoop and Fill start as copies of Dig, so they share its strength, power and tier; a
    // change to those fields of Dig changes all four.
    FZorvOp Box = Dig;
    Box.Shape = EZorvOpShape::Box;
    Box.Center = FVector(-200, 100, -20);
    Box.HalfExtents = FVector(60, 40, 50);
    Box.Yaw = 32;
    FZorvOp Scoop = Dig;
    Scoop.Shape = EZorvOpShape::Ellipsoid;
    Scoop.Center = FVector(250, -150, -10);
    Scoop.HalfExtents = FVector(45, 30, 25);
    Scoop.Yaw = 200;
    Scoop.NoiseCm = 7;
    FZorvOp Fill = Dig;
    Fill.Mode = EZorvOpMode::Add;
    Fill.Center = FVector(300, -300, 40);
    Fill.Radius = 60.0f;
    Fill.FillMaterial = 5;
    // Starts from a default op rather than from Dig, so no radius or strength carries over; Pad
    // then copies this one.
    FZorvOp Rake;
    Rake.Mode = EZorvOpMode::Smooth;
    Rake.Shape = EZorvOpShape::Ellipsoid;
    Rake.Center = FVector(100, 50, -60);
    Rake.HalfExtents = FVector(90, 90, 60);
    Rake.Strength = 32.0f;
    Rake.Power = 100.0f;
    Rake.Tier = 5;
    FZorvOp Pad = Rake;
    Pad.Mode = EZorvOpMode::Flatten;
    Pad.Shape = EZorvOpShape::Box;
    Pad.Center = FVector(-300, -300, -30);
    Pad.HalfExtents = FVector(75, 75, 60);
    Pad.Yaw = 16;
    Pad.Strength = 48.0f;
    // The order matters. The rake works on ground the dig has opened, a later test picks the rake
    // and the pad by index 4 and 5, and the last test pins the bytes that result.
    return {Dig, Box, Scoop, Fill, Rake, Pad};
}

// The blob as the save made it before it kept an index of its modified chunks: every stored
// chunk walked, the modified ones sorted Z, then Y, then X, each encoded now, after the header.
TArray<uint8> WalkAndSortBlob(const FZorvVoxelWorld& World)
{
    // The pointers go into the world's own chunks, so the world must not change while this runs.
    TArray<const FZorvVoxelChunk*> Modified;
    for (const auto& Entry : World.Chunks)
    {
        if (Entry.second->bModified)
        {
            Modified.push_back(Entry.second.get());
        }
    }
    std::sort(Modified.begin(), Modified.end(), [](const FZorvVoxelChunk* A, const FZorvVoxelChunk* B) {
        // std::tie compares Z first, then Y, then X, so (1, 0, 0) comes before (0, 1, 0).
        return std::tie(A->Coord.Z, A->Coord.Y, A->Coord.X) < std::tie(B->Coord.Z, B->Coord.Y, B->Coord.X);
    });
    TArray<uint8> Blob = {'Z', 'O', 'V', 'K'};
    PutU32(Blob, 2);
    PutU32(Blob, uint32(World.Config.Seed));
    PutU32(Blob, uint32(Modified.size()));
    for (const FZorvVoxelChunk* Chunk : Modified)
    {
        TArray<uint8> Record;
        // Encodes straight from the voxels, past the kept records, so an out-of-date kept record
        // cannot get into the expected bytes.
        EXPECT_TRUE(ZorvTerrain::EncodeChunkRecord(*Chunk, Record));
        Blob.insert(Blob.end(), Record.begin(), Record.end());
    }
    return Blob;
}

// A stored chunk in place of the one at Coord: as generated (modified no more), or the stored
// one with one voxel changed, as a chunk sent from elsewhere would come in.
TUniquePtr<FZorvVoxelChunk> ReplacementChunk(const FZorvVoxelWorld& World, const FIntVector& Coord, bool bModified)
{
    TUniquePtr<FZorvVoxelChunk> Chunk = std::make_unique<FZorvVoxelChunk>(Coord);
    if (!bModified)
    {
        // Filled by the world's own generator, so the chunk holds what would be there had nobody
        // dug.
        World.Generator.FillChunk(*Chunk);
        return Chunk;
    }
    *Chunk = *World.FindChunk(Coord);
    // The chunk copied above must be stored already. The new value stays between -66 and 61 for
    // any int8, so the cast loses nothing: 100 becomes -53 and -100 becomes 47.
    Chunk->Density.Set(777, int8(-Chunk->Density[777] / 2 - 3));
    // Moves the count far from that of the kept record, so the record cannot be taken for this
    // chunk's.
    Chunk->EditCount += 1000;
    return Chunk;
}
} // namespace

// A save lists the modified chunks from its kept index: the chunks changed since the save
// before are all it looks at. Whatever happened between two saves (digs in any order, chunks
// dug again, a background encoding, a load of a new or an old save over dug chunks, a chunk put
// back as generated or replaced), its blob is the one the walk over every chunk gives; and a
// snapshot taken earlier still writes what it was taken of.
TEST(ZorvTerrainBlob, TheSavedIndexHoldsExactlyTheModifiedChunksInBlobOrder)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    std::mt19937 Rng(90);
    TArray<FIntVector> Coords;
    // Three layers of four by four make 48 coordinates, shuffled below with a fixed seed so that
    // each run digs in the same scrambled order.
    for (int32 Z = -2; Z <= 0; ++Z)
        for (int32 Y = -2; Y <= 1; ++Y)
            for (int32 X = -2; X <= 1; ++X)
                Coords.push_back(FIntVector(X, Y, Z));
    std::shuffle(Coords.begin(), Coords.end(), Rng);
    // Picks any of the 32768 voxels and a density from -100 to 99.
    auto Touch = [&](const FIntVector& Coord) { TouchVoxel(*World, Coord, int32(Rng() % 32768), int8(int32(Rng() % 200) - 100)); };

    // What one save gave: the snapshot, possibly let go, and the bytes it wrote at the time, which
    // are kept in either case.
    struct FHeld
    {
        FString Step;
        FZorvBlobSnapshot Snapshot;
        TArray<uint8> Blob;
    };
    TArray<FHeld> Held;
    // A snapshot not kept is let go at once, as a finished write lets go of it: the next save
    // then changes the list in place instead of copying it.
    auto SaveAndCompare = [&](const FString& Step, bool bKeepSnapshot) {
        FHeld Saved{Step, {}, {}};
        ASSERT_TRUE(World->SaveBlobSnapshot(Saved.Snapshot)) << Step;
        Saved.Snapshot.WriteBlob(Saved.Blob);
        EXPECT_EQ(Saved.Blob, WalkAndSortBlob(*World)) << Step;
        EXPECT_EQ(Saved.Snapshot.NumRecords(), World->CountModifiedChunks()) << Step;
        EXPECT_EQ(Saved.Snapshot.NumBytes(), int64(Saved.Blob.size())) << Step;
        if (!bKeepSnapshot)
        {
            // Assigning an empty snapshot drops this one's hold on the shared list; Records is
            // null from then on, which the final loop tests for.
            Saved.Snapshot = FZorvBlobSnapshot();
        }
        Held.push_back(std::move(Saved));
    };

    // Dug in a scrambled order.
    for (size_t I = 0; I < Coords.size() / 2; ++I)
    {
        Touch(Coords[I]);
    }
    SaveAndCompare("scrambled digs", true);

    // Saved chunks dug again, new ones, edits of every kind, some records encoded in the
    // background in between.
    for (size_t I = Coords.size() / 2; I < Coords.size(); ++I)
    {
        Touch(Coords[I]);
    }
    // The settling time is 0 here. The second condition keeps the loop going for the first rounds,
    // which may launch nothing, until Now reaches 3; after that it goes on only while chunks are
    // waiting.
    for (double Now = 1.0; World->EncodeSettledRecords(Now, 0.0) || Now < 3.0; Now += 1.0)
    {
        World->WaitForRecordEncodes();
    }
    // The call that ended the loop may have launched encodes itself, and the loop body did not run
    // after it.
    World->WaitForRecordEncodes();
    // Each fifth chunk is dug again after its record may have been encoded, so some finished
    // records are out of date at the save.
    for (size_t I = 0; I < Coords.size(); I += 5)
    {
        Touch(Coords[I]);
    }
    for (const FZorvOp& Op : MakeRandomOps(12, 3))
    {
        World->ApplyOp(Op);
    }
    for (const FZorvOp& Op : FixedSiteEdits())
    {
        World->ApplyOp(Op);
    }
    SaveAndCompare("digs among saved chunks and beyond", false);

    // The rake and the pad once more, on ground no other edit touched since that save.
    for (size_t Groundwork : {size_t(4), size_t(5)})
    {
        // An edit that moved no ground would leave the next comparison with nothing to prove, so
        // both are required to change a chunk.
        EXPECT_FALSE(World->ApplyOp(FixedSiteEdits()[Groundwork]).ChangedChunks.empty()) << "edit " << Groundwork << " moved no ground";
    }
    SaveAndCompare("a rake and a pad alone", true);

    // A save of another world loaded over it: some of its chunks replace dug ones, some are new.
    {
        TUniquePtr<FZorvVoxelWorld> Other = MakeWorld(MakeTestConfig());
        // The first two coordinates were dug in this world; the last two lie outside the block of
        // 48.
        for (const FIntVector& Coord : {Coords[0], Coords[7], FIntVector(0, 0, 1), FIntVector(-3, 2, -1)})
        {
            TouchVoxel(*Other, Coord, 4321, -90);
        }
        TArray<uint8> OtherBlob;
        ASSERT_TRUE(Other->SaveBlob(OtherBlob));
        ASSERT_TRUE(World->LoadBlob(OtherBlob));
    }
    SaveAndCompare("a save loaded over the dug ground", false);
    EXPECT_EQ(World->LastSaveEncodedRecords, 0) << "the loaded records are kept as they came";

    // An old save: its records are encoded anew.
    ASSERT_TRUE(World->LoadBlob(MakeLegacyBlob(World->Config.Seed, {Coords[1], FIntVector(2, 2, -2)})));
    SaveAndCompare("an old save loaded over the dug ground", true);
    // An old save has no separate records to keep, so its two chunks are the only ones without
    // one.
    EXPECT_EQ(World->LastSaveEncodedRecords, 2);

    // Chunks put back as generated (one dug, one never dug) and one replaced by a dug chunk.
    World->InsertChunk(ReplacementChunk(*World, Coords[2], false));
    // This chunk is stored but unmodified, so it must stay out of the list although it was just
    // inserted.
    World->InsertChunk(ReplacementChunk(*World, FIntVector(5, 5, -2), false));
    World->InsertChunk(ReplacementChunk(*World, Coords[3], true));
    SaveAndCompare("chunks put back and replaced", true);

    SaveAndCompare("nothing changed", false);
    EXPECT_EQ(World->LastSaveEncodedRecords, 0);
    FZorvBlobSnapshot Again;
    ASSERT_TRUE(World->SaveBlobSnapshot(Again));
    // The last entry let its snapshot go, so the one before it is the newest still held. Nothing
    // changed between the two, so its list must also be the current one.
    const FHeld& PutBack = Held[Held.size() - 2];
    ASSERT_TRUE(PutBack.Snapshot.Records) << PutBack.Step << " is a snapshot still held";
    EXPECT_EQ(Again.Records, PutBack.Snapshot.Records) << "a save after no change hands out the same list";
    // Taken before SaveAndCompare adds another entry. This entry's snapshot is gone but its blob
    // is still there to load.
    const size_t Last = Held.size() - 1;

    // A world made anew and given the last save holds exactly its chunks.
    World = MakeWorld(MakeTestConfig());
    EXPECT_EQ(World->CountModifiedChunks(), 0);
    ASSERT_TRUE(World->LoadBlob(Held[Last].Blob));
    // Replacing World destroyed the world the earlier snapshots came from, so the loop below also
    // shows that they keep their records alive by themselves.
    SaveAndCompare("a new world over the last save", false);
    EXPECT_EQ(World->LastSaveEncodedRecords, 0);
    EXPECT_EQ(Held.back().Blob, Held[Last].Blob);

    for (const FHeld& Saved : Held)
    {
        if (Saved.Snapshot.Records)
        {
            TArray<uint8> Rewritten;
            Saved.Snapshot.WriteBlob(Rewritten);
            EXPECT_EQ(Rewritten, Saved.Blob) << "the snapshot of '" << Saved.Step << "' changed after it was taken";
        }
    }
}


namespace
{
// Asks for records ahead until no more are launched, waiting for each batch.
void EncodeAheadUntilIdle(FZorvVoxelWorld& World, double FromSeconds)
{
    // A fixed 64 rounds, far more than the number of batches a test world needs. The clock moves
    // by a hundredth each time, 0.63 seconds in all.
    for (int32 Round = 0; Round < 64; ++Round)
    {
        World.EncodeSettledRecords(FromSeconds + 0.01 * Round);
        World.WaitForRecordEncodes();
    }
}
} // namespace

TEST(ZorvTerrainBlob, SettledChunksAreEncodedAheadOfTheSave)
{
    TUniquePtr<FZorvVoxelWorld> Reference = MakeDugWorld();
    TArray<uint8> Expected;
    ASSERT_TRUE(Reference->SaveBlob(Expected));
    ASSERT_GT(Reference->LastSaveEncodedRecords, 8) << "more chunks than go in flight at once";

    // Chunks seen changed less than a second ago are still being dug: nothing is encoded ahead.
    TUniquePtr<FZorvVoxelWorld> Fresh = MakeDugWorld();
    // The first call can only note when the chunks were seen changed. The second comes 0.9 seconds
    // later, short of the one second they must stay quiet.
    Fresh->EncodeSettledRecords(10.0);
    Fresh->EncodeSettledRecords(10.9);
    Fresh->WaitForRecordEncodes();
    TArray<uint8> Blob;
    ASSERT_TRUE(Fresh->SaveBlob(Blob));
    // Every modified chunk is left for the save to encode, so nothing was done ahead.
    EXPECT_EQ(Fresh->LastSaveEncodedRecords, Fresh->CountModifiedChunks());
    EXPECT_EQ(Blob, Expected);

    // Once they have settled every record is ready before the save, and the blob is the same.
    TUniquePtr<FZorvVoxelWorld> Settled = MakeDugWorld();
    EXPECT_FALSE(Settled->EncodeSettledRecords(10.0)) << "nothing has settled yet";
    // Exactly one second after the first look already counts as settled. The result is true while
    // settled chunks are still waiting for a place in flight.
    EXPECT_TRUE(Settled->EncodeSettledRecords(11.0)) << "more have settled than go in flight at once";
    EncodeAheadUntilIdle(*Settled, 11.0);
    EXPECT_FALSE(Settled->EncodeSettledRecords(12.0)) << "none left waiting";
    ASSERT_TRUE(Settled->SaveBlob(Blob));
    // The blob alone would be right in either case; this count shows that the work was done ahead
    // of the save.
    EXPECT_EQ(Settled->LastSaveEncodedRecords, 0);
    EXPECT_EQ(Blob, Expected);
}

TEST(ZorvTerrainBlob, ARecordEncodedAheadIsNeverTakenForAChunkThatChangedSince)
{
    // A chunk dug again while its record was being encoded is encoded again by the save.
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    TUniquePtr<FZorvVoxelWorld> Reference = MakeWorld(MakeTestConfig());
    for (FZorvVoxelWorld* W : {World.get(), Reference.get()})
    {
        TouchVoxel(*W, FIntVector(0, 0, 0), 5, 100);
        TouchVoxel(*W, FIntVector(1, 0, 0), 5, 100);
    }
    World->EncodeSettledRecords(0.0);
    // The call at 0 notes the chunks and the one at 2 launches their encodes, which may still be
    // running when the chunk is touched next.
    World->EncodeSettledRecords(2.0);
    TouchVoxel(*World, FIntVector(1, 0, 0), 6, 90);
    TouchVoxel(*Reference, FIntVector(1, 0, 0), 6, 90);
    World->WaitForRecordEncodes();
    TArray<uint8> Blob;
    TArray<uint8> Expected;
    ASSERT_TRUE(World->SaveBlob(Blob));
    ASSERT_TRUE(Reference->SaveBlob(Expected));
    // The record of (0, 0, 0) is used as encoded ahead; only the chunk touched since is encoded
    // again.
    EXPECT_EQ(World->LastSaveEncodedRecords, 1);
    EXPECT_EQ(Blob, Expected);

    // A load replaces a chunk whose old record is still being encoded, with the same edit
    // count: the save writes the loaded chunk, not the old one.
    TUniquePtr<FZorvVoxelWorld> Other = MakeWorld(MakeTestConfig());
    TouchVoxel(*Other, FIntVector(0, 0, 0), 9, 40);
    TArray<uint8> OtherBlob;
    ASSERT_TRUE(Other->SaveBlob(OtherBlob));
    TUniquePtr<FZorvVoxelWorld> Loading = MakeWorld(MakeTestConfig());
    TouchVoxel(*Loading, FIntVector(0, 0, 0), 5, 100);
    Loading->EncodeSettledRecords(0.0);
    Loading->EncodeSettledRecords(2.0);
    ASSERT_TRUE(Loading->LoadBlob(OtherBlob));
    // The loaded chunk has the same count as the one it replaced, so a comparison of counts alone
    // would accept the late record of the old chunk.
    ASSERT_EQ(Loading->FindChunk(FIntVector(0, 0, 0))->EditCount, 1);
    Loading->WaitForRecordEncodes();
    ASSERT_TRUE(Loading->SaveBlob(Blob));
    // The loaded world holds just that chunk, so its save must equal the blob it was loaded from.
    EXPECT_EQ(Blob, OtherBlob);
}

TEST(ZorvTerrainBlob, RecordsAreSortedZThenYThenX)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    // Inserted out of order on purpose, so sorted records cannot come from the order of the edits.
    const TArray<FIntVector> Insertion = {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {0, 0, -1}};
    for (const FIntVector& C : Insertion)
    {
        TouchVoxel(*World, C, 0, 10);
    }
    TArray<uint8> Blob;
    ASSERT_TRUE(World->SaveBlob(Blob));
    // The lowest Z comes first; within Z 0 the row Y 0 runs from X -1 to 1, and (0, 1, 0) follows
    // last.
    const TArray<FIntVector> Expected = {{0, 0, -1}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    size_t At = 16;
    for (const FIntVector& C : Expected)
    {
        ASSERT_LE(At + 24, Blob.size());
        EXPECT_EQ(int32(GetU32(Blob, At)), C.X);
        EXPECT_EQ(int32(GetU32(Blob, At + 4)), C.Y);
        EXPECT_EQ(int32(GetU32(Blob, At + 8)), C.Z);
        // The next record starts after the 24 header bytes and the compressed bytes, whose length
        // is at offset 20.
        At += 24 + GetU32(Blob, At + 20);
    }
    EXPECT_EQ(At, Blob.size());
}

TEST(ZorvTerrainBlob, HandBuiltRecordsLoad)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    // Zero-length runs are legal.
    const FRuns WithEmptyRun = {{0, 7}, {16384, 40}, {16384, uint8(-40)}};
    const TArray<uint8> Blob = MakeBlob(4242, {MakeRecord({3, -2, 1}, WithEmptyRun, OneMaterial)});
    TArray<FIntVector> Installed;
    ASSERT_TRUE(World->LoadBlob(Blob, &Installed));
    ASSERT_EQ(Installed.size(), 1u);
    EXPECT_EQ(Installed[0], FIntVector(3, -2, 1));
    const FZorvVoxelChunk* Chunk = World->FindChunk(FIntVector(3, -2, 1));
    ASSERT_NE(Chunk, nullptr);
    EXPECT_TRUE(Chunk->bModified);
    // A loaded chunk counts as modified once, whatever its count was in the world that saved it.
    EXPECT_EQ(Chunk->EditCount, 1);
    // Indexes 16383 and 16384 lie on either side of the border between the two runs, where an
    // error of one would show.
    EXPECT_EQ(Chunk->Density[16383], 40);
    EXPECT_EQ(Chunk->Density[16384], -40);
    EXPECT_EQ(Chunk->Material[32767], 2);
    // The kept record carries the same count as the chunk, which lets the next save use it as it
    // came.
    EXPECT_EQ(World->RecordCache.at(FIntVector(3, -2, 1)).EditCount, 1);
}

TEST(ZorvTerrainBlob, DamagedBlobsAreRefusedAndChangeNothing)
{
    TUniquePtr<FZorvVoxelWorld> Source = MakeDugWorld();
    TArray<uint8> Good;
    ASSERT_TRUE(Source->SaveBlob(Good));
    const TArray<uint8> GoodRecord = MakeRecord({0, 0, 0}, SolidBelowHalf, OneMaterial);

    struct FCase
    {
        const char* Name;
        TArray<uint8> Blob;
    };
    TArray<FCase> Cases;
    auto Add = [&](const char* Name, TArray<uint8> Blob) { Cases.push_back({Name, std::move(Blob)}); };
    {
        TArray<uint8> B = Good;
        B[B.size() / 2] ^= 0x5A;
        Add("flipped middle byte", B);
    }
    Add("cut to a third", TArray<uint8>(Good.begin(), Good.begin() + Good.size() / 3));
    {
        TArray<uint8> B = Good;
        B.push_back(0);
        Add("one trailing byte", B);
    }
    Add("empty", {});
    // One byte short of the magic and version together.
    Add("seven bytes", {'Z', 'O', 'V', 'K', 2, 0, 0});
    // Twelve bytes hold magic, version and the seed 4242 (92 10), but the count is missing.
    Add("header cut short", {'Z', 'O', 'V', 'K', 2, 0, 0, 0, 0x92, 0x10, 0, 0});
    {
        TArray<uint8> B = MakeBlob(4242, {});
        B.push_back(1);
        Add("empty blob with a trailing byte", B);
    }
    {
        TArray<uint8> B = MakeBlob(4242, {GoodRecord});
        SetU32(B, 12, uint32(-1));
        Add("negative count", B);
    }
    {
        TArray<uint8> B = MakeBlob(4242, {GoodRecord});
        // The count promises a second record where the blob already ends.
        SetU32(B, 12, 2);
        Add("count above the records", B);
    }
    {
        TArray<uint8> B = MakeBlob(4242, {GoodRecord});
        SetU32(B, 12, 0x7FFFFFFF);
        Add("count no blob could hold", B);
    }
    // The sizes are zero, one above 262144, and a value that turns negative when read as signed.
    for (uint32 RawSize : {0u, 262145u, 0x80000000u})
    {
        TArray<uint8> B = MakeBlob(4242, {GoodRecord});
        SetU32(B, 16 + 12, RawSize);
        Add("raw size out of range", B);
    }
    {
        TArray<uint8> B = MakeBlob(4242, {GoodRecord});
        // The stream inflates to one byte less than declared, so the reader has to check that the
        // output fills the size exactly.
        SetU32(B, 16 + 12, GetU32(B, 16 + 12) + 1);
        Add("raw size one above the stream", B);
    }
    // The sizes are none at all, one so large that adding it to an offset wraps in 32 bits, and
    // one that simply runs past the end.
    for (uint32 Compressed : {0u, 0xFFFFFFF0u, 100000u})
    {
        TArray<uint8> B = MakeBlob(4242, {GoodRecord});
        SetU32(B, 16 + 20, Compressed);
        Add("compressed size out of the blob", B);
    }
    {
        TArray<uint8> B = MakeBlob(4242, {GoodRecord});
        // Changes a single bit of the stored CRC; the payload itself stays readable.
        SetU32(B, 16 + 16, GetU32(B, 16 + 16) ^ 1);
        Add("wrong CRC", B);
    }
    // 16383 + 16384 leaves one voxel without a value. The record's size and CRC are right, so only
    // the sum of the runs gives it away; the next case is one voxel too long.
    Add("density runs sum to 32767", MakeBlob(4242, {MakeRecord({0, 0, 0}, {{16383, 40}, {16384, 0}}, OneMaterial)}));
    Add("density runs sum to 32769", MakeBlob(4242, {MakeRecord({0, 0, 0}, {{16385, 40}, {16384, 0}}, OneMaterial)}));
    Add("material runs sum short", MakeBlob(4242, {MakeRecord({0, 0, 0}, SolidBelowHalf, {{32767, 2}})}));
    Add("run count beyond the payload", [&] {
        TArray<uint8> Raw;
        // The payload is just a count of 4294967295 runs. At three bytes a run the length
        // overflows 32 bits, so it must not be worked out there and compared.
        PutU32(Raw, 0xFFFFFFFFu);
        const TArray<uint8> Stream = Zlib(Raw);
        TArray<uint8> Record;
        for (uint32 V : {0u, 0u, 0u, uint32(Raw.size()), Crc(Raw), uint32(Stream.size())})
        {
            PutU32(Record, V);
        }
        Record.insert(Record.end(), Stream.begin(), Stream.end());
        return MakeBlob(4242, {Record});
    }());
    Add("a good record then garbage", [&] {
        TArray<uint8> B = MakeBlob(4242, {GoodRecord, GoodRecord});
        // Starts at the compressed bytes of the second record. The first one is intact and must
        // not be installed before the second has been checked.
        for (size_t I = 16 + GoodRecord.size() + 24; I < B.size(); ++I)
        {
            B[I] = uint8(I * 37);
        }
        return B;
    }());
    Add("version 3", [&] {
        TArray<uint8> B = MakeBlob(4242, {GoodRecord});
        // The lowest byte of the version field, which turns version 2 into 3.
        B[4] = 3;
        return B;
    }());
    Add("wrong magic", [&] {
        TArray<uint8> B = MakeBlob(4242, {GoodRecord});
        B[0] = 'X';
        return B;
    }());

    // The target has digs and kept records of its own, so a half-done load would have something to
    // spoil.
    TUniquePtr<FZorvVoxelWorld> World = MakeDugWorld(30, 99);
    TArray<uint8> Warm;
    ASSERT_TRUE(World->SaveBlob(Warm));
    // Taken after the save, so the kept records are part of the state compared.
    const FWorldState Before(*World);
    FQuietLog Quiet;
    for (const FCase& Case : Cases)
    {
        TArray<FIntVector> Installed;
        EXPECT_FALSE(World->LoadBlob(Case.Blob, &Installed)) << Case.Name;
        EXPECT_TRUE(Installed.empty()) << Case.Name;
        EXPECT_TRUE(FWorldState(*World) == Before) << Case.Name;
    }
    TArray<uint8> After;
    ASSERT_TRUE(World->SaveBlob(After));
    EXPECT_EQ(After, Warm) << "the record cache was not touched";
}

TEST(ZorvTerrainBlob, RefusalsSayWhy)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    const TArray<uint8> Record = MakeRecord({0, 0, 0}, SolidBelowHalf, OneMaterial);
    struct FCase
    {
        const char* Name;
        TArray<uint8> Blob;
        TArray<FString> Lines;
    };
    TArray<uint8> Flipped = MakeBlob(4242, {Record});
    // The last byte belongs to the compressed stream, so the header still reads well and only the
    // record fails.
    Flipped.back() ^= 0xFF;
    const FString V2Line = "Terrain blob failed validation (record header/size/crc).";
    // The expected lines must match in number and order: in the current format a wrong seed gives
    // two lines, in the old one a single line.
    const FCase Cases[] = {
        {"seed mismatch", MakeBlob(77, {Record}), {"Terrain blob seed 77 does not match world seed 4242.", V2Line}},
        {"damaged record", Flipped, {V2Line}},
        {"short", {'Z', 'O'}, {"Terrain blob failed validation (magic/version/crc)."}},
        {"legacy seed", MakeLegacyBlob(5, {{0, 0, 0}}), {"Terrain blob seed 5 does not match world seed 4242."}},
        {"legacy chunk", [] {
             TArray<uint8> B = MakeLegacyBlob(4242, {{0, 0, 0}});
             // Declare a second chunk that the payload does not hold.
             TArray<uint8> Raw;
             PutU32(Raw, 4242);
             PutU32(Raw, 2);
             for (int32 I = 0; I < 3; ++I)
             {
                 PutU32(Raw, 0);
             }
             AppendRuns(Raw, SolidBelowHalf);
             AppendRuns(Raw, OneMaterial);
             const TArray<uint8> Stream = Zlib(Raw);
             // Keeps the magic and version and writes the size, CRC and stream anew. These agree
             // with the payload, so the refusal has to come from reading chunk 1.
             B.resize(8);
             PutU32(B, uint32(Raw.size()));
             PutU32(B, Crc(Raw));
             B.insert(B.end(), Stream.begin(), Stream.end());
             return B;
         }(),
         {"Terrain blob chunk 1 is corrupt."}},
    };
    for (const FCase& Case : Cases)
    {
        // One capture per case, so lines of an earlier case cannot fill in for missing ones.
        FLogCapture Capture;
        EXPECT_FALSE(World->LoadBlob(Case.Blob)) << Case.Name;
        EXPECT_EQ(Capture.Lines, Case.Lines) << Case.Name;
    }
    EXPECT_EQ(World->Chunks.size(), 0u);
}

TEST(ZorvTerrainBlob, WildcardSeedAcceptsAnyBlob)
{
    FZorvTerrainConfig Config = MakeTestConfig();
    // A world with this seed takes a blob of any seed, here 77.
    Config.Seed = INT32_MIN;
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(Config);
    EXPECT_TRUE(World->LoadBlob(MakeBlob(77, {MakeRecord({0, 0, 0}, SolidBelowHalf, OneMaterial)})));
    EXPECT_EQ(World->CountModifiedChunks(), 1);
}

TEST(ZorvTerrainBlob, PeekReadsOnlyTheHeader)
{
    int32 Seed = 123;
    EXPECT_EQ(ZorvTerrain::PeekBlobHeader({}, &Seed), -1);
    EXPECT_EQ(Seed, 123) << "seed untouched when nothing is readable";

    TArray<uint8> Corrupt = MakeBlob(9, {MakeRecord({0, 0, 0}, SolidBelowHalf, OneMaterial)});
    Corrupt.back() ^= 0xFF;
    // The damaged last byte lies in a record, which the peek does not look at; it takes the count
    // and the seed from the header.
    EXPECT_EQ(ZorvTerrain::PeekBlobHeader(Corrupt, &Seed), 1);
    EXPECT_EQ(Seed, 9);

    TArray<uint8> Negative = MakeBlob(9, {});
    SetU32(Negative, 12, uint32(-3));
    EXPECT_EQ(ZorvTerrain::PeekBlobHeader(Negative), -1);

    Seed = 0;
    // In the old format seed and count are inside the compressed stream, so the peek has to
    // inflate it to find them.
    EXPECT_EQ(ZorvTerrain::PeekBlobHeader(MakeLegacyBlob(31, {{0, 0, 0}, {1, 0, 0}}), &Seed), 2);
    EXPECT_EQ(Seed, 31);
    // A declared size one too large makes the peek fail as a load would.
    EXPECT_EQ(ZorvTerrain::PeekBlobHeader(MakeLegacyBlob(31, {{0, 0, 0}}, 1)), -1);
}

TEST(ZorvTerrainBlob, LegacyBlobsLoadWithinTheirDeclaredSize)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    // Gives (1, 0, 0) a kept record, which the old-format load below replaces the chunk of.
    TouchVoxel(*World, FIntVector(1, 0, 0), 0, 10);
    TArray<uint8> Scratch;
    ASSERT_TRUE(World->SaveBlob(Scratch));
    ASSERT_EQ(World->RecordCache.count(FIntVector(1, 0, 0)), 1u);

    TArray<FIntVector> Installed;
    ASSERT_TRUE(World->LoadBlob(MakeLegacyBlob(4242, {{1, 0, 0}, {0, 0, -1}}), &Installed));
    // The installed chunks are listed in the order of the old blob, not sorted.
    EXPECT_EQ(Installed, (TArray<FIntVector>{{1, 0, 0}, {0, 0, -1}}));
    EXPECT_EQ(World->RecordCache.count(FIntVector(1, 0, 0)), 0u) << "a legacy load drops the stale record";
    EXPECT_EQ(World->FindChunk(FIntVector(0, 0, -1))->Density[0], 40);

    // The legacy reader never trusts the declared size: too small, too large or beyond the cap.
    FQuietLog Quiet;
    const FWorldState Before(*World);
    for (int64 Delta : {-1, 1, 1000000})
    {
        EXPECT_FALSE(World->LoadBlob(MakeLegacyBlob(4242, {{2, 0, 0}}, Delta))) << Delta;
    }
    TArray<uint8> Huge = MakeLegacyBlob(4242, {{2, 0, 0}});
    // Offset 8 holds the declared size in version 1; the value is 2 to the power of 29, plus 1.
    SetU32(Huge, 8, 536870913u);
    EXPECT_FALSE(World->LoadBlob(Huge));
    EXPECT_TRUE(FWorldState(*World) == Before);
}

namespace
{
// A legacy blob of one real chunk followed by ZeroMegabytes of zeros, its sizes and CRC all
// correct: a few hundred kilobytes on the wire that inflate to a huge payload. Built in steps,
// so the test itself never holds the payload either.
TArray<uint8> MakeBloatedLegacyBlob(int32 Seed, int32 ZeroMegabytes)
{
    TArray<uint8> Head;
    PutU32(Head, uint32(Seed));
    PutU32(Head, 1);
    PutU32(Head, 0);
    PutU32(Head, 0);
    // The chunk's coordinate is (0, 0, -1), after the seed and a count of one. The zeros that
    // follow the chunk belong to no chunk.
    PutU32(Head, uint32(-1));
    AppendRuns(Head, SolidBelowHalf);
    AppendRuns(Head, OneMaterial);
    const TArray<uint8> Zeros(1u << 20, 0);
    z_stream S{};
    EXPECT_EQ(deflateInit(&S, 1), Z_OK);
    TArray<uint8> Stream;
    // Runs on over the head and each megabyte of zeros, giving the CRC of the whole payload
    // without holding it.
    uLong Sum = crc32(0, Head.data(), uInt(Head.size()));
    // Calls deflate until it leaves room in the output buffer, the sign that it has taken all the
    // input and has no more to hand out for now.
    const auto Feed = [&](const TArray<uint8>& Bytes, int Flush) {
        S.next_in = const_cast<Bytef*>(Bytes.data());
        S.avail_in = uInt(Bytes.size());
        do
        {
            uint8 Out[1 << 16];
            S.next_out = Out;
            S.avail_out = sizeof(Out);
            deflate(&S, Flush);
            Stream.insert(Stream.end(), Out, Out + (sizeof(Out) - S.avail_out));
        } while (S.avail_out == 0);
    };
    Feed(Head, Z_NO_FLUSH);
    for (int32 M = 0; M < ZeroMegabytes; ++M)
    {
        Sum = crc32(Sum, Zeros.data(), uInt(Zeros.size()));
        // The last megabyte closes the stream, so ZeroMegabytes must be at least 1 or the stream
        // is left without its end.
        Feed(Zeros, M + 1 == ZeroMegabytes ? Z_FINISH : Z_NO_FLUSH);
    }
    deflateEnd(&S);
    TArray<uint8> Blob = {'Z', 'O', 'V', 'K'};
    PutU32(Blob, 1);
    PutU32(Blob, uint32(Head.size() + size_t(ZeroMegabytes) * Zeros.size()));
    PutU32(Blob, uint32(Sum));
    Blob.insert(Blob.end(), Stream.begin(), Stream.end());
    return Blob;
}

// The process's resident memory now and its peak since the last reset, in kilobytes; false when
// this kernel cannot reset the peak.
bool ResetPeakMemory()
{
    // On Linux, writing 5 to this file sets the peak resident size back to the current one.
    FILE* File = std::fopen("/proc/self/clear_refs", "w");
    if (!File)
    {
        return false;
    }
    const bool bWritten = std::fputs("5", File) >= 0;
    // The write is buffered, so a refusal by the kernel may only show when the file is closed;
    // both results count.
    return std::fclose(File) == 0 && bWritten;
}

// Finds the line that starts with Key; atoll skips the blanks after it and stops at the unit.
// Gives -1 when the file cannot be opened or holds no such line.
int64 StatusKilobytes(const char* Key)
{
    FILE* File = std::fopen("/proc/self/status", "r");
    if (!File)
    {
        return -1;
    }
    char Line[256];
    int64 Value = -1;
    while (std::fgets(Line, sizeof(Line), File))
    {
        if (std::strncmp(Line, Key, std::strlen(Key)) == 0)
        {
            Value = std::atoll(Line + std::strlen(Key));
        }
    }
    std::fclose(File);
    return Value;
}
} // namespace

TEST(ZorvTerrainBlob, ABloatedLegacyBlobCostsOnlyTheChunksItHolds)
{
    // 160 MB of payload behind a blob of a few hundred kilobytes: it loads (its one chunk is
    // real), but the payload is inflated through a window, never held.
    const TArray<uint8> Blob = MakeBloatedLegacyBlob(4242, 160);
    ASSERT_LT(Blob.size(), 1u << 20);
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    if (!ResetPeakMemory())
    {
        GTEST_SKIP() << "this kernel cannot reset the peak resident memory";
    }
    // Read when the blob is already in memory, so its own size does not count towards the growth.
    const int64 Before = StatusKilobytes("VmRSS:");
    TArray<FIntVector> Installed;
    EXPECT_TRUE(World->LoadBlob(Blob, &Installed));
    const int64 Peak = StatusKilobytes("VmHWM:");
    EXPECT_EQ(Installed, (TArray<FIntVector>{{0, 0, -1}}));
    EXPECT_EQ(World->FindChunk(FIntVector(0, 0, -1))->Density[0], 40);
    // Both figures are in kilobytes, so the bound is 32 MB against a payload of 160 MB.
    EXPECT_LT(Peak - Before, 32 * 1024) << "peak grew by " << (Peak - Before) / 1024 << " MB";
    int32 Seed = 0;
    EXPECT_EQ(ZorvTerrain::PeekBlobHeader(Blob, &Seed), 1);
    EXPECT_EQ(Seed, 4242);
    // The peak was not reset in between, so this bound covers the load and the peek together.
    EXPECT_LT(StatusKilobytes("VmHWM:") - Before, 32 * 1024);

    // Declaring more than the site's chunks can hold is refused before anything is inflated.
    EXPECT_TRUE(ZorvTerrain::CheckLegacyBlob(Blob));
    EXPECT_FALSE(ZorvTerrain::CheckLegacyBlob(Blob, ZorvTerrain::MaxLegacyRawBytesFor(100)));
    // Eight bytes for seed and count, then per chunk 12 for the coordinate and two run lists, each
    // with a count and at most 32768 runs of three bytes. For 100 chunks that is 19662808 bytes,
    // well under the declared 160 MB.
    EXPECT_EQ(ZorvTerrain::MaxLegacyRawBytesFor(100), 8u + 100u * (12u + 2u * (4u + 3u * 32768u)));
    // For very many chunks the formula gives way to a fixed upper limit.
    EXPECT_EQ(ZorvTerrain::MaxLegacyRawBytesFor(1000000), ZorvTerrain::BlobMaxLegacyRawBytes);
}

TEST(ZorvTerrainBlob, LegacyInflateStopsAtTheDeclaredSize)
{
    // 64 MB of zeros squeezed into a tiny stream that claims to be 1000 bytes: the reader must
    // stop as soon as the output passes 1000 bytes instead of inflating (or allocating) it all.
    TArray<uint8> Zeros(64u << 20, 0);
    const TArray<uint8> Stream = Zlib(Zeros);
    TArray<uint8> Blob = {'Z', 'O', 'V', 'K'};
    PutU32(Blob, 1);
    PutU32(Blob, 1000);
    PutU32(Blob, 0);
    Blob.insert(Blob.end(), Stream.begin(), Stream.end());
    // Lets go of the 64 MB before the reader runs; only the small stream is needed from here on.
    Zeros = TArray<uint8>();
    EXPECT_FALSE(ZorvTerrain::CheckLegacyBlob(Blob));
    TArray<TUniquePtr<FZorvVoxelChunk>> Chunks;
    // The wildcard seed takes the seed check out of the way, so the refusal is about the size, and
    // no chunk may be handed out.
    EXPECT_FALSE(ZorvTerrain::DecodeLegacyBlob(Blob, INT32_MIN, Chunks));
    EXPECT_TRUE(Chunks.empty());
    EXPECT_EQ(ZorvTerrain::PeekBlobHeader(Blob), -1);
}

TEST(ZorvTerrainBlob, ASaveWhoseRecordCannotBeCompressedFails)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    TouchVoxel(*World, FIntVector(0, 0, 0), 1, 50);
    TouchVoxel(*World, FIntVector(0, 1, 0), 1, 50);
    TArray<uint8> Blob = {9, 9};
    // The hook is shared by the whole process, so it is put back to null before the first check
    // that could end the test.
    ZorvTerrain::SetRecordCompressHookForTests(&FailingCompressor);
    bool bSaved;
    TArray<FString> Lines;
    {
        FLogCapture Capture;
        bSaved = World->SaveBlob(Blob);
        // Copied out because the capture ends with the block.
        Lines = Capture.Lines;
    }
    ZorvTerrain::SetRecordCompressHookForTests(nullptr);
    EXPECT_FALSE(bSaved);
    EXPECT_TRUE(Blob.empty()) << "no blob with a wrong record count is left behind";
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_NE(Lines[0].find("could not be compressed"), FString::npos);

    // The next save encodes the chunks again and succeeds.
    ASSERT_TRUE(World->SaveBlob(Blob));
    // Both chunks are encoded again: the failed save must not have marked either as done or kept a
    // record for it.
    EXPECT_EQ(World->LastSaveEncodedRecords, 2);
    EXPECT_EQ(ZorvTerrain::PeekBlobHeader(Blob), 2);
    TUniquePtr<FZorvVoxelWorld> Other = MakeWorld(MakeTestConfig());
    EXPECT_TRUE(Other->LoadBlob(Blob));
    EXPECT_EQ(Other->ComputeHash(), World->ComputeHash());
}

TEST(ZorvTerrainBlob, ReadRunsNeverReadsPastItsInput)
{
    struct FCase
    {
        const char* Name;
        TArray<uint8> Bytes;
        bool bOk;
    };
    auto Form = [](const FRuns& Runs) {
        TArray<uint8> B;
        AppendRuns(B, Runs);
        return B;
    };
    TArray<uint8> Cut = Form({{32768, 1}});
    // Takes off the value of the only run, so its length is there but the run is not whole.
    Cut.pop_back();
    const FCase Cases[] = {
        {"exact", Form({{32768, 1}}), true},
        {"with empty runs", Form({{0, 1}, {32768, 2}, {0, 3}}), true},
        {"one short", Form({{32767, 1}}), false},
        {"one over", Form({{32768, 1}, {1, 1}}), false},
        {"cut inside a run", Cut, false},
        {"no count", {1, 0}, false},
    };
    for (const FCase& Case : Cases)
    {
        FZorvBlobReader Reader(Case.Bytes.data(), Case.Bytes.size());
        TArray<uint8> Out;
        EXPECT_EQ(ZorvTerrain::ReadRuns(Reader, Out), Case.bOk) << Case.Name;
        // The output has the full 32768 bytes even after a refusal, so the return value is the
        // only sign of failure.
        EXPECT_EQ(Out.size(), 32768u) << Case.Name;
    }
}

TEST(ZorvTerrainBlob, HashIsTheSumOfChunkCrcsInAnyOrder)
{
    TUniquePtr<FZorvVoxelWorld> A = MakeWorld(MakeTestConfig());
    TUniquePtr<FZorvVoxelWorld> B = MakeWorld(MakeTestConfig());
    EXPECT_EQ(A->ComputeHash(), 0u);
    const TArray<FIntVector> Coords = {{0, 0, 0}, {-1, 2, -1}, {1, 0, 0}};
    for (size_t I = 0; I < Coords.size(); ++I)
    {
        TouchVoxel(*A, Coords[I], int32(I), 99);
        // The second world gets the same three edits from the last to the first, so its chunks are
        // stored in another order.
        TouchVoxel(*B, Coords[Coords.size() - 1 - I], int32(Coords.size() - 1 - I), 99);
    }
    // Unmodified stored chunks do not count.
    B->GetOrCreateChunk(FIntVector(3, 3, 0));
    EXPECT_EQ(A->ComputeHash(), B->ComputeHash());

    // The definition, checked with zlib's own CRC-32.
    uint32 Expected = 0;
    // Each chunk's CRC covers 12 coordinate bytes, 32768 densities and 32768 materials. It is
    // multiplied by a constant and added modulo 2 to the power of 32, and since addition does not
    // depend on order, neither does the hash.
    for (const FIntVector& C : Coords)
    {
        const FZorvVoxelChunk* Chunk = A->FindChunk(C);
        TArray<uint8> Bytes;
        PutU32(Bytes, uint32(C.X));
        PutU32(Bytes, uint32(C.Y));
        PutU32(Bytes, uint32(C.Z));
        Bytes.insert(Bytes.end(), reinterpret_cast<const uint8*>(Chunk->Density.Data()),
                     reinterpret_cast<const uint8*>(Chunk->Density.Data()) + 32768);
        TArray<uint8> Materials;
        const uint8* Material = Chunk->Material.Read(Materials);
        Bytes.insert(Bytes.end(), Material, Material + 32768);
        Expected += Crc(Bytes) * 0x9E3779B1u;
    }
    EXPECT_EQ(A->ComputeHash(), Expected);
}

TEST(ZorvTerrainBlob, FuzzedBlobsNeverCrashOrHalfInstall)
{
    // ZORV_BLOB_FUZZ_ITERATIONS runs a longer campaign; the default keeps the suite quick.
    int64 Iterations = 20000;
    if (const char* Env = std::getenv("ZORV_BLOB_FUZZ_ITERATIONS"))
    {
        // Text that is no number reads as 0 and is raised to 1, so at least one iteration runs.
        Iterations = std::max<int64>(1, std::atoll(Env));
    }
    TUniquePtr<FZorvVoxelWorld> Source = MakeWorld(MakeTestConfig());
    for (const FIntVector& C : TArray<FIntVector>{{0, 0, -1}, {1, 0, -1}})
    {
        for (int32 I = 0; I < 2000; I += 7)
        {
            // The largest index is 1995 * 13 = 25935, inside the chunk's 32768 voxels; densities
            // run from 0 to 99.
            TouchVoxel(*Source, C, I * 13, int8(I % 100));
        }
    }
    TArray<uint8> Seed;
    ASSERT_TRUE(Source->SaveBlob(Seed));
    // Mutations start from a current blob with two chunks, an old-format one and a bare header, so
    // both readers are reached.
    const TArray<TArray<uint8>> Seeds = {Seed, MakeLegacyBlob(4242, {{0, 0, 0}, {0, 1, 0}}), MakeBlob(4242, {})};

    FQuietLog Quiet;
    // A fixed seed, so a failing iteration number can be reached again.
    std::mt19937_64 Rng(12345);
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    int64 Accepted = 0;
    for (int64 N = 0; N < Iterations; ++N)
    {
        TArray<uint8> B = Seeds[Rng() % Seeds.size()];
        const int32 Mutations = 1 + int32(Rng() % 4);
        for (int32 M = 0; M < Mutations; ++M)
        {
            // An empty blob gives position 0, since a remainder by its size would divide by zero.
            const size_t At = B.empty() ? 0 : size_t(Rng() % B.size());
            switch (Rng() % 6)
            {
            // The mask is between 1 and 255, so the byte does change.
            case 0: if (!B.empty()) B[At] ^= uint8(1 + Rng() % 255); break;
            case 1: B.resize(At); break;
            case 2: B.insert(B.begin() + At, uint8(Rng())); break;
            case 3: if (!B.empty()) B.erase(B.begin() + At); break;
            case 4: // a header field set to an extreme
                if (B.size() >= At + 4)
                {
                    const uint32 Extremes[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 262144u, 262145u};
                    // Rounded down to a multiple of four to hit a whole header field: 14 becomes
                    // 12, the record count. Rounding down also stays within the size checked
                    // above.
                    SetU32(B, At & ~size_t(3), Extremes[Rng() % 7]);
                }
                break;
            default: B.insert(B.end(), size_t(Rng() % 40), uint8(Rng())); break;
            }
        }
        // The world starts empty, so anything a refused load installed would show.
        if (World->LoadBlob(B))
        {
            ++Accepted; // e.g. a changed chunk coordinate, which no checksum covers
            // An accepted blob may have installed chunks, and the check in the other branch needs
            // an empty world.
            World = MakeWorld(MakeTestConfig());
        }
        else
        {
            ASSERT_TRUE(World->Chunks.empty() && World->RecordCache.empty()) << "iteration " << N;
        }
        int32 PeekSeed = 0;
        // The result does not matter here; the peek only has to get through the same bytes without
        // a crash.
        ZorvTerrain::PeekBlobHeader(B, &PeekSeed);
    }
    // Both numbers go into the test report, so a run in which hardly anything was accepted can be
    // seen.
    RecordProperty("Iterations", std::to_string(Iterations));
    RecordProperty("Accepted", std::to_string(Accepted));
}

// The blob of a small fixed site after one edit of every kind. Its length, CRC-32 and ground hash
// are pinned, so neither the blob's form nor the ground the edits leave can drift unnoticed.
TEST(ZorvTerrainBlob, TheBlobOfAFixedSiteKeepsItsBytes)
{
    TUniquePtr<FZorvVoxelWorld> World = MakeWorld(MakeTestConfig());
    for (const FZorvOp& Op : FixedSiteEdits())
    {
        World->ApplyOp(Op);
    }

    TArray<uint8> Blob;
    ASSERT_TRUE(World->SaveBlob(Blob));
    // Taken over the whole blob, header included.
    const uint32 BlobCrc = FCrc::MemCrc32(Blob.data(), int64(Blob.size()));
    // The six edits together modify eight chunks.
    EXPECT_EQ(ZorvTerrain::PeekBlobHeader(Blob), 8);
    // The length and the CRC depend on the compressed streams, so a different deflate output
    // changes them even when the ground is the same.
    EXPECT_EQ(Blob.size(), 20042u);
    EXPECT_EQ(BlobCrc, 0x8a3da30cu);
    // Depends on coordinates and voxels only. If this holds while the two values above change, the
    // form of the blob has moved and not the ground.
    EXPECT_EQ(World->ComputeHash(), 0x8efb4cb2u);
}
