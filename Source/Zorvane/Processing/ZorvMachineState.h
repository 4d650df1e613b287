#pragma once
// What a processing machine is doing, as every machine draws it (replicated).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/EnumInfo.h"

enum class EZorvMachineState : uint8
{
    Idle = 0,
    Running = 1,
    NoPower = 2,
    NoFuel = 3,
    OutputFull = 4,
};
ZENUM(EZorvMachineState, Idle, Running, NoPower, NoFuel, OutputFull)
