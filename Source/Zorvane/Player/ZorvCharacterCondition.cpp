// AZorvCharacter: movement, camera and condition. Walking speed falls with the load, ladders
// are climbed in flying movement, hard landings become fall incidents, knock-downs and
// staggers run on timers and graces, and the air drains deep underground and in gas clouds.
// All condition state is the server's; the owning client applies its own sprint and a
// stagger's shove at once so that its movement does not wait.

#include "Zorvane/Player/ZorvCharacter.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/SkeletalMeshComponent.h"
#include "Engine/Render/Components/TextRenderComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameModeBase.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Blasting/ZorvBlasterComponent.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/FX/ZorvGasCloud.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Physics/ZorvRagdollComponent.h"
#include "Zorvane/Physics/ZorvSlapstickSubsystem.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"
#include "Zorvane/Player/ZorvLookComponent.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Engine/Physics/CharacterMovementComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
// Speeds are in centimetres per second, so 900 is a landing at 9 m/s, which by the square law
// below is a fall of about 4.1 m.
constexpr float WalkSpeed = 450.f;
constexpr float SprintSpeed = 720.f;
constexpr float StaggerSlowFactor = 0.45f;
constexpr float FallIncidentSpeed = 900.f;
// The height of a fall in metres from its landing speed: v^2 / (2 g), g = 980 cm/s^2.
constexpr double FallHeightPerSpeedSquared = 5.1020406e-6;
// Fallback for Blackout, used when there is no game mode or controller, or when the game mode
// chooses no player start.
const FVector BlackoutDestination(-4600.0, 0.0, 150.0);

// Moves Current towards Target at a constant Speed in metres per second. Read as centimetres
// per second the follow camera's 10 and 12 would leave it standing while the body flies off.
FVector VInterpConstantTo(const FVector& Current, const FVector& Target, float DeltaSeconds, float Speed)
{
    // The factor 100 turns metres into centimetres: speed 10 over a 0.016 s frame gives a step of
    // 16 cm. The last step lands exactly on the target instead of passing it, and the
    // tiny-distance test keeps the division below away from zero.
    const FVector Delta = Target - Current;
    const double Distance = Delta.Size();
    const double Step = double(Speed) * double(DeltaSeconds) * 100.0;
    if (Distance <= Step || Distance < 1e-4)
    {
        return Target;
    }
    return Current + Delta / Distance * Step;
}
} // namespace

// --- Walking speed ---

float AZorvCharacter::LoadSpeedFactor(float Load)
{
    // Full speed up to a load of 15, then a straight fall to the floor of 0.55, which is reached
    // at 69. A load of 45 gives 1 - 30/120 = 0.75.
    return std::clamp(1.f - (Load - 15.f) / 120.f, 0.55f, 1.f);
}

float AZorvCharacter::GetSackLitres() const
{
    float Litres = 0.f;
    for (const FZorvSackEntry& Entry : Sack)
    {
        Litres += Entry.Litres;
    }
    return Litres;
}

float AZorvCharacter::GetCarriedLoad() const
{
    // Sack contents count by volume, 0.12 of load per litre whatever the material, so 100 litres
    // add 12.
    return Inventory->TotalWeight() + 0.12f * GetSackLitres();
}

// Combines load, sprint and stagger into one speed. With a load of 45, sprinting and staggered,
// that is 0.75 * 720 * 0.45 = 243. Nothing here schedules the end of a stagger's slowdown: the
// full speed comes back with the first call after StaggerSlowUntil.
void AZorvCharacter::UpdateWalkSpeed()
{
    const float Slow = GetNow() < StaggerSlowUntil ? StaggerSlowFactor : 1.f;
    const float Speed = LoadSpeedFactor(GetCarriedLoad()) * (bSprinting ? SprintSpeed : WalkSpeed) * Slow;
    // Written only when it changes: what scales it on top (a pushed barrow) takes a change as
    // the new base and keeps its own share otherwise.
    if (std::fabs(Speed - LastWalkSpeedSet) > 0.01f)
    {
        GetCharacterMovement()->MaxWalkSpeed = Speed;
        LastWalkSpeedSet = Speed;
    }
}

