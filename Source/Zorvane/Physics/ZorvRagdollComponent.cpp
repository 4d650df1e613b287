/*
 * Turns a worker into a simulated body and back. BeginLimp frees the bodies, Launch adds speed and
 * may start a flail, the tick takes the body through limp to settled, and BeginGetUp blends it
 * into the animation until EndRagdollNow destroys the bodies. The bodies live in a separate
 * ragdoll component, and PoseMesh copies them to the mesh. Hit reactions use the same bodies for a
 * short flinch while no knock-down is running. The authority samples the pelvis for clients to
 * follow and looks after the items flung from the hand.
 */
#include "Zorvane/Physics/ZorvRagdollComponent.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConsoleManager.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Render/Components/AnimSequence.h"
#include "Engine/Render/Components/AnimMontage.h"
#include "Engine/Physics/PhysicalAnimationComponent.h"
#include "Engine/Physics/PhysicsAsset.h"
#include "Engine/Physics/PhysicsRagdollComponent.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/World/Pawn.h"
#include "Engine/World/World.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Physics/ZorvCrew.h"
#include "Zorvane/Physics/ZorvPhysics.h"
#include "Zorvane/Physics/ZorvRagdollBody.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(UZorvRagdollComponent)

// A flinch or a puff of dust seen by everyone; a lost one is only a missed twitch.
ZNET_FUNCTION(UZorvRagdollComponent, MulticastHitReact, Multicast, Unreliable, (const FVector& Push, FName Bone), Push, Bone)
ZNET_FUNCTION(UZorvRagdollComponent, MulticastFlingFX, Multicast, Unreliable, (const FVector& At, const FLinearColor& Color, bool bClonk), At,
              Color, bClonk)

namespace
{
const char* const FallLoopPath = "/Game/Characters/Mannequins/Anims/Unarmed/Jump/MM_Fall_Loop.MM_Fall_Loop";

TAutoConsoleVariable<int32> CVarFlail("zorv.Ragdoll.Flail", 1, "Launched ragdolls flail their limbs while airborne (0 = limp all the way).");
TAutoConsoleVariable<int32> CVarGetUpBlend("zorv.Ragdoll.GetUpBlend", 1, "Blend the lying body into the animated one on get-up (0 = snap).");
TAutoConsoleVariable<int32> CVarHitReact("zorv.Ragdoll.HitReact", 1, "Staggers and bonks briefly ragdoll the upper body (Physical Animation).");
TAutoConsoleVariable<int32> CVarPhysAnim("zorv.Ragdoll.PhysAnim", 0,
                                         "Create the Physical Animation component (flail drives, hit-reaction drives). Off: known to hang MP clients.");
TAutoConsoleVariable<int32> CVarNetSync("zorv.Ragdoll.NetSync", 1, "Clients pull their ragdoll toward the server's pelvis.");

const FName PelvisBone("pelvis");
const FName HeadBone("head");
const FName Spine01Bone("spine_01");

FVector Horizontal(const FVector& V)
{
    return FVector(V.X, V.Y, 0.0);
}

/// Most of a knock-down's damping, settled bodies a little more.
constexpr double SettledLinearDamping = 1.2;
constexpr double SettledAngularDamping = 3.0;
} // namespace

// --- Helpers ---

UPhysicsAsset* ZorvRagdoll::GetWorkerPhysicsAsset()
{
    // The weak pointer does not keep the asset loaded, so a later call may have to load it again.
    // A failed load stores null and is tried again at the next call.
    static TWeakObjectPtr<UPhysicsAsset> Cached;
    if (UPhysicsAsset* Asset = Cached.Get())
    {
        return Asset;
    }
    UPhysicsAsset* Asset = Cast<UPhysicsAsset>(FSoftObjectPath("/Game/Zorvane/Art/Character/PA_Worker.PA_Worker").TryLoad());
    if (!Asset)
    {
        Asset = Cast<UPhysicsAsset>(FSoftObjectPath("/Game/Characters/Mannequins/Rigs/PA_Mannequin.PA_Mannequin").TryLoad());
    }
    Cached = Asset;
    return Asset;
}

bool ZorvRagdoll::ArePhysAnimDrivesAllowed(ENetMode NetMode)
{
    // The drives hang clients of a networked game: they stay off there whatever the variable says.
    return NetMode == NM_Standalone && CVarPhysAnim.GetValueOnGameThread() != 0 && !FParse::Param(FCommandLine::Get(), "ZorvNoPhysAnim");
}

// The axis is up x push direction, so a body pushed along +X turns about +Y and what lies above
// the pelvis is carried forwards. A vertical push has no such axis and takes the worker's right
// instead. The jitter tilts the axis a little so that equal pushes do not tumble alike.
FVector ZorvRagdoll::LaunchSpin(const FVector& Impulse, const FVector& Right, const FVector& Jitter)
{
    const FVector D = Horizontal(Impulse).GetSafeNormal();
    FVector A(-D.Y, D.X, 0.0);
    if (A.IsNearlyZero())
    {
        A = Right;
    }
    A = (A + Jitter * 0.35).GetSafeNormal();
    // In radians per second: a push of 880 cm/s gives 4, anything under 330 stays at 1.5 and
    // anything over 1320 at 6.
    const double Rate = std::clamp(Impulse.Size() / 220.0, 1.5, 6.0);
    return A * Rate;
}

// Sends the item forwards and to one side, Side being +1 for right and -1 for left: 0.87 sideways
// against 0.5 ahead is about 60 degrees off the push. A push without a horizontal part uses
// Forward for its direction. The result is level, and FlingHeldItem adds the lift.
FVector ZorvRagdoll::FlingVelocity(const FVector& Impulse, const FVector& Forward, float Side)
{
    const bool bHasHorizontal = std::fabs(Impulse.X) > 1e-4 || std::fabs(Impulse.Y) > 1e-4;
    const FVector D = bHasHorizontal ? Horizontal(Impulse).GetSafeNormal() : Horizontal(Forward).GetSafeNormal();
    // Up x D points to the right of D.
    const FVector Right(-D.Y, D.X, 0.0);
    const FVector T = (Right * (0.87 * double(Side)) + D * 0.5).GetSafeNormal();
    // Half the horizontal push with a floor of 300: a push of 1000 cm/s gives 500, one of 400
    // gives 300.
    const double Speed = std::max(0.5 * Horizontal(Impulse).Size(), 300.0);
    return T * Speed;
}

// --- Component ---

UZorvRagdollComponent::UZorvRagdollComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    SetIsReplicatedByDefault(true);
}

