#pragma once
// FCompression: deflate compression in the zlib format (2-byte header, deflate data, Adler-32
// trailer) or the gzip format. Every function validates its input and reports failure by its
// return value; corrupt, truncated or oversized streams never crash and never write past the
// given buffer. Safe from any thread (no shared state).

#include "Engine/Core/CoreTypes.h"

enum class ECompressionFormat : uint8
{
    /// zlib stream (RFC 1950): what saves and terrain records use.
    Zlib,
    /// gzip member (RFC 1952): for uploads read by web tools.
    Gzip,
};

struct FCompression
{
    /// zlib's default compression level.
    static constexpr int32 DefaultLevel = -1;

    /// Worst-case compressed size of UncompressedSize bytes (any level, either format).
    static int64 CompressMemoryBound(int64 UncompressedSize, ECompressionFormat Format = ECompressionFormat::Zlib);

    /// Compresses In into Out, whose capacity is InOutCompressedSize bytes; on success
    /// InOutCompressedSize becomes the number of bytes written. Fails (false, Out content
    /// unspecified) when the capacity is too small; CompressMemoryBound is always enough.
    static bool CompressMemory(void* Out, int64& InOutCompressedSize, const void* In, int64 InSize,
                               ECompressionFormat Format = ECompressionFormat::Zlib, int32 Level = DefaultLevel);
    /// Compresses In into a new array (replacing Out's content). False only on an internal error.
    static bool CompressMemory(TArray<uint8>& Out, const void* In, int64 InSize,
                               ECompressionFormat Format = ECompressionFormat::Zlib, int32 Level = DefaultLevel);

    /// Inflates a complete stream into Out, which must come out exactly OutSize bytes long.
    /// Fails on corrupt or truncated data, on a stream that ends short of OutSize, and on one
    /// that would produce more than OutSize (nothing is written past Out + OutSize). Bytes
    /// after the end of the stream are ignored.
    static bool UncompressMemory(void* Out, int64 OutSize, const void* In, int64 InSize,
                                 ECompressionFormat Format = ECompressionFormat::Zlib);

    /// Inflates a complete stream of unknown size in steps, failing as soon as the output would
    /// pass MaxOutSize bytes; memory grows with the actual output, never to MaxOutSize up front.
    /// On success Out holds exactly the inflated bytes. Bytes after the stream are ignored.
    static bool UncompressBounded(TArray<uint8>& Out, const void* In, int64 InSize, int64 MaxOutSize,
                                  ECompressionFormat Format = ECompressionFormat::Zlib);
};