// The flag set here also picks the faster drain in UpdateAir, so sprinting costs air as well as
// changing the speed.
void AZorvCharacter::ServerSetSprint_Implementation(bool bOn)
{
    bSprinting = bOn;
    UpdateWalkSpeed();
}

// --- Ladders ---

void AZorvCharacter::UpdateLadder()
{
    UWorld* World = GetWorld();
    UCharacterMovementComponent* Move = GetCharacterMovement();
    if (!World)
    {
        return;
    }
    // Ladders are few and on a list of their own; checking the capsule against each is cheaper
    // than a physics overlap query every frame.
    float BestClimbSpeed = -1.f;
    const FVector Here = GetActorLocation();
    // Where ladders overlap, the fastest one sets the speed. The starting value of -1 means that
    // no ladder was touched.
    for (const IZorvClimbable* Ladder : ZorvWorkerFixtures::All<IZorvClimbable>(World))
    {
        if (Ladder->OverlapsCapsule(Here, CapsuleRadiusCm, CapsuleHalfHeightCm))
        {
            BestClimbSpeed = std::max(BestClimbSpeed, Ladder->GetClimbSpeedCmPerSec());
        }
    }
    if (BestClimbSpeed < 0.f)
    {
        // Flying stands for being on a ladder, so a worker who leaves its reach while still flying
        // has to be handed back to gravity here or would hang in the air.
        if (Move->IsFlying())
        {
            Move->SetMovementMode(MOVE_Falling);
        }
        return;
    }
    Move->MaxFlySpeed = BestClimbSpeed;
    // Push is the last movement input measured along the facing: about 1 for straight ahead, 0 for
    // sideways, -1 for backing off. The band from -0.2 to 0.2 counts as no push.
    const double Push = FVector::DotProduct(GetLastMovementInputVector(), GetActorForwardVector());
    float Climb = 0.f;
    // Only a forward push takes hold of a ladder, so walking past one or backing into it leaves
    // the movement mode alone.
    if (Push > 0.2)
    {
        if (!Move->IsFlying())
        {
            Move->SetMovementMode(MOVE_Flying);
        }
        // Looking steeply down while pushing forward climbs down.
        Climb = FRotator::NormalizeAxis(GetControlRotation().Pitch) >= -25.0 ? 1.f : -1.f;
    }
    else if (!Move->IsFlying())
    {
        return;
    }
    else
    {
        // Already on the ladder: without a push the worker holds still, and pulling back climbs
        // down whatever the view pitch.
        Climb = Push >= -0.2 ? 0.f : -1.f;
    }
    AddMovementInput(FVector::UpVector, Climb);
}

// --- Landing ---

void AZorvCharacter::Landed(const FHitResult& Hit)
{
    ACharacter::Landed(Hit);
    const FVector Velocity = GetCharacterMovement()->Velocity;
    PreLandingVerticalSpeed = float(Velocity.Z);
    const float Speed = -PreLandingVerticalSpeed;
    // The grace matters after a knock-down: StopRagdoll leaves the worker in falling movement, so
    // a landing follows at once, and the 1.5 s set in GetUp keep it from counting as a new fall.
    if (!HasAuthority() || Knock.bDown || GetNow() < FallGraceUntil || Speed < FallIncidentSpeed)
    {
        return;
    }
    if (UZorvSlapstickSubsystem* Slapstick = UZorvSlapstickSubsystem::Get(this))
    {
        // The worker keeps 60 % of the horizontal speed and bounces up by a quarter of the landing
        // speed: 225 at 900, capped at 300 from 1200 on. The text passed along is the height in
        // whole metres, "4" for a landing at 900.
        const FVector Push(0.6 * Velocity.X, 0.6 * Velocity.Y, std::min(0.25 * double(Speed), 300.0));
        Slapstick->RecordIncident(this, Push, EZorvSlapCause::Fall, nullptr, true,
                                  Str::Printf("%.0f", double(Speed) * double(Speed) * FallHeightPerSpeedSquared));
    }
}