void UZorvRagdollComponent::DeclareProperties(TPropertyBuilder<UZorvRagdollComponent>& P)
{
    ZPROP(P, ServerPelvis).Replicated();
    ZPROP(P, ServerPelvisVel).Replicated();
    ZPROP(P, ServerPelvisTime).Replicated();
    // The sequence number tells a client which knock-down the sample belongs to. Its notify sets
    // LastServerPelvisTime, and until that is above zero SyncPelvis corrects nothing on a client.
    ZPROP(P, ServerPelvisSeq).RepNotify(&UZorvRagdollComponent::OnRep_ServerPelvis);
}

// Null when there is no owner or the owner does not implement the interface, so callers have to
// test the answer.
IZorvRagdollBody* UZorvRagdollComponent::GetWorkerBody() const
{
    return dynamic_cast<IZorvRagdollBody*>(GetOwner());
}

USkeletalMeshComponent* UZorvRagdollComponent::GetMesh() const
{
    const IZorvRagdollBody* Worker = GetWorkerBody();
    return Worker ? Worker->GetRagdollMesh() : nullptr;
}

void UZorvRagdollComponent::BeginPlay()
{
    UActorComponent::BeginPlay();
    ZorvPhysics::StartHangWatch();
    AActor* Owner = GetOwner();
    USkeletalMeshComponent* Mesh = GetMesh();
    // The drives hang clients of a networked game, so only a standalone game may have them, and
    // only when asked for.
    if (!Owner || !Mesh || !ZorvRagdoll::ArePhysAnimDrivesAllowed(GetNetMode()))
    {
        return;
    }
    UPhysicalAnimationComponent* Drives = NewObject<UPhysicalAnimationComponent>(Owner, nullptr, FName("PhysicalAnimation"));
    Drives->RegisterComponent();
    // The drives take their targets from the mesh's animated pose, so they are ordered after the
    // mesh; otherwise they could pull towards the pose of the frame before.
    Drives->TickAfter(*Mesh);
    PhysAnim = Drives;
}

UPhysicalAnimationComponent* UZorvRagdollComponent::GetPhysAnim() const
{
    return PhysAnim.Get();
}

// The function handed out reads the animated pose when it is called, not the simulated one. That
// makes it fit for placing new bodies, for drive targets and for moving the kinematic bodies of a
// flinch. It returns false and leaves Out alone without a mesh or for an unknown bone.
std::function<bool(FName, FTransform&)> UZorvRagdollComponent::AnimatedBoneWorld() const
{
    const USkeletalMeshComponent* Mesh = GetMesh();
    return [Mesh](FName Bone, FTransform& Out) {
        const int32 Index = Mesh ? Mesh->GetBoneIndex(Bone) : -1;
        if (Index < 0)
        {
            return false;
        }
        Out = Mesh->GetAnimatedBoneTransformComponentSpace(Index) * Mesh->GetComponentTransform();
        return true;
    };
}

// Without a drive component nothing happens and bDrivesOn is not raised. The hit reaction reads
// that flag to choose its blend weight, and GoLimp to decide whether there is a fade to wait for.
void UZorvRagdollComponent::ApplyDrives()
{
    UPhysicalAnimationComponent* Drives = PhysAnim.Get();
    if (!Drives)
    {
        return;
    }
    Drives->SetBodies(Bodies.Get(), AnimatedBoneWorld());
    Drives->SetStrengthMultiplyer(1.0);
    bDrivesOn = true;
}

void UZorvRagdollComponent::ReleaseDrives()
{
    UPhysicalAnimationComponent* Drives = PhysAnim.Get();
    if (!Drives)
    {
        return;
    }
    Drives->SetBodies(nullptr, {});
    bDrivesOn = false;
}

void UZorvRagdollComponent::SetDriveStrength(float Strength)
{
    if (UPhysicalAnimationComponent* Drives = PhysAnim.Get(); Drives && bDrivesOn)
    {
        Drives->SetStrengthMultiplyer(double(Strength));
    }
}

void UZorvRagdollComponent::EndPlay(EEndPlayReason Reason)
{
    if (UPhysicsRagdollComponent* B = Bodies.Get())
    {
        B->DestroyBodies();
    }
    UActorComponent::EndPlay(Reason);
}

// The limits in the tick, such as 1.8 s of flail, 0.6 s of capped limp and 0.45 s of get-up, are
// measured from PhaseTime, so a change of phase has to set it back to zero. Code that writes Phase
// directly does this itself.
void UZorvRagdollComponent::SetPhase(EZorvRagdollPhase NewPhase)
{
    Phase = NewPhase;
    PhaseTime = 0.f;
    SlowTime = 0.f;
}

UPhysicsRagdollComponent* UZorvRagdollComponent::GetBodies() const
{
    return Bodies.Get();
}

// False, with Out untouched, when there are no live bodies or no pelvis body was found.
bool UZorvRagdollComponent::GetPelvisLocation(FVector& Out) const
{
    const UPhysicsRagdollComponent* B = Bodies.Get();
    if (!B || PelvisBody < 0 || !B->HasBodies())
    {
        return false;
    }
    Out = B->GetBodyLocation(PelvisBody);
    return true;
}

float UZorvRagdollComponent::GetPelvisSpeed() const
{
    const UPhysicsRagdollComponent* B = Bodies.Get();
    if (B && PelvisBody >= 0 && B->HasBodies())
    {
        return float(B->GetBodyVelocity(PelvisBody).Size());
    }
    // Without bodies the pawn's own speed is the answer, and 0 when the owner is not a pawn.
    const APawn* Owner = Cast<APawn>(GetOwner());
    return Owner ? static_cast<float>(Owner->GetVelocity().Size()) : 0.f;
}

// Makes the ragdoll component once and its bodies on demand, placed in the animated pose. Live
// bodies are left as they are, so a knock-down that interrupts a flinch carries on with the bodies
// already moving. PelvisBody is an index into the current set and is looked up again whenever the
// set is created.
bool UZorvRagdollComponent::EnsureBodies()
{
    USkeletalMeshComponent* Mesh = GetMesh();
    UPhysicsAsset* Asset = ZorvRagdoll::GetWorkerPhysicsAsset();
    if (!Mesh || !Mesh->GetSkeletalMesh() || !Asset)
    {
        return false;
    }
    UPhysicsRagdollComponent* B = Bodies.Get();
    if (!B)
    {
        B = NewObject<UPhysicsRagdollComponent>(GetOwner(), nullptr, FName("RagdollBodies"));
        B->RegisterComponent();
        Bodies = B;
    }
    if (!B->HasBodies())
    {
        B->CreateBodies(*Asset, AnimatedBoneWorld(), FName("Ragdoll"));
        PelvisBody = B->FindBody(PelvisBone);
    }
    return B->HasBodies();
}

