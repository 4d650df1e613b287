// "vehicle" and "excavator": the drivable site machines on any site, at fixed world points.
// "vehicle" loads 600 L of soil into a site dumper, gets the worker in, drives it forward and into
// a turn, brakes, tips the bed and gets out. "excavator" parks a dumper beside an excavator, gets
// the worker into the excavator, digs until the bucket is full, swings it over the dumper's bed
// and empties it there. The inputs go through the machines' own server calls. "vehiclehud" drives a
// dumper holding 600 L of soil under the first shift's soil delivery and two more deliveries, and
// photographs the HUD with the work orders and the cargo line whole.

#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Building/ZorvPileActor.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvWorkOrderState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/UI/ZorvDrawLog.h"
#include "Zorvane/Vehicles/ZorvExcavator.h"
#include "Zorvane/Vehicles/ZorvVehicle.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
/// The number each scenario keeps between ticks: the dumper's X when the drive starts, or its
/// load before the bucket is emptied.
float GKept = 0.f;

// The excavator's bites as the scenario took them: how many, how many of them into a bucket that
// was already full, the shortest gap between two (s, world time), and the bucket's load after
// the first.
struct FBiteLog
{
    int32 Bites = 0;
    int32 IntoFullBucket = 0;
    double LastAt = -1.0;
    double ShortestGap = 1e9;
    float FirstBiteLitres = 0.f;
};
FBiteLog GBites;

template <typename T> T* SpawnMachine(FZorvScenarioContext& C, const FVector& At, const char* ToolId)
{
    return Cast<T>(ZorvAutoTest::SpawnVehicle(C.World, C.Registry, T::StaticClass(), FName(ToolId), At, 0.f));
}

AZorvVehicle* FirstDumper(UWorld* World)
{
    for (AZorvVehicle* Vehicle : TActorRange<AZorvVehicle>(World))
    {
        if (!Cast<AZorvExcavator>(Vehicle))
        {
            return Vehicle;
        }
    }
    return nullptr;
}

AZorvExcavator* FirstExcavator(UWorld* World)
{
    for (AZorvExcavator* Excavator : TActorRange<AZorvExcavator>(World))
    {
        return Excavator;
    }
    return nullptr;
}

FString Where(const FVector& V) { return Str::Printf("X=%3.3f Y=%3.3f Z=%3.3f", V.X, V.Y, V.Z); }

bool Ready(FZorvScenarioContext& C) { return C.Runner.PastTime(4.0f) && C.IsTerrainReady() && C.Registry; }

/// The dumper scenarios' start: in step 0, once the site is ready, a site dumper parked 3 m
/// from the worker; in step 1, that dumper. Null otherwise; step 1 without a dumper fails the
/// run and finishes it.
AZorvVehicle* ParkedDumper(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (Runner.Step == 0 && Ready(C))
    {
        GKept = 0.f;
        SpawnMachine<AZorvVehicle>(C, FVector(-3900, 1400, 160), "Dumper");
        C.Character->SetActorLocation(FVector(-3900, 1100, 150), false, nullptr, ETeleportType::TeleportPhysics);
        Runner.NextStep();
        return nullptr;
    }
    if (Runner.Step != 1)
    {
        return nullptr;
    }
    AZorvVehicle* Dumper = FirstDumper(C.World);
    if (!Dumper)
    {
        Runner.Check(false, "dumper spawned");
        Runner.Finish();
    }
    return Dumper;
}

/// 600 L of soil into the dumper's bed, and the worker into its seat.
void LoadSoilAndBoard(FZorvScenarioContext& C, AZorvVehicle& Dumper)
{
    if (UZorvResourceDef* Soil = C.Registry->FindResource("Soil"))
    {
        Dumper.AddBulk(Soil, 600.f, nullptr);
    }
    C.Runner.Check(Dumper.CargoLitres > 590.f, "dumper accepts 600 L of soil");
    Dumper.Interact(C.Character);
    C.Runner.Check(C.Controller && C.Controller->GetPawn() == &Dumper, "player is driving the dumper");
}

/// What the HUD draws while "vehiclehud" listens, and the scope that has it listen.
TUniquePtr<FZorvDrawLog> GHudLog;
TUniquePtr<FZorvDrawLog::FScope> GHudLogScope;

/// The shipped orders by id, fresh (no progress), in this order.
TArray<FZorvWorkOrderState> FreshOrders(const UZorvContentRegistry& Registry, std::initializer_list<const char*> Ids)
{
    TArray<FZorvWorkOrderState> Out;
    for (const char* Id : Ids)
    {
        for (const TObjectPtr<UZorvWorkOrderDef>& Def : Registry.WorkOrders)
        {
            if (Def && Def->OrderId == FName(Id))
            {
                FZorvWorkOrderState State;
                State.Def = Def.Get();
                Out.push_back(State);
            }
        }
    }
    return Out;
}
} // namespace

