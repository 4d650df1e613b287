#pragma once
// The store-picture helpers of "storeshots": the two dig plans (a pit dug by tool swings, and a
// terraced cut blasted with charges and trimmed with a mattock) with the diggers that work them
// a few swings a tick from seeded streams, so the same site gives the same holes; the tool swing
// at a point, the ground-top scan, the camera around the shaft and the crew's poses. The
// scenario's state lives for the whole process (one run a process). Game thread only (the pure
// ones: any thread).

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Name.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Object/WeakObjectPtr.h"

class AActor;
class AZorvAutoTest;
class AZorvCharacter;
class AZorvDayNight;
class AZorvPlaceable;
class AZorvTerrainActor;
class UWorld;
class UZorvContentRegistry;

/// A rectangular pit dug by the test pawn's tool swings.
struct FZorvStorePitSpec
{
    /// Centre of the pit at ground level (x, y used), cm.
    FVector Centre = FVector::ZeroVector;
    /// Half sizes along world x and y, cm.
    float HalfX = 150.f;
    float HalfY = 150.f;
    /// Floor depth below TopZ, cm.
    float Depth = 230.f;
    /// Ground height at the pit, cm.
    float TopZ = 0.f;
    /// The tools that swing, one picked at random a swing.
    TArray<FName> Tools;
    /// Most swings.
    int32 Budget = 2000;
    int32 Swings = 0;
    int32 WallHits = 0;
    /// Consecutive floor attempts that found the floor already at depth.
    int32 FloorMisses = 0;
    bool bDone = false;
    FRandomStream Stream;
};

/// A pit in concentric terraces, blasted with charges and then trimmed with a mattock.
struct FZorvStoreCutSpec
{
    FVector Centre = FVector::ZeroVector;
    float TopZ = 0.f;
    /// Half size of each terrace, outermost first, cm.
    TArray<float> HalfSizes;
    /// Floor depth of each terrace below TopZ, cm.
    TArray<float> Depths;
    int32 Blasts = 0;
    /// Consecutive blast attempts that found nothing worth blasting.
    int32 BlastMisses = 0;
    int32 MattockSwings = 0;
    int32 BlastBudget = 900;
    int32 MattockBudget = 160;
    bool bBlastingDone = false;
    bool bDone = false;
    FRandomStream Stream;
};

/// What the scenario keeps from tick to tick (one run a process).
struct FZorvStoreState
{
    int32 SetupPhase = 0;
    float PhaseTime = 0.f;
    /// The claim centre, height 0, and the ground height there (the shaft top), cm.
    FVector ShaftCentre = FVector::ZeroVector;
    float GroundZ = 0.f;
    bool bTallView = false;
    bool bKeyArtOnly = false;
    TWeakObjectPtr<AZorvDayNight> DayNight;
    TArray<TWeakObjectPtr<AZorvCharacter>> Crew;
    TArray<FVector> CutPoints;
    TArray<FString> CutNames;
    TWeakObjectPtr<AActor> Belt;
    FZorvStorePitSpec Shaft, HeadframeShaft, Trench;
    FZorvStoreCutSpec Strata;
    // The shot steps'.
    bool bLadderShotTaken = false;
    float StandoffStart = -1.f;
    int32 StandoffShots = 0;
    bool bKevinPlaced = false;
    TWeakObjectPtr<AZorvCharacter> FlingVictim;
    FVector BlastPoint = FVector::ZeroVector;
    FVector SmeltOrigin = FVector::ZeroVector;
    TWeakObjectPtr<AActor> FeedBelt;
    FVector FirstPersonSpot = FVector::ZeroVector;
    FVector FrankieEye = FVector::ZeroVector;
};

/// The world and the worker the helpers act on.
struct FZorvStoreContext
{
    UWorld* World = nullptr;
    AZorvTerrainActor* Terrain = nullptr;
    const UZorvContentRegistry* Registry = nullptr;
    AZorvCharacter* Pawn = nullptr;
};

