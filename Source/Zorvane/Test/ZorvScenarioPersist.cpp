// "persist" / "persistcheck": machine settings come back from a save. The first run places a
// storage bin holding 777 L of clay, a generator with 123 kWh of fuel and a collector bot set to
// half its radius and to clay only, and saves "PersistCheck"; the check run, a new process on
// that site, reads the three back.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Processing/ZorvCollectorBot.h"
#include "Zorvane/Processing/ZorvGenerator.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Vehicles/ZorvStorageBin.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float BinClayLitres = 777.f;
constexpr float GeneratorFuelKWh = 123.f;
constexpr float BotRadiusScale = 0.5f;

void PlaceAndSave(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    UZorvResourceDef* Clay = C.Registry->FindResource(FName("Clay"));
    if (auto* Bin = Cast<AZorvStorageBin>(ZorvAutoTest::SpawnKit(C.World, C.Registry, FName("StorageBin"), FVector(-5000, -1800, 0), 0.f)))
    {
        Bin->AddBulk(Clay, BinClayLitres, nullptr);
    }
    if (auto* Generator = Cast<AZorvGenerator>(ZorvAutoTest::SpawnKit(C.World, C.Registry, FName("Generator"), FVector(-5400, -1800, 0), 0.f)))
    {
        Generator->FuelKWh = GeneratorFuelKWh;
    }
    if (auto* Bot = Cast<AZorvCollectorBot>(ZorvAutoTest::SpawnKit(C.World, C.Registry, FName("CollectorBot"), FVector(-5200, -1500, 0), 0.f)))
    {
        Bot->RadiusScale = BotRadiusScale;
        Bot->FilterResource = Clay;
    }
    // A client has no game mode: it places and sets but neither saves nor checks.
    if (AZorvGameMode* GameMode = C.World->GetAuthGameMode<AZorvGameMode>())
    {
        const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make("PersistCheck");
        Runner.Check(Slot && GameMode->SaveWorld(*Slot, true, false), "saved slot PersistCheck");
    }
}

void ReadBack(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    // Every bin's clay counts, so clay that strayed into another bin shows as a wrong sum.
    float Clay = 0.f;
    for (AZorvStorageBin* Bin : TActorRange<AZorvStorageBin>(C.World))
    {
        const UZorvResourceDef* Held = Bin->GetBulkResource();
        if (Held && Held->ResourceId == FName("Clay"))
        {
            Clay += Bin->GetBulkLitres();
        }
    }
    float Fuel = 0.f;
    for (const AZorvGenerator* Generator : TActorRange<AZorvGenerator>(C.World))
    {
        Fuel = std::max(Fuel, Generator->FuelKWh);
    }
    // The last bot in the world's order is the one compared.
    float Radius = 0.f;
    FString Filter;
    for (const AZorvCollectorBot* Bot : TActorRange<AZorvCollectorBot>(C.World))
    {
        Radius = Bot->RadiusScale;
        Filter = Bot->FilterResource ? Bot->FilterResource->ResourceId.ToString() : FString("-");
    }
    Runner.Check(std::fabs(Clay - BinClayLitres) <= 1.f, Str::Printf("bin contents survived the load (%.0f L clay)", double(Clay)));
    Runner.Check(Fuel > 100.f, Str::Printf("generator fuel survived (%.0f kWh)", double(Fuel)));
    Runner.Check(std::fabs(double(Radius) - double(BotRadiusScale)) <= 1e-8 && Str::EqualsIgnoreCase(Filter, "Clay"),
                 Str::Printf("bot settings survived (radius x%.2f, filter %s)", double(Radius), Filter.c_str()));
}
} // namespace

namespace ZorvScenarios
{
void Persist(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    if (Runner.Step != 0 || !Runner.PastTime(5.0f) || !C.IsTerrainReady() || !C.Registry)
    {
        return;
    }
    if (Str::EqualsIgnoreCase(Runner.Scenario, "persistcheck"))
    {
        ReadBack(C);
    }
    else
    {
        PlaceAndSave(C);
    }
    Runner.Finish();
}
} // namespace ZorvScenarios
