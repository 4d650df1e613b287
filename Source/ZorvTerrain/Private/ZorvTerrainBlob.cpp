/*
 * Packs terrain chunks into binary records and restores them from blobs in two layouts. In version
 * 2 each chunk is a separately compressed record with its own size and CRC, so records can be
 * decoded in parallel; in version 1 one compressed stream holds the seed, the count and the chunks
 * back to back. In both, a chunk body is its density plane followed by its material plane, each
 * run-length encoded, so the order of reads must match the order of writes. The decoders check
 * sizes and CRCs before building chunks, and a failed decode leaves the output arrays empty.
 */
#include "ZorvTerrain/Public/ZorvTerrainBlob.h"

#include "Engine/Core/Compression.h"
#include "Engine/Core/Crc.h"
#include "Engine/Core/Tasks/ParallelFor.h"
#include "ZorvTerrain/Private/ZorvBlobReader.h"
#include "ZorvTerrain/Private/ZorvInflateReader.h"
#include "ZorvTerrain/Private/ZorvTerrainModule.h"
#include "ZorvTerrain/Private/ZorvVoxelChunk.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

namespace
{
constexpr uint8 Magic[4] = {'Z', 'O', 'V', 'K'};
// The voxel count of one plane. The runs of a plane must add up to exactly this number, or the
// chunk is refused.
constexpr int32 ChunkVoxels = ZorvTerrain::BlobRunLengthEntries;

// While this is null, payloads go through FCompression. It is atomic so that it can be swapped
// while other threads encode.
std::atomic<ZorvTerrain::FRecordCompressHook> GRecordCompressHook{nullptr};

// Stores the low byte first whatever the host byte order: 0x01020304 becomes 04 03 02 01. At must
// have room for four bytes.
void PutU32(uint8* At, uint32 V)
{
    At[0] = uint8(V);
    At[1] = uint8(V >> 8);
    At[2] = uint8(V >> 16);
    At[3] = uint8(V >> 24);
}

// Appends a four-byte run count, then three bytes per run: a 16-bit length, low byte first, and
// the value. A run of 300 fives becomes 2C 01 05. Bytes must hold ChunkVoxels entries.
void AppendRuns(const uint8* Bytes, TArray<uint8>& Out)
{
    // The count is known only after the loop, so four bytes are held open and filled in at the
    // end. The place is kept as an index because push_back may move the buffer.
    const size_t CountAt = Out.size();
    Out.resize(CountAt + 4);
    uint32 Runs = 0;
    int32 I = 0;
    while (I < ChunkVoxels)
    {
        const uint8 V = Bytes[I];
        int32 Len = 1;
        // The length must fit in two bytes, so a longer stretch of one value continues as a
        // further run. The bounds test comes first to keep the read of Bytes inside the plane.
        while (I + Len < ChunkVoxels && Bytes[I + Len] == V && Len < 65535)
        {
            ++Len;
        }
        Out.push_back(uint8(Len));
        Out.push_back(uint8(Len >> 8));
        Out.push_back(V);
        ++Runs;
        I += Len;
    }
    PutU32(Out.data() + CountAt, Runs);
}

// Expands one run table into exactly ExpectedLength values. Runs that add up to too few or too
// many values both fail, and Out may then be partly filled, so callers must use it only on true.
template <typename T> bool ReadRunsInto(FZorvBlobReader& Reader, TArray<T>& Out, int32 ExpectedLength)
{
    Out.assign(size_t(ExpectedLength > 0 ? ExpectedLength : 0), T(0));
    const uint32 RunCount = Reader.ReadU32();
    if (Reader.HasOverrun())
    {
        return false;
    }
    // Every run takes three bytes, so a count the input cannot hold fails before the loop.
    if (uint64(RunCount) * 3 > Reader.Remaining())
    {
        return false;
    }
    // The whole run table is inside the input (checked above), so it is read in one span.
    const uint8* Runs = Reader.ReadSpan(size_t(RunCount) * 3);
    if (!Runs)
    {
        return false;
    }
    int64 Written = 0;
    T* Dst = Out.data();
    for (uint32 R = 0; R < RunCount; ++R, Runs += 3)
    {
        const int32 Len = int32(Runs[0]) | (int32(Runs[1]) << 8);
        // Checked before the write, since Dst has room for ExpectedLength values only. With 10
        // expected and 8 written, a run of 3 is refused and a run of 2 completes the table.
        if (Written + Len > ExpectedLength)
        {
            return false;
        }
        const T Value = T(Runs[2]);
        for (int32 I = 0; I < Len; ++I)
        {
            Dst[Written + I] = Value;
        }
        Written += Len;
    }
    return Written == ExpectedLength && !Reader.HasOverrun();
}

// ReadRunsInto over an inflating stream: the run table is read run by run, never held whole.
template <typename T> bool ReadStreamedRuns(FZorvInflateReader& Reader, TArray<T>& Out)
{
    Out.assign(size_t(ChunkVoxels), T(0));
    const uint32 RunCount = Reader.ReadU32();
    int64 Written = 0;
    // The table size cannot be compared with the remaining input here, as the data is still being
    // inflated. The overrun test in the loop condition is what stops a huge count once the stream
    // runs dry.
    for (uint32 R = 0; R < RunCount && !Reader.HasOverrun(); ++R)
    {
        const int32 Len = Reader.ReadU16();
        const T Value = T(Reader.ReadU8());
        if (Written + Len > ChunkVoxels)
        {
            return false;
        }
        std::fill(Out.begin() + Written, Out.begin() + Written + Len, Value);
        Written += Len;
    }
    // The overrun test is repeated because the last run may itself have been read past the end of
    // the stream.
    return Written == ChunkVoxels && !Reader.HasOverrun();
}

// A chunk plane's runs read whole, then handed to the plane.
template <typename TReader, typename T> bool ReadPlane(TReader& Reader, TZorvVoxelPlane<T>& Plane)
{
    TArray<T> Values;
    bool bRead = false;
    // Chosen at compile time by reader type. Both branches leave the reader just behind this
    // plane's table, so a second call reads the next plane.
    if constexpr (std::is_same_v<TReader, FZorvInflateReader>)
    {
        bRead = ReadStreamedRuns(Reader, Values);
    }
    else
    {
        bRead = ReadRunsInto(Reader, Values, ChunkVoxels);
    }
    // The plane is replaced only by a complete set of values; on failure it keeps what it had.
    if (bRead)
    {
        Plane.Assign(std::move(Values));
    }
    return bRead;
}

// Compares the first four bytes with the magic and the next four with Version. Blobs shorter than
// eight bytes are refused before either is read.
bool HasMagicAndVersion(const TArray<uint8>& Blob, int32 Version)
{
    if (Blob.size() < 8 || std::memcmp(Blob.data(), Magic, 4) != 0)
    {
        return false;
    }
    FZorvBlobReader Reader(Blob.data() + 4, 4);
    return Reader.ReadI32() == Version;
}

bool CompressPayload(const TArray<uint8>& Raw, TArray<uint8>& Out)
{
    // The hook is loaded once, so the pointer tested is the pointer called even if another thread
    // changes it in between.
    if (const ZorvTerrain::FRecordCompressHook Hook = GRecordCompressHook.load())
    {
        return Hook(Raw.data(), int32(Raw.size()), Out);
    }
    return FCompression::CompressMemory(Out, Raw.data(), int64(Raw.size()));
}

void LogValidationFailure()
{
    UE_LOG(LogZorvTerrain, Error, "Terrain blob failed validation (record header/size/crc).");
}
} // namespace

