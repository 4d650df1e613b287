#pragma once
// UZorvRagdollComponent: the worker's knock-down body, run frame by frame on every machine. A
// knock-down turns the third-person body into a ragdoll of the worker's physics asset: thrown
// and spun by the hit, kicking its limbs while airborne (Flail), sliding and damped (Limp), put
// to sleep once still (Settled), and blended back into the animated body over 0.45 s when the
// worker gets up (GetUp). A light hit ragdolls only the upper body for 0.75 s (HitReact). Bodies
// that end up inside the terrain are lifted out. The host samples the pelvis ten times a second
// and clients pull their own body towards it; the host also follows the item a knock-down flung
// out of the worker's hands until it lands. Game thread only.

#include "Engine/Core/Math/Transform.h"
#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/World/ActorComponent.h"
#include "Zorvane/Physics/ZorvRagdollPhase.h"

#include <functional>

class AActor;
class AZorvItemActor;
class AZorvTerrainActor;
class IZorvRagdollBody;
class UAnimMontage;
class UPhysicalAnimationComponent;
class UPhysicsAsset;
class UPhysicsRagdollComponent;
class USkeletalMeshComponent;

/// One item a knock-down threw out of the hands, followed on the host until it lands.
struct FZorvFlungItem
{
    TWeakObjectPtr<AZorvItemActor> ItemActor;
    float AgeSeconds = 0.f;
    float SpillTimer = 0.f;
    /// Litres poured per 0.08 s while flying (containers only).
    float SpillPerStep = 0.f;
    float LastVerticalSpeed = 0.f;
    bool bLanded = false;
};

namespace ZorvRagdoll
{
/// The worker's physics asset ("PA_Worker", else the mannequin's), looked up once a process.
UPhysicsAsset* GetWorkerPhysicsAsset();
/// Whether physical-animation drives may be made in a world of this net mode: never in a
/// networked game (they hang clients there), nor with "zorv.Ragdoll.PhysAnim" 0 or the switch
/// "ZorvNoPhysAnim".
bool ArePhysAnimDrivesAllowed(ENetMode NetMode);
/// The spin of a launch: the tumble axis for Impulse (jittered by Jitter, a unit vector) about
/// which the body turns, times the spin rate clamp(|Impulse| / 220, 1.5, 6) rad/s. Right is
/// the actor's right vector, used for a launch straight up.
FVector LaunchSpin(const FVector& Impulse, const FVector& Right, const FVector& Jitter);
/// The throw of a flung item: the direction sideways of the push (Side +1 right, -1 left) and
/// its speed, before the upward part. Forward is the actor's forward vector.
FVector FlingVelocity(const FVector& Impulse, const FVector& Forward, float Side);
} // namespace ZorvRagdoll

class UZorvRagdollComponent : public UActorComponent
{
    ZCLASS(UZorvRagdollComponent, UActorComponent, Zorvane)
public:
    UZorvRagdollComponent();
    static void DeclareProperties(TPropertyBuilder<UZorvRagdollComponent>& P);

    // --- Replicated pelvis samples of the host ---
    /// Pelvis position and velocity at the host's last sample (cm, cm/s).
    FVector ServerPelvis = FVector::ZeroVector;
    FVector ServerPelvisVel = FVector::ZeroVector;
    /// Host world time the last sample was taken at, s: clients extrapolate by its real age.
    double ServerPelvisTime = 0.0;
    /// The knock-down number the sample belongs to.
    uint8 ServerPelvisSeq = 0;
    void OnRep_ServerPelvis();

    /// The fastest a limp body is pushed out of something it is found inside, cm/s.
    static constexpr double MaxDepenetrationCm = 250.0;

    // --- State (read by the knock-down watch and the self-tests) ---
    EZorvRagdollPhase Phase = EZorvRagdollPhase::Off;
    /// Seconds in the current phase.
    float PhaseTime = 0.f;
    float FlailTime = 0.f;
    /// Limp: seconds the pelvis has moved slower than 60 cm/s (counted from 0.6 s into Limp).
    float SlowTime = 0.f;
    int32 KickCount = 0;
    int32 RescueCount = 0;
    int32 UnstickCount = 0;
    int32 HitReactCount = 0;
    float EarlyLimpSpeedCap = 350.f;
    bool bSettled = false;
    float NetError = 0.f;
    float MaxNetError = 0.f;
    /// Local world time the current knock-down's first sample arrived, 0 until then.
    double LastServerPelvisTime = 0.0;
    FVector FlailAxis = FVector(0, 1, 0);
    /// Remaining physical-animation strength after going limp (1 or 0 at the switch to Limp).
    float DriveFade = 0.f;
    /// The physical-animation component is bound to the body and driving it.
    bool bDrivesOn = false;
    TArray<FZorvFlungItem> FlungItems;
    TWeakObjectPtr<AZorvItemActor> LastFlungItem;
    float SpilledLitres = 0.f;

