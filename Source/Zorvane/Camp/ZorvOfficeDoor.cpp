/*
 * Holds the crew in the office at the start of a day until everyone has clocked in, or until a
 * countdown begun by the first clock-in runs out. The server's Tick decides: it calls
 * ShutForNewDay when the day changes and OpenDoor when a condition is met, and both set DoorState
 * and call OnRep_DoorState by hand. On clients replication calls it. OnRep_DoorState either snaps
 * the leaf or starts a swing, which Tick then animates locally on each machine. FallbackAt and
 * StateChangedAt are in server time, so clients can compare them with ServerTime. CrewToMove is a
 * queue that MoveCrewInside works through over several ticks.
 */
#include "Zorvane/Camp/ZorvOfficeDoor.h"

#include "Zorvane/Data/ZorvRunMode.h"
#include "Engine/Core/Math/Math.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/Physics/CharacterMovementComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/PlayerController.h"
#include "Engine/World/PlayerStart.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"
#include "Zorvane/FX/ZorvFXSubsystem.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/Shift/ZorvTimecard.h"
#include "Zorvane/Building/ZorvWorkLight.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

ZCLASS_IMPL(AZorvOfficeDoor)

namespace
{
// Relative to the hinge: together with the extent below, the box covers y 0.9 to 117.9 and z 1 to
// 219, so it starts beside the hinge line and swings with the leaf.
const FVector BlockerLocation(-3.0, 59.4, 110.0);
const FVector BlockerExtent(4.0, 58.5, 109.0);

// Each line takes the names first and the amount second, both as strings. OpenDoor picks with
// PickLine(3), so that number has to change along with the array.
const char* const LateLines[3] = {
    "Door's open. %s didn't clock in, so that's %s off. Sixty seconds is plenty of time to read a poster.",
    "%s: no card, no pay. %s docked. The rest of you, the door is open. Go.",
    "I've opened the door. I've also docked %s %s. I enjoyed one of those more than the other.",
};

// These are used as they stand, without formatting. OpenDoor picks with PickLine(4), which must
// match the array's size.
const char* const OnTimeLines[4] = {
    "Everyone's clocked in. Door's open. Shift starts now, Site 7. The hole won't dig itself. I've asked.",
    "That's the whole crew on the clock. Off you go. Mind the step, it's been reported.",
    "All cards punched. The door is open and the day has begun. Try to bring it back in one piece.",
    "Clocked in, every one of you, on time. I've written it down because nobody will believe me.",
};

// The camp's loaner work lights stood on these spots (world x, y in cm).
const FVector2D LoanerSpots[6] = {{-3900, 1100}, {-3900, -1300}, {-4300, 200}, {-3500, 1150}, {-5450, -1050}, {-5550, 450}};
} // namespace

AZorvOfficeDoor::AZorvOfficeDoor()
{
    PrimaryActorTick.bCanEverTick = true;
    SetReplicates(true);
    // The door's state decides what a worker can walk through and what the prompt says, so it
    // reaches clients however far away they are.
    bAlwaysRelevant = true;
    LeafMesh = FSoftObjectPath("/Game/Zorvane/Art/Camp/SM_Camp_OfficeDoor.SM_Camp_OfficeDoor");
    USceneComponent* Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    Hinge = CreateDefaultSubobject<USceneComponent>("Hinge");
    // Leaf and Blocker both hang on this component, so turning it moves the visible door and its
    // collision together.
    Hinge->SetupAttachment(Root);
    Leaf = CreateDefaultSubobject<UStaticMeshComponent>("Leaf");
    Leaf->SetupAttachment(Hinge.Get());
    Blocker = CreateDefaultSubobject<UBoxComponent>("Blocker");
    Blocker->SetupAttachment(Hinge.Get());
    Blocker->SetRelativeLocation(BlockerLocation);
    Blocker->SetBoxExtent(BlockerExtent);
    Blocker->SetCollisionProfileName("BlockAllDynamic");
    Tags.push_back("CampOfficeDoor");
}

