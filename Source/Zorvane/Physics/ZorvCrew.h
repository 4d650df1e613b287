#pragma once
// ZorvCrew: what every message and log line calls a worker. Game thread only.

#include "Engine/Core/CoreTypes.h"

class AActor;

namespace ZorvCrew
{
/// The player's name of a worker (or of the pawn owning Actor) cut to 20 characters; "Dave"
/// when there is none. A worker driving a vehicle goes by the vehicle's player.
FString GetDisplayName(const AActor* Actor);
} // namespace ZorvCrew
