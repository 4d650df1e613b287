#pragma once
// ZorvHoist: the small helpers the hoist, its skip and the sinking stage share: the metres text
// of their prompts, their prop meshes, the dark steel of their ropes, the straight rope drawn
// when simulated cables are off and the sweep down a shaft for its floor. Any machine; game
// thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"

class AZorvCharacter;
class UMaterialInterface;
class UStaticMesh;
class UStaticMeshComponent;
class UWorld;
struct FCollisionQueryParams;
struct FCollisionShape;
struct FHitResult;

namespace ZorvHoist
{
/// A length in cm as metres with one decimal: floor(cm x 0.1 + 0.5) x 0.1 ("12.3", "10.0").
FText MetresText(float LengthCm);
/// The props mesh "/Game/Zorvane/Art/Props/Name.Name", or null when there is none.
UStaticMesh* LoadPropMesh(const FString& MeshName);
/// The rope steel "MI_SteelDark", loaded once a run.
UMaterialInterface* GetRopeMaterial();
/// Shows Cylinder (the engine's 100 x 100 cm cylinder) as a straight rope from From to To,
/// RadiusCm thick, while the points are more than 2 cm apart; hidden otherwise.
void UpdateStraightRope(UStaticMeshComponent* Cylinder, const FVector& From, const FVector& To, float RadiusCm);
/// The same with the rope's thickness given directly as the cylinder's sideways scale, and the
/// length below which it hides (the stage's four ropes).
void PlaceRopeBetween(UStaticMeshComponent* Cylinder, const FVector& From, const FVector& To, double SideScale, double MinLengthCm);
/// The engine cylinder "/Engine/BasicShapes/Cylinder.Cylinder".
UStaticMesh* CylinderMesh();
/// Sweeps Shape from Start to End against world-static geometry that stops what moves (the
/// ground, built floors, machines), passing through the colliders that only answer queries
/// (the finds' trace colliders, which a skip or a stage would go through); the first such hit
/// in OutHit. Params' ignored actors and components are kept.
bool SweepFloor(const UWorld* World, FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rotation,
                const FCollisionShape& Shape, const FCollisionQueryParams& Params);
/// The first worker standing under a load that hangs in Frame (its x and y), HalfX by HalfY cm
/// about it, whose bottom is at BottomNowZ and is to come down to BottomNextZ: a worker below
/// the load now, with the top of the head where it is going. Skip (may be null) passes over the
/// workers it names (those riding the load). Null when nobody is in the way.
AZorvCharacter* FindWorkerBelow(const UWorld* World, const FTransform& Frame, double HalfX, double HalfY, double BottomNowZ, double BottomNextZ,
                                const TFunction<bool(const AZorvCharacter&)>& Skip = nullptr);
} // namespace ZorvHoist
