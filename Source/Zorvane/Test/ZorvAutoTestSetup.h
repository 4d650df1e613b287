#pragma once
// The step library the scenarios set a test up with: tool items by id and by row of the tools
// table, standing and turning the worker, opening a terminal, a measured dig swing on the
// test pad, firing the primary action, placing and bolting scaffold pieces, and a crewmate's
// fake shift curve. Each acts at once on the process that owns the world (a standalone run or
// the host); none waits. Game thread only (the pure ones: any thread).

#include "Engine/Core/Math/IntVector.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Items/ZorvItemInstance.h"

class AActor;
class AZorvCharacter;
class AZorvGameState;
class AZorvPlayerController;
class AZorvPlaceable;
class AZorvScaffoldPiece;
class AZorvAutoTest;
class AZorvHangingStage;
class AZorvHeadframe;
class AZorvRail;
class AZorvVehicle;
class AZorvSplineSegment;
class UClass;
class UWorld;
class UZorvContentRegistry;
class UZorvToolDef;
enum class EZorvScafPiece : uint8;

/// One row of the tools table: the tool, the mesh its third-person hand must show, and whether
/// the item is handed over as a container full of 18 L of Clay.
struct FZorvToolRow
{
    const char* ToolId;
    const char* ExpectedMesh;
    bool bFilled;
};

