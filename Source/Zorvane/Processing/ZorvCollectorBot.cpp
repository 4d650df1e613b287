/*
 * Runs a bot that gathers loose material from piles and hauls it to bulk containers, as a state
 * machine on the server. On a timer the tick picks a task, which sets a target and a state
 * together; the work step then drives, loads or unloads according to that state, and clearing the
 * target is what asks for a new task. A watch on headway ends trips that get nowhere. Targets that
 * fail go on a refused list that both searches respect and that is emptied at intervals, so they
 * get another chance. Panel actions change the search limits and choose again at once, while the
 * beacon, sound and prompt work from the bot's state on any machine.
 */
#include "Zorvane/Processing/ZorvCollectorBot.h"

#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CollisionTypes.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvUnits.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Items/ZorvWorkerSite.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvBotRules.h"
#include "Zorvane/ZorvLog.h"
#include "Zorvane/Vehicles/ZorvStorageBin.h"

#include <algorithm>
#include <cmath>
#include <limits>

ZCLASS_IMPL(AZorvCollectorBot)

namespace
{
constexpr float ThinkSeconds = 0.75f;
constexpr float RefusedResetSeconds = 8.f;
constexpr float MinPileLitres = 0.5f;
// Stuck time beyond this ends a trip. Windows without headway add to it and windows with headway
// take from it.
constexpr float StuckLimitSeconds = 3.f;
// The path a bot must cover in a window of about one second for it to count as headway.
constexpr float StuckWindowCm = 25.f;
// Storage bins this close to a drone's home are where the crew empties buckets: a drone never
// hauls back into them.
constexpr double DroneBinSkipCm = 600.0;
// A bot carries at most this much however it was saved or upgraded.
constexpr float MaxSavedCarryLitres = 1000.f;

// Height is left out, so a pile deep in a pit still counts as near a home on the rim above it.
double Horizontal(const FVector& A, const FVector& B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}

bool IsStorageBin(const AActor* Actor)
{
    return Actor && Actor->IsA(AZorvStorageBin::StaticClass());
}

FString Clods(float Litres)
{
    return ZorvUnits::ClodCountText(Litres);
}
} // namespace

AZorvCollectorBot::AZorvCollectorBot()
{
    PrimaryActorTick.bCanEverTick = true;
    bReplicateMovement = true;
    BoxSizeCm = FVector(90.0, 62.0, 60.0);
    Mesh->SetCollisionProfileName(FName("BlockAllDynamic"));
    // It stands in the crew's way: workers walk round a bot, not through it.
    Body->SetCollisionProfileName(FName("BlockAllDynamic"));
    Body->SetCollisionResponseToChannel(ECC_Pawn, ECR_Block);
    Beacon = CreateDefaultSubobject<UPointLightComponent>("Beacon");
    Beacon->SetupAttachment(Mesh.Get());
    Beacon->SetRelativeLocation(FVector(12.0, 0.0, 62.0));
    Beacon->SetLightColor(FLinearColor(1.f, 0.55f, 0.05f));
    Beacon->SetIntensity(0.f);
    Beacon->SetAttenuationRadius(400.f);
}

void AZorvCollectorBot::DeclareProperties(TPropertyBuilder<AZorvCollectorBot>& P)
{
    ZPROP(P, WorkRadiusCm).Replicated();
    ZPROP(P, RadiusScale).Replicated();
    ZPROP(P, FilterResource).Replicated();
    ZPROP(P, CapacityLitres).Replicated();
    ZPROP(P, State).Replicated();
    ZPROP(P, CarryResource).Replicated();
    ZPROP(P, CarryLitres).Replicated();
    ZPROP(P, StatusText).Replicated();
    ZPROP(P, HomeLocation).Replicated();
    ZPROP(P, Level).Replicated();
    // Speed and load rate are not replicated: the server does the moving and loading, and clients
    // see the results.
    ZPROP(P, SpeedCmPerSec).Edit();
    ZPROP(P, LoadRateLitresPerSec).Edit();
}

