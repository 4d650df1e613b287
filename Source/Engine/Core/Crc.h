#pragma once
// FCrc: the checksums and string hashes whose exact values are stored in saves or decide
// generated content. Pure; safe from any thread.

#include "Engine/Core/CoreTypes.h"

struct FCrc
{
    /// Standard CRC-32 (zlib/PNG: reflected polynomial 0xEDB88320, initial value and final
    /// XOR 0xFFFFFFFF). Crc continues a previous result, so CRC(A+B) == MemCrc32(B, CRC(A)).
    /// "123456789" gives 0xCBF43926.
    static uint32 MemCrc32(const void* Data, int64 Length, uint32 Crc = 0);

    /// CRC-32/BZIP2: the same polynomial 0x04C11DB7 unreflected, initial value 0xFFFFFFFF and
    /// final XOR 0xFFFFFFFF. Crc continues a previous result. "123456789" gives 0xFC891918.
    static uint32 MemCrc32Bzip2(const void* Data, int64 Length, uint32 Crc = 0);

    /// String CRC: the standard CRC-32 above run over every character of Text as four
    /// little-endian bytes. Characters are the UTF-16 code units of the UTF-8 text (so an
    /// ASCII letter 'A' feeds 41 00 00 00). Invalid UTF-8 counts as U+FFFD per bad byte.
    static uint32 StrCrc32(FStringView Text, uint32 Crc = 0);

    /// The case-insensitive string hash used for text keys (badge numbers, seed text):
    /// h = 0; for each UTF-16 unit of Text, with ASCII a..z upper-cased, for its low byte and
    /// then its high byte b: h = (h >> 8) ^ T[(h ^ b) & 0xFF], where T is the unreflected table
    /// of polynomial 0x04C11DB7 (T[1] = 0x04C11DB7). No final XOR; "" gives 0.
    static uint32 Strihash_DEPRECATED(FStringView Text);

    /// The UTF-16 code units of UTF-8 text, as the string functions above see them.
    static TArray<uint16> ToUtf16Units(FStringView Text);
};
