// "lanjoin" on the site: the client half of a LAN join. The menu found the host's site in the
// LAN list and joined it; here the client checks the ground arrived and the crew roster, walks
// out of the site office by movement input alone, digs for eight seconds into its spoil sack
// and quits to the menu, which rejoins the same host by address. On that second arrival the
// rejoining worker must have its sack back.
// The pair's launcher starts the host with the same name: on a listen server it plays a site a
// few days in, whose crew has its first spoil sack, sees the joiner arrive, leave and come back,
// then ends its run.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/GameStateBase.h"
#include "Engine/World/World.h"
#include "Zorvane/Camp/ZorvOfficeDoor.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestProtocol.h"
#include "Zorvane/Test/ZorvMenuAutoTest.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"
#include "ZorvTerrain/Public/ZorvTerrainActor.h"

#include <cmath>

namespace
{
struct FOfficeWalk
{
    TWeakObjectPtr<AZorvCharacter> Worker;
    int32 Next = 0;
    TArray<FVector> Points;
    FVector LastLocation = FVector::ZeroVector;
};

FOfficeWalk& Walk()
{
    static FOfficeWalk State;
    return State;
}

float& WalkEnd()
{
    static float Value = -1.f;
    return Value;
}

bool IsSynced(const FZorvScenarioContext& C) { return C.IsTerrainReady() && C.Terrain->bSynced; }

int32 CrewCount(const FZorvScenarioContext& C) { return C.World && C.World->GetGameState() ? int32(C.World->GetGameState()->PlayerArray.size()) : 0; }

void FirstArrival(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    AZorvCharacter* Worker = C.Character;
    switch (R.Step)
    {
    case 0:
        if (R.After(3.f) && IsSynced(C))
        {
            R.Check(true, "joined the host's site from the LAN list; terrain synced");
            R.Check(CrewCount(C) >= 2, Str::Printf("crew roster lists %d players", CrewCount(C)));
            C.Controller->bCrewBoardOpen = true;
            R.NextStep();
        }
        break;
    case 1:
        if (R.AtTime(1.5f))
        {
            R.Shot("01_roster");
        }
        if (R.AtTime(1.9f))
        {
            C.Controller->bCrewBoardOpen = false;
            Worker->Inventory->SetActiveSlot(0);
            Worker->ServerSetSlot(0);
            WalkEnd() = -1.f;
        }
        if (R.After(1.9f) && WalkEnd() < 0.f)
        {
            if (ZorvAutoTestLanJoin::WalkOutOfOffice(R, Worker, FVector(-1800, 1200, 0)) || R.After(25.f))
            {
                WalkEnd() = R.StepTime;
            }
        }
        if (WalkEnd() >= 0.f)
        {
            const double Sway = 90.0 * std::sin(1.7 * R.StepTime);
            AZorvAutoTest::LookAt(Worker, Worker->GetActorLocation() + FVector(150.0, Sway, -150.0));
            if (R.AtTime(WalkEnd() + 0.2f))
            {
                Worker->OnPrimaryStarted();
            }
            if (R.After(WalkEnd() + 8.f))
            {
                Worker->OnPrimaryCompleted();
                R.NextStep();
            }
        }
        break;
    case 2:
        if (R.After(2.f))
        {
            GZorvMenuTestSack = Worker->GetSackLitres();
            R.Check(GZorvMenuTestSack > 10.f, Str::Printf("client dug %.0f L into its spoil sack", GZorvMenuTestSack));
            GZorvMenuTestStage = 2;
            UE_LOG(LogZorvane, Log, "AUTOTEST lanjoin: leaving the site (sack %.0f L)", GZorvMenuTestSack);
            C.Controller->QuitToMenu();
            R.Step = ZorvAutoTest::FinishedStep;
        }
        break;
    default:
        break;
    }
}

void SecondArrival(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    switch (R.Step)
    {
    case 0:
        if (R.After(4.f) && IsSynced(C))
        {
            const float Sack = C.Character->GetSackLitres();
            R.Check(std::abs(Sack - GZorvMenuTestSack) < 2.f,
                    Str::Printf("rejoining player got their kit back (sack %.0f L, had %.0f L)", Sack, GZorvMenuTestSack));
            R.Shot("03_rejoined");
            R.NextStep();
        }
        break;
    case 1:
        if (R.After(2.f))
        {
            R.Finish();
        }
        break;
    default:
        break;
    }
}
struct FLanHostRun
{
    int32 Arrivals = 0;
    int32 Departures = 0;
    int32 LastCrew = 1;
};

FLanHostRun& HostRun()
{
    static FLanHostRun State;
    return State;
}

void LanHost(FZorvScenarioContext& C)
{
    AZorvAutoTest& R = C.Runner;
    FLanHostRun& H = HostRun();
    switch (R.Step)
    {
    case 0:
        if (R.After(2.f) && C.GameState)
        {
            H = FLanHostRun();
            AZorvAutoTest::GrantSackUpgrades(C.World, 1);
            R.Check(C.Character->GetSackCapacity() > 10.f, Str::Printf("the crew's first spoil sack is issued (%.0f L)", C.Character->GetSackCapacity()));
            R.NextStep();
        }
        break;
    case 1:
    {
        const int32 Crew = CrewCount(C);
        H.Arrivals += Crew > H.LastCrew ? 1 : 0;
        H.Departures += Crew < H.LastCrew ? 1 : 0;
        H.LastCrew = Crew;
        if (H.Arrivals >= 2 && H.Departures >= 2)
        {
            R.Check(true, Str::Printf("the LAN joiner arrived, left and came back (%d arrivals, %d departures)", H.Arrivals, H.Departures));
            R.Finish();
        }
        break;
    }
    default:
        break;
    }
}
} // namespace