void AZorvCollectorBot::BeginPlay()
{
    AZorvPlaceable::BeginPlay();
    if (HasAuthority())
    {
        // Home, not the bot's current place, is the centre of the work radius and the unload
        // reach. RestoreSaved and the panel can move it later.
        HomeLocation = GetActorLocation();
        LastLocation = HomeLocation;
        SetState(EZorvBotState::Idle, "Starting up");
    }
}

void AZorvCollectorBot::OnRep_Source()
{
    AZorvPlaceable::OnRep_Source();
    // The kit is carried packed small; set down, the bot unfolds to its working size.
    if (UStaticMesh* Working = LoadPropMesh("SM_CollectorBotBody"))
    {
        Mesh->SetStaticMesh(Working);
        Mesh->SetRelativeScale3D(FVector(1.0));
        FitBodyToMesh();
    }
}

// Target is left as it is, so a caller that ends a trip must clear it as well.
void AZorvCollectorBot::SetState(EZorvBotState NewState, const FString& Status)
{
    State = NewState;
    StatusText = Status;
}

// --- The tick ---

void AZorvCollectorBot::Tick(float DeltaSeconds)
{
    AZorvPlaceable::Tick(DeltaSeconds);
    TickBeacon(DeltaSeconds);
    TickSound(DeltaSeconds);
    if (!HasAuthority())
    {
        return;
    }
    // Config calls draw on a store of eight tokens that refills at eight a second; TakeConfigCall
    // spends them.
    ConfigTokens = std::min(8.f, ConfigTokens + 8.f * DeltaSeconds);
    RefusedResetTimer -= DeltaSeconds;
    if (RefusedResetTimer <= 0.f)
    {
        RefusedResetTimer = RefusedResetSeconds;
        RefusedTargets.clear();
    }
    ThinkTimer -= DeltaSeconds;
    // A bot on its way to a live target is not interrupted. The timer keeps falling below zero
    // during a trip, so when a target disappears late in a trip a new task is chosen on that same
    // tick.
    if (ThinkTimer <= 0.f && (State == EZorvBotState::Idle || State == EZorvBotState::Blocked || !Target.IsValid()))
    {
        ThinkTimer = ThinkSeconds;
        ChooseTask();
    }
    // Without a target there is nothing to drive to, load from or unload into, so the state waits
    // here for the next choice.
    if (!Target.IsValid())
    {
        return;
    }
    TickWork(DeltaSeconds);
    TickProgressWatch(DeltaSeconds);
}

void AZorvCollectorBot::TickBeacon(float DeltaSeconds)
{
    BeaconPhase += 6.f * DeltaSeconds;
    // Scaled to this renderer's unitless lights as the terminal's and dispenser's are: at the
    // full figures a working bot washed its whole pit out to white.
    float Intensity = 0.f;
    // A blocked bot shows a steady dim light and a working one flashes. At 6 radians a second a
    // full cycle takes about 1.05 s, half of it lit.
    if (State == EZorvBotState::Blocked)
    {
        Intensity = 600.f * 0.01f;
    }
    else if (State != EZorvBotState::Idle)
    {
        Intensity = std::sin(BeaconPhase) > 0.f ? 2500.f * 0.01f : 0.f;
    }
    if (Beacon)
    {
        Beacon->SetIntensity(Intensity);
    }
}

const char* AZorvCollectorBot::MotorCuePath() const
{
    return "/Game/Zorvane/Audio/AMB_BotMotor.AMB_BotMotor";
}

void AZorvCollectorBot::TickSound(float DeltaSeconds)
{
    // The whine climbs as the motor comes up to speed.
    Motor.Tick(*this, IsTravelling(), DeltaSeconds, MotorCuePath(), 0.5f, 0.8f, 0.25f);
}

