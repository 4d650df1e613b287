/*
 * Tests zlib and gzip compression through both ways of unpacking: into a buffer whose exact size
 * is known, and into an array that grows up to a bound. Payloads are generated the same way on
 * each run. Besides round trips, the tests feed in wrong sizes, cut and altered streams and output
 * beyond the bound, all of which must fail.
 */
#include "Engine/Core/Compression.h"

#include "Engine/Core/Crc.h"

#include <gtest/gtest.h>

namespace
{
TArray<uint8> MakePayload(size_t Size)
{
    TArray<uint8> Data(Size);
    uint32 V = 1;
    for (size_t i = 0; i < Size; ++i)
    {
        // The generator advances for each byte, used or not, so the content depends only on the
        // size. Of every 300 bytes the first 100 are one repeated value and the other 200 are
        // noise: bytes 300 to 399 are all 1.
        V = V * 1103515245u + 12345u;
        // Runs and noise, like chunk payloads.
        Data[i] = (i / 100) % 3 == 0 ? uint8(i / 300) : uint8(V >> 24);
    }
    return Data;
}

TArray<uint8> Compress(const TArray<uint8>& Raw, ECompressionFormat Format = ECompressionFormat::Zlib)
{
    TArray<uint8> Out;
    EXPECT_TRUE(FCompression::CompressMemory(Out, Raw.data(), static_cast<int64>(Raw.size()), Format));
    return Out;
}
} // namespace

TEST(CompressionTest, ZlibStreamHasHeaderAndAdlerTrailer)
{
    const char Text[] = "hello hello hello hello";
    TArray<uint8> Out;
    // One less than sizeof leaves out the terminating zero, so 23 characters are packed.
    ASSERT_TRUE(FCompression::CompressMemory(Out, Text, sizeof(Text) - 1));
    // Two header bytes and four checksum bytes are the least a stream can have, and the reads
    // below rely on them.
    ASSERT_GE(Out.size(), 6u);
    EXPECT_EQ(Out[0], 0x78); // deflate, 32 KiB window
    EXPECT_EQ(Out[1], 0x9C); // default level
    // The header check bits make the pair a multiple of 31: 0x789C is 30876, or 31 times 996.
    EXPECT_EQ((Out[0] * 256 + Out[1]) % 31, 0);
    // Adler-32 of the raw bytes, big-endian at the end.
    uint32 A = 1, B = 0;
    for (size_t i = 0; i + 1 < sizeof(Text); ++i)
    {
        A = (A + uint8(Text[i])) % 65521;
        B = (B + A) % 65521;
    }
    const uint32 Adler = (B << 16) | A;
    const size_t N = Out.size();
    EXPECT_EQ((uint32(Out[N - 4]) << 24) | (uint32(Out[N - 3]) << 16) | (uint32(Out[N - 2]) << 8) | Out[N - 1], Adler);
}

TEST(CompressionTest, RoundTripsInBothFormats)
{
    for (ECompressionFormat Format : {ECompressionFormat::Zlib, ECompressionFormat::Gzip})
    {
        // Covers empty input, a single byte and sizes larger than the 32 KiB window.
        for (size_t Size : {size_t(0), size_t(1), size_t(65536), size_t(300000)})
        {
            const TArray<uint8> Raw = MakePayload(Size);
            const TArray<uint8> Packed = Compress(Raw, Format);
            // The bound must hold for input that hardly shrinks or even grows, such as the empty
            // and one-byte payloads.
            ASSERT_LE(static_cast<int64>(Packed.size()), FCompression::CompressMemoryBound(int64(Size), Format));
            TArray<uint8> Back(Size);
            EXPECT_TRUE(FCompression::UncompressMemory(Back.data(), int64(Size), Packed.data(), int64(Packed.size()), Format));
            EXPECT_EQ(Back, Raw);
            TArray<uint8> Streamed;
            EXPECT_TRUE(FCompression::UncompressBounded(Streamed, Packed.data(), int64(Packed.size()), int64(Size), Format));
            EXPECT_EQ(Streamed, Raw);
        }
    }
}

