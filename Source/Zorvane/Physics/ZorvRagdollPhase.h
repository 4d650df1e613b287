#pragma once
// The phases of a worker's ragdoll body.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/EnumInfo.h"

enum class EZorvRagdollPhase : uint8
{
    Off = 0,
    Flail = 1,
    Limp = 2,
    Settled = 3,
    GetUp = 4,
    HitReact = 5,
};
ZENUM(EZorvRagdollPhase, Off, Flail, Limp, Settled, GetUp, HitReact)