void AZorvCollectorBot::TickWork(float DeltaSeconds)
{
    AActor* Goal = Target.Get();
    switch (State)
    {
    case EZorvBotState::ToPile:
        // MoveToward makes one step per tick and answers true on arrival; loading starts on the
        // tick after that.
        if (MoveToward(Goal, DeltaSeconds, PileArrivalCm))
        {
            SetState(EZorvBotState::Loading, "Loading");
        }
        break;
    case EZorvBotState::Loading:
    {
        AZorvPileActor* Pile = Cast<AZorvPileActor>(Goal);
        // The 0.5 L margin must match the one in ChooseTask. With a tighter margin there, a bot
        // that stops loading here would be sent for another pile instead of to unload.
        if (!Pile || CarryLitres >= CapacityLitres - 0.5f)
        {
            Target = nullptr;
            // With the target gone and the timer at zero, Tick chooses the next task on its next
            // run instead of waiting out the think time.
            ThinkTimer = 0.f;
            break;
        }
        UZorvResourceDef* Got = nullptr;
        // At 40 L/s a tick of 0.05 s asks for 2 L; with only 1.2 L of room left it asks for 1.2,
        // so the load does not pass the capacity.
        const float Want = std::min(LoadRateLitresPerSec * DeltaSeconds, CapacityLitres - CarryLitres);
        const float Taken = Pile->TakeBulk(Got, Want, nullptr);
        if (Taken > 0.f && Got)
        {
            CarryResource = Got;
            CarryLitres += Taken;
            StatusText = Str::Printf("Loading %s (%s/%s clods)", ZorvUnits::ResourceName(Got).c_str(), Clods(CarryLitres).c_str(),
                                     Clods(CapacityLitres).c_str());
        }
        else
        {
            // A pile that gives nothing ends the visit. What is already aboard stays, and
            // ChooseTask decides between topping up elsewhere and unloading.
            Target = nullptr;
            ThinkTimer = 0.f;
        }
        break;
    }
    case EZorvBotState::ToUnload:
        if (MoveToward(Goal, DeltaSeconds, UnloadArrivalCm))
        {
            SetState(EZorvBotState::Unloading, "Unloading");
        }
        break;
    case EZorvBotState::Unloading:
    {
        // The target is held as a plain actor, so the container side is looked up at run time; an
        // actor without it falls through to the Idle branch.
        IZorvBulkContainer* Container = dynamic_cast<IZorvBulkContainer*>(Goal);
        if (Container && CarryLitres > 0.f)
        {
            // Unloading runs at twice the loading rate, capped by what is left aboard.
            const float Given = Container->AddBulk(CarryResource.Get(), std::min(2.f * LoadRateLitresPerSec * DeltaSeconds, CarryLitres), nullptr);
            CarryLitres -= std::max(Given, 0.f);
            if (!(Given > 0.f))
            {
                SetState(EZorvBotState::Blocked, "Unload target is full");
                // Refusing the container makes the next search pass it over until the list is
                // emptied; the rest of the load stays aboard.
                Refuse(Goal);
                Target = nullptr;
            }
            // A trace this small is dropped, and the material is cleared with it so that the bot
            // may take any other kind next. The following tick finds no load and goes to Idle.
            if (CarryLitres <= 0.01f)
            {
                CarryLitres = 0.f;
                CarryResource = nullptr;
            }
        }
        else
        {
            Target = nullptr;
            ThinkTimer = 0.f;
            SetState(EZorvBotState::Idle, "Unloaded");
        }
        break;
    }
    default:
        break;
    }
}

void AZorvCollectorBot::TickProgressWatch(float DeltaSeconds)
{
    if (!IsTravelling())
    {
        return;
    }
    const FVector Here = GetActorLocation();
    // Adds up the path of each tick, not the net distance, so driving back and forth also counts
    // as movement.
    StuckWindowMoved += float(FVector::Dist(Here, LastLocation));
    LastLocation = Here;
    StuckWindowTime += DeltaSeconds;
    if (StuckWindowTime >= 1.f)
    {
        // Three windows of 1.02 s with under 25 cm each add up to 3.06 s and end the trip. One
        // good window takes its own length off again, down to zero.
        StuckSeconds = StuckWindowMoved >= StuckWindowCm ? std::max(StuckSeconds - StuckWindowTime, 0.f) : StuckSeconds + StuckWindowTime;
        StuckWindowTime = 0.f;
        StuckWindowMoved = 0.f;
    }
    if (StuckSeconds > StuckLimitSeconds)
    {
        StuckSeconds = 0.f;
        // Must come before the target is cleared, because the refused list needs the actor.
        Refuse(Target.Get());
        Target = nullptr;
        SetState(EZorvBotState::Blocked, "Stuck - route blocked");
    }
}

