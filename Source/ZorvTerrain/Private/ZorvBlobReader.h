#pragma once
// A bounds-checked little-endian reader over untrusted bytes (save files, network snapshots).

#include "Engine/Core/CoreTypes.h"
#include "ZorvTerrain/Private/ZorvLittleEndianReads.h"

/// Reads little-endian integers from a byte range it does not own. Reading past the end yields
/// zeros and latches HasOverrun(); callers check it once after a group of reads, so a damaged
/// input can never make them read outside the range. Any thread; one reader per thread.
class FZorvBlobReader : public TZorvLittleEndianReads<FZorvBlobReader>
{
public:
    FZorvBlobReader(const uint8* InData, size_t InSize) : Data(InData), Size(InSize) {}


    /// The next Count bytes, consumed; null (and the overrun latched) when fewer remain.
    const uint8* ReadSpan(size_t Count)
    {
        if (Count > Size - Pos)
        {
            bOverrun = true;
            Pos = Size;
            return nullptr;
        }
        const uint8* Span = Data + Pos;
        Pos += Count;
        return Span;
    }

    /// True once any read wanted more bytes than remained.
    bool HasOverrun() const { return bOverrun; }
    size_t Tell() const { return Pos; }
    size_t Remaining() const { return Size - Pos; }

private:
    friend class TZorvLittleEndianReads<FZorvBlobReader>;
    void ReadBytes(uint8* Out, size_t Count)
    {
        if (Count > Size - Pos)
        {
            bOverrun = true;
            Pos = Size;
            return;
        }
        for (size_t I = 0; I < Count; ++I)
        {
            Out[I] = Data[Pos + I];
        }
        Pos += Count;
    }

    const uint8* Data;
    size_t Size;
    size_t Pos = 0;
    bool bOverrun = false;
};
