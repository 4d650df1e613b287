/*
 * Runs Frankie, a critter who comes out of cover, walks to a drop spot or to the dumpster, leaves
 * a gift and vanishes again. On the authority, each tick moves him for his current mode and hands
 * what he senses to Script; the cues it returns are carried out, and SyncMode then copies the
 * script's mode into the replicated fields. Plan decides when a visit is due and of which kind.
 * StartVisit opens a visit once a drop spot is found, and GoAway closes it by clearing his cargo
 * and hiding him. Drawing is separate: TickVisual poses the body from the mode, the cargo and the
 * measured speed, so replicas need none of the behaviour state.
 */
#include "Zorvane/Critters/ZorvFrankie.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/RandomStream.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Physics/SphereComponent.h"
#include "Engine/Render/Components/PoseableMeshComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Comedy/ZorvComedyDirector.h"
#include "Zorvane/Comedy/ZorvComedyProps.h"
#include "Zorvane/Comedy/ZorvComedyText.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Critters/ZorvCritterBody.h"
#include "Zorvane/Critters/ZorvCritterMotion.h"
#include "Zorvane/Critters/ZorvFrankieBody.h"
#include "Zorvane/Critters/ZorvFrankieGifts.h"
#include "Zorvane/Critters/ZorvFrankieLines.h"
#include "Zorvane/Critters/ZorvFrankieProp.h"
#include "Zorvane/Critters/ZorvKevin.h"
#include "Zorvane/Critters/ZorvKevinDumpster.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Physics/ZorvCrew.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Save/ZorvSavedComedy.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvFrankie)

namespace
{
using EMode = EZorvFrankieMode;
using EVisit = EZorvFrankieVisit;
constexpr float GreetSeconds = 2.2f;

using ZorvCritters::NormaliseYaw;
using ZorvCritters::YawOf;

FVector Flat(const FVector& V)
{
    return FVector(V.X, V.Y, 0);
}

// Returns Fallback when V has almost no horizontal part, which avoids dividing by zero when two
// points lie above each other.
FVector FlatDirection(const FVector& V, const FVector& Fallback)
{
    const FVector F = Flat(V);
    return F.Size() > 1e-4 ? F / F.Size() : Fallback;
}

// The share of the remaining gap to close in Dt. Because it is exponential, two half steps close
// as much as one whole step, so smoothing does not depend on frame rate. Speed 14 at 1/60 s gives
// 1 - exp(-0.233), about 0.21.
float Approach(float Speed, float Dt)
{
    return 1.f - std::exp(-Speed * Dt);
}

FVector Turned(const FVector& V, float YawDeg)
{
    return FRotator(0, YawDeg, 0).RotateVector(V);
}

// Used for log text alone; every kind other than River reads as the tree line.
const char* SpotWords(EZorvCritterSpotKind Kind)
{
    return Kind == EZorvCritterSpotKind::River ? "river" : "tree line";
}

// Null without an actor, a world or a game state of this class. Callers take null as "not ready"
// and do nothing.
AZorvGameState* SiteState(const AActor* Actor)
{
    const UWorld* World = Actor ? Actor->GetWorld() : nullptr;
    return World ? Cast<AZorvGameState>(World->GetGameState()) : nullptr;
}

FVector ClaimCentreOf(const UWorld* World)
{
    return ZorvCritters::ClaimCentre(World);
}

// Shared trace settings that leave out Frankie himself, so a trace starting at his own position is
// not stopped by his body. A null Frankie also means no world for the blocker lookup.
FCollisionQueryParams FrankieParams(const char* Tag, const AActor* Frankie)
{
    FCollisionQueryParams Params{FName(Tag)};
    ZorvCritters::IgnoreActor(Frankie, Params);
    ZorvCritters::IgnoreHiddenBlockers(Frankie ? Frankie->GetWorld() : nullptr, Params);
    return Params;
}

// Lower-cases the whole command line first, so the switch matches in any case; the equals sign is
// part of the match.
bool IsUnderSelfTest()
{
    return Str::ToLower(FCommandLine::Get()).find("zorvautotest=") != FString::npos;
}

// Returns the full size of the mesh's local box, unscaled, and its centre, which need not be the
// mesh origin. Without a render mesh it reports a 50 cm cube centred on the origin, so the fitting
// code has a usable size.
FVector MeshSize(const UStaticMesh* Mesh, FVector& OutCentre)
{
    OutCentre = FVector::ZeroVector;
    if (!Mesh || !Mesh->GetRenderMesh())
    {
        return FVector(50, 50, 50);
    }
    FRenderVec3 A, B;
    Mesh->GetRenderMesh()->GetLocalBounds(A, B);
    OutCentre = FVector((A.X + B.X) * 0.5, (A.Y + B.Y) * 0.5, (A.Z + B.Z) * 0.5);
    return FVector(B.X - A.X, B.Y - A.Y, B.Z - A.Z);
}

// The place that puts rotated, scaled bounds at Mouth: centred sideways and vertically, the rear
// end min(half its depth, 2.5 cm) behind the mouth, the rest in front of his face.
FVector BoundsAtMouth(const FVector& Mouth, const FQuat& Rotation, const FVector& Centre, const FVector& Size, float Scale)
{
    // Subtracting the turned and scaled box centre puts the middle of the box on the mouth,
    // wherever the mesh has its origin.
    const FVector C = Rotation.RotateVector(Centre * Scale);
    const FVector Ext = Rotation.RotateVector(Size * 0.5 * Scale);
    // The rotation can turn the half-size vector backwards, so its sign is dropped.
    const double HalfDepth = std::fabs(Ext.X);
    // A half depth of 10 cm moves the box 7.5 cm forward and leaves 2.5 cm behind the mouth. A
    // half depth of 1 cm moves it by nothing, so a thin stick sits centred.
    return Mouth - C + FVector(HalfDepth - std::min(HalfDepth, 2.5), 0, 0);
}

const char* const StandoffWords = "Frankie and Kevin are having a standoff at the dumpster. Frankie has apologised twice. Kevin has not.";
} // namespace

// Called from the constructor's initialiser list, so it must not read members that are not built
// yet.
FZorvCritterWalkSettings AZorvFrankie::WalkSettings()
{
    return {
        .WalkTag = "ZorvFrankieWalk",
        .GroundTag = "ZorvFrankieGround",
        .FeetDrop = FeetDrop,
        .ArriveCm = ArriveCm,
        .TurnDegreesPerSecond = 300.f,
        .ProbeHeightCm = 35.0,
        .ProbeLeadCm = 28.0,
        .GroundDownCm = 200.f,
        .MaxRise = MaxRise,
        .MaxDrop = MaxDrop,
        .DetourRadiusCm = 35.f,
        .DetourAfterSeconds = 0.35f,
        .DetourGiveUpSeconds = 0.5f,
    };
}

// Both carried meshes hang under the drawn body, not the collision root, so they follow its
// smoothed movement. The stick starts hidden and TickVisual decides each frame whether it shows.
AZorvFrankie::AZorvFrankie()
    : Walker(WalkSettings())
{
    const FZorvCritterBody Body = FZorvCritterBody::Build(*this, 32.f, FeetDrop, "Carry");
    Root = Body.Root;
    Visual = Body.Visual;
    Skin = Body.Skin;
    CarryMesh = Body.CarryMesh;
    StickMesh = CreateDefaultSubobject<UStaticMeshComponent>("Stick");
    StickMesh->SetupAttachment(Visual.Get());
    StickMesh->SetHiddenInGame(true);
}

// The notify sits on ModeSeq and not on Mode, so a replica can restart its animation even when he
// enters the same mode again. Cargo and stick share one handler, because both change what is in
// his mouth.
void AZorvFrankie::DeclareProperties(TPropertyBuilder<AZorvFrankie>& P)
{
    ZPROP(P, Mode).Replicated();
    ZPROP(P, ModeSeq).Replicated().RepNotify(&AZorvFrankie::OnRep_Mode);
    ZPROP(P, Carried).Replicated().RepNotify(&AZorvFrankie::OnRep_Carried);
    ZPROP(P, bCarryingStick).Replicated().RepNotify(&AZorvFrankie::OnRep_Carried);
    ZPROP(P, bShown).Replicated().RepNotify(&AZorvFrankie::OnRep_Shown);
}

// Returns the first Frankie not already being destroyed, or null, so a dying actor is not handed
// out during its last frame.
AZorvFrankie* AZorvFrankie::Find(const UObject* WorldContext)
{
    UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    for (AZorvFrankie* Frankie : TActorRange<AZorvFrankie>(World))
    {
        if (!Frankie->IsActorBeingDestroyed())
        {
            return Frankie;
        }
    }
    return nullptr;
}

double AZorvFrankie::Now() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}

// True when the self-test switch is given and the tunable does not allow visits. The result is
// passed to Plan whenever it schedules the next visit.
bool AZorvFrankie::IsLocked() const
{
    return IsUnderSelfTest() && !FZorvFrankieTunables::Get().bVisitDuringSelfTest;
}

// Null when there is no director, it has no dumpster, or the actor is of another class. The
// dumpster can go away during a visit, so fetch it again on each use and check it.
AZorvKevinDumpster* AZorvFrankie::GetDumpster() const
{
    const AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    return Director ? Cast<AZorvKevinDumpster>(Director->Dumpster.Get()) : nullptr;
}