// --- Movement over the ground ---

namespace
{
// Builds the ground lookup shared by route planning and driving. The bot and its target are both
// ignored, so the trace finds the ground beneath them instead of their own tops.
ZorvBotRules::FGroundProbe MakeGroundProbe(UWorld* World, const char* Tag, const AActor* Ignore, const AActor* TargetActor)
{
    FCollisionQueryParams Params(FName(Tag), false);
    for (const AActor* Actor : {Ignore, TargetActor})
    {
        if (Actor)
        {
            Params.AddIgnoredActor(uint64(Actor->GetUniqueID()) + 1);
        }
    }
    // Params is captured by value because the returned probe outlives this function. An empty
    // result means the trace hit nothing between the two heights.
    return [World, Params](double X, double Y, double TopZ, double BottomZ) -> TOptional<double> {
        FHitResult Hit;
        if (!World || !World->LineTraceSingleByChannel(Hit, FVector(X, Y, TopZ), FVector(X, Y, BottomZ), ECC_WorldStatic, Params))
        {
            return {};
        }
        return Hit.ImpactPoint.Z;
    };
}
} // namespace

bool AZorvCollectorBot::TraceRoute(UWorld* World, const FVector& Start, const FVector& Goal, const AActor* Ignore, FString* OutReason,
                                   const AActor* TargetActor)
{
    return ZorvBotRules::CheckGroundRoute(Start, Goal, MakeGroundProbe(World, "BotRoute", Ignore, TargetActor), OutReason);
}

bool AZorvCollectorBot::PlanRoute(const FVector& From, const FVector& To, FString& OutReason, AActor* TargetActor)
{
    return TraceRoute(GetWorld(), From, To, this, &OutReason, TargetActor);
}

bool AZorvCollectorBot::MoveToward(AActor* TargetActor, float DeltaSeconds, float ArrivalCm)
{
    if (!TargetActor)
    {
        return false;
    }
    const ZorvBotRules::FGroundStep Step =
        ZorvBotRules::GroundStep(GetActorLocation(), float(GetActorRotation().Yaw), TargetActor->GetActorLocation(), SpeedCmPerSec, DeltaSeconds,
                                 ArrivalCm, MakeGroundProbe(GetWorld(), "BotGround", this, TargetActor));
    if (Step.bArrived)
    {
        return true;
    }
    // The bot turns even when its step is blocked, so it can come round to a heading that is open.
    SetActorRotation(FRotator(0.0, Step.YawDegrees, 0.0));
    if (Step.bBlocked)
    {
        // A wall or a cliff ends the trip within about a second.
        StuckSeconds += 3.f * DeltaSeconds;
    }
    else if (Step.bMoved)
    {
        SetActorLocation(Step.Location, false, nullptr, ETeleportType::None);
    }
    return false;
}

// --- The task choice ---

void AZorvCollectorBot::RefreshFigures()
{
    // Without a site the current figures stay as they are, such as those RestoreSaved took from
    // the saved level.
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
    if (!Site)
    {
        return;
    }
    Level = ZorvBotRules::LevelFromUpgrades(Site->CountUnlocksWithPrefix("Upgrade.Bot"));
    const ZorvBotRules::FBotLevel Row = ZorvBotRules::LevelRow(Level);
    CapacityLitres = Row.CapacityLitres;
    WorkRadiusCm = ZorvBotRules::WorkRadiusCm(RadiusScale, Row.WorkRadiusM);
    // Assigned from the base speed each time, so calling this before every choice does not stack
    // the level's factor.
    SpeedCmPerSec = Row.SpeedFactor * ZorvBotRules::BaseSpeedCmPerSec;
}

