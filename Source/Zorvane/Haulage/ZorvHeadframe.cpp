/*
 * Moves a skip up and down a shaft and empties it at the top, with the server deciding and clients
 * drawing from replicated values. On the server, each tick reads upgrades, crankers and power to
 * get a speed, steps the hoist state, changes DepthCm and then places the skip actor from that
 * depth. DepthCm is measured downwards from the skip's rest height and BottomCm is its limit,
 * refreshed by sweeping the shaft. Winch actions and the bell change the state or feed the crank
 * list, and the movement follows on later ticks. Ropes, wheel and drum are worked out from where
 * the skip actor stands.
 */
#include "Zorvane/Haulage/ZorvHeadframe.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Net/NetFunction.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Vehicles/ZorvStorageBin.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvUnits.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Haulage/ZorvHoist.h"
#include "Zorvane/Haulage/ZorvHoistWinch.h"
#include "Zorvane/Haulage/ZorvShaftFit.h"
#include "Zorvane/Haulage/ZorvSkipBucket.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Physics/ZorvCableComponent.h"
#include "Zorvane/Physics/ZorvHangingLampComponent.h"
#include "Zorvane/Physics/ZorvRope.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"
#include "Zorvane/Data/ZorvHandedClass.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvHeadframe)
ZCLASS_IMPL(AZorvHeadframeElectric)
ZNET_FUNCTION(AZorvHeadframe, MulticastBell, Multicast, Unreliable, ())

namespace
{
// Points on the frame, in its own frame (cm).
const FVector SheaveCentre(-53.4, 0.0, 532.0);
// The wheel's centre lies one radius behind the frame's origin: -53.4 + 53.4 = 0, so the rope
// leaves the rim straight above the skip and falls along the middle of the shaft.
const FVector SkipRopeTop(0.0, 0.0, 532.0);
// The top of the same wheel: 532.0 + 53.4 = 585.4. Moving SheaveCentre or changing the wheel's
// radius means moving both rope points with it.
const FVector BackRopeTop(-53.4, 0.0, 585.4);
// The height here is a starting guess; BeginPlay replaces it with the ground height when its trace
// hits something.
const FVector WinchSpot(-560.0, 0.0, 0.0);
// Where the load is poured when no container in reach takes it, ahead of the frame on its forward
// axis.
const FVector SpillSpot(260.0, 0.0, 60.0);

// Depths up to this count as being at the top. UpdateHoist snaps such a depth to exactly 0 when
// the skip is raised.
constexpr float AtTopCm = 0.5f;
// A load up to this size counts as empty. Tipping discards such a remainder, and CanPickUp accepts
// it.
constexpr float EmptySkipLitres = 0.5f;
// Measured in the horizontal plane only; the height limit is tested on its own, up or down from
// the frame.
constexpr float TipSearchRadiusCm = 520.f;
constexpr float TipSearchHeightCm = 300.f;

/// Degrees the sheave and the drums turn per cm of rope, from their radii (53.4, 14.7, 12.6 cm).
constexpr double SheaveDegPerCm = -1.0729545;
// Degrees per cm are 57.29578 divided by the radius, here 57.29578 / 14.7 = 3.8977. A drum mesh of
// another radius needs a new figure, or the rope will seem to slip on it.
constexpr double ElectricDrumDegPerCm = -3.897672;
constexpr double HandDrumDegPerCm = -4.5472836;

/// The rank of a tip target by its class: lower is better; -1 is never a target.
int32 TipRank(const AActor* Actor)
{
    // The handed classes may be null, so each is tested before use; without a class its rule
    // simply does not apply.
    const UClass* Conveyor = TZorvHandedClass<FZorvConveyorSlot>::Get();
    const UClass* StorageBin = AZorvStorageBin::StaticClass();
    const UClass* Generator = TZorvHandedClass<FZorvGeneratorSlot>::Get();
    const UClass* Processor = TZorvHandedClass<FZorvProcessorSlot>::Get();
    const UClass* Class = Actor->GetClass();
    if (Class->IsChildOf(AZorvSellHopper::StaticClass()))
    {
        return 0;
    }
    // Refused before the conveyor and bin tests, so a generator or processor class that also
    // derived from one of those would still be refused. FindTipTarget drops negative ranks while
    // it gathers candidates.
    if ((Generator && Class->IsChildOf(Generator)) || (Processor && Class->IsChildOf(Processor)))
    {
        return -1;
    }
    if (Conveyor && Class->IsChildOf(Conveyor))
    {
        return 1;
    }
    if (StorageBin && Class->IsChildOf(StorageBin))
    {
        return 2;
    }
    // Other bulk containers are still usable, but lose to a hopper (0), a conveyor (1) or a bin
    // (2) at whatever distance within reach.
    return 4;
}

/// A saved number; text that is no finite number reads as 0.
float ParseNumber(const FString& Text) { return Str::ToFloat(Text).value_or(0.f); }

// Null entries are passed over, so callers can hand in the skip and winch pointers without
// checking whether those exist yet.
FCollisionQueryParams IgnoringActors(const char* Tag, std::initializer_list<const AActor*> Actors)
{
    FCollisionQueryParams Params{FName(Tag)};
    for (const AActor* Actor : Actors)
    {
        if (Actor)
        {
            Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
        }
    }
    return Params;
}
} // namespace

AZorvHeadframe::AZorvHeadframe()
{
    SetReplicates(true);
    PowerDemandKW = 0.f;
    BoxSizeCm = FVector(780.0, 720.0, 1040.0);
    OwnMeshName = "SM_Headframe_Timber";
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    // The frame stands over an open shaft: its aim box sits high on the head, where neither the
    // skip at the collar nor the crew walking under the frame meets it.
    Body->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Body->SetCollisionResponseToAllChannels(ECR_Ignore);
    Body->SetCollisionResponseToChannel(ECC_Visibility, ECR_Block);
    Sheave = CreateDefaultSubobject<UStaticMeshComponent>("Sheave");
    Sheave->SetupAttachment(Mesh.Get());
    Sheave->SetRelativeLocation(SheaveCentre);
    Sheave->SetCollisionProfileName(FName("NoCollision"));
    // Both ropes use absolute location, rotation and scale, because their ends are computed in
    // world space and must not be moved again by the frame's transform. They stay hidden until
    // UpdateRopes has a skip to hang from them.
    for (TObjectPtr<UStaticMeshComponent>* Line : {&Rope, &BackRope})
    {
        UStaticMeshComponent* C = CreateDefaultSubobject<UStaticMeshComponent>(Line == &Rope ? "Rope" : "BackRope");
        C->SetupAttachment(Mesh.Get());
        C->SetAbsolute(true, true, true);
        C->SetCollisionProfileName(FName("NoCollision"));
        C->SetCastShadow(false);
        C->SetVisibility(false);
        *Line = C;
    }
}

