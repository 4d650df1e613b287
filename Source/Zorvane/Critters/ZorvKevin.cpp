/*
 * Runs Kevin as a state machine on the server and draws him on each machine that has a screen.
 * Tick lets the server's brain act on the current mode, which moves him, picks thefts and changes
 * modes; the drawing step then turns position, mode and load into a smoothed pose. A theft goes
 * from an unattended item through grabbing and carrying to the dumpster. Where walking will not
 * do, he leaves, hides and appears again elsewhere, and the reason stored when he hides decides
 * where. Being spooked breaks into most modes and makes him drop his load.
 */
#include "Zorvane/Critters/ZorvKevin.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Physics/SphereComponent.h"
#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Critters/ZorvCritterBody.h"
#include "Zorvane/Critters/ZorvCritterMotion.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvKevin)

namespace
{

FRandomStream& KevinRandom()
{
    // One stream with a fixed seed serves all of his choices, so the draws come in the same
    // sequence each run. An added or removed draw shifts the results of those after it.
    static FRandomStream Stream(0x4B3E);
    return Stream;
}

float R()
{
    return KevinRandom().FRand();
}

using ZorvCritters::NormaliseYaw;
using ZorvCritters::YawOf;

FVector Flat(const FVector& V)
{
    return FVector(V.X, V.Y, 0);
}

// An exponential approach: the fraction of the way covered this frame at Speed.
float Approach(float Speed, float Dt)
{
    // The exponential makes the result independent of frame rate: two half frames cover the same
    // share as one whole frame. Speed 14 at 1/60 s covers about 21 percent of the remaining way.
    return 1.f - std::exp(-Speed * Dt);
}

const char* SpotWord(EZorvCritterSpotKind Kind)
{
    switch (Kind)
    {
    case EZorvCritterSpotKind::Dumpster:
        return "dumpster";
    case EZorvCritterSpotKind::River:
        return "river";
    case EZorvCritterSpotKind::Crack:
        return "rock";
    default:
        return "tree line";
    }
}

const char* SlipWords(EZorvCritterSpotKind Kind)
{
    switch (Kind)
    {
    case EZorvCritterSpotKind::Dumpster:
        return "into his dumpster";
    case EZorvCritterSpotKind::Crack:
        return "into a crack in the rock";
    case EZorvCritterSpotKind::River:
        return "into the river";
    default:
        return "into the undergrowth";
    }
}

bool IsDiscovery(const FZorvItemInstance& Item)
{
    return !Item.Tool && Item.Resource && Item.Resource->Category == EZorvResourceCategory::Discovery;
}

FString ItemName(const FZorvItemInstance& Item)
{
    return Item.DisplayName().ToString();
}
} // namespace

FZorvKevinTunables& FZorvKevinTunables::Get()
{
    static FZorvKevinTunables Tunables;
    return Tunables;
}

FZorvCritterWalkSettings AZorvKevin::WalkSettings()
{
    return {
        .WalkTag = "ZorvKevinWalk",
        .GroundTag = "ZorvKevinGround",
        .FeetDrop = FeetDrop,
        .ArriveCm = 30.0,
        .TurnDegreesPerSecond = 540.f,
        .ProbeHeightCm = 28.0,
        .ProbeLeadCm = 22.0,
        .GroundDownCm = 160.f,
        .MaxRise = 40.0,
        .MaxDrop = 70.0,
        .DetourRadiusCm = 28.f,
        .DetourAfterSeconds = 0.3f,
        .DetourGiveUpSeconds = 0.4f,
    };
}

AZorvKevin::AZorvKevin()
    : Walker(WalkSettings())
{
    const FZorvCritterBody Body = FZorvCritterBody::Build(*this, 24.f, FeetDrop, "CarryMesh");
    Root = Body.Root;
    Visual = Body.Visual;
    Skin = Body.Skin;
    CarryMesh = Body.CarryMesh;
}

void AZorvKevin::DeclareProperties(TPropertyBuilder<AZorvKevin>& P)
{
    // Mode needs no notify because the drawing step reads it afresh each frame, while the load and
    // the shown flag have one-off work to do when they change.
    ZPROP(P, Mode).Replicated();
    ZPROP(P, Carried).Replicated().RepNotify(&AZorvKevin::OnRep_Carried);
    ZPROP(P, bShown).Replicated().RepNotify(&AZorvKevin::OnRep_Shown);
}

AZorvKevin* AZorvKevin::Find(const UObject* WorldContext)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    for (AZorvKevin* Kevin : TActorRange<AZorvKevin>(World))
    {
        if (!Kevin->IsActorBeingDestroyed())
        {
            return Kevin;
        }
    }
    return nullptr;
}

bool AZorvKevin::IsNearCamp(const FVector& Point)
{
    // A circle around the camp centre with a floor on height, so a point deep below the camp does
    // not count as near it.
    return Point.Z > NearCampMinZ && std::hypot(Point.X - CampCentreX, Point.Y - CampCentreY) <= NearCampRadiusCm;
}

bool AZorvKevin::IsInTheftArea(const FVector& Point)
{
    return Point.Z > NearCampMinZ && std::hypot(Point.X - CampCentreX, Point.Y - CampCentreY) <= TheftRadiusCm;
}

const char* AZorvKevin::ShooLine(int32 SpookCount)
{
    static const char* const Lines[3] = {"Kevin has been shooed. Kevin will be back. Kevin is always back.",
                                         "Kevin leaves, with dignity. More dignity than you, frankly.",
                                         "Kevin is not an employee. You can't fire him. You can only startle him."};
    return Lines[((SpookCount % 3) + 3) % 3];
}

double AZorvKevin::Now() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}

AActor* AZorvKevin::GetDumpster() const
{
    const AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    return Director ? Director->Dumpster.Get() : nullptr;
}

FVector AZorvKevin::GetHome() const
{
    const AActor* Dumpster = GetDumpster();
    // Without a dumpster the camp centre stands in at height 0, so callers that need a real floor
    // trace for the ground themselves.
    return Dumpster ? ZorvCritters::PointInFrontOf(Dumpster) : FVector(CampCentreX, CampCentreY, 0);
}

FVector AZorvKevin::GetFootLocation() const
{
    // The actor's origin rides FeetDrop above the ground; walking and drawing work from the feet,
    // so the offset is taken off here and added back wherever he is placed.
    return GetActorLocation() - FVector(0, 0, FeetDrop);
}

bool AZorvKevin::IsSeen() const
{
    return ZorvCritters::IsActorSeenByCrew(this, float(FeetDrop), float(BodyHeight), float(BodyLength));
}