void AZorvFrankie::BeginPlay()
{
    AActor::BeginPlay();
    // If the asset does not load, Skin stays without a mesh and GetMouthLocation falls back to a
    // fixed point.
    if (USkeletalMesh* Mesh = Cast<USkeletalMesh>(FAssetRegistry::Get().LoadObjectByPath("/Game/Zorvane/Art/Critters/SKM_Frankie.SKM_Frankie")))
    {
        Skin->SetSkeletalMesh(Mesh);
    }
    // A dedicated server draws nothing, so the rig stays unbound there and the mouth is taken from
    // the fixed point. Elsewhere TickVisual tries the binding again if it fails here.
    if (GetNetMode() != NM_DedicatedServer && Rig.Bind(Skin.Get()))
    {
        Skin->SetRelativeRotation(FRotator(0, Rig.YawOffset, 0));
    }
    if (UStaticMesh* Stick = ZorvComedy::LoadPropMesh("SM_Frankie_Stick"))
    {
        StickMesh->SetStaticMesh(Stick);
        StickSize = MeshSize(Stick, StickBoundsCentre);
        // Lays the stick crosswise: its longest side along local y, its shortest side toward z.
        StickLayFlat = ZorvCritters::AlignLongestAxis(StickSize, FVector(0, 1, 0), FVector(0, 0, 1));
    }
    // Must equal the 0.85 that PlaceMouthProps gives to BoundsAtMouth, or the stick will sit off
    // the mouth.
    StickMesh->SetRelativeScale3D(FVector(0.85, 0.85, 0.85));
    FacingYaw = float(GetActorRotation().Yaw);
    AnimClock = Now();
    // The two handlers are called by hand so that the body matches its starting fields even where
    // no replication notify arrives, as on the authority.
    ApplyShown();
    OnRep_Carried();
    if (HasAuthority())
    {
        Plan.ScheduleFirst(Now(), Random.FRand(), IsLocked());
    }
}

// Behaviour moves the actor before the body is drawn, so a machine that does both shows this
// frame's position. A hidden Frankie is not posed at all.
void AZorvFrankie::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    if (HasAuthority())
    {
        TickBehaviour(DeltaSeconds);
    }
    if (GetNetMode() != NM_DedicatedServer && bShown && DeltaSeconds > 0.f)
    {
        TickVisual(DeltaSeconds);
    }
}

// --- Modes ---

void AZorvFrankie::SetMode(EZorvFrankieMode NewMode, float Duration)
{
    // The script owns the mode and SyncMode mirrors it. Setting Mode directly would be undone by
    // the next SyncMode.
    Script.SetMode(NewMode, Now(), Duration);
    SyncMode();
    // Used by TickHidden, which also pushes it back while it waits. The script keeps an end time
    // of its own, and that is the one the Standoff case reads.
    ModeEnd = Now() + Duration;
}

void AZorvFrankie::SyncMode()
{
    // Without this early return the per-tick call would restart the animation, the walk and the
    // sight timer every frame. The sequence number is compared as well as the mode, so re-entering
    // the same mode still counts as a change.
    if (Script.GetModeSeq() == ModeSeq && Script.GetMode() == Mode)
    {
        return;
    }
    ModeSeq = Script.GetModeSeq();
    Mode = Script.GetMode();
    ModeStart = Now();
    // The notify handler restarts this clock on replicas; here it is restarted for the authority.
    AnimClock = ModeStart;
    ResetWalk();
    // Assume he is watched until somebody has looked. The zero timer makes the next RefreshSeen
    // run the query at once, so an answer from the previous mode is not reused.
    bSeenLast = true;
    SeenTimer = 0.f;
    if (Mode == EMode::Leave)
    {
        // Leaving starts again with the cheapest hiding place, since the attempt count is used as
        // the rank to ask for.
        ExitSpot = FZorvCritterSpot();
        ExitAttempts = 0;
    }
    ForceNetUpdate();
}

void AZorvFrankie::ResetWalk()
{
    Walker.Reset();
    Walker.ClearBlocked();
}

// Limits the sight query to about five a second and returns the last answer in between, so the
// result can be 0.2 s old. Code that is about to make him vanish calls IsSeen directly instead.
bool AZorvFrankie::RefreshSeen(float DeltaSeconds)
{
    SeenTimer -= DeltaSeconds;
    if (SeenTimer <= 0.f)
    {
        SeenTimer = 0.2f;
        bSeenLast = IsSeen();
    }
    return bSeenLast;
}

bool AZorvFrankie::IsSeen() const
{
    return ZorvCritters::IsActorSeenByCrew(this, float(FeetDrop), float(BodyHeight), BodyLength());
}

// A point directly above or below gives no direction, so the old yaw is kept. FacingYaw and the
// actor's rotation must change together, because the walker and the drop maths work from
// FacingYaw.
void AZorvFrankie::TurnToward(const FVector& Point)
{
    const FVector D = Flat(Point - GetActorLocation());
    if (D.Size() > 1e-3)
    {
        FacingYaw = YawOf(D);
    }
    SetActorRotation(FRotator(0, FacingYaw, 0));
}

// OutGoal is filled in for every mode, but it means something only when the result is true: in the
// three modes that walk to a fixed place.
bool AZorvFrankie::FallbackGoal(FVector& OutGoal) const
{
    OutGoal = Mode == EMode::ToDumpster ? StandPoint : WalkTarget;
    return Mode == EMode::Arrive || Mode == EMode::ToDumpster || Mode == EMode::Deliver;
}

// Each case moves him and fills Senses; then the script steps once and its cues run. Away and
// Hidden return before the script is stepped, as does ToDumpster when the stash is empty.
// Authority only.
void AZorvFrankie::TickBehaviour(float Dt)
{
    const double T = Now();
    FZorvFrankieSenses Senses;
    Senses.bCarrying = !Carried.IsEmpty() || bCarryingStick;
    Senses.DropSpotDistance = float(FVector::Dist2D(GetFeet(), DropSpot));
    switch (Mode)
    {
    case EMode::Away:
        if (T >= Plan.NextVisitTime && !StartVisit(ChooseVisit()))
        {
            // The visit could not start, for instance for want of a drop spot, so he asks again in
            // 90 seconds and not on the next tick.
            SetNextDecisionIn(90.f);
        }
        return;
    case EMode::Arrive:
    case EMode::Deliver:
        // Retarget before walking, because it can move WalkTarget and ApproachYaw for this very
        // step.
        RetargetDropSpot(Dt);
        Senses.bArrived = WalkTo(WalkTarget, Mode == EMode::Arrive ? 120.f : 175.f, Dt);
        if (Senses.bArrived)
        {
            // He must end on exactly this yaw: SetDropApproach chose the standing point so that
            // the item in his mouth is over DropSpot when he faces this way.
            FacingYaw = ApproachYaw;
            SetActorRotation(FRotator(0, FacingYaw, 0));
        }
        break;
    case EMode::ToDumpster:
    {
        const AZorvKevinDumpster* Bin = GetDumpster();
        // The stash can be emptied while he is on his way, and then there is nothing to return.
        if (!Bin || Bin->Stash.empty())
        {
            SetMode(EMode::Leave, 0.f);
            return;
        }
        Senses.bArrived = WalkTo(StandPoint, 120.f, Dt);
        break;
    }
    case EMode::Standoff:
        // The standoff is over and he holds the loot. A return visit has not computed a walk
        // target yet, so this is done here from where he stands, after replacing a drop spot that
        // has been built on or littered since the visit began.
        if (T > Script.GetModeEnd() && Senses.bCarrying)
        {
            if (!IsSpotClear(GetWorld(), DropSpot, this))
            {
                FVector Spot;
                if (FindDropSpot(Spot))
                {
                    DropSpot = Spot;
                }
            }
            SetDropApproach(GetFeet());
        }
        break;
    case EMode::Leave: TickLeave(Dt, Senses); break;
    case EMode::Exit:
    {
        // P is left unclamped, since values past 1 tell how long he has been waiting after the
        // dive.
        const float P = float((T - ModeStart) / ZorvCritters::ExitDuration(ExitSpot.Kind));
        float F = 0.f, S = 0.f;
        ZorvCritters::ExitMotion(ExitSpot.Kind, std::min(P, 1.f), float(DiveDepth), F, S);
        // After the dive he sinks further while he waits to be unseen: 40 cm at P = 1.5, and the
        // 160 cm limit at P = 3.
        const float Extra = P <= 1.f ? 0.f : std::min((P - 1.f) * 80.f, 160.f);
        SetActorLocation(DiveStart + ExitSpot.Facing * F - FVector(0, 0, S + Extra) + FVector(0, 0, FeetDrop));
        Senses.bArrived = P >= 1.f;
        // Sight counts from the end of the dive until P = 4. After that he is reported as unseen,
        // whoever is looking.
        Senses.bSeen = Senses.bArrived && P <= 4.f ? RefreshSeen(Dt) : false;
        break;
    }
    case EMode::Emerge:
    {
        const float P = std::clamp(float((T - ModeStart) / ZorvCritters::ExitDuration(EmergeSpot.Kind)), 0.f, 1.f);
        float F = 0.f, S = 0.f;
        // The exit motion played backwards: the phase runs from 1 to 0, starting at the place
        // where EmergeFrom put him.
        ZorvCritters::ExitMotion(EmergeSpot.Kind, 1.f - P, float(DiveDepth), F, S);
        SetActorLocation(EmergeSpot.Location + EmergeSpot.Facing * F - FVector(0, 0, S) + FVector(0, 0, FeetDrop));
        Senses.bArrived = P >= 1.f;
        break;
    }
    case EMode::Hidden: TickHidden(); return;
    default: break;
    }
    // The walking modes ask whether he is watched only when they might need a shortcut.
    if ((Mode == EMode::Arrive || Mode == EMode::ToDumpster || Mode == EMode::Deliver) && !Senses.bArrived)
    {
        Senses.StuckSeconds = Walker.StuckSeconds;
        // Before he is stuck for 3 s or has walked for 10 s he is simply reported as seen, which
        // saves the sight query while no shortcut is needed.
        Senses.bSeen = Walker.StuckSeconds > 3.f || T - ModeStart > 10.0 ? RefreshSeen(Dt) : true;
    }
    const TArray<EZorvFrankieCue> Cues = Script.Step(T, Dt, Senses);
    // Cues run before the final SyncMode, so inside RunCue Mode is still the mode they were issued
    // for, unless a cue changes it itself.
    const uint8 SeqBefore = ModeSeq;
    for (EZorvFrankieCue Cue : Cues)
    {
        RunCue(Cue);
        // A shortcut that was taken has moved him to Hidden, so the cues left over belong to a
        // walk that no longer exists. A refused shortcut leaves ModeSeq alone and the rest still
        // run.
        if (ModeSeq != SeqBefore && Cue == EZorvFrankieCue::Shortcut)
        {
            break;
        }
    }
    // Picks up a mode change the script made by itself during Step.
    SyncMode();
}

