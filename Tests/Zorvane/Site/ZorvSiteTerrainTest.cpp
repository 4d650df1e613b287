/*
 * Pins down how a seed becomes a site: reading typed seed text, rolling traits from the number,
 * naming them for display, and the hashes and random stream used for seeds and chunk keys. Many
 * expected results are fixed constants, so a change in the arithmetic fails here even if the code
 * still agrees with itself. Traits are a bit mask in which bit N stands for row N of the preset
 * table, which links the trait, description and preset tests. The tests share no state and can run
 * in any order.
 */
#include "Engine/Core/Crc.h"
#include "Engine/Core/HashCombine.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/SeedMix.h"
#include "Zorvane/Site/ZorvChunkKey.h"
#include "Zorvane/Site/ZorvSitePresets.h"
#include "Zorvane/Site/ZorvSiteTerrain.h"

#include <gtest/gtest.h>

#include <bit>

namespace
{
// The remainder is 0 to 99999998, so adding 1 gives 1 to 99999999 and hashed text never yields 0.
// The hash ignores case.
uint32 HashedSeed(const char* Text)
{
    return FCrc::Strihash_DEPRECATED(Text) % 99999999u + 1u;
}

TEST(ZorvSiteTerrain, ParseSeedText)
{
    // Up to nine digits are read as a number once the blanks around them are trimmed. Ten digits
    // are hashed, even though 1234567890 would still fit an int32.
    const struct
    {
        const char* Text;
        int32 Seed;
    } Cases[] = {
        {" 42 ", 42},
        {"123456789", 123456789},
        {"000000000", 0},
        {"", 0},
        {"   ", 0},
        {"1234567890", static_cast<int32>(HashedSeed("1234567890"))},
        {"12a4", static_cast<int32>(HashedSeed("12A4"))},
        {"granite", static_cast<int32>(HashedSeed("GRANITE"))},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(AZorvSiteTerrain::ParseSeedText(Case.Text), Case.Seed) << "'" << Case.Text << "'";
    }
    EXPECT_EQ(AZorvSiteTerrain::ParseSeedText("Slate Creek"), AZorvSiteTerrain::ParseSeedText("SLATE CREEK"));
}

// The upper bound is one above the largest value HashedSeed can give; 0 is never drawn.
TEST(ZorvSiteTerrain, RandomSeedsStayInRange)
{
    for (int32 I = 0; I < 50; ++I)
    {
        const int32 Seed = AZorvSiteTerrain::MakeRandomSeed();
        EXPECT_GE(Seed, 1);
        EXPECT_LE(Seed, 100000000);
    }
}

TEST(ZorvSiteTerrain, DescribeSiteGen)
{
    FZorvSiteGen Gen;
    Gen.Seed = 7;
    Gen.Version = 1;
    // The two bytes are the UTF-8 form of the middle dot. The blank after them matters: a hex
    // escape swallows every hex digit that follows, so a letter such as C directly behind it would
    // become part of the escape.
    EXPECT_EQ(AZorvSiteTerrain::DescribeSiteGen(Gen), "SEED 7  \xC2\xB7  CLASSIC GROUND");
    Gen.Version = 2;
    EXPECT_EQ(AZorvSiteTerrain::DescribeSiteGen(Gen), "SEED 7");
    // Set by hand: seed 7 itself rolls bits 1 and 3, so the text must come from the Traits field
    // and not from a new roll.
    Gen.Traits = (1 << 0) | (1 << 3);
    EXPECT_EQ(AZorvSiteTerrain::DescribeSiteGen(Gen), "SEED 7  \xC2\xB7  RICH COPPER  \xC2\xB7  LUCKY GROUND");
}

TEST(ZorvSiteTerrain, TraitsAreOneOrTwoAndFollowTheSeed)
{
    for (int32 Seed : {1, 42, 1337, 99999999, -5})
    {
        const int32 Traits = AZorvSiteTerrain::RollSiteTraits(Seed);
        // std::popcount accepts only unsigned types, hence the cast.
        const int32 Bits = std::popcount(static_cast<uint32>(Traits));
        EXPECT_TRUE(Bits == 1 || Bits == 2) << Seed;
        // 0x7F covers bits 0 to 6, one for each of the seven preset rows.
        EXPECT_EQ(Traits & ~0x7F, 0) << Seed;
        EXPECT_EQ(FZorvSiteGen::FromSeed(Seed).Traits, Traits);
    }
}

// Check values worked out by hand from the written definitions (an independent script, not this
// code): the seed mix, the seeded stream and the chunk-key CRC.
TEST(ZorvSiteSeeds, SeedMixCheckValues)
{
    const struct
    {
        uint32 A, C, Mix;
    } Cases[] = {
        {0u, 0u, 0xbd49d10du},
        {1u, 2u, 0x763e8277u},
        {42u, 2048351981u, 0x5df49c2bu},
        {1337u, 1778872337u, 0x3badd30eu},
        {0xFFFFFFFFu, 424533u, 0x239871ddu},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(SeedMix(Case.A, Case.C), Case.Mix) << Case.A << ", " << Case.C;
        // Clearing the top bit keeps the stream seed from being negative: 0xbd49d10d becomes
        // 0x3d49d10d, while 0x3badd30e stays as it is.
        EXPECT_EQ(SeedMixStreamSeed(Case.A, Case.C), static_cast<int32>(Case.Mix & 0x7FFFFFFFu));
    }
    // Not the engine's HashCombine, whose first round also subtracts b.
    EXPECT_NE(SeedMix(1u, 2u), HashCombine(1u, 2u));
}

TEST(ZorvSiteSeeds, SeededStreamCheckValues)
{
    const struct
    {
        int32 Seed;
        float Draws[3];
        uint32 StateAfter;
    } Cases[] = {
        {1, {0.257032752f, 0.31963861f, 0.0675305128f}, 0x1149af32u},
        {12345, {0.476009488f, 0.661768794f, 0.577346206f}, 0x93ccf60au},
    };
    for (const auto& Case : Cases)
    {
        FRandomStream Stream(Case.Seed);
        for (const float Draw : Case.Draws)
        {
            EXPECT_FLOAT_EQ(Stream.GetFraction(), Draw) << Case.Seed;
        }
        // The draws are compared with a small float tolerance but the state exactly, so one draw
        // too many or too few shows here.
        EXPECT_EQ(static_cast<uint32>(Stream.GetCurrentSeed()), Case.StateAfter);
    }
}

TEST(ZorvSiteSeeds, ChunkKeyCrcCheckValues)
{
    const struct
    {
        FIntVector Coord;
        uint32 Crc;
    } Cases[] = {
        {FIntVector(0, 0, 0), 0xf663abdeu},
        {FIntVector(1, -2, 3), 0xa3479d25u},
        {FIntVector(-1, -1, -1), 0x51ff99ddu},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(ZorvChunkKey::Hash(Case.Coord), Case.Crc) << Case.Coord.X << "," << Case.Coord.Y << "," << Case.Coord.Z;
    }
}

// Checks the exact bits, where the earlier trait test checks only how many are set.
TEST(ZorvSiteSeeds, TraitRollsForKnownSeeds)
{
    const struct
    {
        int32 Seed;
        int32 Traits;
    } Cases[] = {{1, 1 << 4}, {42, (1 << 2) | (1 << 6)}, {1337, 1 << 1}, {7, (1 << 1) | (1 << 3)}, {99999999, 1 << 6}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(AZorvSiteTerrain::RollSiteTraits(Case.Seed), Case.Traits) << Case.Seed;
    }
    EXPECT_EQ(AZorvSiteTerrain::DescribeSiteTraits((1 << 2) | (1 << 6)), "HARD SHIELD  \xC2\xB7  BUCKLED BEDS");
}

TEST(ZorvSitePresets, TableLookups)
{
    ASSERT_EQ(ZorvSitePresets::Count(), 7);
    // The order is part of the contract: moving a row would give existing trait bits another
    // meaning.
    const char* Keys[] = {"RichCopper", "WetKarst", "HardShield", "Lucky", "BrokenGround", "ThickCoal", "Buckled"};
    for (int32 Index = 0; Index < 7; ++Index)
    {
        EXPECT_EQ(ZorvSitePresets::At(Index).Key, Keys[Index]);
        EXPECT_EQ(ZorvSitePresets::At(Index).Weight, 1.0f);
    }
    EXPECT_EQ(ZorvSitePresets::IndexOf("lUcKy"), 3);
    EXPECT_EQ(ZorvSitePresets::IndexOf("Marsh"), -1);
    // Bit 2 is HardShield, while Lucky is row 3 and so needs bit 3.
    EXPECT_FALSE(ZorvSitePresets::HasTrait(1 << 2, "Lucky"));
    EXPECT_TRUE(ZorvSitePresets::HasTrait(1 << 3, "LUCKY"));
    EXPECT_FLOAT_EQ(ZorvSitePresets::FindsFactorOf(1 << 3), 1.6f);
    // With no traits the factor is 1, which leaves a product unchanged.
    EXPECT_FLOAT_EQ(ZorvSitePresets::FindsFactorOf(0), 1.0f);
    // Out of range: an empty row of no effect, never another row.
    for (const int32 Index : {-1, 7, 1000})
    {
        EXPECT_TRUE(ZorvSitePresets::At(Index).Key.empty()) << Index;
        EXPECT_EQ(ZorvSitePresets::At(Index).Weight, 0.f) << Index;
        EXPECT_EQ(ZorvSitePresets::At(Index).FindsFactor, 1.f) << Index;
    }
}
} // namespace