bool AZorvKevin::IsBodySeenAt(const FVector& Point, float AtYaw) const
{
    // Asks about a body that need not be there yet, which lets him test a spot before he appears
    // on it.
    return ZorvCritters::IsSeenByCrew(GetWorld(), Point, float(BodyHeight), float(BodyLength), AtYaw, this);
}

bool AZorvKevin::FindGroundUnder(const FVector& Point, float Up, float Down, FVector& OutGround) const
{
    return Walker.TraceGround(*this, Point, Up, Down, OutGround);
}

void AZorvKevin::BeginPlay()
{
    AActor::BeginPlay();
    if (USkeletalMesh* Mesh = Cast<USkeletalMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Critters/SKM_Kevin.SKM_Kevin")))
    {
        Skin->SetSkeletalMesh(Mesh);
    }
    // A dedicated server draws nothing and leaves the rig unbound. Elsewhere a failed bind is
    // tried again in UpdateVisual.
    if (GetNetMode() != NM_DedicatedServer && Rig.Bind(Skin.Get()))
    {
        Skin->SetRelativeRotation(FRotator(0, Rig.YawOffset, 0));
    }
    // Yaw is the brain's own heading, which the walker turns, so it has to start from the rotation
    // he was spawned with.
    Yaw = float(GetActorRotation().Yaw);
    // Both are applied by hand so that the starting state shows without waiting for a replicated
    // change.
    ApplyShown();
    OnRep_Carried();
    if (HasAuthority())
    {
        const double T = Now();
        NextTheftAt = T + FZorvKevinTunables::Get().FirstTheftDelay;
        NextChitterAt = T + 8.0 + 12.0 * R();
        // In other self-tests he keeps his paws to himself.
        const FString Line = FCommandLine::Get();
        const size_t At = Str::ToLower(Line).find("zorvautotest=");
        // The 13 is the length of the searched text, so the comparison starts at the test's name.
        // A name starting with comedy, in upper or lower case, leaves thefts on; another name
        // pushes the first theft out to a time that is never reached.
        if (At != FString::npos && !Str::StartsWith(Str::ToLower(Line.substr(At + 13)), "comedy"))
        {
            NextTheftAt = 1e12;
        }
        SetMode(EZorvKevinMode::Idle, 3.0);
    }
}

void AZorvKevin::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    AnimClock += DeltaSeconds;
    if (HasAuthority())
    {
        UpdateBrain(DeltaSeconds);
    }
    UpdateVisual(DeltaSeconds);
}

void AZorvKevin::SetMode(EZorvKevinMode NewMode, double Seconds)
{
    Mode = NewMode;
    ModeStart = Now();
    // Modes without a time limit pass 0 seconds and do not read ModeEnd. Switches to Wander set
    // Mode directly, which is enough because Wander reads neither time.
    ModeEnd = ModeStart + Seconds;
}

void AZorvKevin::UpdateBrain(float Dt)
{
    const double T = Now();
    if (bRising)
    {
        // While he rises out of the ground nothing else in the brain runs. The eased curve lifts
        // him 87 cm over 0.45 s; halfway through he is still 43.5 cm short. The mode's clock,
        // started in AppearAt, keeps running meanwhile.
        const float J = std::clamp(float((T - AppearTime) / 0.45), 0.f, 1.f);
        const float S = J * J * (3.f - 2.f * J);
        SetActorLocation(AppearPoint + FVector(0, 0, FeetDrop - 87.0 * (1.0 - S)));
        if (J < 1.f)
        {
            return;
        }
        bRising = false;
    }
    // Hits are not looked for while he flees, so a tool still rolling beside him does not count as
    // a new scare each frame. Shooing him by hand goes through Interact and still works then.
    if (bShown && Mode != EZorvKevinMode::Hidden && Mode != EZorvKevinMode::Flee && Mode != EZorvKevinMode::Slip)
    {
        CheckHits();
    }
    switch (Mode)
    {
    case EZorvKevinMode::Wander:
        if (StepToward(WanderTarget, 110.f, Dt))
        {
            SetMode(EZorvKevinMode::Idle, 2.5 + 4.5 * R());
        }
        else if (Walker.BlockedSeconds > 1.2f)
        {
            // After 1.2 s against an obstacle he gives up this target for another instead of
            // pushing on.
            PickWanderTarget();
        }
        ConsiderStealing(Dt);
        break;
    case EZorvKevinMode::Idle:
        if (T >= ModeEnd)
        {
            PickWanderTarget();
            Mode = EZorvKevinMode::Wander;
        }
        if (T >= NextChitterAt)
        {
            NextChitterAt = T + 12.0 + 18.0 * R();
            Chitter();
        }
        // This comes after the change to Wander above, so a theft found in the same frame wins
        // over the stroll.
        ConsiderStealing(Dt);
        break;
    case EZorvKevinMode::GoSteal:
        TickGoSteal(Dt);
        break;
    case EZorvKevinMode::Carry:
        TickCarry(Dt);
        break;
    case EZorvKevinMode::Deposit:
        // The item goes in 0.7 s into the 1.9 s of the mode, which leaves time for him to rear up
        // first. Filing empties Carried, and that keeps it from happening twice.
        if (T - ModeStart >= 0.7 && !Carried.IsEmpty())
        {
            DepositCarried();
        }
        if (T >= ModeEnd)
        {
            PickWanderTarget();
            Mode = EZorvKevinMode::Wander;
        }
        break;
    case EZorvKevinMode::Flee:
        TickFlee(Dt);
        break;
    case EZorvKevinMode::Sighting:
        TickSighting(Dt);
        break;
    case EZorvKevinMode::Hidden:
        TickHidden();
        break;
    case EZorvKevinMode::Leave:
        TickLeave(Dt);
        break;
    case EZorvKevinMode::Slip:
        TickSlip();
        break;
    }
}

void AZorvKevin::TickGoSteal(float Dt)
{
    AZorvItemActor* Item = Target.Get();
    if (!Item || Item->IsActorBeingDestroyed())
    {
        Target = nullptr;
        PickWanderTarget();
        Mode = EZorvKevinMode::Wander;
        return;
    }
    const double D = FVector::Dist2D(GetActorLocation(), Item->GetActorLocation());
    // He walks when the item is within 320 cm, or when both are near the camp and less than 45 m
    // apart. Otherwise he slips off and comes out beside it.
    const bool bWalks = D < 320.0 || (IsNearCamp(Item->GetActorLocation()) && IsNearCamp(GetActorLocation()) && D < 4500.0);
    bool bArrived = false;
    if (bWalks)
    {
        bArrived = WalkTo(Item->GetActorLocation(), 270.f, Dt);
    }
    if (D < 320.0 && Walker.StuckSeconds > 1.f)
    {
        // Close by but making no progress for a second, he takes the item anyway, so one lying
        // just out of reach does not hold him there.
        GrabTarget();
    }
    else if (bWalks && Walker.StuckSeconds <= 4.f)
    {
        if (bArrived || D < 55.0)
        {
            GrabTarget();
        }
    }
    else
    {
        // Reached when the item is too far to walk to or he has been stuck for more than 4 s.
        // Target is kept, because the hidden mode needs it to find a spot nearby.
        StartLeave(2.f, EZorvKevinReappear::NearTarget);
    }
}