void AZorvCharacter::ExtendFallGrace(float Seconds)
{
    // Takes the later of the two ends, so a short extension can't cut a longer grace that is
    // already running.
    FallGraceUntil = std::max(FallGraceUntil, GetNow() + double(Seconds));
}

// --- Knock-downs and staggers ---

void AZorvCharacter::KnockDown(const FVector& Impulse, float Seconds, bool bDropHeld)
{
    // Server only, and a worker attached to another actor is not knocked down.
    if (!HasAuthority() || GetAttachParentActor())
    {
        return;
    }
    const double Now = GetServerNow();
    // A hit on a worker who is already down keeps the first start point, peak height and chain
    // start. KnockWatch measures the rise and the 6.5 s limit from these, so repeated hits can't
    // restart either of them.
    if (!Knock.bDown)
    {
        KnockStartLocation = GetActorLocation();
        KnockStartZ = KnockStartLocation.Z;
        PeakRiseCm = 0.f;
        bTossedWhileDown = false;
        KnockChainStartedAt = Now;
    }
    // Counts up with every knock, also while already down, and wraps from 255 to 0, so compare it
    // for a difference and not for order.
    Knock.Seq = uint8(Knock.Seq + 1);
    Knock.StartedAt = Now;
    Knock.bDown = true;
    // Time on the ground is held between 1 and 4 s: a request for 0.2 becomes 1. It is in server
    // time, unlike the graces, which use GetNow.
    Knock.Until = Now + std::clamp(double(Seconds), 1.0, 4.0);
    Knock.Impulse = Impulse;
    bPrimaryHeld = false;
    // A knock without any impulse still gives the lit charge a small upward toss.
    const bool bStill = std::fabs(Impulse.X) <= 1e-4 && std::fabs(Impulse.Y) <= 1e-4 && std::fabs(Impulse.Z) <= 1e-4;
    Blaster->DropLit(bStill ? FVector(0, 0, 50) : Impulse);
    if (bDropHeld)
    {
        UZorvInventoryComponent* Hotbar = Inventory.Get();
        // The ragdoll gets the first try at flinging the held item. Only if it declines is the
        // item taken out of the hotbar and spawned as a loose actor, so that it can't exist twice.
        if (!Hotbar->GetActiveItem().IsEmpty() && !Ragdoll->FlingHeldItem(Impulse))
        {
            // The slot is noted before the item is taken, because a failed spawn puts the item
            // back into that same slot.
            const int32 Slot = Hotbar->ActiveSlot;
            const FZorvItemInstance Item = Hotbar->TakeActiveItem();
            if (AZorvItemActor* Loose = AZorvItemActor::SpawnItem(GetWorld(), Item, GetActorLocation() + FVector(0, 0, 40),
                                                                  Impulse * 0.4 + FVector(0, 0, 250)))
            {
                // For the reservation time the loose item is marked as belonging to the worker who
                // dropped it.
                Loose->ReservedFor = this;
                Loose->ReservedUntil = GetNow() + AZorvItemActor::ReservationSeconds;
            }
            else
            {
                // Nowhere to drop it: the worker keeps it rather than lose it.
                Hotbar->SetSlot(Slot, Item);
            }
        }
    }
    ApplyKnockState();
    MulticastSfx(EZorvSfx::Drop, GetActorLocation());
    ForceNetUpdate();
}

// The light form of a hit: a shove and 0.7 s at 45 % speed, with the worker on their feet. The
// server applies it here and ClientStagger repeats it for a remote owner.
void AZorvCharacter::Stagger(const FVector& Push)
{
    if (!HasAuthority() || Knock.bDown || GetAttachParentActor())
    {
        return;
    }
    const double Now = GetNow();
    LastStaggerAt = Now;
    StaggerSlowUntil = Now + 0.7;
    LaunchCharacter(Push, false, false);
    UpdateWalkSpeed();
    ClientStagger(Push);
    Ragdoll->MulticastHitReact(Push, FName());
    MulticastSfx(EZorvSfx::Drop, GetActorLocation() + FVector(0, 0, 60));
}