namespace ZorvAutoTestStore
{
/// The scenario's state for this process.
FZorvStoreState& State();

// --- Pure rules (any thread) ---
/// A yaw rounded to the nearest multiple of 15 degrees: floor(yaw / 15 + 0.5) x 15.
float SnapYaw15(float YawDeg);
/// A pit's attempt after the 40th whose count leaves 2 by 3 swings at a wall (41, 44, 47, ...).
bool IsWallSwing(int32 Swings);
/// (|dx|^4 + |dy|^4)^(1/4): the rounded-square distance the cut's terraces are laid out by.
double RoundedSquareDistance(double Dx, double Dy);
/// The innermost terrace k with Q < HalfSizes[k] - 60; -1 when Q lies outside them all.
int32 TerraceAt(double Q, const TArray<float>& HalfSizes);
/// The charge for a blast with Score cm of ground left above the terrace floor: "DynamiteBundle"
/// above 110, "Dynamite" from 25, none (empty) below 25.
const char* ChargeForScore(double Score);
/// The mattock's swing height below the cut's top for a draw F in [0, 1): Upper + 20 to
/// Depth - 30 cm (Upper: the depth of the terrace above, 0 for the outermost).
double MattockDepthBelowTop(double Upper, double Depth, float F);

// --- Ground ---
/// The height of a world-static trace from 3000 cm above to 6000 cm below Point, ignoring the
/// test pawn and every crew member; 0 when nothing is hit.
float StoreGroundZ(const FZorvStoreContext& Context, const FVector& Point);
/// Scans z = FromZ, FromZ - 5, ... while z > FromZ - ScanCm: the first solid z of the terrain at
/// (X, Y) gives z + 6; none gives FromZ - ScanCm.
float FindGroundTop(const AZorvTerrainActor* Terrain, double X, double Y, double FromZ, double ScanCm);

// --- Digging ---
/// The test pawn uses a fresh item of ToolId at Target as if aiming from Eye: its camera goes to
/// Eye, its view to Target, and the character's own primary tool use runs with a terrain hit at
/// Target (the swing reaching 30 cm past it) and the surface Normal; its spoil sack is emptied
/// afterwards so the next swing is never refused. Nothing for an unknown tool.
void SwingToolAt(const FZorvStoreContext& Context, FName ToolId, const FVector& Eye, const FVector& Target, const FVector& Normal);
/// Up to Attempts swings at the pit this tick; whether it is done.
bool DigShaftSwings(const FZorvStoreContext& Context, FZorvStorePitSpec& Pit, int32 Attempts);
/// Up to Attempts blasts or mattock swings at the cut this tick; whether it is done.
bool CutStrata(const FZorvStoreContext& Context, FZorvStoreCutSpec& Cut, int32 Attempts);

// --- Camera ---
/// Stops the pawn, moves it so that its camera sits at Eye, sets the camera's field of view and
/// turns the view toward Target.
void PlacePawnEyeAt(AZorvCharacter* Pawn, const FVector& Eye, const FVector& Target, float FovDeg);
/// The same as PlacePawnEyeAt, by its other name.
inline void PlaceCameraAt(AZorvCharacter* Pawn, const FVector& Eye, const FVector& Target, float FovDeg) { PlacePawnEyeAt(Pawn, Eye, Target, FovDeg); }
/// The camera DistanceCm from the shaft centre at YawDeg, HeightCm over the shaft top, looking
/// back at the point 120 cm past the centre, LookHeightCm over the top.
void AimShotCamera(AZorvCharacter* Pawn, float YawDeg, float DistanceCm, float HeightCm, float LookHeightCm, float FovDeg);
/// Holds the day-night clock at Hour while the scenario's day-night actor lives.
void SetFixedHour(float Hour);

// --- Crew ---
/// Crew member i's swing on the tick that crosses Mark - 0.55 + 0.09 i, and two bursts of clods
/// over the shaft on the tick that crosses Mark - 0.2.
void StaggerCrewSwings(const AZorvAutoTest& Runner, float Mark);
/// Starts crew member Index's held-tool swing; nothing for a gone member or a bad index.
void PlayCrewSwing(int32 Index);
/// The same as PlayCrewSwing, by its other name.
inline void StartCrewSwing(int32 Index) { PlayCrewSwing(Index); }
/// Turns every crew member in place toward the shaft centre (offsets -10 / +12 degrees for even
/// / odd members) or, toward the camera side, the point 900 cm out at 150 degrees (-14 / +18).
void FaceCrew(bool bTowardCameraSide);
/// The same as FaceCrew, by its other name.
inline void TurnCrewToShaft(bool bTowardCameraSide) { FaceCrew(bTowardCameraSide); }
/// Stands a crew member at Point (plus 95 cm), turned to YawDeg, stopped.
void PlaceCrew(int32 Index, const FVector& Point, float YawDeg);
/// One burst of Count flying clay clods straight up from Point in the clay's pile colour.
void SpawnClayClods(const UObject* WorldContext, const UZorvContentRegistry* Registry, const FVector& Point, int32 Count, float Speed, float Size);

// --- Props ---
/// Offers Litres of ResourceId to an actor that holds loose material; nothing otherwise.
void AddToContainer(AActor* Actor, const UZorvContentRegistry* Registry, FName ResourceId, float Litres);
/// The placeable of a tool id at Point with the yaw snapped to 15 degrees, as a fresh placement;
/// none when the id or its placeable class is missing.
AZorvPlaceable* SpawnPlaceable(const FZorvStoreContext& Context, FName Id, const FVector& Point, float YawDeg);
} // namespace ZorvAutoTestStore