// Passes the simulated bones to the mesh in component space, along with their blend weights. A
// bone without a body keeps the weight -1, which tells it apart from a body faded to 0. Weights
// set on the bodies reach the mesh when this next runs.
void UZorvRagdollComponent::PoseMesh()
{
    USkeletalMeshComponent* Mesh = GetMesh();
    const UPhysicsRagdollComponent* B = Bodies.Get();
    const USkeletalMesh* Skeleton = Mesh ? Mesh->GetSkeletalMesh() : nullptr;
    if (!Skeleton || !B || !B->HasBodies())
    {
        return;
    }
    const FTransform ToComponent = Mesh->GetComponentTransform().Inverse();
    TArray<FTransform> Pose(Skeleton->Bones.size());
    TArray<float> Weights(Skeleton->Bones.size(), -1.f);
    for (int32 i = 0; i < B->GetNumBodies(); ++i)
    {
        const int32 Bone = Skeleton->FindBone(B->GetBodyBone(i));
        if (Bone >= 0)
        {
            Pose[size_t(Bone)] = B->GetBoneWorldTransform(i) * ToComponent;
            Weights[size_t(Bone)] = B->GetBodyBlendWeight(i);
        }
    }
    Mesh->SetPhysicsPose(Pose, Weights);
}

// --- Starting, launching and ending ---

bool UZorvRagdollComponent::BeginLimp()
{
    // Without bodies the phase still becomes Limp and the answer is false. The tick then ages the
    // phase, but TickBody and PoseMesh return early because there is nothing to move.
    if (!EnsureBodies())
    {
        const USkeletalMeshComponent* Mesh = GetMesh();
        UE_LOG(LogZorvane, Warning, "Ragdoll: %s has no physics bodies (physics asset %s)", GetOwner() ? GetOwner()->GetName().c_str() : "none",
               ZorvRagdoll::GetWorkerPhysicsAsset() && Mesh ? ZorvRagdoll::GetWorkerPhysicsAsset()->GetName().c_str() : "none");
        SetPhase(EZorvRagdollPhase::Limp);
        return false;
    }
    UPhysicsRagdollComponent* B = Bodies.Get();
    // Continuous collision keeps a fast limb from passing through thin geometry between two
    // physics steps.
    B->SetAllUseCCD(true);
    // A body that starts inside the ground or a wall slides out at a walking pace rather than
    // being shot out of it.
    B->SetAllMaxDepenetrationVelocity(MaxDepenetrationCm);
    B->SetAllBodiesSimulatePhysics(true);
    B->SetAllBodiesPhysicsBlendWeight(1.f);
    B->WakeAllBodies();
    bClearDrivesPending = true;
    bFlailStartPending = false;
    // Forced, because the flag may already read off, and an unforced call would then return
    // without writing the damping to the bodies.
    SetSettledDamping(false, true);
    PhaseTime = FlailTime = SlowTime = DriveFade = 0.f;
    BuriedChecks = 0;
    StillCount = 0;
    bHasLastPelvis = false;
    bSettled = false;
    // A launch raises this cap. Launch therefore has to follow BeginLimp, which also resets the
    // phase and the pending flail that a launch sets.
    EarlyLimpSpeedCap = 350.f;
    Phase = EZorvRagdollPhase::Limp;
    PoseMesh();
    return true;
}

// Applies the push as one rigid motion about the pelvis, so the joints are not pulled apart at the
// start: a body at offset r gets the push plus W x r, and W as its own spin. With W = (0, 4, 0) a
// head 50 cm above the pelvis gains 200 cm/s along X on top of the push. A push of zero is
// ignored.
void UZorvRagdollComponent::Launch(const FVector& Impulse)
{
    if (std::fabs(Impulse.X) <= 1e-4 && std::fabs(Impulse.Y) <= 1e-4 && std::fabs(Impulse.Z) <= 1e-4)
    {
        return;
    }
    UPhysicsRagdollComponent* B = Bodies.Get();
    const AActor* Owner = GetOwner();
    if (B && B->HasBodies() && Owner)
    {
        const FVector W = ZorvRagdoll::LaunchSpin(Impulse, Owner->GetActorRightVector(), Random.VRand());
        FVector C;
        GetPelvisLocation(C);
        for (int32 i = 0; i < B->GetNumBodies(); ++i)
        {
            const FVector X = B->GetBodyLocation(i);
            B->AddBodyVelocity(i, Impulse + FVector::CrossProduct(W, X - C));
            B->AddBodyAngularVelocityRadians(i, W);
        }
        B->WakeAllBodies();
    }
    NoteLaunch(Impulse);
}

// Undoes the settling, so a worker hit again while lying down moves freely, and then decides
// whether the push is a flight. Off, GetUp and HitReact are left alone.
void UZorvRagdollComponent::NoteLaunch(const FVector& Impulse)
{
    if (Phase != EZorvRagdollPhase::Flail && Phase != EZorvRagdollPhase::Limp && Phase != EZorvRagdollPhase::Settled)
    {
        return;
    }
    SetSettledDamping(false);
    bSettled = false;
    SlowTime = 0.f;
    StillCount = 0;
    // Until the next BeginLimp the cap can rise but not fall: a horizontal push of 800 lifts it to
    // 1000, while one of 200 would give 250 and changes nothing.
    EarlyLimpSpeedCap = std::max({EarlyLimpSpeedCap, 350.f, 1.25f * float(Horizontal(Impulse).Size())});
    if (CVarFlail.GetValueOnGameThread() == 0)
    {
        return;
    }
    // Either a strong lift or a strong push overall starts a flail: (500, 0, 300) qualifies by its
    // lift although its size is about 583, while (500, 0, 100) stays limp.
    if (Impulse.Z > 280.0 || Impulse.Size() > 600.0)
    {
        bFlailStartPending = true;
        FlailImpulse = Impulse;
        Phase = EZorvRagdollPhase::Flail;
        PhaseTime = FlailTime = 0.f;
        KickTimer = 0.f;
        // Starts from the push speed, so the first impact test does not compare against a speed
        // left over from an earlier flight.
        LastPelvisSpeed = float(Impulse.Size());
    }
}