void AZorvKevin::TickCarry(float Dt)
{
    AActor* Dumpster = GetDumpster();
    if (!Dumpster)
    {
        Mode = EZorvKevinMode::Wander;
        return;
    }
    const FVector Goal = ZorvCritters::PointInFrontOf(Dumpster);
    // Only a walk inside the camp is done in full view; from farther away he runs on a little
    // below and then covers the distance while hidden.
    if (IsNearCamp(GetActorLocation()) && FVector::Dist2D(GetActorLocation(), Goal) <= 4500.0)
    {
        if (WalkTo(Goal, 270.f, Dt))
        {
            SetMode(EZorvKevinMode::Deposit, 1.9);
            Yaw = YawOf(Dumpster->GetActorLocation() - GetActorLocation());
            SetActorRotation(FRotator(0, Yaw, 0));
            if (AZorvKevinDumpster* Bin = Cast<AZorvKevinDumpster>(Dumpster))
            {
                Bin->ClunkLid();
            }
        }
        else if (Walker.StuckSeconds > 4.f)
        {
            // The load stays in his mouth through leaving and hiding, and he comes out at the
            // dumpster already in Deposit.
            StartLeave(1.5f, EZorvKevinReappear::AtDumpster);
        }
        return;
    }
    // ModeStart was set when he grabbed the item, so he is seen running off with it for 1.3 s
    // before he looks for a way out.
    if (Now() - ModeStart > 1.3)
    {
        StartLeave(2.5f, EZorvKevinReappear::AtDumpster);
        return;
    }
    StepToward(GetActorLocation() + ZorvCritters::YawVector(Yaw) * 200.0, 270.f, Dt);
}

void AZorvKevin::TickFlee(float Dt)
{
    FVector Away = Flat(GetActorLocation() - FleeFrom);
    // If the scare came from right where he stands there is no direction to flee in, so he runs
    // the way he faces.
    Away = Away.Size() <= 0.0001 ? GetActorForwardVector() : Away.GetSafeNormal();
    StepToward(GetActorLocation() + Away * 300.0, 480.f, Dt);
    // A flight ends after its time or after 0.6 s against an obstacle. Near the camp he goes back
    // to strolling; elsewhere he leaves and turns up at home.
    if (Now() >= ModeEnd || Walker.BlockedSeconds > 0.6f)
    {
        if (IsNearCamp(GetActorLocation()))
        {
            PickWanderTarget();
            Mode = EZorvKevinMode::Wander;
        }
        else
        {
            StartLeave(2.f, EZorvKevinReappear::Home);
        }
    }
}

void AZorvKevin::TickSighting(float Dt)
{
    const double T = Now();
    const AActor* Who = Watcher.Get();
    if (T < ModeEnd)
    {
        if (Who)
        {
            const float Want = YawOf(Who->GetActorLocation() - GetActorLocation());
            // The turn towards the watcher is limited to 180 degrees a second, or 3 degrees in a
            // frame of 1/60 s. Normalising first makes him turn the shorter way round.
            const float Delta = std::clamp(NormaliseYaw(Want - Yaw), -180.f * Dt, 180.f * Dt);
            Yaw += Delta;
            SetActorRotation(FRotator(0, Yaw, 0));
        }
        return;
    }
    // For 1.4 s after the look he walks off from the watcher, or straight ahead if there is none,
    // before the real search for a way out begins.
    if (T < ModeEnd + 1.4)
    {
        FVector Away = Who ? Flat(GetActorLocation() - Who->GetActorLocation()).GetSafeNormal() : GetActorForwardVector();
        StepToward(GetActorLocation() + Away * 200.0, 270.f, Dt);
        return;
    }
    StartLeave(4.f, EZorvKevinReappear::Home);
}

void AZorvKevin::ReappearHome()
{
    const AActor* Dumpster = GetDumpster();
    const FVector Home = GetHome();
    for (int32 I = 0; I < 6; ++I)
    {
        FVector Offset(KevinRandom().FRandRange(-120.f, 120.f), KevinRandom().FRandRange(-120.f, 120.f), 0);
        if (Dumpster && I >= 2)
        {
            // Out from behind the dumpster.
            const FVector Back = Flat(Dumpster->GetActorLocation() - Home).GetSafeNormal();
            // Tries 0 and 1 stay within 120 cm of home on each axis. Tries 2 to 5 change sides and
            // reach farther back past the dumpster: 340, 380, 420 and 460 cm from home.
            Offset = Dumpster->GetActorRightVector() * ((I % 2) ? 140.0 : -140.0) + Back * (260.0 + 40.0 * I);
        }
        const FVector Spot = ZorvComedy::GroundPoint(this, Home + Offset, 300.f, 400.f, this);
        const float SpotYaw = 360.f * R();
        if (!IsBodySeenAt(Spot, SpotYaw))
        {
            AppearAt(Spot, SpotYaw, EZorvKevinMode::Idle, 3.f);
            return;
        }
    }
    // After 25 s without an unseen spot he comes out in front of the crew, so constant watching
    // cannot keep him away. AppearAt then makes him rise from the ground if he is seen there.
    if (Now() - HiddenSince > 25.0)
    {
        const FVector Spot = ZorvComedy::GroundPoint(this, Home, 300.f, 400.f, this);
        if (Dumpster)
        {
            AppearAt(Spot, YawOf(Spot - Dumpster->GetActorLocation()), EZorvKevinMode::Idle, 3.f);
            if (AZorvKevinDumpster* Bin = Cast<AZorvKevinDumpster>(GetDumpster()))
            {
                Bin->ClunkLid();
            }
        }
        else
        {
            AppearAt(Spot, 0.f, EZorvKevinMode::Idle, 3.f);
        }
        return;
    }
    // Moving ModeEnd alone retries in half a second while HiddenSince keeps counting towards the
    // 25 s limit; calling Hide again would restart that count.
    ModeEnd = Now() + 0.5;
}

