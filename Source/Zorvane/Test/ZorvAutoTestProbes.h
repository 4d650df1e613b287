#pragma once
// Test-ground probes and terrain preparation for the scenarios: vertical traces that find the
// ground under a point (each with its own query tag, reach and answer when nothing is hit),
// the terrain height that counts only the terrain, the roughness of the ground over a disc,
// piles near a point, and the edits that cut boxes, spheres, a test pad and a shaft through
// the server's terrain edit path. Lengths in cm, heights are world Z. Game thread only; the
// edits act only where the terrain actor has authority.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Core/Name.h"
#include "ZorvTerrain/Public/ZorvOp.h"
#include "ZorvTerrain/Public/ZorvOpResult.h"

class AActor;
class AZorvTerrainActor;
class UWorld;

namespace ZorvAutoTest
{
/// The terrain height probes' answer when they find no terrain, cm.
constexpr double NoGroundZ = -99999.0;

/// Which bodies a probe looks for.
enum class EZorvProbeQuery : uint8
{
    StaticChannel, ///< a trace on the world-static channel
    StaticObjects, ///< a trace that accepts only world-static objects
};

/// What a probe looks through.
enum class EZorvProbeIgnore : uint8
{
    Nothing,
    Pawn,
    Characters,
    CharactersAndPlaceables,
};

/// One straight line trace from Start to End with simple collision and the query tag; the
/// impact point of the blocking hit, or none. Pawn is the actor ignored for Ignore == Pawn.
TOptional<FVector> ProbeGround(const UWorld* World, FName Tag, EZorvProbeQuery Query, EZorvProbeIgnore Ignore, const FVector& Start,
                               const FVector& End, const AActor* Pawn = nullptr);

// --- The named ground probes, one per use ---
/// "TestGround", P + 500 to P - 800, ignoring the pawn; NoGroundZ when nothing blocks.
double BackfillGroundZ(const UWorld* World, const AActor* Pawn, const FVector& P);
/// "TestGround" objects from (x, y, H + 500) to (x, y, H - 2000); H when nothing blocks.
double HoistGroundZ(const UWorld* World, const AActor* Pawn, double X, double Y, double H);
/// "RailSlopeGround" objects from (x, y, z) to (x, y, z - 6000), characters ignored; 0 when nothing blocks.
float RailSlopeGroundZ(const UWorld* World, float X, float Y, float Z);
/// "RailPlanGround", as RailSlopeGroundZ.
float RailPlanGroundZ(const UWorld* World, float X, float Y, float Z);
/// "BeltPlanGround", as RailSlopeGroundZ but placeables are ignored as well.
float BeltPlanGroundZ(const UWorld* World, float X, float Y, float Z);
/// "BeltsMpGround" objects from P + 3000 to P - 3000, placeables and characters ignored; the
/// impact point, the zero vector when nothing blocks.
FVector BeltsMpGroundPoint(const UWorld* World, const FVector& P);
/// "MachinesGround", P + 3000 to P - 3000, the pawn ignored; P itself when nothing blocks.
FVector MachinesGroundPoint(const UWorld* World, const AActor* Pawn, const FVector& P);
/// "LookGround", P + 3000 to P - 3000, the pawn ignored; 0 when nothing blocks.
float LookGroundZ(const UWorld* World, const AActor* Pawn, const FVector& P);
/// No tag, (x, y, 4000) to (x, y, -4000), nothing ignored; 0 when nothing blocks.
float BeltsGroundZ(const UWorld* World, double X, double Y);
/// "TntGround" objects from (x, y, 3000) to (x, y, -3000), characters ignored; (x, y, 0) when nothing blocks.
FVector TntGroundPoint(const UWorld* World, double X, double Y);
/// "SlapGround", (x, y, 3000) to (x, y, -3000), characters ignored; (x, y, 0) when nothing blocks.
FVector SlapGroundPoint(const UWorld* World, double X, double Y);
/// "WorldgenGround", P + 3000 to P - 3000, the pawn ignored; 0 when nothing blocks.
float WorldgenGroundZ(const UWorld* World, const AActor* Pawn, const FVector& P);

// --- Measurements ---
/// The terrain surface under P: "TestGround" objects from 400 cm above to 800 cm below,
/// the pawn ignored; the impact height only when the terrain actor itself blocks, else NoGroundZ.
double ProbeTerrainZ(const UWorld* World, const AZorvTerrainActor* Terrain, const AActor* Pawn, const FVector& P);
/// ProbeTerrainZ by the groundwork checks' name for it.
inline double GroundworkGroundZ(const UWorld* World, const AZorvTerrainActor* Terrain, const AActor* Pawn, const FVector& P)
{
    return ProbeTerrainZ(World, Terrain, Pawn, P);
}
/// The distance from Start to the terrain along the segment ("TntProbe", characters ignored,
/// looking through up to 7 other actors in the way); -1 when the terrain is not reached.
float ProbeTerrainDistance(const UWorld* World, const AZorvTerrainActor* Terrain, const FVector& Start, const FVector& End);
/// The horizontal offsets of a roughness disc of radius R: a 10 cm grid from -R while not
/// above R + 0.1, inside the circle.
TArray<FVector2D> RoughnessOffsets(float RadiusCm);
/// The RMS distance (cm) of the terrain probes over the disc from their least-squares plane;
/// OutWorst gets the largest |h - ReferenceZ| (0 when no probe hits).
float GroundRoughness(const UWorld* World, const AZorvTerrainActor* Terrain, const AActor* Pawn, const FVector& Centre, float RadiusCm,
                      double ReferenceZ, float* OutWorst = nullptr);
/// GroundRoughness by the groundwork checks' name for it.
inline float DiscRoughness(const UWorld* World, const AZorvTerrainActor* Terrain, const AActor* Pawn, const FVector& Centre, float RadiusCm,
                           double ReferenceZ, float* OutWorst = nullptr)
{
    return GroundRoughness(World, Terrain, Pawn, Centre, RadiusCm, ReferenceZ, OutWorst);
}
/// Spoil piles whose location lies horizontally strictly within Radius of P.
int32 CountPilesNear(const UWorld* World, const FVector& P, float RadiusCm);
inline int32 CountPilesWithin(const UWorld* World, const FVector& P, float RadiusCm) { return CountPilesNear(World, P, RadiusCm); }
/// Whether the terrain's chunk colliders show its ground as it is now: no re-mesh is pending,
/// every chunk with a mesh has its collider and none is still cooking. An edit's meshes and
/// colliders are built on workers while the old ones serve, so ground just dug is walked on
/// and traced only once this holds. False without a terrain or a physics world.
bool IsTerrainCollisionCurrent(const UWorld* World, const AZorvTerrainActor* Terrain);

// --- Preparation edits (authority only; each is one subtract edit applied at once) ---
/// The edit record every preparation uses: subtract, yaw 0, full affinities, fill material 1,
/// no litre cap; the centre turned into the terrain actor's own frame.
FZorvOp MakePreparationOp(const AZorvTerrainActor& Terrain, const FVector& WorldCentre, EZorvOpShape Shape, const FVector& HalfExtents, float Radius,
                          uint8 NoiseCm, float Strength, float Power, uint8 Tier, uint8 ToolClass);
/// Digs out the axis-aligned box between two world corners whatever the material; the litres removed.
double CarveBox(AZorvTerrainActor* Terrain, const FVector& A, const FVector& B, uint8 NoiseCm = 0);
/// CarveBox by the names its users know it by: the rail slope's box cutter (no noise), the
/// world-generation cut (4 cm of noise) and the look-book's cut (the noise it asks for).
inline void CutGroundBox(AZorvTerrainActor* Terrain, const FVector& A, const FVector& B) { CarveBox(Terrain, A, B, 0); }
inline double WorldgenCutBox(AZorvTerrainActor* Terrain, const FVector& A, const FVector& B) { return CarveBox(Terrain, A, B, 4); }
inline double LookbookCutBox(AZorvTerrainActor* Terrain, const FVector& A, const FVector& B, uint8 NoiseCm) { return CarveBox(Terrain, A, B, NoiseCm); }
void CarveBoxAt(AZorvTerrainActor* Terrain, const FVector& Centre, const FVector& HalfExtents);
/// A sphere edit with blasting's tool class unless another is given.
FZorvOpResult BlastSphere(AZorvTerrainActor* Terrain, const FVector& Centre, float Radius, uint8 ToolClass = 5);

/// One slice of a shaft cut: its centre height and half height, cm.
struct FZorvShaftSlice
{
    float CentreZ = 0.f;
    float HalfHeight = 0.f;
};
/// The slices that sink a shaft from Top to Bottom: 100 cm apart from the top, the last one
/// shorter, each 2 cm taller at both ends so neighbours overlap; none unless Top is above Bottom.
TArray<FZorvShaftSlice> ShaftSlices(float TopZ, float BottomZ);
/// The shaft's axis the stage scenario keeps (X, Y, cm).
extern FVector2D GShaftCentre;
/// Cuts a 3 m square shaft at GShaftCentre from Top down to Bottom.
void SinkShaft(AZorvTerrainActor* Terrain, float TopZ, float BottomZ);
/// The floor point of the progression scenario's test pad, kept by CutTestPad.
extern FVector GPadPoint;
/// Clears a 6 m square pad from 60 cm below the ground under P to 200 cm above it and keeps
/// its floor point in GPadPoint.
void CutTestPad(const UWorld* World, AZorvTerrainActor* Terrain, const FVector& P);
} // namespace ZorvAutoTest
