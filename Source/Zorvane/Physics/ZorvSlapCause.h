#pragma once
// What hit a worker, for the slapstick incident records.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/EnumInfo.h"

enum class EZorvSlapCause : uint8
{
    Fall = 0,
    Blast = 1,
    Item = 2,
    Vehicle = 3,
    Rockfall = 4,
    Toss = 5,
};
ZENUM(EZorvSlapCause, Fall, Blast, Item, Vehicle, Rockfall, Toss)