void AZorvKevin::TickHidden()
{
    const double T = Now();
    if (T < ModeEnd)
    {
        return;
    }
    switch (Reappear)
    {
    case EZorvKevinReappear::AtDumpster:
        if (AActor* Dumpster = GetDumpster())
        {
            const FVector Spot = ZorvComedy::GroundPoint(this, ZorvCritters::PointInFrontOf(Dumpster), 300.f, 400.f, this);
            const float SpotYaw = YawOf(Dumpster->GetActorLocation() - Spot);
            // He waits for an unseen moment in front of the dumpster, looking again each half
            // second, but for no more than 25 s.
            if (!IsBodySeenAt(Spot, SpotYaw) || T - HiddenSince > 25.0)
            {
                AppearAt(Spot, SpotYaw, EZorvKevinMode::Deposit, 1.9f);
                if (AZorvKevinDumpster* Bin = Cast<AZorvKevinDumpster>(Dumpster))
                {
                    Bin->ClunkLid();
                }
            }
            else
            {
                ModeEnd = T + 0.5;
            }
        }
        else
        {
            AppearAt(ZorvComedy::GroundPoint(this, FVector(CampCentreX, CampCentreY, 0), 300.f, 400.f, this), 0.f, EZorvKevinMode::Idle, 3.f);
        }
        return;
    case EZorvKevinReappear::NearTarget:
        // The hunt for a spot beside the item has the same 25 s limit. Past it, or once the item
        // is gone, he drops the plan and goes home.
        if (AZorvItemActor* Item = Target.Get(); Item && !Item->IsActorBeingDestroyed() && T - HiddenSince < 25.0)
        {
            const UWorld* World = GetWorld();
            for (int32 K = 0; K < 8; ++K)
            {
                // Eight spots are tried on a ring 110 cm around the item, 45 degrees apart, each
                // of which needs ground beneath it.
                const FVector Candidate = Item->GetActorLocation() + ZorvCritters::YawVector(45.f * K) * 110.0 + FVector(0, 0, 40);
                FVector Ground;
                if (!FindGroundUnder(Candidate, 60.f, 250.f, Ground))
                {
                    continue;
                }
                FCollisionQueryParams Params{FName("ZorvKevinPop")};
                ZorvCritters::IgnoreActor(this, Params);
                ZorvCritters::IgnoreActor(Item, Params);
                FHitResult Hit;
                // A static object between the spot and the item rules the spot out, so he does not
                // come up on the far side of a wall. Both of them are ignored, or the ray could
                // stop at the item itself.
                if (World->LineTraceSingleByObjectType(Hit, Ground + FVector(0, 0, 25), Item->GetActorLocation() + FVector(0, 0, 10),
                                                       FCollisionObjectQueryParams::AllStaticObjects(), Params) &&
                    Hit.bBlockingHit)
                {
                    continue;
                }
                const float SpotYaw = YawOf(Item->GetActorLocation() - Ground);
                if (!IsBodySeenAt(Ground, SpotYaw))
                {
                    AppearAt(Ground, SpotYaw, EZorvKevinMode::GoSteal, 0.f);
                    Target = Item;
                    return;
                }
            }
            // No spot was free, so the item itself is tested: while one of the crew sees it he
            // waits, since it would vanish before their eyes.
            if (ZorvCritters::IsSeenByCrew(World, Item->GetActorLocation() - FVector(0, 0, 10), 30.f, 40.f, 0.f, Item))
            {
                ModeEnd = T + 0.5;
                return;
            }
            // Nobody looks at it either: it simply goes.
            GrabTarget();
            // Hide has to follow GrabTarget, which puts him in Carry; the other way round he would
            // be carrying while still invisible.
            Hide(2.f, EZorvKevinReappear::AtDumpster);
            return;
        }
        Target = nullptr;
        ReappearHome();
        return;
    case EZorvKevinReappear::Home:
        ReappearHome();
        return;
    }
}

void AZorvKevin::TickLeave(float Dt)
{
    SeenCheckTimer -= Dt;
    if (SeenCheckTimer <= 0.f)
    {
        // Sight lines are traced five times a second and the answer is kept in between.
        SeenCheckTimer = 0.2f;
        bSeen = IsSeen();
    }
    UnseenSeconds = bSeen ? 0.f : UnseenSeconds + Dt;
    // He must have been out of sight for more than 0.6 s. The stored answer may be up to 0.2 s
    // old, so sight is tested once more before he vanishes.
    if (UnseenSeconds > 0.6f && !IsSeen())
    {
        UE_LOG(LogZorvane, Log, "[Kevin] out of everybody's sight: gone %s", ZorvCritters::DescribeSightLines(this, float(FeetDrop), float(BodyHeight)).c_str());
        Hide(HideSeconds, HideKind);
        return;
    }
    if (!LeaveSpot.bValid)
    {
        ReplanTimer -= Dt;
        if (ReplanTimer <= 0.f)
        {
            // Without a valid spot the search runs once a second. StartLeave and a failed walk set
            // the timer to zero, so their first search comes at once.
            ReplanTimer = 1.f;
            AActor* Dumpster = GetDumpster();
            if (LeaveAttempts == 0 && Dumpster && IsNearCamp(GetActorLocation()))
            {
                LeaveSpot.Kind = EZorvCritterSpotKind::Dumpster;
                LeaveSpot.Location = ZorvComedy::GroundPoint(this, ZorvCritters::PointInFrontOf(Dumpster), 300.f, 400.f, this);
                LeaveSpot.Facing = Flat(Dumpster->GetActorLocation() - LeaveSpot.Location).GetSafeNormal();
                LeaveSpot.bValid = true;
            }
            else
            {
                LeaveSpot = ZorvCritters::FindCrackSpot(GetWorld(), GetFootLocation(), this, Dumpster ? LeaveAttempts - 1 : LeaveAttempts);
            }
            if (LeaveSpot.bValid)
            {
                UE_LOG(LogZorvane, Log, "[Kevin] making for the %s at %s (from %s)", SpotWord(LeaveSpot.Kind), LeaveSpot.Location.ToString().c_str(),
                       GetFootLocation().ToString().c_str());
            }
        }
    }
    if (!LeaveSpot.bValid)
    {
        TArray<FZorvViewPoint> Views;
        ZorvCritters::GatherViewPoints(GetWorld(), Views);
        FVector Away = GetActorForwardVector();
        // With nowhere to go he keeps backing away from the nearest viewer while the search
        // repeats. If there are no viewers he walks the way he faces.
        double Nearest = 1e18;
        for (const FZorvViewPoint& View : Views)
        {
            const double D = FVector::Dist2D(View.Eye, GetActorLocation());
            if (D < Nearest)
            {
                Nearest = D;
                Away = Flat(GetActorLocation() - View.Eye).GetSafeNormal();
            }
        }
        const FVector Goal = GetActorLocation() + Away * 300.0;
        WalkTo(FVector(Goal.X, Goal.Y, GetFootLocation().Z), 270.f, Dt);
        return;
    }
    if (WalkTo(LeaveSpot.Location, 270.f, Dt))
    {
        // The slip is animated from this fixed point, so it is taken once, before the motion
        // begins to move him.
        DiveStart = GetFootLocation();
        Yaw = YawOf(LeaveSpot.Facing);
        SetActorRotation(FRotator(0, Yaw, 0));
        ++Slips;
        Chitter();
        if (LeaveSpot.Kind == EZorvCritterSpotKind::Dumpster)
        {
            if (AZorvKevinDumpster* Bin = Cast<AZorvKevinDumpster>(GetDumpster()))
            {
                Bin->ClunkLid();
            }
        }
        SetMode(EZorvKevinMode::Slip, 0.0);
        ForceNetUpdate();
        UE_LOG(LogZorvane, Log, "[Kevin] slips away (%s)", SlipWords(LeaveSpot.Kind));
    }
    else if (Walker.StuckSeconds > 5.f)
    {
        // After 5 s without progress the spot is given up. The raised count makes the next search
        // choose differently, and the walker's reset keeps the old stuck time from failing the new
        // walk at once.
        ++LeaveAttempts;
        LeaveSpot = FZorvCritterSpot();
        ReplanTimer = 0.f;
        Walker.Reset();
    }
}