// Differs from the hand version in data alone; the shared code branches on bElectric. With 12000
// cm of rope at 300 cm/s, a full descent takes 40 seconds. UpdateHoist reads these values back as
// class defaults and scales them by upgrades.
AZorvHeadframeElectric::AZorvHeadframeElectric()
{
    bElectric = true;
    RopeCm = 12000.f;
    SpeedCmPerSec = 300.f;
    PowerDemandKW = 3.f;
    OwnMeshName = "SM_Headframe_Timber";
}

// Clients draw their texts from the replicated values. The rope length and speed are edit values
// that the server rescales by upgrades, so text meant for clients should use BottomCm, as
// GetStatusText does, rather than RopeCm.
void AZorvHeadframe::DeclareProperties(TPropertyBuilder<AZorvHeadframe>& P)
{
    ZPROP(P, bElectric).Edit();
    ZPROP(P, Winch).Replicated();
    ZPROP(P, Skip).Replicated();
    ZPROP(P, DepthCm).Replicated();
    ZPROP(P, BottomCm).Replicated();
    ZPROP(P, BottomStopCm).Replicated();
    ZPROP(P, State).Replicated();
    ZPROP(P, Status).Replicated();
    ZPROP(P, NumCranking).Replicated();
    ZPROP(P, RopeCm).Edit();
    ZPROP(P, SpeedCmPerSec).Edit();
    ZPROP(P, TipLitresPerSec).Edit();
}

// The outputs are filled selectively. The two widths are set whenever an opening was found, even
// one that does not fit; OutReason is set when the fit fails; OutCollar is set on success alone.
// Without a terrain the result is false and no output is touched, so callers should initialise
// them.
bool AZorvHeadframe::FindShaftFit(const UObject* WorldContext, const FVector& AimPoint, float TopZ, FVector& OutCollar, float& OutMajorCm,
                                  FText& OutReason, float& OutMinorCm)
{
    const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    if (!Terrain || !Terrain->VoxelWorld)
    {
        return false;
    }
    const FZorvShaftFit Fit =
        FZorvShaftFit::Find([Terrain](const FVector& P) { return Terrain->IsSolidAt(P); }, AimPoint, double(TopZ));
    if (Fit.bFoundOpening)
    {
        OutMajorCm = Fit.MajorCm;
        OutMinorCm = Fit.MinorCm;
    }
    if (!Fit.bFits)
    {
        OutReason = Fit.Reason;
        return false;
    }
    OutCollar = Fit.Centre;
    return true;
}

// --- Setting up ---

void AZorvHeadframe::BeginPlay()
{
    AZorvPoweredPlaceable::BeginPlay();
    UWorld* World = GetWorld();
    // The work lamp over the shaft is only a look: every machine hangs its own.
    UZorvHangingLampComponent::AddHangingLamp(this, Mesh, FVector(110, 125, 495), 235.f);
    // The winch and skip are separate actors spawned by the authority. Clients stop here and
    // receive them through the replicated references.
    if (!HasAuthority() || !World)
    {
        return;
    }
    const FTransform Frame = GetActorTransform();
    FVector WinchAt = Frame.TransformPosition(WinchSpot);
    FHitResult Ground;
    // Looks from 250 cm above the spot to 400 cm below it, ignoring the frame itself, so the winch
    // stands on uneven ground. On a miss it keeps the height of the frame's own origin.
    if (World->LineTraceSingleByObjectType(Ground, WinchAt + FVector(0, 0, 250), WinchAt - FVector(0, 0, 400),
                                           FCollisionObjectQueryParams(ECC_WorldStatic), IgnoringActors("ZorvWinchGround", {this})))
    {
        WinchAt.Z = Ground.ImpactPoint.Z;
    }
    FActorSpawnParameters Params;
    Params.Owner = this;
    // Spawning must not be refused because of an overlap: the hoist cycle returns early without a
    // skip, and a hand winch without its winch actor drops all its crankers.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    if (AZorvHoistWinch* Spawned = World->SpawnActor<AZorvHoistWinch>(WinchAt, GetActorRotation(), Params))
    {
        Spawned->Headframe = this;
        // The notify is called by hand so that the server's winch also reacts to the headframe it
        // was just given.
        Spawned->OnRep_Headframe();
        Winch = Spawned;
    }
    // The rest height is depth 0, the same formula PositionSkip uses.
    if (AZorvSkipBucket* Spawned = World->SpawnActor<AZorvSkipBucket>(GetActorLocation() + FVector(0, 0, SkipRestCm), GetActorRotation(), Params))
    {
        Spawned->Headframe = this;
        Skip = Spawned;
    }
    FString Dropped;
    // Traced after both spawns so that the sweep can ignore the new skip and winch. The message is
    // dropped, since nothing has been asked to move yet.
    BottomCm = TraceBottom(Dropped);
    ForceNetUpdate();
}

void AZorvHeadframe::EndPlay(EEndPlayReason Reason)
{
    // The winch and skip are actors of their own and would outlive the frame if they were not
    // destroyed here. Whatever load is still in the skip goes with it.
    if (HasAuthority())
    {
        if (AZorvHoistWinch* W = Winch.Get())
        {
            W->Destroy();
        }
        if (AZorvSkipBucket* S = Skip.Get())
        {
            S->Destroy();
        }
    }
    AZorvPoweredPlaceable::EndPlay(Reason);
}

