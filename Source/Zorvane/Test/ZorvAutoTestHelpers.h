#pragma once
// Small helpers the scenarios call from many steps: where a worker's eye is and how to turn a
// view toward a point, the point at an actor's feet, hiding a critter puppet's held item, the
// order in which the signs tour visits the signs, and the crash dialog hook that every run
// installs. They keep no state of their own. Game thread only (the pure ones: any thread).

#include "Engine/Core/Math/Rotator.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Zorvane/Critters/ZorvCritterRig.h"

class AActor;
class AZorvCharacter;
class USceneComponent;
class UPoseableMeshComponent;
class UStaticMeshComponent;

/// One critter puppet as the critter self-tests build it and share it: a bare actor wearing a
/// critter's skeletal mesh on the walking rig, the component that shows the puppet's held item
/// and whether that item is shown, the rig's gait and pose inputs, where it was last stood and
/// its tail measured against that ground (ZorvAutoTestCritters builds and poses it).
struct FZorvCritterPuppet
{
    TWeakObjectPtr<USceneComponent> ItemComponent;
    bool bItemShown = false;

    TWeakObjectPtr<AActor> Actor;
    TWeakObjectPtr<UPoseableMeshComponent> Skin;
    /// The held item's mesh component; the same component as ItemComponent.
    TWeakObjectPtr<UStaticMeshComponent> Held;
    FZorvCritterRig Rig;
    FZorvCritterGait Gait = FZorvCritterGait::Frankie();
    FZorvCritterPose Pose;
    bool bKevin = false;
    /// The ground point where the puppet was last placed, cm.
    FVector Spot = FVector::ZeroVector;
    /// The held item's rotation and uniform scale relative to the actor.
    FQuat HeldRotation = FQuat::Identity;
    float HeldScale = 1.f;
    /// Running lowest point of the tail and highest tail tip above Spot's height, cm.
    float TailLowest = 1e9f;
    float TailHighest = -1e9f;
};

/// One sign the signs tour visits: its name and the point it looks at, whose height decides the
/// order.
struct FZorvSignVisit
{
    FString Name;
    FVector ReferencePoint = FVector::ZeroVector;
    /// The height band of the point, worked out by ZorvAutoTestSigns::AssignHeightBands before
    /// sorting: 0 for the highest band, one more for each band below.
    int32 HeightBand = 0;
    /// The part of the sign to look at.
    TWeakObjectPtr<USceneComponent> Component;
    /// The way the sign faces, horizontal and of length 1 (zero when it has no horizontal part).
    FVector Facing = FVector::ZeroVector;
    /// How big the sign is, cm: the viewing distance grows with it.
    float Size = 0.f;
    /// The point lies more than 300 cm below height 0: an underground sign.
    bool bDeep = false;
};

namespace ZorvAutoTest
{
/// Where a worker looks from: its first-person camera (the pawn's eye without one).
FVector EyePoint(const AZorvCharacter* Character);
/// The view rotation from Eye toward Point: yaw atan2(y, x), pitch atan2(z, length of (x, y)),
/// both in degrees, roll 0.
FRotator LookRotation(const FVector& Eye, const FVector& Point);
/// The location of the actor's root component 30 cm lower; (0, 0, -30) without a root.
FVector FeetPoint(const AActor* Actor);

/// Switches off the platform's own crash report dialog, once per process, when the platform
/// has the console variable for it; crash reports are the field notes' business.
void InstallCrashDialogHook();

/// Offscreen self-test runs draw only the frames a screenshot, a photo or a thumbnail needs: the
/// software rasteriser takes a large part of a second for a full site frame, and nothing else of
/// a scenario looks at pixels. A window keeps drawing every frame so a watcher sees the run.
void DrawOffscreenOnlyWhenAsked();
} // namespace ZorvAutoTest

namespace ZorvAutoTestCritters
{
/// Hides the puppet's held item (without its children) while the component lives and clears
/// the item-shown flag and the hold input in any case. Nothing for an empty pointer.
void HidePuppetItem(const TSharedPtr<FZorvCritterPuppet>& Puppet);
/// The same: the puppet puts its item away; the actor and the record stay.
inline void DestroyPuppet(const TSharedPtr<FZorvCritterPuppet>& Puppet) { HidePuppetItem(Puppet); }
} // namespace ZorvAutoTestCritters

namespace ZorvAutoTestSigns
{
/// Heights within this of each other, cm, count as the same height.
constexpr double SameHeightToleranceCm = 1.0;

/// Quantises the reference heights into bands before sorting: walking the signs from the
/// highest down, a sign starts a new band when it lies more than 1 cm below the previous
/// one, so signs within 1 cm of their neighbour share a band. Unlike a pairwise 1 cm
/// tolerance this is transitive, so the visit order is a strict order a sort can rely on.
void AssignHeightBands(TArray<FZorvSignVisit>& Visits);
/// A goes before B: the higher band first; within a band by name, case-insensitively; equal
/// names by height, higher first.
bool SignVisitLess(const FZorvSignVisit& A, const FZorvSignVisit& B);
/// AssignHeightBands, then a sort by SignVisitLess: the highest signs first, signs at the same
/// height by name.
void SortVisits(TArray<FZorvSignVisit>& Visits);
} // namespace ZorvAutoTestSigns
