/*
 * Makes a site's default name from its seed and carries site names through URLs. Encoding walks
 * the name by code point and swaps the space and the middle dot for plain ASCII marks, which
 * decoding swaps back. Characters outside the permitted set are dropped on the way out, so a round
 * trip can shorten a name.
 */
#include "Zorvane/Save/ZorvSiteName.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <bit>
#include <cwctype>

namespace
{
constexpr const char* MiddleDot = "\xC2\xB7";

// Decodes the code point at Text[Index] and advances Index; invalid bytes give U+FFFD.
char32_t NextCodePoint(FStringView Text, size_t& Index)
{
    const uint8 Lead = uint8(Text[Index++]);
    if (Lead < 0x80)
    {
        return Lead;
    }
    int32 Extra = 0;
    char32_t C = 0;
    // Bytes C2 B7 take this branch: C2 leaves 2, and (2 << 6) | 0x37 gives 0xB7, the middle dot.
    if ((Lead & 0xE0) == 0xC0)
    {
        Extra = 1;
        C = Lead & 0x1F;
    }
    else if ((Lead & 0xF0) == 0xE0)
    {
        Extra = 2;
        C = Lead & 0x0F;
    }
    else if ((Lead & 0xF8) == 0xF0)
    {
        Extra = 3;
        C = Lead & 0x07;
    }
    else
    {
        return 0xFFFD;
    }
    for (int32 I = 0; I < Extra; ++I)
    {
        // The offending byte is not consumed, so the next call starts on it: C3 followed by a
        // space gives U+FFFD and then the space.
        if (Index >= Text.size() || (uint8(Text[Index]) & 0xC0) != 0x80)
        {
            return 0xFFFD;
        }
        C = (C << 6) | (uint8(Text[Index++]) & 0x3F);
    }
    return C;
}
} // namespace

namespace ZorvSiteName
{
FString DefaultSiteName(uint32 Seed)
{
    // The order of the entries is part of the result: moving one changes the default name that a
    // seed gives.
    static const char* const Places[20] = {
        "PICKERING FLATS", "GRAVEL HOLLOW", "MUDLARK RIDGE",    "BADGER BEND",    "COLD SPRING",
        "CALLOWAY PIT",    "DAVOZEZU NORTH", "BRICKWORKS LANE", "SLATE CREEK",    "DEEPDALE",
        "OLD FERRY ROAD",  "TALLOW MOOR",    "SPOIL HEAP NO. 3", "WHISTLER'S GAP", "CLAYMORE FIELD",
        "PUMPHOUSE BOTTOM", "GRANITE KNOLL", "LOWER CHALKWELL", "COPPERFIELD",    "THE LONG ACRE",
    };
    // The unsigned arithmetic wraps, and the second value continues from the first, so a seed
    // gives the same name each time.
    const uint32 X1 = 196314165u * Seed + 907633515u;
    const uint32 X2 = 196314165u * X1 + 907633515u;
    // The top 23 bits become the fraction of a float in [1, 2), and subtracting 1 gives [0, 1).
    // Seed 0 yields about 0.211 and 0.615, so place 4 and number 25 + 7: "SITE 32 · COLD SPRING".
    const auto Unit = [](uint32 X) { return std::bit_cast<float>((X >> 9) | 0x3F800000u) - 1.0f; };
    const int32 Place = std::clamp(int32(Unit(X1) * 20.0f), 0, 19);
    const int32 Number = int32(Unit(X2) * 41.0f) + 7;
    return Str::Printf("SITE %d %s %s", Number, MiddleDot, Places[Place]);
}

FString EncodeNameForUrl(FStringView Name)
{
    FString Out;
    size_t Index = 0;
    while (Index < Name.size())
    {
        const char32_t C = NextCodePoint(Name, Index);
        if (C == U' ')
        {
            Out += '_';
        }
        else if (C == 0xB7)
        {
            Out += '~';
        }
        else if (C == U'-' || C == U'.' || C == U'\'' || (C != 0xFFFD && std::iswalnum(wint_t(C))))
        {
            // A literal '_' or '~' does not get here, so each mark in the output has one meaning.
            // "PIT #2" becomes "PIT_2".
            Str::AppendUtf8(Out, C);
        }
    }
    return Out;
}

FString DecodeNameFromUrl(FStringView Encoded)
{
    FString Out;
    // Working byte by byte is enough, since every byte of a multi-byte UTF-8 character is 0x80 or
    // above and cannot equal either mark.
    for (char C : Str::StripControlChars(Encoded))
    {
        if (C == '_')
        {
            Out += ' ';
        }
        else if (C == '~')
        {
            Out += MiddleDot;
        }
        else
        {
            Out += C;
        }
    }
    return Out;
}
} // namespace ZorvSiteName
