#pragma once
// ZorvBotRules: the figures and geometry the site's bots share: the collector bot's Mk table,
// its work radius, the unload score, the panel's filter stepping, the ground route check and
// the ground and flight steps, the drone's values and the mining bot's cells. Plain functions
// that take what they need (ground probes as callbacks), so the bots' classes stay a thin layer
// over the world. Any thread; nothing here touches an actor.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

namespace ZorvBotRules
{
/// One row of the collector bot's level table.
struct FBotLevel
{
    float CapacityLitres = 40.f;
    float WorkRadiusM = 15.f;
    float SpeedFactor = 1.f;
};
/// The collector bot's driving speed at Mk1, cm/s.
inline constexpr float BaseSpeedCmPerSec = 170.f;
/// Mk from the count of "Upgrade.Bot" unlocks: 1 to 5.
int32 LevelFromUpgrades(int32 UpgradeCount);
/// The table row of Mk Level (clamped to 1..5).
FBotLevel LevelRow(int32 Level);
/// The player's work-area setting as used: clamped to 0.25..1.
float ClampRadiusScale(float RadiusScale);
/// Work radius in cm: the clamped scale times RadiusM metres.
float WorkRadiusCm(float RadiusScale, float RadiusM);

/// An unload candidate's score (lower wins): its squared distance, 0.8 of it for a sell hopper.
double UnloadScore(double DistanceSquared, bool bSellHopper);
/// The panel's material list index after one step: Next forward, else back, wrapping over Count
/// entries (Current -1 when the filter is not in the list).
int32 StepFilterIndex(int32 Current, int32 Count, bool bNext);

// --- Ground routes ---
/// The ground height under (X, Y) between TopZ and BottomZ, or nothing (no hit).
using FGroundProbe = TFunction<TOptional<double>(double X, double Y, double TopZ, double BottomZ)>;
/// Samples along a route: one about every 50 cm of horizontal distance, at least one.
int32 RouteSampleCount(double HorizontalCm);
/// Whether the straight line from Start to Goal can be driven: each sample's ground (probed
/// from 120 cm above to 400 cm below the last height) may rise at most 45 cm and fall at most
/// 90 cm. On failure OutReason gets "no ground (drop-off)", "step too high" or "drop too steep".
bool CheckGroundRoute(const FVector& Start, const FVector& Goal, const FGroundProbe& Probe, FString* OutReason);

/// What one driving step did.
struct FGroundStep
{
    bool bArrived = false;
    bool bMoved = false;
    /// A wall or a cliff: the bot stood still and earns a stuck penalty.
    bool bBlocked = false;
    FVector Location = FVector::ZeroVector;
    float YawDegrees = 0.f;
};
/// One frame of driving straight at Target at SpeedCmPerSec (turning at 220 degrees a second),
/// arrived within ArrivalCm horizontally; the candidate point's ground is probed from 80 cm
/// above to 300 cm below the bot's height.
FGroundStep GroundStep(const FVector& From, float YawDegrees, const FVector& Target, float SpeedCmPerSec, float DeltaSeconds,
                       float ArrivalCm, const FGroundProbe& Probe);

// --- The drone ---
/// The drone's values with the company's "Drone" upgrade factors.
struct FDroneValues
{
    float CapacityLitres = 60.f;
    float SpeedCmPerSec = 520.f;
    float UnloadReachCm = 4500.f;
    float WorkRadiusCm = 2500.f;
};
FDroneValues DroneValues(float RadiusScale, float CapacityMod, float SpeedMod, float ReachMod, float RadiusMod);
/// The three legs a drone flies from Start to Goal at CruiseCm above the higher end: up from
/// 60 cm over Start, across, and down to 80 cm over Goal (four points).
TArray<FVector> FlightLegs(const FVector& Start, const FVector& Goal, float CruiseCm);
/// What one flight step did.
struct FFlightStep
{
    bool bArrived = false;
    FVector Location = FVector::ZeroVector;
    float YawDegrees = 0.f;
};
/// One frame of flight towards Target: climb to the cruise height over the higher of HomeZ and
/// the target, fly level (at once when close), sink to 90 cm over the target; the vertical rate
/// is 0.8 of the speed and the turn 180 degrees a second.
FFlightStep FlightStep(const FVector& From, float YawDegrees, const FVector& Target, double HomeZ, float CruiseCm, float SpeedCmPerSec,
                       float DeltaSeconds, float ArrivalCm);

// --- The mining bot ---
/// The cell centres of the box BoxMin..BoxMax at StepCm spacing, in digging order: top layer
/// first, each layer row by row away from the bot, each row by rising Y.
TArray<FVector> MiningCells(const FVector& BoxMin, const FVector& BoxMax, float StepCm);
/// Turns From's yaw towards TargetYaw at DegreesPerSecond.
float TurnYaw(float FromYaw, float TargetYaw, float DegreesPerSecond, float DeltaSeconds);
} // namespace ZorvBotRules