void AZorvFrankie::RunCue(EZorvFrankieCue Cue)
{
    AZorvGameState* GS = SiteState(this);
    switch (Cue)
    {
    case EZorvFrankieCue::TailSlap: PlaySound("SFX_TailSlap", 1.f, 3000.f); break;
    case EZorvFrankieCue::Sorry: PlaySound("SFX_Sorry", 0.8f, 1800.f); break;
    case EZorvFrankieCue::Greeting:
        SayToNearby(bReturningLoot    ? FString(ZorvFrankieLines::ReturnGreeting)
                    : bCarryingStick ? FString(ZorvFrankieLines::StickGreeting)
                                     : ZorvFrankieLines::GreetingLine(Script.GetGreetingCount()),
                    3000.f);
        if (GS)
        {
            GS->GrantUnlock(FName("Frankie.Met"));
        }
        break;
    case EZorvFrankieCue::Gnaw: PlaySound("SFX_Gnaw", 0.7f, 1500.f); break;
    case EZorvFrankieCue::DeliverGift: DeliverGift(); break;
    case EZorvFrankieCue::StandoffCheck: StandoffCheck(); break;
    case EZorvFrankieCue::StandoffLine: SayToNearby(ZorvFrankieLines::StandoffLine, 2000.f); break;
    case EZorvFrankieCue::ClunkLid:
        if (AZorvKevinDumpster* Bin = GetDumpster())
        {
            TurnToward(Bin->GetActorLocation());
            Bin->ClunkLid();
        }
        break;
    case EZorvFrankieCue::TakeLoot: TakeLoot(); break;
    case EZorvFrankieCue::Shortcut:
    {
        FVector Goal;
        if (FallbackGoal(Goal))
        {
            // The current mode is passed along so that he resumes the same walk after popping up.
            TakeShortcut(Goal, Mode);
        }
        break;
    }
    case EZorvFrankieCue::BoxedIn: SayBoxedIn(); break;
    case EZorvFrankieCue::GoAway:
        // Leaving needs a fresh look: only when nobody sees him now does he go.
        if (Mode != EMode::Leave || !IsSeen())
        {
            if (Mode == EMode::Leave)
            {
                UE_LOG(LogZorvane, Log, "[Frankie] out of everybody's sight %.1f m from his drop spot: gone %s",
                       FVector::Dist2D(GetFeet(), DropSpot) / 100.0, ZorvCritters::DescribeSightLines(this, float(FeetDrop), float(BodyHeight)).c_str());
            }
            GoAway();
        }
        break;
    }
}

void AZorvFrankie::StandoffCheck()
{
    AZorvKevinDumpster* Bin = GetDumpster();
    AZorvKevin* Kevin = AZorvKevin::Find(this);
    if (Bin && Kevin && AZorvComedyDirector::IsKevinIdleNearDumpster(this))
    {
        // Kevin is placed 95 cm to the right of the point in front of the dumpster. StartVisit put
        // Frankie's StandPoint 95 cm to the left, so the two stand about 190 cm apart.
        const FVector KevinPoint = ZorvComedy::GroundPoint(this, ZorvCritters::PointInFrontOf(Bin) + Bin->GetActorRightVector() * 95.0, 200.f, 400.f, Kevin);
        Bin->ClunkLid();
        Kevin->StartSighting(this, KevinPoint, 4.6f);
        StandoffKevin = Kevin;
        ++Standoffs;
        TurnToward(KevinPoint);
        SayToNearby(StandoffWords, 2500.f);
        if (AZorvGameState* GS = SiteState(this))
        {
            GS->PostEvent("FRANKIE and KEVIN: a standoff at the dumpster.");
        }
        UE_LOG(LogZorvane, Log, "[Frankie] standoff with Kevin at the dumpster");
        return;
    }
    // No standoff without an idle Kevin nearby: he just faces the dumpster.
    if (Bin)
    {
        TurnToward(Bin->GetActorLocation());
    }
}

void AZorvFrankie::TakeLoot()
{
    AZorvKevinDumpster* Bin = GetDumpster();
    if (!Bin || Bin->Stash.empty())
    {
        return;
    }
    // Copy the item before the erase, which destroys the stash's own entry. From here until
    // delivery the item exists only in Carried, and GoAway and WriteSaved both look after it by
    // putting it back at the front.
    Carried = Bin->Stash.front();
    Bin->Stash.erase(Bin->Stash.begin());
    Bin->ForceNetUpdate();
    // Makes DeliverGift leave a note with the item, and makes GoAway give the item back if it was
    // not delivered.
    bReturningLoot = true;
    OnRep_Carried();
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Frankie] took the %s out of Kevin's dumpster", Carried.DisplayName().ToString().c_str());
}

// --- Visits ---

EZorvFrankieVisit AZorvFrankie::ChooseVisit()
{
    const AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    FZorvFrankieVisitInputs In;
    In.bHasDirector = Director != nullptr;
    if (const AZorvKevinDumpster* Bin = GetDumpster())
    {
        In.StashCount = int32(Bin->Stash.size());
    }
    In.ThingsLyingAbout = CountThingsLyingAbout();
    return Plan.ChooseVisit(In, Random.FRand());
}

// Counts his props in the world plus the last gift if that was a real item. A stick gift is itself
// a prop, already counted by the loop, so the cast keeps it from counting twice.
int32 AZorvFrankie::CountThingsLyingAbout() const
{
    int32 Count = 0;
    if (UWorld* World = GetWorld())
    {
        for (AZorvFrankieProp* Prop : TActorRange<AZorvFrankieProp>(World))
        {
            Count += Prop->IsActorBeingDestroyed() ? 0 : 1;
        }
    }
    const AActor* Gift = LastGift.Get();
    if (Gift && dynamic_cast<const AZorvItemActor*>(Gift) && !Gift->IsActorBeingDestroyed())
    {
        ++Count;
    }
    return Count;
}

void AZorvFrankie::SetNextDecisionIn(float Seconds)
{
    Plan.DecideAgainIn(Now(), Seconds);
}

// Picks the controlled worker nearest the claim centre, measured horizontally, among those with
// ground under them and no roof over it. Null when nobody qualifies; the visit then aims for the
// claim.
AZorvCharacter* AZorvFrankie::FindTargetPlayer() const
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return nullptr;
    }
    const FVector Claim = ClaimCentreOf(World);
    AZorvCharacter* Best = nullptr;
    double BestD = 1e18;
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(World))
    {
        FVector Ground;
        if (!Worker->GetController() || !ZorvCritters::FindGround(World, Worker->GetActorLocation(), Ground, this, 50.f, 250.f) ||
            ZorvCritters::HasRoofOver(World, Ground))
        {
            continue;
        }
        const double D = FVector::Dist2D(Ground, Claim);
        if (D < BestD)
        {
            BestD = D;
            Best = Worker;
        }
    }
    return Best;
}

FString AZorvFrankie::TargetName() const
{
    const AZorvCharacter* Worker = TargetWorker.Get();
    return Worker ? ZorvCrew::GetDisplayName(Worker) : FString("the claim");
}