    /// Moves to NewPhase and restarts its clocks.
    void SetPhase(EZorvRagdollPhase NewPhase);
    /// The pelvis body's speed, cm/s; the owner's speed without bodies.
    float GetPelvisSpeed() const;
    /// The pelvis body's position; false without bodies.
    bool GetPelvisLocation(FVector& Out) const;
    /// The bodies, made on the first knock-down (null before).
    UPhysicsRagdollComponent* GetBodies() const;
    /// The physical-animation drives, made by BeginPlay only where they are allowed (see
    /// ArePhysAnimDrivesAllowed); null everywhere else.
    UPhysicalAnimationComponent* GetPhysAnim() const;

    // --- Driven by the worker's knock state ---
    /// The body goes limp: bodies are made where the animated body stands and all simulate.
    /// False when no body could be made (no physics asset or world); the warning is logged.
    bool BeginLimp();
    /// Adds the launch of a hit (cm/s) with its tumble to every body.
    void Launch(const FVector& Impulse);
    /// The knock-down ended: starts the blend into the animated body (true), or ends at once.
    bool BeginGetUp();
    /// Ends the ragdoll now: bodies gone, the animated body shown.
    void EndRagdollNow();

    /// Host: throws the held item out of the hands (see FlingVelocity). True when the item left
    /// the hotbar and flies; false when nothing was done, or when the item could not be thrown,
    /// in which case it stays in its slot (the knock-down then drops it by hand).
    bool FlingHeldItem(const FVector& Impulse);
    /// Host: follows the flung items (spilling containers, landing, the end of the record).
    void UpdateFlungItems(float DeltaTime);

    /// Everyone: the short upper-body flinch of a stagger.
    void MulticastHitReact(const FVector& Push, FName Bone);
    void MulticastHitReact_Implementation(const FVector& Push, FName Bone);
    /// Everyone: dust of a flung item's landing (with the drop sound) or of its spill.
    void MulticastFlingFX(const FVector& At, const FLinearColor& Color, bool bClonk);
    void MulticastFlingFX_Implementation(const FVector& At, const FLinearColor& Color, bool bClonk);

    /// The pull of a client's body towards the host's pelvis (see the source); public for tests.
    void SyncPelvis(const FVector& P, const FVector& V, float DeltaTime);
    /// The next tick's body update; public for tests that step the body by hand.
    void TickBody(float DeltaTime);

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    IZorvRagdollBody* GetWorkerBody() const;
    USkeletalMeshComponent* GetMesh() const;
    bool EnsureBodies();
    void PoseMesh();
    void NoteLaunch(const FVector& Impulse);
    void StartFlail(const FVector& Impulse);
    void GoLimp();
    /// Stops the fall loop StartFlail put on the body mesh, if it still plays.
    void StopFlailMontage();
    void SetSettledDamping(bool bOn, bool bForce = false);
    void ScaleAllVelocities(double Factor);
    void UnstickFromGround();
    void RescueFromGround();
    AZorvTerrainActor* GetTerrain();
    void StartHitReact(const FVector& Push, FName Bone);
    void TickHitReact();
    void TickGetUpBlend();
    /// Binds the drives to the body at full strength, and unbinds them; both need PhysAnim.
    void ApplyDrives();
    void ReleaseDrives();
    void SetDriveStrength(float Strength);
    /// Where the animation puts each bone in the world now.
    std::function<bool(FName, FTransform&)> AnimatedBoneWorld() const;

    TWeakObjectPtr<UPhysicsRagdollComponent> Bodies;
    TWeakObjectPtr<UPhysicalAnimationComponent> PhysAnim;
    /// The fall loop playing on the body mesh while the drives pull the limbs along; none else.
    TWeakObjectPtr<UAnimMontage> FlailMontage;
    TWeakObjectPtr<AZorvTerrainActor> TerrainCache;
    FRandomStream Random{0x5A11};
    int32 PelvisBody = -1;
    float KickTimer = 0.f;
    float RescueTimer = 0.f;
    int32 BuriedChecks = 0;
    float LastPelvisSpeed = 0.f;
    FVector LastPelvis = FVector::ZeroVector;
    bool bHasLastPelvis = false;
    float StillTimer = 0.f;
    int32 StillCount = 0;
    FVector StillPelvis = FVector::ZeroVector;
    FVector StillHead = FVector::ZeroVector;
    bool bSettledDamping = false;
    bool bClearDrivesPending = false;
    float NetSendTimer = 0.f;
    bool bFlailStartPending = false;
    FVector FlailImpulse = FVector::ZeroVector;
    bool bHitReactPending = false;
    FVector HitReactPush = FVector::ZeroVector;
    FName HitReactBone;
};
