#pragma once
// EZorvSfx: the named sound cues that gameplay asks every machine to play. The numbers are
// sent to peers and never change. The sound subsystem owns the list; only the cues gameplay
// already names are declared so far.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Object/EnumInfo.h"

enum class EZorvSfx : uint8
{
    Drop = 9, ///< an item set down or dropped
};
ZENUM(EZorvSfx, Drop)
