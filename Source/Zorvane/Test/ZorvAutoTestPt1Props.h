#pragma once
// The camera helpers of the camp props tour ("pt1props", "pt1card") and the river tour
// ("pt1river"): the worker floats as a camera, its eye put where a view wants it. Game thread
// only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Name.h"

class AZorvBackdrop;
class AZorvCharacter;
class AZorvDayNight;
class UWorld;

/// What one probe of the river's width found.
enum class EZorvRiverSample : uint8
{
    /// Something other than the backdrop's ground, or dry ground 30 cm or more above the water.
    Neither,
    /// The river's bed more than 2 cm under the water line.
    Water,
    /// Dry ground, from 2 cm under the water line to less than 30 cm above it.
    Bank,
};

namespace ZorvAutoTestPt1Props
{
/// Moves the worker (no sweep, teleporting physics) so that its camera stands at Eye and turns
/// its view toward Target. Nothing without a character.
void PlaceCameraAt(AZorvCharacter* Character, const FVector& Eye, const FVector& Target);
/// The ground under Point: a world-static trace from 3000 cm above it to 3000 cm below it that
/// passes through the crew (the camera among them); Point itself when nothing is hit.
FVector Pt1GroundZ(const UWorld* World, const FVector& Point);
/// Holds the day-night clock at Hour; nothing without the actor.
void SetFixedHour(AZorvDayNight* DayNight, float Hour);
/// The unit vector of the rotation with pitch PitchDeg and yaw YawDeg.
FVector ViewDir(double PitchDeg, double YawDeg);
/// The world point Across cm from the river's winding centre line and Along cm down the river,
/// at the height of the backdrop's origin: the backdrop's frame, whose local y runs along the
/// river and local x across it.
FVector RiverPointLocal(const AZorvBackdrop& Backdrop, double Along, double Across);
/// The tag of the river's width probes, "Pt1River", which also names them in the trace counts.
FName RiverTagName();
/// A width probe's hit at HitZ (world cm) against the water line at WaterZ: only the backdrop's
/// own ground (bOnBackdrop) counts.
EZorvRiverSample ClassifyRiverSample(bool bOnBackdrop, double HitZ, double WaterZ);
} // namespace ZorvAutoTestPt1Props