namespace ZorvTerrain
{
bool ReadRuns(FZorvBlobReader& Reader, TArray<int8>& Out, int32 ExpectedLength)
{
    return ReadRunsInto(Reader, Out, ExpectedLength);
}

// The signed and unsigned overloads share one reader and differ in the final cast: a stored byte
// 255 is -1 as int8 and 255 as uint8.
bool ReadRuns(FZorvBlobReader& Reader, TArray<uint8>& Out, int32 ExpectedLength)
{
    return ReadRunsInto(Reader, Out, ExpectedLength);
}

// Builds one version 2 record: six 32-bit fields (X, Y, Z, raw size, CRC, compressed size) and
// then the compressed planes. OutRecord is cleared first, so it is empty when this returns false.
bool EncodeChunkRecord(const FZorvVoxelChunk& Chunk, TArray<uint8>& OutRecord)
{
    OutRecord.clear();
    TArray<uint8> Payload;
    Payload.reserve(4096);
    // Scratch space kept per thread, so repeated encodes can reuse its memory and parallel encodes
    // do not share it.
    thread_local TArray<uint8> Materials;
    AppendRuns(reinterpret_cast<const uint8*>(Chunk.Density.Data()), Payload);
    AppendRuns(Chunk.Material.Read(Materials), Payload);

    TArray<uint8> Stream;
    // The decoder reads the compressed size as a signed 32-bit value and refuses sizes below one,
    // so empty and oversized streams are stopped here.
    if (!CompressPayload(Payload, Stream) || Stream.empty() || Stream.size() > size_t(INT32_MAX) - 24)
    {
        return false;
    }
    OutRecord.resize(size_t(BlobRecordHeaderBytes) + Stream.size());
    uint8* H = OutRecord.data();
    PutU32(H + 0, uint32(Chunk.Coord.X));
    PutU32(H + 4, uint32(Chunk.Coord.Y));
    PutU32(H + 8, uint32(Chunk.Coord.Z));
    PutU32(H + 12, uint32(Payload.size()));
    // The CRC covers the payload before compression, so the decoder can check it only after
    // inflating.
    PutU32(H + 16, FCrc::MemCrc32(Payload.data(), int32(Payload.size())));
    PutU32(H + 20, uint32(Stream.size()));
    std::memcpy(H + BlobRecordHeaderBytes, Stream.data(), Stream.size());
    return true;
}

// Decodes a version 2 blob in two passes, bounds first and payloads second. An ExpectedSeed of
// INT32_MIN accepts any seed. OutRecords, if given, receives the raw bytes of each record at the
// same index as its chunk.
bool DecodeBlobRecords(const TArray<uint8>& Blob, int32 ExpectedSeed, TArray<TUniquePtr<FZorvVoxelChunk>>& OutChunks,
                       TArray<TArray<uint8>>* OutRecords, int32 MaxRecords)
{
    OutChunks.clear();
    if (OutRecords)
    {
        OutRecords->clear();
    }
    auto Fail = [&]() {
        OutChunks.clear();
        if (OutRecords)
        {
            OutRecords->clear();
        }
        LogValidationFailure();
        return false;
    };

    if (Blob.size() < size_t(BlobHeaderBytes) || !HasMagicAndVersion(Blob, 2))
    {
        return Fail();
    }
    FZorvBlobReader Header(Blob.data() + 8, 8);
    const int32 Seed = Header.ReadI32();
    const int32 Count = Header.ReadI32();
    if (Count < 0)
    {
        return Fail();
    }
    if (Seed != ExpectedSeed && ExpectedSeed != INT32_MIN)
    {
        UE_LOG(LogZorvTerrain, Error, "Terrain blob seed %d does not match world seed %d.", Seed, ExpectedSeed);
        return Fail();
    }
    // A blob without records must end right after its header; extra bytes make it invalid.
    if (Count == 0)
    {
        return Blob.size() == size_t(BlobHeaderBytes) ? true : Fail();
    }
    // A record takes at least its header and one compressed byte: a count the blob cannot hold,
    // or more records than the world could ever have modified, is refused before any decoding.
    const size_t MinRecordBytes = size_t(BlobRecordHeaderBytes) + 1;
    // Dividing the space left by the smallest record avoids a product that could overflow. Count
    // is already known not to be negative, so the cast keeps its value.
    if (Count > MaxRecords || size_t(Count) > (Blob.size() - BlobHeaderBytes) / MinRecordBytes)
    {
        return Fail();
    }

    // First the record headers and bounds, in order and cheaply; only a blob whose every record
    // lies where it should is inflated at all.
    struct FRecordSpan
    {
        FIntVector Coord;
        int32 RawSize;
        uint32 Crc;
        // Start of the record's header within the blob; the payload begins BlobRecordHeaderBytes
        // later.
        size_t Offset;
        int32 CompressedSize;
    };
    TArray<FRecordSpan> Spans;
    size_t Offset = BlobHeaderBytes;
    for (int32 R = 0; R < Count; ++R)
    {
        // Offset never passes the end of the blob, because each accepted record was checked to
        // fit, so this unsigned subtraction cannot wrap.
        if (Blob.size() - Offset < size_t(BlobRecordHeaderBytes))
        {
            return Fail();
        }
        FZorvBlobReader Rec(Blob.data() + Offset, BlobRecordHeaderBytes);
        FRecordSpan Span;
        const int32 X = Rec.ReadI32();
        const int32 Y = Rec.ReadI32();
        const int32 Z = Rec.ReadI32();
        Span.Coord = FIntVector(X, Y, Z);
        Span.RawSize = Rec.ReadI32();
        Span.Crc = Rec.ReadU32();
        Span.CompressedSize = Rec.ReadI32();
        Span.Offset = Offset;
        // RawSize decides how much memory the second pass allocates, hence its upper limit.
        // CompressedSize is tested against 1 before the cast, as a negative value would turn into
        // a huge size_t.
        if (Span.RawSize < 1 || Span.RawSize > BlobMaxRecordRawBytes || Span.CompressedSize < 1 ||
            size_t(Span.CompressedSize) > Blob.size() - Offset - BlobRecordHeaderBytes)
        {
            return Fail();
        }
        Spans.push_back(Span);
        Offset += size_t(BlobRecordHeaderBytes) + size_t(Span.CompressedSize);
    }
    // The records must fill the blob exactly, with nothing left behind the last one.
    if (Offset != Blob.size())
    {
        return Fail();
    }

    // Then every payload: records are independent, so they are inflated, checked and decoded in
    // parallel, each into its own chunk. The outcome is all or nothing, as if done in order.
    TArray<TUniquePtr<FZorvVoxelChunk>> Chunks(Spans.size());
    // Lets the remaining iterations skip their work after one failure. Relaxed order is enough
    // inside the loop, as the flag publishes no other data.
    std::atomic<bool> bAllValid{true};
    ParallelFor(int32(Spans.size()), [&](int32 R) {
        if (!bAllValid.load(std::memory_order_relaxed))
        {
            return;
        }
        const FRecordSpan& Span = Spans[R];
        TArray<uint8> Raw(size_t(Span.RawSize));
        const uint8* Stream = Blob.data() + Span.Offset + BlobRecordHeaderBytes;
        TUniquePtr<FZorvVoxelChunk> Chunk = std::make_unique<FZorvVoxelChunk>();
        FZorvBlobReader Payload(Raw.data(), Raw.size());
        // The order matters: Payload already points at Raw, but its bytes mean something only
        // after inflation and the CRC check. The short-circuit keeps the planes from being read
        // earlier, and density must come before material.
        if (!FCompression::UncompressMemory(Raw.data(), Span.RawSize, Stream, Span.CompressedSize) ||
            FCrc::MemCrc32(Raw.data(), Span.RawSize) != Span.Crc || !ReadPlane(Payload, Chunk->Density) ||
            !ReadPlane(Payload, Chunk->Material))
        {
            bAllValid.store(false, std::memory_order_relaxed);
            return;
        }
        Chunk->Compact();
        Chunk->Coord = Span.Coord;
        Chunk->bModified = true;
        // A record does not store the edit count, so a decoded chunk starts at 1 whatever it had
        // when encoded.
        Chunk->EditCount = 1;
        // Each iteration writes only its own slot of an array sized beforehand, so no lock is
        // needed and chunks keep the order of their records.
        Chunks[R] = std::move(Chunk);
    });
    if (!bAllValid.load())
    {
        return Fail();
    }
    OutChunks = std::move(Chunks);
    if (OutRecords)
    {
        OutRecords->reserve(Spans.size());
        for (const FRecordSpan& Span : Spans)
        {
            const size_t RecordBytes = size_t(BlobRecordHeaderBytes) + size_t(Span.CompressedSize);
            OutRecords->emplace_back(Blob.begin() + Span.Offset, Blob.begin() + Span.Offset + RecordBytes);
        }
    }
    return true;
}

// Upper bound for the inflated size of a version 1 blob: 8 bytes for seed and count, then per
// chunk 12 for coordinates and two planes at one run per voxel. With 1000 voxels, a chunk would
// take 12 + 2 * 3004 = 6020 bytes. The sum is done in 64 bits and capped before narrowing.
uint32 MaxLegacyRawBytesFor(int32 MaxRecords)
{
    constexpr int64 MaxChunkBytes = 12 + 2 * (4 + 3 * int64(ChunkVoxels));
    return uint32(std::min<int64>(8 + int64(std::max(MaxRecords, 0)) * MaxChunkBytes, BlobMaxLegacyRawBytes));
}

// Inflates the whole stream through a fixed window to compare its size and CRC with the header,
// keeping none of the output. Version 1 holds raw size and CRC where version 2 holds seed and
// count.
bool CheckLegacyBlob(const TArray<uint8>& Blob, uint32 MaxRawBytes)
{
    if (Blob.size() < size_t(BlobHeaderBytes) || !HasMagicAndVersion(Blob, 1))
    {
        return false;
    }
    FZorvBlobReader Header(Blob.data() + 8, 8);
    const uint32 RawSize = Header.ReadU32();
    const uint32 Crc = Header.ReadU32();
    if (RawSize > std::min(MaxRawBytes, BlobMaxLegacyRawBytes))
    {
        return false;
    }
    FInflateStream Stream(Blob.data() + BlobHeaderBytes, int64(Blob.size()) - BlobHeaderBytes);
    TArray<uint8> Window(64 * 1024);
    uint64 Produced = 0;
    uint32 Sum = 0;
    while (!Stream.Ended() && !Stream.Failed())
    {
        const int64 Got = Stream.Read(Window.data(), int64(Window.size()));
        Produced += uint64(Got);
        // Stops as soon as the stream yields more than it declared, rather than inflating the
        // rest.
        if (Produced > RawSize)
        {
            return false;
        }
        // Passing the previous sum back in makes the result equal to one CRC over all windows
        // joined.
        Sum = FCrc::MemCrc32(Window.data(), Got, Sum);
    }
    return Stream.Ended() && Produced == RawSize && Sum == Crc;
}

bool DecodeLegacyBlob(const TArray<uint8>& Blob, int32 ExpectedSeed, TArray<TUniquePtr<FZorvVoxelChunk>>& OutChunks, int32 MaxRecords)
{
    OutChunks.clear();
    // First the whole stream's size and CRC, through a window; then the chunks, each decoded as
    // its bytes come out of the stream, so only chunks the blob really holds take memory.
    if (!CheckLegacyBlob(Blob, MaxLegacyRawBytesFor(MaxRecords)))
    {
        UE_LOG(LogZorvTerrain, Error, "Terrain blob failed validation (magic/version/crc).");
        return false;
    }
    // The check used up its own stream, so inflation starts again from the beginning. The seed and
    // count are the first eight inflated bytes.
    FZorvInflateReader Reader(Blob.data() + BlobHeaderBytes, Blob.size() - BlobHeaderBytes);
    const int32 Seed = Reader.ReadI32();
    const int32 Count = Reader.ReadI32();
    if (Reader.HasOverrun() || (ExpectedSeed != INT32_MIN && Seed != ExpectedSeed) || Count < 0)
    {
        UE_LOG(LogZorvTerrain, Error, "Terrain blob seed %d does not match world seed %d.", Seed, ExpectedSeed);
        return false;
    }
    for (int32 I = 0; I < Count; ++I)
    {
        TUniquePtr<FZorvVoxelChunk> Chunk = std::make_unique<FZorvVoxelChunk>();
        const int32 X = Reader.ReadI32();
        const int32 Y = Reader.ReadI32();
        const int32 Z = Reader.ReadI32();
        // The limit is applied per chunk: with MaxRecords 2 and a count of 3, chunks 0 and 1 are
        // decoded, then index 2 fails and both are dropped.
        if (I >= MaxRecords || Reader.HasOverrun() || !ReadPlane(Reader, Chunk->Density) || !ReadPlane(Reader, Chunk->Material))
        {
            UE_LOG(LogZorvTerrain, Error, "Terrain blob chunk %d is corrupt.", I);
            OutChunks.clear();
            return false;
        }
        Chunk->Compact();
        Chunk->Coord = FIntVector(X, Y, Z);
        Chunk->bModified = true;
        Chunk->EditCount = 1;
        OutChunks.push_back(std::move(Chunk));
    }
    return true;
}

// Returns the record count, or -1 if the blob is not recognised. For version 2 only the header is
// read, so a count here does not mean the records are valid. OutSeed may be null.
int32 PeekBlobHeader(const TArray<uint8>& Blob, int32* OutSeed)
{
    if (Blob.size() >= size_t(BlobHeaderBytes) && HasMagicAndVersion(Blob, 2))
    {
        FZorvBlobReader Header(Blob.data() + 8, 8);
        const int32 Seed = Header.ReadI32();
        const int32 Count = Header.ReadI32();
        if (OutSeed)
        {
            *OutSeed = Seed;
        }
        return Count < 0 ? -1 : Count;
    }
    // In version 1 the seed and count lie inside the compressed stream, so the peek costs a full
    // checking pass over it.
    if (CheckLegacyBlob(Blob))
    {
        FZorvInflateReader Reader(Blob.data() + BlobHeaderBytes, Blob.size() - BlobHeaderBytes);
        const int32 Seed = Reader.ReadI32();
        const int32 Count = Reader.ReadI32();
        if (Reader.HasOverrun())
        {
            return -1;
        }
        if (OutSeed)
        {
            *OutSeed = Seed;
        }
        return Count < 0 ? -1 : Count;
    }
    return -1;
}

// Chains one CRC over coordinates, density and material, so changing the order changes the hash.
// The modified flag and edit count are left out: chunks with equal position and voxels hash alike.
uint32 HashChunk(const FZorvVoxelChunk& Chunk)
{
    uint8 CoordBytes[12];
    PutU32(CoordBytes + 0, uint32(Chunk.Coord.X));
    PutU32(CoordBytes + 4, uint32(Chunk.Coord.Y));
    PutU32(CoordBytes + 8, uint32(Chunk.Coord.Z));
    uint32 Crc = FCrc::MemCrc32(CoordBytes, 12);
    Crc = FCrc::MemCrc32(Chunk.Density.Data(), ChunkVoxels, Crc);
    thread_local TArray<uint8> Materials;
    return FCrc::MemCrc32(Chunk.Material.Read(Materials), ChunkVoxels, Crc);
}

// Passing null brings back FCompression. The change affects payloads compressed after it.
void SetRecordCompressHookForTests(FRecordCompressHook Hook)
{
    GRecordCompressHook.store(Hook);
}
} // namespace ZorvTerrain