namespace ZorvAutoTest
{
/// The fifteen hand tools in the order the tools tour shows them.
const TArray<FZorvToolRow>& ToolsTable();

// --- Items ---
/// The registry's tool of that id; none without a registry or for an unknown id.
UZorvToolDef* FindToolDef(const UZorvContentRegistry* Registry, FName ToolId);
/// A fresh item of the tool (full durability and battery); the empty item when it is unknown.
FZorvItemInstance MakeToolItem(const UZorvContentRegistry* Registry, FName ToolId);
/// The row's item: a full container also holds 18 L of Clay. Empty for an unknown tool.
FZorvItemInstance MakeRowItem(const UZorvContentRegistry* Registry, const FZorvToolRow& Row);
/// The item of ToolId, holding Litres of ResourceId when Litres is above 0 (a filled bucket).
FZorvItemInstance MakeFilledItem(const UZorvContentRegistry* Registry, FName ToolId, FName ResourceId, float Litres);
/// Puts Item into hotbar slot Slot of the worker and makes that slot active.
void HoldItem(AZorvCharacter* Character, int32 Slot, const FZorvItemInstance& Item);
/// HoldItem of a fresh item of ToolId.
void GiveTool(const UZorvContentRegistry* Registry, AZorvCharacter* Character, FName ToolId, int32 Slot);
/// Holds Count charges of the explosive ToolId in hotbar slot 3: a fresh item whose durability
/// is the charge count. An unknown id still gives that count on an item without a tool.
void LoadCharges(const UZorvContentRegistry* Registry, AZorvCharacter* Character, FName ToolId, int32 Count);

// --- Standing the worker ---
/// The surface under (x, y): a world-static trace from 3000 cm above to 3000 cm below height 0;
/// (x, y, 0) when nothing is hit.
FVector SurfacePoint(const UWorld* World, double X, double Y);
/// Stops the worker and moves it to Point without a sweep, teleporting its physics. With a
/// look target the gravity scale is set to 0 first and the view turned to Target afterwards.
void PlacePawn(AZorvCharacter* Character, const FVector& Point, const TOptional<FVector>& Target = {});
/// Moves the worker to Place (no sweep, teleporting physics) and turns its view to Target.
void TeleportAndLook(AZorvCharacter* Character, const FVector& Place, const FVector& Target);
/// Stands any character 95 cm above Point facing Yaw and stops its movement; its gravity and
/// view are left alone.
void StandCharacterAt(AZorvCharacter* Character, const FVector& Point, float YawDeg);
/// Sets the gravity scale of the worker's movement (0: it floats where it is put).
void SetGravityScale(AZorvCharacter* Character, float Scale);
/// Shows or hides the controller's HUD (nothing without one).
void ShowHud(AZorvPlayerController* Controller, bool bShow);
/// A bare actor with a root at At (spawned whatever stands there) for a test camera; null
/// without a world.
AActor* SpawnTestCamera(UWorld* World, const FVector& At);
/// Stands Camera at From looking at At and makes it the controller's view with field of view
/// Fov (nothing without a camera; the camera moves without a controller).
void AimTestCamera(AZorvPlayerController* Controller, AActor* Camera, const FVector& From, const FVector& At, float Fov);
/// Readies the site for a camera tour once its ground and game state stand: a relaxed shift, no
/// rockfalls, no HUD, the worker floating with hotbar slot 3 in hand. False, with nothing done,
/// until the terrain's voxel world and the game state exist.
bool ReadyForTour(UWorld* World, AZorvCharacter* Character, AZorvPlayerController* Controller);
/// The worker's feet: its location height minus the capsule's scaled half height.
double PawnFeetZ(const AZorvCharacter* Character);
/// Stands the worker 120 cm on the -X side of the headframe's winch W, 100 cm up, looking at
/// W + 75 cm, and refreshes what it would interact with. Nothing without a frame or winch.
void StandAtWinch(AZorvCharacter* Character, const AZorvHeadframe* Frame);
/// Looks at the stage's point 70 cm along +X, refreshes the focus and presses interact.
/// Nothing without a stage.
void UseHangingStage(AZorvCharacter* Character, const AZorvHangingStage* Stage);
/// Stands the worker 170 cm in front of the terminal, 100 cm up, looking 120 cm above its
/// base, and opens it through the controller.
void OpenTerminalAt(AZorvCharacter* Character, AZorvPlayerController* Controller, AActor* Terminal);

// --- Driving ---
/// The pedals as the driving player holds them: the machine's own input values (which it resends
/// every 0.1 s) and the server call they make. Nothing without a vehicle.
void DriveVehicle(AZorvVehicle* Vehicle, float Throttle, float Steer, bool bBrake);

// --- Extra workers ---
/// Spawns a worker without a controller at Location facing Yaw (even where it collides),
/// wearing the worker body mesh; none when the spawn fails.
AZorvCharacter* SpawnCrewWorker(UWorld* World, const FVector& Location, float YawDeg);
/// Dresses an extra worker as the crewmate Name with employee number Number: the hi-vis in the
/// number's crew colour and the name tag "Name\nEMP-0000" in that colour, shown.
void DressCrewmate(AZorvCharacter* Worker, FStringView Name, int32 Number);
/// Shows or hides the worker's first-person view model and its controller's HUD.
void ShowViewModelAndHud(AZorvCharacter* Character, AZorvPlayerController* Controller, bool bShow);
/// Shows or hides the first-person tool with its children and the arms that hold it: a shot of
/// something in front of the worker, or a floating camera, shows neither.
void ShowViewModel(AZorvCharacter* Character, bool bShow);

// --- Using a tool ---
/// Sends the worker's primary action along its aim ray at once, clearing its cooldown first.
void FirePrimary(AZorvCharacter* Character);
/// One measured swing of Tool at spot (Row, Column) of the test pad around PadPoint: the worker
/// stands 150 cm on the -X side, 100 cm up, holding a fresh Tool in slot 0, aims at the ground
/// there and digs once through the server's primary action. The litres the company dug; the
/// spoil sack is emptied afterwards and the swing is logged.
float MeasuredSwing(UWorld* World, AZorvGameState* GameState, AZorvCharacter* Character, UZorvToolDef* Tool, const FVector& PadPoint, int32 Row,
                    int32 Column);

// --- Line planner ---
/// Which scenario's refusal line a planner click writes.
enum class EZorvPlannerLog : uint8
{
    /// Nothing (the belt pair).
    None,
    /// "railplan", with the knot heights, only once a line is started.
    RailPlan,
    /// "beltplan", with the knot heights, started or not.
    BeltPlan,
    /// "railmphost", without the heights, started or not.
    RailPairHost,
};
/// Aims the worker's line planner at Point instead of its view.
void AimPlanner(AZorvCharacter* Character, const FVector& Point);
/// AimPlanner, then one click of the planner; a click whose plan fails is logged as Log says.
void ClickPlanner(AZorvCharacter* Character, const FVector& Point, EZorvPlannerLog Log);
/// The refusal line of a planner click: empty when Log writes nothing or the plan is good (or
/// has no points, or no start where Log needs one).
FString PlannerRefusalLine(EZorvPlannerLog Log, const FVector& Click, bool bHasStart, const TArray<FVector>& PlanPoints, bool bPlanOk,
                           const FString& Reason);
/// The world point at a segment's start or (bAtEnd) at its full length; zero without one.
FVector SegmentEnd(const AZorvSplineSegment* Segment, bool bAtEnd);

// --- Crew charts ---
/// A crewmate's shift curve that reaches Final on day Days: 13 values, v(i) = floor(Final x
/// (min(i, Days) / max(Days, 1))^Power + 0.5), the power taken in single precision.
TArray<int32> MakeShiftCurve(int32 Final, float Power, int32 Days);

// --- Scaffold towers ---
/// A scenario's tower: the pieces in placement order, the bolting cursor, the structure id.
struct FZorvScaffoldTower
{
    TArray<TWeakObjectPtr<AZorvScaffoldPiece>> Pieces;
    int32 Cursor = 0;
    int32 StructureId = 0;
};
/// Asks the worker's builder to place a hologram of Kind in the tower's structure at Cell with
/// Rotation; a placed piece joins the tower, a refusal is logged with its reason.
AZorvScaffoldPiece* PlaceScaffoldPiece(AZorvCharacter* Character, FZorvScaffoldTower& Tower, EZorvScafPiece Kind, FIntVector Cell, uint8 Rotation);
/// One hammer blow: skips pieces that are gone or tight, hits the first loose bolt of the next
/// piece and answers false; true once every listed piece is tight. A piece with no bolts at
/// all has nothing to tighten and is passed over.
bool TightenNextBolt(AZorvCharacter* Character, FZorvScaffoldTower& Tower);

// --- Shot names ---
/// The day-night scenario's shot name "%02d_%02d%02d": the step, the whole hour modulo 24 and
/// the whole minutes of the hour's fraction, all worked out in single precision (19.3 h is
/// "1917", 29.8 h is "0547").
FString DayNightShotName(int32 StepNumber, float Hour);

/// The direction from Eye (the camera point captured when the step began) to the point
/// (dx, dy, -150) cm off the character's root location, along the world axes; the zero vector
/// when the two meet.
FVector AimDirection(const FVector& Eye, const AZorvCharacter* Character, double Dx, double Dy);
/// Turns the character's view to Captured raised by HeightCm.
void LookAtRaised(AZorvCharacter* Character, const FVector& Captured, double HeightCm);
/// Turns the character's view to Point and returns the unit direction from its camera to it;
/// the zero vector when Point lies at the camera or without a character.
FVector LookAtDir(AZorvCharacter* Character, const FVector& Point);
/// Stands Character on the slapstick ground probe's point under (X, Y), facing YawDeg.
void StandCharacterOnSlapGround(const UWorld* World, AZorvCharacter* Character, double X, double Y, float YawDeg);

/// Replays an old four-slot crew record (Shovel, Bucket, Pickaxe, Ladder at full durability,
/// where the character stands) through the game mode onto Character, and counts where the
/// four tools went: OutInHotbar of hotbar slots 0..7 holding something, OutSetDown of tool
/// items lying within 3 m that were not in the world before (KnownItems is refilled with those).
void ApplyOldFourSlotSave(UWorld* World, AZorvCharacter* Character, TArray<TWeakObjectPtr<AActor>>& KnownItems, int32& OutInHotbar,
                          int32& OutSetDown);

/// How a kit spawner finds the ground under its point: a world-static line from AboveCm over
/// the point to BelowCm under it; a miss spawns at the point, or at the world origin when
/// bOriginWhenMissed.
struct FZorvKitGround
{
    double AboveCm = 500.0;
    double BelowCm = 500.0;
    bool bOriginWhenMissed = false;
};
/// Spawns the placeable of ToolId on the ground under Point, facing YawDeg, as a player's fresh
/// placement (its kit set and marked just placed); none without the tool or its class.
AZorvPlaceable* SpawnKit(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FVector& Point, float YawDeg,
                         const FZorvKitGround& Ground = {});
/// As SpawnKit at a given transform, marked just placed.
AZorvPlaceable* SpawnFreshKitAt(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FTransform& Transform);
/// The same at a given transform, not marked just placed.
AZorvPlaceable* SpawnKitAt(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FTransform& Transform);
/// A straight "Rail" piece where the slope check puts one at Point turned to YawDeg; none
/// (logged with the reason, or the missing tool) when the check refuses or nothing spawns.
AZorvRail* SpawnRailOnSlope(UWorld* World, const UZorvContentRegistry* Registry, const FVector& Point, float YawDeg);

// --- Kits, tools and lines by the harness's own names ---
/// The height of the first thing a world-static trace meets from 4000 cm down to -4000 cm at
/// the point's x and y; 0 when nothing is hit.
float GroundHeightAt(const UWorld* World, const FVector& Point);
/// A fresh placement of ToolId at Point turned to YawDeg (on the ground under it when
/// bOnGround); a missing tool or class records the FAIL check "catalog has <id>" and gives none.
AZorvPlaceable* PlaceKitAt(AZorvAutoTest& Runner, UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FVector& Point,
                           float YawDeg, bool bOnGround);
/// A fresh placement of ToolId on the world-static ground 500 cm above to 500 cm below Point
/// (at Point when nothing is hit); a "Rail" kit is laid as its straight piece.
AZorvPlaceable* PlaceKitOnGround(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FVector& Point, float YawDeg);
/// The same as PlaceKitOnGround without laying rails: the load scenario's kit placer.
inline AZorvPlaceable* PlaceLoadKit(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FVector& Point, float YawDeg)
{
    return SpawnKit(World, Registry, ToolId, Point, YawDeg);
}
/// A fresh placement of ToolId, unrotated, at the belt planner's ground height under Point.
AZorvPlaceable* PlaceKitOnPlanGround(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FVector& Point);
/// A fresh placement of ToolId on whatever a world-static trace from 3000 cm above to 3000 cm
/// below Point meets (at Point when nothing is hit), turned to YawDeg.
inline AZorvPlaceable* PlaceKitOnTracedGround(UWorld* World, const UZorvContentRegistry* Registry, FName ToolId, const FVector& Point, float YawDeg)
{
    return SpawnKit(World, Registry, ToolId, Point, YawDeg, FZorvKitGround{3000.0, 3000.0, false});
}
/// A fresh item of ToolId in hotbar slot 3, made active, and the worker's view on Point.
void HoldKitAndLook(const UZorvContentRegistry* Registry, AZorvCharacter* Character, FName ToolId, const FVector& Point);
/// One use of the held tool along the worker's view, its wait cleared first.
inline void FirePrimaryOnce(AZorvCharacter* Character) { FirePrimary(Character); }
/// Points the worker's line planner at Point instead of its view.
inline void SetPlannerAim(AZorvCharacter* Character, const FVector& Point) { AimPlanner(Character, Point); }
/// The world point at the end of a segment (zero without one).
inline FVector SegmentEndPoint(const AZorvSplineSegment* Segment) { return SegmentEnd(Segment, true); }

/// A vehicle of Class (the dumper's own class or a kind of it) with its kit ToolId, at Location
/// turned to YawDeg, spawned even where it collides; none when Class is not a vehicle.
AZorvVehicle* SpawnVehicle(UWorld* World, const UZorvContentRegistry* Registry, UClass* Class, FName ToolId, const FVector& Location, float YawDeg);
/// Loads the static mesh at Path, records the check "machines: mesh <Path> loads" and, when it
/// loaded, stands a movable mesh actor showing it at Ground facing YawDeg and adds it to
/// MachinesSpawned.
void SpawnMachineMesh(AZorvAutoTest& Runner, UWorld* World, const FString& Path, const FVector& Ground, float YawDeg,
                      TArray<TWeakObjectPtr<AActor>>& MachinesSpawned);
} // namespace ZorvAutoTest
