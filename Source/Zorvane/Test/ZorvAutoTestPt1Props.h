#pragma once
// The camera helpers of the camp props tour ("pt1props", "pt1card"): the worker floats as a
// camera, its eye put where a view wants it. Game thread only.

#include "Engine/Core/Math/Vector.h"

class AZorvCharacter;
class AZorvDayNight;
class UWorld;

namespace ZorvAutoTestPt1Props
{
/// Moves the worker (no sweep, teleporting physics) so that its camera stands at Eye and turns
/// its view toward Target. Nothing without a character.
void PlaceCameraAt(AZorvCharacter* Character, const FVector& Eye, const FVector& Target);
/// The ground under Point: a world-static trace from 3000 cm above it to 3000 cm below it;
/// Point itself when nothing is hit.
FVector Pt1GroundZ(const UWorld* World, const FVector& Point);
/// Holds the day-night clock at Hour; nothing without the actor.
void SetFixedHour(AZorvDayNight* DayNight, float Hour);
/// The unit vector of the rotation with pitch PitchDeg and yaw YawDeg.
FVector ViewDir(double PitchDeg, double YawDeg);
} // namespace ZorvAutoTestPt1Props