void AZorvCharacter::ClientStagger_Implementation(const FVector& Push)
{
    const double Now = GetNow();
    StaggerShakeAt = Now;
    // A host's own worker has already been launched and slowed in Stagger. Without this check it
    // would be shoved twice.
    if (!HasAuthority())
    {
        LastStaggerAt = Now;
        StaggerSlowUntil = Now + 0.7;
        LaunchCharacter(Push, false, false);
        UpdateWalkSpeed();
    }
    Messages.push_back({Now, NSLOCTEXT("ZorvCharacter", "Bonk", "BONK.")});
}

bool AZorvCharacter::CanBeStaggered() const
{
    // A new stagger is allowed 0.6 s after the last, slightly before the 0.7 s slowdown ends, so
    // hits in a row can keep a worker slow without a gap.
    return !Knock.bDown && GetNow() - LastStaggerAt > 0.6;
}

bool AZorvCharacter::IsRagdollOrRecovering() const
{
    // The 0.4 s match the camera's blend back to first person in CalcCamera.
    return bRagdolled || GetNow() - GotUpAt < 0.4;
}

bool AZorvCharacter::HasIncidentGrace() const
{
    return IncidentGraceUntil > GetNow();
}

float AZorvCharacter::GetGetUpSecondsLeft() const
{
    // Counts down the planned time only. KnockWatch may keep the worker down past zero while the
    // body is still moving.
    return Knock.bDown ? float(std::max(0.0, Knock.Until - GetServerNow())) : 0.f;
}

// While ragdolled the capsule stays where the worker fell, so the body's place comes from the
// pelvis: first from the ragdoll component, then from the mesh bone, and from the actor if neither
// is available.
FVector AZorvCharacter::GetBodyLocation() const
{
    FVector Pelvis;
    if (bRagdolled && Ragdoll && Ragdoll->GetPelvisLocation(Pelvis))
    {
        return Pelvis;
    }
    if (bRagdolled && Body->GetBoneIndex(FName("pelvis")) >= 0)
    {
        return Body->GetSocketLocation(FName("pelvis"));
    }
    return GetActorLocation();
}

USkeletalMeshComponent* AZorvCharacter::GetRagdollMesh() const
{
    return Body.Get();
}

void AZorvCharacter::GetGrabView(FVector& OutStart, FVector& OutDirection) const
{
    OutStart = Camera ? Camera->GetComponentLocation() : GetActorLocation();
    OutDirection = GetControlRotation().Vector();
}

// --- The ragdoll ---

void AZorvCharacter::StartRagdoll(const FVector& Push)
{
    bRagdolled = true;
    bPrimaryHeld = false;
    UCharacterMovementComponent* Movement = GetCharacterMovement();
    // Must be read before the velocity is zeroed below. 80 % of it is added to the push, so a
    // running worker tumbles on in the direction of the run.
    const FVector OwnMotion = Movement->Velocity;
    // The capsule waits where the worker fell; the body is the ragdoll's now.
    Movement->Velocity = FVector::ZeroVector;
    Movement->SetMovementMode(MOVE_None);
    Capsule->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    // The owner sees the tumbling body; the view model and the ghost go.
    Body->SetOwnerNoSee(false);
    HardHat->SetOwnerNoSee(false);
    LookComp->SetPiecesOwnerNoSee(false);
    HeldThirdPerson->SetOwnerNoSee(false);
    ViewModel->SetVisibility(false, true);
    PlacementGhost->SetVisibility(false);
    Ragdoll->BeginLimp();
    LaunchRagdoll(Push + OwnMotion * 0.8);
}

void AZorvCharacter::LaunchRagdoll(const FVector& Push)
{
    Ragdoll->Launch(Push);
}

