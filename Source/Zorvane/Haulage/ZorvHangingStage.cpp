/*
 * Drives a deck up and down below a fixed collar point, with DepthCm as the one value that says
 * where it hangs. Interact only picks a direction; on the authority Tick turns that direction into
 * a new depth, checks for workers in the way, and then places the actor. CarryRiders follows,
 * comparing the deck's height with the one it last saw, so it works the same for a server step and
 * for a transform that arrives over the network. The frame and ropes are placed last, from the
 * collar and the deck's final position. Settings and BeginPlay establish the collar that all these
 * steps measure from.
 */
#include "Zorvane/Haulage/ZorvHangingStage.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Haulage/ZorvHoist.h"
#include "Zorvane/Player/ZorvCharacter.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvHangingStage)

namespace
{
struct FRailPart
{
    double X, Y, Yaw;
    const char* Tag;
};
// The tag, not the position in the list, decides which mesh OnRep_Source gives a part. The
// constructor loop counts to seven, so the two must change together.
constexpr FRailPart RailParts[7] = {
    {-100, -100, 0, "Pole"}, {100, -100, 0, "Pole"}, {100, 100, 0, "Pole"},  {-100, 100, 0, "Pole"},
    {-100, 100, 0, "Rail"},  {-100, -100, 0, "Rail"}, {100, -100, 90, "Rail"},
};
const FVector FramePosts[4] = {{-195, -100, 0}, {-195, 100, 0}, {195, -100, 0}, {195, 100, 0}};
const FVector FrameBeams[2] = {{-195, -100, 230}, {-195, 100, 230}};
const FVector RopeCorners[4] = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
// Rope heights are measured from different origins: the top from the collar, the foot from the
// deck. At depth 0 a rope is 230 - 96 = 134 cm long, and at depth 500 it is 634 cm.
constexpr double RopeTopCm = 230.0;
constexpr double RopeFootCm = 96.0;

// Text that is no number becomes 0, so an unreadable saved depth puts the deck at the collar.
float ParseNumber(const FString& Text) { return Str::ToFloat(Text).value_or(0.f); }

// An absolute part ignores its parent's transform. The frame and ropes need that, since they would
// otherwise ride down with the deck; the second board and the rails are relative so that they do
// follow it.
UStaticMeshComponent* MakePart(AZorvHangingStage* Stage, USceneComponent* On, const FString& Name, bool bAbsolute)
{
    UStaticMeshComponent* Part = Stage->CreateDefaultSubobject<UStaticMeshComponent>(FName(Name));
    Part->SetupAttachment(On);
    Part->SetAbsolute(bAbsolute, bAbsolute, bAbsolute);
    Part->SetCollisionProfileName(FName("NoCollision"));
    return Part;
}
} // namespace

