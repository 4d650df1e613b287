/*
 * Pins down how typed text becomes a terrain seed, the range of random seeds, the line that
 * describes a site, and the traits a seed brings. Seeds and traits must be repeatable, so that the
 * same text or number gives the same site settings.
 */
#include "Engine/Core/Crc.h"
#include "Zorvane/World/ZorvSiteTerrain.h"

#include <gtest/gtest.h>

#include <bit>

namespace
{
uint32 HashedSeed(const char* Text)
{
    // The remainder runs from 0 to 99999998, so adding 1 gives 1 to 99999999: hashed text never
    // yields 0, the result for blank text.
    return FCrc::Strihash_DEPRECATED(Text) % 99999999u + 1u;
}

TEST(ZorvSiteTerrain, ParseSeedText)
{
    // Nine digits are read as a number; ten are hashed, although 1234567890 would still fit an
    // int32.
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
    // The space after \xB7 ends the hex escape; a C right behind it would be taken as another hex
    // digit.
    EXPECT_EQ(AZorvSiteTerrain::DescribeSiteGen(Gen), "SEED 7  \xC2\xB7  CLASSIC GROUND");
    Gen.Version = 2;
    EXPECT_EQ(AZorvSiteTerrain::DescribeSiteGen(Gen), "SEED 7");
    Gen.Traits = (1 << 0) | (1 << 3);
    EXPECT_EQ(AZorvSiteTerrain::DescribeSiteGen(Gen), "SEED 7  \xC2\xB7  RICH COPPER  \xC2\xB7  LUCKY GROUND");
}

TEST(ZorvSiteTerrain, TraitsAreOneOrTwoAndFollowTheSeed)
{
    for (int32 Seed : {1, 42, 1337, 99999999, -5})
    {
        const int32 Traits = AZorvSiteTerrain::RollSiteTraits(Seed);
        const int32 Bits = std::popcount(static_cast<uint32>(Traits));
        EXPECT_TRUE(Bits == 1 || Bits == 2) << Seed;
        EXPECT_EQ(Traits & ~0x7F, 0) << Seed;
        EXPECT_EQ(FZorvSiteGen::FromSeed(Seed).Traits, Traits);
    }
}
} // namespace
