#pragma once
// AZorvStorageBin: a fixed drop-off for loose material: the wheelbarrow's container with a bin's
// defaults (1500 L, or the kit's "Capacity"), never pushed, tipped or overturned. The hoist's
// skip, the collector bots and the crew's buckets fill it; buckets scoop from it. Game thread only.

#include "Zorvane/Vehicles/ZorvWheelbarrow.h"

class AZorvStorageBin : public AZorvWheelbarrow
{
    ZCLASS(AZorvStorageBin, AZorvWheelbarrow, Zorvane)
public:
    AZorvStorageBin();
};
