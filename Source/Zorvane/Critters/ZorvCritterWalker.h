#pragma once
// FZorvCritterWalker: how a critter walks over the dug ground without a navigation mesh, for
// Frankie and Kevin alike. A step turns him toward the goal at his own rate, moves him along his
// facing onto the ground his feet find, and is refused (counted as blocked) into a wall, off a
// drop or up a rise too high for him; a walk keeps a record of its progress toward the goal and,
// blocked for long enough, steps round what blocks him by a detour. Each critter walks with his
// own walk settings: his reach, turn rate, probes and limits. The walker moves the actor given
// it (no sweep) and keeps only the walking bookkeeping. Server only; game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

class AActor;

/// A critter's way of walking. Lengths in cm, times in seconds, turns in degrees.
struct FZorvCritterWalkSettings
{
    /// The trace tags of the step's wall probe and of its ground traces.
    const char* WalkTag = "ZorvCritterWalk";
    const char* GroundTag = "ZorvCritterGround";
    /// His origin stands this far above his feet.
    double FeetDrop = 30.0;
    /// Within this of a goal (horizontally) he has arrived.
    double ArriveCm = 35.0;
    /// How far he may turn in a second.
    float TurnDegreesPerSecond = 300.f;
    /// The wall probe runs this high above his feet, to this far beyond the step.
    double ProbeHeightCm = 35.0;
    double ProbeLeadCm = 28.0;
    /// A step's ground is looked for from 80 cm above the new point to this far below it.
    float GroundDownCm = 200.f;
    /// The ground he steps onto may rise or drop this much from his feet.
    double MaxRise = 45.0;
    double MaxDrop = 80.0;
    /// The clearance a detour leaves him on each side.
    float DetourRadiusCm = 35.f;
    /// Blocked longer than this he looks for a detour; blocked longer than the second on a
    /// detour, he gives it up.
    float DetourAfterSeconds = 0.35f;
    float DetourGiveUpSeconds = 0.5f;
};

class FZorvCritterWalker
{
public:
    explicit FZorvCritterWalker(const FZorvCritterWalkSettings& InSettings)
        : Settings(InSettings)
    {
    }

    /// The ground under Point: a trace from Up above it to Down below it (static and dynamic
    /// objects, ignoring the critter and the hidden blockers) that meets ground flatter than
    /// about 57 degrees. False without a world or such ground.
    bool TraceGround(const AActor& Critter, const FVector& Point, float Up, float Down, FVector& OutGround) const;
    /// One step toward Goal at Speed (cm/s) for DeltaSeconds; Yaw is his facing, turned here.
    /// True when he stands (or now steps) within his reach of Goal (the settings' ArriveCm).
    bool StepToward(AActor& Critter, float& Yaw, const FVector& Goal, float Speed, float DeltaSeconds);
    /// Steps toward Goal, round what blocks him by detours; true once he has arrived. A goal
    /// moved by more than 60 cm starts a new walk.
    bool WalkTo(AActor& Critter, float& Yaw, const FVector& Goal, float Speed, float DeltaSeconds);
    /// Forgets the walk: goal, progress, stuck time and detours (the blocked state stays).
    void Reset();
    /// Clears the blocked state.
    void ClearBlocked();

    const FZorvCritterWalkSettings Settings;

    /// The goal of the walk (far away when there is none), the nearest he has come to it
    /// (horizontal cm) and the seconds since he last came nearer by 25 cm.
    FVector Goal = FVector(1e9, 1e9, 1e9);
    double BestDistance = 1e9;
    float StuckSeconds = 0.f;
    /// The last step was refused, and for how long steps have been refused in a row.
    bool bBlocked = false;
    float BlockedSeconds = 0.f;
    bool bOnDetour = false;
    FVector DetourPoint = FVector::ZeroVector;
    /// Detours taken toward this goal; the next detour is the next candidate.
    int32 DetoursTried = 0;
};
