#pragma once
// ZorvPhysics: pushes of the physics comedy that act on everything loose, not on one body: the
// radial blast that explosions use to throw loose bodies and damage breakables (game thread,
// server only); and the physics self-tests' skeletal cloth cape (game thread, any machine).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Vector.h"

class AActor;
class IZorvRagdollBody;
class USkeletalMeshComponent;
class AZorvTerrainActor;
class UObject;

namespace ZorvPhysics
{
/// The blast's falloff at Distance of Radius: 1 at the centre, 0 at the edge and beyond.
double BlastFalloff(double Distance, double Radius);
/// The speed (cm/s) a blast of Strength at falloff M gives a body of MassKg: full for 60 kg and
/// less, a share of 60 / mass above, never below a twentieth.
double BlastSpeed(double MassKg, double Strength, double M);
/// The direction a blast throws a body at Target from Origin: outwards, lifted towards up.
FVector BlastDirection(const FVector& Origin, const FVector& Target);
/// The damage a blast at falloff M does a breakable: a sure break inside 85 % of its radius, a
/// scratch at the rim.
float BlastDamage(double M);

/// The terrain actor of the object's world, or null.
AZorvTerrainActor* TerrainOf(const UObject* WorldContext);

/// Throws the simulating bodies and damages the breakables within Radius of Origin that the
/// ground does not shield (walls and props do not), Strength (cm/s) falling off with distance;
/// workers are left to the slapstick. Each actor is affected once; the number affected. 0
/// without a world, on a client, or with no radius or strength.
int32 ApplyRadialBlast(const UObject* WorldContext, const FVector& Origin, float Radius, float Strength, AActor* Instigator);

/// The cape asset and its cloth material.
inline constexpr const char* SkeletalClothCapePath = "/Game/Zorvane/Art/Physics/SKM_ClothCape.SKM_ClothCape";
inline constexpr const char* ClothCapeMaterialPath = "/Game/Zorvane/Art/Physics/M_ClothCape.M_ClothCape";

/// Hangs the prototype skeletal cloth cape on the worker: a new transient skeletal mesh
/// component on the worker's actor showing "SKM_ClothCape", attached to the body mesh and
/// following its pose, with no collision, unseen by its owner, registered; "M_ClothCape" goes
/// into slot 0 when that holds no material. Null without a worker, a body mesh or the asset.
USkeletalMeshComponent* AttachSkeletalClothCape(IZorvRagdollBody* Character);

/// Under the switch "ZorvHangWatch", starts the game thread's hang watch once per process (the
/// ragdoll component's begin-play calls it too) and logs "[HangWatch] watching the game
/// thread". Call it on the game thread: that is the thread watched.
void StartHangWatch();
} // namespace ZorvPhysics
