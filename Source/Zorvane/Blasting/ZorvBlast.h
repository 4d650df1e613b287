#pragma once
// ZorvBlast: what every explosive shares: the kind of a charge tool and its blast radius, the
// server clock fuses burn by, where a sinking round's holes go, spawning a charge, and
// Detonate, the one function every explosion of the site goes through (a charge coming due, a
// stick going off in a hand, the self-tests). Game thread; the changing calls act only on the
// server.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Text.h"
#include "Engine/Core/Math/LinearColor.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Math/Vector2D.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Physics/CollisionTypes.h"

class AActor;
class AZorvExplosive;
class UObject;
class UAudioComponent;
class UMeshComponent;
class USceneComponent;
class UStaticMesh;
class UWorld;
class UZorvToolDef;
struct FZorvBlastRequest;

/// The kind of an explosive tool; one byte.
enum class EZorvChargeKind : uint8
{
    None = 0,
    Dynamite = 1,
    Shaped = 2,
    Round = 3,
};

/// What an event's random numbers are drawn for, so two draws at one spot and moment differ.
enum class EZorvBlastDraw : uint32
{
    ThrowYaw = 1,
    ThrowSpin = 2,
    DustAngle = 3,
};

namespace ZorvBlast
{
/// An Explosive tool's kind by its UseEffect ("Dynamite", "Shaped", "Round", any case); None for
/// any other tool, another class and no tool.
EZorvChargeKind ChargeKindOfTool(const UZorvToolDef* Tool);
/// The blast radius in cm: 100 without a tool; dynamite max(brush x 1.5, 120); a shaped charge
/// 170; a sinking round 250; any other tool max(brush, 100). The knock-back reaches twice it.
float ChargeRadius(const UZorvToolDef* Tool);

/// The clock fuses and firing times are kept on, the same on every machine: the game state's
/// server world time, the world's own time without a game state; 0 without a world.
double ServerSeconds(const UWorld* World);
/// Whether a charge goes off now: a lit fuse that has burnt down, or a box's firing time reached.
bool IsDue(bool bLit, double FuseEndsAt, double FireAt, double Now);
/// The random numbers of one event of a charge (its yaw and spin as it leaves a hand, where a
/// blast's dust comes down): a stream seeded by where it happens (whole cm), when (whole ms of
/// ServerSeconds) and what for. The same throw from the same spot at the same moment tumbles the
/// same way, whatever was drawn before it, so a run played again with the same inputs comes out
/// the same.
FRandomStream EventStream(const FVector& Where, double AtSeconds, EZorvBlastDraw Draw);

/// Appends a sinking round's nine holes: three rows across its footprint, walked as a serpentine
/// (row 0 left to right, row 1 back, row 2 left to right), at Centre's height.
void RoundHolePositions(const FVector& Centre, float YawDeg, const FVector2D& FootMin, const FVector2D& FootMax, TArray<FVector>& OutHoles);

/// A query tagged Tag that passes through every worker (and Also, when given).
FCollisionQueryParams QueryIgnoringWorkers(const UWorld* World, FName Tag, const AActor* Also);
/// The blasting box a placed, unlit charge is wired to: the nearest within 30 m; null otherwise.
AActor* FindBoxFor(const AZorvExplosive* Charge);

/// Server. Tells every worker of World with a controller, but Except, one line; with a Range
/// above 0 only those within Range cm of Point.
void MessageCrewNear(const UWorld* World, const FVector& Point, double Range, const FString& Text, const AActor* Except);
/// The crew name of a worker (or of the worker owning Actor), at most 20 characters; "Dave"
/// when nobody is known.
FString CrewName(const AActor* Actor);

/// The yaw of a sinking round set at Point by a worker looking along ViewYaw: lined up with the
/// nearest shaft wall within 260 cm (to 15 degrees) else with the view, on the op's byte grid.
float RoundYaw(const UWorld* World, const FVector& Point, float ViewYaw);
/// A round's footprint between the shaft walls: wall to wall in a 3 to 5 m shaft, 300 cm centred
/// in a narrower one, at most 250 cm to a side with no wall in reach.
void MeasureRoundFootprint(const UWorld* World, const FVector& Point, float Yaw, FVector2D& OutMin, FVector2D& OutMax);

/// Gives a marker (wire, hole, ring dash, fuse spark) its own instance of the find material with
/// Colour, Glow and roughness 0.6; the material is loaded once and kept.
void ApplyMarkerMaterial(UMeshComponent* Mesh, const FLinearColor& Colour, float Glow);
/// One of the engine's basic shapes ("Sphere", "Cube", "Cylinder"); null when missing.
UStaticMesh* LoadBasicShape(const char* Name);

/// A positional sound of the blasting kit ("SFX_FuseHiss", "SFX_BlastSiren") on Parent at
/// Offset, full within 150 cm and silent FalloffCm beyond; not started. Null when the sound is
/// missing.
UAudioComponent* MakeKitSound(AActor* Owner, USceneComponent* Parent, const char* SoundName, float FalloffCm, const FVector& Offset);

/// Where the fuse tip sits on a charge mesh, mesh space: its "Fuse" socket; else the end of its
/// bounds along X; (12, 0, 0) without a mesh.
FVector GetFuseOffset(const UStaticMesh* Mesh);

/// Server. Spawns a charge of Tool at Transform, placed (frozen, on a surface facing Normal) or
/// loose (flying off at Velocity with a tumble); Handler placed, threw or dropped it; a sinking
/// round takes Footprint (min, max) when given. The fuse is not lit here. Null without a world
/// or a tool.
AZorvExplosive* SpawnCharge(const UObject* WorldContext, const UZorvToolDef* Tool, const FTransform& Transform, bool bPlaced,
                            const FVector& Normal, const FVector& Velocity, AActor* Handler, const FVector2D* FootMin = nullptr,
                            const FVector2D* FootMax = nullptr);

/// Server. Resolves one blast: the cut by charge kind (none where a scaffold is anchored), the
/// spill a quarter second later, the credit and the sinking-round records, knock-backs, the
/// effect and the log line. The litres of ground removed; 0 on a client or without a tool.
double Detonate(const UObject* WorldContext, const FZorvBlastRequest& Request);
} // namespace ZorvBlast
