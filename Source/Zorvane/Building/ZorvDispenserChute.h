#pragma once
// ZorvDispenserChute: how the camp's dispenser hatch handles a delivered item and how its flap
// and lamp move after a drop. Pure functions; game thread only.

#include "Engine/Core/Math/Vector.h"

namespace ZorvDispenserChute
{
/// What the hatch does with an item of the given half extents (cm).
struct FChuteDecision
{
    bool bTooBig = false; ///< set down past the chute's end instead
    int32 LongestAxis = 0;  ///< X = 0, Y = 1, Z = 2; turned down the slope
    int32 ShortestAxis = 2; ///< turned along the rack's normal
    int32 MiddleAxis = 1;
    float ClearanceCm = 14.f; ///< how far above the rack the item is laid
};

/// Longest axis: ties go X, Y, Z; shortest: ties go Z, X, Y. Too big when the middle side is
/// over 70 cm or the shortest over 60 cm. Long items are laid higher so they clear the lintel.
FChuteDecision Decide(const FVector& HalfExtents);

/// The flap's opening angle (degrees) A seconds after a drop; 0 outside [0, 2].
float FlapPitchAt(float A);

/// The lamp's intensity with SecondsLeft of the 0.7 s of blinking left (0 or less: resting).
float LampIntensity(float SecondsLeft);
} // namespace ZorvDispenserChute
