/*
 * Inflates a zlib or gzip stream held in memory, a piece per Read call. The constructor points
 * zlib at the input, and each Read continues where the last stopped until bEnded or bFailed is
 * set, after which Read returns 0.
 */
#include "Engine/Core/InflateStream.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

struct FInflateStream::FState
{
    z_stream Stream{};
    bool bReady = false;
};

FInflateStream::FInflateStream(const void* In, int64 InSize, ECompressionFormat Format) : State(std::make_unique<FState>())
{
    // zlib counts input in a uInt, so a larger size would be cut short by the cast.
    if (InSize < 0 || static_cast<uint64>(InSize) > UINT_MAX || (InSize > 0 && In == nullptr))
    {
        bFailed = true;
        return;
    }
    State->Stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(In));
    State->Stream.avail_in = static_cast<uInt>(InSize);
    State->bReady = inflateInit2(&State->Stream, Format == ECompressionFormat::Gzip ? 15 + 16 : 15) == Z_OK;
    bFailed = !State->bReady;
}

FInflateStream::~FInflateStream()
{
    // inflateEnd() may only follow a successful inflateInit2().
    if (State->bReady)
    {
        inflateEnd(&State->Stream);
    }
}

int64 FInflateStream::Read(uint8* Out, int64 Count)
{
    int64 Produced = 0;
    z_stream& S = State->Stream;
    // After exactly the last byte, bEnded may still be false; a further Read with room then finds
    // the end.
    while (Produced < Count && !bEnded && !bFailed)
    {
        S.next_out = Out + Produced;
        S.avail_out = static_cast<uInt>(std::min<int64>(Count - Produced, UINT_MAX));
        const uInt Before = S.avail_out;
        const int Result = inflate(&S, Z_NO_FLUSH);
        Produced += Before - S.avail_out;
        if (Result == Z_STREAM_END)
        {
            bEnded = true;
        }
        else if (Result != Z_OK || (Before == S.avail_out && S.avail_in == 0))
        {
            // Corrupt data, or the input ran out before the stream ended.
            bFailed = true;
        }
    }
    return Produced;
}