namespace ZorvScenarios
{
void Vehicle(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Pawn = *C.Character;
    AZorvVehicle* Dumper = ParkedDumper(C);
    if (!Dumper)
    {
        return;
    }
    const float T = Runner.StepTime;
    if (Runner.AtTime(2.0f))
    {
        LoadSoilAndBoard(C, *Dumper);
        GKept = float(Dumper->GetActorLocation().X);
    }
    if (T > 2.2f && T < 8.0f)
    {
        ZorvAutoTest::DriveVehicle(Dumper, 1.0f, T > 5.0f ? 0.4f : 0.f, false);
    }
    if (Runner.AtTime(6.0f))
    {
        Runner.Shot("driving");
    }
    if (T > 8.0f && T < 10.0f)
    {
        ZorvAutoTest::DriveVehicle(Dumper, 0.f, 0.f, true);
    }
    if (Runner.AtTime(10.0f))
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST dumper at %s, speed now %.1f km/h, up %.2f", Where(Dumper->GetActorLocation()).c_str(),
               double(Dumper->GetSpeedKmh()), Dumper->GetActorUpVector().Z);
        const double Moved = Dumper->GetActorLocation().X - double(GKept);
        Runner.Check(std::fabs(Moved) > 800.0, Str::Printf("dumper drove %.0f m", Moved / 100.0));
        Runner.Check(Dumper->GetActorUpVector().Z > 0.8, "dumper stayed upright");
        Dumper->ServerDump(true);
    }
    if (Runner.PastTime(15.0f))
    {
        Dumper->ServerDump(false);
        float Piled = 0.f;
        for (const AZorvPileActor* Pile : TActorRange<AZorvPileActor>(C.World))
        {
            Piled += Pile->Litres;
        }
        Runner.Check(Dumper->CargoLitres < 10.f && Piled > 500.f, Str::Printf("tipping bed dumped the load (%.0f L in piles)", double(Piled)));
        Runner.Shot("dumped");
        Dumper->EjectDriver();
        Runner.Check(C.Controller && C.Controller->GetPawn() == &Pawn, "player got out");
        Runner.Finish();
    }
}

void Excavator(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter& Pawn = *C.Character;
    if (Runner.Step == 0)
    {
        if (!Ready(C))
        {
            return;
        }
        GKept = 0.f;
        SpawnMachine<AZorvExcavator>(C, FVector(-1800, 2000, 170), "Excavator");
        SpawnMachine<AZorvVehicle>(C, FVector(-1650, 1620, 170), "Dumper");
        Pawn.SetActorLocation(FVector(-2200, 2300, 150), false, nullptr, ETeleportType::TeleportPhysics);
        Runner.NextStep();
        return;
    }
    if (Runner.Step != 1)
    {
        return;
    }
    AZorvExcavator* Digger = FirstExcavator(C.World);
    AZorvVehicle* Dumper = FirstDumper(C.World);
    if (!Digger || !Dumper)
    {
        Runner.Check(false, "excavator and dumper spawned");
        Runner.Finish();
        return;
    }
    const float T = Runner.StepTime;
    if (Runner.AtTime(2.5f))
    {
        Digger->Interact(&Pawn);
        Runner.Check(C.Controller && C.Controller->GetPawn() == Digger, "player is driving the excavator");
        GKept = 0.f;
        GBites = FBiteLog();
    }
    if (T > 3.0f && T < 12.0f)
    {
        Digger->ServerSetAim(Digger->GetActorLocation() + Digger->GetActorForwardVector() * 330.0 - FVector(0, 0, 100));
        const double Due = Digger->NextBiteAt;
        const bool bWasFull = Digger->CargoLitres >= Digger->CapacityLitres - 1.f;
        Digger->DigBite();
        if (Digger->NextBiteAt != Due)
        {
            GBites.IntoFullBucket += bWasFull ? 1 : 0;
            const double Now = C.World->GetTimeSeconds();
            GBites.ShortestGap = GBites.LastAt >= 0.0 ? std::min(GBites.ShortestGap, Now - GBites.LastAt) : GBites.ShortestGap;
            GBites.LastAt = Now;
            GBites.FirstBiteLitres = GBites.Bites == 0 ? Digger->CargoLitres : GBites.FirstBiteLitres;
            ++GBites.Bites;
        }
    }
    if (Runner.AtTime(7.0f))
    {
        Runner.Shot("digging");
    }
    if (Runner.AtTime(12.0f))
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST excavator bucket %.0f L, tip %s", double(Digger->CargoLitres), Where(Digger->GetBucketTip()).c_str());
        Runner.Check(Digger->CargoLitres > 120.f, Str::Printf("excavator filled its bucket (%.0f L)", double(Digger->CargoLitres)));
        // Its bucket holds 250 L, it bites once every 0.9 s at most (nine seconds of digging are
        // ten bites at the most), and a full bucket takes no more bites.
        Runner.Check(Digger->CargoLitres >= 249.f && Digger->CargoLitres <= 250.01f,
                     Str::Printf("excavator filled its bucket to its 250 L and no further (%.1f L)", double(Digger->CargoLitres)));
        Runner.Check(GBites.Bites >= 1 && GBites.Bites <= 10 && GBites.IntoFullBucket == 0 && (GBites.Bites == 1 || GBites.ShortestGap >= 0.9 - 1e-3) &&
                         GBites.FirstBiteLitres > 0.f,
                     Str::Printf("excavator bit %d times, none into a full bucket (%d), at least 0.9 s apart (%.2f s at the closest), the first bite %.0f L",
                                 GBites.Bites, GBites.IntoFullBucket, GBites.Bites > 1 ? GBites.ShortestGap : 0.0, double(GBites.FirstBiteLitres)));
        GKept = Dumper->CargoLitres;
    }
    if (T > 12.0f && T < 17.0f)
    {
        Digger->ServerSetAim(Dumper->GetActorLocation() - Dumper->GetActorForwardVector() * 90.0 + FVector(0, 0, 120));
    }
    if (Runner.AtTime(16.0f))
    {
        Runner.Shot("over_truck");
    }
    if (Runner.AtTime(17.0f))
    {
        UE_LOG(LogZorvane, Display, "AUTOTEST excavator at %s (yaw %.0f, house %.0f) empties at %s over the dumper at %s",
               Where(Digger->GetActorLocation()).c_str(), Digger->GetActorRotation().Yaw, double(Digger->HouseYawDeg), Where(Digger->AimTarget).c_str(),
               Where(Dumper->GetActorLocation()).c_str());
        const float Emptied = Digger->EmptyBucket();
        const float Gain = Dumper->CargoLitres - GKept;
        const float Before = GKept;
        Runner.Check(Emptied > 0.f && Gain > 0.8f * Emptied,
                     Str::Printf("bucket emptied into the dumper (%.0f L of %.0f)", double(Gain), double(Emptied)));
        // The whole bucket goes into the bed below it, none of it onto the ground.
        Runner.Check(Emptied >= 249.f && std::abs(Gain - Emptied) < 0.5f && Digger->CargoLitres <= 0.f && Dumper->CargoLitres <= Before + 250.01f,
                     Str::Printf("the whole bucket went into the bed (%.1f L emptied, the bed %.1f L up, the bucket %.1f L)", double(Emptied), double(Gain),
                                 double(Digger->CargoLitres)));
    }
    if (Runner.AtTime(19.0f))
    {
        Runner.Shot("loaded");
    }
    if (Runner.PastTime(20.0f))
    {
        Digger->EjectDriver();
        Runner.Finish();
    }
}

