/*
 * Stages critter puppets for test shots and measures what they show. SpawnPuppet builds the actor,
 * PlacePuppet sets it on the ground, GiveHeld gives it an item, and TickPuppet poses it, all
 * through one shared FZorvCritterPuppet record. PlacePuppet has to come before the tail figures
 * count, since they are taken against the Spot it stores. The remaining functions find ground and
 * shade by line traces, aim the pawn's camera, and spread pose and shot over several frames.
 */
#include "Zorvane/Test/ZorvAutoTestCritters.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/Render/Components/MeshComponent.h"
#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/Components/SkeletalMesh.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Critters/ZorvCritters.h"
#include "Zorvane/Critters/ZorvFrankie.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>


namespace
{
const char* const FrankieMeshPath = "/Game/Zorvane/Art/Critters/SKM_Frankie.SKM_Frankie";
const char* const KevinMeshPath = "/Game/Zorvane/Art/Critters/SKM_Kevin.SKM_Kevin";

// A puppet counts as shown only with a live, unhidden actor and a skin; TickPuppet skips it
// otherwise, so hidden puppets add nothing to the tail extremes.
bool IsShown(const FZorvCritterPuppet& Puppet)
{
    const AActor* Actor = Puppet.Actor.Get();
    return Actor && !Actor->IsHidden() && Puppet.Skin.Get();
}

void NoCollision(USceneComponent* Component)
{
    if (UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component))
    {
        Primitive->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    }
}
} // namespace

