// The belt scenarios.
//   "belts"       a generator, an ore washer and a belt laid with the line planner up to the
//                 washer's hopper on the camp's level ground; a bucket of iron ore poured on
//                 its middle rides as two parcels and pours into the washer; the belt is
//                 upgraded in place to the blue kit for the difference; a splitter sends a load;
//                 then the power goes, three parcels are put on the still belt and a load into
//                 the still splitter, and the site is saved as "BeltsCheck".
//   "beltscheck"  the next process on that site: the belt kept its blue kit and price and every
//                 parcel where it lay, the splitter its intake and its counter.
//   "beltplan"    a main belt laid with the planner and a branch laid from its side, which puts
//                 a split junction on the main belt; with the junction set to ore, a load of ore
//                 goes down the branch. Saved as "BeltPlan".
//   "beltplancheck" both belts back, and the junction found them again with its filter kept.
//   "beltsmphost" / "beltsmpclient" a host lays a belt and sets a bucket elevator beside it
//                 once a crew member has joined, and keeps pouring ore on the belt and soil into
//                 the elevator's boot; the client, a process of its own, sees the belt with its
//                 pieces and the parcels riding it, drawn as instances, moving along, and the
//                 elevator's powered chain carrying soil up in its buckets. The host posts its
//                 belts' fingerprint ("BELTHASH") and the client's own must be the same line.
// "beltplan" keeps its belts' fingerprint line beside the save and "beltplancheck" finds the
// loaded belts' line the same (each writes a belt listing too, for a look by eye).

#include "Engine/Core/StringUtil.h"
#include "Engine/Render/Components/InstancedStaticMeshComponent.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Processing/ZorvBeltJunction.h"
#include "Zorvane/Processing/ZorvBucketElevator.h"
#include "Zorvane/Processing/ZorvBeltKind.h"
#include "Zorvane/Processing/ZorvBeltSplitter.h"
#include "Zorvane/Processing/ZorvConveyor.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Processing/ZorvProcessor.h"
#include "Zorvane/Rails/ZorvSplines.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Scaffold/ZorvBuilderComponent.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvAutoTestGate.h"
#include "Zorvane/Test/ZorvAutoTestLayoutHash.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