void AZorvOfficeDoor::DeclareProperties(TPropertyBuilder<AZorvOfficeDoor>& P)
{
    ZPROP(P, LeafMesh).Edit();
    ZPROP(P, OpenYaw).Edit();
    ZPROP(P, FallbackSeconds).Edit();
    ZPROP(P, LateDockCents).Edit();
    ZPROP(P, HingeToOffice).Edit();
    ZPROP(P, DoorState).RepNotify(&AZorvOfficeDoor::OnRep_DoorState);
    ZPROP(P, FallbackAt).Replicated();
    // OnRep_DoorState measures the age of a change from this time, so clients need it along with
    // DoorState.
    ZPROP(P, StateChangedAt).Replicated();
    ZPROP(P, GateDay).Replicated();
}

void AZorvOfficeDoor::BeginPlay()
{
    Super::BeginPlay();
    ApplyHingeYaw();
}

void AZorvOfficeDoor::OnConstruction(const FTransform& Transform)
{
    Super::OnConstruction(Transform);
    if (UStaticMesh* Mesh = LeafMesh.LoadSynchronous())
    {
        Leaf->SetStaticMesh(Mesh);
        // Location and scale are reset because an earlier construction may have left the values of
        // the cube branch below.
        Leaf->SetRelativeLocation(FVector(0, 0, 0));
        Leaf->SetRelativeScale3D(FVector(1, 1, 1));
    }
    else
    {
        Leaf->SetStaticMesh(TSoftObjectPtr<UStaticMesh>(FSoftObjectPath("/Engine/BasicShapes/Cube.Cube")).LoadSynchronous());
        Leaf->SetRelativeLocation(BlockerLocation);
        // The engine's basic cube is 100 cm wide, so a half extent times 2 / 100 gives the scale:
        // 58.5 becomes 1.17, or 117 cm. The cube then fills exactly the space of the Blocker.
        Leaf->SetRelativeScale3D(BlockerExtent * 0.02);
    }
    ApplyHingeYaw();
}

IZorvWorkingDay* AZorvOfficeDoor::GetSiteGameState() const
{
    return IZorvWorkingDay::FindSite(GetWorld());
}

double AZorvOfficeDoor::ServerTime() const
{
    const UWorld* World = GetWorld();
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    // Without a game state the local world time stands in, and without a world the result is 0.
    return GameState ? GameState->GetServerWorldTimeSeconds() : (World ? World->GetTimeSeconds() : 0.0);
}

AZorvOfficeDoor* AZorvOfficeDoor::Find(const UObject* WorldContext)
{
    const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
    if (!World)
    {
        return nullptr;
    }
    for (AZorvOfficeDoor* Door : TActorRange<AZorvOfficeDoor>(World))
    {
        return Door;
    }
    return nullptr;
}

bool AZorvOfficeDoor::IsGateEnabled(const UWorld* World)
{
    if (!IZorvWorkingDay::FindSite(World))
    {
        return false;
    }
    // A self-test starts its day at work unless it asks for the gate.
    const FZorvRunMode& RunMode = FZorvRunMode::Get();
    return !RunMode.bSelfTest || RunMode.bGate;
}

FTransform AZorvOfficeDoor::GetOfficePoint() const
{
    // Only the yaw is used, so a tilted door does not tilt the office frame. The offset turns with
    // the door: at yaw 90, an offset of 100 along x lies 100 along world y.
    const FRotator Yaw(0.0, GetActorRotation().Yaw, 0.0);
    return FTransform(Yaw, GetActorLocation() + Yaw.RotateVector(HingeToOffice));
}

