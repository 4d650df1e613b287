#pragma once
// What hit a worker, for the slapstick incident records. The numbers are the ones the incident
// log prints; values above Slip are read as Other.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/EnumInfo.h"

enum class EZorvSlapCause : uint8
{
    Vehicle = 0,
    Cart = 1,
    Blast = 2,
    Fall = 3,
    Thrown = 4,
    Toss = 5,
    Other = 6,
    HeldBlast = 7,
    ReturnBlast = 8,
    Slip = 9,
};
ZENUM(EZorvSlapCause, Vehicle, Cart, Blast, Fall, Thrown, Toss, Other, HeldBlast, ReturnBlast, Slip)