void AZorvCharacter::StopRagdoll()
{
    bRagdolled = false;
    GotUpAt = GetNow();
    Ragdoll->BeginGetUp();
    // The pawn turns to the recorded yaw; a player's own view keeps its control rotation.
    SetActorLocation(Knock.RecoverAt, false, nullptr, ETeleportType::TeleportPhysics);
    SetActorRotation(FRotator(0.0, Knock.RecoverYaw, 0.0));
    Body->SetRelativeLocationAndRotation(BodyRestLocation, BodyRestRotation);
    Body->SetOwnerNoSee(true);
    HardHat->SetOwnerNoSee(true);
    LookComp->SetPiecesOwnerNoSee(true);
    HeldThirdPerson->SetOwnerNoSee(true);
    ViewModel->SetVisibility(true, true);
    RefreshViewModel();
    NameTag->SetRelativeLocation(NameTagRestLocation);
    Capsule->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
    UCharacterMovementComponent* Movement = GetCharacterMovement();
    Movement->Velocity = FVector::ZeroVector;
    // Falling rather than walking, so that the movement component finds the floor itself. The spot
    // can lie a little above the ground.
    Movement->SetMovementMode(MOVE_Falling);
}

void AZorvCharacter::GetUp()
{
    if (!HasAuthority() || !Knock.bDown)
    {
        return;
    }
    const double Now = GetNow();
    Knock.bDown = false;
    // Has to come before the ragdoll is stopped: the search starts from the pelvis, and
    // GetBodyLocation returns that only while bRagdolled is set.
    Knock.RecoverAt = FindStandUpSpot();
    Knock.RecoverYaw = float(GetActorRotation().Yaw);
    IncidentGraceUntil = Now + 5.0;
    FallGraceUntil = std::max(FallGraceUntil, Now + 1.5);
    ApplyKnockState();
    ForceNetUpdate();
    // The peak is the highest rise of the body above the place of the first hit in the chain, so
    // several hits can add up to the 2.5 m needed.
    if (PeakRiseCm > 250.f)
    {
        if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(GetWorld()))
        {
            Day->GrantUnlock(FName("Slap.Airborne"));
        }
        ClientMessage(FText::FromString(Str::Printf("Airborne Employee: %.1f m of air.", double(PeakRiseCm) / 100.0)));
    }
}

// Tests the worker's capsule at the spot, then 10 and 25 cm higher. At is changed only on success,
// so a caller can go on using it after a failure.
bool AZorvCharacter::FindTeleportSpot(FVector& At) const
{
    const UWorld* World = GetWorld();
    if (!World)
    {
        return false;
    }
    const FCollisionShape Shape = FCollisionShape::MakeCapsule(CapsuleRadiusCm, CapsuleHalfHeightCm);
    FCollisionQueryParams Params(FName("ZorvGetUp"), false, uint64(GetUniqueID()) + 1);
    auto Fits = [&](const FVector& P) { return !World->OverlapBlockingTestByChannel(P, FQuat::Identity, ECC_Pawn, Shape, Params); };
    // The search may lift the spot a little out of a slope or a step, as a spawn check does.
    for (const double Up : {0.0, 10.0, 25.0})
    {
        if (Fits(At + FVector(0, 0, Up)))
        {
            At += FVector(0, 0, Up);
            return true;
        }
    }
    return false;
}