void AZorvHeadframe::Tick(float DeltaSeconds)
{
    AZorvPoweredPlaceable::Tick(DeltaSeconds);
    if (HasAuthority())
    {
        UpdateHoist(DeltaSeconds);
    }
    else
    {
        // A reference that arrived before its object did may name another machine's copy in the
        // same process; the skip and winch introduce themselves when they arrive.
        if (Skip.Get() && Skip->GetWorld() != GetWorld())
        {
            Skip.Reset();
        }
        if (Winch.Get() && Winch->GetWorld() != GetWorld())
        {
            Winch.Reset();
        }
    }
    // Runs on server and clients alike, and after UpdateHoist, so the server draws the ropes to
    // the skip's new position and not to last tick's.
    UpdateRopes();
}

// --- The hoist cycle ---

void AZorvHeadframe::UpdateCrankers(double Now)
{
    const AZorvHoistWinch* W = Winch.Get();
    for (auto It = Crankers.begin(); It != Crankers.end();)
    {
        const AZorvCharacter* Worker = It->first.Get();
        // A worker stays on the list while his last stamp is fresh and he is within reach of the
        // winch. WinchInteract and Crank renew the stamp; nothing reports letting go, he just
        // times out. Without a winch everyone is dropped.
        const bool bGone = !W || !Worker || Worker->IsActorBeingDestroyed() || Now - It->second > CrankHoldSeconds ||
                           FVector::DistSquared(Worker->GetActorLocation(), W->GetActorLocation()) > CrankReachCm * CrankReachCm;
        It = bGone ? Crankers.erase(It) : std::next(It);
    }
    // Capped before narrowing to uint8, so a large crowd cannot wrap around to a small number.
    const uint8 Count = uint8(std::min<size_t>(Crankers.size(), MaxCrankers));
    if (Count != NumCranking)
    {
        NumCranking = Count;
        ForceNetUpdate();
    }
}

// Zero means the skip hangs where it is. The state is kept, so a trip goes on by itself when the
// power returns or someone takes the handles again.
float AZorvHeadframe::TickSpeed() const
{
    if (bElectric)
    {
        return bPowered ? SpeedCmPerSec : 0.f;
    }
    if (NumCranking == 0)
    {
        return 0.f;
    }
    // A second pair of hands helps; more than two only crowd the handles.
    return SpeedCmPerSec * (NumCranking >= 2 ? 1.6f : 1.f);
}

void AZorvHeadframe::UpdateHoist(float DeltaSeconds)
{
    AZorvSkipBucket* S = Skip.Get();
    UWorld* World = GetWorld();
    if (!S || !World)
    {
        return;
    }
    if (const IZorvWorkingDay* Day = IZorvWorkingDay::Find(World))
    {
        const FName Kind(bElectric ? "Hoist" : "Winch");
        const AZorvHeadframe* Defaults = GetClass()->GetDefaultObject<AZorvHeadframe>();
        const AZorvSkipBucket* SkipDefaults = AZorvSkipBucket::StaticClass()->GetDefaultObject<AZorvSkipBucket>();
        // Upgrades multiply the class defaults and never the current values, because this runs
        // every tick. With a default of 12000 and a modifier of 1.5 the rope stays 18000;
        // multiplying the current value would give 27000 one tick later. GetClass makes the
        // electric frame use its own defaults.
        if (Defaults)
        {
            RopeCm = Day->UpgradeModifier(Kind, FName("Rope")) * Defaults->RopeCm;
            SpeedCmPerSec = Day->UpgradeModifier(Kind, FName("Speed")) * Defaults->SpeedCmPerSec;
        }
        if (SkipDefaults)
        {
            S->CapacityLitres = Day->UpgradeModifier(Kind, FName("Skip")) * SkipDefaults->CapacityLitres;
        }
    }
    // Must come before TickSpeed, which reads the count this sets.
    UpdateCrankers(World->GetTimeSeconds());
    const float Speed = TickSpeed();

    BottomRetraceTimer -= DeltaSeconds;
    // The shaft can change while the hoist works, so the floor is swept again every 0.3 s rather
    // than every tick. WinchInteract and SetBottomStop zero the timer to get a fresh bottom on the
    // next tick.
    if (BottomRetraceTimer <= 0.f)
    {
        BottomRetraceTimer = 0.3f;
        FString Dropped;
        BottomCm = TraceBottom(Dropped);
    }

    const FString Before = Status;
    const bool bNoPower = bElectric && !bPowered;
    switch (State)
    {
    case EZorvHoistState::Lowering:
    {
        Status = bNoPower ? FString("NO POWER") : FString();
        // The step ends at the bottom, never past it. If the bottom has risen above the skip, say
        // depth 1000 and bottom 995, Next is 995 and the skip is lifted to it; the worker check is
        // then skipped because it is not going down.
        const float Next = std::min(DepthCm + Speed * DeltaSeconds, BottomCm);
        if (Next > DepthCm && HoldForWorkerBelow(Next))
        {
            // The state stays Lowering and the depth unchanged, so the check repeats next tick and
            // the descent resumes once the way is clear.
            break;
        }
        DepthCm = Next;
        if (DepthCm >= BottomCm - 0.5f)
        {
            FString Message;
            // BottomCm may be up to 0.3 s old, so it is traced once more before the trip is
            // declared over.
            BottomCm = TraceBottom(Message);
            // A shaft dug deeper meanwhile lets the skip go on down.
            if (DepthCm >= BottomCm - 0.5f)
            {
                DepthCm = BottomCm;
                State = EZorvHoistState::Idle;
                // Arrival makes up the next direction. The message, for instance that the rope is
                // too short, stays as the status while the skip rests, since Idle does not clear
                // it.
                NextDir = -1;
                Status = Message;
            }
        }
        break;
    }
    case EZorvHoistState::Raising:
        Status = bNoPower ? FString("NO POWER") : FString();
        DepthCm = std::max(DepthCm - Speed * DeltaSeconds, 0.f);
        if (DepthCm <= AtTopCm)
        {
            // Snapped to exactly 0 so that tolerances do not add up over many trips.
            DepthCm = 0.f;
            NextDir = 1;
            TipBlockedSeconds = 0.f;
            if (S->GetTotalLitres() > EmptySkipLitres)
            {
                State = EZorvHoistState::Tipping;
                // Forgetting the old candidates makes FindTipTarget search the world anew for this
                // tip.
                TipCandidates.clear();
                bTipCandidatesFound = false;
                // Chosen already on this tick because PositionSkip, at the end of it, turns the
                // skip towards the target.
                TipTarget = FindTipTarget();
            }
            else
            {
                State = EZorvHoistState::Idle;
            }
        }
        break;
    case EZorvHoistState::Tipping:
        StepTipping(DeltaSeconds);
        break;
    case EZorvHoistState::Idle:
        if (bElectric && bPowered)
        {
            // The pause StepTipping sets after emptying runs down only with power on, then sends
            // the skip back by itself. A winch action zeroes the pause, which cancels that
            // automatic trip.
            if (DepthCm <= AtTopCm && AutoCycleCooldown > 0.f)
            {
                AutoCycleCooldown -= DeltaSeconds;
                if (AutoCycleCooldown <= 0.f)
                {
                    State = EZorvHoistState::Lowering;
                }
            }
            else if (IsSkipAtBottom() && S->GetTotalLitres() >= 0.95f * S->CapacityLitres)
            {
                // At the bottom the electric hoist leaves by itself at 95 percent full: a skip of
                // 400 litres goes at 380.
                State = EZorvHoistState::Raising;
            }
        }
        break;
    }
    if (Status != Before)
    {
        ForceNetUpdate();
    }
    // Placed last and in every state, so the actor follows this tick's depth, and its tilt follows
    // this tick's state.
    PositionSkip();
}

