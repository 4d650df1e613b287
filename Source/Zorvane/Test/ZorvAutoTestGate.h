#pragma once
// What the office gate self-tests share: the run's record, the office frame, the screenshot
// switch, whether the office holds its crew in and the doorway is blocked, the crew count, the
// company log, and a worker's walk to the clock-in poster and back along waypoints.
// Game thread only.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"

class AActor;
class AZorvAutoTest;
class AZorvCharacter;
class AZorvGameState;
class AZorvLoreNote;
class AZorvOfficeDoor;
class AZorvPlayerState;
class UWorld;

/// The gate scenarios' run: reset once at the start of a run.
struct FZorvGateTestState
{
    TArray<FVector> Waypoints;
    int32 WaypointIndex = 0;
    /// A remembered ShiftSecondsRemaining (the host pair: the step time the second player came).
    float ClockMark = 0.f;
    /// A remembered step time; negative: unset.
    float TimeMark = -1.f;
    /// World time the door was first seen open; negative: unset.
    double DoorOpenedAt = -1.0;
    float LeafMin = 1000.f;
    float LeafMax = -1000.f;
    /// The door's state and the crew's count when it was first seen open (-1: not yet).
    int32 OpenedState = -1;
    int32 OpenedPlayers = 0;
    int32 OpenedClockedIn = 0;
    /// The company balance while the door was still shut, cents.
    int64 BalanceBefore = 0;
    /// Step time the door's fallback was first seen armed; negative: unset.
    double FallbackMark = -1.0;
    bool bAtPoster = false;
    bool bWalkedOut = false;
    bool bPlaced = false;
    int32 ShotPhase = 0;
    /// 0 walking there, 1 reading, 2 walking to the waiting spot, 3 done.
    int32 WalkPhase = 0;
    int32 Tries = 0;
    float NextTryTime = -1.f;

    static FZorvGateTestState& Get();
};

namespace ZorvAutoTestGate
{
/// Who walks to the poster, and for which scenario.
struct FWalkContext
{
    AZorvOfficeDoor* Door = nullptr;
    AZorvLoreNote* Poster = nullptr;
    AZorvPlayerState* PlayerState = nullptr;
    AZorvAutoTest* Runner = nullptr;
    AZorvCharacter* Pawn = nullptr;
    FString RoleLabel;
    bool bSolo = false;
    int32 CrewIndex = 0;
};

/// The office frame applied to (100 x, 100 y, 100 z): office coordinates in metres.
FVector OfficeLocalToWorld(const FTransform& Office, double X, double Y, double Z);
/// An office point in cm.
FVector OfficePoint(const AZorvOfficeDoor& Door, double X, double Y, double Z);
/// The office frame's coordinates (cm) of a world position.
FVector ToOffice(const AZorvOfficeDoor& Door, const FVector& World);
/// Whether this process draws pictures: off for a run without a renderer ("nullrhi").
bool AreShotsEnabled();
void ShotIfEnabled(AZorvAutoTest& Runner, const FString& Name);
/// How many of the office's seven openings hold (a capsule swept through each is blocked); the
/// open ones are appended to OutLeaks as " <name>".
int32 CheckOfficeSealed(UWorld* World, const AZorvOfficeDoor& Door, FString& OutLeaks);
/// One capsule through the doorway; true when nothing blocks it. Workers never count.
bool SweepDoorway(UWorld* World, const AZorvOfficeDoor& Door, AActor*& OutHit);
/// Employees of the game state (players of the site, not spectators); OutClockedIn of them clocked in.
int32 CountCrew(const AZorvGameState* GameState, int32& OutClockedIn);
/// A line of the company log holds Text (any case).
bool LogHasLine(const AZorvGameState* GameState, FStringView Text);
/// The lore note "SafetyPoster"; null when the level has none.
AZorvLoreNote* FindSafetyPoster(UWorld* World);
/// 118 cm in front of the poster (its facing flattened) and 68 cm along the office's x, at Z.
FVector PosterFrontPoint(const AZorvOfficeDoor& Door, const AZorvLoreNote& Poster, double Z);
/// Lays the two-point walk to the front of the poster.
void PosterReadSpot(const AZorvCharacter& Pawn, const AZorvOfficeDoor& Door, const AZorvLoreNote& Poster);
/// Where crew member Index waits after clocking in.
FVector CrewWaitSpot(const AZorvOfficeDoor& Door, const AZorvLoreNote& Poster, int32 Index, double Z);
FVector YawDirection(double YawDeg);
/// Walks Pawn along the run's waypoints; true once the last is reached (at once when none).
bool WalkWaypoints(AZorvCharacter& Pawn);
void ResetWalk();
/// The walk to the poster from step time StartTime, the reading and the walk to the waiting
/// spot; true when done (at once without a door, poster or player state).
bool WalkToPosterAndRead(const FWalkContext& Context, float StartTime);
} // namespace ZorvAutoTestGate
