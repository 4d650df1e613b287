/*
 * Turns 8-bit colours into text and back, and scales them to floats. FromHex strips an optional
 * '#', checks the length, decodes through HexDigit, then joins digits into channels.
 */
#include "Engine/Core/Math/Color.h"

#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/StringUtil.h"

FString FColor::ToHex() const { return Str::Printf("%02X%02X%02X%02X", R, G, B, A); }

namespace
{
int32 HexDigit(char C)
{
    if (C >= '0' && C <= '9')
    {
        return C - '0';
    }
    if (C >= 'a' && C <= 'f')
    {
        return C - 'a' + 10;
    }
    if (C >= 'A' && C <= 'F')
    {
        return C - 'A' + 10;
    }
    return -1;
}
} // namespace

TOptional<FColor> FColor::FromHex(FStringView Hex)
{
    if (!Hex.empty() && Hex.front() == '#')
    {
        Hex.remove_prefix(1);
    }
    int32 Digits[8];
    // Checked before the loop, so i stays inside the eight entries of Digits.
    if (Hex.size() != 3 && Hex.size() != 6 && Hex.size() != 8)
    {
        return std::nullopt;
    }
    for (size_t i = 0; i < Hex.size(); ++i)
    {
        Digits[i] = HexDigit(Hex[i]);
        if (Digits[i] < 0)
        {
            return std::nullopt;
        }
    }
    if (Hex.size() == 3)
    {
        // Times 17 doubles a digit: 'A' gives 10 * 17 = 170, or 0xAA.
        return FColor(uint8(Digits[0] * 17), uint8(Digits[1] * 17), uint8(Digits[2] * 17), 255);
    }
    auto Byte = [&](int32 i) { return uint8(Digits[i] * 16 + Digits[i + 1]); };
    // Byte(6) is read only for eight digits; with six, Digits[6] and Digits[7] are unset.
    return FColor(Byte(0), Byte(2), Byte(4), Hex.size() == 8 ? Byte(6) : uint8(255));
}

FLinearColor FColor::ReinterpretAsLinear() const { return FLinearColor(R / 255.0f, G / 255.0f, B / 255.0f, A / 255.0f); }

FString FColor::ToString() const { return Str::Printf("(R=%d,G=%d,B=%d,A=%d)", R, G, B, A); }