namespace ZorvAutoTestLanJoin
{
bool WalkOutOfOffice(AZorvAutoTest& Runner, AZorvCharacter* Worker, const FVector& Target)
{
    const AZorvOfficeDoor* Door = Worker ? AZorvOfficeDoor::Find(Worker) : nullptr;
    if (!Door)
    {
        return true;
    }
    (void)Runner;
    FOfficeWalk& W = Walk();
    const FVector Here = Worker->GetActorLocation();
    // A host that corrects the worker's move puts it back where the host last had it, perhaps
    // in the office again: the walk lines up with the door afresh from there.
    const bool bPutBack = W.Worker.Get() == Worker && FVector::Dist(Here, W.LastLocation) > 150.0 && Door->IsInsideOffice(Here);
    W.LastLocation = Here;
    if (bPutBack)
    {
        UE_LOG(LogZorvane, Log, "AUTOTEST lanjoin: the host put the worker back at (%.0f, %.0f, %.0f); walking out again", Here.X, Here.Y, Here.Z);
        W.Worker = nullptr;
    }
    if (W.Worker.Get() != Worker)
    {
        W.Worker = Worker;
        W.Next = 0;
        W.Points.clear();
        if (!Door->IsInsideOffice(Worker->GetActorLocation()))
        {
            return true;
        }
        const FTransform Office = Door->GetOfficePoint();
        const FVector Local = Office.InverseTransformPosition(Worker->GetActorLocation());
        W.Points = {Office.TransformPosition(FVector(120.0, Local.Y, 0.0)), Office.TransformPosition(FVector(150.0, 0.0, 0.0)),
                    Office.TransformPosition(FVector(600.0, 0.0, 0.0)), FVector(-3300, -100, 0), FVector(-2700, -100, 0), Target};
    }
    while (W.Next < int32(W.Points.size()))
    {
        const FVector To = W.Points[W.Next] - Worker->GetActorLocation();
        const FVector Flat(To.X, To.Y, 0.0);
        if (Flat.SizeSquared() >= 1600.0)
        {
            Worker->AddMovementInput(Flat.GetSafeNormal(), 1.f);
            return false;
        }
        W.Next += 1;
    }
    return true;
}
} // namespace ZorvAutoTestLanJoin

namespace ZorvScenarios
{
void LanJoin(FZorvScenarioContext& Context)
{
    if (Context.World->GetNetMode() == NM_ListenServer)
    {
        LanHost(Context);
    }
    else if (GZorvMenuTestStage < 2)
    {
        FirstArrival(Context);
    }
    else
    {
        SecondArrival(Context);
    }
}
} // namespace ZorvScenarios
