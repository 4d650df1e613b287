#include "Engine/Core/PlatformMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

TEST(PlatformMemory, FreedHeapPagesGoBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's heap keeps its own pages";
#endif
    // 64 MiB of small blocks, touched so that they are resident; then every block but one in
    // sixteen is freed. The survivors pin the heap's top, so its freed pages stay resident until
    // they are asked for: 60 MiB are freed, at least 40 of them must leave.
    constexpr size_t BlockBytes = 32 * 1024;
    constexpr size_t NumBlocks = 2048;
    std::vector<std::unique_ptr<char[]>> Blocks(NumBlocks);
    for (auto& Block : Blocks)
    {
        Block.reset(new char[BlockBytes]);
        std::memset(Block.get(), 0x5a, BlockBytes);
    }
    for (size_t I = 0; I < NumBlocks; ++I)
    {
        if (I % 16 != 15)
        {
            Blocks[I].reset();
        }
    }
    const int64 Before = FPlatformMemory::GetResidentBytes();
    ASSERT_GT(Before, int64(4) * 1024 * 1024);
    EXPECT_TRUE(FPlatformMemory::ReleaseFreedMemory());
    const int64 After = FPlatformMemory::GetResidentBytes();
    EXPECT_GE(Before - After, int64(40) * 1024 * 1024) << "before " << Before << " after " << After;
    // The survivors keep their bytes.
    for (size_t I = 15; I < NumBlocks; I += 16)
    {
        ASSERT_EQ(Blocks[I][0], 0x5a);
        ASSERT_EQ(Blocks[I][BlockBytes - 1], 0x5a);
    }
}
