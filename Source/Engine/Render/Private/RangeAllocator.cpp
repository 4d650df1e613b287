/*
 * Hands out the lowest free range that fits and merges ranges as they return, using a map ordered
 * by offset so that neighbours in memory are neighbours in the map. FreeBytes stays the sum of the
 * map's sizes. Ranges in use are not recorded, so Release relies on the caller's numbers.
 */
#include "Engine/Render/Private/RangeAllocator.h"

FRangeAllocator::FRangeAllocator(size_t Bytes)
    : Size(Bytes)
    , FreeBytes(Bytes)
{
    if (Bytes > 0)
    {
        Free[0] = Bytes;
    }
}

bool FRangeAllocator::Allocate(size_t Bytes, size_t Alignment, size_t& OutOffset)
{
    if (Bytes == 0 || Alignment == 0 || (Alignment & (Alignment - 1)) != 0)
    {
        return false;
    }
    for (auto It = Free.begin(); It != Free.end(); ++It)
    {
        const size_t Start = It->first, End = It->first + It->second;
        // Rounds up to the alignment: a Start of 10 with Alignment 16 gives 16, and bytes 10 to 15
        // stay free.
        const size_t Aligned = (Start + Alignment - 1) & ~(Alignment - 1);
        // The first test keeps the unsigned subtraction in the second from wrapping.
        if (Aligned >= End || End - Aligned < Bytes)
        {
            continue;
        }
        Free.erase(It);
        // What is left before the aligned start and after the range stays free.
        if (Aligned > Start)
        {
            Free[Start] = Aligned - Start;
        }
        if (Aligned + Bytes < End)
        {
            Free[Aligned + Bytes] = End - (Aligned + Bytes);
        }
        FreeBytes -= Bytes;
        OutOffset = Aligned;
        return true;
    }
    return false;
}

void FRangeAllocator::Release(size_t Offset, size_t Bytes)
{
    if (Bytes == 0)
    {
        return;
    }
    FreeBytes += Bytes;
    auto It = Free.emplace(Offset, Bytes).first;
    // Joined with the free range after it, then with the one before.
    const auto Next = std::next(It);
    if (Next != Free.end() && It->first + It->second == Next->first)
    {
        It->second += Next->second;
        Free.erase(Next);
    }
    if (It != Free.begin())
    {
        const auto Previous = std::prev(It);
        // It may already include the range after it, so filling a hole between two free ranges
        // leaves a single one.
        if (Previous->first + Previous->second == It->first)
        {
            Previous->second += It->second;
            Free.erase(It);
        }
    }
}