AZorvHangingStage::AZorvHangingStage()
{
    SetReplicates(true);
    SetReplicateMovement(true);
    NetUpdateFrequency = 30.f;
    PrimaryActorTick.bCanEverTick = true;
    BoxSizeCm = FVector(400.0, 400.0, 20.0);
    Floor = CreateDefaultSubobject<UBoxComponent>("Floor");
    Floor->SetBoxExtent(FVector(100.0, 100.0, 5.0), false);
    Floor->SetCollisionProfileName(FName("BlockAll"));
    Floor->SetMobility(EComponentMobility::Movable);
    // With the collision box as root, SetActorLocation moves the solid floor itself, and the
    // relative parts come along.
    SetRootComponent(Floor.Get());
    // The first deck board is the placeable's own mesh; the deck's collision is Floor alone.
    Mesh->SetupAttachment(Floor.Get());
    Mesh->SetRelativeLocation(FVector(-100.0, 100.0, -4.0));
    Mesh->SetCollisionProfileName(FName("NoCollision"));
    Body->SetCollisionProfileName(FName("NoCollision"));
    DeckB = MakePart(this, Floor.Get(), "DeckB", false);
    DeckB->SetRelativeLocationAndRotation(FVector(100.0, -100.0, -4.0), FRotator(0.0, 180.0, 0.0));
    for (int32 I = 0; I < 7; ++I)
    {
        const FRailPart& Part = RailParts[I];
        UStaticMeshComponent* Rail = MakePart(this, Floor.Get(), Str::Printf("Part%d", I), false);
        Rail->SetRelativeLocationAndRotation(FVector(Part.X, Part.Y, -4.0), FRotator(0.0, Part.Yaw, 0.0));
        Rail->ComponentTags.push_back(FName(Part.Tag));
        Rails.push_back(Rail);
    }
    // The +Y, -Y and +X edges are railed up to the hand rail; -X stays open for boarding.
    const FVector GuardAt[3] = {{0, 100, 55}, {0, -100, 55}, {100, 0, 55}};
    // A centre at 55 with a half height of 50 spans 5 to 105 cm above the deck's origin, so each
    // guard begins right at the top face of the 5 cm half-thick floor and leaves no gap.
    const FVector GuardHalf[3] = {{100, 3, 50}, {100, 3, 50}, {3, 100, 50}};
    for (int32 I = 0; I < 3; ++I)
    {
        UBoxComponent* Guard = CreateDefaultSubobject<UBoxComponent>(FName(Str::Printf("Guard%d", I)));
        Guard->SetupAttachment(Floor.Get());
        Guard->SetRelativeLocation(GuardAt[I]);
        Guard->SetBoxExtent(GuardHalf[I], false);
        Guard->SetCollisionProfileName(FName("BlockAll"));
        Guards.push_back(Guard);
    }
    for (int32 I = 0; I < 4; ++I)
    {
        UStaticMeshComponent* Line = MakePart(this, Floor.Get(), Str::Printf("Rope%d", I), true);
        Line->SetCastShadow(false);
        Ropes.push_back(Line);
    }
    // The order matters: indices 0 to 3 become posts and 4 to 5 beams, both when meshes are
    // assigned and when the pieces are placed.
    for (int32 I = 0; I < 6; ++I)
    {
        Frame.push_back(MakePart(this, Floor.Get(), Str::Printf("Frame%d", I), true));
    }
}

void AZorvHangingStage::DeclareProperties(TPropertyBuilder<AZorvHangingStage>& P)
{
    ZPROP(P, DepthCm).Replicated();
    ZPROP(P, BottomCm).Replicated();
    ZPROP(P, Dir).Replicated();
    ZPROP(P, CollarPos).Replicated();
    ZPROP(P, SpeedCmPerSec).Edit();
    ZPROP(P, RopeCm).Edit();
}

void AZorvHangingStage::BeginPlay()
{
    AZorvPlaceable::BeginPlay();
    for (const TObjectPtr<UStaticMeshComponent>& Line : Ropes)
    {
        if (!Line->GetStaticMesh())
        {
            Line->SetStaticMesh(ZorvHoist::CylinderMesh());
        }
    }
    if (HasAuthority())
    {
        // A zero vector means that no collar has been set yet, so the place where the stage stands
        // becomes the collar. One that is already set is kept; otherwise a stage hanging down the
        // shaft would take its present height as the new top.
        if (CollarPos == FVector::ZeroVector)
        {
            CollarPos = GetActorLocation();
        }
        BottomCm = TraceBottom();
        ForceNetUpdate();
    }
    UpdateFrameAndRopes();
}

// --- The ride ---

