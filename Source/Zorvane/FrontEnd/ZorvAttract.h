#pragma once
// ZorvAttract: the fixed places, the digging plan and the camera moves of the small working
// site that plays behind the front-end menu (AZorvAttractDirector runs it). The plan and the
// shots are plain functions of their inputs (the ground comes in as a height function), so the
// film of the title can be checked without a world. Units: world cm, seconds, degrees unless a
// name says otherwise. Game thread only where a world is passed.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

class UObject;

namespace ZorvAttract
{
/// The pit row: four pits at x = PitRow.X + 880 k (k = 0..3), y = PitRow.Y.
inline const FVector PitRow(-1700.0, 200.0, 0.0);
/// The shaft's axis.
inline const FVector ShaftPoint(-1250.0, -1500.0, 0.0);
/// Where the belt line starts.
inline const FVector BeltLine(-3700.0, 700.0, 0.0);
/// Spacing of the pits along x.
inline constexpr double PitSpacingCm = 880.0;
inline constexpr int32 PitCount = 4;
/// Bites dug at once when the site is built (terraces 0 and 1 of the first pit), and again
/// after every backfill.
inline constexpr int32 OpeningBites = 96;
/// Heights below this mean the trace found no ground.
inline constexpr float NoGround = -90000.f;
/// The fallback height of a ground question that has none.
inline constexpr float NoGroundDefault = -99999.f;

/// A ground height at (x, y), cm, or the default given when there is no ground.
using FGroundAt = TFunction<float(double X, double Y, float Default)>;

/// The height of the attract ground under (x, y): a downward trace on the world-static channel
/// from 3000 to -3000 cm tagged "AttractGround"; Default when nothing is hit or without a world.
float GroundHeightAt(const UObject* WorldContext, double X, double Y, float Default);
/// The ground height a world answers, as a height function (the world may be null).
FGroundAt GroundOf(const UObject* WorldContext);
/// The ground the pit and crane shots measure from: under (PitRow.X, PitRow.Y - 495), else 0.
float CameraGroundHeight(const FGroundAt& Ground);
/// Where the look figure of the Locker page stands, on the ground, and which way it faces.
FVector PreviewSpot(const FGroundAt& Ground);
/// atan2(-0.42, -1) in degrees, about -157.2.
float PreviewYawDegrees();

/// Every bite of the four pits in digging order: pit by pit, terrace by terrace (terrace t has
/// 2 (4 - t/2) columns and 2 (3 - t/2) rows of bites 110 cm apart, 80 cm deeper than the one
/// above, the first 40 cm under the pit's ground), rows in a snake. 640 bites.
TArray<FVector> BuildBitePlan(const FGroundAt& Ground);

/// The six shots of the film, by number.
enum class EZorvAttractShot : uint8
{
    Horizon = 0,
    Collector = 1,
    Belt = 2,
    Shaft = 3,
    Pit = 4,
    Drone = 5,
};
inline constexpr int32 ShotCount = 6;
/// "horizon", "collector", "belt", "shaft", "pit", "drone"; "?" for any other number.
const char* ShotName(int32 Shot);
/// 10, 8, 8, 10, 8 and 9 s; 8 s for any other number.
float ShotLengthSeconds(int32 Shot);
/// The shot after Shot: the next in the cycle, except that after the first showing the horizon
/// only comes back while the menu is idle or on its title.
int32 NextShot(int32 Shot, int32 ShotsShown, bool bTitleMode);
/// Whether the cut into Shot goes through black (the horizon, belt and pit shots).
bool CutsThroughBlack(int32 Shot);

/// A camera of the film: where it is, what it looks at, and its lens.
struct FZorvShotCamera
{
    FVector Location = FVector(0.0, 0.0, 0.0);
    FVector LookAt = FVector(1.0, 0.0, 0.0);
    float FocalLengthMm = 35.f;
    float Aperture = 4.f;
    float FocusDistanceCm = 1000.f;
};

/// What a shot is filmed from, besides the time into it. The smoothed points are the
/// director's, moved towards their targets here by DeltaSeconds.
struct FZorvShotInputs
{
    FGroundAt Ground;
    /// The subject of the collector or drone shot, when one is alive.
    bool bHasSubject = false;
    FVector SubjectLocation = FVector(0.0, 0.0, 0.0);
    /// The collector shot's offset direction.
    FVector SubjectHeading = FVector(-0.552380380438623, -0.8335921756509488, 0.0);
    /// The current bite, which the pit shot circles.
    FVector CurrentBite = FVector(0.0, 0.0, 0.0);
    /// Height of the shaft's rim.
    float ShaftGround = 0.f;
    float DeltaSeconds = 0.f;
};

/// The camera of Shot at Time seconds into it; eases the smoothed subject and pit points (kept
/// by the caller) towards their targets.
FZorvShotCamera ComputeShot(int32 Shot, float Time, const FZorvShotInputs& In, FVector& InOutSubjectPoint, FVector& InOutPitPoint);
/// The close-up of the Locker page's figure at Figure for a head zoom of 0 (whole figure) to 1
/// (head).
FZorvShotCamera ComputePreviewShot(const FVector& Figure, float Zoom);
/// The lighting blend of a frame: 0 on the surface, towards 1 deep in the shaft; 1/6 outside
/// the shaft shot.
float LightingBlend(int32 Shot, float ShaftGround, float CameraZ);
/// The horizontal field of view of a focal length on the cine camera's 23.76 mm filmback.
float HorizontalFovDeg(float FocalLengthMm);
/// The engine's smooth move of Current towards Target at Speed per second over DeltaSeconds.
FVector InterpTo(const FVector& Current, const FVector& Target, float DeltaSeconds, float Speed);
} // namespace ZorvAttract