// Finds room for the standing capsule near the body: first the floor under it, then two rings
// around that point, and at last the place where the worker was hit, which is returned without a
// test.
FVector AZorvCharacter::FindStandUpSpot() const
{
    const FVector B = GetBodyLocation();
    const UWorld* World = GetWorld();
    if (!World)
    {
        return B;
    }
    const AZorvTerrainActor* Ground = AZorvTerrainActor::FindTerrainActor(World);
    const double H = CapsuleHalfHeightCm * std::fabs(Capsule->GetComponentTransform().GetScale3D().Z);
    // Stays the choice if the body has ended up inside solid terrain, where a trace for the floor
    // would make no sense.
    FVector X = KnockStartLocation;
    auto Buried = [Ground](const FVector& P) { return Ground && Ground->IsSolidAt(P); };
    if (!Buried(B))
    {
        FHitResult Hit;
        FCollisionQueryParams Params(FName("ZorvGetUp"), false, uint64(GetUniqueID()) + 1);
        // The trace runs from 60 cm above the body to 400 cm below. On a hit the capsule's centre
        // goes half its height plus 2 cm above the floor. Without one the spot is just above the
        // body, and the worker drops from there.
        X = World->LineTraceSingleByChannel(Hit, B + FVector(0, 0, 60), B - FVector(0, 0, 400), ECC_WorldStatic, Params)
                ? FVector(Hit.Location.X, Hit.Location.Y, Hit.Location.Z + H + 2.0)
                : FVector(B.X, B.Y, B.Z + 0.3 * H);
    }
    if (FindTeleportSpot(X) && !Buried(X))
    {
        return X;
    }
    // Rings of 60 and 120 cm round the spot, eight points each from +X towards +Y.
    for (const double Radius : {60.0, 120.0})
    {
        for (int32 Step = 0; Step < 8; ++Step)
        {
            const double A = double(Step) * UE_PI / 4.0;
            // Ring points start 30 cm higher to clear uneven ground. Step 0 lies at +X and step 2
            // at +Y, so the first point on the inner ring is 60 cm along +X.
            FVector At(X.X + Radius * std::cos(A), X.Y + Radius * std::sin(A), X.Z + 30.0);
            if (FindTeleportSpot(At) && !Buried(At))
            {
                return At;
            }
        }
    }
    return KnockStartLocation;
}

void AZorvCharacter::KnockWatch()
{
    if (bRagdolled)
    {
        NameTag->SetWorldLocation(GetBodyLocation() + FVector(0, 0, 70));
    }
    if (!HasAuthority() || !Knock.bDown)
    {
        return;
    }
    PeakRiseCm = std::max(PeakRiseCm, float(GetBodyLocation().Z - KnockStartZ));
    const float PelvisSpeed = Ragdoll ? Ragdoll->GetPelvisSpeed() : 0.f;
    const double Now = GetServerNow();
    // Pelvis speed decides only when there is no ragdoll component or its phase is not one of
    // those below. A flailing body never counts as settled, and a limp one must have been slow for
    // 0.25 s.
    bool bSettled = PelvisSpeed < 250.f;
    if (Ragdoll)
    {
        switch (Ragdoll->Phase)
        {
        case EZorvRagdollPhase::Flail:
            bSettled = false;
            break;
        case EZorvRagdollPhase::Settled:
            bSettled = true;
            break;
        case EZorvRagdollPhase::Limp:
            bSettled = Ragdoll->SlowTime >= 0.25f;
            break;
        default:
            break;
        }
    }
    // Normally the planned time must be over and the body at rest. The other two limits end it
    // regardless: 4.6 s after the latest hit and 6.5 s after the first. Hit at 0 and again at 3 s,
    // a body that never settles gets up at 6.5 s, not 7.6 s.
    if ((Now >= Knock.Until && bSettled) || Now >= Knock.StartedAt + 4.6 || Now >= KnockChainStartedAt + 6.5)
    {
        GetUp();
    }
}

// --- Camera ---

FVector AZorvCharacter::GetPawnViewLocation() const
{
    return Camera->GetComponentLocation();
}