bool AZorvHeadframe::HoldForWorkerBelow(float NextDepthCm)
{
    // The skip is moved, not swept: it would come down on a worker on the shaft floor and shove
    // him aside. It waits over his head until he steps out from under it.
    const double Rest = GetActorLocation().Z + SkipRestCm;
    // Checks the slice the skip would pass through in this step, from its present height to the
    // next. At 300 cm/s and a 0.05 s tick that is 15 cm.
    AZorvCharacter* Below = ZorvHoist::FindWorkerBelow(GetWorld(), GetActorTransform(), SkipHalfWidthCm, SkipHalfWidthCm, Rest - DepthCm,
                                                       Rest - NextDepthCm);
    if (!Below)
    {
        SkipHeldOver.Reset();
        return false;
    }
    // UpdateHoist has just set the status for this tick, so this overwrites it and must come
    // after.
    Status = "BLOCKED - someone is under the skip";
    // Each blocker is told once and not every tick. Stepping out resets SkipHeldOver, so stepping
    // back under brings the message again.
    if (SkipHeldOver.Get() != Below)
    {
        SkipHeldOver = Below;
        const FText Why = NSLOCTEXT("ZorvHoist", "SkipOverHead", "The skip stopped: someone is standing under it.");
        Below->ClientMessage(Why);
        // Those at the handles are told too, as they may not see the shaft floor; a cranker who is
        // himself the blocker has already had the message.
        for (const auto& [Cranker, Since] : Crankers)
        {
            (void)Since;
            if (AZorvCharacter* Worker = Cranker.Get(); Worker && Worker != Below)
            {
                Worker->ClientMessage(Why);
            }
        }
    }
    return true;
}

void AZorvHeadframe::StepTipping(float DeltaSeconds)
{
    AZorvSkipBucket* S = Skip.Get();
    // Chosen again every tick: a bin that holds one resource takes the Clay of a mixed load and
    // then refuses the Sand, which goes to the next container that takes it, or on the ground.
    TipTarget = FindTipTarget();
    AActor* Target = TipTarget.Get();
    // The cast gives null for a missing target, and that null is what selects the spill on the
    // ground below.
    IZorvBulkContainer* Into = dynamic_cast<IZorvBulkContainer*>(Target);
    if (!Into)
    {
        Target = nullptr;
    }
    // One allowance for the whole tick, shared by all entries: at 100 litres per second and 0.05 s
    // it is 5 litres. What one entry leaves unused goes to the next.
    float Budget = TipLitresPerSec * DeltaSeconds;
    float Moved = 0.f;
    const FVector Spill = GetActorTransform().TransformPosition(SpillSpot);
    // Walks from the last entry to the first. The test-then-decrement form ends correctly at index
    // 0 with an unsigned index and does nothing for an empty skip.
    for (size_t I = S->Contents.size(); I-- > 0 && Budget > 0.f;)
    {
        FZorvSackEntry& Entry = S->Contents[I];
        UZorvResourceDef* Resource = Entry.Resource.Get();
        // Written as a negated comparison so that a NaN amount is passed over as well.
        if (!Resource || !(Entry.Litres > 0.f))
        {
            continue;
        }
        const float Amount = std::min(Entry.Litres, Budget);
        float Taken = 0.f;
        if (Into)
        {
            // The container reports how much it took, and the clamp keeps that between 0 and what
            // was offered, so an odd answer can neither add to the load nor take more than was
            // there. A refused resource costs no budget.
            Taken = Into->CanAcceptBulk(Resource) ? std::clamp(Into->AddBulk(Resource, Amount, nullptr), 0.f, Amount) : 0.f;
        }
        else
        {
            AZorvPileActor::SpawnOrTopUp(GetWorld(), Resource, Amount, Spill, true);
            Taken = Amount;
        }
        Entry.Litres -= Taken;
        Budget -= Taken;
        Moved += Taken;
    }
    // Removal waits until the loop is done, so the indices stay valid. Remainders of 0.05 litres
    // or less go too; FindTipTarget ignores the same amounts, so crumbs cannot steer the choice of
    // target.
    S->Contents.erase(std::remove_if(S->Contents.begin(), S->Contents.end(),
                                     [](const FZorvSackEntry& E) { return !E.Resource.Get() || E.Litres <= 0.05f; }),
                      S->Contents.end());
    if (Moved > 0.f)
    {
        S->OnRep_Contents();
        S->ForceNetUpdate();
        TipBlockedSeconds = 0.f;
        Status.clear();
    }
    else
    {
        TipBlockedSeconds += DeltaSeconds;
        // Reached when a container says it accepts the resource but takes nothing for 1.5 s. If
        // all of them refuse outright there is no target and the load is spilled instead. The
        // state stays Tipping, so pouring resumes as soon as there is room.
        if (TipBlockedSeconds > 1.5f && Target)
        {
            FString Name = "the drop-off";
            const AZorvPlaceable* Placed = Cast<AZorvPlaceable>(Target);
            if (Placed && Placed->SourceTool)
            {
                Name = "the " + Placed->SourceTool->DisplayName.ToString();
            }
            else if (Cast<AZorvSellHopper>(Target))
            {
                Name = "the hopper";
            }
            Status = Str::Printf("BLOCKED - %s is full", Name.c_str());
        }
    }
    if (S->GetTotalLitres() <= EmptySkipLitres)
    {
        S->Contents.clear();
        S->OnRep_Contents();
        S->ForceNetUpdate();
        State = EZorvHoistState::Idle;
        Status.clear();
        // Gives the electric hoist its pause before the next descent; the hand winch does not use
        // it.
        AutoCycleCooldown = 1.5f;
        TipTarget.Reset();
        TipCandidates.clear();
        bTipCandidatesFound = false;
    }
}