bool AZorvFrankie::StartVisit(EZorvFrankieVisit Kind)
{
    UWorld* World = GetWorld();
    AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    // StartVisit changes nothing when a condition fails here. It must begin from Away, so a
    // running visit cannot be replaced.
    if (!HasAuthority() || Mode != EMode::Away || Kind == EVisit::None || !World || !Director || !SiteState(this))
    {
        return false;
    }
    TargetWorker = FindTargetPlayer();
    // A return visit needs the drop spot as well, because the loot is laid there after the stop at
    // the dumpster.
    if (!FindDropSpot(DropSpot))
    {
        UE_LOG(LogZorvane, Log, "[Frankie] nowhere tidy by a player or the claim: not visiting");
        return false;
    }
    const FVector Claim = ClaimCentreOf(World);
    FString What;
    FVector Target = DropSpot;
    if (Kind == EVisit::Return)
    {
        AZorvKevinDumpster* Bin = GetDumpster();
        // Checked before any cargo is touched, so an empty dumpster simply cancels the visit.
        if (!Bin || Bin->Stash.empty())
        {
            return false;
        }
        StandPoint = ZorvComedy::GroundPoint(this, ZorvCritters::PointInFrontOf(Bin) - Bin->GetActorRightVector() * 95.0, 200.f, 400.f, this);
        Target = StandPoint;
        bool bUnseen = false;
        // The direction runs from the camp centre through the stand point, so he first tries to
        // enter from the side away from the camp. Using StandPoint.Z on both sides keeps it level.
        EntryPoint = FindEntryPoint(StandPoint, StandPoint - FVector(AZorvComedyDirector::CampCentreX, AZorvComedyDirector::CampCentreY, StandPoint.Z), bUnseen);
        // A hiding place is looked for only when no entry point is out of sight. If there is none
        // either, he appears at EntryPoint even though he may be seen.
        const FZorvCritterSpot Spot = bUnseen ? FZorvCritterSpot() : ZorvCritters::FindCrackSpot(World, StandPoint, this, 0);
        // He arrives with an empty mouth; TakeLoot fills it at the dumpster.
        Carried = FZorvItemInstance();
        bCarryingStick = false;
        bReturningLoot = false;
        OnRep_Carried();
        if (Spot.bValid)
        {
            EmergeFrom(Spot, EMode::ToDumpster);
        }
        else
        {
            AppearAt(EntryPoint, YawOf(StandPoint - EntryPoint), EMode::ToDumpster, 0.f);
        }
        What = "returning something of Kevin's";
    }
    else
    {
        UZorvToolDef* Tool = Kind == EVisit::Timber ? ChooseGiftTool() : nullptr;
        if (!Tool)
        {
            // Without a suitable tool the visit becomes a stick visit, and Plan is told the kind
            // that really takes place.
            Kind = EVisit::Stick;
        }
        Carried = Tool ? FZorvItemInstance::MakeTool(Tool) : FZorvItemInstance();
        bCarryingStick = Tool == nullptr;
        bReturningLoot = false;
        // The cargo must be settled before SetDropApproach, which fits the carried mesh to find
        // out where he has to stand.
        OnRep_Carried();
        What = Tool ? Carried.DisplayName().ToString() : FString("one stick");
        bool bUnseen = false;
        EntryPoint = FindEntryPoint(DropSpot, DropSpot - Claim, bUnseen);
        const FZorvCritterSpot Spot = bUnseen ? FZorvCritterSpot() : ZorvCritters::FindCrackSpot(World, DropSpot, this, 0);
        // The approach is measured from the place where he will really appear, since that sets the
        // yaw he ends on.
        SetDropApproach(Spot.bValid ? Spot.Location : EntryPoint);
        if (Spot.bValid)
        {
            EmergeFrom(Spot, EMode::Arrive);
        }
        else
        {
            AppearAt(EntryPoint, YawOf(DropSpot - EntryPoint), EMode::Arrive, 0.f);
        }
    }
    // Reached only after he has appeared, so an attempt that failed is not recorded as a visit.
    Plan.BeginVisit(Now(), Kind);
    Visit = Kind;
    // Keeps the kind after the visit ends, when GoAway resets Visit.
    LastVisit = Kind;
    Director->FrankieVisits += 1;
    Director->ForceNetUpdate();
    ForceNetUpdate();
    UE_LOG(LogZorvane, Log, "[Frankie] visiting (%s), from %s to %s", What.c_str(), EntryPoint.ToString().c_str(), Target.ToString().c_str());
    return true;
}

void AZorvFrankie::GoAway()
{
    // Loot he never delivered goes back to the front of the stash, where TakeLoot found it. This
    // has to come before Carried is cleared, or the item would be lost.
    if (bReturningLoot && !Carried.IsEmpty())
    {
        if (AZorvKevinDumpster* Bin = GetDumpster())
        {
            Bin->Stash.insert(Bin->Stash.begin(), Carried);
            Bin->ForceNetUpdate();
        }
    }
    Carried = FZorvItemInstance();
    bCarryingStick = false;
    bReturningLoot = false;
    OnRep_Carried();
    VanishPoint = GetFeet();
    bShown = false;
    ApplyShown();
    Visit = EVisit::None;
    ExitSpot = FZorvCritterSpot();
    ExitAttempts = 0;
    // Mode must be Away before the next visit, since StartVisit refuses any other mode.
    SetMode(EMode::Away, 0.f);
    Plan.EndVisit(Now(), Random.FRand(), IsLocked());
    ForceNetUpdate();
}

// Reaches workers with a controller within Radius, inclusive and measured in three dimensions, so
// someone far above him in the dig does not hear him.
void AZorvFrankie::SayToNearby(const FString& Text, float Radius) const
{
    const UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(const_cast<UWorld*>(World)))
    {
        if (Worker->GetController() && FVector::Dist(Worker->GetActorLocation(), GetActorLocation()) <= Radius)
        {
            Worker->ClientMessage(FText::FromString(Text));
        }
    }
}

void AZorvFrankie::PlaySound(const FString& Name, float Volume, float Radius) const
{
    if (AZorvComedyDirector* Director = AZorvComedyDirector::Get(this))
    {
        Director->PlaySfx(Name, GetActorLocation() + FVector(0, 0, 10), Volume, Radius);
    }
}

// Shares its cooldown with Interact, so a thank-you also silences the next apology and the other
// way round. A null Worker gets no message, but the script is still interrupted.
void AZorvFrankie::ApologiseForBlocking(AZorvCharacter* Worker)
{
    const double T = Now();
    if (!HasAuthority() || !bShown || T - LastThanksAt < ThanksCooldown)
    {
        return;
    }
    LastThanksAt = T;
    if (Worker)
    {
        Worker->ClientMessage(FText::FromString(ZorvFrankieLines::Apology));
    }
    if (Script.Interrupt(T))
    {
        if (Worker)
        {
            TurnToward(Worker->GetActorLocation());
        }
        // The interruption changed the script outside TickBehaviour, so the replicated mode is
        // brought up to date here.
        SyncMode();
    }
}

FText AZorvFrankie::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    return FText::FromString(ZorvFrankieLines::Prompt);
}

void AZorvFrankie::Interact(IZorvWorker* Worker)
{
    AZorvCharacter* Character = dynamic_cast<AZorvCharacter*>(Worker);
    const double T = Now();
    // The cooldown is tested before anything is said, so pressing the key repeatedly gives one
    // line. Workers that are not characters are ignored.
    if (!HasAuthority() || !Character || !bShown || T - LastThanksAt < ThanksCooldown)
    {
        return;
    }
    LastThanksAt = T;
    Character->ClientMessage(FText::FromString(ZorvFrankieLines::ThankYouLine(Script.GetGreetingCount())));
    // The reply is sent in any case; he turns, and the thanks are counted, only when the script
    // accepts an interruption.
    if (Script.Interrupt(T))
    {
        Script.CountThanks();
        TurnToward(Character->GetActorLocation());
        SyncMode();
    }
}

// --- Gifts ---

int32 AZorvFrankie::GiftTier() const
{
    const AZorvGameState* GS = SiteState(this);
    if (!GS)
    {
        return 0;
    }
    // Each unlock whose name starts with this prefix, in any case, counts as one flag: two such
    // unlocks give Flags = 2.
    int32 Flags = 0;
    for (const FName& Key : GS->Unlocks)
    {
        Flags += Str::StartsWith(Str::ToLower(Key.ToString()), "camp.frankiegifts") ? 1 : 0;
    }
    return ZorvFrankieGifts::GiftTier(GS->CompanyLevel, Flags);
}

UZorvToolDef* AZorvFrankie::ChooseGiftTool() const
{
    const UZorvContentRegistry* Registry = UZorvContentRegistry::Get(this);
    const AZorvGameState* GS = SiteState(this);
    if (!Registry || !GS)
    {
        return nullptr;
    }
    // A tool from the last gift that still lies about is left out of the choice, so he does not
    // bring a second one of the same kind.
    const AZorvItemActor* Lying = Cast<AZorvItemActor>(LastGift.Get());
    const UZorvToolDef* LyingTool = Lying && !Lying->IsActorBeingDestroyed() ? Lying->Item.Tool.Get() : nullptr;
    TArray<UZorvToolDef*> Candidates;
    for (const FString& Id : ZorvFrankieGifts::GiftToolIds(GiftTier()))
    {
        UZorvToolDef* Tool = Registry->FindTool(FName(Id));
        // Offers just catalogue tools that are base versions and already unlocked, so a gift
        // cannot run ahead of the crew's progress.
        if (Tool && Tool->bInCatalog && Tool->UpgradeId.IsNone() && GS->IsToolUnlocked(Tool) && Tool != LyingTool)
        {
            Candidates.push_back(Tool);
        }
    }
    if (Candidates.empty())
    {
        return nullptr;
    }
    // The list is not empty here, so the upper bound is a real index and never -1.
    return Candidates[size_t(Random.RandRange(0, int32(Candidates.size()) - 1))];
}