bool AZorvOfficeDoor::IsInsideOffice(const FVector& WorldLocation) const
{
    const FVector Local = GetOfficePoint().InverseTransformPositionNoScale(WorldLocation);
    // The limits are in the office's own frame, so they hold whichever way the building is turned.
    // It is a box of 790 by 870 cm, and a point exactly on a limit is outside.
    return Local.X > -515.0 && Local.X < 275.0 && std::abs(Local.Y) < 435.0 && Local.Z > -60.0 && Local.Z < 430.0;
}

void AZorvOfficeDoor::ApplyHingeYaw()
{
    if (Hinge)
    {
        Hinge->SetRelativeRotation(FRotator(0.0, CurrentYaw, 0.0));
    }
}

void AZorvOfficeDoor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    const UWorld* World = GetWorld();
    // Freezing stops only the animation; the server's decisions further down go on.
    if (!bFreezeSwing)
    {
        const bool bOpen = DoorState != EZorvOfficeDoorState::Shut;
        const float Target = bOpen ? OpenYaw : 0.f;
        if (CurrentYaw != Target)
        {
            const double Duration = bOpen ? 1.35 : 0.55;
            const double Now = World ? World->GetTimeSeconds() : 0.0;
            // A negative start time means no swing is under way, so T is 1 and the leaf goes
            // straight to its target.
            const float T = SwingStartedAt < 0.0 ? 1.f : static_cast<float>(std::clamp((Now - SwingStartedAt) / Duration, 0.0, 1.0));
            if (T < 1.f)
            {
                // Opening overshoots a little and settles back; shutting slams.
                const float U = T - 1.f;
                // Opening starts at 1 - 2.3 + 1.3 = 0 and ends at 1, but peaks at about 1.06 when
                // T is near 0.62, so the door swings some 6 percent too far and comes back.
                // Shutting is a quarter done at half time and fastest at the end.
                const float Ease = bOpen ? 1.f + 2.3f * U * U * U + 1.3f * U * U : T * T;
                CurrentYaw = SwingFromYaw + (Target - SwingFromYaw) * Ease;
            }
            else
            {
                // Assigning the exact target makes the inequality test above false, which ends the
                // work of the swing.
                CurrentYaw = Target;
            }
            ApplyHingeYaw();
        }
    }

    IZorvWorkingDay* GameState = GetSiteGameState();
    if (!HasAuthority() || !GameState)
    {
        return;
    }
    // The first decision is made here and not in BeginPlay, because it needs the site's game
    // state; until that exists, Tick returns above and tries again.
    if (!bServerStarted)
    {
        bServerStarted = true;
        GateDay = GameState->GetDay();
        // A shift that has run for more than 3 seconds counts as under way. With a length of 600,
        // 598 seconds left shuts the door, while 500 left opens it quietly, so joining a running
        // day locks nobody in.
        if (!IsGateEnabled(World) || GameState->GetShiftLength() - 3.f > GameState->GetShiftSecondsLeft())
        {
            OpenDoor(EZorvOfficeDoorState::Quiet);
        }
        else
        {
            ShutForNewDay(true);
        }
        return;
    }
    if (!IsGateEnabled(World))
    {
        return;
    }
    if (GateDay != GameState->GetDay())
    {
        ShutForNewDay(true);
    }
    // This comes before the check of the door's state, so workers still queued are brought in even
    // if the door has opened meanwhile.
    MoveCrewInside();
    if (DoorState != EZorvOfficeDoorState::Shut || GameState->IsShiftReportOpen())
    {
        return;
    }
    // Full attendance is tested before the countdown, so if the last card is punched on the tick
    // the time runs out, the door opens as CrewIn and nobody is docked.
    if (GameState->IsCrewClockedIn())
    {
        OpenDoor(EZorvOfficeDoorState::CrewIn);
        return;
    }
    int32 Counted = 0;
    int32 In = 0;
    GameState->CountClockedIn(Counted, In);
    // A FallbackAt of 0 means no countdown is running. It starts with the first clock-in and only
    // once: with 60 seconds set, a first card at server time 200 opens the door at 260. Until
    // somebody clocks in there is no time limit.
    if (In > 0 && FallbackAt <= 0.0)
    {
        FallbackAt = ServerTime() + FallbackSeconds;
        ForceNetUpdate();
        const int32 Seconds = FMath::RoundToInt(FallbackSeconds);
        GameState->PostEvent(Str::Printf("%d of %d clocked in. The office door opens when everyone has, or in %d seconds.", In, Counted, Seconds));
        UE_LOG(LogZorvane, Display, "Office door: first clock-in of day %d (%d of %d); the fallback opens it in %.0f s", GameState->GetDay(), In, Counted,
               static_cast<double>(FallbackSeconds));
    }
    if (FallbackAt > 0.0 && ServerTime() >= FallbackAt)
    {
        OpenDoor(EZorvOfficeDoorState::Fallback);
    }
}

