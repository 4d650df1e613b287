#pragma once
// The signs tour's helpers: the list of the site's signs to photograph (kit signs tagged
// "ZorvSign", loose text actors and the plates of the first hopper and terminal), where to stand
// to see one close or wide, the census of world text that floats instead of sitting on a mesh,
// a component by name and a sign's name. Game thread only (the pure ones: any thread).

#include "Engine/Core/Math/Box.h"
#include "Engine/Core/Math/Vector.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"

#include <initializer_list>

class AActor;
class APawn;
class UWorld;
class USceneComponent;
class UStaticMeshComponent;
class AZorvCharacter;

namespace ZorvAutoTestSigns
{
/// The text after "Sign." of the actor's first tag that starts with it (any case); the actor's
/// object name when no tag does; "?" without an actor.
FString SignName(const AActor* Actor);
/// The first scene component of the actor named like one of Names, tried in order (any case).
USceneComponent* FindNamedComponent(const AActor* Actor, std::initializer_list<const char*> Names);
/// The world box of a static mesh component's mesh; invalid without a mesh.
FBox MeshWorldBounds(const UStaticMeshComponent* Mesh);
/// Dir with its height dropped, of length 1; zero when shorter than 1e-4.
FVector FlatFacing(const FVector& Dir);
/// A label sits on its mesh when it lies strictly inside the mesh's box grown by 10 cm.
bool SitsOnMesh(const FBox& MeshBounds, const FVector& LabelAt);
/// How far from the sign the viewpoints stand: Size x 1.45 + 60, kept within 150..1100 cm.
double ViewDistance(float Size);
/// The viewpoint candidate at a yaw offset (degrees) from the sign's facing, near or far.
FVector EyeCandidate(const FZorvSignVisit& Visit, double OffsetDeg, bool bFar);

/// Empties Out and lists every sign of the world, highest first (SortVisits).
void VisitSigns(UWorld* World, TArray<FZorvSignVisit>& Out);
/// The viewpoint for one look at the sign: the first of the yaw offsets 0, 28, -28, 50, -50
/// whose view is clear, pulled in front of any ground in the way, and lifted 120 cm above the
/// ground under it for signs above ground.
FVector SignsEyeProbe(UWorld* World, const FZorvSignVisit& Visit, bool bFar, const APawn* Pawn);
/// Counts the world's text: name tags on pawns, labels on sign meshes and the floating rest,
/// which it returns and lists into List while that is shorter than 600 characters.
int32 CountWorldText(UWorld* World, int32& OutOnMeshes, int32& OutNameTags, FString& List);
/// The ground's height under (X, Y) on the terrain alone; 0 when no ground is found.
FVector SignsGroundZ(UWorld* World, double X, double Y);
/// Stops the worker, puts its camera at Eye with the head lamp as asked and looks at Target.
void PlacePawnEyeAt(AZorvCharacter* Character, const FVector& Eye, const FVector& Target, bool bLamp);
/// The same as PlacePawnEyeAt, by its other name.
inline void PlaceCameraAt(AZorvCharacter* Character, const FVector& Eye, const FVector& Target, bool bLamp) { PlacePawnEyeAt(Character, Eye, Target, bLamp); }
} // namespace ZorvAutoTestSigns