void AZorvCharacter::CalcCamera(float DeltaSeconds, FVector& OutLocation, FRotator& OutRotation)
{
    const double Now = GetNow();
    OutLocation = Camera->GetComponentLocation();
    OutRotation = GetControlRotation();
    if (!bRagdolled)
    {
        bFollowCamActive = false;
        // T runs from 0 to 1 in 0.4 s after getting up. The smooth curve eases the view from the
        // last follow camera pose to the eyes: at 0.1 s T is 0.25 and S about 0.16.
        const double T = (Now - GotUpAt) * 2.5;
        if (T >= 0.0 && T < 1.0)
        {
            const double S = T * T * (3.0 - 2.0 * T);
            OutLocation = FollowCamLocation + (OutLocation - FollowCamLocation) * S;
            FQuat Blend = FQuat::Slerp(FollowCamRotation, FQuat(OutRotation), S);
            Blend.Normalize();
            OutRotation = Blend.Rotator();
        }
        const double U = Now - StaggerShakeAt;
        if (U >= 0.0 && U < 0.6)
        {
            // The shake starts at up to 7 degrees of roll and has faded to under 3 % of that by
            // 0.6 s, so the cut-off does not show.
            const double K = std::exp(-6.0 * U);
            OutRotation.Roll += std::sin(30.0 * U) * 7.0 * K;
            OutRotation.Pitch += std::sin(23.0 * U) * 7.0 * K * 0.6;
        }
        if (IsLocallyControlled() && Now < CompactRumbleUntil)
        {
            OutLocation.Z += std::sin(190.0 * Now) * 0.45;
            OutRotation.Pitch += std::sin(157.0 * Now) * 0.22;
            OutRotation.Roll += std::sin(121.0 * Now) * 0.18;
        }
        return;
    }
    const FVector Target = GetBodyLocation() + FVector(0, 0, 25);
    // The first ragdoll frame snaps to the body, since the old pivot may be from an earlier
    // knock-down far away. After that the pivot follows at 10 m/s at most and a faster body pulls
    // ahead of it.
    FollowPivot = bFollowCamActive ? VInterpConstantTo(FollowPivot, Target, DeltaSeconds, 10.f) : Target;
    FVector Desired = FollowPivot - GetControlRotation().Vector() * 330.0 + FVector(0, 0, 90);
    if (const UWorld* World = GetWorld())
    {
        FHitResult Hit;
        FCollisionQueryParams Params(FName("ZorvFollowCam"), false, uint64(GetUniqueID()) + 1);
        // Sweeps a 14 cm sphere from the pivot to the wanted place, 330 cm behind and 90 cm up,
        // and stops the camera at the first obstacle.
        if (World->SweepSingleByChannel(Hit, FollowPivot, Desired, FQuat::Identity, ECC_Camera, FCollisionShape::MakeSphere(14.0), Params))
        {
            Desired = Hit.Location;
        }
    }
    FollowCamLocation = bFollowCamActive ? VInterpConstantTo(FollowCamLocation, Desired, DeltaSeconds, 12.f) : Desired;
    const FVector Look = FollowPivot - FollowCamLocation;
    // With the camera right on the pivot there is no direction to look in, so the control rotation
    // is used instead.
    FollowCamRotation = FQuat(Look.IsNearlyZero() ? OutRotation : Look.Rotation());
    bFollowCamActive = true;
    OutLocation = FollowCamLocation;
    OutRotation = FollowCamRotation.Rotator();
}

// --- Air ---

float AZorvCharacter::AirMaxForUpgrades(int32 Count)
{
    static const float Table[] = {100.f, 160.f, 220.f, 300.f, 400.f};
    // Counts past the table use the last entry: seven upgrades still give 400.
    return Table[std::clamp(Count, 0, 4)];
}

float AZorvCharacter::AirRatePerSecond(float DepthM, bool bSprint)
{
    if (DepthM < 6.f)
    {
        return 18.f;
    }
    // Between 6 and 12 m the air neither drains nor refills; below that it drains faster the
    // deeper the worker goes.
    if (DepthM <= 12.f)
    {
        return 0.f;
    }
    const float R = bSprint ? 0.08f : 0.05f;
    // Drain starts with a step of 8 * R just below 12 m. At 20 m it is 16 * 0.05 = 0.8 per second
    // walking and 1.28 sprinting, so 100 units last about 125 s there without sprinting.
    return -((DepthM - 12.f) * R + 8.f * R);
}