float AZorvHangingStage::TraceBottom() const
{
    const UWorld* World = GetWorld();
    const FVector Start = CollarPos - FVector(0.0, 0.0, 20.0);
    FCollisionQueryParams Params{FName("ZorvStageBottom")};
    // The stage's own floor and guards hang in the swept space and must not be taken for the shaft
    // floor.
    Params.AddIgnoredActor(uint64(GetUniqueID()) + 1);
    FHitResult Hit;
    const FQuat Yaw = FRotator(0.0, GetActorRotation().Yaw, 0.0).Quaternion();
    // The box is 92 cm to each side where the deck is 100, so a shaft wall that just touches the
    // deck's edge does not count as floor.
    if (ZorvHoist::SweepFloor(World, Hit, Start, Start - FVector(0.0, 0.0, RopeCm), Yaw, FCollisionShape::MakeBox(FVector(92.0, 92.0, 5.0)), Params))
    {
        return float(std::max(0.0, CollarPos.Z - (Hit.Location.Z - 5.0 + FloorClearanceCm)));
    }
    return RopeCm;
}

// Tests the actor's location, not the feet, in the deck's own space, so it turns with the stage.
// This is the loose test for prompts, messages and pick-up; IsCarried is the stricter one that
// decides who gets lifted.
bool AZorvHangingStage::IsOnStage(const AZorvCharacter* Character) const
{
    if (!Character)
    {
        return false;
    }
    const FVector Local = GetActorTransform().InverseTransformPosition(Character->GetActorLocation());
    return std::abs(Local.X) < 110.0 && std::abs(Local.Y) < 110.0 && Local.Z > 0.0 && Local.Z < 200.0;
}

// Tick asks this before it commits the new depth, so a worker found here leaves the deck where it
// was. The underside is taken from the intended depth: with the collar at Z 1000 and NewDepthCm
// 300 it is 1000 - 300 - 5 = 695.
AZorvCharacter* AZorvHangingStage::FindWorkerUnderDeck(float NewDepthCm) const
{
    // Under the deck's footprint, below the deck, and with the head where the deck is going.
    const double DeckUnderside = CollarPos.Z - double(NewDepthCm) - 5.0;
    return ZorvHoist::FindWorkerBelow(GetWorld(), GetActorTransform(), 100.0, 100.0, GetActorLocation().Z, DeckUnderside,
                                      [this](const AZorvCharacter& Worker) { return IsOnStage(&Worker); });
}

// Places the actor from CollarPos and DepthCm. Without bForce, deviations up to 0.5 cm on each
// axis are left alone. Tick forces the move whenever the depth changed, because a single step can
// be smaller than that: 90 cm/s over 1/240 s is only 0.375 cm.
void AZorvHangingStage::MoveToDepth(bool bForce)
{
    const FVector Place(CollarPos.X, CollarPos.Y, CollarPos.Z - DepthCm);
    const FVector Now = GetActorLocation();
    if (!bForce && std::abs(Now.X - Place.X) <= 0.5 && std::abs(Now.Y - Place.Y) <= 0.5 && std::abs(Now.Z - Place.Z) <= 0.5)
    {
        return;
    }
    SetActorLocation(Place);
}