float AZorvHeadframe::TraceBottom(FString& OutMessage) const
{
    OutMessage.clear();
    const UWorld* World = GetWorld();
    const FVector Origin = GetActorLocation();
    // The sphere starts 50 cm above the rest height; with a radius of 45 its lowest point is 5 cm
    // above it, so a floor right at the collar is still met.
    const FVector Start = Origin + FVector(0, 0, SkipRestCm + 50.0);
    // Stands when the sweep meets nothing: the skip then goes as deep as the rope allows.
    float Bottom = RopeCm;
    FHitResult Hit;
    if (ZorvHoist::SweepFloor(World, Hit, Start, Start - FVector(0, 0, RopeCm), FQuat::Identity, FCollisionShape::MakeSphere(45.0),
                              IgnoringActors("ZorvHoistBottom", {this, Skip.Get(), Winch.Get()})))
    {
        // The skip stops with the sphere's lowest point 3 cm above what it met.
        Bottom = float(std::max(0.0, (Origin.Z + SkipRestCm) - (Hit.Location.Z - 45.0 + 3.0)));
    }
    else
    {
        OutMessage = Str::Printf("ROPE TOO SHORT - %.0f m of rope", double(RopeCm) * 0.01);
    }
    // A stop counts only when it is set (above 1 cm) and shallower than the floor or rope end. It
    // then also clears the rope message, because the skip halts by choice and not for want of
    // rope.
    if (BottomStopCm > 1.f && BottomStopCm < Bottom)
    {
        Bottom = BottomStopCm;
        OutMessage.clear();
    }
    return Bottom;
}

AActor* AZorvHeadframe::FindTipTarget()
{
    const AZorvSkipBucket* S = Skip.Get();
    UWorld* World = GetWorld();
    if (!S || !World)
    {
        return nullptr;
    }
    const FVector Here = GetActorLocation();
    const auto InReach = [&Here](const AActor& Actor) {
        const FVector There = Actor.GetActorLocation();
        return FVector::Dist2D(Here, There) <= TipSearchRadiusCm && std::abs(There.Z - Here.Z) <= TipSearchHeightCm;
    };
    // The walk over all actors is done once per tip and its result kept, since StepTipping calls
    // this every tick. A container built during a tip is first seen at the next one.
    if (!bTipCandidatesFound)
    {
        // One walk of the world a tip: the containers that could ever take from this frame.
        ++TipSearches;
        bTipCandidatesFound = true;
        TipCandidates.clear();
        for (TActorIterator<AActor> It(World); It; ++It)
        {
            AActor* Actor = *It;
            // The skip is excluded by name because the search must not tip it into itself. Piles
            // are left out here; spilling onto them is StepTipping's own fallback.
            if (Actor == this || Actor == S || Cast<AZorvPileActor>(Actor) || Cast<AZorvCharacter>(Actor) ||
                !dynamic_cast<const IZorvBulkContainer*>(Actor) || TipRank(Actor) < 0 || !InReach(*Actor))
            {
                continue;
            }
            TipCandidates.push_back(Actor);
        }
    }
    AActor* Best = nullptr;
    int32 BestRank = 0;
    double BestDistance = 0.0;
    for (const TWeakObjectPtr<AActor>& Candidate : TipCandidates)
    {
        // Candidates are kept as weak pointers, so one destroyed since the search reads as null,
        // which the cast passes on.
        AActor* Actor = Candidate.Get();
        const IZorvBulkContainer* Into = dynamic_cast<const IZorvBulkContainer*>(Actor);
        if (!Actor || !Into || Actor->IsActorBeingDestroyed())
        {
            continue;
        }
        // One acceptable resource is enough. For a mixed load the target may change from tick to
        // tick as the lots run out.
        const bool bTakesSome = std::any_of(S->Contents.begin(), S->Contents.end(), [Into](const FZorvSackEntry& E)
                                            { return E.Resource.Get() && E.Litres > 0.05f && Into->CanAcceptBulk(E.Resource.Get()); });
        // A container that was moved off meanwhile is out of reach.
        if (!bTakesSome || !InReach(*Actor))
        {
            continue;
        }
        const double Distance = FVector::Dist2D(Here, Actor->GetActorLocation());
        const int32 Rank = TipRank(Actor);
        // Rank decides first and distance only breaks ties: a conveyor 500 cm away beats a bin at
        // 100 cm.
        if (!Best || Rank < BestRank || (Rank == BestRank && Distance < BestDistance))
        {
            Best = Actor;
            BestRank = Rank;
            BestDistance = Distance;
        }
    }
    return Best;
}

void AZorvHeadframe::PositionSkip()
{
    AZorvSkipBucket* S = Skip.Get();
    if (!S)
    {
        return;
    }
    // Sole link from depth to height here: rest height less depth. Rope and wheel follow from the
    // result.
    const FVector At = GetActorLocation() + FVector(0, 0, SkipRestCm - DepthCm);
    FRotator Turn = GetActorRotation();
    if (State == EZorvHoistState::Tipping)
    {
        const AActor* Target = TipTarget.Get();
        const FVector Towards = Target ? (Target->GetActorLocation() - GetActorLocation()) : GetActorForwardVector();
        // The yaw points from the frame to the target, in degrees: a target straight along +Y
        // gives 90. One at the very same spot has no direction, so the frame's own yaw is used.
        const double Yaw = Towards.IsNearlyZero() ? GetActorRotation().Yaw : std::atan2(Towards.Y, Towards.X) * 57.29577951308232;
        Turn = FRotator(-100.0, Yaw, 0.0);
    }
    S->SetActorLocationAndRotation(At, Turn);
}