void AZorvKevin::TickSlip()
{
    const float D = ZorvCritters::ExitDuration(LeaveSpot.Kind);
    // Progress runs 1.25 times as fast as the exit's nominal duration, so an exit of 1 s is done
    // after 0.8 s.
    const float P = float(Now() - ModeStart) * 1.25f / D;
    float F = 0.f, S = 0.f;
    ZorvCritters::ExitMotion(LeaveSpot.Kind, std::min(P, 1.f), 92.f, F, S);
    // Past the end he keeps sinking, by up to 160 cm, reached at a progress of 3, so that little
    // of him shows while he waits to be unseen.
    const float Extra = P > 1.f ? std::min((P - 1.f) * 80.f, 160.f) : 0.f;
    SetActorLocation(DiveStart + LeaveSpot.Facing * F - FVector(0, 0, S + Extra) + FVector(0, 0, FeetDrop));
    // He is hidden once the motion is done and nobody sees him, or at a progress above 4
    // regardless. For an exit of 1 s that is after 3.2 s.
    if (P >= 1.f && (P > 4.f || !IsSeen()))
    {
        Hide(HideSeconds, HideKind);
    }
}

void AZorvKevin::StartLeave(float Seconds, EZorvKevinReappear Kind)
{
    // Unseen, he needs no way out and is hidden at once. Otherwise the time and reason are stored
    // below, and the leaving and slipping modes hand them to Hide later.
    if (!IsSeen())
    {
        Hide(Seconds, Kind);
        return;
    }
    HideSeconds = Seconds;
    HideKind = Kind;
    LeaveSpot = FZorvCritterSpot();
    LeaveAttempts = 0;
    ReplanTimer = 0.f;
    Walker.Reset();
    UnseenSeconds = 0.f;
    // Starting as seen with the check timer at zero makes the first frame trace afresh and start
    // the unseen time from nothing.
    bSeen = true;
    SeenCheckTimer = 0.f;
    SetMode(EZorvKevinMode::Leave, 0.0);
    ForceNetUpdate();
}

void AZorvKevin::Hide(float Seconds, EZorvKevinReappear Kind)
{
    // Target and Carried are left as they are, because the thing he was after or holds decides
    // what he does when he comes out. HiddenSince restarts the 25 s limit on waiting.
    SetMode(EZorvKevinMode::Hidden, Seconds);
    Reappear = Kind;
    HidePoint = GetFootLocation();
    HiddenSince = Now();
    bRising = false;
    bShown = false;
    ApplyShown();
    ForceNetUpdate();
}

void AZorvKevin::AppearAt(const FVector& Point, float InYaw, EZorvKevinMode InMode, float Seconds)
{
    if (!HasAuthority())
    {
        return;
    }
    Yaw = InYaw;
    // A spot in view makes him start under the ground and rise in UpdateBrain; an unseen one lets
    // him simply stand there.
    const bool bInView = IsBodySeenAt(Point, InYaw);
    bRising = bInView;
    AppearTime = Now();
    AppearPoint = Point;
    SetActorLocationAndRotation(Point + FVector(0, 0, bInView ? -65.0 : FeetDrop), FRotator(0, Yaw, 0));
    bShown = true;
    ApplyShown();
    SetMode(InMode, Seconds);
    Walker.ClearBlocked();
    // Forgetting the last drawn position stops the jump from being read as a burst of speed, and
    // on a client from being smoothed across the map.
    bHasLastVisual = false;
    if (InMode == EZorvKevinMode::Sighting)
    {
        // The nearest worker becomes the one he watches, unless StartSighting names another
        // afterwards.
        double Nearest = 1e18;
        for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(GetWorld()))
        {
            const double D = FVector::Dist(Worker->GetActorLocation(), GetActorLocation());
            if (D < Nearest)
            {
                Nearest = D;
                Watcher = Worker;
            }
        }
        Chitter();
    }
    ForceNetUpdate();
}

void AZorvKevin::StartSighting(AActor* InWatcher, const FVector& Point, float Seconds)
{
    const float AtYaw = InWatcher ? YawOf(InWatcher->GetActorLocation() - Point) : Yaw;
    AppearAt(Point, AtYaw, EZorvKevinMode::Sighting, Seconds);
    // Set after AppearAt, which would otherwise replace it with the nearest worker.
    Watcher = InWatcher;
    ++Sightings;
}

void AZorvKevin::PickWanderTarget()
{
    const UWorld* World = GetWorld();
    const FVector Home = GetHome();
    const FVector Feet = GetFootLocation();
    for (int32 Try = 0; Try < 8 && World; ++Try)
    {
        FVector Point;
        // Just under half of the strolls go anywhere in the yard's rectangle; the rest stay within
        // 500 cm of home on each axis, clamped to that same rectangle.
        if (R() < 0.45f)
        {
            Point = FVector(KevinRandom().FRandRange(-5900.f, -3900.f), KevinRandom().FRandRange(-1450.f, 1450.f), Feet.Z);
        }
        else
        {
            Point = FVector(std::clamp(Home.X + KevinRandom().FRandRange(-500.f, 500.f), -5900.0, -3900.0),
                            std::clamp(Home.Y + KevinRandom().FRandRange(-500.f, 500.f), -1450.0, 1450.0), Feet.Z);
        }
        FVector Ground;
        if (!FindGroundUnder(Point, 200.f, 300.f, Ground))
        {
            continue;
        }
        FCollisionQueryParams Params{FName("ZorvKevinWander")};
        ZorvCritters::IgnoreActor(this, Params);
        FHitResult Hit;
        if (World->LineTraceSingleByObjectType(Hit, Feet + FVector(0, 0, 30), Ground + FVector(0, 0, 30), FCollisionObjectQueryParams::AllStaticObjects(), Params) &&
            Hit.bBlockingHit)
        {
            continue;
        }
        WanderTarget = Ground;
        Walker.ClearBlocked();
        return;
    }
    // After eight failed tries he gets his own feet as the target, so the stroll ends at once and
    // he idles before trying again.
    WanderTarget = Feet;
}

