#include "ZorvTerrain/Public/ZorvBlobSnapshot.h"

#include "ZorvTerrain/Public/ZorvTerrainBlob.h"

int64 FZorvBlobSnapshot::NumBytes() const
{
    int64 Total = ZorvTerrain::BlobHeaderBytes;
    for (const TSharedPtr<const TArray<uint8>>& Record : Records)
    {
        Total += int64(Record->size());
    }
    return Total;
}

void FZorvBlobSnapshot::WriteBlob(TArray<uint8>& OutBlob) const
{
    OutBlob.clear();
    OutBlob.reserve(size_t(NumBytes()));
    const uint8 Magic[8] = {'Z', 'O', 'V', 'K', 2, 0, 0, 0};
    OutBlob.insert(OutBlob.end(), Magic, Magic + 8);
    for (uint32 Value : {uint32(Seed), uint32(Records.size())})
    {
        for (int32 B = 0; B < 4; ++B)
        {
            OutBlob.push_back(uint8(Value >> (8 * B)));
        }
    }
    for (const TSharedPtr<const TArray<uint8>>& Record : Records)
    {
        OutBlob.insert(OutBlob.end(), Record->begin(), Record->end());
    }
}
