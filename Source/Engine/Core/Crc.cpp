/*
 * Computes checksums and string hashes whose results must stay bit-for-bit stable. The byte
 * checksums run straight over memory, one through zlib and one through a table built at compile
 * time. The string functions share one path: UTF-8 is decoded to code points, split into UTF-16
 * units, and each unit is handed to a small visitor. A change in the decoder therefore changes the
 * results of all three string functions.
 */
#include "Engine/Core/Crc.h"

#include <algorithm>
#include <array>
#include <climits>
#include <zlib.h>

namespace
{
// Each entry is the effect of one byte on the register, lowest bit first. Entry 128 shifts down to
// 1 in seven steps, and the eighth yields the polynomial itself, which the assertion below checks.
constexpr std::array<uint32, 256> MakeReflectedTable()
{
    std::array<uint32, 256> T{};
    for (uint32 i = 0; i < 256; ++i)
    {
        uint32 C = i;
        for (int32 k = 0; k < 8; ++k)
        {
            C = (C & 1u) ? (0xEDB88320u ^ (C >> 1)) : (C >> 1);
        }
        T[i] = C;
    }
    return T;
}

// The mirror case, highest bit first: the byte starts in the top eight bits, so entry 1 reaches
// the top bit after seven shifts and becomes the polynomial on the eighth.
constexpr std::array<uint32, 256> MakeForwardTable()
{
    std::array<uint32, 256> T{};
    for (uint32 i = 0; i < 256; ++i)
    {
        uint32 C = i << 24;
        for (int32 k = 0; k < 8; ++k)
        {
            C = (C & 0x80000000u) ? ((C << 1) ^ 0x04C11DB7u) : (C << 1);
        }
        T[i] = C;
    }
    return T;
}

constexpr std::array<uint32, 256> ReflectedTable = MakeReflectedTable();
constexpr std::array<uint32, 256> ForwardTable = MakeForwardTable();
static_assert(ForwardTable[1] == 0x04C11DB7u);
static_assert(ReflectedTable[128] == 0xEDB88320u);

// Raw reflected update without the initial/final inversion.
inline uint32 ReflectedUpdate(uint32 C, uint8 Byte) { return ReflectedTable[(C ^ Byte) & 0xFFu] ^ (C >> 8); }

// Decodes one code point starting at Text[i]; advances i. Bad sequences give U+FFFD and
// consume one byte, so decoding always makes progress.
uint32 DecodeUtf8(FStringView Text, size_t& i)
{
    const uint8 B0 = static_cast<uint8>(Text[i]);
    if (B0 < 0x80)
    {
        ++i;
        return B0;
    }
    int32 Extra = 0;
    uint32 Cp = 0;
    // The smallest code point that needs this length. Longer spellings are refused, so C0 80
    // doesn't decode to zero but gives U+FFFD for each of its two bytes.
    uint32 MinCp = 0;
    if ((B0 & 0xE0) == 0xC0)
    {
        Extra = 1;
        Cp = B0 & 0x1F;
        MinCp = 0x80;
    }
    else if ((B0 & 0xF0) == 0xE0)
    {
        Extra = 2;
        Cp = B0 & 0x0F;
        MinCp = 0x800;
    }
    else if ((B0 & 0xF8) == 0xF0)
    {
        Extra = 3;
        Cp = B0 & 0x07;
        MinCp = 0x10000;
    }
    else
    {
        ++i;
        return 0xFFFD;
    }
    if (i + Extra >= Text.size())
    {
        ++i;
        return 0xFFFD;
    }
    for (int32 k = 1; k <= Extra; ++k)
    {
        const uint8 Bk = static_cast<uint8>(Text[i + k]);
        if ((Bk & 0xC0) != 0x80)
        {
            ++i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
        Cp = (Cp << 6) | (Bk & 0x3F);
    }
    if (Cp < MinCp || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF))
    {
        ++i;
        return 0xFFFD;
    }
    i += Extra + 1;
    return Cp;
}

template <typename F> void ForEachUtf16Unit(FStringView Text, F&& Visit)
{
    size_t i = 0;
    while (i < Text.size())
    {
        const uint32 Cp = DecodeUtf8(Text, i);
        if (Cp >= 0x10000)
        {
            // Code points above the 16-bit range become a surrogate pair: U+1F600 leaves 0xF600,
            // giving D83D and DE00.
            const uint32 V = Cp - 0x10000;
            Visit(static_cast<uint16>(0xD800 + (V >> 10)));
            Visit(static_cast<uint16>(0xDC00 + (V & 0x3FF)));
        }
        else
        {
            Visit(static_cast<uint16>(Cp));
        }
    }
}
} // namespace

uint32 FCrc::MemCrc32(const void* Data, int64 Length, uint32 Crc)
{
    // zlib's crc32 is this same CRC with the same continuation rule, and much faster than a
    // byte table.
    const Bytef* P = static_cast<const Bytef*>(Data);
    uLong C = Crc;
    while (Length > 0)
    {
        // zlib takes a 32-bit length, so larger buffers go in parts, each continuing the last
        // result. A Length of zero returns Crc unchanged.
        const uInt Part = static_cast<uInt>(std::min<int64>(Length, INT_MAX));
        C = crc32(C, P, Part);
        P += Part;
        Length -= Part;
    }
    return static_cast<uint32>(C);
}

uint32 FCrc::MemCrc32Bzip2(const void* Data, int64 Length, uint32 Crc)
{
    const uint8* P = static_cast<const uint8*>(Data);
    // Undoes the final inversion of the previous result so that the register carries on; for Crc 0
    // this gives the initial 0xFFFFFFFF.
    uint32 C = ~Crc;
    for (int64 i = 0; i < Length; ++i)
    {
        C = (C << 8) ^ ForwardTable[((C >> 24) ^ P[i]) & 0xFFu];
    }
    return ~C;
}

uint32 FCrc::StrCrc32(FStringView Text, uint32 Crc)
{
    uint32 C = ~Crc;
    ForEachUtf16Unit(Text, [&C](uint16 Unit) {
        C = ReflectedUpdate(C, static_cast<uint8>(Unit & 0xFF));
        C = ReflectedUpdate(C, static_cast<uint8>(Unit >> 8));
        // The two zero bytes widen the unit to four bytes and change the result, so they can't be
        // skipped.
        C = ReflectedUpdate(C, 0);
        C = ReflectedUpdate(C, 0);
    });
    return ~C;
}

uint32 FCrc::Strihash_DEPRECATED(FStringView Text)
{
    uint32 Hash = 0;
    ForEachUtf16Unit(Text, [&Hash](uint16 Unit) {
        if (Unit >= 'a' && Unit <= 'z')
        {
            Unit = static_cast<uint16>(Unit - ('a' - 'A'));
        }
        // Shifts right although the table is built for left shifts. The mix is part of the hash's
        // definition, and "correcting" it would change stored values.
        Hash = (Hash >> 8) ^ ForwardTable[(Hash ^ (Unit & 0xFFu)) & 0xFFu];
        Hash = (Hash >> 8) ^ ForwardTable[(Hash ^ (Unit >> 8)) & 0xFFu];
    });
    return Hash;
}

TArray<uint16> FCrc::ToUtf16Units(FStringView Text)
{
    TArray<uint16> Units;
    // Enough in all cases: no sequence yields more units than it has bytes.
    Units.reserve(Text.size());
    ForEachUtf16Unit(Text, [&Units](uint16 Unit) { Units.push_back(Unit); });
    return Units;
}
