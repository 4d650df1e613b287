// "processing" and "processingcheck": the site's first processing line. "processing" puts a coal
// generator, an ore washer and a smelter down in front of the worker, the smelter standing clear
// of the washer with its hopper in reach of the washer's chute, pours coal into the generator and
// the firebox and iron ore into the washer, and watches the concentrate go over into the smelter
// and come out as iron ingots worth more than the ore; the first furnace brings the company parts
// bin, the worker takes the ingots off the tray and stores them in it, and the site is saved as
// "ProcessingCheck".
// "processingcheck" continues that site and finds the generator's fuel, the machines' contents
// and the parts in the bin kept.
//   "procmphost" / "procmpclient"  the same line run by a host once a crew member has joined;
//   the client, a process of its own, sees the generator's load, the running washer, the ingots
//   on the smelter's tray and the parts bin through the replicated game alone.

#include "Engine/Core/StringUtil.h"
#include "Engine/Physics/HitResult.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Processing/ZorvPartsBin.h"
#include "Zorvane/Processing/ZorvProcessor.h"
#include "Zorvane/Processing/ZorvSmelter.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestGate.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"

#include <algorithm>

namespace
{
struct FProcessingRun
{
    TWeakObjectPtr<AZorvGenerator> Generator;
    TWeakObjectPtr<AZorvProcessor> Washer;
    TWeakObjectPtr<AZorvSmelter> Smelter;
    float OreLitres = 0.f;
};

FProcessingRun& Run()
{
    static FProcessingRun State;
    return State;
}

// Puts a machine of Kit down on the ground at X, Y, facing +x, as a worker would.
template <typename T> T* PutDown(UWorld* World, UZorvToolDef* Kit, double X, double Y)
{
    FHitResult Hit;
    const FCollisionQueryParams Params(FName("ZorvProcGround"), false);
    const double Z = World->LineTraceSingleByChannel(Hit, FVector(X, Y, 3000.0), FVector(X, Y, -3000.0), ECC_WorldStatic, Params) ? Hit.ImpactPoint.Z : 0.0;
    const FTransform At(FVector(X, Y, Z));
    T* Machine = World->SpawnActorDeferred<T>(T::StaticClass(), At, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    if (Machine)
    {
        Machine->SourceTool = Kit;
        Machine->bJustPlaced = true;
        Machine->FinishSpawning(At);
    }
    return Machine;
}

template <typename T> T* First(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
    {
        return Actor;
    }
    return nullptr;
}

// Puts the line down by the stores and feeds it: two checks. False when it could not.
bool SetUpLine(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    const UZorvContentRegistry* Reg = C.Registry;
    FProcessingRun& S = Run();
    UZorvResourceDef* Coal = Reg->FindResource("Coal");
    UZorvResourceDef* Ore = Reg->FindResource("IronOre");
    UZorvResourceDef* Ingot = Reg->FindResource("IronIngot");
    {
        // On the open ground by the stores, where the company puts the parts bin.
        const FVector Base(-4700.0, -1900.0, 0.0);
        S.Generator = PutDown<AZorvGenerator>(C.World, Reg->FindTool("Generator"), Base.X - 300.0, Base.Y - 300.0);
        S.Washer = PutDown<AZorvProcessor>(C.World, Reg->FindTool("OreWasher"), Base.X, Base.Y);
        // The smelter clear of the washer's frame and chute (its skid starts 38 cm past the frame),
        // its hopper mouth 70 cm on from the chute's, well within the chute's reach.
        S.Smelter = PutDown<AZorvSmelter>(C.World, Reg->FindTool("Smelter"), Base.X + 210.0, Base.Y - 10.0);
        Runner.Check(S.Generator.Get() && S.Washer.Get() && S.Smelter.Get() && Coal && Ore && Ingot, "a generator, a washer and a smelter stand on the site");
        if (S.Washer.Get())
        {
            // In front of the pair, looking at the middle of the two, the held tool out of the way.
            const FVector Front = S.Washer->GetActorLocation();
            C.Character->SetActorLocation(Front + FVector(105.0, -430.0, 130.0), false, nullptr, ETeleportType::TeleportPhysics);
            AZorvAutoTest::LookAt(C.Character, Front + FVector(105.0, 0.0, 70.0));
            ZorvAutoTest::ShowViewModel(C.Character, false);
        }
        if (!S.Generator.Get() || !S.Washer.Get() || !S.Smelter.Get() || !Coal || !Ore)
        {
            Runner.Finish();
            return false;
        }
        const float Fuelled = S.Generator->AddBulk(Coal, 60.f, C.Character);
        S.Smelter->AddBulk(Coal, 40.f, C.Character);
        S.OreLitres = S.Washer->AddBulk(Ore, 120.f, C.Character);
        Runner.Check(Fuelled == 60.f && S.OreLitres == 120.f && S.Smelter->FuelLitres == 40.f,
                     Str::Printf("coal into the generator (%.0f kWh) and the firebox, %.0f L of iron ore into the washer", S.Generator->FuelKWh, S.OreLitres));
    }
    return true;
}
void Processing(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    const UZorvContentRegistry* Reg = C.Registry;
    FProcessingRun& S = Run();
    if (!C.GameState || !Reg || !C.IsTerrainReady())
    {
        return;
    }
    UZorvResourceDef* Ore = Reg->FindResource("IronOre");
    UZorvResourceDef* Ingot = Reg->FindResource("IronIngot");
    if (Runner.Step == 0 && Runner.After(4.f))
    {
        if (SetUpLine(C))
        {
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step == 1 && Runner.After(3.f))
    {
        Runner.Check(S.Washer->bPowered && S.Smelter->bPowered && S.Generator->LoadKW > 3.49f && S.Generator->LoadKW < 3.51f,
                     Str::Printf("the generator powers both machines: load %.1f kW", S.Generator->LoadKW));
        Runner.Check(S.Washer->State == EZorvMachineState::Running, "washer: " + S.Washer->GetStatusText().ToString());
        AZorvPartsBin* Bin = First<AZorvPartsBin>(C.World);
        Runner.Check(Bin && Bin->SourceTool, "the first furnace brought the company parts bin to the stores");
        Runner.Shot("01_machines");
        Runner.NextStep();
        return;
    }
    if (Runner.Step == 2)
    {
        const bool bMade = S.Smelter->OutputAmount >= 3.f;
        if (!bMade && !Runner.After(60.f))
        {
            return;
        }
        const float Worth = S.Smelter->OutputMade * float(Ingot->BaseValueCents);
        const float OreWorth = S.Washer->LitresProcessed * float(Ore->BaseValueCents);
        Runner.Check(bMade && S.Smelter->OutputResource.Get() == Ingot && S.Smelter->GetTrayCount() >= 3,
                     Str::Printf("the concentrate went over into the smelter and came out as %.0f iron ingots on its tray", S.Smelter->OutputAmount));
        Runner.Check(Worth > OreWorth, Str::Printf("the ingots are worth %.0f c, the %.1f L of ore behind them %.0f c", Worth, S.Washer->LitresProcessed, OreWorth));
        Runner.Check(C.GameState->IsUnlocked("First.Ingot"), "the site's first ingot is noted");
        Runner.Shot("02_ingots");
        // Off the tray and into the bin, by hand.
        C.Character->Inventory->SetSlot(C.Character->Inventory->ActiveSlot, FZorvItemInstance());
        S.Smelter->Interact(C.Character);
        AZorvPartsBin* Bin = First<AZorvPartsBin>(C.World);
        const FZorvItemInstance Held = C.Character->Inventory->GetActiveItem();
        const int32 Taken = int32(Held.Amount);
        if (Bin)
        {
            Bin->Interact(C.Character);
        }
        Runner.Check(Held.Resource.Get() == Ingot && Taken >= 3 && Bin && Bin->CountOf("IronIngot") == Taken,
                     Str::Printf("took %d ingots off the tray and stored them in the parts bin (%d in store)", Taken, Bin ? Bin->CountOf("IronIngot") : 0));
        AZorvGameMode* GameMode = C.World->GetAuthGameMode<AZorvGameMode>();
        const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make("ProcessingCheck");
        Runner.Check(GameMode && Slot && GameMode->SaveWorld(*Slot, true, false), "saved slot ProcessingCheck");
        Runner.Finish();
    }
}

void ProcessingCheck(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (Runner.Step != 0 || !Runner.After(5.f) || !C.GameState || !C.IsTerrainReady())
    {
        return;
    }
    const AZorvGenerator* Generator = First<AZorvGenerator>(C.World);
    const AZorvSmelter* Smelter = First<AZorvSmelter>(C.World);
    const AZorvPartsBin* Bin = First<AZorvPartsBin>(C.World);
    AZorvProcessor* Washer = nullptr;
    for (AZorvProcessor* Machine : TActorRange<AZorvProcessor>(C.World))
    {
        Washer = Machine->MachineTag == FName("Washer") ? Machine : Washer;
    }
    Runner.Check(Generator && Generator->FuelKWh > 100.f, Str::Printf("the generator kept its fuel: %.1f kWh", Generator ? Generator->FuelKWh : 0.f));
    Runner.Check(Smelter && Smelter->FuelResource && Smelter->FuelLitres > 1.f,
                 Str::Printf("the smelter kept the coal in its firebox: %.1f L", Smelter ? Smelter->FuelLitres : 0.f));
    Runner.Check(Washer && Smelter && (Washer->InputLitres > 0.f || Smelter->InputLitres > 0.f || Smelter->OutputAmount > 0.f || Smelter->OutputCarry > 0.f),
                 "the washer and the smelter kept what they held");
    Runner.Check(Bin && Bin->CountOf("IronIngot") >= 3, Str::Printf("the parts bin kept its ingots: %d", Bin ? Bin->CountOf("IronIngot") : 0));
    Runner.Finish();
}

void ProcessingCrew(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    FProcessingRun& S = Run();
    if (!C.GameState || !C.Registry || !C.IsTerrainReady())
    {
        return;
    }
    if (Str::EqualsIgnoreCase(Runner.Scenario, "procmphost"))
    {
        int32 Clocked = 0;
        if (Runner.Step == 0)
        {
            if (ZorvAutoTestGate::CountCrew(C.GameState, Clocked) >= 2 && Runner.After(5.f))
            {
                if (SetUpLine(C))
                {
                    Runner.NextStep();
                }
            }
            else if (Runner.After(180.f))
            {
                Runner.Check(false, "host: the client joined");
                Runner.Finish();
            }
            return;
        }
        // The client looks meanwhile; the site stays open until it has gone (or a minute has
        // passed: a loaded host's minute can outlast the client's whole look).
        if (Runner.Step == 1 && (Runner.After(60.f) || ZorvAutoTestGate::CountCrew(C.GameState, Clocked) < 2))
        {
            Runner.Finish();
        }
        return;
    }
    // The client: everything it checks came over the wire.
    const AZorvGenerator* Generator = First<AZorvGenerator>(C.World);
    const AZorvSmelter* Smelter = First<AZorvSmelter>(C.World);
    const AZorvPartsBin* Bin = First<AZorvPartsBin>(C.World);
    const AZorvProcessor* Washer = nullptr;
    for (AZorvProcessor* Machine : TActorRange<AZorvProcessor>(C.World))
    {
        Washer = Machine->MachineTag == FName("Washer") ? Machine : Washer;
    }
    if (Runner.Step == 0 && Washer && Washer->State == EZorvMachineState::Running)
    {
        S.OreLitres = Washer->InputLitres;
        Runner.Check(!C.World->GetAuthGameMode() && Generator && Generator->LoadKW > 3.49f && Generator->LoadKW < 3.51f && Generator->FuelKWh > 0.f,
                     Str::Printf("client: the host's generator carries %.1f kW on %.1f kWh", Generator ? Generator->LoadKW : 0.f,
                                 Generator ? Generator->FuelKWh : 0.f));
        Runner.Check(Washer->bPowered && Washer->InputResource && Washer->GetStatusText().ToString() == "RUNNING - 32 clods a minute",
                     "client: the washer reads " + Washer->GetStatusText().ToString());
        Runner.NextStep();
        return;
    }
    if (Runner.Step == 1 && Smelter && Smelter->OutputAmount >= 2.f && Smelter->GetTrayCount() >= 2)
    {
        Runner.Check(Washer && Washer->InputLitres < S.OreLitres && Smelter->OutputResource && Smelter->OutputResource->ResourceId == FName("IronIngot"),
                     Str::Printf("client: the ore went through, %.0f iron ingots lie on the smelter's tray (%d drawn)", Smelter->OutputAmount,
                                 Smelter->GetTrayCount()));
        Runner.Check(Bin != nullptr, "client: the company parts bin stands at the stores");
        Runner.Finish();
        return;
    }
    if (Runner.After(200.f))
    {
        Runner.Check(false, Str::Printf("client: the line arrived and ran (step %d, washer %d, smelter %d)", Runner.Step, Washer ? 1 : 0, Smelter ? 1 : 0));
        Runner.Finish();
    }
}
} // namespace

// The processing family claims every name that begins with "processing" or "procmp"; a
// claimed name it has no body for runs nothing until the time-out.
bool AZorvAutoTest::StepProcessing(AZorvCharacter* Character, AZorvPlayerController* Controller)
{
    const bool bLine = Str::StartsWith(Scenario, "processing", ESearchCase::IgnoreCase);
    if (!bLine && !Str::StartsWith(Scenario, "procmp", ESearchCase::IgnoreCase))
    {
        return false;
    }
    FZorvScenarioContext Context = ZorvAutoTestDispatch::MakeContext(*this, Character, Controller);
    if (Str::EqualsIgnoreCase(Scenario, "processing"))
    {
        Processing(Context);
    }
    else if (Str::EqualsIgnoreCase(Scenario, "processingcheck"))
    {
        ProcessingCheck(Context);
    }
    else if (Str::EqualsIgnoreCase(Scenario, "procmphost") || Str::EqualsIgnoreCase(Scenario, "procmpclient"))
    {
        ProcessingCrew(Context);
    }
    return true;
}