namespace
{
// Accepts a drop trace's hit: facing up, near the expected height, on the terrain or on nothing.
bool IsDropHit(const UWorld* World, const FHitResult& Hit, double Height, const AActor* Frankie)
{
    // A normal z of 0.82 allows slopes up to about 35 degrees, stricter than the walking limit, so
    // a gift does not land on a steep bank. The 160 cm height limit turns down roofs and pit
    // floors that the long trace reaches.
    if (!Hit.bBlockingHit || Hit.ImpactNormal.Z < 0.82 || std::fabs(Hit.ImpactPoint.Z - Height) > 160.0)
    {
        return false;
    }
    // The ground itself: the terrain, world geometry of no actor, or an actor that says it is ground.
    const AActor* On = Hit.GetActor();
    const bool bGround = !On || dynamic_cast<const AZorvTerrainActor*>(On) || std::find(On->Tags.begin(), On->Tags.end(), FName("ZorvGround")) != On->Tags.end();
    // Tested last because it goes through many actors and runs an overlap, which is wasted on a
    // hit that is not ground.
    return bGround && AZorvFrankie::IsSpotClear(World, Hit.ImpactPoint, Frankie);
}
} // namespace

// Takes the first candidate that passes, so the order of the candidates is the order of
// preference. OutSpot is written only on success, and callers rely on that to keep the old spot
// after a failure.
bool AZorvFrankie::FindDropSpotNear(const AZorvCharacter* Worker, FVector& OutSpot) const
{
    const UWorld* World = GetWorld();
    FVector Ground;
    if (!World || !Worker || !ZorvCritters::FindGround(World, Worker->GetActorLocation(), Ground, this, 50.f, 250.f))
    {
        return false;
    }
    FCollisionQueryParams Params{FName("ZorvFrankieDropNear")};
    ZorvCritters::IgnoreActor(this, Params);
    // A worker standing on a candidate would otherwise catch the trace in place of the ground.
    ZorvCritters::IgnoreCrew(World, Params);
    for (const FVector& C : ZorvFrankieGifts::DropCandidatesNear(Ground, float(Worker->GetActorRotation().Yaw)))
    {
        FHitResult Hit;
        // The trace is wider than the accepted height range on purpose: a ceiling 200 cm above the
        // worker's ground is hit first and then rejected, so nothing is dropped on top of it or
        // under it.
        if (World->LineTraceSingleByObjectType(Hit, FVector(C.X, C.Y, Ground.Z + 300), FVector(C.X, C.Y, Ground.Z - 400),
                                               FCollisionObjectQueryParams::AllStaticObjects(), Params) &&
            IsDropHit(World, Hit, Ground.Z, this))
        {
            OutSpot = Hit.ImpactPoint;
            return true;
        }
    }
    return false;
}

// Tries near the target worker first and around the claim second. When neither has room it returns
// false, and StartVisit then calls the visit off.
bool AZorvFrankie::FindDropSpot(FVector& OutSpot) const
{
    const UWorld* World = GetWorld();
    if (!World || !SiteState(this))
    {
        return false;
    }
    const AZorvCharacter* Worker = TargetWorker.Get() ? TargetWorker.Get() : FindTargetPlayer();
    if (Worker && FindDropSpotNear(Worker, OutSpot))
    {
        return true;
    }
    const FVector Claim = ClaimCentreOf(World);
    const FVector Base = Claim + FVector(-640, 260, 0);
    const AZorvTerrainActor* Terrain = AZorvTerrainActor::FindTerrainActor(World);
    // The depth of a point at z = 0 below the surface is taken as the ground's height: 1.2 m gives
    // 120 cm. This one sample serves all the candidates, so those lying more than 160 cm off it
    // are refused.
    const double H = Terrain ? Terrain->GetDepthBelowSurfaceM(FVector(Base.X, Base.Y, 0)) * 100.0 : 0.0;
    FCollisionQueryParams Params{FName("ZorvFrankieDrop")};
    ZorvCritters::IgnoreActor(this, Params);
    for (const FVector& C : ZorvFrankieGifts::DropCandidatesByClaim(Claim))
    {
        FHitResult Hit;
        if (World->LineTraceSingleByObjectType(Hit, FVector(C.X, C.Y, H + 300), FVector(C.X, C.Y, H - 400), FCollisionObjectQueryParams::AllStaticObjects(),
                                               Params) &&
            IsDropHit(World, Hit, H, this))
        {
            OutSpot = Hit.ImpactPoint;
            return true;
        }
    }
    return false;
}

// Two tests: the spacing rules against hoppers, machines, loose items, his props and the claim
// centre, then a physical check for his body. Without a game state no spot is clear.
bool AZorvFrankie::IsSpotClear(const UWorld* World, const FVector& Point, const AActor* Frankie)
{
    if (!World || !Cast<AZorvGameState>(World->GetGameState()))
    {
        return false;
    }
    UWorld* W = const_cast<UWorld*>(World);
    ZorvFrankieGifts::FNeighbours Near;
    Near.ClaimCentre = ClaimCentreOf(World);
    for (AZorvSellHopper* Hopper : TActorRange<AZorvSellHopper>(W))
    {
        Near.Hoppers.push_back(Hopper->GetActorLocation());
    }
    for (AZorvPlaceable* Placed : TActorRange<AZorvPlaceable>(W))
    {
        ZorvFrankieGifts::FPlaced P;
        P.Location = Placed->GetActorLocation();
        // A machine far above or below the spot is on another floor of the dig.
        if (std::fabs(P.Location.Z - Point.Z) < 400.0)
        {
            Near.Placeables.push_back(P);
        }
    }
    for (AZorvItemActor* Item : TActorRange<AZorvItemActor>(W))
    {
        const UPrimitiveComponent* Body = Cast<UPrimitiveComponent>(Item->GetRootComponent());
        FBox Box = Body ? Body->GetBodyBounds() : FBox();
        // An item without valid physics bounds still takes up room: it counts as a 20 cm cube
        // around its location.
        if (!Box.IsValid)
        {
            Box = FBox(Item->GetActorLocation() - FVector(10, 10, 10), Item->GetActorLocation() + FVector(10, 10, 10));
        }
        // Items more than 300 cm above or below belong to another level and must not block this
        // spot.
        if (std::fabs(Box.GetCenter().Z - Point.Z) <= 300.0)
        {
            Near.LooseItems.push_back(Box);
        }
    }
    for (AZorvFrankieProp* Prop : TActorRange<AZorvFrankieProp>(W))
    {
        if (!Prop->IsActorBeingDestroyed())
        {
            Near.Props.push_back(Prop->GetActorLocation());
        }
    }
    if (!ZorvFrankieGifts::IsClearOf(Point, Near))
    {
        return false;
    }
    // Room for his body: nothing but the ground, loose things and the critters.
    FCollisionQueryParams Params{FName("ZorvFrankieClear")};
    ZorvCritters::IgnoreActor(Frankie, Params);
    TArray<FOverlapResult> Overlaps;
    // The sphere reaches from 25 to 135 cm above the point, so uneven ground and low clutter do
    // not touch it.
    World->OverlapMultiByObjectType(Overlaps, Point + FVector(0, 0, 80), FQuat::Identity, FCollisionObjectQueryParams::AllStaticObjects(),
                                    FCollisionShape::MakeSphere(55.0), Params);
    for (const FOverlapResult& O : Overlaps)
    {
        const AActor* A = O.GetActor();
        // Overlaps without an actor, such as plain world geometry, are let through as well.
        if (A && !dynamic_cast<const AZorvTerrainActor*>(A) && !dynamic_cast<const AZorvItemActor*>(A) && !dynamic_cast<const AZorvFrankie*>(A) &&
            !dynamic_cast<const AZorvKevin*>(A))
        {
            return false;
        }
    }
    return true;
}

// Works out where he must stand so that the carried thing, and not his feet, ends up on DropSpot.
// Call it again whenever DropSpot or the cargo changes.
void AZorvFrankie::SetDropApproach(const FVector& From)
{
    const FVector Dir = FlatDirection(DropSpot - From, FVector(1, 0, 0));
    const float Yaw = YawOf(Dir);
    FVector Offset, Axis;
    float Scale = 1.f;
    bool bDragged = false;
    // Must use the same mesh and drag setting as DeliverGift, or the gift will land beside the
    // spot that was checked.
    ZorvCritters::FitCarriedItem(Carried.IsEmpty() ? ZorvComedy::LoadPropMesh("SM_Frankie_Stick") : ZorvCritters::GetItemMesh(Carried), false, Offset, Axis,
                                 Scale, bDragged);
    // Walking along +x to a spot at x = 1000 with an offset of 50 cm ahead, he stops at x = 950.
    // An offset behind him takes him past the spot instead.
    const FVector Stand = DropSpot - Turned(Offset, Yaw);
    FVector Ground;
    WalkTarget = TraceGround(Stand, 100.f, 200.f, Ground) ? Ground : Stand;
    ApproachYaw = Yaw;
}