void AZorvHangingStage::Tick(float DeltaSeconds)
{
    AZorvPlaceable::Tick(DeltaSeconds);
    if (HasAuthority())
    {
        // The sweep runs about four times a second instead of every tick, which still lets the
        // stop depth follow a floor that is dug deeper or filled while the stage hangs there.
        BottomRetraceTimer -= DeltaSeconds;
        if (BottomRetraceTimer <= 0.f)
        {
            BottomRetraceTimer = 0.25f;
            BottomCm = TraceBottom();
        }
        const float Before = DepthCm;
        if (Dir >= 1)
        {
            // At 90 cm/s a tick of 0.1 s lowers the deck by 9 cm; the cap keeps the last step from
            // passing the stop depth.
            const float Next = std::min(DepthCm + DeltaSeconds * SpeedCmPerSec, BottomCm);
            if (AZorvCharacter* Below = FindWorkerUnderDeck(Next))
            {
                // Somebody stands where the deck is going: it stops above them.
                TellStopped(Below, NSLOCTEXT("ZorvStage", "StageBlocked", "The stage stopped: someone is standing under it."));
            }
            else
            {
                DepthCm = Next;
                if (DepthCm >= BottomCm - 0.5f)
                {
                    Dir = 0;
                }
            }
        }
        else if (Dir < 0)
        {
            const float Next = std::max(DepthCm - DeltaSeconds * SpeedCmPerSec, 0.f);
            // The rise tested is the one this tick would really make, so the last step to the
            // collar asks for no more headroom than it uses.
            if (AZorvCharacter* Pinned = FindWorkerWithoutHeadroom(DepthCm - Next))
            {
                // Lifting on would push somebody into what is over their head.
                TellStopped(Pinned, NSLOCTEXT("ZorvStage", "StageNoHeadroom", "The stage stopped: someone on it has no room overhead."));
            }
            else
            {
                DepthCm = Next;
                if (DepthCm <= 0.f)
                {
                    Dir = 0;
                }
            }
        }
        // DepthCm can only differ from Before if nobody was in the way, so a blocked tick does not
        // force a move.
        MoveToDepth(DepthCm != Before);
    }
    // Must come after the deck has moved, since the lift is measured from its actual height. It
    // also runs without authority, for the worker that machine controls.
    CarryRiders();
    UpdateFrameAndRopes();
}

void AZorvHangingStage::PostNetReceiveTransform(const FTransform& Replicated)
{
    AZorvPlaceable::PostNetReceiveTransform(Replicated);
    // Before the rider's own movement meets the deck where it now is.
    CarryRiders();
}

// Worker is told separately because it may be standing under the deck, where the loop would not
// find it; the loop then skips it so that a rider is not told twice.
void AZorvHangingStage::TellStopped(AZorvCharacter* Worker, const FText& Why)
{
    Dir = 0;
    Worker->ClientMessage(Why);
    for (TActorIterator<AZorvCharacter> It(GetWorld()); It; ++It)
    {
        if (*It != Worker && IsOnStage(*It))
        {
            It->ClientMessage(Why);
        }
    }
    Beep();
}

// The footprint is widened by the capsule's radius, since a worker whose centre is past the edge
// can still be resting on the boards. The feet may be up to 5 cm below the deck top or CarryGapCm
// above it: with the top at 500 and a half height of 88, the actor's Z must lie between 583 and
// 608.
bool AZorvHangingStage::IsCarried(const AZorvCharacter* Worker, double DeckTopZ) const
{
    if (!Worker || Worker->IsActorBeingDestroyed())
    {
        return false;
    }
    const UCapsuleComponent* Capsule = Worker->Capsule.Get();
    const double Radius = Capsule ? Capsule->GetScaledCapsuleRadius() : 34.0;
    const double HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 88.0;
    const FVector Local = GetActorTransform().InverseTransformPosition(Worker->GetActorLocation());
    const double Feet = Worker->GetActorLocation().Z - HalfHeight;
    return std::abs(Local.X) < 100.0 + Radius && std::abs(Local.Y) < 100.0 + Radius && Feet > DeckTopZ - 5.0 && Feet < DeckTopZ + CarryGapCm;
}