void VehicleHud(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvVehicle* Dumper = ParkedDumper(C);
    if (!Dumper)
    {
        return;
    }
    AZorvHUD* Hud = C.Controller ? C.Controller->GetHUD<AZorvHUD>() : nullptr;
    if (!Hud || !C.GameState)
    {
        Runner.Check(false, "the site's HUD and game state");
        Runner.Finish();
        return;
    }
    if (Runner.AtTime(1.0f))
    {
        LoadSoilAndBoard(C, *Dumper);
    }
    if (Runner.StepTime > 1.0f)
    {
        // Set on every tick, so that no refresh of the orders puts another one in the lead.
        C.GameState->ActiveOrders = FreshOrders(*C.Registry, {"Q02", "Q10", "Q19"});
    }
    if (Runner.AtTime(2.0f))
    {
        GHudLog = std::make_unique<FZorvDrawLog>();
        GHudLogScope = std::make_unique<FZorvDrawLog::FScope>(*GHudLog);
    }
    if (Runner.AtTime(3.0f) && GHudLog)
    {
        Runner.Shot("long_texts");
        // The work-order column on the left and the vehicle panel at the bottom right.
        const float Right = Hud->UIContext.ContentWidth() - 476;
        int32 Whole = 0, Cut = 0;
        bool bCargo = false;
        for (const FZorvDrawRecord& R : GHudLog->TextRecords())
        {
            if ((R.X < 626 && R.Y < 600) || (R.X >= Right && R.Y >= 880))
            {
                const bool bCut = R.Text.find("\xE2\x80\xA6") != FString::npos;
                Cut += bCut;
                Whole += !bCut;
                bCargo = bCargo || Str::Contains(R.Text, "of Soil");
                if (bCut)
                {
                    UE_LOG(LogZorvane, Display, "AUTOTEST cut text: %s", R.Text.c_str());
                }
            }
        }
        GHudLogScope.reset();
        GHudLog.reset();
        Runner.Check(Whole > 0 && Cut == 0, Str::Printf("the work orders and the dumper's panel drew %d texts whole, %d cut", Whole, Cut));
        Runner.Check(bCargo, "the dumper's cargo line names its soil");
    }
    if (Runner.PastTime(3.5f))
    {
        Dumper->EjectDriver();
        Runner.Finish();
    }
}
} // namespace ZorvScenarios