void AZorvCollectorBot::ChooseTask()
{
    RefreshFigures();
    // Unloading is not counted here, so a choice made in the middle of unloading drops the
    // container and starts over.
    const bool bUnderway = State == EZorvBotState::ToPile || State == EZorvBotState::Loading || State == EZorvBotState::ToUnload;
    if (!bUnderway || !Target.IsValid())
    {
        Target = nullptr;
    }
    // A part load is topped up before it is hauled. With a capacity of 60 L, 59.5 counts as full
    // and goes to unload; 30 goes on to a matching pile, and is hauled away only if there is none.
    const bool bFull = CarryLitres >= CapacityLitres - 0.5f;
    AActor* Pile = bFull ? nullptr : FindPile();
    if (bFull || (CarryLitres > 0.f && !Pile))
    {
        AActor* Unload = FindUnloadTarget();
        if (!Unload)
        {
            SetState(EZorvBotState::Blocked,
                     bFull ? "Full - no container with space in range (place a storage bin)" : "Holding a part load - no container in range");
            return;
        }
        FString Reason;
        // The route is checked before the target is set, so a trip starts only when the ground
        // test passes from where the bot stands now.
        if (PlanRoute(GetActorLocation(), Unload->GetActorLocation(), Reason, Unload))
        {
            Target = Unload;
            SetState(EZorvBotState::ToUnload, "Hauling to unload point");
            return;
        }
        // Refused along with the message, so the next choice can try a different container instead
        // of failing on this one again.
        Refuse(Unload);
        SetState(EZorvBotState::Blocked, Str::Printf("No route to %s: %s", UnloadName(Unload).c_str(), Reason.c_str()));
        return;
    }
    if (Pile)
    {
        FString Reason;
        if (PlanRoute(GetActorLocation(), Pile->GetActorLocation(), Reason, Pile))
        {
            Target = Pile;
            SetState(EZorvBotState::ToPile, "Driving to pile");
            return;
        }
        Refuse(Pile);
        SetState(EZorvBotState::Blocked, Str::Printf("Pile unreachable: %s", Reason.c_str()));
        return;
    }
    SetState(EZorvBotState::Idle, "Idle - no loose material inside work area");
}

// Picks the pile nearest to the bot among those inside the radius around home. The two are
// measured from different points, so a bot far from home still keeps to its work area.
AActor* AZorvCollectorBot::FindPile() const
{
    AActor* Best = nullptr;
    double BestDistance = std::numeric_limits<double>::max();
    const FVector Here = GetActorLocation();
    const bool bCarrying = CarryLitres > 0.f && CarryResource;
    for (AZorvPileActor* Pile : TActorRange<AZorvPileActor>(GetWorld()))
    {
        if (!Pile->Resource || !(Pile->Litres > MinPileLitres) || Pile->IsActorBeingDestroyed())
        {
            continue;
        }
        // A bot holds one material at a time. If the filter is changed to another material while
        // it carries a load, no pile passes both tests and ChooseTask sends the load to be emptied
        // first.
        if ((bCarrying && Pile->Resource.Get() != CarryResource.Get()) || (FilterResource && Pile->Resource.Get() != FilterResource.Get()))
        {
            continue;
        }
        if (IsRefused(Pile) || Horizontal(Pile->GetActorLocation(), HomeLocation) > WorkRadiusCm)
        {
            continue;
        }
        const double Distance = FVector::Dist(Pile->GetActorLocation(), Here);
        if (Distance < BestDistance)
        {
            BestDistance = Distance;
            Best = Pile;
        }
    }
    return Best;
}

AActor* AZorvCollectorBot::FindUnloadTarget() const
{
    AActor* Best = nullptr;
    double BestScore = std::numeric_limits<double>::max();
    const FVector Here = GetActorLocation();
    for (AActor* Actor : TActorRange<AActor>(GetWorld()))
    {
        // Piles and other collector bots are ruled out before the container test, so a load is not
        // tipped back onto a pile or into another bot.
        if (Actor == this || Actor->IsActorBeingDestroyed() || Cast<AZorvPileActor>(Actor) || Cast<AZorvCollectorBot>(Actor))
        {
            continue;
        }
        const IZorvBulkContainer* Container = dynamic_cast<const IZorvBulkContainer*>(Actor);
        // Asks about the material aboard, so a container that cannot take this load is passed over
        // before any route is planned.
        if (!Container || !Container->CanAcceptBulk(CarryResource.Get()) || IsRefused(Actor))
        {
            continue;
        }
        const double FromHome = Horizontal(Actor->GetActorLocation(), HomeLocation);
        if (FromHome > UnloadReachCm || (bSkipBinsNearHome && IsStorageBin(Actor) && FromHome <= DroneBinSkipCm))
        {
            continue;
        }
        // The lowest score wins. Distance goes in squared, and UnloadScore is also told whether
        // the actor is a sell hopper.
        const double Score = ZorvBotRules::UnloadScore(FVector::DistSquared(Actor->GetActorLocation(), Here), Cast<AZorvSellHopper>(Actor) != nullptr);
        if (Score < BestScore)
        {
            BestScore = Score;
            Best = Actor;
        }
    }
    return Best;
}