void AZorvOfficeDoor::ShutForNewDay(bool bMoveCrew)
{
    IZorvWorkingDay* GameState = GetSiteGameState();
    if (!HasAuthority() || !GameState)
    {
        return;
    }
    GateDay = GameState->GetDay();
    DoorState = EZorvOfficeDoorState::Shut;
    FallbackAt = 0.0;
    // Must be set before OnRep_DoorState runs, which takes an old time as a change long past and
    // skips the swing and the sound.
    StateChangedAt = ServerTime();
    DockedNames.clear();
    DockedTotalCents = 0;
    OnRep_DoorState();
    ForceNetUpdate();
    GameState->SetShiftGateShut(true);
    int32 ClockedOut = 0;
    for (APlayerState* PlayerState : GetPlayerStates())
    {
        if (IZorvTimecard* Timecard = IZorvTimecard::Of(PlayerState))
        {
            // Counted before ClockOut clears it. The clearing itself matters at once: Tick goes on
            // to ask IsCrewClockedIn in the same pass, and yesterday's cards would open the door
            // again.
            ClockedOut += Timecard->IsClockedIn() ? 1 : 0;
            Timecard->ClockOut();
        }
    }
    CrewToMove.clear();
    if (bMoveCrew)
    {
        if (UWorld* World = GetWorld())
        {
            for (const TObjectPtr<APlayerController>& Controller : World->GetPlayerControllers())
            {
                CrewToMove.push_back(Controller.Get());
            }
            // Workers who cannot be moved yet are retried on later ticks until this time, 30
            // seconds from now.
            MoveDeadline = World->GetTimeSeconds() + 30.0;
        }
        MoveCrewInside();
    }
    UE_LOG(LogZorvane, Display, "Office door: day %d starts - door shut, %d clocked out, crew inside (%d to move)", GameState->GetDay(), ClockedOut,
           static_cast<int32>(CrewToMove.size()));
}