bool AZorvKevin::StepToward(const FVector& Goal, float Speed, float Dt) { return Walker.StepToward(*this, Yaw, Goal, Speed, Dt); }

bool AZorvKevin::WalkTo(const FVector& Goal, float Speed, float Dt) { return Walker.WalkTo(*this, Yaw, Goal, Speed, Dt); }

void AZorvKevin::CheckHits()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
    {
        const FVector Velocity = Item->Box ? Item->Box->GetPhysicsLinearVelocity() : FVector::ZeroVector;
        if (Velocity.Size() > 350.0 && FVector::Dist(Item->GetActorLocation(), GetActorLocation()) <= 110.0)
        {
            // The scare is placed 100 cm back along the item's path, so he runs the way it was
            // flying even if it has already passed him.
            Spook(Item->GetActorLocation() - Velocity.GetSafeNormal() * 100.0, nullptr, "something thrown at him");
            return;
        }
    }
    for (AZorvVehicle* Vehicle : TActorRange<AZorvVehicle>(World))
    {
        const FVector At = Vehicle->GetActorLocation();
        // The height test keeps a vehicle on another level from scaring him, since the 300 cm
        // distance is measured flat.
        if (Vehicle->GetVelocity().Size() > 150.0 && FVector::Dist2D(At, GetActorLocation()) <= 300.0 && std::fabs(At.Z - GetActorLocation().Z) < 250.0)
        {
            Spook(At, Vehicle->Driver.Get(), "a vehicle");
            return;
        }
    }
}

void AZorvKevin::Spook(const FVector& From, AActor* Instigator, const FString& Reason)
{
    // A hidden or slipping Kevin cannot be scared, so an exit in progress is not broken off and no
    // load falls from someone who is not there.
    if (!HasAuthority() || !bShown || Mode == EZorvKevinMode::Hidden || Mode == EZorvKevinMode::Slip)
    {
        return;
    }
    ++Spooks;
    FVector Away = Flat(GetActorLocation() - From);
    Away = Away.Size() <= 0.0001 ? GetActorForwardVector() : Away.GetSafeNormal();
    IZorvWorker* Worker = dynamic_cast<IZorvWorker*>(Instigator);
    if (!Carried.IsEmpty())
    {
        const FString Name = ItemName(Carried);
        // The item is thrown up and back towards the scare, against his own direction of flight.
        // It has to be spawned before Carried is emptied on the next line.
        AZorvItemActor::SpawnItem(GetWorld(), Carried, GetActorLocation() + FVector(0, 0, 30), FVector(-150.0 * Away.X, -150.0 * Away.Y, 260.0));
        Carried = FZorvItemInstance();
        OnRep_Carried();
        ForceNetUpdate();
        if (Worker)
        {
            Worker->ClientMessage(FText::FromString(Str::Printf("Kevin dropped the %s. Kevin is fine.", Name.c_str())));
        }
    }
    else if (Worker)
    {
        Worker->ClientMessage(FText::FromString(ShooLine(Spooks)));
    }
    Target = nullptr;
    FleeFrom = From;
    SetMode(EZorvKevinMode::Flee, 2.6);
    // Taking the later time means a scare can lengthen a cooldown still running from a theft but
    // never shorten it.
    NextTheftAt = std::max(NextTheftAt, Now() + ScareTheftBlockSeconds);
    Chitter();
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Kevin] spooked (%s)", Reason.c_str());
}

FText AZorvKevin::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    if (Carried.IsEmpty())
    {
        return FText::FromString("Kevin (not an employee)   [E] shoo");
    }
    return FText::FromString(Str::Printf("[E] Shoo Kevin (he has your %s)", ItemName(Carried).c_str()));
}

void AZorvKevin::Interact(IZorvWorker* Worker)
{
    AActor* WorkerActor = dynamic_cast<AActor*>(Worker);
    if (HasAuthority() && WorkerActor)
    {
        Spook(WorkerActor->GetActorLocation(), WorkerActor, "shooed");
    }
}

void AZorvKevin::Chitter()
{
    if (AZorvComedyDirector* Director = AZorvComedyDirector::Get(this))
    {
        Director->PlaySfx(Str::Printf("SFX_Chitter_%d", KevinRandom().RandRange(1, 3)), GetActorLocation() + FVector(0, 0, 20), 0.8f, 1800.f);
    }
}

// --- Thefts ---

void AZorvKevin::ConsiderStealing(float Dt)
{
    TheftCheckTimer -= Dt;
    if (TheftCheckTimer > 0.f)
    {
        return;
    }
    // The scan of all items and workers runs once a second, not each frame.
    TheftCheckTimer = 1.f;
    if (bStoleThisShift || Now() < NextTheftAt || !Carried.IsEmpty())
    {
        return;
    }
    AZorvItemActor* Item = FindStealTarget();
    if (!Item)
    {
        return;
    }
    Target = Item;
    SetMode(EZorvKevinMode::GoSteal, 0.0);
    // Old stuck time must be cleared here, or TickGoSteal could read it as having failed before
    // the first step.
    Walker.Reset();
    if (!bShown)
    {
        SetMode(EZorvKevinMode::Hidden, 1.0);
        Reappear = EZorvKevinReappear::NearTarget;
        HiddenSince = Now();
    }
    UE_LOG(LogZorvane, Log, "[Kevin] going for the %s", ItemName(Item->Item).c_str());
}