bool AZorvCollectorBot::IsRefused(const AActor* Actor) const
{
    // The entries are weak, so one whose actor is gone reads as null and matches no living actor.
    return std::any_of(RefusedTargets.begin(), RefusedTargets.end(), [Actor](const TWeakObjectPtr<AActor>& R) { return R.Get() == Actor; });
}

// Null and repeated actors are ignored, so callers can pass whatever the target holds.
void AZorvCollectorBot::Refuse(AActor* Actor)
{
    if (Actor && !IsRefused(Actor))
    {
        RefusedTargets.push_back(Actor);
    }
}

FString AZorvCollectorBot::UnloadName(const AActor* Actor)
{
    if (const AZorvPlaceable* Placeable = Cast<AZorvPlaceable>(Actor); Placeable && Placeable->SourceTool)
    {
        return "the " + Placeable->SourceTool->DisplayName.ToString();
    }
    return Cast<AZorvSellHopper>(Actor) ? FString("the hopper") : FString("the drop-off");
}

// --- The panel ---

TArray<UZorvResourceDef*> AZorvCollectorBot::FilterChoices() const
{
    // The leading null stands for no filter. It also means the list is not empty even without a
    // registry, which HandleConfig relies on when it indexes the result.
    TArray<UZorvResourceDef*> Choices{nullptr};
    const IZorvWorkerSite* Site = IZorvWorkerSite::Find(GetWorld());
    const UZorvContentRegistry* Registry = Site && Site->GetContentRegistry() ? Site->GetContentRegistry() : UZorvContentRegistry::Get(this);
    if (Registry)
    {
        for (const TObjectPtr<UZorvResourceDef>& Resource : Registry->Resources)
        {
            if (Resource && Resource->Form == EZorvResourceForm::Bulk)
            {
                Choices.push_back(Resource.Get());
            }
        }
    }
    return Choices;
}

// After a burst of eight calls the store is empty, and a further call passes about every eighth of
// a second.
bool AZorvCollectorBot::TakeConfigCall()
{
    if (ConfigTokens < 1.f)
    {
        return false;
    }
    ConfigTokens -= 1.f;
    return true;
}

void AZorvCollectorBot::HandleConfig(uint8 Action, AZorvCharacter* Character)
{
    if (!HasAuthority() || IsActorBeingDestroyed())
    {
        return;
    }
    switch (Action)
    {
    case 0:
        // Steps of 0.25 between 0.25 and 1 give four sizes. The radius itself changes when
        // ChooseTask below refreshes the figures.
        RadiusScale = std::max(RadiusScale - 0.25f, 0.25f);
        break;
    case 1:
        RadiusScale = std::min(RadiusScale + 0.25f, 1.f);
        break;
    case 2:
    case 3:
    {
        const TArray<UZorvResourceDef*> Choices = FilterChoices();
        const auto Found = std::find(Choices.begin(), Choices.end(), FilterResource.Get());
        // A filter missing from the list becomes -1, which StepFilterIndex receives in place of a
        // position. No filter is found at 0, the leading null.
        const int32 Current = Found == Choices.end() ? -1 : int32(Found - Choices.begin());
        FilterResource = Choices[size_t(ZorvBotRules::StepFilterIndex(Current, int32(Choices.size()), Action == 2))];
        Target = nullptr;
        break;
    }
    case 4:
        if (!Character)
        {
            return;
        }
        HomeLocation = Character->GetActorLocation();
        // The old target may lie outside the new work area, so it is dropped and chosen again
        // around the new home.
        Target = nullptr;
        break;
    case 5:
        if (Character)
        {
            if (CanPickUp(Character))
            {
                // Calls the parent's version on purpose: this class's own Interact opens the panel
                // instead of picking the bot up.
                AZorvPlaceable::Interact(Character);
            }
            else
            {
                Character->ClientMessage(NSLOCTEXT("ZorvBot", "BotBusy", "Empty the bot first (it is carrying a load)."));
            }
        }
        // Returns before the task choice below, since picking up is not a change of settings and
        // the bot may be on its way out.
        return;
    default:
        break;
    }
    // Choosing here lets a changed radius, filter or home take effect now instead of at the next
    // think.
    ChooseTask();
    ForceNetUpdate();
}