// The flail axis is level and at right angles to the push; a vertical push gets a random level
// one. It is set before the check for drives because the kicks in TickBody use it with or without
// them.
void UZorvRagdollComponent::StartFlail(const FVector& Impulse)
{
    const FVector D = Horizontal(Impulse).GetSafeNormal();
    if (D.IsNearlyZero())
    {
        const double Yaw = Random.FRandRange(0.0, 2.0 * UE_PI);
        FlailAxis = FVector(std::cos(Yaw), std::sin(Yaw), 0.0);
    }
    else
    {
        FlailAxis = FVector(-D.Y, D.X, 0.0);
    }
    UPhysicalAnimationComponent* Drives = PhysAnim.Get();
    if (!Drives)
    {
        return;
    }
    // The limbs swing in the shape of the animation, held loosely about the hips.
    ApplyDrives();
    FPhysicalAnimationData Flail;
    Flail.bIsLocalSimulation = true;
    Flail.OrientationStrength = 420.0;
    Flail.AngularVelocityStrength = 30.0;
    Drives->ApplyPhysicalAnimationSettingsBelow(PelvisBone, Flail, false);
    Drives->SetStrengthMultiplyer(1.0);
    // The shape the drives pull towards: the fall loop, unless the body already plays a clip.
    USkeletalMeshComponent* Mesh = GetMesh();
    // A clip that is already playing keeps its place and serves as the shape. FlailMontage
    // remembers our own loop so that it can be told apart later.
    if (Mesh && !Mesh->IsMontagePlaying())
    {
        if (auto* Fall = Cast<UAnimSequence>(FSoftObjectPath(FallLoopPath).TryLoad()))
        {
            UAnimMontage* Loop = UAnimMontage::CreateSlotAnimationAsDynamicMontage(Fall, FName("DefaultSlot"), 0.05f, 0.2f, 20);
            Mesh->PlayMontage(Loop, 2.2f);
            FlailMontage = Loop;
        }
    }
}

// StopMontage names no clip, so it is called only while our loop is the one playing; a clip that
// has replaced it runs on.
void UZorvRagdollComponent::StopFlailMontage()
{
    USkeletalMeshComponent* Mesh = GetMesh();
    if (UAnimMontage* Loop = FlailMontage.Get(); Loop && Mesh && Mesh->IsMontagePlaying(Loop))
    {
        Mesh->StopMontage();
    }
    FlailMontage.Reset();
}

// DriveFade starts at 1 when the drives are on, and the body cannot settle until it has faded to
// 0. Without drives it starts at 0 and holds nothing up.
void UZorvRagdollComponent::GoLimp()
{
    StopFlailMontage();
    DriveFade = bDrivesOn ? 1.f : 0.f;
    Phase = EZorvRagdollPhase::Limp;
    PhaseTime = SlowTime = 0.f;
    StillCount = 0;
}

// True means a blend has begun and the tick will end the ragdoll; false means it has ended
// already. The cut is taken on a dedicated server, without bodies, or with the blend switched off.
// During the blend the bodies go on simulating under the heavier damping.
bool UZorvRagdollComponent::BeginGetUp()
{
    UPhysicsRagdollComponent* B = Bodies.Get();
    if (B && B->HasBodies() && CVarGetUpBlend.GetValueOnGameThread() != 0 && GetNetMode() != NM_DedicatedServer)
    {
        B->SetAllBodiesSimulatePhysics(true);
        B->SetAllBodiesPhysicsBlendWeight(1.f);
        SetSettledDamping(true);
        B->WakeAllBodies();
        Phase = EZorvRagdollPhase::GetUp;
        PhaseTime = 0.f;
        return true;
    }
    EndRagdollNow();
    return false;
}

// The order matters: the drives let go of the bodies before these are destroyed, and the mesh then
// drops its physics pose so that it does not keep the last simulated shape.
void UZorvRagdollComponent::EndRagdollNow()
{
    StopFlailMontage();
    ReleaseDrives();
    if (UPhysicsRagdollComponent* B = Bodies.Get())
    {
        B->DestroyBodies();
    }
    if (USkeletalMeshComponent* Mesh = GetMesh())
    {
        Mesh->ClearPhysicsPose();
    }
    bSettledDamping = false;
    Phase = EZorvRagdollPhase::Off;
    PhaseTime = 0.f;
}

// The ragdoll's weight falls as the square of the time left: halfway, at 0.225 s, W is 0.5 and the
// weight is 0.25. If the pelvis lies more than 400 cm from the mesh the blend is cut short, since
// it would drag the body visibly across that gap.
void UZorvRagdollComponent::TickGetUpBlend()
{
    const float W = std::clamp(PhaseTime / 0.45f, 0.f, 1.f);
    FVector Pelvis;
    const USkeletalMeshComponent* Mesh = GetMesh();
    const bool bCut = !GetPelvisLocation(Pelvis) || !Mesh || FVector::Dist(Pelvis, Mesh->GetComponentLocation()) > 400.0;
    if (W < 1.f && !bCut)
    {
        Bodies->SetAllBodiesPhysicsBlendWeight((1.f - W) * (1.f - W));
        PoseMesh();
        return;
    }
    EndRagdollNow();
}

// --- The frame ---

void UZorvRagdollComponent::TickComponent(float DeltaTime, ELevelTick, FActorComponentTickFunction*)
{
    const AActor* Owner = GetOwner();
    // Handled before the mesh and phase checks, because an item may still be in flight after the
    // worker is up again.
    if (!FlungItems.empty() && Owner && Owner->HasAuthority())
    {
        UpdateFlungItems(DeltaTime);
    }
    if (!GetMesh())
    {
        PhaseTime += DeltaTime;
        return;
    }
    if (bHitReactPending)
    {
        bHitReactPending = false;
        StartHitReact(HitReactPush, HitReactBone);
    }
    if (Phase == EZorvRagdollPhase::Off)
    {
        return;
    }
    // The clear has to come before the flail start. BeginLimp and Launch in one frame raise both
    // flags, and the other order would release the drives that StartFlail had just applied.
    if (bClearDrivesPending)
    {
        bClearDrivesPending = false;
        if (Phase == EZorvRagdollPhase::Flail || Phase == EZorvRagdollPhase::Limp || Phase == EZorvRagdollPhase::Settled)
        {
            ReleaseDrives();
        }
    }
    if (bFlailStartPending)
    {
        bFlailStartPending = false;
        if (Phase == EZorvRagdollPhase::Flail)
        {
            StartFlail(FlailImpulse);
        }
    }
    PhaseTime += DeltaTime;
    switch (Phase)
    {
    case EZorvRagdollPhase::Flail:
    case EZorvRagdollPhase::Limp:
    case EZorvRagdollPhase::Settled:
        // The pose is taken after the body step, so a lift out of the ground shows in the same
        // frame.
        TickBody(DeltaTime);
        PoseMesh();
        break;
    case EZorvRagdollPhase::GetUp:
        TickGetUpBlend();
        break;
    case EZorvRagdollPhase::HitReact:
        TickHitReact();
        break;
    default:
        break;
    }
}

// Linear and angular speed shrink by the same factor, so the body slows as a whole. The bodies
// must exist; TickBody has checked that before it calls.
void UZorvRagdollComponent::ScaleAllVelocities(double Factor)
{
    UPhysicsRagdollComponent* B = Bodies.Get();
    for (int32 i = 0; i < B->GetNumBodies(); ++i)
    {
        B->SetBodyVelocity(i, B->GetBodyVelocity(i) * Factor);
        B->SetBodyAngularVelocityRadians(i, B->GetBodyAngularVelocityRadians(i) * Factor);
    }
}

