#pragma once
// FBase64: the standard Base64 alphabet (A-Z a-z 0-9 + /) with "=" padding and no line
// breaks. Decoding is strict: anything else is rejected. Pure; safe from any thread.

#include "Engine/Core/CoreTypes.h"

struct FBase64
{
    static FString Encode(const uint8* Data, size_t Length);
    static FString Encode(const TArray<uint8>& Data) { return Encode(Data.data(), Data.size()); }
    /// Encodes the bytes of a string as they are (UTF-8).
    static FString Encode(FStringView Text)
    {
        return Encode(reinterpret_cast<const uint8*>(Text.data()), Text.size());
    }

    /// Decodes Text into Out (replacing its content). Fails, leaving Out empty, unless the
    /// length is a multiple of 4, every character is in the alphabet, padding ("=" or "==")
    /// appears only at the very end, and the unused low bits before the padding are zero.
    static bool Decode(FStringView Text, TArray<uint8>& Out);
    /// Decode into a string (bytes as they are); nullopt on malformed input.
    static TOptional<FString> DecodeToString(FStringView Text);

    /// Length of the encoding of Length bytes.
    static constexpr size_t GetEncodedSize(size_t Length) { return ((Length + 2) / 3) * 4; }
};