// Returns places to stand, ordered across the office. The list is never empty, since four fixed
// spots step in when no player start lies inside, and MoveCrewInside relies on that when it
// divides by the number of spots.
TArray<FTransform> AZorvOfficeDoor::BuildCrewSpots() const
{
    const FTransform Office = GetOfficePoint();
    TArray<std::pair<double, FTransform>> Starts;
    if (const UWorld* World = GetWorld())
    {
        for (APlayerStart* Start : TActorRange<APlayerStart>(World))
        {
            const FVector Location = Start->GetActorLocation();
            if (IsInsideOffice(Location))
            {
                const FRotator Yaw(0.0, Start->GetActorRotation().Yaw, 0.0);
                Starts.push_back({Office.InverseTransformPositionNoScale(Location).Y, FTransform(Yaw, Location)});
            }
        }
    }
    // Sorting by the y in the office frame gives the spots a fixed order that does not depend on
    // how the world lists its actors, so a worker's index keeps meaning the same place.
    std::stable_sort(Starts.begin(), Starts.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    TArray<FTransform> Spots;
    for (const auto& Entry : Starts)
    {
        Spots.push_back(Entry.second);
    }
    if (Spots.empty())
    {
        // A fixed spot that something solid stands on (the staff locker) moves towards the door
        // until a worker fits there; a worker put inside furniture could not walk out.
        FCollisionQueryParams Params(FName("OfficeCrewSpot"));
        if (const UWorld* World = GetWorld())
        {
            for (AZorvCharacter* Worker : TActorRange<AZorvCharacter>(World))
            {
                // Workers are left out of the test, so somebody already standing on a spot does
                // not push it towards the door; only other obstacles do.
                Params.AddIgnoredActor(uint64(Worker->GetUniqueID()) + 1);
            }
        }
        const FCollisionShape Worker = FCollisionShape::MakeCapsule(42.0, 88.0);
        for (const double Y : {-300.0, -100.0, 100.0, 300.0})
        {
            FVector Local(0.0, Y, 120.0);
            // The places tried are X 0, 25 and so on up to 175. If the first two are blocked and
            // the third is free, the loop stops with X at 50.
            for (int32 Step = 0; Step < 8; ++Step, Local.X += 25.0)
            {
                const FVector At = Office.TransformPositionNoScale(Local);
                if (!GetWorld() || !GetWorld()->OverlapBlockingTestByChannel(At, FQuat::Identity, ECC_Pawn, Worker, Params))
                {
                    break;
                }
            }
            Spots.push_back(FTransform(Office.GetRotation(), Office.TransformPositionNoScale(Local)));
        }
    }
    return Spots;
}

void AZorvOfficeDoor::PlaceNewcomer(APlayerController* Controller)
{
    UWorld* World = GetWorld();
    if (!HasAuthority() || !World || !Controller || !IsGateEnabled(World))
    {
        return;
    }
    CrewToMove.push_back(Controller);
    // All queued workers share one deadline. Taking the later time gives the newcomer 30 seconds
    // without shortening the wait of those already queued.
    MoveDeadline = std::max(MoveDeadline, World->GetTimeSeconds() + 30.0);
    MoveCrewInside();
}

void AZorvOfficeDoor::MoveCrewInside()
{
    UWorld* World = GetWorld();
    if (!HasAuthority() || !World || CrewToMove.empty())
    {
        return;
    }
    const TArray<FTransform> Spots = BuildCrewSpots();
    const TArray<TObjectPtr<APlayerController>>& Order = World->GetPlayerControllers();
    const int32 NumSpots = static_cast<int32>(Spots.size());
    // Runs backwards because entries are erased on the way; the ones not yet visited keep their
    // index.
    for (int32 Entry = static_cast<int32>(CrewToMove.size()) - 1; Entry >= 0; --Entry)
    {
        APlayerController* Controller = CrewToMove[Entry].Get();
        if (!Controller)
        {
            CrewToMove.erase(CrewToMove.begin() + Entry);
            continue;
        }
        APawn* Pawn = Controller->GetPawn();
        if (AZorvVehicle* Vehicle = Cast<AZorvVehicle>(Pawn))
        {
            Vehicle->EjectDriver();
            // Ejecting the driver changes which pawn the controller holds, so it has to be read
            // again before the cast below.
            Pawn = Controller->GetPawn();
        }
        AZorvCharacter* Character = Cast<AZorvCharacter>(Pawn);
        // A worker who is knocked down or has no character yet stays in the queue for the next
        // tick.
        if (Character && !Character->Knock.bDown)
        {
            const auto Found = std::find_if(Order.begin(), Order.end(), [Controller](const TObjectPtr<APlayerController>& C) { return C.Get() == Controller; });
            // The index is the place in the world's controller list, not in the queue, so workers
            // moved on different ticks still get different spots.
            const int32 Index = Found == Order.end() ? 0 : static_cast<int32>(Found - Order.begin());
            const FTransform& Spot = Spots[static_cast<size_t>(Index % NumSpots)];
            const int32 Row = Index / NumSpots;
            const FRotator Rotation = Spot.Rotator();
            // When the spots run out, further rows form behind them. With 4 spots, index 5 gets
            // spot 1 in row 1, which is 70 cm back from where that spot faces.
            const FVector Location = Spot.GetLocation() - Rotation.Vector() * (70.0 * Row);
            Character->SetActorLocationAndRotation(Location, Rotation, false, nullptr, ETeleportType::TeleportPhysics);
            if (UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
            {
                // Otherwise a worker who was running or falling would carry that speed into the
                // office.
                Movement->Velocity = FVector::ZeroVector;
            }
            Controller->SetControlRotation(Rotation);
            // A remote worker's view is its own machine's: tell it which way it now faces.
            Character->ClientSetControlRotation(Rotation);
            CrewToMove.erase(CrewToMove.begin() + Entry);
            continue;
        }
        if (World->GetTimeSeconds() > MoveDeadline)
        {
            // Past the deadline the entry is dropped, so a worker who gets up much later is not
            // pulled back into the office in the middle of the shift.
            CrewToMove.erase(CrewToMove.begin() + Entry);
        }
    }
}

TArray<APlayerState*> AZorvOfficeDoor::GetPlayerStates() const
{
    TArray<APlayerState*> Players;
    const UWorld* World = GetWorld();
    if (const AGameStateBase* GameState = World ? World->GetGameState() : nullptr)
    {
        for (const TObjectPtr<APlayerState>& Ptr : GameState->PlayerArray)
        {
            Players.push_back(Ptr.Get());
        }
    }
    return Players;
}

TArray<APlayerState*> AZorvOfficeDoor::GatherLateEmployees() const
{
    TArray<APlayerState*> Late;
    if (GetSiteGameState())
    {
        for (APlayerState* Player : GetPlayerStates())
        {
            const IZorvTimecard* Timecard = IZorvTimecard::Of(Player);
            // Spectators and players without a timecard are never late.
            if (Timecard && !Player->IsOnlyASpectator() && !Timecard->IsClockedIn())
            {
                Late.push_back(Player);
            }
        }
    }
    return Late;
}

FString AZorvOfficeDoor::JoinNames(const TArray<FString>& Names)
{
    FString Out;
    for (size_t Index = 0; Index < Names.size(); ++Index)
    {
        if (Index > 0)
        {
            // The last name is joined with "and", the others with commas: three names give "A, B
            // and C", two give "A and B", and an empty list gives an empty string.
            Out += Index + 1 == Names.size() ? " and " : ", ";
        }
        Out += Names[Index];
    }
    return Out;
}

void AZorvOfficeDoor::OpenDoor(EZorvOfficeDoorState NewState)
{
    IZorvWorkingDay* GameState = GetSiteGameState();
    // Only a shut door can open, so a second call on the same day can neither dock anybody again
    // nor repeat the announcements.
    if (!HasAuthority() || !GameState || DoorState != EZorvOfficeDoorState::Shut || NewState == EZorvOfficeDoorState::Shut)
    {
        return;
    }
    const bool bFallback = NewState == EZorvOfficeDoorState::Fallback;
    const TArray<APlayerState*> Late = bFallback ? GatherLateEmployees() : TArray<APlayerState*>();
    DoorState = NewState;
    // The far past makes the change look older than 1.5 seconds to OnRep_DoorState, so a quiet
    // opening shows the door already open, without swing or sound.
    StateChangedAt = NewState == EZorvOfficeDoorState::Quiet ? -1000.0 : ServerTime();
    FallbackAt = 0.0;
    OnRep_DoorState();
    ForceNetUpdate();
    DockedNames.clear();
    DockedTotalCents = 0;
    GameState->SetShiftGateShut(false);
    if (NewState == EZorvOfficeDoorState::Quiet)
    {
        UE_LOG(LogZorvane, Display, "Office door: open (no gate: %s), day %d", IsGateEnabled(GetWorld()) ? "mid-shift" : "gate off", GameState->GetDay());
        // A quiet opening ends here, with no docking, whistle, radio line or event.
        return;
    }
    int64 LargestDock = 0;
    for (APlayerState* Player : Late)
    {
        // Docking never takes the company below an empty balance.
        const int64 Dock = std::min<int64>(LateDockCents, std::max<int64>(0, GameState->GetBalance()));
        if (Dock > 0)
        {
            GameState->AddMoney(-Dock, Str::Printf("Docked: %s did not clock in", Player->GetPlayerName().c_str()));
        }
        DockedNames.push_back(Player->GetPlayerName());
        DockedTotalCents += Dock;
        LargestDock = std::max(LargestDock, Dock);
    }
    const FString Names = JoinNames(DockedNames);
    // If the countdown runs out but nobody turns out to be late, the opening is announced as an
    // on-time one.
    const bool bSomeoneLate = bFallback && !DockedNames.empty();
    FString Line;
    if (bSomeoneLate)
    {
        // The radio line quotes the largest single dock, while the event below gives the total.
        // Docks of 500 and 200 cents read as $5.00 here and $7.00 there.
        const FString Amount = Str::Printf("$%.2f", static_cast<double>(LargestDock) * 0.01);
        Line = Str::Printf(LateLines[GameState->PickLine(3)], Names.c_str(), Amount.c_str());
    }
    else
    {
        Line = OnTimeLines[GameState->PickLine(4)];
    }
    GameState->CallSite(EZorvSfx::ShiftWhistle, 0.6f);
    GameState->RadioCrew("Duruda", Line, false);
    if (bSomeoneLate)
    {
        GameState->PostEvent(Str::Printf("SHIFT %d STARTED: the door opened after %d s. Docked %s for not clocking in: $%.2f.", GameState->GetDay(),
                                         FMath::RoundToInt(FallbackSeconds), Names.c_str(), static_cast<double>(DockedTotalCents) * 0.01));
    }
    else
    {
        GameState->PostEvent(Str::Printf("SHIFT %d STARTED: the whole crew clocked in. The office door is open.", GameState->GetDay()));
    }
    UE_LOG(LogZorvane, Display, "Office door: open (%s), day %d; docked %s (%lld cents in all)", bFallback ? "fallback" : "crew clocked in",
           GameState->GetDay(), DockedNames.empty() ? "nobody" : Names.c_str(), static_cast<long long>(DockedTotalCents));
}

void AZorvOfficeDoor::OnRep_DoorState()
{
    const bool bOpen = DoorState != EZorvOfficeDoorState::Shut;
    const float Target = bOpen ? OpenYaw : 0.f;
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    // A late joiner or a quiet opening sees the door where it already is, without a sound. A
    // client that has not heard the host's clock yet is a joiner seeing the door as it stands.
    const bool bNoHostClock = !HasAuthority() && ServerTime() <= 0.0;
    if (!HasActorBegunPlay() || bNoHostClock || ServerTime() - StateChangedAt > 1.5)
    {
        // With both yaws at the target, Tick finds nothing left to animate.
        CurrentYaw = SwingFromYaw = Target;
        SwingStartedAt = -100.0;
        ApplyHingeYaw();
        return;
    }
    // A door already at its target needs no swing or sound, unless a swing began less than 2
    // seconds ago. That window outlasts the longest swing, 1.35 seconds, so a door told to shut
    // just after it began to open still gets its new swing.
    if (std::abs(CurrentYaw - Target) <= 0.5f && !(SwingStartedAt >= 0.0 && Now - SwingStartedAt < 2.0))
    {
        return;
    }
    // Starting from the present yaw lets a door reverse halfway without a jump.
    SwingFromYaw = CurrentYaw;
    SwingStartedAt = Now;
    if (UZorvFXSubsystem* FX = UZorvFXSubsystem::Get(this))
    {
        // The offset turns with the actor and not with the hinge, so the sound comes from the
        // doorway however far the leaf has swung.
        const FVector At = GetActorLocation() + GetActorRotation().RotateVector(FVector(0.0, 60.0, 120.0));
        FX->PlaySfx(bOpen ? EZorvSfx::ChuteCreak : EZorvSfx::Drop, At, bOpen ? 0.9f : 0.7f);
    }
}

FText AZorvOfficeDoor::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    const IZorvWorkingDay* GameState = GetSiteGameState();
    if (DoorState != EZorvOfficeDoorState::Shut || !GameState)
    {
        return FText::GetEmpty();
    }
    int32 Counted = 0;
    int32 In = 0;
    GameState->CountClockedIn(Counted, In);
    if (FallbackAt > 0.0)
    {
        // Rounded up, so 12.2 seconds left reads as 13 and 0 appears only when the time is over.
        // The floor at 0 covers the moment between the deadline and the arrival of the new door
        // state.
        const int32 Left = std::max(0, static_cast<int32>(std::ceil(FallbackAt - ServerTime())));
        return FText::Format(FText::MakeLocalized("ZorvOfficeDoor", "ShutCounting",
                                                  "Door: shut until everyone has clocked in ({0}/{1}). Opens anyway in {2} s."),
                             In, Counted, Left);
    }
    return FText::Format(
        FText::MakeLocalized("ZorvOfficeDoor", "Shut", "Door: shut until everyone has clocked in ({0}/{1}). [E] the safety poster by the time clock."),
        In, Counted);
}

bool AZorvOfficeDoor::CanInteract(IZorvWorker* Worker) const
{
    (void)Worker;
    // The door accepts interaction in every state; Interact itself ignores an open one.
    return true;
}

void AZorvOfficeDoor::Interact(IZorvWorker* Worker)
{
    if (!Worker || DoorState != EZorvOfficeDoorState::Shut)
    {
        return;
    }
    // Interacting only explains the wait. It changes no state, so no worker can open the door by
    // hand.
    Worker->ClientMessage(FText::MakeLocalized(
        "ZorvOfficeDoor", "Locked",
        "It's locked. SHIFT STARTS WHEN EVERYONE HAS CLOCKED IN. (Read the safety poster by the time clock.)"));
}

// Removes the work lights standing on the old loaner spots and returns how many went. A client
// removes none and gets 0.
int32 AZorvOfficeDoor::ReturnLoanerWorkLights(UWorld* World)
{
    if (!World || World->GetNetMode() == NM_Client)
    {
        return 0;
    }
    int32 Returned = 0;
    for (AZorvWorkLight* Light : TActorRange<AZorvWorkLight>(World))
    {
        const FVector Location = Light->GetActorLocation();
        const bool bOnSpot = std::any_of(std::begin(LoanerSpots), std::end(LoanerSpots), [&Location](const FVector2D& Spot) {
            const double Dx = Location.X - Spot.X;
            const double Dy = Location.Y - Spot.Y;
            // Distance is measured on the ground plan, ignoring height, and squared to save the
            // root. A light 50 and 60 cm off gives 6100, within the 6400 allowed, and goes; one 60
            // and 60 off gives 7200 and stays.
            return Dx * Dx + Dy * Dy <= 80.0 * 80.0;
        });
        if (bOnSpot)
        {
            Light->Destroy();
            ++Returned;
        }
    }
    // The crew gets one message however many lights went, and none when nothing was removed.
    if (Returned > 0)
    {
        UE_LOG(LogZorvane, Display, "LoadWorld: %d free camp work light(s) on their old fixed spots went back to the stores (ZORV-34)", Returned);
        if (IZorvWorkingDay* GameState = IZorvWorkingDay::Find(World))
        {
            GameState->PostEvent("The camp's loaner work lights went back to the stores. The catalog has them: Tripod Work Light, $25.");
        }
    }
    return Returned;
}
