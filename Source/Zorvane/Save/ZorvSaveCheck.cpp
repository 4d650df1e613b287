/*
 * Appends a footer to a byte array and later tells from the array's end whether the bytes before
 * it still match. Seal and Open rely on the same tag, field order and byte helpers, so a layout
 * change must reach both.
 */
#include "Zorvane/Save/ZorvSaveCheck.h"

#include "Engine/Core/Crc.h"

#include <algorithm>

namespace
{
constexpr uint8 Tag[4] = {'Z', 'C', 'R', 'C'};

void PutU32(TArray<uint8>& Bytes, uint32 Value)
{
    for (int32 Shift = 0; Shift < 32; Shift += 8)
    {
        Bytes.push_back(uint8(Value >> Shift));
    }
}

uint32 GetU32(const uint8* At)
{
    return uint32(At[0]) | (uint32(At[1]) << 8) | (uint32(At[2]) << 16) | (uint32(At[3]) << 24);
}
} // namespace

namespace ZorvSaveCheck
{
void Seal(TArray<uint8>& Bytes)
{
    // Length and CRC are taken before the first append, since PutU32 grows the same array.
    const uint32 Length = uint32(Bytes.size());
    const uint32 Crc = FCrc::MemCrc32(Bytes.data(), int64(Bytes.size()));
    PutU32(Bytes, Crc);
    PutU32(Bytes, Length);
    Bytes.insert(Bytes.end(), std::begin(Tag), std::end(Tag));
}

EZorvSaveCheck Open(const TArray<uint8>& Bytes, int64& OutPayloadBytes)
{
    const int64 Size = int64(Bytes.size());
    // The size test comes first, so that Bytes.end() - 4 stays within the array.
    if (Size < FooterBytes || !std::equal(std::begin(Tag), std::end(Tag), Bytes.end() - 4))
    {
        OutPayloadBytes = Size;
        return EZorvSaveCheck::Unsealed;
    }
    const uint8* Footer = Bytes.data() + (Size - FooterBytes);
    const int64 Payload = Size - FooterBytes;
    if (int64(GetU32(Footer + 4)) != Payload || GetU32(Footer) != FCrc::MemCrc32(Bytes.data(), Payload))
    {
        OutPayloadBytes = 0;
        return EZorvSaveCheck::Damaged;
    }
    OutPayloadBytes = Payload;
    return EZorvSaveCheck::Sealed;
}
} // namespace ZorvSaveCheck
