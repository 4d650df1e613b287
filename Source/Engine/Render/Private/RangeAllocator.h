#pragma once
// The free space of one long-lived buffer, handed out in ranges: many meshes' vertices or
// indices are placed in one GL buffer made once, instead of a buffer of their own each (a
// software rasteriser allocates and clears every new buffer's memory as it is made, which a
// new view's first frame, with hundreds of meshes, would otherwise pay for). Ranges are taken
// first fit and given back whole; neighbouring free ranges join again. Any thread, one at a
// time.

#include "Engine/Core/CoreTypes.h"

#include <map>

class FRangeAllocator
{
public:
    /// Bytes free from offset 0, nothing handed out.
    explicit FRangeAllocator(size_t Bytes = 0);

    /// A range of Bytes (more than 0) whose offset is a multiple of Alignment (a power of two)
    /// in OutOffset; false, and nothing taken, when no free range holds it.
    bool Allocate(size_t Bytes, size_t Alignment, size_t& OutOffset);
    /// Gives back a range Allocate handed out (its offset and size, exactly).
    void Release(size_t Offset, size_t Bytes);

    size_t GetSize() const { return Size; }
    size_t GetFreeBytes() const { return FreeBytes; }
    /// How many separate free ranges there are (one when nothing is handed out).
    int32 NumFreeRanges() const { return int32(Free.size()); }

private:
    size_t Size = 0;
    size_t FreeBytes = 0;
    /// Free ranges by offset: offset to size.
    std::map<size_t, size_t> Free;
};
