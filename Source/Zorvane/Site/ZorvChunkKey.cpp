/*
 * Lays a chunk coordinate's three parts out as bytes in a fixed order and checksums them into one
 * 32-bit value.
 */
#include "Zorvane/Site/ZorvChunkKey.h"

#include "Engine/Core/Crc.h"

namespace ZorvChunkKey
{
uint32 Hash(const FIntVector& ChunkCoord)
{
    uint8 Bytes[12];
    const int32 Parts[3] = {ChunkCoord.X, ChunkCoord.Y, ChunkCoord.Z};
    for (int32 Part = 0; Part < 3; ++Part)
    {
        const uint32 Value = static_cast<uint32>(Parts[Part]);
        for (int32 Byte = 0; Byte < 4; ++Byte)
        {
            // Shifting puts the lowest byte first whatever the machine's own byte order: 258
            // becomes 2, 1, 0, 0.
            Bytes[Part * 4 + Byte] = static_cast<uint8>(Value >> (8 * Byte));
        }
    }
    return FCrc::MemCrc32Bzip2(Bytes, sizeof(Bytes));
}
} // namespace ZorvChunkKey