namespace ZorvAutoTestCritters
{
TSharedPtr<FZorvCritterPuppet> NewPuppetRecord()
{
    return std::make_shared<FZorvCritterPuppet>();
}

// The returned pointer is never null. If the world, mesh or actor is missing, the record comes
// back with only its kind and gait set, and PlacePuppet, HidePuppet and TickPuppet then do nothing
// with it.
TSharedPtr<FZorvCritterPuppet> SpawnPuppet(UWorld* World, bool bKevin)
{
    TSharedPtr<FZorvCritterPuppet> Puppet = NewPuppetRecord();
    Puppet->bKevin = bKevin;
    Puppet->Gait = bKevin ? FZorvCritterGait::Kevin() : FZorvCritterGait::Frankie();
    USkeletalMesh* Mesh = Cast<USkeletalMesh>(FAssetRegistry::Get().LoadObjectByPath(bKevin ? KevinMeshPath : FrankieMeshPath));
    if (!World || !Mesh)
    {
        return Puppet;
    }
    FActorSpawnParameters Params;
    // The puppet is created at the world origin and moved later, so whatever stands at the origin
    // must not stop the spawn.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
    if (!Actor)
    {
        return Puppet;
    }
    USceneComponent* Root = NewObject<USceneComponent>(Actor, nullptr, FName("PuppetRoot"));
    Actor->SetRootComponent(Root);
    Root->RegisterComponent();

    UPoseableMeshComponent* Skin = NewObject<UPoseableMeshComponent>(Actor, nullptr, FName("PuppetSkin"));
    Skin->SetupAttachment(Root);
    // The puppet is a plain AActor, which the ground and sight queries do not ignore the way they
    // ignore Frankie and Kevin. Without this, its own skin could be hit by the traces.
    NoCollision(Skin);
    Skin->RegisterComponent();
    Skin->SetSkeletalMesh(Mesh);

    UStaticMeshComponent* Held = NewObject<UStaticMeshComponent>(Actor, nullptr, FName("PuppetHeld"));
    Held->SetupAttachment(Root);
    NoCollision(Held);
    Held->RegisterComponent();
    // Hidden until GiveHeld has a mesh for it; TickPuppet uses this visibility to decide whether
    // there is an item to place.
    Held->SetVisibility(false, false);

    Puppet->Actor = Actor;
    Puppet->Skin = Skin;
    Puppet->Held = Held;
    Puppet->ItemComponent = Held;
    if (Puppet->Rig.Bind(Skin))
    {
        // The mesh's own forward (pelvis to head) onto the actor's +X.
        Skin->SetRelativeRotation(FRotator(0.0, Puppet->Rig.YawOffset, 0.0));
    }
    return Puppet;
}

// Only X and Y of Point are kept when ground is found, as the height comes from GroundAt. The
// puppet is also made visible, undoing HidePuppet.
void PlacePuppet(const TSharedPtr<FZorvCritterPuppet>& Puppet, const FVector& Point, float YawDeg)
{
    AActor* Actor = Puppet ? Puppet->Actor.Get() : nullptr;
    if (!Actor)
    {
        return;
    }
    const FVector Ground = GroundAt(Actor->GetWorld(), Point);
    // Spot is the height that TickPuppet measures the tail from and the point that OrbitShot aims
    // around.
    Puppet->Spot = Ground;
    Actor->SetActorLocationAndRotation(Ground, FRotator(0.0, YawDeg, 0.0), false, nullptr, ETeleportType::TeleportPhysics);
    Actor->SetActorHiddenInGame(false);
}

void HidePuppet(const TSharedPtr<FZorvCritterPuppet>& Puppet)
{
    if (AActor* Actor = Puppet ? Puppet->Actor.Get() : nullptr)
    {
        Actor->SetActorHiddenInGame(true);
    }
}

// Resets the whole pose except Carry, so a puppet holding an item goes on holding it when the next
// pose is built.
void ClearPose(FZorvCritterPuppet& Puppet)
{
    const float Hold = Puppet.Pose.Carry;
    Puppet.Pose = FZorvCritterPose();
    Puppet.Pose.Carry = Hold;
}

void TickPuppet(const TSharedPtr<FZorvCritterPuppet>& Puppet, float DeltaSeconds)
{
    if (!Puppet || !IsShown(*Puppet))
    {
        return;
    }
    UPoseableMeshComponent* Skin = Puppet->Skin.Get();
    // The rig must be posed first: the mouth and tail bones read below have to belong to this
    // tick's pose, or the item would trail one tick behind the head.
    Puppet->Rig.Pose(Puppet->Pose, Puppet->Gait, DeltaSeconds);

    UStaticMeshComponent* Held = Puppet->Held.Get();
    const USceneComponent* Root = Puppet->Actor->GetRootComponent();
    FVector Min, Max;
    if (Held && Root && Held->IsVisible() && MeshBounds(Held->GetStaticMesh(), Min, Max))
    {
        // The item hangs on the root, not on the mouth bone, so the mouth's world position is
        // turned into root space before the item's offset is worked out.
        const FVector Mouth = Root->GetComponentTransform().InverseTransformPosition(BoneLocation(Skin, "mouth"));
        Held->SetRelativeLocation(ZorvCritters::RotatedBoundsOffset(Mouth, Min, Max, Puppet->HeldRotation, Puppet->HeldScale));
        Held->SetRelativeRotation(Puppet->HeldRotation.Rotator());
    }
    const double H = Puppet->Spot.Z;
    // These extremes only widen from tick to tick and are not reset here, so they cover the
    // puppet's whole shown time until the caller sets them afresh.
    Puppet->TailLowest = std::min(Puppet->TailLowest, TailLowestAbove(Skin, H));
    Puppet->TailHighest = std::max(Puppet->TailHighest, TailTipHighestAbove(Skin, H));
}

bool MeshBounds(const UStaticMesh* Mesh, FVector& OutMin, FVector& OutMax)
{
    if (!Mesh || !Mesh->GetRenderMesh())
    {
        return false;
    }
    FRenderVec3 A, B;
    Mesh->GetRenderMesh()->GetLocalBounds(A, B);
    OutMin = FVector(A.X, A.Y, A.Z);
    OutMax = FVector(B.X, B.Y, B.Z);
    return true;
}

// Shrinks an item so its longest side fits LimitCm, and never enlarges it. With a limit of 20, a
// side of 80 gives 0.25 and a side of 10 stays at 1. Counting the longest side as at least 1 keeps
// an empty box from dividing by zero.
float AutoHoldScale(const FVector& Size, float LimitCm)
{
    const double Longest = std::max({Size.X, Size.Y, Size.Z, 1.0});
    return float(std::min(1.0, double(LimitCm) / Longest));
}

FQuat HeldRotationFor(const FVector& Size, bool bScaleGiven)
{
    const FQuat Lay = ZorvCritters::AlignLongestAxis(Size, FVector(0, 1, 0), FVector(0, 0, 1));
    // The given-scale props (the stick) are modelled back to front: a half turn about their own up.
    return bScaleGiven ? Lay * FQuat(FVector(0, 0, 1), 3.14159265358979) : Lay;
}

// A positive Scale is used as given and also selects the half turn in HeldRotationFor; zero or
// less asks for an automatic size by the critter's limit. The item reaches the mouth only at the
// next TickPuppet, which needs the scale and rotation stored here.
void GiveHeld(const TSharedPtr<FZorvCritterPuppet>& Puppet, UStaticMesh* Mesh, float Scale)
{
    UStaticMeshComponent* Held = Puppet ? Puppet->Held.Get() : nullptr;
    if (!Held)
    {
        return;
    }
    FVector Min, Max;
    if (!MeshBounds(Mesh, Min, Max))
    {
        // A mesh without bounds cannot be sized or placed, so the puppet ends up without an item
        // rather than with the previous one.
        HidePuppetItem(Puppet);
        return;
    }
    Held->SetStaticMesh(Mesh);
    const FVector Size = Max - Min;
    Puppet->HeldScale = Scale > 0.f ? Scale : AutoHoldScale(Size, Puppet->bKevin ? KevinHoldCm : FrankieHoldCm);
    Puppet->HeldRotation = HeldRotationFor(Size, Scale > 0.f);
    Held->SetRelativeScale3D(FVector(Puppet->HeldScale));
    Held->SetVisibility(true, false);
    Puppet->bItemShown = true;
    Puppet->Pose.Carry = 1.f;
}

// Measures along Frame's X how far the box reaches behind the mouth. With the mouth at 12 and the
// rearmost corner at 9 the result is 3; a box starting at 14 gives -2, wholly in front. All eight
// corners are needed because the box may be turned against Frame.
float DepthBehindTeethOfBox(const FTransform& Frame, const FTransform& BoxToWorld, const FVector& BoxMin, const FVector& BoxMax, const FVector& Mouth)
{
    const double D = Frame.InverseTransformPosition(Mouth).X;
    double E = 1e30;
    for (int32 I = 0; I < 8; ++I)
    {
        const FVector Corner((I & 1) ? BoxMax.X : BoxMin.X, (I & 2) ? BoxMax.Y : BoxMin.Y, (I & 4) ? BoxMax.Z : BoxMin.Z);
        E = std::min(E, Frame.InverseTransformPosition(BoxToWorld.TransformPosition(Corner)).X);
    }
    return float(D - E);
}

float DepthBehindTeeth(const FTransform& Frame, const UStaticMeshComponent* Held, const FVector& Mouth)
{
    FVector Min, Max;
    if (!Held || !Held->IsVisible() || !MeshBounds(Held->GetStaticMesh(), Min, Max))
    {
        // No visible item reads as 0, the same as a box that just touches the mouth plane, so a
        // caller has to know by other means that something is held.
        return 0.f;
    }
    return DepthBehindTeethOfBox(Frame, Held->GetComponentTransform(), Min, Max, Mouth);
}

// A missing skin, mesh or bone yields the zero vector, which cannot be told apart from a bone at
// the world origin.
FVector BoneLocation(const UPoseableMeshComponent* Skin, const char* Bone)
{
    if (!Skin || !Skin->GetSkeletalMesh() || !Skin->DoesSocketExist(FName(Bone)))
    {
        return FVector::ZeroVector;
    }
    return Skin->GetSocketTransform(FName(Bone)).GetLocation();
}

// The tail goes on past its last bone, so the tip is extended by 0.6 of the last segment. With
// heights 20, 15 and 10 over ground at 2, the tip is 10 - 3 = 7 and the result 5.
float TailLowestOf(double Z1, double Z2, double Z3, double Height)
{
    const double Tip = Z3 + 0.6 * (Z3 - Z2);
    return float(std::min({Z1, Z2, Z3, Tip}) - Height);
}

// Looks at the tail's end alone, so a high tail base does not count. Z2 = 10 and Z3 = 15 put the
// tip at 18; over ground at 2 that gives 16.
float TailTipHighestOf(double Z2, double Z3, double Height)
{
    const double Tip = Z3 + 0.6 * (Z3 - Z2);
    return float(std::max(Z3, Tip) - Height);
}

float TailLowestAbove(const UPoseableMeshComponent* Skin, double Height)
{
    if (!Skin || !Skin->GetSkeletalMesh())
    {
        // A huge value loses every std::min in TickPuppet, so a missing skin leaves TailLowest
        // alone. TailTipHighestAbove returns the negative counterpart for std::max.
        return 1e9f;
    }
    return TailLowestOf(BoneLocation(Skin, "tail1").Z, BoneLocation(Skin, "tail2").Z, BoneLocation(Skin, "tail3").Z, Height);
}

float TailTipHighestAbove(const UPoseableMeshComponent* Skin, double Height)
{
    if (!Skin || !Skin->GetSkeletalMesh())
    {
        return -1e9f;
    }
    return TailTipHighestOf(BoneLocation(Skin, "tail2").Z, BoneLocation(Skin, "tail3").Z, Height);
}

namespace
{
// A query that looks through the crew, Frankie and Kevin.
FCollisionQueryParams PastCrewAndCritters(const UWorld* World, const char* Tag)
{
    FCollisionQueryParams Params(FName(Tag), false);
    ZorvCritters::IgnoreCrew(World, Params);
    for (AZorvFrankie* Frankie : TActorRange<AZorvFrankie>(const_cast<UWorld*>(World)))
    {
        ZorvCritters::IgnoreActor(Frankie, Params);
    }
    for (AZorvKevin* Kevin : TActorRange<AZorvKevin>(const_cast<UWorld*>(World)))
    {
        ZorvCritters::IgnoreActor(Kevin, Params);
    }
    return Params;
}

// The "Critters3Ground" trace: the hit, if any.
TOptional<FHitResult> TraceGround(const UWorld* World, const FVector& P)
{
    if (!World)
    {
        return {};
    }
    const FCollisionQueryParams Params = PastCrewAndCritters(World, "Critters3Ground");
    FHitResult Hit;
    // The ray runs from 400 above P to 1200 below it, so P may lie somewhat under the surface. The
    // first hit wins: a roof less than 400 above P is taken as the ground.
    if (World->LineTraceSingleByChannel(Hit, P + FVector(0, 0, 400), P - FVector(0, 0, 1200), ECC_WorldStatic, Params) && Hit.bBlockingHit)
    {
        return Hit;
    }
    return {};
}
} // namespace

// Without a world the answer is false, the same as a clear view.
bool IsSightBlocked(const UWorld* World, const FVector& Target, const FVector& Camera)
{
    FHitResult Hit;
    return World && World->LineTraceSingleByChannel(Hit, Target, Camera, ECC_Visibility, PastCrewAndCritters(World, "Critters3Sight")) && Hit.bBlockingHit;
}

// With no hit, P itself comes back unchanged, so a caller cannot tell a miss from ground exactly
// at P. OpenGroundAt reports the miss.
FVector GroundAt(const UWorld* World, const FVector& P)
{
    const TOptional<FHitResult> Hit = TraceGround(World, P);
    return Hit ? Hit->ImpactPoint : P;
}

TOptional<FVector> OpenGroundAt(const UWorld* World, const FVector& P)
{
    const TOptional<FHitResult> Hit = TraceGround(World, P);
    // The first thing hit from above must be the terrain itself; ground under a prop or a roof is
    // refused.
    if (!Hit || !Cast<AZorvTerrainActor>(Hit->GetActor()))
    {
        return {};
    }
    return Hit->ImpactPoint;
}

FVector DirectionOf(float PitchDeg, float YawDeg)
{
    return FRotator(PitchDeg, YawDeg, 0.0).Vector();
}

void PlaceCamera(AZorvCharacter* Pawn, AZorvAutoTest& Runner, const FVector& Point, const FVector& Target, float FovDeg)
{
    (void)Runner;
    if (!Pawn)
    {
        return;
    }
    if (UCharacterMovementComponent* Move = Pawn->GetCharacterMovement())
    {
        // Clears leftover movement so the pawn does not drift away from the point it is put at.
        Move->Velocity = FVector::ZeroVector;
    }
    const FVector Eye = ZorvAutoTest::EyePoint(Pawn);
    // Moves the actor by the distance its eye is off. With the eye 160 above the actor's location,
    // the actor ends 160 below Point and the eye exactly on it.
    Pawn->SetActorLocation(Pawn->GetActorLocation() + (Point - Eye), false, nullptr, ETeleportType::TeleportPhysics);
    Pawn->CameraFieldOfViewDeg = FovDeg;
    if (AZorvPlayerController* Controller = Cast<AZorvPlayerController>(Pawn->GetController()))
    {
        Controller->TestFieldOfViewDeg = FovDeg;
    }
    // Aiming comes after the move, since the direction to Target depends on where the eye now is.
    AZorvAutoTest::LookAt(Pawn, Target);
}

// YawOffset is counted from the puppet's heading: 0 views it from the front, 180 from behind.
// Pitch lifts the camera, so 30 degrees at distance 100 puts it 50 above the target.
void OrbitShot(AZorvCharacter* Pawn, AZorvAutoTest& Runner, const TSharedPtr<FZorvCritterPuppet>& Puppet, float YawOffset, float Pitch, float Distance,
               float FovDeg, float Height)
{
    const AActor* Actor = Puppet ? Puppet->Actor.Get() : nullptr;
    if (!Actor)
    {
        return;
    }
    const FVector F = Actor->GetRootComponent() ? Actor->GetActorForwardVector() : FVector(1, 0, 0);
    const double Back = Puppet->bKevin ? -4.0 : -6.0;
    // The target sits a few units behind Spot along the puppet's forward, since Back is negative,
    // and Height above the ground.
    const FVector T = Puppet->Spot + F * Back + FVector(0, 0, Height);
    const FVector Dir = DirectionOf(Pitch, float(Actor->GetActorRotation().Yaw) + YawOffset);
    PlaceCamera(Pawn, Runner, T + Dir * double(Distance), T, FovDeg);
}

// Searches outward in rings, so the first match lies in the nearest ring that has one. Up to 29
// rings of 36 angles are tried, 1044 places with as many as six shade probes each, which is costly
// when nothing fits. Ground and IsShaded must both be callable.
FZorvShadeSpot FindShadeSpot(const FVector& Stage, const FVector& Side, const FVector& Along,
                             const TFunction<TOptional<FVector>(const FVector&)>& Ground, const TFunction<bool(const FVector&)>& IsShaded)
{
    constexpr double DegToRad = 3.14159265358979 / 180.0;
    for (int32 Radius = 200; Radius <= 3000; Radius += 100)
    {
        for (int32 Angle = 0; Angle < 360; Angle += 10)
        {
            const double A = double(Angle) * DegToRad;
            const TOptional<FVector> Found = Ground(Stage + FVector(std::cos(A), std::sin(A), 0.0) * double(Radius));
            // Places without ground, or more than 150 above or below the stage, are dropped before
            // the dearer shade probes.
            if (!Found || std::fabs(Found->Z - Stage.Z) > 150.0)
            {
                continue;
            }
            const FVector G = *Found;
            bool bAll = true;
            for (int32 I = 0; I < 6 && bAll; ++I)
            {
                // Six probes form a 3 by 2 grid, 20 above the ground: -90, 0 or 90 along Side and
                // -50 or 50 along Along. I = 5 gives 90 and 50. One lit probe rejects the place.
                const FVector Probe = G + Side * (double(I % 3 - 1) * 90.0) + Along * ((double(I / 3) - 0.5) * 100.0) + FVector(0, 0, 20);
                bAll = IsShaded(Probe);
            }
            if (bAll)
            {
                return FZorvShadeSpot{true, G, float(Radius)};
            }
        }
    }
    return FZorvShadeSpot();
}

// Decides whether a trace hit stands for something that casts a shadow. A hidden owner blocks
// nothing, and a hit mesh component is judged by its own flags alone.
bool BlocksSunlight(const USceneComponent* Component, const AActor* Owner)
{
    if ((!Component && !Owner) || (Owner && Owner->IsHidden()))
    {
        return false;
    }
    if (const UMeshComponent* Mesh = Cast<UMeshComponent>(Component))
    {
        return Mesh->IsVisible() && Mesh->bCastShadow;
    }
    // A collision shape (or a body hit without a component) is never drawn: it stands for the
    // drawn body of its actor (the dumpster's bin) or of the actors hung on it (the site office's
    // wall pieces), which throws the shadow.
    TArray<AActor*> Bodies;
    if (Owner)
    {
        // Both the attached actors and the owner are examined, and one visible, shadow-casting
        // mesh among them is enough.
        Owner->GetAttachedActors(Bodies);
        Bodies.push_back(const_cast<AActor*>(Owner));
    }
    for (const AActor* Body : Bodies)
    {
        TArray<UMeshComponent*> Meshes;
        Body->GetComponents(Meshes);
        if (!Body->IsHidden() && std::any_of(Meshes.begin(), Meshes.end(), [](const UMeshComponent* Mesh) { return Mesh->IsVisible() && Mesh->bCastShadow; }))
        {
            return true;
        }
    }
    return false;
}

// SunDir is the way the light travels, so the trace runs against it, from the probe towards the
// sun. It must have unit length for the 4000 reach and the 5 step to hold. Characters are ignored,
// as they may move away before the shot.
bool IsProbeShaded(const UWorld* World, const FVector& Probe, const FVector& SunDir)
{
    if (!World)
    {
        return false;
    }
    FCollisionQueryParams Params(FName("Critters3Shade"), true);
    for (AZorvCharacter* Character : TActorRange<AZorvCharacter>(const_cast<UWorld*>(World)))
    {
        ZorvCritters::IgnoreActor(Character, Params);
    }
    FVector Start = Probe;
    // Hits that throw no shadow are passed through, six traces at most; if none of them finds a
    // blocker the probe counts as lit.
    for (int32 Trace = 0; Trace < 6; ++Trace)
    {
        FHitResult Hit;
        if (!World->LineTraceSingleByChannel(Hit, Start, Start - SunDir * 4000.0, ECC_Visibility, Params) || !Hit.bBlockingHit)
        {
            return false;
        }
        if (BlocksSunlight(Hit.GetComponent(), Hit.GetActor()))
        {
            return true;
        }
        // Starts a little beyond the surface just hit, or the next trace could find the same one
        // again and use up the tries.
        Start = Hit.ImpactPoint - SunDir * 5.0;
    }
    return false;
}

// Call once per frame until it returns true. Each index goes through pose, wait, shot and a short
// pause. With Settle at 0, a pose on frame 100 is shot on 103, the index advances on 105 and the
// next pose follows on 106. Empty callbacks are skipped, and a Count of 0 is finished at once.
bool RunShotSeries(FZorvShotSeries& Series, float StepTime, int64 Frame, int32 Count, float Settle, const TFunction<void(int32)>& Pose,
                   const TFunction<void(int32)>& Shoot, const TFunction<void(int32)>& After)
{
    if (Series.Next >= Count)
    {
        return true;
    }
    if (!Series.bPosed)
    {
        if (Pose)
        {
            Pose(Series.Next);
        }
        Series.bPosed = true;
        Series.bShotTaken = false;
        Series.PoseTime = StepTime;
        Series.PoseFrame = Frame;
        return false;
    }
    if (!Series.bShotTaken)
    {
        // Both waits are needed: at a low frame rate a single long frame could use up Settle, and
        // at a high one three frames pass in almost no time.
        if (StepTime - Series.PoseTime >= Settle && Frame - Series.PoseFrame >= 3)
        {
            if (Shoot)
            {
                Shoot(Series.Next);
            }
            if (After)
            {
                After(Series.Next);
            }
            Series.ShotFrame = Frame;
            Series.bShotTaken = true;
        }
        return false;
    }
    // The pose is left alone for two more frames after the shot before the series moves on. The
    // last index also passes here, so true comes one call later.
    if (Frame - Series.ShotFrame >= 2)
    {
        ++Series.Next;
        Series.bPosed = false;
    }
    return false;
}
} // namespace ZorvAutoTestCritters