void AZorvCharacter::UpdateAir(float Seconds, float DepthM)
{
    UWorld* World = GetWorld();
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(World);
    AirMax = AirMaxForUpgrades(CountUnlocks("Upgrade.Air"));
    if (World)
    {
        const FVector Breath = GetActorLocation() + FVector(0, 0, 60);
        for (TActorIterator<AZorvGasCloud> It(World); It; ++It)
        {
            const AZorvGasCloud* Cloud = *It;
            // Gas is tested at head height, 60 cm above the capsule's centre. The first cloud that
            // holds that point sets the drain alone and the return skips any refill, even near the
            // surface or beside a fan.
            if (FVector::Dist(Cloud->GetActorLocation(), Breath) < double(Cloud->RadiusCm))
            {
                Air = std::max(0.f, Air - Seconds * Cloud->AirDrainPerSec);
                if (Air <= 0.f)
                {
                    Blackout();
                }
                return;
            }
        }
    }
    // Shallow depth, a relaxed site or a fan in reach each refill at the same 18 per second, so
    // the fans are asked only if the first two fail.
    bool bRefill = DepthM < 6.f || (Site && Site->IsRelaxedSite());
    if (!bRefill)
    {
        for (const IZorvFreshAir* Fan : ZorvWorkerFixtures::All<IZorvFreshAir>(World))
        {
            bRefill = bRefill || Fan->GivesAirAt(GetActorLocation());
        }
    }
    if (bRefill)
    {
        Air = std::min(Air + 18.f * Seconds, AirMax);
        return;
    }
    const float Rate = AirRatePerSecond(DepthM, bSprinting);
    if (Rate < 0.f)
    {
        Air = std::max(0.f, Air + Rate * Seconds);
        if (Air <= 0.f)
        {
            Blackout();
        }
    }
}

void AZorvCharacter::Blackout()
{
    if (!HasAuthority())
    {
        return;
    }
    UWorld* World = GetWorld();
    // Ends a knock-down directly, without GetUp and so without its graces or its search for room,
    // because the worker is about to be moved away in any case.
    if (Knock.bDown)
    {
        Knock.bDown = false;
        Knock.RecoverAt = GetActorLocation();
        Knock.RecoverYaw = float(GetActorRotation().Yaw);
        ApplyKnockState();
    }
    IZorvWorkerSite* Site = IZorvWorkerSite::Find(World);
    UZorvInventoryComponent* Hotbar = Inventory.Get();
    bool bSpilled = false;
    for (int32 Slot = 0; Slot < int32(Hotbar->Slots.size()); ++Slot)
    {
        FZorvItemInstance& Item = Hotbar->Slots[size_t(Slot)];
        // Only filled containers are emptied. Tools and the containers themselves stay in their
        // slots. This has to happen before the move below, so that the spoil lands where the
        // worker passed out.
        if (Item.IsContainer() && Item.Resource.Get() && Item.Amount > 0.f)
        {
            if (Site)
            {
                Site->SpillSpoil(Item.Resource.Get(), Item.Amount, GetActorLocation());
            }
            Item.Amount = 0.f;
            Item.Resource = nullptr;
            bSpilled = true;
        }
    }
    if (bSpilled)
    {
        // The slots were edited in place, so the inventory is told once, after the loop.
        Hotbar->MarkChanged();
    }
    FVector Destination = BlackoutDestination;
    if (AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr; GameMode && GetController())
    {
        if (AActor* Start = GameMode->ChoosePlayerStart(GetController()))
        {
            Destination = Start->GetActorLocation();
        }
    }
    SetActorLocation(Destination, false, nullptr, ETeleportType::TeleportPhysics);
    // A full tank is needed here: left at zero, the next draining UpdateAir would black the worker
    // out again.
    Air = AirMax;
    if (Site)
    {
        const APlayerState* PS = GetPlayerState();
        Site->NoteBlackout(PS ? PS->GetPlayerName() : FString());
    }
    ClientBlackout();
}