// Sweeps each carried worker's capsule upwards by the coming rise plus 2 cm of margin. Only static
// objects are asked for, and both the stage and the worker are ignored, so neither can count as
// the ceiling. The first worker who is blocked is enough to stop the lift.
AZorvCharacter* AZorvHangingStage::FindWorkerWithoutHeadroom(float RiseCm) const
{
    UWorld* World = GetWorld();
    if (!World || RiseCm <= 0.f)
    {
        return nullptr;
    }
    const double DeckTop = GetActorLocation().Z + 5.0;
    for (TActorIterator<AZorvCharacter> It(World); It; ++It)
    {
        AZorvCharacter* Worker = *It;
        if (!IsCarried(Worker, DeckTop))
        {
            continue;
        }
        const UCapsuleComponent* Capsule = Worker->Capsule.Get();
        const double Radius = Capsule ? Capsule->GetScaledCapsuleRadius() : 34.0;
        const double HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 88.0;
        // A slimmer capsule, so that a shaft wall brushing the worker's side is no ceiling.
        const FVector At = Worker->GetActorLocation();
        FCollisionQueryParams Params{FName("ZorvStageHeadroom")};
        Params.AddIgnoredActor(uint64(GetUniqueID()) + 1);
        Params.AddIgnoredActor(uint64(Worker->GetUniqueID()) + 1);
        FHitResult Hit;
        if (World->SweepSingleByObjectType(Hit, At, At + FVector(0.0, 0.0, double(RiseCm) + 2.0), FQuat::Identity,
                                           FCollisionObjectQueryParams::AllStaticObjects(),
                                           FCollisionShape::MakeCapsule(std::max(Radius - 6.0, 5.0), HalfHeight), Params) &&
            Hit.IsValidBlockingHit())
        {
            return Worker;
        }
    }
    return nullptr;
}

// Lifts riders by however far the deck rose since the last call. Going down needs no help here, as
// only a positive rise passes the test. Tick and PostNetReceiveTransform both call it, and because
// each call stores the new height, the same rise is never applied twice.
void AZorvHangingStage::CarryRiders()
{
    const double DeckZ = GetActorLocation().Z;
    const double Rise = DeckZ - LastDeckZ;
    // A jump of a metre or more is a placement or a load, not a ride.
    if (bLastDeckZKnown && Rise > 0.01 && Rise < 100.0)
    {
        UWorld* World = GetWorld();
        for (TActorIterator<AZorvCharacter> It(World); It; ++It)
        {
            AZorvCharacter* Worker = *It;
            // The host lifts every rider (a remote player's worker hears of it as a correction);
            // that player's machine lifts its own worker too, so that it sees itself ride.
            const bool bMovedHere = HasAuthority() || Worker->GetLocalRole() == ROLE_AutonomousProxy;
            // The deck has already moved but the riders have not, so they are tested against the
            // old deck top. If the deck went from 100 to 109, feet still at 105 match the old top
            // of 105, yet would fall below the 109 limit of the new top at 114 and be left behind.
            if (bMovedHere && IsCarried(Worker, LastDeckZ + 5.0))
            {
                Worker->SetActorLocation(Worker->GetActorLocation() + FVector(0.0, 0.0, Rise), false, nullptr, ETeleportType::TeleportPhysics);
            }
        }
    }
    LastDeckZ = DeckZ;
    // The first call only records the height. Without this flag a deck that first appears at Z 50
    // would seem to have risen 50 cm from the initial 0.
    bLastDeckZKnown = true;
}

void AZorvHangingStage::Beep()
{
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        FX->PlaySfx(EZorvSfx::RadioBeep, GetActorLocation(), 0.6f);
    }
    // Callers change Dir just before beeping, so this also pushes the new direction out to clients
    // without waiting for the next regular update. It happens even when there is no effects
    // subsystem to play the sound.
    ForceNetUpdate();
}

// The cases are tested in order: a moving stage stops, whoever presses; a resting one at the
// collar goes to the base class's handling if the worker is not on it; anything else starts a
// ride. Somebody off the deck can therefore also set it going while it hangs 1 cm or more down.
void AZorvHangingStage::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority())
    {
        return;
    }
    AZorvCharacter* By = dynamic_cast<AZorvCharacter*>(Worker);
    if (Dir != 0)
    {
        Dir = 0;
        Beep();
        return;
    }
    if (DepthCm < 1.f && !IsOnStage(By))
    {
        // Another worker on the deck blocks this branch, as picking the stage up would take the
        // floor from under them.
        for (TActorIterator<AZorvCharacter> It(GetWorld()); It; ++It)
        {
            if (*It != By && IsOnStage(*It))
            {
                if (Worker)
                {
                    Worker->ClientMessage(NSLOCTEXT("ZorvStage", "StageOccupied", "Someone is standing on the stage."));
                }
                return;
            }
        }
        AZorvPlaceable::Interact(Worker);
        return;
    }
    // Traced afresh because the direction depends on it and the stored value can be a quarter of a
    // second old.
    BottomCm = TraceBottom();
    // The 5 cm slack makes a stage resting at the bottom go up even if the floor was measured
    // slightly lower since. With a stop depth of 960, a deck at 300 goes down and one at 957 goes
    // up.
    Dir = BottomCm - 5.f > DepthCm ? 1 : -1;
    Beep();
}