// --- Saving, prompt, pick-up ---

void AZorvCollectorBot::RestoreSaved(const FZorvBotSaved& Saved)
{
    // A figure that is not finite is passed over and the current scale stays; others are clamped
    // into range.
    if (std::isfinite(Saved.RadiusScale))
    {
        RadiusScale = ZorvBotRules::ClampRadiusScale(Saved.RadiusScale);
    }
    FilterResource = Saved.Filter;
    if (Saved.bHasHome && !Saved.Home.ContainsNaN())
    {
        HomeLocation = Saved.Home;
    }
    Level = std::clamp(Saved.Level, 1, 5);
    // Material and litres are restored or cleared as a pair, so there is no amount without a
    // material. A saved 5000 L comes back as 1000.
    if (Saved.Carry && std::isfinite(Saved.CarryLitres) && Saved.CarryLitres > 0.01f)
    {
        CarryResource = Saved.Carry;
        CarryLitres = std::min(Saved.CarryLitres, MaxSavedCarryLitres);
    }
    else
    {
        CarryResource = nullptr;
        CarryLitres = 0.f;
    }
    // Clamped before the cast, so a saved number outside the range still lands on a state from 0
    // to Blocked.
    const int32 SavedState = std::clamp(Saved.State, 0, int32(EZorvBotState::Blocked));
    SetState(EZorvBotState(SavedState), StatusText);
    // The figures of the saved Mk until the first task choice reads the company's upgrades.
    const ZorvBotRules::FBotLevel Row = ZorvBotRules::LevelRow(Level);
    // A restored load may exceed the level's capacity. With a row of 60 L and 100 L aboard the
    // capacity becomes 100, so the prompt does not show more than the bot can hold.
    CapacityLitres = std::max(Row.CapacityLitres, CarryLitres);
    WorkRadiusCm = ZorvBotRules::WorkRadiusCm(RadiusScale, Row.WorkRadiusM);
    // Targets are not saved. With none set and the timer at zero, the next server tick chooses a
    // task whatever state was restored.
    Target = nullptr;
    ThinkTimer = 0.f;
    ForceNetUpdate();
}

FText AZorvCollectorBot::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    // The material is tested as well as the amount, so the carrying text is built only when there
    // is a material to name.
    const bool bEmpty = !(CarryLitres > 0.f) || !CarryResource;
    const FString Load = bEmpty ? Str::Printf(" | empty (holds %s clods)", Clods(CapacityLitres).c_str())
                                : Str::Printf(" | carrying %s/%s clods of %s", Clods(CarryLitres).c_str(), Clods(CapacityLitres).c_str(),
                                              ZorvUnits::ResourceName(CarryResource.Get()).c_str());
    return FText::FromString(Str::Printf("Collector Bot Mk%d: %s%s | work radius %.0f m%s", Level, StatusText.c_str(), Load.c_str(),
                                         double(WorkRadiusCm) / 100.0, CarryLitres > 0.f ? "" : "  [E] pick up"));
}

void AZorvCollectorBot::Interact(IZorvWorker* Worker)
{
    if (!HasAuthority())
    {
        return;
    }
    // The cast gives null for no worker or for one that is not a character, and then nothing
    // opens.
    if (AZorvCharacter* Character = dynamic_cast<AZorvCharacter*>(Worker))
    {
        Character->ClientOpenBotPanel(this);
    }
}

bool AZorvCollectorBot::CanPickUp(AZorvCharacter* By) const
{
    (void)By;
    // HandleConfig asks this before giving the bot back, so a load has to be emptied first.
    return !(CarryLitres > 0.f);
}