void UZorvRagdollComponent::TickBody(float DeltaTime)
{
    UPhysicsRagdollComponent* B = Bodies.Get();
    UWorld* World = GetWorld();
    FVector P;
    if (!B || !World || !GetPelvisLocation(P))
    {
        return;
    }
    const FVector V = B->GetBodyVelocity(PelvisBody);
    // Speed comes from the distance moved, so a body that trembles in place reads as slow even if
    // its velocity is high: 2 cm in 0.02 s is 100 cm/s. The first step has no earlier place to
    // compare with and uses the velocity.
    const float S = bHasLastPelvis && DeltaTime > 0.f ? float(FVector::Dist(P, LastPelvis) / DeltaTime) : float(V.Size());
    LastPelvis = P;
    bHasLastPelvis = true;
    const uint64 OwnerId = GetOwner() ? uint64(GetOwner()->GetUniqueID()) + 1 : 0;
    FCollisionQueryParams Params(FName("ZorvRagdollGround"), false, OwnerId);

    if (Phase == EZorvRagdollPhase::Flail)
    {
        FlailTime += DeltaTime;
        bool bContact = false;
        // One of these bones within 32 cm above static ground is enough for contact, and bones
        // without a body are passed over.
        for (const char* Bone : {"pelvis", "spine_03", "head", "foot_l", "foot_r", "hand_l", "hand_r"})
        {
            const int32 Index = B->FindBody(FName(Bone));
            FHitResult Hit;
            if (Index >= 0)
            {
                const FVector From = B->GetBodyLocation(Index);
                if (World->LineTraceSingleByChannel(Hit, From, From - FVector(0, 0, 32), ECC_WorldStatic, Params))
                {
                    bContact = true;
                    break;
                }
            }
        }
        const float Speed = float(V.Size());
        // Losing more than 350 cm/s between two steps counts as a hit, for example 900 down to
        // 500. The first 0.15 s are left out so that the launch itself does not count.
        const bool bImpact = PhaseTime > 0.15f && LastPelvisSpeed - Speed > 350.f;
        LastPelvisSpeed = Speed;
        // The pull swings between 0.1 and 1.0 about two and a half times a second, so the limbs
        // tighten and loosen in turn.
        SetDriveStrength(0.55f + 0.45f * std::sin(16.f * PhaseTime));
        KickTimer -= DeltaTime;
        if (KickTimer <= 0.f && !bContact && !bImpact)
        {
            KickTimer = 0.14f;
            const int32 K = KickCount++;
            // The sign flips from one kick to the next, 0.14 s apart, and left and right have
            // opposite rates, so the limbs swing back and forth against each other.
            const double Sign = (K % 2) != 0 ? 1.0 : -1.0;
            const std::pair<const char*, double> Kicks[] = {{"upperarm_l", 13.0}, {"upperarm_r", -13.0}, {"thigh_l", -7.0}, {"thigh_r", 7.0}};
            for (const auto& [Bone, Rate] : Kicks)
            {
                B->AddBodyAngularVelocityRadians(B->FindBody(FName(Bone)), FlailAxis * (Rate * Sign));
            }
        }
        // A body still rising at 150 cm/s or more keeps flailing despite contact, since a launch
        // starts close to the floor. The limit of 1.8 s ends a flight that meets nothing.
        if (((bContact || bImpact) && V.Z < 150.0 && PhaseTime > 0.15f) || PhaseTime > 1.8f)
        {
            GoLimp();
        }
    }

    // A separate test and not an else, so a flail that ended just above takes its first limp step
    // in the same frame.
    if (Phase == EZorvRagdollPhase::Limp)
    {
        if (PhaseTime < 0.6f)
        {
            // The first moments of a limp body are capped so a hard hit cannot fling it across the site.
            for (int32 i = 0; i < B->GetNumBodies(); ++i)
            {
                const FVector BV = B->GetBodyVelocity(i);
                const double H = Horizontal(BV).Size();
                if (H > EarlyLimpSpeedCap)
                {
                    // The horizontal part alone is scaled: with the cap at 350, (600, 0, -400)
                    // becomes (350, 0, -400) and the fall is not slowed.
                    const double K = EarlyLimpSpeedCap / H;
                    B->SetBodyVelocity(i, FVector(BV.X * K, BV.Y * K, BV.Z));
                }
            }
        }
        else
        {
            // The drives of a flail let go over a quarter of a second once the body lies down.
            if (DriveFade > 0.f)
            {
                DriveFade = std::max(DriveFade - 4.f * DeltaTime, 0.f);
                SetDriveStrength(0.6f * DriveFade);
                if (DriveFade <= 0.f)
                {
                    ReleaseDrives();
                }
            }
            FHitResult Drag;
            FCollisionQueryParams DragParams(FName("ZorvRagdollDrag"), false, OwnerId);
            const bool bGround = World->LineTraceSingleByChannel(Drag, P, P - FVector(0, 0, 45), ECC_WorldStatic, DragParams);
            if (bGround && PhaseTime > 1.6f)
            {
                SetSettledDamping(true);
            }
            if (S > 30.f && bGround)
            {
                // The exponential makes the drag nearly independent of the frame rate. At 500 cm/s
                // and 1 s into the phase the rate is 5 + 1.5 = 6.5 per second, so a frame of 0.02
                // s keeps about 88 % of the speed.
                const double Rate = std::min(3.0 + 0.004 * double(S), 7.0) + 1.5 * std::min(double(PhaseTime), 3.0);
                ScaleAllVelocities(std::exp(-Rate * double(DeltaTime)));
            }
            SlowTime = S >= 60.f ? 0.f : SlowTime + DeltaTime;
            StillTimer -= DeltaTime;
            if (StillTimer <= 0.f)
            {
                StillTimer = 0.1f;
                const int32 Head = B->FindBody(HeadBone);
                const FVector HeadAt = Head >= 0 ? B->GetBodyLocation(Head) : P;
                // Rest is judged from how far the pelvis and head moved since the last sample,
                // taken about every 0.1 s; the head catches a body whose hips lie still while its
                // chest rolls. Three still samples in a row are needed, and one larger move starts
                // the count again.
                const bool bStill = FVector::Dist(P, StillPelvis) < 3.0 && FVector::Dist(HeadAt, StillHead) < 5.0;
                StillCount = bStill ? StillCount + 1 : 0;
                StillPelvis = P;
                StillHead = HeadAt;
            }
            if (StillCount > 2 && DriveFade <= 0.f)
            {
                // Sleep comes last, once the drives have faded, because they would go on pulling
                // at the resting body.
                SetSettledDamping(true);
                B->PutAllBodiesToSleep();
                bSettled = true;
                Phase = EZorvRagdollPhase::Settled;
                PhaseTime = 0.f;
            }
        }
    }
    else if (Phase == EZorvRagdollPhase::Settled && PhaseTime > 0.25f && S > 150.f)
    {
        // Something has moved the resting body. Going back to Limp with a fresh clock brings the
        // early speed cap, the drag and the rest test into play again.
        SetSettledDamping(false);
        B->WakeAllBodies();
        bSettled = false;
        Phase = EZorvRagdollPhase::Limp;
        PhaseTime = 0.f;
        StillCount = 0;
    }

    // Shallow overlap is corrected in each step; the search for a deeply buried body runs about
    // ten times a second.
    UnstickFromGround();
    RescueTimer -= DeltaTime;
    if (RescueTimer <= 0.f)
    {
        RescueTimer = 0.1f;
        RescueFromGround();
    }
    if (CVarNetSync.GetValueOnGameThread() != 0)
    {
        SyncPelvis(P, V, DeltaTime);
    }
}

