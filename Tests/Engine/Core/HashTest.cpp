/*
 * Pins the checksum and hash functions to fixed numbers, so that a change to an algorithm shows as
 * a mismatch. Most tests walk a local table of inputs and expected values and print the input that
 * failed. Two tests check relations instead: a checksum taken in parts must equal the one over the
 * whole text, and a string's checksum must equal the one over its widened bytes.
 */
#include "Engine/Core/Crc.h"
#include "Engine/Core/HashCombine.h"

#include <gtest/gtest.h>

#include <cstring>

// Expected values below were computed independently (zlib's crc32 and a separate script).

TEST(CrcTest, MemCrc32KnownVectors)
{
    struct FCase
    {
        const char* Text;
        uint32 Crc;
    };
    const FCase Cases[] = {{"123456789", 0xCBF43926u},
                           {"", 0x00000000u},
                           {"a", 0xE8B7BE43u},
                           {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FCrc::MemCrc32(C.Text, static_cast<int64>(std::strlen(C.Text))), C.Crc) << C.Text;
    }
}

TEST(CrcTest, MemCrc32ContinuesAcrossParts)
{
    const char* Text = "The quick brown fox jumps over the lazy dog";
    const uint32 Head = FCrc::MemCrc32(Text, 10);
    // Head goes back in as the starting value, so the first 10 bytes and the other 33 must give
    // the checksum the known vectors list for all 43.
    EXPECT_EQ(FCrc::MemCrc32(Text + 10, static_cast<int64>(std::strlen(Text)) - 10, Head), 0x414FA339u);
}

TEST(CrcTest, Bzip2Variant)
{
    EXPECT_EQ(FCrc::MemCrc32Bzip2("123456789", 9), 0xFC891918u);
    const int32 Coord[3] = {1, 2, 3};
    // Hashes the 12 bytes of the array as they lie in memory, so the expected value depends on the
    // byte order of int32.
    EXPECT_EQ(FCrc::MemCrc32Bzip2(Coord, sizeof(Coord)), 0x26A14322u);
}

TEST(CrcTest, StrCrc32FeedsFourBytesPerCharacter)
{
    struct FCase
    {
        const char* Text;
        uint32 Crc;
    };
    const FCase Cases[] = {{"None", 0x71180DC5u},
                           {"Grotto", 0x6AB1025Fu},
                           {"", 0x00000000u},
                           {"\xC3\x84\xE2\x82\xAC", 0xA43E76F9u}, // two BMP characters
                           {"\xF0\x9F\x98\x80", 0x64D1CCDDu}};    // one surrogate pair
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FCrc::StrCrc32(C.Text), C.Crc) << C.Text;
    }
    // Each character widened to four bytes, lowest byte first and without a terminator: 4
    // characters make 16 bytes.
    const uint8 Bytes[] = {'N', 0, 0, 0, 'o', 0, 0, 0, 'n', 0, 0, 0, 'e', 0, 0, 0};
    EXPECT_EQ(FCrc::StrCrc32("None"), FCrc::MemCrc32(Bytes, sizeof(Bytes)));
}

TEST(CrcTest, StrihashIgnoresAsciiCase)
{
    struct FCase
    {
        const char* Text;
        uint32 Hash;
    };
    const FCase Cases[] = {{"", 0x00000000u},         {"a", 0x5DBAD7F4u},       {"A", 0x5DBAD7F4u},
                           {"Digger", 0x56D0F4A7u},   {"dIGGER", 0x56D0F4A7u}, {"Player 1", 0xB7C795EAu},
                           {"\xC3\x84", 0x230D95FAu}};
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FCrc::Strihash_DEPRECATED(C.Text), C.Hash) << C.Text;
    }
}

TEST(CrcTest, Utf16DecodingOfBadBytes)
{
    EXPECT_EQ(FCrc::ToUtf16Units("A\xC3\x84"), (TArray<uint16>{0x41, 0xC4}));
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(FCrc::ToUtf16Units("\xF0\x9F\x98\x80"), (TArray<uint16>{0xD83D, 0xDE00}));
    // A truncated sequence, a stray continuation byte and an overlong form each become U+FFFD.
    EXPECT_EQ(FCrc::ToUtf16Units("\xE2\x82"), (TArray<uint16>{0xFFFD, 0xFFFD}));
    // Decoding goes on at the byte after the bad one, so the Z survives.
    EXPECT_EQ(FCrc::ToUtf16Units("\x80Z"), (TArray<uint16>{0xFFFD, 'Z'}));
    EXPECT_EQ(FCrc::ToUtf16Units("\xC0\xAF"), (TArray<uint16>{0xFFFD, 0xFFFD}));
}

TEST(HashCombineTest, KnownVectors)
{
    struct FCase
    {
        uint32 A, C, Result;
    };
    const FCase Cases[] = {{0u, 0u, 0x0A94D6D4u},
                           {1u, 2u, 0x8DE5D176u},
                           {12345u, 0x5F0D2A17u, 0x291B23ECu},
                           {0xFFFFFFFFu, 0xFFFFFFFFu, 0xE64B7E99u},
                           {0x80000000u, 7u, 0xB49D7DAFu}};
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(HashCombine(C.A, C.C), C.Result) << C.A << ", " << C.C;
    }
    // Compiles only while HashCombine can be evaluated at compile time.
    static_assert(HashCombine(1u, 2u) == 0x8DE5D176u);
}
