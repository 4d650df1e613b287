#pragma once
// Shared pieces of the building code: the hologram material of placement ghosts and its tints.

#include "Engine/Core/Math/LinearColor.h"

class UMaterialInterface;

namespace ZorvBuild
{
/// The hologram material ("/Game/Zorvane/FX/M_Holo.M_Holo"), or null while it is not built.
UMaterialInterface* LoadHoloMaterial();
/// The ghost's tint: 0 green (fits), 1 amber, 2 red (will not fit).
FLinearColor GhostColor(int32 State);
} // namespace ZorvBuild