// Looks at most every two seconds. The old spot stays when the worker is gone, has no ground
// below, stands under a roof, or has no tidy spot nearby.
void AZorvFrankie::RetargetDropSpot(float Dt)
{
    RetargetTimer -= Dt;
    if (RetargetTimer > 0.f)
    {
        return;
    }
    RetargetTimer = 2.f;
    const AZorvCharacter* Worker = TargetWorker.Get();
    FVector Ground, Spot;
    if (!Worker || !ZorvCritters::FindGround(GetWorld(), Worker->GetActorLocation(), Ground, this, 50.f, 250.f) ||
        ZorvCritters::HasRoofOver(GetWorld(), Ground))
    {
        return;
    }
    // He follows a worker who walked off, not one who shuffled about.
    if (FVector::Dist2D(DropSpot, Ground) >= 1000.0 && FindDropSpotNear(Worker, Spot))
    {
        DropSpot = Spot;
        SetDropApproach(GetFeet());
    }
}

// Puts down the cargo, announces it and then empties his mouth. The early returns come before any
// cargo is cleared, so he keeps the thing and GoAway can still give loot back.
void AZorvFrankie::DeliverGift()
{
    AZorvComedyDirector* Director = AZorvComedyDirector::Get(this);
    AZorvGameState* GS = SiteState(this);
    UWorld* World = GetWorld();
    if (!Director || !GS || !World || (Carried.IsEmpty() && !bCarryingStick))
    {
        return;
    }
    UStaticMesh* Mesh = Carried.IsEmpty() ? ZorvComedy::LoadPropMesh("SM_Frankie_Stick") : ZorvCritters::GetItemMesh(Carried);
    FVector Offset, Axis;
    float Scale = 1.f;
    bool bDragged = false;
    ZorvCritters::FitCarriedItem(Mesh, false, Offset, Axis, Scale, bDragged);
    // First choice is the ground right under the thing in his mouth, which may be off DropSpot if
    // he stopped short. Then come DropSpot itself and a new search.
    FVector A = ZorvComedy::GroundPoint(this, GetFeet() + Turned(Offset, FacingYaw), 80.f, 200.f, this);
    if (!IsSpotClear(World, A, this))
    {
        A = DropSpot;
        FVector Spot;
        if (!IsSpotClear(World, A, this))
        {
            if (!FindDropSpot(Spot))
            {
                SayToNearby(ZorvFrankieLines::TooBusy, 3000.f);
                return;
            }
            A = Spot;
        }
    }
    const FVector Right = Turned(FVector(0, 1, 0), FacingYaw);
    if (!Carried.IsEmpty())
    {
        const FString Thing = ZorvComedy::WithArticle(Carried.DisplayName().ToString());
        const FString Name = Carried.DisplayName().ToString();
        // Spawned 25 cm above the ground so that it does not start inside it.
        if (AZorvItemActor* Item = AZorvItemActor::SpawnItem(World, Carried, A + FVector(0, 0, 25), FVector::ZeroVector))
        {
            FVector Centre;
            const FVector Size = MeshSize(Mesh, Centre);
            // The item keeps the direction it had in his mouth, so it does not visibly turn when
            // he lets go. Without an axis it lies across his path.
            const FVector Hold = Axis.Size() > 1e-4 ? Turned(Axis, FacingYaw) : Right;
            Item->SetActorRotation(ZorvCritters::AlignLongestAxis(Size, Hold, FVector(0, 0, 1)).Rotator());
            LastGift = Item;
        }
        if (bReturningLoot)
        {
            FVector Note = A + Right * 55.0;
            // The note goes to his right unless something is there. Its height is found again
            // afterwards, because the ground 55 cm away can differ.
            if (!IsSpotClear(World, Note, this))
            {
                Note = A - Right * 55.0;
            }
            Note = ZorvComedy::GroundPoint(this, Note, 60.f, 120.f, this);
            const FVector Claim = ClaimCentreOf(World);
            LastNote = AZorvFrankieProp::Spawn(World, AZorvFrankieProp::NoteKind, Note, YawOf(Claim - Note), ZorvFrankieLines::NoteText);
            Director->FrankieReturns += 1;
            GS->GrantUnlock(FName("Frankie.Returned"));
            Director->SayOnRadio(ZorvFrankieLines::ReturnRadioLine(Thing), true);
            GS->PostEvent(Str::Printf("FRANKIE brought back %s Kevin took. With a note.", Thing.c_str()));
            UE_LOG(LogZorvane, Log, "[Frankie] returned the %s with a note", Name.c_str());
        }
        else
        {
            // Incremented before the read, so the first gift gives M = 1 and that is the value
            // tested below.
            const int32 M = ++Director->FrankieGifts;
            GS->GrantUnlock(FName("Frankie.Gift"));
            Director->SayOnRadio(ZorvFrankieLines::GiftRadioLine(M, Thing, TargetName()), M == 1);
            GS->PostEvent(Str::Printf("FRANKIE left %s by %s. He is not on payroll.", Thing.c_str(), TargetName().c_str()));
            UE_LOG(LogZorvane, Log, "[Frankie] left the %s by %s", Name.c_str(), TargetName().c_str());
        }
    }
    else
    {
        // The quarter turn lays the stick across his path, the way he carries it.
        LastGift = AZorvFrankieProp::Spawn(World, AZorvFrankieProp::StickKind, A, FacingYaw + 90.f, FString());
        // Read before the increment, unlike the gift count: the first stick gives H = 0.
        const int32 H = Director->FrankieSticks++;
        Director->SayOnRadio(ZorvFrankieLines::StickRadioLine(H), H == 0);
        GS->PostEvent(Str::Printf("FRANKIE left one (1) stick by %s.", TargetName().c_str()));
        UE_LOG(LogZorvane, Log, "[Frankie] left one stick by %s", TargetName().c_str());
    }
    Carried = FZorvItemInstance();
    bCarryingStick = false;
    bReturningLoot = false;
    OnRep_Carried();
    Director->PlaySfx("SFX_WoodDrop", A + FVector(0, 0, 20), 0.9f, 2500.f);
    Director->ForceNetUpdate();
    ForceNetUpdate();
}

// --- Walking, entries and exits ---

bool AZorvFrankie::TraceGround(const FVector& Point, float Up, float Down, FVector& OutGround) const
{
    return Walker.TraceGround(*this, Point, Up, Down, OutGround);
}

bool AZorvFrankie::StepToward(const FVector& Goal, float Speed, float Dt) { return Walker.StepToward(*this, FacingYaw, Goal, Speed, Dt); }

bool AZorvFrankie::WalkTo(const FVector& Goal, float Speed, float Dt) { return Walker.WalkTo(*this, FacingYaw, Goal, Speed, Dt); }

// Tries ten angles at each of six distances, straight along Direction first, and returns the first
// reachable point nobody sees. Otherwise it returns the first reachable point, seen or not, and
// with none of those a point 150 cm from the target that has not been tested. bOutUnseen tells the
// caller which it got.
FVector AZorvFrankie::FindEntryPoint(const FVector& Target, const FVector& Direction, bool& bOutUnseen) const
{
    const UWorld* World = GetWorld();
    const FVector Base = FlatDirection(Direction, FVector(-1, 0, 0));
    FVector Fallback = Target + Base * 150.0;
    bool bHaveSeen = false;
    bOutUnseen = false;
    if (!World)
    {
        return Fallback;
    }
    const FCollisionQueryParams Params = FrankieParams("ZorvFrankieEntry", this);
    for (double Distance : {1100.0, 850.0, 620.0, 420.0, 1500.0, 1900.0})
    {
        for (float Angle : {0.f, 30.f, -30.f, 60.f, -60.f, 90.f, -90.f, 135.f, -135.f, 180.f})
        {
            const FVector C = Target + Turned(Base, Angle) * Distance;
            FVector Ground;
            // An entry more than 250 cm higher or lower than the target is likely another level
            // that he could not walk from.
            if (!TraceGround(C, 400.f, 600.f, Ground) || std::fabs(Ground.Z - Target.Z) > 250.0)
            {
                continue;
            }
            FHitResult Hit;
            // The line at 45 cm height must be free from the entry to the target, so he does not
            // start behind a wall.
            if (World->LineTraceSingleByObjectType(Hit, Ground + FVector(0, 0, 45), Target + FVector(0, 0, 45), FCollisionObjectQueryParams::AllStaticObjects(),
                                                   Params) &&
                Hit.bBlockingHit)
            {
                continue;
            }
            // The body is tested with the yaw he will have when he appears, because its length
            // makes the result depend on it.
            if (!ZorvCritters::IsSeenByCrew(World, Ground, float(BodyHeight), BodyLength(), YawOf(Target - Ground), this))
            {
                bOutUnseen = true;
                return Ground;
            }
            if (!bHaveSeen)
            {
                bHaveSeen = true;
                Fallback = Ground;
            }
        }
    }
    return Fallback;
}

void AZorvFrankie::AppearAt(const FVector& Feet, float Yaw, EZorvFrankieMode InMode, float Duration)
{
    FacingYaw = Yaw;
    SetActorLocationAndRotation(Feet + FVector(0, 0, FeetDrop), FRotator(0, Yaw, 0));
    bShown = true;
    ApplyShown();
    // Forget the last drawn position, or the jump from it would be measured as a burst of speed
    // and play a running gait.
    bHasLastVisual = false;
    SetMode(InMode, Duration);
}

