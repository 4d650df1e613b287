#pragma once
// ZorvCritters: the world queries Frankie and Kevin share: the ground under a point, whether a
// critter can walk a straight line, whether a point has a roof over it, where to vanish (a crack
// in the rock, the river, the tree line), whether any player sees a critter-sized body and why,
// and how an item sits in a critter's mouth. Each query has its own trace tag and uses simple
// collision. Every query with a world answers false or an invalid result without one. Runs on
// the machine that asks; game thread only.

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/CoreTypes.h"

class AActor;
class UStaticMesh;
class UWorld;
struct FCollisionQueryParams;
struct FZorvItemInstance;

enum class EZorvCritterSpotKind : uint8
{
    TreeLine = 0,
    River = 1,
    Crack = 2,
    Dumpster = 3,
};

/// One hiding-spot candidate; lower cost is better.
struct FZorvCritterSpot
{
    EZorvCritterSpotKind Kind = EZorvCritterSpotKind::TreeLine;
    /// The ground point, world cm.
    FVector Location = FVector::ZeroVector;
    /// Unit vector into the hiding place.
    FVector Facing = FVector(1, 0, 0);
    bool bValid = false;
    float Cost = 0.f;
};

/// One player's view.
struct FZorvViewPoint
{
    FVector Eye = FVector::ZeroVector;
    FVector Direction = FVector(1, 0, 0);
};

namespace ZorvCritters
{
/// Below this world height a point counts as covered, open sky or not (down a deep hole).
inline constexpr double RoofDepthZ = -250.0;
/// A sample further than this from an eye is not seen; cm.
inline constexpr double SightRangeCm = 16000.0;
/// cos(80 degrees): the half-angle of a player's view cone.
inline constexpr double ViewConeCos = 0.17364822;
/// Ground steeper than this normal z is no ground (about 57 degrees).
inline constexpr double MinGroundNormalZ = 0.55;
/// Horizontal step of CanWalk's probes, cm.
inline constexpr double WalkStepCm = 35.0;

bool FindGround(const UWorld* World, const FVector& Point, FVector& OutGround, const AActor* Ignore, float Up, float Down);
bool CanWalk(const UWorld* World, const FVector& From, const FVector& To, float Clearance, float MaxRise, float MaxDrop, const AActor* Ignore);
bool HasRoofOver(const UWorld* World, const FVector& Point);
/// The hiding spot of the given rank (0 = cheapest, clamped into the candidates) near Point.
FZorvCritterSpot FindCrackSpot(const UWorld* World, const FVector& Point, const AActor* Ignore, int32 Rank);
void GatherViewPoints(const UWorld* World, TArray<FZorvViewPoint>& OutViews);
/// The nine body samples of a body Height tall and Length long at Point facing Yaw (degrees).
TArray<FVector> SightSamples(const FVector& Point, float Height, float Length, float Yaw);
/// Whether a sample passes one viewer's range and view cone (the line of sight aside).
bool IsInView(const FZorvViewPoint& View, const FVector& Sample);
bool IsSeenByCrew(const UWorld* World, const FVector& Point, float Height, float Length, float Yaw, const AActor* Ignore);
bool IsActorSeenByCrew(const AActor* Actor, float Drop, float Height, float Length);
FString DescribeSightLines(const AActor* Critter, float Drop, float Height);
void IgnoreCrew(const UWorld* World, FCollisionQueryParams& Params);
void IgnoreLooseItems(const UWorld* World, FCollisionQueryParams& Params);
void IgnoreHiddenBlockers(const UWorld* World, FCollisionQueryParams& Params);
void IgnoreActor(const AActor* Actor, FCollisionQueryParams& Params);
/// The claim's centre in the world: the terrain's claim voxel; the origin without a terrain.
FVector ClaimCentre(const UWorld* World);
/// The root location + forward x 100 cm; (100, 0, 0) without a root.
FVector PointInFrontOf(const AActor* Actor);
/// The item's own mesh (the tool's held mesh, the resource's item mesh), else the engine cube.
UStaticMesh* GetItemMesh(const FZorvItemInstance& Item);
/// How an item sits in Frankie's mouth: held crosswise when it fits 46 cm, else dragged behind.
void FitCarriedItem(const UStaticMesh* Mesh, bool bNeverDrag, FVector& OutOffset, FVector& OutAxis, float& OutScale, bool& bOutDragged);
/// The same fit from a mesh's largest extent in cm (a missing mesh counts as 50).
void FitCarriedSize(float Size, bool bNeverDrag, FVector& OutOffset, FVector& OutAxis, float& OutScale, bool& bOutDragged);
/// The rotation that lays the longest of Extents along Primary and the shortest toward Secondary.
FQuat AlignLongestAxis(const FVector& Extents, const FVector& Primary, const FVector& Secondary);
/// The horizontal unit vector at Yaw degrees.
FVector YawVector(float YawDeg);
/// The yaw in degrees (-180..180) of V's horizontal direction; 0 for a vertical or zero V.
float YawOf(const FVector& V);
/// YawDeg brought into -180..180 degrees.
float NormaliseYaw(float YawDeg);
/// Where to put the origin of a mesh whose local box (BoxMin, BoxMax) is turned by Rotation and
/// scaled by Scale so that it hangs at Point: centred on it sideways and vertically, its rear
/// end min(half its depth, 2.5 cm) behind it along x and the rest in front (an item in a mouth).
FVector RotatedBoundsOffset(const FVector& Point, const FVector& BoxMin, const FVector& BoxMax, const FQuat& Rotation, float Scale);
} // namespace ZorvCritters