namespace
{
struct FBeltRun
{
    FVector Base = FVector::ZeroVector;
    int64 Money = 0;
    TWeakObjectPtr<AZorvGenerator> Generator;
    TWeakObjectPtr<AZorvProcessor> Washer;
    TWeakObjectPtr<AZorvConveyor> Belt;
    TWeakObjectPtr<AZorvBeltSplitter> Splitter;
    TWeakObjectPtr<AZorvBucketElevator> Elevator;
    float FirstPos = 0.f;
    float FirstChainCm = 0.f;
    /// The client's rearmost parcel when it was first seen, and the host's world time then.
    uint16 FirstSeed = 0;
    double FirstAt = 0.0;
};

FBeltRun& Run()
{
    static FBeltRun State;
    return State;
}

TArray<AZorvConveyor*> AllBelts(UWorld* World)
{
    TArray<AZorvConveyor*> Belts;
    for (AZorvConveyor* Belt : TActorRange<AZorvConveyor>(World))
    {
        Belts.push_back(Belt);
    }
    return Belts;
}

template <typename T> T* FirstOf(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
    {
        return Actor;
    }
    return nullptr;
}

bool Save(FZorvScenarioContext& C, const char* SlotName)
{
    AZorvGameMode* GameMode = C.World->GetAuthGameMode<AZorvGameMode>();
    const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make(SlotName);
    return GameMode && Slot && GameMode->SaveWorld(*Slot, true, false);
}

// A fuelled generator beside the work and the belt kit in the worker's hand, money to lay with.
void SetUpSite(FZorvScenarioContext& C, const FVector& Base)
{
    FBeltRun& S = Run();
    S.Base = Base;
    S.Generator = Cast<AZorvGenerator>(ZorvAutoTest::SpawnKit(C.World, C.Registry, "Generator", Base + FVector(300, -380, 0), 0.f));
    if (AZorvGenerator* Generator = S.Generator.Get())
    {
        Generator->AddBulk(C.Registry->FindResource("Coal"), 60.f, C.Character);
    }
    C.Character->Inventory->SetSlot(0, FZorvItemInstance::MakeTool(C.Registry->FindTool("Conveyor")));
    C.Character->Inventory->SetActiveSlot(0);
    C.GameState->AddMoney(100000, "AutoTest");
    S.Money = C.GameState->BalanceCents;
}

// Lays one belt through the builder, as a worker's click does; the new belt or none.
AZorvConveyor* Lay(FZorvScenarioContext& C, const FVector& From, const FVector& To)
{
    UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(C.Character);
    const TArray<AZorvConveyor*> Before = AllBelts(C.World);
    if (!Builder || !Builder->SplineCommit(From, FVector::ZeroVector, To, true))
    {
        return nullptr;
    }
    for (AZorvConveyor* Belt : AllBelts(C.World))
    {
        if (std::find(Before.begin(), Before.end(), Belt) == Before.end())
        {
            return Belt;
        }
    }
    return nullptr;
}

void Belts(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    FBeltRun& S = Run();
    UZorvResourceDef* Ore = C.Registry ? C.Registry->FindResource("IronOre") : nullptr;
    switch (Runner.Step)
    {
    case 0:
    {
        if (!Runner.PastTime(4.f) || !C.IsTerrainReady() || !C.Registry || !C.GameState || !Ore)
        {
            return;
        }
        const FVector Base = ZorvAutoTest::SurfacePoint(C.World, -3600, -1700);
        SetUpSite(C, Base);
        S.Washer = Cast<AZorvProcessor>(ZorvAutoTest::SpawnKit(C.World, C.Registry, "OreWasher", Base + FVector(690, 0, 0), 0.f));
        ZorvAutoTest::TeleportAndLook(C.Character, Base + FVector(250, -420, 160), Base + FVector(350, 0, 60));
        S.Belt = Lay(C, Base, Base + FVector(600, 0, 0));
        AZorvConveyor* Belt = S.Belt.Get();
        const int64 Paid = S.Money - C.GameState->BalanceCents;
        const FLinearColor Red = ZorvAutoTest::TierColor(Belt);
        Runner.Check(Belt && S.Washer.Get() && Belt->SourceTool && Belt->SourceTool->ToolId == FName("Conveyor") && Paid == Belt->GetValueCents() &&
                         Paid > 0 && !Belt->Pieces.empty() && Red.R > Red.G && Red.R > Red.B,
                     Str::Printf("belts: a %.1f m belt laid up to the washer with the planner, paid $%lld, %d legs, tier colour %.2f,%.2f,%.2f",
                                 Belt ? Belt->GetLength() / 100.f : 0.f, static_cast<long long>(Paid / 100), Belt ? Belt->NumLegs() : 0, Red.R, Red.G,
                                 Red.B));
        if (!Belt || !S.Washer.Get())
        {
            Runner.Finish();
            return;
        }
        const float Poured = Belt->AddBulkAt(Ore, 30.f, C.Character, Belt->GetLocationAtDistance(300.f));
        S.FirstPos = Belt->Parcels.empty() ? 0.f : Belt->Parcels.back().Pos;
        Runner.Check(Poured == 30.f && Belt->Parcels.size() == 2, Str::Printf("belts: a bucket of 30 L poured on it became %d parcels", int32(Belt->Parcels.size())));
        Runner.NextStep();
        return;
    }
    case 1:
        if (Runner.After(1.5f))
        {
            AZorvConveyor* Belt = S.Belt.Get();
            Runner.Check(Belt && Belt->bPowered && !Belt->Parcels.empty() && Belt->Parcels.back().Pos > S.FirstPos + 50.f &&
                             Belt->ParcelISM->GetInstanceCount() == int32(Belt->Parcels.size()),
                         Belt ? "belts: the parcels ride: " + Belt->GetBulkDescription().ToString() : FString("belts: the belt is gone"));
            if (Belt)
            {
                // A look along the belt from beside it, the hands and the panels out of the way.
                const FVector Mid = Belt->GetLocationAtDistance(0.5f * Belt->GetLength());
                ZorvAutoTest::TeleportAndLook(C.Character, Mid + FVector(-180, -260, 60), Mid + FVector(60, 0, -20));
                ZorvAutoTest::ShowViewModelAndHud(C.Character, C.Controller, false);
            }
            Runner.Shot("00_riding");
            Runner.NextStep();
        }
        return;
    case 2:
        if (Runner.After(5.f))
        {
            AZorvConveyor* Belt = S.Belt.Get();
            AZorvProcessor* Washer = S.Washer.Get();
            const float Took = Washer ? Washer->InputLitres + Washer->LitresProcessed : 0.f;
            Runner.Check(Belt && Washer && Belt->Parcels.empty() && Belt->DeliveredLitres > 29.9f && Took > 29.9f,
                         Str::Printf("belts: the belt poured %.1f L into the washer (it took %.1f L)", Belt ? Belt->DeliveredLitres : 0.f, Took));
            UZorvBuilderComponent* Builder = UZorvBuilderComponent::Of(C.Character);
            UZorvToolDef* Blue = C.Registry->FindTool("ConveyorBlue");
            const int64 Before = C.GameState->BalanceCents;
            FText Why;
            const bool bUpgraded = Builder && Belt && Blue && Builder->BeltKind->UpgradeInPlace(Belt, Blue, C.Character, Why);
            const int64 Paid = Before - C.GameState->BalanceCents;
            const FLinearColor Tier = ZorvAutoTest::TierColor(Belt);
            Runner.Check(bUpgraded && Belt->SourceTool.Get() == Blue && Paid == ZorvSplines::PriceCents(Belt->GetLength(), 8250 - 4000) &&
                             std::fabs(Belt->SpeedCmPerSec - 200.f) < 0.01f && Tier.R < Tier.B,
                         Str::Printf("belts: upgraded in place to the blue belt for $%lld, tier colour %.2f,%.2f,%.2f (%s)", static_cast<long long>(Paid / 100),
                                     Tier.R, Tier.G, Tier.B, Why.ToString().c_str()));
            S.Splitter = Cast<AZorvBeltSplitter>(ZorvAutoTest::SpawnKit(C.World, C.Registry, "SplitterRed", S.Base + FVector(0, 450, 0), 0.f));
            if (AZorvBeltSplitter* Splitter = S.Splitter.Get())
            {
                Splitter->AddBulk(C.Registry->FindResource("Sand"), 12.f, C.Character);
            }
            Runner.NextStep();
        }
        return;
    case 3:
        if (Runner.After(2.f))
        {
            AZorvBeltSplitter* Splitter = S.Splitter.Get();
            Runner.Check(Splitter && Splitter->Held.empty() && std::fabs(Splitter->LitresLeft + Splitter->LitresRight - 12.f) < 0.01f,
                         Splitter ? "belts: the splitter sent its load: " + Splitter->GetBulkDescription().ToString() : FString("belts: no splitter"));
            if (AZorvGenerator* Generator = S.Generator.Get())
            {
                Generator->FuelKWh = 0.f;
            }
            Runner.NextStep();
        }
        return;
    case 4:
        if (Runner.After(1.5f))
        {
            AZorvConveyor* Belt = S.Belt.Get();
            AZorvBeltSplitter* Splitter = S.Splitter.Get();
            float Placed = 0.f;
            for (const float At : {100.f, 250.f, 400.f})
            {
                Placed += Belt ? Belt->AcceptAt(Ore, 15.f, At) : 0.f;
            }
            const float Held = Splitter ? Splitter->AddBulk(C.Registry->FindResource("Clay"), 9.f, C.Character) : 0.f;
            Runner.Check(Belt && !Belt->bPowered && Placed == 45.f && Held == 9.f && Splitter && !Splitter->bPowered,
                         Str::Printf("belts: with the power off, 45 L lie on the still belt (%.0f placed) and 9 L in the splitter", Placed));
            Runner.Check(Save(C, "BeltsCheck"), "belts: saved slot BeltsCheck");
            Runner.Finish();
        }
        return;
    default:
        return;
    }
}

void BeltsCheck(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (Runner.Step != 0 || !Runner.After(5.f) || !C.IsTerrainReady())
    {
        return;
    }
    const TArray<AZorvConveyor*> Belts = AllBelts(C.World);
    const AZorvConveyor* Belt = Belts.size() == 1 ? Belts[0] : nullptr;
    Runner.Check(Belt && Belt->SourceTool && Belt->SourceTool->ToolId == FName("ConveyorBlue") && Belt->CostPerMetreCents == 8250,
                 Str::Printf("beltscheck: the belt came back with its upgraded kit and price (%d belts, %lld c/m)", int32(Belts.size()),
                             static_cast<long long>(Belt ? Belt->CostPerMetreCents : -1)));
    bool bWhere = Belt && Belt->Parcels.size() == 3;
    const float Expected[] = {400.f, 250.f, 100.f};
    for (size_t I = 0; bWhere && I < 3; ++I)
    {
        const FZorvParcel& Parcel = Belt->Parcels[I];
        bWhere = Parcel.Resource && Parcel.Resource->ResourceId == FName("IronOre") && std::fabs(Parcel.Litres - 15.f) < 0.01f &&
                 std::fabs(Parcel.Pos - Expected[I]) < 1.f;
    }
    Runner.Check(bWhere, Str::Printf("beltscheck: every parcel rides where it lay (%d parcels, %.1f L)", Belt ? int32(Belt->Parcels.size()) : 0,
                                     Belt ? Belt->LitresOnBelt() : 0.f));
    const AZorvBeltSplitter* Splitter = FirstOf<AZorvBeltSplitter>(C.World);
    Runner.Check(Splitter && std::fabs(Splitter->HeldLitres() - 9.f) < 0.01f && std::fabs(Splitter->LitresLeft + Splitter->LitresRight - 12.f) < 0.01f,
                 Str::Printf("beltscheck: the splitter kept %.1f L in its intake and its count of %.1f L sent", Splitter ? Splitter->HeldLitres() : 0.f,
                             Splitter ? Splitter->LitresLeft + Splitter->LitresRight : 0.f));
    Runner.Finish();
}

void BeltPlan(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    FBeltRun& S = Run();
    if (Runner.Step == 0)
    {
        if (!Runner.PastTime(4.f) || !C.IsTerrainReady() || !C.Registry || !C.GameState)
        {
            return;
        }
        const FVector Base = ZorvAutoTest::SurfacePoint(C.World, -3600, -1700);
        SetUpSite(C, Base);
        ZorvAutoTest::TeleportAndLook(C.Character, Base + FVector(400, -500, 200), Base + FVector(400, 100, 60));
        AZorvConveyor* Main = Lay(C, Base, Base + FVector(800, 0, 0));
        Runner.Check(Main && Main->GetLength() > 750.f, Str::Printf("beltplan: an 8 m main belt laid (%.0f cm)", Main ? Main->GetLength() : 0.f));
        S.Belt = Main;
        if (!Main)
        {
            Runner.Finish();
            return;
        }
        Runner.NextStep();
        return;
    }
    // The builder takes one line a moment, as a worker's clicks come.
    if (Runner.Step == 1 && Runner.After(1.5f))
    {
        AZorvConveyor* Main = S.Belt.Get();
        AZorvConveyor* Branch = Main ? Lay(C, Main->GetLocationAtDistance(400.f) - FVector(0, 0, 90), S.Base + FVector(400, 600, 0)) : nullptr;
        AZorvBeltJunction* Junction = FirstOf<AZorvBeltJunction>(C.World);
        Runner.Check(Branch && Junction && Junction->Main.Get() == Main && Junction->Branch.Get() == Branch && !Junction->bMerge &&
                         Main->Junctions.size() == 1,
                     Str::Printf("beltplan: a branch laid from the main belt's side, a split junction %.0f cm along it", Junction ? Junction->MainD : 0.f));
        if (!Main || !Junction)
        {
            Runner.Finish();
            return;
        }
        Junction->FilterMode = 1;
        Main->AddBulk(C.Registry->FindResource("IronOre"), 15.f, C.Character);
        Runner.NextStep();
        return;
    }
    if (Runner.Step == 2 && Runner.After(7.f))
    {
        AZorvBeltJunction* Junction = FirstOf<AZorvBeltJunction>(C.World);
        Runner.Check(Junction && std::fabs(Junction->LitresLeft - 15.f) < 0.01f,
                     Junction ? "beltplan: the ore went down the branch: " + Junction->GetBulkDescription().ToString() : FString("beltplan: no junction"));
        Runner.Shot("00_split");
        ZorvAutoTest::WriteBeltListing(C.World, "beltplan_belts_saved.txt");
        ZorvAutoTest::KeepLayoutLine("beltplan_layout.txt", ZorvAutoTest::BeltLayoutLine(C.World));
        Runner.Check(Save(C, "BeltPlan"), "beltplan: saved slot BeltPlan");
        Runner.Finish();
    }
}

void BeltPlanCheck(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (Runner.Step != 0 || !Runner.After(5.f) || !C.IsTerrainReady())
    {
        return;
    }
    const TArray<AZorvConveyor*> Belts = AllBelts(C.World);
    bool bKits = Belts.size() == 2;
    for (const AZorvConveyor* Belt : Belts)
    {
        bKits = bKits && Belt->SourceTool && Belt->SourceTool->ToolId == FName("Conveyor") && Belt->CostPerMetreCents == 4000;
    }
    Runner.Check(bKits, Str::Printf("beltplancheck: both belts came back with their kit and price (%d belts)", int32(Belts.size())));
    const AZorvBeltJunction* Junction = FirstOf<AZorvBeltJunction>(C.World);
    const AZorvConveyor* Main = Junction ? Junction->Main.Get() : nullptr;
    Runner.Check(Junction && Main && Junction->Branch.Get() && Main->GetLength() > 750.f && Junction->FilterMode == 1 && !Junction->bMerge,
                 Str::Printf("beltplancheck: the junction found its belts again, %.0f cm along the main belt, filter kept", Junction ? Junction->MainD : 0.f));
    ZorvAutoTest::WriteBeltListing(C.World, "beltplan_belts_loaded.txt");
    const FString Saved = ZorvAutoTest::KeptLayoutLine("beltplan_layout.txt");
    const FString Loaded = ZorvAutoTest::BeltLayoutLine(C.World);
    Runner.Check(!Saved.empty() && Str::EqualsIgnoreCase(Saved, Loaded),
                 Str::Printf("beltplancheck: the belts came back as they were laid (%s, saved %s)", ZorvAutoTest::LayoutLineTail(Loaded).c_str(),
                             Saved.empty() ? "none" : ZorvAutoTest::LayoutLineTail(Saved).c_str()));
    Runner.Finish();
}

void BeltsCrew(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    FBeltRun& S = Run();
    if (!C.GameState || !C.Registry || !C.IsTerrainReady())
    {
        return;
    }
    UZorvResourceDef* Ore = C.Registry->FindResource("IronOre");
    if (Str::EqualsIgnoreCase(Runner.Scenario, "beltsmphost"))
    {
        int32 Clocked = 0;
        if (Runner.Step == 0)
        {
            if (ZorvAutoTestGate::CountCrew(C.GameState, Clocked) >= 2 && Runner.After(5.f))
            {
                const FVector Base = ZorvAutoTest::SurfacePoint(C.World, -3600, -1700);
                SetUpSite(C, Base);
                S.Belt = Lay(C, Base, Base + FVector(1000, 0, 0));
                Runner.Check(S.Belt.Get() != nullptr, "beltsmphost: a 10 m belt laid");
                S.Elevator = Cast<AZorvBucketElevator>(ZorvAutoTest::SpawnKit(C.World, C.Registry, "ElevatorYellow", Base + FVector(600, -450, 0), 0.f));
                Runner.NextStep();
            }
            else if (Runner.After(180.f))
            {
                Runner.Check(false, "beltsmphost: the client joined");
                Runner.Finish();
            }
            return;
        }
        // Keeps the belt fed while the client looks; the site stays open until it has gone.
        if (AZorvConveyor* Belt = S.Belt.Get())
        {
            Belt->AddBulk(Ore, 15.f, C.Character);
        }
        AZorvBucketElevator* Elevator = S.Elevator.Get();
        if (Elevator && Elevator->GetBootLitres() < 100.f)
        {
            Elevator->AddBulk(C.Registry->FindResource("Soil"), 20.f, C.Character);
        }
        if (Runner.Step == 1 && Runner.AtTime(1.f))
        {
            C.GameState->PostEvent(ZorvAutoTest::BeltLayoutLine(C.World));
        }
        if (Runner.Step == 1 && Runner.After(2.f))
        {
            AZorvConveyor* Belt = S.Belt.Get();
            Runner.Check(Belt && Belt->bPowered && Belt->Parcels.size() >= 3, Str::Printf("beltsmphost: %d parcels ride the belt", Belt ? int32(Belt->Parcels.size()) : 0));
            Runner.Check(Elevator && Elevator->bPowered && Elevator->GetLitresInBuckets() > 0.f,
                         Str::Printf("beltsmphost: the elevator lifts %.1f L in its buckets", Elevator ? Elevator->GetLitresInBuckets() : 0.f));
            Runner.NextStep();
        }
        if (Runner.Step == 2 && (ZorvAutoTestGate::CountCrew(C.GameState, Clocked) < 2 || Runner.After(60.f)))
        {
            Runner.Finish();
        }
        return;
    }
    // The client: everything it checks came over the wire.
    AZorvConveyor* Belt = FirstOf<AZorvConveyor>(C.World);
    AZorvBucketElevator* Elevator = FirstOf<AZorvBucketElevator>(C.World);
    // Once the belt has arrived: the host's fingerprint line against the client's own, one check.
    static bool bBeltsCompared = false;
    const FString HostLine = Runner.Step > 0 && !bBeltsCompared ? ZorvAutoTest::FindLayoutMessage(C.GameState, "BELTHASH") : FString();
    if (!HostLine.empty())
    {
        bBeltsCompared = true;
        const FString Mine = ZorvAutoTest::BeltLayoutLine(C.World);
        Runner.Check(Str::EqualsIgnoreCase(Mine, HostLine), Str::Printf("client rebuilt identical belts (%s, host %s)", ZorvAutoTest::LayoutLineTail(Mine).c_str(),
                                                                        ZorvAutoTest::LayoutLineTail(HostLine).c_str()));
    }
    if (Runner.Step == 0 && Belt && Belt->Parcels.size() >= 3 && !Belt->Pieces.empty() && Elevator && Elevator->GetLitresInBuckets() > 0.f &&
        C.GameState->GetServerWorldTimeSeconds() > 0.0)
    {
        const FLinearColor Tier = ZorvAutoTest::TierColor(Belt);
        Runner.Check(!C.World->GetAuthGameMode() && Belt->SourceTool && Belt->GetLength() > 950.f && Tier == Belt->SourceTool->TintColor,
                     Str::Printf("beltsmpclient: the host's belt arrived with its kit, its tier colour %.2f,%.2f,%.2f and %d pieces", Tier.R, Tier.G, Tier.B,
                                 int32(Belt->Pieces.size())));
        S.FirstPos = Belt->Parcels.back().Pos;
        S.FirstSeed = Belt->Parcels.back().Seed;
        S.FirstAt = C.GameState->GetServerWorldTimeSeconds();
        S.Belt = Belt;
        S.Elevator = Elevator;
        S.FirstChainCm = Elevator->VisualChainCm;
        Runner.NextStep();
        return;
    }
    // The parcels ride on the host's clock, which a loaded host may run slower than this one's:
    // wait for two of its seconds, and measure the ride by them.
    const double HostSeconds = Runner.Step == 1 ? C.GameState->GetServerWorldTimeSeconds() - S.FirstAt : 0.0;
    if (Runner.Step == 1 && HostSeconds >= 2.0 && bBeltsCompared)
    {
        Belt = S.Belt.Get();
        Runner.Check(Belt && Belt->ParcelISM->GetInstanceCount() == int32(Belt->Parcels.size()) && Belt->Parcels.size() >= 3,
                     Str::Printf("beltsmpclient: %d parcels drawn as %d instances", Belt ? int32(Belt->Parcels.size()) : 0,
                                 Belt ? Belt->ParcelISM->GetInstanceCount() : 0));
        // The same clod (known by its look seed) has gone the belt's speed times the time since:
        // the belt runs free, spilling at its end, so nothing holds it back.
        const FZorvParcel* Same = nullptr;
        for (const FZorvParcel& Parcel : Belt ? Belt->Parcels : TArray<FZorvParcel>())
        {
            Same = Parcel.Seed == S.FirstSeed ? &Parcel : Same;
        }
        const float Expected = Belt ? Belt->SpeedCmPerSec * float(HostSeconds) : 0.f;
        const float Moved = Same ? Same->Pos - S.FirstPos : 0.f;
        Runner.Check(Belt && Belt->bPowered && Expected > 100.f && std::abs(Moved - Expected) <= 0.25f * Expected,
                     Str::Printf("beltsmpclient: the parcels ride along (a clod went %.0f cm, the belt's speed %.0f cm/s makes %.0f)", Moved,
                                 Belt ? Belt->SpeedCmPerSec : 0.f, Expected));
        // The chain position wraps at the loop's length, so moving is any change of it.
        Elevator = S.Elevator.Get();
        Runner.Check(Elevator && Elevator->bPowered && Elevator->NumSections >= 1 && Elevator->GetLitresInBuckets() > 0.f &&
                         std::abs(Elevator->VisualChainCm - S.FirstChainCm) > 1.f,
                     Str::Printf("beltsmpclient: the elevator's chain runs with %.1f L in its %d buckets (chain at %.0f cm, was %.0f)",
                                 Elevator ? Elevator->GetLitresInBuckets() : 0.f, Elevator ? int32(Elevator->BucketFill.size()) : 0,
                                 Elevator ? Elevator->VisualChainCm : 0.f, S.FirstChainCm));
        Runner.Shot("00_client_riding");
        Runner.Finish();
        return;
    }
    if (Runner.After(200.f))
    {
        Runner.Check(false, Str::Printf("beltsmpclient: the belt arrived with parcels and the elevator with a load (step %d, belt %d, elevator %d)", Runner.Step,
                                        Belt ? 1 : 0, Elevator ? 1 : 0));
        Runner.Finish();
    }
}
} // namespace

namespace ZorvScenarios
{
void BeltScenarios(FZorvScenarioContext& C)
{
    const FString& Name = C.Runner.Scenario;
    if (Str::EqualsIgnoreCase(Name, "belts"))
    {
        Belts(C);
    }
    else if (Str::EqualsIgnoreCase(Name, "beltscheck"))
    {
        BeltsCheck(C);
    }
    else if (Str::EqualsIgnoreCase(Name, "beltplan"))
    {
        BeltPlan(C);
    }
    else if (Str::EqualsIgnoreCase(Name, "beltplancheck"))
    {
        BeltPlanCheck(C);
    }
    else
    {
        BeltsCrew(C);
    }
}
} // namespace ZorvScenarios
