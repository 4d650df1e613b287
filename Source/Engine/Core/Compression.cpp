/*
 * Compresses and inflates whole memory buffers with zlib, in either its own format or gzip.
 * Compression into an array reserves the worst-case size, runs the fixed-buffer version and trims
 * the result. Inflating comes in two forms, one for a known exact size and one that grows its
 * output up to a bound. Both leave room for one byte too many, since zlib may fill the output
 * before it has reported the end of the stream, and only a further byte proves that the stream is
 * too long.
 */
#include "Engine/Core/Compression.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

namespace
{
// 15 selects the largest window, 32 KB; adding 16 tells zlib to use the gzip wrapper instead of
// its own.
int WindowBits(ECompressionFormat Format) { return Format == ECompressionFormat::Gzip ? 15 + 16 : 15; }

// zlib counts in uInt; larger single buffers are refused rather than silently truncated.
bool FitsZlib(int64 Size) { return Size >= 0 && static_cast<uint64>(Size) <= UINT_MAX; }

// Owns an inflate stream so every exit path releases it.
struct FInflater
{
    // Zeroing the stream leaves the allocator hooks null, which makes zlib use its defaults, and
    // starts avail_out at 0. The input is only pointed to, so it must outlive this object.
    z_stream Stream{};
    bool bReady = false;

    FInflater(const void* In, int64 InSize, ECompressionFormat Format)
    {
        Stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(In));
        Stream.avail_in = static_cast<uInt>(InSize);
        bReady = inflateInit2(&Stream, WindowBits(Format)) == Z_OK;
    }
    ~FInflater()
    {
        if (bReady)
        {
            inflateEnd(&Stream);
        }
    }
    // A copy would end the same zlib stream a second time.
    FInflater(const FInflater&) = delete;
    FInflater& operator=(const FInflater&) = delete;
};
} // namespace

int64 FCompression::CompressMemoryBound(int64 UncompressedSize, ECompressionFormat Format)
{
    if (UncompressedSize < 0)
    {
        return 0;
    }
    // compressBound covers the zlib wrapper; gzip's header and trailer are 12 bytes longer.
    const int64 Bound = static_cast<int64>(compressBound(static_cast<uLong>(UncompressedSize)));
    return Format == ECompressionFormat::Gzip ? Bound + 12 : Bound;
}

bool FCompression::CompressMemory(void* Out, int64& InOutCompressedSize, const void* In, int64 InSize,
                                  ECompressionFormat Format, int32 Level)
{
    // Out must not be null even for empty input, because the header and trailer are still written.
    if (!FitsZlib(InSize) || !FitsZlib(InOutCompressedSize) || (InSize > 0 && In == nullptr) || Out == nullptr)
    {
        return false;
    }
    z_stream Stream{};
    if (deflateInit2(&Stream, Level, Z_DEFLATED, WindowBits(Format), 8, Z_DEFAULT_STRATEGY) != Z_OK)
    {
        return false;
    }
    Stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(In));
    Stream.avail_in = static_cast<uInt>(InSize);
    Stream.next_out = static_cast<Bytef*>(Out);
    Stream.avail_out = static_cast<uInt>(InOutCompressedSize);
    // All the input and output space is given at once, so one call with Z_FINISH has to reach the
    // end of the stream; any other result means failure, such as too little capacity. The caller's
    // size is then left unchanged.
    const int Result = deflate(&Stream, Z_FINISH);
    const int64 Written = static_cast<int64>(Stream.total_out);
    deflateEnd(&Stream);
    if (Result != Z_STREAM_END)
    {
        return false;
    }
    InOutCompressedSize = Written;
    return true;
}

bool FCompression::CompressMemory(TArray<uint8>& Out, const void* In, int64 InSize, ECompressionFormat Format,
                                  int32 Level)
{
    if (!FitsZlib(InSize))
    {
        return false;
    }
    // In must not point into Out, as resizing may move or overwrite that memory.
    Out.resize(static_cast<size_t>(CompressMemoryBound(InSize, Format)));
    int64 Size = static_cast<int64>(Out.size());
    if (!CompressMemory(Out.data(), Size, In, InSize, Format, Level))
    {
        Out.clear();
        return false;
    }
    Out.resize(static_cast<size_t>(Size));
    return true;
}