// Starts from the damping in the body's setup and not from the current value, so switching off
// restores the setup and repeated calls do not add up. When on, the settled values are a floor: a
// linear damping of 0.1 becomes 1.2, while 2 stays 2.
void UZorvRagdollComponent::SetSettledDamping(bool bOn, bool bForce)
{
    if (bSettledDamping == bOn && !bForce)
    {
        return;
    }
    bSettledDamping = bOn;
    UPhysicsRagdollComponent* B = Bodies.Get();
    for (int32 i = 0; B && i < B->GetNumBodies(); ++i)
    {
        double Linear = 0.0;
        double Angular = 0.0;
        B->GetBodySetupDamping(i, Linear, Angular);
        if (bOn)
        {
            Linear = std::max(Linear, SettledLinearDamping);
            Angular = std::max(Angular, SettledAngularDamping);
        }
        B->SetBodyDamping(i, Linear, Angular);
    }
}

// --- Out of the ground ---

AZorvTerrainActor* UZorvRagdollComponent::GetTerrain()
{
    // Looked up again while the cached pointer is empty. Without a terrain the answer is null and
    // both ground checks do nothing.
    if (!TerrainCache.Get())
    {
        TerrainCache = AZorvTerrainActor::FindTerrainActor(GetWorld());
    }
    return TerrainCache.Get();
}

// Lifts the whole ragdoll by the largest lift that a trunk bone asks for, so its shape is kept. If
// the pelvis is free 10 cm up and the head 20 cm up, they ask for 13 and 23, and the body rises
// 23. A bone with no free spot within 60 cm asks for nothing.
void UZorvRagdollComponent::UnstickFromGround()
{
    AZorvTerrainActor* Terrain = GetTerrain();
    UPhysicsRagdollComponent* B = Bodies.Get();
    if (!Terrain || !B)
    {
        return;
    }
    double Lift = 0.0;
    for (const char* Bone : {"pelvis", "spine_03", "spine_05", "head"})
    {
        const int32 Index = B->FindBody(FName(Bone));
        if (Index < 0)
        {
            continue;
        }
        const FVector At = B->GetBodyLocation(Index);
        if (!Terrain->IsSolidAt(At))
        {
            continue;
        }
        for (double H = 5.0; H <= 60.0; H += 5.0)
        {
            if (!Terrain->IsSolidAt(At + FVector(0, 0, H)))
            {
                Lift = std::max(Lift, H + 3.0);
                break;
            }
        }
    }
    if (Lift > 0.0)
    {
        B->TeleportAllBodiesBy(FVector(0, 0, Lift), true);
        ++UnstickCount;
    }
}

void UZorvRagdollComponent::RescueFromGround()
{
    AZorvTerrainActor* Terrain = GetTerrain();
    UPhysicsRagdollComponent* B = Bodies.Get();
    FVector Pelvis;
    if (!Terrain || !B || !GetPelvisLocation(Pelvis))
    {
        return;
    }
    const int32 HeadIndex = B->FindBody(HeadBone);
    const FVector Head = HeadIndex >= 0 ? B->GetBodyLocation(HeadIndex) : Pelvis;
    if (!Terrain->IsSolidAt(Pelvis) && !Terrain->IsSolidAt(Head))
    {
        BuriedChecks = 0;
        return;
    }
    // Two buried checks in a row are needed, which gives UnstickFromGround and the solver time to
    // free the body first.
    if (++BuriedChecks < 2)
    {
        return;
    }
    BuriedChecks = 0;
    // Looks for one height at which both pelvis and head are free, then adds 25 cm: free at 60
    // means a lift of 85. If nothing is free up to 400 cm the body stays put, and the count starts
    // over for another try.
    for (double D = 20.0; D <= 400.0; D += 20.0)
    {
        if (!Terrain->IsSolidAt(Pelvis + FVector(0, 0, D)) && !Terrain->IsSolidAt(Head + FVector(0, 0, D)))
        {
            B->TeleportAllBodiesBy(FVector(0, 0, D + 25.0), true);
            ++RescueCount;
            UE_LOG(LogZorvane, Log, "[Ragdoll] %s was inside the ground; lifted %.0f cm", ZorvCrew::GetDisplayName(GetOwner()).c_str(), D + 25.0);
            return;
        }
    }
}

// --- Network sync ---

void UZorvRagdollComponent::OnRep_ServerPelvis()
{
    if (const UWorld* World = GetWorld())
    {
        LastServerPelvisTime = World->GetTimeSeconds();
    }
}

