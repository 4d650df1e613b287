#pragma once
// TZorvLittleEndianReads: the little-endian integer reads shared by the blob readers. Derived
// provides ReadBytes(uint8* Out, size_t Count), which leaves Out as it is (zeros here) when the
// input runs out.

#include "Engine/Core/CoreTypes.h"

template <typename Derived> class TZorvLittleEndianReads
{
public:
    uint8 ReadU8()
    {
        uint8 V = 0;
        Self().ReadBytes(&V, 1);
        return V;
    }
    uint16 ReadU16()
    {
        uint8 B[2] = {0, 0};
        Self().ReadBytes(B, 2);
        return uint16(B[0] | (B[1] << 8));
    }
    uint32 ReadU32()
    {
        uint8 B[4] = {0, 0, 0, 0};
        Self().ReadBytes(B, 4);
        return uint32(B[0]) | (uint32(B[1]) << 8) | (uint32(B[2]) << 16) | (uint32(B[3]) << 24);
    }
    int32 ReadI32() { return int32(ReadU32()); }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};