AZorvItemActor* AZorvKevin::FindStealTarget()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return nullptr;
    }
    TArray<FVector> Crew;
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(World))
    {
        Crew.push_back(Worker->GetActorLocation());
    }
    const AZorvGameState* GS = Cast<AZorvGameState>(World->GetGameState());
    const bool bFirstTheft = GS && !GS->IsUnlocked(FName("Kevin.Stole"));
    const FZorvKevinTunables& Tune = FZorvKevinTunables::Get();
    // Until the first theft is unlocked he waits at most 15 s, lets workers be as near as 400 cm
    // instead of 800, and takes nothing but a discovery.
    const double Wait = bFirstTheft ? std::min(Tune.UnattendedTime, 15.f) : Tune.UnattendedTime;
    const double CrewRadius = bFirstTheft ? 400.0 : 800.0;
    const double T = Now();
    AZorvItemActor* Best = nullptr;
    double BestScore = -1.0;
    // Dropping the entry restarts the item's clock, so a worker who passes close by buys the full
    // waiting time again.
    auto Forget = [this](const AZorvItemActor* Item) {
        Unattended.erase(std::remove_if(Unattended.begin(), Unattended.end(), [Item](const auto& E) { return E.first.Get() == Item; }), Unattended.end());
    };
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(World))
    {
        if (Item->IsActorBeingDestroyed() || Item->Item.IsEmpty() || Item->GetAttachParentActor())
        {
            continue;
        }
        const FVector At = Item->GetActorLocation();
        // Only what lies about the camp itself: a tool left down a shaft is nobody's business.
        bool bWatched = IsInTheftArea(At);
        // The tests from here on drop what is reserved, still moving, heavier than 8, a container
        // with something in it, or near a worker.
        bWatched = bWatched && !(Item->ReservedFor.Get() && Item->ReservedUntil > T);
        bWatched = bWatched && !(Item->Box && Item->Box->GetPhysicsLinearVelocity().Size() > 30.0);
        bWatched = bWatched && Item->Item.Weight() <= 8.f;
        bWatched = bWatched && !(Item->Item.IsContainer() && Item->Item.Amount > 0.f);
        bWatched = bWatched && std::none_of(Crew.begin(), Crew.end(), [&](const FVector& C) { return FVector::Dist(C, At) <= CrewRadius; });
        if (!bWatched)
        {
            Forget(Item);
            continue;
        }
        auto Entry = std::find_if(Unattended.begin(), Unattended.end(), [Item](const auto& E) { return E.first.Get() == Item; });
        if (Entry == Unattended.end())
        {
            // The time runs from the first scan that finds the item unattended, not from when it
            // was put down. Adding can move the list's storage, so the entry is looked up again.
            Unattended.emplace_back(Item, T);
            Entry = Unattended.end() - 1;
        }
        if (T - Entry->second < Wait || (bFirstTheft && !IsDiscovery(Item->Item)))
        {
            continue;
        }
        // A discovery's bonus of 100000 outweighs nearness, which gives 500 at most. An ordinary
        // item 900 cm away scores 50.
        const double Score = 50000.0 / (FVector::Dist(GetActorLocation(), At) + 100.0) + (IsDiscovery(Item->Item) ? 100000.0 : 0.0);
        if (Score > BestScore)
        {
            BestScore = Score;
            Best = Item;
        }
    }
    // Entries whose item no longer exists have no pointer left and are cleared out, so the list
    // does not grow with them.
    Unattended.erase(std::remove_if(Unattended.begin(), Unattended.end(), [](const auto& E) { return !E.first.Get(); }), Unattended.end());
    return Best;
}

void AZorvKevin::GrabTarget()
{
    AZorvItemActor* Item = Target.Get();
    Target = nullptr;
    if (!Item || Item->IsActorBeingDestroyed())
    {
        return;
    }
    // The contents are copied before the actor is destroyed, so the item exists either in the
    // world or in his mouth.
    Carried = Item->Item;
    Item->Destroy();
    OnRep_Carried();
    ++Thefts;
    SetMode(EZorvKevinMode::Carry, 0.0);
    Walker.Reset();
    // This flag, on top of the cooldown, makes ConsiderStealing turn down further thefts.
    bStoleThisShift = true;
    NextTheftAt = Now() + TheftCooldownSeconds;
    Chitter();
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Kevin] took the %s", ItemName(Carried).c_str());
    if (AZorvComedyDirector* Director = AZorvComedyDirector::Get(this))
    {
        Director->NoteKevinTheft(Carried);
    }
}

void AZorvKevin::DepositCarried()
{
    AZorvKevinDumpster* Bin = Cast<AZorvKevinDumpster>(GetDumpster());
    if (!Bin)
    {
        return;
    }
    const FString Name = ItemName(Carried);
    // The stash gets the item before his mouth is emptied. Without a bin the method has already
    // returned and he keeps hold of it.
    Bin->AddToStash(Carried);
    Carried = FZorvItemInstance();
    OnRep_Carried();
    ++Deposits;
    Chitter();
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Kevin] filed the %s in his dumpster", Name.c_str());
}

void AZorvKevin::OnRep_Shown()
{
    ApplyShown();
}

void AZorvKevin::ApplyShown()
{
    SetActorHiddenInGame(!bShown);
    if (Root)
    {
        // Collision goes together with visibility, so a hidden Kevin cannot be found by a query
        // and shooed.
        Root->SetCollisionEnabled(bShown ? ECollisionEnabled::QueryOnly : ECollisionEnabled::NoCollision);
    }
}

void AZorvKevin::OnRep_Carried()
{
    UStaticMeshComponent* Shown = CarryMesh.Get();
    if (!Shown)
    {
        return;
    }
    if (Carried.IsEmpty())
    {
        Shown->SetHiddenInGame(true);
        return;
    }
    UStaticMesh* Mesh = ZorvCritters::GetItemMesh(Carried);
    Shown->SetStaticMesh(Mesh);
    // These bounds of a 100 cm cube stand in when there is no mesh to measure.
    FVector Min(-50, -50, -50), Max(50, 50, 50);
    if (Mesh && Mesh->GetRenderMesh())
    {
        FRenderVec3 A, B;
        Mesh->GetRenderMesh()->GetLocalBounds(A, B);
        Min = FVector(A.X, A.Y, A.Z);
        Max = FVector(B.X, B.Y, B.Z);
    }
    const FVector Sizes = Max - Min;
    // The longest side is shrunk to 28 cm and small things are never enlarged: 100 cm gives a
    // scale of 0.28, 20 cm stays at 1. The 1.0 in the list keeps an empty box from causing a
    // division by zero.
    CarryScale = std::min(28.f / float(std::max({Sizes.X, Sizes.Y, Sizes.Z, 1.0})), 1.f);
    CarryBoundsCentre = (Min + Max) * 0.5;
    CarryBoundsExtent = Sizes * 0.5;
    // The longest side across his mouth, the thinnest pointing up.
    CarryRotation = ZorvCritters::AlignLongestAxis(Sizes, FVector(0, 1, 0), FVector(0, 0, 1));
    Shown->SetRelativeScale3D(FVector(CarryScale, CarryScale, CarryScale));
    Shown->SetHiddenInGame(false);
    UpdateCarryMesh();
}