// --- Workers at the winch ---

void AZorvHeadframe::WinchInteract(AZorvCharacter* Worker)
{
    if (!HasAuthority())
    {
        return;
    }
    // A tip is never interrupted; it ends in StepTipping once the skip is empty.
    if (State == EZorvHoistState::Tipping)
    {
        if (Worker)
        {
            Worker->ClientMessage(NSLOCTEXT("ZorvHoist", "Tipping", "The skip is tipping - give it a moment."));
        }
        return;
    }
    if (bElectric)
    {
        if (!bPowered)
        {
            if (Worker)
            {
                Worker->ClientMessage(NSLOCTEXT("ZorvHoist", "NoPower", "NO POWER - the electric winch needs a fuelled coal generator within 25 m."));
            }
            return;
        }
        // While moving, the action reverses the skip. At rest it goes down from the top and up
        // from anywhere else.
        State = State == EZorvHoistState::Lowering ? EZorvHoistState::Raising
              : State == EZorvHoistState::Raising  ? EZorvHoistState::Lowering
              : DepthCm <= AtTopCm                 ? EZorvHoistState::Lowering
                                                   : EZorvHoistState::Raising;
    }
    else
    {
        if (Worker)
        {
            // The press itself counts as cranking, so movement can begin before the first Crank
            // call. If the skip is already moving, the worker just joins in and the direction
            // stays.
            Crankers[TWeakObjectPtr<AZorvCharacter>(Worker)] = GetWorld()->GetTimeSeconds();
        }
        if (State == EZorvHoistState::Idle)
        {
            // At rest between top and bottom, as after loading a save or when the floor was dug
            // deeper, NextDir decides. Letting go of the handles does not lead here, since the
            // state is then still Lowering or Raising.
            State = DepthCm <= AtTopCm ? EZorvHoistState::Lowering
                  : IsSkipAtBottom()   ? EZorvHoistState::Raising
                  : NextDir > 0        ? EZorvHoistState::Lowering
                                       : EZorvHoistState::Raising;
        }
    }
    BottomRetraceTimer = 0.f;
    AutoCycleCooldown = 0.f;
    ForceNetUpdate();
}

void AZorvHeadframe::Crank(AZorvCharacter* Worker)
{
    // Renews a worker's stamp while he holds the handle, and must be called again within
    // CrankHoldSeconds. It is refused at rest, so holding on at the end of a trip does not start
    // the next; that takes a new WinchInteract.
    if (!HasAuthority() || bElectric || !Worker || (State != EZorvHoistState::Lowering && State != EZorvHoistState::Raising))
    {
        return;
    }
    Crankers[TWeakObjectPtr<AZorvCharacter>(Worker)] = GetWorld()->GetTimeSeconds();
}

void AZorvHeadframe::SetBottomStop(AZorvCharacter* Worker)
{
    if (!HasAuthority())
    {
        return;
    }
    // A stop less than 100 cm down is not accepted: used there or at the top, this clears the old
    // stop, with 0 meaning down to the floor.
    if (DepthCm > AtTopCm && DepthCm >= 100.f)
    {
        BottomStopCm = DepthCm;
        if (Worker)
        {
            Worker->ClientMessage(FText::Format(NSLOCTEXT("ZorvHoist", "StopHere", "Bottom stop set here: the skip now stops {0} m down."),
                                                ZorvHoist::MetresText(DepthCm)));
        }
    }
    else
    {
        BottomStopCm = 0.f;
        if (Worker)
        {
            Worker->ClientMessage(NSLOCTEXT("ZorvHoist", "StopFloor", "Bottom stop: all the way down to the shaft floor."));
        }
    }
    BottomRetraceTimer = 0.f;
    ForceNetUpdate();
}

void AZorvHeadframe::RingBell()
{
    AZorvSkipBucket* S = Skip.Get();
    if (!HasAuthority() || !S)
    {
        return;
    }
    MulticastBell();
    if (IZorvWorkingDay* Day = IZorvWorkingDay::Find(GetWorld()))
    {
        Day->PostEvent(Str::Printf("BELL from %.0f m: the skip is ready (%s/%s clods) - hoist away!", double(DepthCm) * 0.01,
                                   ZorvUnits::ClodCountText(S->GetTotalLitres()).c_str(), ZorvUnits::ClodCountText(S->CapacityLitres).c_str()));
    }
    // The electric hoist answers the bell by starting up, from whatever depth it rests at and
    // however full it is. With a hand winch the bell is a signal alone, and someone must crank.
    if (bElectric && bPowered && State == EZorvHoistState::Idle && DepthCm > AtTopCm)
    {
        State = EZorvHoistState::Raising;
        ForceNetUpdate();
    }
}

void AZorvHeadframe::MulticastBell_Implementation()
{
    UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this);
    if (!FX)
    {
        return;
    }
    // Sounds at both ends, so the crew below and whoever stands at the winch can hear it. Either
    // reference may be unset on a client.
    if (const AZorvSkipBucket* S = Skip.Get())
    {
        FX->PlaySfx(EZorvSfx::RadioBeep, S->GetActorLocation(), 1.f);
    }
    if (const AZorvHoistWinch* W = Winch.Get())
    {
        FX->PlaySfx(EZorvSfx::RadioBeep, W->GetActorLocation(), 1.f);
    }
}

// --- Texts ---