void AZorvFrankie::EmergeFrom(const FZorvCritterSpot& Spot, EZorvFrankieMode FollowUp)
{
    EmergeSpot = Spot;
    // Tells the script which mode follows once he is out; Emerge itself does not know whether he
    // is bound for a drop spot or the dumpster.
    Script.SetAfterEmerge(FollowUp);
    float F = 0.f, S = 0.f;
    // Phase 1 is the hidden end of the motion, so he starts inside the cover.
    ZorvCritters::ExitMotion(Spot.Kind, 1.f, float(DiveDepth), F, S);
    const FVector Start = Spot.Location + Spot.Facing * F - FVector(0, 0, S);
    // Facing points into the hiding place, so the yaw is reversed to bring him out head first.
    AppearAt(Start, YawOf(-Spot.Facing), EMode::Emerge, ZorvCritters::ExitDuration(Spot.Kind));
    ++Emerges;
    UE_LOG(LogZorvane, Log, "[Frankie] comes out of the %s at %s", SpotWords(Spot.Kind), Spot.Location.ToString().c_str());
}

bool AZorvFrankie::TakeShortcut(const FVector& Goal, EZorvFrankieMode Resume)
{
    // Looks afresh, because the sense that led to the cue may be slightly old and he must not
    // vanish in front of a player.
    if (IsSeen())
    {
        return false;
    }
    HideNear(Goal, Resume);
    return true;
}

void AZorvFrankie::HideNear(const FVector& Goal, EZorvFrankieMode Resume)
{
    const FVector Dir = FlatDirection(GetActorLocation() - Goal, FVector(-1, 0, 0));
    PopUpPoint = Goal;
    // He should pop up a little short of the goal, on the side he was coming from, and walk the
    // rest. The first distance with ground wins; with none, the goal itself is used.
    for (double D : {160.0, 90.0, 40.0})
    {
        FVector Ground;
        if (TraceGround(Goal + Dir * D, 150.f, 300.f, Ground))
        {
            PopUpPoint = Ground;
            break;
        }
    }
    ++Shortcuts;
    // TickHidden needs this to pick both the target he faces and the mode he continues in, since
    // Mode itself becomes Hidden.
    ShortcutResume = Resume;
    VanishPoint = GetFeet();
    bShown = false;
    ApplyShown();
    SetMode(EMode::Hidden, 1.6f);
    UE_LOG(LogZorvane, Log, "[Frankie] took a shortcut (it's a canal)");
}

void AZorvFrankie::TickHidden()
{
    const double T = Now();
    if (T < ModeEnd)
    {
        return;
    }
    const FVector Target = ShortcutResume == EMode::ToDumpster ? StandPoint : WalkTarget;
    const float Yaw = YawOf(Target - PopUpPoint);
    // He reappears only where nobody would see it, tested with the same yaw he will have.
    if (!ZorvCritters::IsSeenByCrew(GetWorld(), PopUpPoint, float(BodyHeight), BodyLength(), Yaw, this))
    {
        AppearAt(PopUpPoint, Yaw, ShortcutResume, 0.f);
        return;
    }
    // ModeStart does not move when the wait is extended, so the 12 s count from the moment he
    // vanished. After that he may come out of a hiding place near the point, even if that is
    // watched.
    if (T - ModeStart > 12.0)
    {
        const FZorvCritterSpot Spot = ZorvCritters::FindCrackSpot(GetWorld(), PopUpPoint, this, 0);
        if (Spot.bValid)
        {
            EmergeFrom(Spot, ShortcutResume);
            return;
        }
    }
    // Look again in half a second and not every frame.
    ModeEnd = T + 0.5;
}

void AZorvFrankie::TickLeave(float Dt, FZorvFrankieSenses& Senses)
{
    // Out of sight long enough he is simply gone (the script counts); meanwhile he walks on.
    Senses.bSeen = RefreshSeen(Dt);
    if (!ExitSpot.bValid)
    {
        // The attempt count is the rank asked for: after one blocked exit he tries the second
        // cheapest spot.
        ExitSpot = ZorvCritters::FindCrackSpot(GetWorld(), GetFeet(), this, ExitAttempts);
        if (!ExitSpot.bValid)
        {
            // No exit spot at all: he complains, and the search is repeated on the next tick.
            SayBoxedIn();
            return;
        }
        UE_LOG(LogZorvane, Log, "[Frankie] leaving for the %s at %s", SpotWords(ExitSpot.Kind), ExitSpot.Location.ToString().c_str());
    }
    // He ambles for the first three seconds and then speeds up.
    if (WalkTo(ExitSpot.Location, Now() - ModeStart < 3.0 ? 120.f : 175.f, Dt))
    {
        // The Exit case measures its motion from here, so it must be stored before the script
        // moves on.
        DiveStart = GetFeet();
        FacingYaw = YawOf(ExitSpot.Facing);
        SetActorRotation(FRotator(0, FacingYaw, 0));
        ++Exits;
        UE_LOG(LogZorvane, Log, "[Frankie] %s", ExitSpot.Kind == EZorvCritterSpotKind::River ? "dives into the river" : "slips into the undergrowth");
        Senses.bArrived = true;
        return;
    }
    // Stuck for more than 6 s: drop this exit and take the next rank. The walk is reset so that
    // the stuck time does not count against the new route.
    if (Walker.StuckSeconds > 6.f)
    {
        SayBoxedIn();
        ++ExitAttempts;
        ExitSpot = FZorvCritterSpot();
        ResetWalk();
    }
}

void AZorvFrankie::SayBoxedIn()
{
    const double T = Now();
    // TickLeave can call this on each tick, so the wait of 9 to 14 seconds keeps him from
    // chattering.
    if (T < NextBoxedInAt)
    {
        return;
    }
    static const char* const Lines[3] = {"Frankie (not an employee): \"Oh, sorry, could I just... no? No. That's fine. Sorry.\"",
                                         "Frankie (not an employee): \"I'll just wait here then, eh. Take your time. Sorry.\"",
                                         "Frankie (not an employee): \"Sorry, is this a fence now? It's a lovely fence. Sorry.\""};
    ++BoxedInCount;
    NextBoxedInAt = T + 9.0 + 5.0 * Random.FRand();
    // The count is raised first, so the first time he uses the second line, then the third, then
    // the first.
    SayToNearby(Lines[BoxedInCount % 3], 2500.f);
    PlaySound("SFX_Sorry", 0.7f, 1800.f);
    UE_LOG(LogZorvane, Log, "[Frankie] boxed in (no way round for %.0f s): waiting, politely", double(Walker.StuckSeconds));
}

// --- Drawn body ---

void AZorvFrankie::OnRep_Mode()
{
    // Poses depend on the time since the mode began, which a replica counts from when the change
    // reaches it.
    AnimClock = Now();
}

void AZorvFrankie::OnRep_Shown()
{
    ApplyShown();
}

// Called on every machine, from the authority directly and from the notify on replicas. A hidden
// Frankie also loses his collision, so queries do not hit an invisible body.
void AZorvFrankie::ApplyShown()
{
    SetActorHiddenInGame(!bShown);
    if (Root)
    {
        Root->SetCollisionEnabled(bShown ? ECollisionEnabled::QueryOnly : ECollisionEnabled::NoCollision);
    }
    if (!bShown)
    {
        // When he shows up again he is drawn at his new place at once and does not glide there
        // from the old one.
        bHasLastVisual = false;
    }
}

// Runs on the authority too, called by hand after each change of cargo. The stick's visibility is
// settled in TickVisual, not here.
void AZorvFrankie::OnRep_Carried()
{
    if (!CarryMesh)
    {
        return;
    }
    if (Carried.IsEmpty())
    {
        CarryMesh->SetHiddenInGame(true);
        bCarryDragged = false;
        PlaceMouthProps();
        return;
    }
    UStaticMesh* Mesh = ZorvCritters::GetItemMesh(Carried);
    CarryMesh->SetStaticMesh(Mesh);
    // The same fit as in SetDropApproach and DeliverGift, so the drawn item and the place where it
    // lands agree.
    ZorvCritters::FitCarriedItem(Mesh, false, CarryOffset, CarryAxis, CarryScale, bCarryDragged);
    CarrySize = MeshSize(Mesh, CarryBoundsCentre);
    CarryMesh->SetRelativeScale3D(FVector(CarryScale, CarryScale, CarryScale));
    CarryMesh->SetHiddenInGame(false);
    PlaceMouthProps();
}

// World position of the posed mouth socket, or a fixed point 50 cm ahead and 17 cm up when there
// is no live rig, as on a dedicated server.
FVector AZorvFrankie::GetMouthLocation() const
{
    if (Skin->GetSkeletalMesh() && Rig.IsLive() && Skin->DoesSocketExist(FName("mouth")))
    {
        return Skin->GetSocketTransform(FName("mouth")).GetLocation();
    }
    return Visual->GetComponentTransform().TransformPosition(FVector(50, 0, 17));
}

