#pragma once
// FZorvInflateReader: the little-endian reads of FZorvBlobReader over a zlib stream inflated as
// it is read, through a small window, so a large payload is never held whole. Reading past the
// end of the stream (or into a corrupt part) yields zeros and latches HasOverrun(). Any thread;
// one reader per thread.

#include "Engine/Core/CoreTypes.h"
#include "ZorvTerrain/Private/ZorvLittleEndianReads.h"
#include "Engine/Core/InflateStream.h"

class FZorvInflateReader : public TZorvLittleEndianReads<FZorvInflateReader>
{
public:
    FZorvInflateReader(const uint8* Stream, size_t StreamSize) : Inflate(Stream, int64(StreamSize)), Window(WindowBytes) {}


    bool HasOverrun() const { return bOverrun; }
    /// Bytes read so far.
    uint64 Tell() const { return Consumed; }

private:
    static constexpr size_t WindowBytes = 64 * 1024;

    friend class TZorvLittleEndianReads<FZorvInflateReader>;
    void ReadBytes(uint8* Out, size_t Count)
    {
        for (size_t I = 0; I < Count; ++I)
        {
            if (Pos == Filled && !Refill())
            {
                bOverrun = true;
                return;
            }
            Out[I] = Window[Pos++];
            ++Consumed;
        }
    }
    bool Refill()
    {
        if (bOverrun || Inflate.Ended() || Inflate.Failed())
        {
            return false;
        }
        Filled = size_t(Inflate.Read(Window.data(), int64(Window.size())));
        Pos = 0;
        return Filled > 0;
    }

    FInflateStream Inflate;
    TArray<uint8> Window;
    size_t Pos = 0;
    size_t Filled = 0;
    uint64 Consumed = 0;
    bool bOverrun = false;
};
