// The free space of a shared buffer handed out in ranges: ranges never overlap, keep their
// alignment, come back whole and join their free neighbours again.

#include "Engine/Render/Private/RangeAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct FRange
{
    size_t Offset, Bytes;
};

bool Overlap(const FRange& A, const FRange& B) { return A.Offset < B.Offset + B.Bytes && B.Offset < A.Offset + A.Bytes; }
} // namespace

TEST(RangeAllocator, HandsOutAlignedRangesThatNeverOverlapUntilFull)
{
    // Sizes that are no multiples of the alignment, as a section's vertices (72 bytes each) are not.
    FRangeAllocator Ranges(10000);
    TArray<FRange> Taken;
    const size_t Sizes[] = {72 * 3, 100, 1, 64, 72 * 40, 999, 5};
    for (int32 Round = 0; Round < 4; ++Round)
    {
        for (const size_t Bytes : Sizes)
        {
            size_t Offset = 0;
            if (!Ranges.Allocate(Bytes, 64, Offset))
            {
                continue;
            }
            EXPECT_EQ(Offset % 64, 0u);
            EXPECT_LE(Offset + Bytes, 10000u);
            const FRange New{Offset, Bytes};
            for (const FRange& Old : Taken)
            {
                EXPECT_FALSE(Overlap(New, Old)) << New.Offset << "+" << New.Bytes << " over " << Old.Offset << "+" << Old.Bytes;
            }
            Taken.push_back(New);
        }
    }
    size_t Used = 0;
    for (const FRange& R : Taken)
    {
        Used += R.Bytes;
    }
    EXPECT_EQ(Ranges.GetFreeBytes(), 10000 - Used);
    // Past what fits nothing is taken.
    size_t Offset = 0;
    EXPECT_FALSE(Ranges.Allocate(10000, 64, Offset));
    EXPECT_EQ(Ranges.GetFreeBytes(), 10000 - Used);
}

TEST(RangeAllocator, RangesGivenBackJoinTheirFreeNeighboursInAnyOrder)
{
    // Three ranges of 64 bytes at 0, 64 and 128, given back in each order: the space is one
    // free range again, which holds the whole size.
    const int32 Orders[][3] = {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}};
    for (const auto& Order : Orders)
    {
        SCOPED_TRACE(testing::Message() << Order[0] << Order[1] << Order[2]);
        FRangeAllocator Ranges(256);
        size_t Offsets[3] = {};
        for (size_t& Offset : Offsets)
        {
            ASSERT_TRUE(Ranges.Allocate(64, 64, Offset));
        }
        EXPECT_EQ(Offsets[0], 0u);
        EXPECT_EQ(Offsets[1], 64u);
        EXPECT_EQ(Offsets[2], 128u);
        for (const int32 I : Order)
        {
            Ranges.Release(Offsets[I], 64);
        }
        EXPECT_EQ(Ranges.NumFreeRanges(), 1);
        EXPECT_EQ(Ranges.GetFreeBytes(), 256u);
        size_t Whole = 1;
        EXPECT_TRUE(Ranges.Allocate(256, 64, Whole));
        EXPECT_EQ(Whole, 0u);
    }
}

TEST(RangeAllocator, AGapTooSmallForTheAlignedRangeIsPassedOver)
{
    FRangeAllocator Ranges(512);
    size_t A = 0, B = 0, C = 0;
    ASSERT_TRUE(Ranges.Allocate(10, 1, A));  // 0..10
    ASSERT_TRUE(Ranges.Allocate(100, 1, B)); // 10..110
    ASSERT_TRUE(Ranges.Allocate(10, 1, C));  // 110..120
    Ranges.Release(B, 100);
    // 100 free bytes at 10, but 64 aligned ones only from 64: 46 there, so the range goes past C.
    size_t Aligned = 0;
    ASSERT_TRUE(Ranges.Allocate(64, 64, Aligned));
    EXPECT_EQ(Aligned, 128u);
    // 46 fit at 64 once asked for; the 54 before stay free.
    size_t Small = 0;
    ASSERT_TRUE(Ranges.Allocate(40, 64, Small));
    EXPECT_EQ(Small, 64u);
    EXPECT_EQ(Ranges.GetFreeBytes(), 512u - 10 - 10 - 64 - 40);
}