// Works in the drawn body's local space, because the props are its children. Call it after posing,
// or the props trail the mouth by a frame.
void AZorvFrankie::PlaceMouthProps()
{
    if (!Visual)
    {
        return;
    }
    const FVector Mouth = Visual->GetComponentTransform().InverseTransformPosition(GetMouthLocation());
    if (StickMesh && !StickMesh->bHiddenInGame && StickMesh->GetStaticMesh())
    {
        // A half turn about the vertical keeps the stick crosswise and swaps its ends.
        const FQuat Rotation = FQuat(FVector(0, 0, 1), 3.14159265358979) * StickLayFlat;
        StickMesh->SetRelativeLocation(BoundsAtMouth(Mouth, Rotation, StickBoundsCentre, StickSize, 0.85f));
        StickMesh->SetRelativeRotation(Rotation.Rotator());
    }
    if (!CarryMesh || CarryMesh->bHiddenInGame)
    {
        return;
    }
    FVector Axis = CarryAxis.Size() > 1e-4 ? CarryAxis : FVector(0, 1, 0);
    const double Longest = std::max({CarrySize.X, CarrySize.Y, CarrySize.Z});
    if (bCarryDragged)
    {
        // The far end trails behind him, slightly to the right, touching the ground.
        const double E = std::clamp((Mouth.Z - 3.0) / std::max(Longest * CarryScale, 1.0), 0.0, 0.95);
        const double Tilt = std::asin(E);
        // The horizontal part points mostly backwards, about 14 degrees to one side. Scaling it by
        // the cosine keeps Axis a unit vector, which the half-length step below needs.
        Axis = FVector(-0.9702957 * std::cos(Tilt), 0.2419219 * std::cos(Tilt), -std::sin(Tilt));
    }
    const FQuat Rotation = ZorvCritters::AlignLongestAxis(CarrySize, Axis, FVector(0, 0, 1));
    FVector At;
    if (bCarryDragged || !CarryMesh->GetStaticMesh())
    {
        // A dragged item is centred half its length along the axis, so its near end is at the
        // mouth.
        const FVector Near = bCarryDragged ? Mouth + Axis * (Longest * CarryScale * 0.5) : Mouth;
        At = Near - Rotation.RotateVector(CarryBoundsCentre * CarryScale);
    }
    else
    {
        At = BoundsAtMouth(Mouth, Rotation, CarryBoundsCentre, CarrySize, CarryScale);
    }
    CarryMesh->SetRelativeLocation(At);
    CarryMesh->SetRelativeRotation(Rotation.Rotator());
}

// Places the drawn body, measures its speed and then poses it. The order matters: the rig's pose
// moves the mouth, and the props are placed on it last.
void AZorvFrankie::TickVisual(float Dt)
{
    if (!Visual || Dt <= 0.f || !bShown)
    {
        return;
    }
    const FVector Feet = GetFeet();
    const FVector Current = bHasLastVisual ? Visual->GetComponentLocation() : Feet;
    FVector At = Feet;
    float VisualYaw = float(GetActorRotation().Yaw);
    // Replicas get positions in steps and smooth them; the authority moves him itself each tick. A
    // gap over 250 cm is a jump and is shown at once.
    if (!HasAuthority() && bHasLastVisual && FVector::Dist(Current, Feet) <= 250.0)
    {
        At = Current + (Feet - Current) * Approach(14.f, Dt);
        const float WasYaw = float(Visual->GetComponentRotation().Yaw);
        // Normalising the difference turns him the short way: from 170 to -170 he turns 20
        // degrees, not 340 back.
        VisualYaw = WasYaw + NormaliseYaw(VisualYaw - WasYaw) * Approach(10.f, Dt);
    }
    // Speed comes from how far the drawn body moved, so the legs match what is seen on replicas as
    // well. The first frame after a jump counts as standing still.
    const float Measured = bHasLastVisual ? float(FVector::Dist2D(At, LastVisualLocation) / Dt) : 0.f;
    LastVisualLocation = At;
    bHasLastVisual = true;
    // The 500 cm/s cap keeps a sudden correction from throwing the smoothed speed far off.
    SmoothedSpeed += (std::min(Measured, 500.f) - SmoothedSpeed) * Approach(10.f, Dt);
    Visual->SetWorldLocationAndRotation(At, FRotator(0, VisualYaw, 0));

    // Tries again each frame until the rig binds, for when it could not in BeginPlay.
    if (!Rig.IsLive() && Skin->GetSkeletalMesh() && Rig.Bind(Skin.Get()))
    {
        Skin->SetRelativeRotation(FRotator(0, Rig.YawOffset, 0));
    }
    const float T = float(Now() - AnimClock);
    FZorvCritterPose Pose = ZorvFrankieBody::PoseFor(Mode, T, SmoothedSpeed, !Carried.IsEmpty() || bCarryingStick);
    if (ZorvFrankieBody::IsIdle(Mode, T, SmoothedSpeed))
    {
        Pose.Sniff = 0.6f;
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
            // While idle he turns his head to the local player within 15 m, at most 55 degrees to
            // either side. The look depends on each machine's own player, so it can differ between
            // screens.
            if (FVector::Dist(Eye, At) <= 1500.0)
            {
                Pose.LookYaw = std::clamp(NormaliseYaw(YawOf(Eye - At) - VisualYaw), -55.f, 55.f);
            }
            break;
        }
    }
    Rig.Pose(Pose, FZorvCritterGait::Frankie(), Dt);
    // While gnawing he has a stick in view even when he did not bring one, unless he carries an
    // item.
    StickMesh->SetHiddenInGame(!(bCarryingStick || (Mode == EMode::Gnaw && Carried.IsEmpty())));
    PlaceMouthProps();
}

// --- Saves and shifts ---

void AZorvFrankie::WriteSaved(FZorvSavedComedy& OutSaved) const
{
    OutSaved.FrankieVisitsThisShift = Plan.VisitsThisShift;
    OutSaved.FrankieVisitsSinceReturn = Plan.VisitsSinceReturn;
    // Plan is also told whether a visit is under way, since a load always brings him back in Away.
    OutSaved.FrankieNextVisitIn = Plan.SavedDelay(Now(), Mode != EMode::Away);
    OutSaved.FrankieProps.clear();
    if (UWorld* World = GetWorld())
    {
        for (AZorvFrankieProp* Prop : TActorRange<AZorvFrankieProp>(World))
        {
            if (Prop->IsActorBeingDestroyed())
            {
                continue;
            }
            FZorvSavedFrankieProp Saved;
            Saved.Kind = Prop->Kind;
            // The actor sits a little above the ground, so the height is taken off again:
            // ApplySaved passes this location to Spawn, which DeliverGift calls with ground
            // points.
            Saved.Location = Prop->GetActorLocation() - FVector(0, 0, Prop->Kind == AZorvFrankieProp::NoteKind ? 8.0 : 6.0);
            Saved.Yaw = float(Prop->GetActorRotation().Yaw);
            Saved.Text = Prop->Text;
            OutSaved.FrankieProps.push_back(Saved);
        }
    }
    // Kevin's loot in his mouth is the crew's: it goes back on the front of the stash.
    if (bReturningLoot && !Carried.IsEmpty())
    {
        FZorvSavedItem Item;
        Item.ToolId = Carried.Tool ? Carried.Tool->ToolId : FName();
        Item.ResourceId = Carried.Resource ? Carried.Resource->ResourceId : FName();
        Item.Amount = Carried.Amount;
        Item.Durability = Carried.Durability;
        Item.ChargeWh = Carried.ChargeWh;
        // Adds to the stash list without clearing it, so the dumpster's own items must already be
        // in there. The live item stays in his mouth and the visit goes on.
        OutSaved.KevinStash.insert(OutSaved.KevinStash.begin(), Item);
    }
}

// Puts him back in Away whatever he was doing, then rebuilds his plan and props. Authority only.
void AZorvFrankie::ApplySaved(const FZorvSavedComedy& Saved)
{
    UWorld* World = GetWorld();
    if (!HasAuthority() || !World)
    {
        return;
    }
    // Loot in his mouth is dropped here and not given back to the dumpster: WriteSaved already put
    // it in the saved stash, and returning it would make two.
    Carried = FZorvItemInstance();
    bCarryingStick = false;
    bReturningLoot = false;
    OnRep_Carried();
    bShown = false;
    ApplyShown();
    Visit = EVisit::None;
    SetMode(EMode::Away, 0.f);
    Plan.ApplySaved(Now(), Saved.FrankieVisitsThisShift, Saved.FrankieVisitsSinceReturn, Saved.FrankieNextVisitIn, IsLocked());
    // The props are gathered first and destroyed afterwards, so the world's actor list does not
    // change while it is being walked.
    TArray<AZorvFrankieProp*> Old;
    for (AZorvFrankieProp* Prop : TActorRange<AZorvFrankieProp>(World))
    {
        Old.push_back(Prop);
    }
    for (AZorvFrankieProp* Prop : Old)
    {
        Prop->Destroy();
    }
    // The last gift is not restored. Sticks that come back are still counted, as props, by
    // CountThingsLyingAbout.
    LastGift = nullptr;
    LastNote = nullptr;
    for (const FZorvSavedFrankieProp& Prop : Saved.FrankieProps)
    {
        AZorvFrankieProp* Spawned = AZorvFrankieProp::Spawn(World, Prop.Kind, Prop.Location, Prop.Yaw, Prop.Text);
        if (Spawned && Prop.Kind == AZorvFrankieProp::NoteKind)
        {
            LastNote = Spawned;
        }
    }
    ForceNetUpdate();
}

// Touches the plan alone, so a visit already under way carries on into the new shift.
void AZorvFrankie::NewShift()
{
    if (HasAuthority())
    {
        Plan.StartShift(Now(), Random.FRand());
    }
}
