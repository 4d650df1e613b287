/*
 * Writes terrain records into one blob: eight magic bytes, seed, record count, then each record's
 * bytes in index order.
 */
#include "ZorvTerrain/Public/ZorvBlobSnapshot.h"

#include "ZorvTerrain/Public/ZorvTerrainBlob.h"

int64 FZorvBlobSnapshot::NumBytes() const { return ZorvTerrain::BlobHeaderBytes + RecordBytes; }

void FZorvBlobSnapshot::WriteBlob(TArray<uint8>& OutBlob) const
{
    const int32 Count = NumRecords();
    OutBlob.clear();
    OutBlob.reserve(size_t(NumBytes()));
    const uint8 Magic[8] = {'Z', 'O', 'V', 'K', 2, 0, 0, 0};
    OutBlob.insert(OutBlob.end(), Magic, Magic + 8);
    for (uint32 Value : {uint32(Seed), uint32(Count)})
    {
        for (int32 B = 0; B < 4; ++B)
        {
            // Low byte first whatever the machine's byte order: 4242 becomes 0x92, 0x10, 0, 0.
            OutBlob.push_back(uint8(Value >> (8 * B)));
        }
    }
    for (int32 I = 0; I < Count; ++I)
    {
        OutBlob.insert(OutBlob.end(), Record(I)->begin(), Record(I)->end());
    }
}