void UZorvRagdollComponent::SyncPelvis(const FVector& P, const FVector& V, float DeltaTime)
{
    IZorvRagdollBody* Worker = GetWorkerBody();
    const AActor* Owner = GetOwner();
    UPhysicsRagdollComponent* B = Bodies.Get();
    if (!Worker || !Owner)
    {
        return;
    }
    if (Owner->HasAuthority())
    {
        NetSendTimer -= DeltaTime;
        if (NetSendTimer <= 0.f)
        {
            NetSendTimer = 0.1f;
            // The four values are written together, so the place, the speed, the clock and the
            // knock-down number describe the same moment.
            ServerPelvis = P;
            ServerPelvisVel = V;
            ServerPelvisTime = Worker->GetKnockClock();
            ServerPelvisSeq = Worker->GetKnockSeq();
        }
        NetError = 0.f;
        return;
    }
    // A sample from another knock-down would pull the body towards where the worker lay that time,
    // so the numbers must match before it is used.
    if (ServerPelvisSeq != Worker->GetKnockSeq() || LastServerPelvisTime <= 0.0)
    {
        NetError = 0.f;
        return;
    }
    // Each sample carries the host time it was taken at: it is extrapolated by its real age
    // (at most a quarter of a second), not by a fixed guess.
    const double Age = std::clamp(Worker->GetKnockClock() - ServerPelvisTime, 0.0, 0.25);
    // A sample 0.1 s old that moved at 300 cm/s is expected 30 cm further on.
    const FVector Q = ServerPelvis + ServerPelvisVel * Age;
    const FVector E = Q - P;
    NetError = float(E.Size());
    MaxNetError = std::max(MaxNetError, NetError);
    // Small differences in both place and speed are left alone, so the correction does not keep
    // nudging a body that already agrees.
    if (NetError < 12.f && (ServerPelvisVel - V).Size() < 60.0)
    {
        return;
    }
    // A spring and damper, as an acceleration: 40 cm of error at equal speeds gives 1000 cm/s²,
    // which adds 20 cm/s over a 0.02 s frame. The simulating bodies all get the same change, so
    // the pose remains this machine's own. The limit of 2500 keeps a large error from turning into
    // a violent jerk.
    FVector C = (ServerPelvisVel - V) * 10.0 + E * 25.0;
    if (C.Size() > 2500.0)
    {
        C = C.GetSafeNormal() * 2500.0;
    }
    if (!B)
    {
        return;
    }
    // A resting body is woken only for a gap above 25 cm. The phase stays Settled until TickBody
    // sees the body move fast enough.
    if (bSettled && NetError > 25.f)
    {
        B->WakeAllBodies();
        bSettled = false;
    }
    for (int32 i = 0; i < B->GetNumBodies(); ++i)
    {
        if (B->IsBodySimulating(i))
        {
            B->AddBodyVelocity(i, C * double(DeltaTime));
        }
    }
}

// --- The hit reaction ---

void UZorvRagdollComponent::MulticastHitReact_Implementation(const FVector& Push, FName Bone)
{
    const APawn* Pawn = Cast<APawn>(GetOwner());
    if (GetNetMode() == NM_DedicatedServer || CVarHitReact.GetValueOnGameThread() == 0 || (Pawn && Pawn->IsLocallyControlled()))
    {
        return;
    }
    // The push is stored and the tick starts the reaction; a second hit before that tick replaces
    // the first.
    HitReactPush = Push;
    HitReactBone = Bone;
    bHitReactPending = true;
}

// From Off this sets up the bodies. During a running flinch it kicks the same bodies again and
// restarts the clock. In the knock-down and get-up phases it does nothing, so a flinch cannot take
// over a full ragdoll.
void UZorvRagdollComponent::StartHitReact(const FVector& Push, FName Bone)
{
    if (Phase == EZorvRagdollPhase::Off)
    {
        if (!EnsureBodies())
        {
            return;
        }
        if (UPhysicalAnimationComponent* Drives = PhysAnim.Get())
        {
            ReleaseDrives();
            ApplyDrives();
            FPhysicalAnimationData Flinch;
            Flinch.bIsLocalSimulation = true;
            Flinch.OrientationStrength = 1600.0;
            Flinch.AngularVelocityStrength = 120.0;
            Drives->ApplyPhysicalAnimationSettingsBelow(Spine01Bone, Flinch, true);
        }
        // First the whole body follows the animation, then spine_01 and the bones that hang from
        // it are set free. The other order would stop the chest from simulating.
        Bodies->SetAllBodiesSimulatePhysics(false);
        Bodies->SetAllBodiesBelowSimulatePhysics(Spine01Bone, true, true);
    }
    if (Phase != EZorvRagdollPhase::Off && Phase != EZorvRagdollPhase::HitReact)
    {
        return;
    }
    UPhysicsRagdollComponent* B = Bodies.Get();
    if (!B)
    {
        return;
    }
    // The hips and legs show the pure animation. An undriven chest is limp, so it is mixed in at
    // 0.65 to keep it from sagging in full view.
    B->SetAllBodiesPhysicsBlendWeight(0.f);
    // Driven bodies keep the animated shape themselves and may show in full.
    B->SetAllBodiesBelowPhysicsBlendWeight(Spine01Bone, bDrivesOn ? 1.f : 0.65f, true);
    int32 At = B->FindBody(Bone.IsNone() ? FName("spine_04") : Bone);
    if (At < 0)
    {
        // A skeleton without that bone takes the push on its chest.
        At = B->FindBody(FName("spine_03"));
    }
    // A push of 500 gives a kick of 550 and one of 100 is raised to 300, while a zero push has no
    // direction and kicks nothing.
    const FVector Kick = Push.GetSafeNormal() * std::clamp(1.1 * Push.Size(), 300.0, 800.0);
    B->AddBodyVelocity(At, Kick);
    B->AddBodyVelocity(B->FindBody(HeadBone), Kick * 0.7);
    SetDriveStrength(0.7f);
    ++HitReactCount;
    Phase = EZorvRagdollPhase::HitReact;
    PhaseTime = 0.f;
}

void UZorvRagdollComponent::TickHitReact()
{
    UPhysicsRagdollComponent* B = Bodies.Get();
    USkeletalMeshComponent* Mesh = GetMesh();
    const float A = PhaseTime / 0.75f;
    if (!B || !Mesh || A >= 1.f)
    {
        EndRagdollNow();
        return;
    }
    float W = 1.f;
    // Full weight for the first fifth of the 0.75 s, then a smooth fall to zero: at 0.45 s A is
    // 0.6, U is 0.5 and W is 0.5.
    if (A >= 0.2f)
    {
        const float U = (A - 0.2f) / 0.8f;
        W = 1.f - (3.f * U * U - 2.f * U * U * U);
    }
    B->SetAllBodiesBelowPhysicsBlendWeight(Spine01Bone, bDrivesOn ? W : 0.65f * W, true);
    // The drives stiffen as the flinch ends, pulling the chest back into the animation.
    SetDriveStrength(A < 0.2f ? 0.7f : 0.7f + 2.5f * (A - 0.2f));
    // The hips and legs stay with the animation; the simulated chest hangs on them.
    B->MoveKinematicBodies(AnimatedBoneWorld());
    PoseMesh();
}

// --- Flung held items ---