bool FCompression::UncompressMemory(void* Out, int64 OutSize, const void* In, int64 InSize, ECompressionFormat Format)
{
    if (!FitsZlib(InSize) || !FitsZlib(OutSize) || (InSize > 0 && In == nullptr) || (OutSize > 0 && Out == nullptr))
    {
        return false;
    }
    FInflater Inflater(In, InSize, Format);
    if (!Inflater.bReady)
    {
        return false;
    }
    z_stream& S = Inflater.Stream;
    // Once Out is full, one spare byte shows whether the stream wants to write more.
    uint8 Spare = 0;
    bool bUsingSpare = false;
    uint8 Empty = 0;
    S.next_out = OutSize > 0 ? static_cast<Bytef*>(Out) : &Empty;
    S.avail_out = static_cast<uInt>(OutSize);
    for (;;)
    {
        // With OutSize 100, a stream of 100 bytes may fill Out before its trailer is read; the
        // next pass then ends with the spare byte unused and succeeds. A stream of 101 bytes uses
        // the spare byte and fails.
        if (S.avail_out == 0)
        {
            if (bUsingSpare)
            {
                return false;
            }
            S.next_out = &Spare;
            S.avail_out = 1;
            bUsingSpare = true;
        }
        const int Result = inflate(&S, Z_NO_FLUSH);
        if (Result == Z_STREAM_END)
        {
            // The total also catches a stream that ends early, with part of Out still unwritten.
            return (!bUsingSpare || S.avail_out == 1) && static_cast<int64>(S.total_out) == OutSize;
        }
        // Z_BUF_ERROR means no progress was possible. With the output full, more room solves that;
        // with room left, the input has run out and the stream is truncated.
        if (Result == Z_OK || (Result == Z_BUF_ERROR && S.avail_out == 0))
        {
            continue;
        }
        // Data, dictionary or memory errors, or input used up before the end of the stream.
        return false;
    }
}

bool FCompression::UncompressBounded(TArray<uint8>& Out, const void* In, int64 InSize, int64 MaxOutSize,
                                     ECompressionFormat Format)
{
    Out.clear();
    if (!FitsZlib(InSize) || MaxOutSize < 0 || (InSize > 0 && In == nullptr))
    {
        return false;
    }
    FInflater Inflater(In, InSize, Format);
    if (!Inflater.bReady)
    {
        return false;
    }
    z_stream& S = Inflater.Stream;
    // The buffer may hold one byte past the bound: producing it proves the stream too long.
    const uint64 Limit = static_cast<uint64>(MaxOutSize) + 1;
    uint64 Produced = 0;
    // The steps double from 64 KB up to 16 MB, so the buffer grows to 64, 192, then 448 KB. The
    // limit caps it: with MaxOutSize 100 the first buffer is 101 bytes.
    size_t Step = 64 * 1024;
    for (;;)
    {
        if (S.avail_out == 0)
        {
            if (Produced >= Limit)
            {
                Out.clear();
                return false;
            }
            const uint64 NewSize = std::min<uint64>(Produced + Step, Limit);
            Out.resize(static_cast<size_t>(NewSize));
            // Set again after each resize, since the array may have moved.
            S.next_out = Out.data() + Produced;
            S.avail_out = static_cast<uInt>(std::min<uint64>(NewSize - Produced, UINT_MAX));
            Step = std::min<size_t>(Step * 2, 16u * 1024 * 1024);
        }
        const uInt Before = S.avail_out;
        const int Result = inflate(&S, Z_NO_FLUSH);
        // Counted here in 64 bits because zlib's own total is an unsigned long, which has only 32
        // bits on some platforms.
        Produced += Before - S.avail_out;
        if (Result == Z_STREAM_END)
        {
            // The stream can end exactly on the extra byte, which is still one more than allowed.
            if (Produced > static_cast<uint64>(MaxOutSize))
            {
                Out.clear();
                return false;
            }
            Out.resize(static_cast<size_t>(Produced));
            return true;
        }
        if (Result == Z_OK || (Result == Z_BUF_ERROR && S.avail_out == 0))
        {
            continue;
        }
        Out.clear();
        return false;
    }
}