FText AZorvHeadframe::GetStatusText() const
{
    // A set status such as a blockage or lost power hides the plain state text, so code that sets
    // one must also clear it when the cause is gone.
    if (!Status.empty())
    {
        return FText::FromString(Status);
    }
    switch (State)
    {
    case EZorvHoistState::Lowering:
        return FText::Format(NSLOCTEXT("ZorvHoist", "SLower", "LOWERING {0} / {1} m"), ZorvHoist::MetresText(DepthCm), ZorvHoist::MetresText(BottomCm));
    case EZorvHoistState::Raising:
        return FText::Format(NSLOCTEXT("ZorvHoist", "SRaise", "HOISTING {0} m"), ZorvHoist::MetresText(DepthCm));
    case EZorvHoistState::Tipping:
        return NSLOCTEXT("ZorvHoist", "STip", "TIPPING");
    case EZorvHoistState::Idle:
        break;
    }
    if (DepthCm <= AtTopCm)
    {
        return NSLOCTEXT("ZorvHoist", "SUp", "skip up");
    }
    return FText::Format(NSLOCTEXT("ZorvHoist", "SDown", "skip at {0} m"), ZorvHoist::MetresText(DepthCm));
}

FText AZorvHeadframe::GetPromptText(IZorvWorker* Viewer) const
{
    const FText Name = SourceTool ? SourceTool->DisplayName : NSLOCTEXT("ZorvHoist", "HF", "Headframe");
    // A viewer who is no character casts to null, which is fine because CanPickUp does not look at
    // its argument.
    if (CanPickUp(dynamic_cast<AZorvCharacter*>(Viewer)))
    {
        return FText::Format(NSLOCTEXT("ZorvHoist", "HFPick", "{0} - {1}, bottom {2} m. Work it from the winch.   [E] pick up"), Name,
                             GetStatusText(), ZorvHoist::MetresText(BottomCm));
    }
    return FText::Format(NSLOCTEXT("ZorvHoist", "HFBusy", "{0} - {1}. Work it from the winch."), Name, GetStatusText());
}

FText AZorvHeadframe::GetWinchPrompt() const
{
    const AZorvSkipBucket* S = Skip.Get();
    const FText SkipText = S ? S->GetBulkDescription() : FText();
    const FText StopText = BottomStopCm > 1.f ? FText::Format(NSLOCTEXT("ZorvHoist", "StopAt", "stop at {0} m"), ZorvHoist::MetresText(BottomStopCm))
                                              : NSLOCTEXT("ZorvHoist", "StopFl", "stop at the floor");
    const bool bMoving = State == EZorvHoistState::Lowering || State == EZorvHoistState::Raising;
    if (bElectric)
    {
        const FText Power = bPowered ? NSLOCTEXT("ZorvHoist", "Pw", "powered") : NSLOCTEXT("ZorvHoist", "NoPw", "NO POWER");
        const FText Action = bMoving               ? NSLOCTEXT("ZorvHoist", "ERev", "[E] reverse")
                           : DepthCm <= AtTopCm    ? NSLOCTEXT("ZorvHoist", "ESend", "[E] send it down")
                                                   : NSLOCTEXT("ZorvHoist", "EUp", "[E] hoist it up");
        return FText::Format(NSLOCTEXT("ZorvHoist", "EPrompt", "Electric winch ({0}) - {1}, {2}   {3}   [R] {4}"), Power, GetStatusText(), SkipText,
                             Action, StopText);
    }
    FText Action = NSLOCTEXT("ZorvHoist", "HDown", "[Hold E] crank it down");
    // Starts from cranking down, which suits lowering and a skip at the top, and changes that for
    // the other cases.
    if (State == EZorvHoistState::Raising || (State == EZorvHoistState::Idle && IsSkipAtBottom()))
    {
        Action = NSLOCTEXT("ZorvHoist", "HUp", "[Hold E] crank it up");
    }
    else if (State == EZorvHoistState::Idle && DepthCm > AtTopCm)
    {
        Action = NextDir <= 0 ? NSLOCTEXT("ZorvHoist", "HUp2", "[Hold E] keep cranking up") : NSLOCTEXT("ZorvHoist", "HDown2", "[Hold E] keep cranking down");
    }
    const FText Crew = NumCranking >= 2 ? FText::Format(NSLOCTEXT("ZorvHoist", "Crew", " ({0} cranking)"), FText::AsNumber(int32(NumCranking))) : FText();
    return FText::Format(NSLOCTEXT("ZorvHoist", "HPrompt", "Hand winch - {0}, {1}   {2}{3}   [R] {4}"), GetStatusText(), SkipText, Action, Crew,
                         StopText);
}

bool AZorvHeadframe::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    const AZorvSkipBucket* S = Skip.Get();
    // EndPlay destroys the skip with its contents, so pick-up waits until it is home, at rest and
    // empty. A missing skip does not block it.
    return State == EZorvHoistState::Idle && DepthCm <= AtTopCm && (!S || S->GetTotalLitres() <= EmptySkipLitres);
}

// --- The settings text ---

FString AZorvHeadframe::CaptureSettings() const
{
    FString Text = AZorvPoweredPlaceable::CaptureSettings();
    // ApplySettings reads the same keys back. A skip 1250 cm down with two lots gives
    // hdepth=1250.0;hstop=0.0;hskip=Clay:12.50,Sand:3.00.
    Text += Str::Printf("hdepth=%.1f;hstop=%.1f;hskip=", double(DepthCm), double(BottomStopCm));
    if (const AZorvSkipBucket* S = Skip.Get())
    {
        for (size_t I = 0; I < S->Contents.size(); ++I)
        {
            const FZorvSackEntry& Entry = S->Contents[I];
            if (const UZorvResourceDef* Resource = Entry.Resource.Get())
            {
                // The comma depends on the index, so a first entry without a resource leaves a
                // leading comma. That piece has no colon, and ApplySettings passes over it.
                Text += Str::Printf("%s%s:%.2f", I > 0 ? "," : "", Resource->ResourceId.ToString().c_str(), double(Entry.Litres));
            }
        }
    }
    return Text;
}