bool UZorvRagdollComponent::FlingHeldItem(const FVector& Impulse)
{
    AActor* Owner = GetOwner();
    IZorvWorker* Worker = dynamic_cast<IZorvWorker*>(Owner);
    UZorvInventoryComponent* Hotbar = Worker ? Worker->GetHotbar() : nullptr;
    UWorld* World = GetWorld();
    if (!Owner || !Owner->HasAuthority() || !Hotbar || !World || Hotbar->GetActiveItem().IsEmpty())
    {
        return false;
    }
    // Noted before the item is taken, so that a failed spawn can put it back into the same slot.
    const int32 Slot = Hotbar->ActiveSlot;
    const FZorvItemInstance Item = Hotbar->TakeActiveItem();
    const FVector SpawnAt = Owner->GetActorLocation() + Owner->GetActorForwardVector() * 35.0 + FVector(0, 0, 45);
    const float Side = Random.FRand() < 0.5f ? -1.f : 1.f;
    FVector Velocity = ZorvRagdoll::FlingVelocity(Impulse, Owner->GetActorForwardVector(), Side);
    // FlingVelocity returns a level throw, so the upward speed is between 510 and 620 cm/s.
    Velocity.Z += 510.0 + double(Random.FRand()) * 110.0;
    AZorvItemActor* Loose = AZorvItemActor::SpawnItem(World, Item, SpawnAt, Velocity);
    if (!Loose)
    {
        // Nothing is lost: the item goes back where it was and the knock-down drops it by hand.
        Hotbar->SetSlot(Slot, Item);
        return false;
    }
    Loose->ReservedFor = Owner;
    Loose->ReservedUntil = World->GetTimeSeconds() + AZorvItemActor::ReservationSeconds;
    if (UPrimitiveComponent* Root = Cast<UPrimitiveComponent>(Loose->GetRootComponent()))
    {
        // Lets the item fly clear of the worker's own falling body. UpdateFlungItems sets the
        // response back to Block on landing, or when it gives up the record.
        Root->SetCollisionResponseToChannel(ECC_PhysicsBody, ECR_Ignore);
        const double Spin = (500.0 + double(Random.FRand()) * 400.0);
        Root->SetPhysicsAngularVelocityInDegrees(Random.VRand() * Spin);
    }
    FZorvFlungItem Record;
    Record.ItemActor = Loose;
    // A container empties in about eleven spills of at least 0.5: an amount of 22 loses 2 at a
    // time, while 3 loses 0.5 and lasts six spills.
    Record.SpillPerStep = Item.IsContainer() ? std::max(Item.Amount / 11.f, 0.5f) : 0.f;
    Record.LastVerticalSpeed = float(Velocity.Z);
    FlungItems.push_back(Record);
    LastFlungItem = Loose;
    SpilledLitres = 0.f;
    UE_LOG(LogZorvane, Log, "[Ragdoll] %s lost hold of %s (%.0f L in it)", ZorvCrew::GetDisplayName(Owner).c_str(),
           Item.DisplayName().ToString().c_str(), Item.IsContainer() ? double(Item.Amount) : 0.0);
    return true;
}

void UZorvRagdollComponent::UpdateFlungItems(float DeltaTime)
{
    // Runs backwards because Remove fills the gap with the last record, which has been handled by
    // then. R must not be used after Remove, as its place now holds another record or none.
    for (int32 i = int32(FlungItems.size()) - 1; i >= 0; --i)
    {
        FZorvFlungItem& R = FlungItems[size_t(i)];
        AZorvItemActor* Item = R.ItemActor.Get();
        auto Remove = [this, i]() {
            FlungItems[size_t(i)] = FlungItems.back();
            FlungItems.pop_back();
        };
        if (!Item || Item->IsActorBeingDestroyed())
        {
            Remove();
            continue;
        }
        R.AgeSeconds += DeltaTime;
        UPrimitiveComponent* Root = Cast<UPrimitiveComponent>(Item->GetRootComponent());
        const FVector L = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
        const FVector V = Root ? Root->GetPhysicsLinearVelocity() : FVector::ZeroVector;
        FZorvItemInstance& Stack = Item->Item;
        if (Stack.IsContainer() && Stack.Amount > 0.01f && Stack.Resource)
        {
            R.SpillTimer -= DeltaTime;
            // On the step after a landing, or past 1.6 s of flight, the rest pours out at once.
            const bool bAll = R.AgeSeconds > 1.6f || R.bLanded;
            if (R.SpillTimer <= 0.f || bAll)
            {
                R.SpillTimer = 0.08f;
                const float A = bAll ? Stack.Amount : std::min(R.SpillPerStep, Stack.Amount);
                // Kept before the stack is cleared, since the spoil and the effect below still
                // need it.
                UZorvResourceDef* Resource = Stack.Resource.Get();
                Stack.Amount -= A;
                if (Stack.Amount <= 0.01f)
                {
                    Stack.Amount = 0.f;
                    Stack.Resource = nullptr;
                }
                Item->ForceNetUpdate();
                if (IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld()))
                {
                    // The spill keeps 85 % of the item's level motion and of its fall but none of
                    // its rise: (400, 0, 300) throws the spoil at (340, 0, -120).
                    const FVector Throw(0.85 * V.X, 0.85 * V.Y, 0.85 * std::min(V.Z, 0.0) - 120.0);
                    Site->DropSpoil(Resource, A, FVector(L.X, L.Y, L.Z - 40.0), 0, Throw);
                }
                SpilledLitres += A;
                MulticastFlingFX(L, Resource->PileColor * 1.4f, false);
            }
        }
        // A landing shows as a fast fall that is suddenly broken: from -600 to -100 cm/s between
        // two steps counts, from -600 to -500 does not.
        if (!R.bLanded && R.AgeSeconds > 0.15f && R.LastVerticalSpeed < -250.f && V.Z > double(R.LastVerticalSpeed) + 200.0)
        {
            R.bLanded = true;
            if (Root)
            {
                Root->SetCollisionResponseToChannel(ECC_PhysicsBody, ECR_Block);
            }
            MulticastFlingFX(L, FLinearColor(0.42f, 0.36f, 0.3f, 1.0f), true);
        }
        // Stored after the landing test, which needs the value of the step before.
        R.LastVerticalSpeed = float(V.Z);
        const bool bEmpty = !Stack.IsContainer() || Stack.Amount <= 0.01f || !Stack.Resource;
        // A landed container keeps its record until it is empty. After 4 s the record goes in any
        // case, and the collision response is restored even if no landing was seen.
        if ((R.bLanded && bEmpty) || R.AgeSeconds > 4.f)
        {
            if (Root)
            {
                Root->SetCollisionResponseToChannel(ECC_PhysicsBody, ECR_Block);
            }
            Remove();
        }
    }
}

void UZorvRagdollComponent::MulticastFlingFX_Implementation(const FVector& At, const FLinearColor& Color, bool bClonk)
{
    UZorvFXSubsystem* FX = GetNetMode() == NM_DedicatedServer ? nullptr : UZorvFXSubsystem::Get(this);
    if (!FX)
    {
        return;
    }
    // A landing throws debris upwards and plays a sound; a spill drops its debris silently.
    if (bClonk)
    {
        FX->SpawnDebris(At, FVector(0, 0, 1), Color, 10, 260.f, 0.7f);
        FX->PlaySfx(EZorvSfx::Drop, At, 1.6f);
    }
    else
    {
        FX->SpawnDebris(At, FVector(0, 0, -1), Color, 14, 140.f, 1.1f);
    }
}
