#pragma once
// The critter puppet kit of the "critters3" self-test: puppets that wear Frankie's or Kevin's
// skeletal mesh on the critters' walking rig and are posed from a record of pose inputs, the
// measurements of a puppet's tail against the ground and of a held item against its face, the
// ground probe and camera helpers the scenario shoots with, and the series of posed shots. The
// puppets are bare actors built at run time; nothing here is replicated. Game thread only (the
// pure ones: any thread).

#include "Engine/Core/Math/Quat.h"
#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Zorvane/Test/ZorvAutoTestHelpers.h"

class AZorvAutoTest;
class AZorvCharacter;
class AActor;
class UPoseableMeshComponent;
class USceneComponent;
class UStaticMesh;
class UStaticMeshComponent;
class UWorld;

/// The state of the one shot series a scenario runs at a time: which shot is next, whether it
/// is posed and taken, and when (step seconds and the scenario's frame count).
struct FZorvShotSeries
{
    int32 Next = 0;
    bool bPosed = false;
    bool bShotTaken = false;
    float PoseTime = 0.f;
    int64 PoseFrame = 0;
    int64 ShotFrame = 0;

    void Reset()
    {
        Next = 0;
        bPosed = false;
        bShotTaken = false;
    }
};

namespace ZorvAutoTestCritters
{
/// The longest side a held item is shrunk to by automatic scale, cm: Frankie's mouth and Kevin's.
constexpr float FrankieHoldCm = 46.f, KevinHoldCm = 28.f;

/// A fresh record: no actor, unbound rig, Frankie's gait, all pose inputs 0, tail values reset.
TSharedPtr<FZorvCritterPuppet> NewPuppetRecord();
/// A puppet wearing SKM_Frankie (or SKM_Kevin) on its own actor at the world origin, its rig
/// bound to the skin. Without the mesh the record comes back without an actor.
TSharedPtr<FZorvCritterPuppet> SpawnPuppet(UWorld* World, bool bKevin);
/// Stands the puppet on the ground under Point facing Yaw (degrees) and shows it; the ground
/// point becomes its Spot. Nothing without its actor.
void PlacePuppet(const TSharedPtr<FZorvCritterPuppet>& Puppet, const FVector& Point, float YawDeg);
/// Hides the puppet's actor (nothing without one).
void HidePuppet(const TSharedPtr<FZorvCritterPuppet>& Puppet);
/// Poses a shown puppet for one frame, hangs its held item at the mouth and updates its tail
/// values. Nothing for a missing record, actor or skin, or a hidden actor.
void TickPuppet(const TSharedPtr<FZorvCritterPuppet>& Puppet, float DeltaSeconds);
/// Every pose input 0 but the hold input, which says whether an item is held.
void ClearPose(FZorvCritterPuppet& Puppet);
/// Puts Mesh in the puppet's mouth at Scale (0 or less: automatic) and sets the hold input;
/// no mesh puts the held item away. Nothing without the held-item component.
void GiveHeld(const TSharedPtr<FZorvCritterPuppet>& Puppet, UStaticMesh* Mesh, float Scale);
/// The automatic hold scale for a box of Size: shrunk until its longest side fits LimitCm,
/// never enlarged.
float AutoHoldScale(const FVector& Size, float LimitCm);
/// How a held item of box Size lies in the mouth: its longest side across the mouth (+Y), its
/// shortest upright, the middle one forward; a given scale adds a half turn about its own Z.
FQuat HeldRotationFor(const FVector& Size, bool bScaleGiven);
/// The local bounds of a mesh, false without render data.
bool MeshBounds(const UStaticMesh* Mesh, FVector& OutMin, FVector& OutMax);
/// How far (cm) Held reaches back behind Mouth along Frame's forward axis: the mouth's local x
/// less the smallest local x of the box's eight corners; 0 for a missing, hidden or empty one.
float DepthBehindTeeth(const FTransform& Frame, const UStaticMeshComponent* Held, const FVector& Mouth);
/// The same from a box and the world transform it is drawn with.
float DepthBehindTeethOfBox(const FTransform& Frame, const FTransform& BoxToWorld, const FVector& BoxMin, const FVector& BoxMax,
                            const FVector& Mouth);
/// The tail's lowest point above Height: min of tail1..tail3 and the tip beyond tail3 (0.6 of
/// the last segment further on); 1e9 without a skin.
float TailLowestAbove(const UPoseableMeshComponent* Skin, double Height);
/// max(tail3, tip) above Height; -1e9 without a skin.
float TailTipHighestAbove(const UPoseableMeshComponent* Skin, double Height);
/// The two rules above from the three tail heights.
float TailLowestOf(double Z1, double Z2, double Z3, double Height);
float TailTipHighestOf(double Z2, double Z3, double Height);
/// A bone's world location on the skin (zero without the skin or the bone).
FVector BoneLocation(const UPoseableMeshComponent* Skin, const char* Bone);

/// The ground under P: the "Critters3Ground" trace from 400 cm above to 1200 cm below, through
/// the characters, Frankie and Kevin; P itself when nothing is hit.
FVector GroundAt(const UWorld* World, const FVector& P);
/// Whether a visibility trace from Target to Camera hits anything but the characters and the
/// critters: a camera there would not see Target.
bool IsSightBlocked(const UWorld* World, const FVector& Target, const FVector& Camera);
/// Puts the pawn's camera on Point looking at Target with a field of view of FovDeg.
void PlaceCamera(AZorvCharacter* Pawn, AZorvAutoTest& Runner, const FVector& Point, const FVector& Target, float FovDeg);
/// The camera on an orbit about the puppet: YawOffset from its facing, Pitch up, Distance away,
/// looking at its Spot raised by Height and moved a little back along its facing.
void OrbitShot(AZorvCharacter* Pawn, AZorvAutoTest& Runner, const TSharedPtr<FZorvCritterPuppet>& Puppet, float YawOffset, float Pitch, float Distance,
               float FovDeg, float Height);
/// The unit vector of the rotation (pitch, yaw, 0), degrees.
FVector DirectionOf(float PitchDeg, float YawDeg);

/// The first shaded spot on the rings about a stage spot, and its ring's radius (cm).
struct FZorvShadeSpot
{
    bool bFound = false;
    FVector Point = FVector::ZeroVector;
    float RadiusCm = -1.f;
};
/// Searches rings of 200, 300 .. 3000 cm about Stage, 10 degrees apart from angle 0: a
/// candidate is the open ground under the ring point (Ground gives none for a floor indoors),
/// skipped when more than 150 cm above or below Stage, and taken when all six of its probes
/// (three across the shadow by two along it, 20 cm up) are shaded. Side and Along are the
/// horizontal unit vectors across and along the shadow.
FZorvShadeSpot FindShadeSpot(const FVector& Stage, const FVector& Side, const FVector& Along,
                             const TFunction<TOptional<FVector>(const FVector&)>& Ground, const TFunction<bool(const FVector&)>& IsShaded);
/// GroundAt when what it finds is the terrain itself, open ground a critter stands on outdoors;
/// none on a building's floor or a prop.
TOptional<FVector> OpenGroundAt(const UWorld* World, const FVector& P);
/// Whether a hit on Component of Owner stops sunlight: a visible shadow-casting mesh of a shown
/// actor, or a collision shape (never drawn; or no component) of a shown actor that draws a
/// shadow-casting mesh, itself or through the actors attached to it.
bool BlocksSunlight(const USceneComponent* Component, const AActor* Owner);
/// Whether a sunbeam to Probe is blocked: a visibility trace toward the sun (SunDir is the way
/// the light travels) whose hit stops sunlight (BlocksSunlight); any other hit is looked through
/// from 5 cm beyond it, six traces at most. Characters are looked through.
bool IsProbeShaded(const UWorld* World, const FVector& Probe, const FVector& SunDir);

/// One tick of a shot series of Count shots: poses shot i, takes it once Settle seconds and 3
/// frames have passed, and moves on 2 frames later. True once every shot is taken.
bool RunShotSeries(FZorvShotSeries& Series, float StepTime, int64 Frame, int32 Count, float Settle, const TFunction<void(int32)>& Pose,
                   const TFunction<void(int32)>& Shoot, const TFunction<void(int32)>& After);
} // namespace ZorvAutoTestCritters