void AZorvHeadframe::ApplySettings(const TMap<FString, FString>& Settings)
{
    AZorvPoweredPlaceable::ApplySettings(Settings);
    // A missing key leaves its value as it was. Depth and stop must be read before the trace
    // below, which depends on both.
    if (const auto Depth = Settings.find("hdepth"); Depth != Settings.end())
    {
        DepthCm = std::max(ParseNumber(Depth->second), 0.f);
    }
    if (const auto Stop = Settings.find("hstop"); Stop != Settings.end())
    {
        BottomStopCm = std::max(ParseNumber(Stop->second), 0.f);
    }
    AZorvSkipBucket* S = Skip.Get();
    if (const auto Load = Settings.find("hskip"); Load != Settings.end() && S)
    {
        const UZorvContentRegistry* Registry = ZorvWorkerSite::Content(this);
        // The saved load replaces what the skip holds, so applying settings twice does not double
        // it.
        S->Contents.clear();
        for (const FString& Piece : Str::Split(Load->second, ",", true))
        {
            const size_t Colon = Piece.find(':');
            // A piece with no colon or an unknown resource is dropped, and the rest of the load is
            // still read.
            UZorvResourceDef* Resource = Registry && Colon != FString::npos ? Registry->FindResource(FName(Piece.substr(0, Colon))) : nullptr;
            if (Resource)
            {
                FZorvSackEntry Entry;
                Entry.Resource = Resource;
                Entry.Litres = std::max(ParseNumber(Piece.substr(Colon + 1)), 0.f);
                S->Contents.push_back(Entry);
            }
        }
        S->OnRep_Contents();
        S->ForceNetUpdate();
    }
    FString Dropped;
    // The bottom is not allowed above the restored depth, even if the trace comes back shallower.
    BottomCm = std::max(TraceBottom(Dropped), DepthCm);
    State = EZorvHoistState::Idle;
    // The hoist comes back at rest, so a direction is picked for the hand winch. With the bottom
    // at 1200, a depth of 500 goes on down, while 1199.5 counts as arrived and goes up.
    NextDir = DepthCm < BottomCm - 1.f ? 1 : -1;
    PositionSkip();
    ForceNetUpdate();
}

// --- Looks ---

void AZorvHeadframe::OnRep_Source()
{
    if (UStaticMesh* Timber = ZorvHoist::LoadPropMesh("SM_Headframe_Timber"))
    {
        Mesh->SetStaticMesh(Timber);
        Mesh->SetRelativeScale3D(FVector::OneVector);
        // Sizes the aim box to the mesh; the smaller box at the end of this method must be set
        // afterwards or it would be lost.
        FitBodyToMesh();
    }
    else
    {
        AZorvPoweredPlaceable::OnRep_Source();
    }
    if (UStaticMesh* Wheel = ZorvHoist::LoadPropMesh("SM_Headframe_Sheave"))
    {
        Sheave->SetStaticMesh(Wheel);
    }
    if (UMaterialInterface* Steel = ZorvHoist::GetRopeMaterial())
    {
        Rope->SetMaterial(0, Steel);
        BackRope->SetMaterial(0, Steel);
    }
    Rope->SetStaticMesh(ZorvHoist::CylinderMesh());
    BackRope->SetStaticMesh(ZorvHoist::CylinderMesh());
    // The look fits the aim box to the whole frame; keep only its head, so that the skip at the
    // collar and the crew under the frame are aimed at past it.
    if (UBoxComponent* Aim = Body.Get())
    {
        Aim->SetRelativeLocation(FVector(-40.0, 0.0, 430.0));
        Aim->SetBoxExtent(FVector(190.0, 190.0, 160.0));
    }
}

void AZorvHeadframe::UpdateRopes()
{
    const AZorvSkipBucket* S = Skip.Get();
    if (!S)
    {
        return;
    }
    AZorvHoistWinch* W = Winch.Get();
    const double Z = S->GetActorLocation().Z;
    // The first call only notes the height, as there is nothing to compare it with yet.
    if (bLastSkipZKnown)
    {
        const double Travel = LastSkipZ - Z;
        // A jump (a placement after loading) is not rope running over the wheel.
        if (std::abs(Travel) > 0.01 && std::abs(Travel) < 500.0)
        {
            // Travel is positive on the way down. Ten centimetres of it turn the wheel by -10.7
            // degrees and the electric drum by -39.0. Working from the skip's own height keeps
            // this right on clients without replicating any rotation.
            Sheave->AddLocalRotation(FRotator(Travel * SheaveDegPerCm, 0.0, 0.0));
            if (W && W->Drum)
            {
                W->Drum->AddLocalRotation(FRotator(Travel * (bElectric ? ElectricDrumDegPerCm : HandDrumDegPerCm), 0.0, 0.0));
            }
        }
    }
    // Stored after a jump as well, so the next tick measures from the new place and does not see
    // the jump again.
    LastSkipZ = Z;
    bLastSkipZKnown = true;

    const FTransform Frame = GetActorTransform();
    const FVector Top = Frame.TransformPosition(SkipRopeTop);
    const FVector Hook = S->GetHookPoint();
    // When the simulated cable is in use the straight mesh is hidden; otherwise the mesh is
    // stretched between the same two points. The back rope below follows the same rule.
    if (ZorvPhysics::UpdateCableRope(RopeCable, Mesh.Get(), Top, Hook, ZorvHoist::GetRopeMaterial(), 2.8f, 0.004f))
    {
        Rope->SetVisibility(false);
    }
    else
    {
        ZorvHoist::UpdateStraightRope(Rope.Get(), Top, Hook, 1.4f);
    }
    if (W)
    {
        const FVector From = W->GetRopeExitPoint();
        const FVector To = Frame.TransformPosition(BackRopeTop);
        if (ZorvPhysics::UpdateCableRope(BackRopeCable, Mesh.Get(), From, To, ZorvHoist::GetRopeMaterial(), 2.8f, 0.01f))
        {
            BackRope->SetVisibility(false);
        }
        else
        {
            ZorvHoist::UpdateStraightRope(BackRope.Get(), From, To, 1.4f);
        }
        if (W->Lever)
        {
            // The lever shows the commanded direction, so it stays thrown while the skip waits for
            // power or for a worker.
            const double Throw = State == EZorvHoistState::Lowering ? -25.0 : State == EZorvHoistState::Raising ? 25.0 : 0.0;
            W->Lever->SetRelativeRotation(FRotator(Throw, 0.0, 0.0));
        }
    }
    else
    {
        // Without a winch the back rope has no lower end, so both its forms are hidden.
        BackRope->SetVisibility(false);
        if (UZorvCableComponent* Back = BackRopeCable.Get())
        {
            Back->SetVisibility(false);
        }
    }
}