TEST(CompressionTest, FixedBufferCompressionFailsWhenTooSmall)
{
    const TArray<uint8> Raw = MakePayload(5000);
    TArray<uint8> Out(10);
    int64 Size = static_cast<int64>(Out.size());
    EXPECT_FALSE(FCompression::CompressMemory(Out.data(), Size, Raw.data(), int64(Raw.size())));
}

TEST(CompressionTest, ExactSizeIsEnforced)
{
    const TArray<uint8> Raw = MakePayload(4096);
    const TArray<uint8> Packed = Compress(Raw);
    // One byte short: the stream wants to write more than the buffer; the guard byte past the
    // buffer stays untouched.
    TArray<uint8> Small(Raw.size());
    // The last byte lies just outside the size passed below and acts as the guard.
    Small.back() = 0xAB;
    EXPECT_FALSE(FCompression::UncompressMemory(Small.data(), int64(Raw.size()) - 1, Packed.data(), int64(Packed.size())));
    EXPECT_EQ(Small.back(), 0xAB);
    // One byte too many expected: the stream ends short.
    TArray<uint8> Big(Raw.size() + 1);
    EXPECT_FALSE(FCompression::UncompressMemory(Big.data(), int64(Big.size()), Packed.data(), int64(Packed.size())));
}

TEST(CompressionTest, GarbageAndTruncatedStreamsAreRejected)
{
    const TArray<uint8> Raw = MakePayload(20000);
    const TArray<uint8> Packed = Compress(Raw);
    TArray<uint8> Out(Raw.size());
    TArray<uint8> Streamed;

    const TArray<uint8> Garbage = MakePayload(777);
    EXPECT_FALSE(FCompression::UncompressMemory(Out.data(), int64(Out.size()), Garbage.data(), int64(Garbage.size())));
    EXPECT_FALSE(FCompression::UncompressBounded(Streamed, Garbage.data(), int64(Garbage.size()), 1 << 20));

    // The cuts run from no input, through a partial and a bare header, to a stream that lacks only
    // the last checksum byte.
    for (size_t Cut : {size_t(0), size_t(1), size_t(2), Packed.size() / 2, Packed.size() - 1})
    {
        EXPECT_FALSE(FCompression::UncompressMemory(Out.data(), int64(Out.size()), Packed.data(), int64(Cut))) << Cut;
        EXPECT_FALSE(FCompression::UncompressBounded(Streamed, Packed.data(), int64(Cut), 1 << 20)) << Cut;
        // A failed bounded call leaves no partial output behind.
        EXPECT_TRUE(Streamed.empty());
    }

    TArray<uint8> Flipped = Packed;
    // The second-last byte belongs to the checksum, so the data still inflates in full and only
    // the final comparison can refuse it.
    Flipped[Flipped.size() - 2] ^= 0x01; // Adler-32 mismatch
    EXPECT_FALSE(FCompression::UncompressMemory(Out.data(), int64(Out.size()), Flipped.data(), int64(Flipped.size())));
    EXPECT_FALSE(FCompression::UncompressBounded(Streamed, Flipped.data(), int64(Flipped.size()), 1 << 20));
}

TEST(CompressionTest, BoundedInflateStopsAtTheBound)
{
    // Highly compressible: a few hundred bytes that claim megabytes.
    const TArray<uint8> Raw(8 << 20, uint8(7));
    const TArray<uint8> Packed = Compress(Raw);
    TArray<uint8> Out;
    // One byte below the real size of 8 MiB is already too little; the exact size, further down,
    // is accepted.
    EXPECT_FALSE(FCompression::UncompressBounded(Out, Packed.data(), int64(Packed.size()), int64(Raw.size()) - 1));
    EXPECT_TRUE(Out.empty());
    EXPECT_FALSE(FCompression::UncompressBounded(Out, Packed.data(), int64(Packed.size()), 1000));
    ASSERT_TRUE(FCompression::UncompressBounded(Out, Packed.data(), int64(Packed.size()), int64(Raw.size())));
    // Compares checksums of the two 8 MiB buffers in place of their contents.
    EXPECT_EQ(FCrc::MemCrc32(Out.data(), int64(Out.size())), FCrc::MemCrc32(Raw.data(), int64(Raw.size())));
}