FVector AZorvKevin::GetMouthLocation() const
{
    if (Rig.IsLive() && Skin->DoesSocketExist(FName("mouth")))
    {
        return Skin->GetSocketTransform(FName("mouth")).GetLocation();
    }
    // Without a live rig or the socket, a point 40 cm ahead of him serves as the mouth.
    return GetActorLocation() + GetActorForwardVector() * 40.0;
}

void AZorvKevin::UpdateCarryMesh()
{
    UStaticMeshComponent* Shown = CarryMesh.Get();
    if (!Shown || Shown->bHiddenInGame || !Visual)
    {
        return;
    }
    const FVector Mouth = Visual->GetComponentTransform().InverseTransformPosition(GetMouthLocation());
    // The rotated, scaled bounds start just behind the mouth and reach forward from it.
    const FVector Centre = CarryRotation.RotateVector(CarryBoundsCentre * CarryScale);
    const FVector Turned = CarryRotation.RotateVector(CarryBoundsExtent * CarryScale);
    // Turning the extent can make its sign negative, so the size is taken without it.
    const double HalfDepth = std::fabs(Turned.X);
    const double Behind = std::min(HalfDepth, 2.5);
    // Subtracting the centre cancels an off-centre pivot. With a half depth of 10 the shift is
    // 7.5, so the item reaches from 2.5 cm behind the mouth to 17.5 cm in front.
    Shown->SetRelativeLocation(Mouth - Centre + FVector(HalfDepth - Behind, 0, 0));
    Shown->SetRelativeRotation(CarryRotation.Rotator());
}

void AZorvKevin::UpdateVisual(float Dt)
{
    if (GetNetMode() == NM_DedicatedServer || !bShown || Dt <= 0.f || !Visual)
    {
        return;
    }
    const FVector TargetPoint = GetFootLocation();
    FVector At = TargetPoint;
    float VisualYaw = Yaw;
    // The server draws him exactly where he is. A client glides towards the replicated place,
    // except on the first frame or after a gap of more than 250 cm, where it jumps.
    if (HasAuthority() || !bHasLastVisual || FVector::Dist(Visual->GetComponentLocation(), TargetPoint) > 250.0)
    {
        VisualYaw = float(GetActorRotation().Yaw);
    }
    else
    {
        const FVector Was = Visual->GetComponentLocation();
        At = Was + (TargetPoint - Was) * Approach(14.f, Dt);
        const float WasYaw = float(Visual->GetComponentRotation().Yaw);
        // The normalised difference turns him the short way: from 350 to 10 degrees he goes 20
        // forward, not 340 back.
        VisualYaw = WasYaw + NormaliseYaw(float(GetActorRotation().Yaw) - WasYaw) * Approach(12.f, Dt);
    }
    Visual->SetWorldLocationAndRotation(At, FRotator(0, VisualYaw, 0));

    // Speed is measured from the drawn movement, so the gait matches what is seen on a client too,
    // without the speed being sent.
    const float Measured = bHasLastVisual ? float(FVector::Dist2D(At, LastVisualLocation) / Dt) : 0.f;
    LastVisualLocation = At;
    bHasLastVisual = true;
    // The cap keeps one sudden jump from throwing him into a wild run while the average settles.
    SmoothedSpeed += (std::min(Measured, 700.f) - SmoothedSpeed) * Approach(10.f, Dt);
    const float Walk = std::clamp(SmoothedSpeed / 70.f, 0.f, 1.f);

    // While idle he sits for the first 2.3 s of each 7 s of his animation clock.
    const bool bSitPhase = Mode == EZorvKevinMode::Idle && std::fmod(AnimClock, 7.f) < 2.3f;
    const bool bRearPhase = Mode == EZorvKevinMode::Deposit || (Mode == EZorvKevinMode::Sighting && Walk < 0.3f);
    // Limiting the step to 1 stops a long frame from overshooting the target weight.
    SitWeight += ((bSitPhase ? 1.f : 0.f) - SitWeight) * std::min(6.f * Dt, 1.f);
    RearWeight += ((bRearPhase ? 1.f : 0.f) - RearWeight) * std::min(7.f * Dt, 1.f);
    ArmsUpWeight += ((Mode == EZorvKevinMode::Deposit ? 1.f : 0.f) - ArmsUpWeight) * std::min(5.f * Dt, 1.f);

    // Binding is tried again here for a skin whose mesh was not ready when play began.
    if (!Rig.IsLive() && Skin->GetSkeletalMesh() && Rig.Bind(Skin.Get()))
    {
        Skin->SetRelativeRotation(FRotator(0, Rig.YawOffset, 0));
    }
    FZorvCritterPose Pose;
    Pose.Speed = SmoothedSpeed;
    // The run blends in from 190 to 330 cm/s: strolling at 110 gives none, and his usual 270 gives
    // about 0.57.
    Pose.Run = std::clamp((SmoothedSpeed - 190.f) / 140.f, 0.f, 1.f);
    Pose.Sit = SitWeight;
    Pose.Rear = RearWeight;
    const bool bTailUp = Mode == EZorvKevinMode::GoSteal || Mode == EZorvKevinMode::Carry || Mode == EZorvKevinMode::Flee || Mode == EZorvKevinMode::Leave;
    Pose.TailLift = bTailUp ? 0.35f : 0.f;
    Pose.Dip = Mode == EZorvKevinMode::Slip ? 1.f : 0.f;
    Pose.ArmsUp = ArmsUpWeight;
    Pose.Carry = Carried.IsEmpty() ? 0.f : 1.f;
    // The idle glance from side to side fades out as he starts walking; a local viewer nearby
    // replaces it below.
    Pose.LookYaw = std::sin(0.8f * AnimClock) * 22.f * (1.f - Walk);
    Pose.Sniff = Mode == EZorvKevinMode::Idle ? 1.f : (1.f - Walk) * 0.25f;
    if (bSitPhase || bRearPhase || Mode == EZorvKevinMode::Idle)
    {
        // He watches whoever is looking at him.
        const UWorld* World = GetWorld();
        for (APlayerController* Controller : World ? World->GetPlayerControllers() : TArray<TObjectPtr<APlayerController>>())
        {
            if (!Controller || !Controller->IsLocalController())
            {
                continue;
            }
            FVector Eye;
            FRotator Rotation;
            Controller->GetPlayerViewPoint(Eye, Rotation);
            if (FVector::Dist(Eye, At) <= 1500.0)
            {
                Pose.LookYaw = std::clamp(NormaliseYaw(YawOf(Eye - At) - VisualYaw), -60.f, 60.f);
            }
            // The first local player settles where he looks, whether or not that player was close
            // enough.
            break;
        }
    }
    Rig.Pose(Pose, FZorvCritterGait::Kevin(), Dt);
    // The item is placed after the pose, because posing moves the mouth it hangs from.
    UpdateCarryMesh();
}
