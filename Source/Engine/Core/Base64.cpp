/*
 * Converts bytes to Base64 text and back by passing groups of three bytes, or four characters,
 * through one 24-bit value. Both directions draw on the same alphabet, from which the decode table
 * is computed at compile time, so they cannot drift apart. Decoding checks each character as it
 * goes and empties the output whenever it fails.
 */
#include "Engine/Core/Base64.h"

#include <array>

namespace
{
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8, 256> MakeDecodeTable()
{
    std::array<int8, 256> T{};
    for (int8& V : T)
    {
        // Everything outside the alphabet stays at -1, including '=', so padding in a wrong place
        // is rejected like any other bad character.
        V = -1;
    }
    for (int32 i = 0; i < 64; ++i)
    {
        T[static_cast<uint8>(Alphabet[i])] = static_cast<int8>(i);
    }
    return T;
}
constexpr std::array<int8, 256> DecodeTable = MakeDecodeTable();
} // namespace

FString FBase64::Encode(const uint8* Data, size_t Length)
{
    FString Out;
    Out.reserve(GetEncodedSize(Length));
    size_t i = 0;
    for (; i + 3 <= Length; i += 3)
    {
        const uint32 V = (uint32(Data[i]) << 16) | (uint32(Data[i + 1]) << 8) | uint32(Data[i + 2]);
        Out += Alphabet[(V >> 18) & 63];
        Out += Alphabet[(V >> 12) & 63];
        Out += Alphabet[(V >> 6) & 63];
        Out += Alphabet[V & 63];
    }
    const size_t Rest = Length - i;
    if (Rest > 0)
    {
        // The missing bytes count as zero. The single byte 0x4D gives the indices 19 and 16, hence
        // "TQ==".
        uint32 V = uint32(Data[i]) << 16;
        if (Rest == 2)
        {
            V |= uint32(Data[i + 1]) << 8;
        }
        Out += Alphabet[(V >> 18) & 63];
        Out += Alphabet[(V >> 12) & 63];
        Out += Rest == 2 ? Alphabet[(V >> 6) & 63] : '=';
        Out += '=';
    }
    return Out;
}

bool FBase64::Decode(FStringView Text, TArray<uint8>& Out)
{
    Out.clear();
    // Empty text passes this test and decodes successfully to no bytes.
    if (Text.size() % 4 != 0)
    {
        return false;
    }
    Out.reserve(Text.size() / 4 * 3);
    for (size_t i = 0; i < Text.size(); i += 4)
    {
        const bool bLast = i + 4 == Text.size();
        int32 Pad = 0;
        if (bLast)
        {
            Pad = Text[i + 3] == '=' ? (Text[i + 2] == '=' ? 2 : 1) : 0;
        }
        uint32 V = 0;
        for (int32 k = 0; k < 4 - Pad; ++k)
        {
            const int8 D = DecodeTable[static_cast<uint8>(Text[i + k])];
            if (D < 0)
            {
                Out.clear();
                return false;
            }
            // The first character fills bits 23 to 18, the fourth bits 5 to 0.
            V |= uint32(D) << (18 - 6 * k);
        }
        // Non-zero bits under the padding mean the text was not made by an encoder.
        if ((Pad == 1 && (V & 0xFF) != 0) || (Pad == 2 && (V & 0xFFFF) != 0))
        {
            // "TR==" ends here: R is 17, so V is 0x4D1000 and 0x1000 is left below the only real
            // byte.
            Out.clear();
            return false;
        }
        Out.push_back(static_cast<uint8>(V >> 16));
        if (Pad < 2)
        {
            Out.push_back(static_cast<uint8>((V >> 8) & 0xFF));
        }
        if (Pad < 1)
        {
            Out.push_back(static_cast<uint8>(V & 0xFF));
        }
    }
    return true;
}

TOptional<FString> FBase64::DecodeToString(FStringView Text)
{
    TArray<uint8> Bytes;
    if (!Decode(Text, Bytes))
    {
        return std::nullopt;
    }
    return FString(Bytes.begin(), Bytes.end());
}
