#pragma once
// The site's slapstick setting, chosen with the travel option "slapstick" and kept in the game
// state; read by the slapstick and comedy code.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/EnumInfo.h"

enum class EZorvSlapstickMode : uint8
{
    Full = 0,
    Friendly = 1,
    Off = 2,
};
ZENUM(EZorvSlapstickMode, Full, Friendly, Off)
