/*
 * Turns typed text or the clock into a site seed, rolls trait bits from a seed, and words both for
 * display. The trait table links rolling and describing: both read bit positions as its row
 * indexes.
 */
#include "Zorvane/World/ZorvSiteTerrain.h"

#include "Engine/Core/Crc.h"
#include "Engine/Core/DateTime.h"
#include "Engine/Core/HashCombine.h"
#include "Engine/Core/PlatformTime.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/StringUtil.h"

namespace
{
struct FTraitRow
{
    const char* Label;
    float Weight;
};

// The site presets in their fixed order: a row's bit in a traits mask is 1 << its index, so the
// order is part of every saved site and must never change.
constexpr FTraitRow TraitRows[] = {
    {"RICH COPPER", 1.0f},  {"WET KARST", 1.0f},  {"HARD SHIELD", 1.0f},  {"LUCKY GROUND", 1.0f},
    {"BROKEN GROUND", 1.0f}, {"THICK COAL", 1.0f}, {"BUCKLED BEDS", 1.0f},
};
constexpr int32 NumTraitRows = static_cast<int32>(sizeof(TraitRows) / sizeof(TraitRows[0]));

constexpr const char* TraitSeparator = "  \xC2\xB7  ";
} // namespace

int32 AZorvSiteTerrain::ParseSeedText(FStringView Text)
{
    const FStringView Trimmed = Str::Trim(Text);
    if (Trimmed.empty())
    {
        return 0;
    }
    // Nine digits reach at most 999999999, which fits an int32. Longer digit strings are hashed
    // like any other text, so the sum below cannot overflow.
    bool bAllDigits = Trimmed.size() <= 9;
    for (const char C : Trimmed)
    {
        bAllDigits = bAllDigits && C >= '0' && C <= '9';
    }
    if (bAllDigits)
    {
        int32 Value = 0;
        for (const char C : Trimmed)
        {
            Value = Value * 10 + (C - '0');
        }
        return Value;
    }
    const uint32 Hash = FCrc::Strihash_DEPRECATED(Str::ToUpper(Trimmed));
    // The added 1 keeps hashed text from giving 0, the result for blank text.
    return static_cast<int32>(Hash % 99999999u) + 1;
}

int32 AZorvSiteTerrain::MakeRandomSeed()
{
    const uint32 Counter = static_cast<uint32>(FPlatformTime::Cycles64());
    const uint32 Clock = static_cast<uint32>(static_cast<uint64>(FDateTime::Now().GetTicks()));
    // The mask clears the top bit, so the cast to a signed seed is never negative.
    FRandomStream Stream(static_cast<int32>((Counter ^ Clock) & 0x7FFFFFFFu));
    Stream.GetFraction();
    const float Second = Stream.GetFraction() * 100000000.0f;
    return static_cast<int32>(Second) + 1;
}

int32 AZorvSiteTerrain::RollSiteTraits(int32 Seed)
{
    // The order of draws is part of the result: first the number of picks, then one fraction per
    // pick. Changing the constant, the order or the weights gives existing seeds other traits.
    FRandomStream Stream(static_cast<int32>(HashCombine(static_cast<uint32>(Seed), 2048351981u) & 0x7FFFFFFFu));
    const int32 Picks = Stream.GetFraction() >= 0.6f ? 2 : 1;
    int32 Mask = 0;
    for (int32 Pick = 0; Pick < Picks; ++Pick)
    {
        const float Fraction = Stream.GetFraction();
        float Total = 0.f;
        for (int32 Index = 0; Index < NumTraitRows; ++Index)
        {
            // Presets already picked leave the total, so a second pick always differs from the
            // first.
            if (!(Mask & (1 << Index)))
            {
                Total += TraitRows[Index].Weight;
            }
        }
        // Walks the weights until the drawn share is used up. A fraction of 0.5 on the first pick
        // gives 3.5 of 7, which falls below zero at index 3 and sets bit 8. The same fraction on a
        // second pick gives 3 of 6, which reaches exactly zero at index 2, making the mask 12.
        float Remaining = Fraction * Total;
        for (int32 Index = 0; Index < NumTraitRows; ++Index)
        {
            if ((Mask & (1 << Index)) || TraitRows[Index].Weight <= 0.f)
            {
                continue;
            }
            Remaining -= TraitRows[Index].Weight;
            if (!(Remaining > 0.f))
            {
                Mask |= 1 << Index;
                break;
            }
        }
    }
    return Mask;
}

FString AZorvSiteTerrain::DescribeSiteTraits(int32 Traits)
{
    FString Text;
    for (int32 Index = 0; Index < NumTraitRows; ++Index)
    {
        // Only bits with a table row are looked at, so higher bits in the mask add no text.
        if (Traits & (1 << Index))
        {
            if (!Text.empty())
            {
                Text += TraitSeparator;
            }
            Text += TraitRows[Index].Label;
        }
    }
    return Text;
}

FString AZorvSiteTerrain::DescribeSiteGen(const FZorvSiteGen& Gen)
{
    // Trait bits are ignored for version 1 or lower, whatever they hold.
    const FString Traits = Gen.Version > 1 ? DescribeSiteTraits(Gen.Traits) : FString("CLASSIC GROUND");
    if (Traits.empty())
    {
        return Str::Printf("SEED %d", Gen.Seed);
    }
    return Str::Printf("SEED %d%s%s", Gen.Seed, TraitSeparator, Traits.c_str());
}
