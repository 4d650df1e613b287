#pragma once
// The terrain save blob: the byte form of a voxel world's modified chunks, stored inside the
// site save and sent to joining clients.
//
// Version 2 (written and read): a 16-byte header ("ZOVK", int32 version 2, int32 seed, int32
// record count) and one record per modified chunk, sorted by chunk Z, then Y, then X. A record is
// a 24-byte header (int32 X, Y, Z, int32 raw size, uint32 CRC-32 of the raw payload, int32
// compressed size) followed by the zlib stream of its payload: the run-length forms of the
// chunk's densities and then its materials. Version 1 (read only) compressed everything in one
// stream. All integers are little-endian.
//
// Everything here treats its input as untrusted: a blob is decoded and validated completely
// before anything of it is used, and no size a blob claims is allocated without a bound.

#include "Engine/Core/CoreTypes.h"

#include <climits>

class FZorvBlobReader;
struct FZorvVoxelChunk;

namespace ZorvTerrain
{
inline constexpr int32 BlobHeaderBytes = 16;
inline constexpr int32 BlobRecordHeaderBytes = 24;
/// Largest raw payload a version-2 record may declare.
inline constexpr int32 BlobMaxRecordRawBytes = 262144;
/// Largest raw payload a version-1 blob may declare.
inline constexpr uint32 BlobMaxLegacyRawBytes = 536870912u;
/// Entries of one run-length form: the voxels of a chunk.
inline constexpr int32 BlobRunLengthEntries = 32768;

/// Reads one run-length form (uint32 run count, then runs of uint16 length and one byte) into
/// Out, sized to ExpectedLength. False when the reader runs past its end or the runs do not add
/// up to exactly ExpectedLength. Runs of length 0 are accepted.
bool ReadRuns(FZorvBlobReader& Reader, TArray<int8>& Out, int32 ExpectedLength = BlobRunLengthEntries);
bool ReadRuns(FZorvBlobReader& Reader, TArray<uint8>& Out, int32 ExpectedLength = BlobRunLengthEntries);

/// Builds one complete version-2 record of a chunk into OutRecord. Returns false, with
/// OutRecord empty, when the payload could not be compressed: such a chunk has no record.
/// Any thread; reads only the chunk.
bool EncodeChunkRecord(const FZorvVoxelChunk& Chunk, TArray<uint8>& OutRecord);

/// The version-2 validation and decoding step of a load. ExpectedSeed INT32_MIN accepts any
/// seed. On success OutChunks holds one new chunk per record in blob order (bModified true,
/// EditCount 1) and OutRecords, when given, a copy of each record's bytes. A blob declaring more
/// than MaxRecords records is refused before anything is decoded. On failure logs the reason and
/// leaves both outputs empty.
bool DecodeBlobRecords(const TArray<uint8>& Blob, int32 ExpectedSeed, TArray<TUniquePtr<FZorvVoxelChunk>>& OutChunks,
                       TArray<TArray<uint8>>* OutRecords = nullptr, int32 MaxRecords = INT32_MAX);

/// The most raw bytes a version-1 blob can hold for a site of MaxRecords chunks (its seed and
/// count, then per chunk a coordinate and two run-length forms of at most one run per voxel),
/// and never more than BlobMaxLegacyRawBytes.
uint32 MaxLegacyRawBytesFor(int32 MaxRecords);

/// The version-1 checks (header, declared raw size at most MaxRawBytes, inflation to exactly
/// that size, CRC) without keeping the payload: it is inflated through a
/// small window, so a stream that inflates to hundreds of megabytes costs no memory. Logs
/// nothing itself.
bool CheckLegacyBlob(const TArray<uint8>& Blob, uint32 MaxRawBytes = BlobMaxLegacyRawBytes);

/// The version-1 validation and decoding step of a load, record by record: CheckLegacyBlob with
/// MaxLegacyRawBytesFor(MaxRecords), then a second pass that decodes each chunk as its bytes are
/// inflated. ExpectedSeed INT32_MIN accepts any seed. On success OutChunks holds one new chunk
/// per record (bModified true, EditCount 1); on failure the reason is logged and OutChunks is
/// empty. The memory a blob costs is that of the chunks it really holds, never its declared size.
bool DecodeLegacyBlob(const TArray<uint8>& Blob, int32 ExpectedSeed, TArray<TUniquePtr<FZorvVoxelChunk>>& OutChunks,
                      int32 MaxRecords = INT32_MAX);

/// The record count of a blob and its seed, without a world and without installing anything;
/// -1 when the bytes are no readable terrain blob (OutSeed then untouched). Version-2 records
/// are not looked at. Any thread.
int32 PeekBlobHeader(const TArray<uint8>& Blob, int32* OutSeed = nullptr);

/// The CRC-32 of a chunk as the world hash sums it: over its coordinate (three little-endian
/// int32), then its 32768 densities, then its 32768 materials.
uint32 HashChunk(const FZorvVoxelChunk& Chunk);

/// Tests only: replaces the zlib compression of record payloads (null restores it). The hook
/// writes the stream into Out and returns false to simulate a compressor failure.
using FRecordCompressHook = bool (*)(const uint8* Raw, int32 RawSize, TArray<uint8>& Out);
void SetRecordCompressHookForTests(FRecordCompressHook Hook);
} // namespace ZorvTerrain