bool AZorvHangingStage::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    // Matches the collar condition in Interact: less than 1 cm down and not moving.
    return DepthCm < 1.f && Dir == 0;
}

// Follows the order of the cases in Interact, so a change to one needs the same change in the
// other. It reads the replicated depth, stop depth and direction, which lets a client word the
// prompt without a trace of its own.
FText AZorvHangingStage::GetPromptText(IZorvWorker* Viewer) const
{
    const FText Depth = DepthCm >= 1.f ? FText::Format(NSLOCTEXT("ZorvStage", "AtDepth", "{0} m down"), ZorvHoist::MetresText(DepthCm))
                                       : NSLOCTEXT("ZorvStage", "AtTop", "at the collar");
    if (Dir != 0)
    {
        return FText::Format(NSLOCTEXT("ZorvStage", "Moving", "Sinking stage {0} - {1}   [E] stop"), Depth,
                             Dir >= 1 ? NSLOCTEXT("ZorvStage", "Lowering", "LOWERING") : NSLOCTEXT("ZorvStage", "Raising", "RAISING"));
    }
    // The clearance is added back here to show the depth of the floor itself: a stop depth of 960
    // reads as 1000 cm. The lowering prompt further down shows where the deck stops instead.
    if (DepthCm < 1.f && !IsOnStage(dynamic_cast<AZorvCharacter*>(Viewer)))
    {
        return FText::Format(
            NSLOCTEXT("ZorvStage", "Board", "Sinking stage {0} (floor {1} m down). Step on and press E to ride it down.   [E] pick up"), Depth,
            ZorvHoist::MetresText(BottomCm + float(FloorClearanceCm)));
    }
    const FText Action = DepthCm < BottomCm - 5.f
                             ? FText::Format(NSLOCTEXT("ZorvStage", "Lower", "lower it to the floor ({0} m)"), ZorvHoist::MetresText(BottomCm))
                             : NSLOCTEXT("ZorvStage", "Raise", "raise it to the collar");
    return FText::Format(NSLOCTEXT("ZorvStage", "Ride", "Sinking stage {0}   [E] {1}"), Depth, Action);
}

// --- The settings text ---

FString AZorvHangingStage::CaptureSettings() const
{
    return AZorvPlaceable::CaptureSettings() + Str::Printf("stdepth=%.1f;stcol=%.1f,%.1f,%.1f", double(DepthCm), CollarPos.X, CollarPos.Y, CollarPos.Z);
}

void AZorvHangingStage::ApplySettings(const TMap<FString, FString>& Settings)
{
    AZorvPlaceable::ApplySettings(Settings);
    // The collar is read before anything else of the stage's own, since the trace and the move
    // below both measure from it. Unless there are exactly three readable numbers, the present
    // collar stays.
    if (const auto Collar = Settings.find("stcol"); Collar != Settings.end())
    {
        const TArray<FString> Parts = Str::Split(Collar->second, ",", true);
        const TOptional<double> X = Parts.size() == 3 ? Str::ToDouble(Parts[0]) : TOptional<double>();
        const TOptional<double> Y = Parts.size() == 3 ? Str::ToDouble(Parts[1]) : TOptional<double>();
        const TOptional<double> Z = Parts.size() == 3 ? Str::ToDouble(Parts[2]) : TOptional<double>();
        if (X && Y && Z)
        {
            CollarPos = FVector(*X, *Y, *Z);
        }
    }
    if (const auto Depth = Settings.find("stdepth"); Depth != Settings.end())
    {
        DepthCm = std::max(ParseNumber(Depth->second), 0.f);
    }
    // A loaded stage stands still, even if it was moving before.
    Dir = 0;
    // Keeps the stop depth from lying above the loaded deck: a trace of 200 with a saved depth of
    // 300 gives 300, which holds until the next retrace.
    BottomCm = std::max(TraceBottom(), DepthCm);
    MoveToDepth(true);
    ForceNetUpdate();
}

