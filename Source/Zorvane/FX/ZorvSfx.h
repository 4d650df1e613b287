#pragma once
// The numbered sound cues other subsystems ask the FX subsystem for. The numbers are sent to
// peers as one byte, so a cue never changes its number.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/EnumInfo.h"

enum class EZorvSfx : uint8
{
    DigSoil = 0,
    DigRock = 1,
    Drill = 2,
    Scoop = 3,
    Pour = 4,
    Sell = 5,
    Purchase = 6,
    OrderComplete = 7,
    Place = 8,
    Drop = 9,
    Explosion = 10,
    Radio = 11,
    RadioBeep = 12,
    Dispense = 13,
    Vacuum = 14,
    Plop = 15,
    Clink = 16,
    ShiftWhistle = 17,
    LastCallSiren = 18,
    ClockStamp = 19,
    HopperGulp = 20,
    ChuteCreak = 21,
    ClodTumble = 22,
    /// The number of cues, not a cue.
    Count = 23,
};
ZENUM(EZorvSfx, DigSoil, DigRock, Drill, Scoop, Pour, Sell, Purchase, OrderComplete, Place, Drop, Explosion, Radio, RadioBeep, Dispense,
      Vacuum, Plop, Clink, ShiftWhistle, LastCallSiren, ClockStamp, HopperGulp, ChuteCreak, ClodTumble, Count)