// --- Looks ---

void AZorvHangingStage::OnRep_Source()
{
    UStaticMesh* Deck = ZorvHoist::LoadPropMesh("SM_Scaf_Deck_2x1m");
    if (!Deck)
    {
        // Without the deck mesh the base class chooses the look, and the rails, frame and ropes
        // get nothing from here.
        AZorvPlaceable::OnRep_Source();
        return;
    }
    Mesh->SetStaticMesh(Deck);
    Mesh->SetRelativeScale3D(FVector::OneVector);
    DeckB->SetStaticMesh(Deck);
    UStaticMesh* Rail = ZorvHoist::LoadPropMesh("SM_Scaf_Rail_2m");
    UStaticMesh* ShortPole = ZorvHoist::LoadPropMesh("SM_Scaf_Pole_1m");
    for (const TObjectPtr<UStaticMeshComponent>& Part : Rails)
    {
        Part->SetStaticMesh(Part->ComponentHasTag(FName("Rail")) ? Rail : ShortPole);
    }
    UStaticMesh* Post = ZorvHoist::LoadPropMesh("SM_Scaf_Pole_2m");
    UStaticMesh* Beam = ZorvHoist::LoadPropMesh("SM_Scaf_Beam_2m");
    for (size_t I = 0; I < Frame.size(); ++I)
    {
        Frame[I]->SetStaticMesh(I < 4 ? Post : Beam);
    }
    if (UMaterialInterface* Steel = ZorvHoist::GetRopeMaterial())
    {
        for (const TObjectPtr<UStaticMeshComponent>& Line : Ropes)
        {
            Line->SetMaterial(0, Steel);
        }
    }
}

// Needs to run after each move, because the absolute parts do not follow the actor. The collar
// transform uses yaw only, which keeps the frame upright.
void AZorvHangingStage::UpdateFrameAndRopes()
{
    const FRotator Turn(0.0, GetActorRotation().Yaw, 0.0);
    const FTransform AtCollar(Turn, CollarPos);
    for (size_t I = 0; I < Frame.size() && I < 6; ++I)
    {
        const bool bPost = I < 4;
        Frame[I]->SetWorldLocationAndRotation(AtCollar.TransformPosition(bPost ? FramePosts[I] : FrameBeams[I - 4]), Turn);
        // For pieces 200 cm long, 1.15 gives posts of 230 cm that reach the beams' height, and
        // 1.95 gives beams of 390 cm that span the posts from X -195 to 195.
        Frame[I]->SetWorldScale3D(bPost ? FVector(1.0, 1.0, 1.15) : FVector(1.95, 1.0, 1.0));
    }
    const FTransform Deck = GetActorTransform();
    for (size_t I = 0; I < Ropes.size() && I < 4; ++I)
    {
        // The top stays with the collar while the foot follows the deck, so each rope grows by as
        // much as the deck sinks.
        const FVector Top = AtCollar.TransformPosition(RopeCorners[I] + FVector(0.0, 0.0, RopeTopCm));
        const FVector Foot = Deck.TransformPosition(RopeCorners[I] + FVector(0.0, 0.0, RopeFootCm));
        ZorvHoist::PlaceRopeBetween(Ropes[I].Get(), Top, Foot, 0.026, 5.0);
    }
}
