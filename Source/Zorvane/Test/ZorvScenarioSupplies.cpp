// "supplies": the market and two consumable supplies. The daily copper price moves within its
// band over ten days, a discovery is never priced by the market, 100 L of copper sold at the
// hopper pays exactly the computed price, an air canister refills the air and is used up, a
// recall beacon takes the worker back to camp and is used up, and the catalog terminal reaches
// its expensive items on its third page.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Player/ZorvPlayerController.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestQueries.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/HUD/ZorvHUD.h"
#include "Zorvane/Building/ZorvSellHopper.h"
#include "Zorvane/Building/ZorvTerminal.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

namespace
{
/// Uses the held item once on the server along the worker's aim ray.
void UseHeldItem(AZorvCharacter* Pawn)
{
    FVector Start;
    FVector Dir;
    Pawn->GetAimRay(Start, Dir);
    Pawn->ServerPrimary_Implementation(Start, Dir);
}

// Takes the iterator's first hit, so with several terminals the iteration order decides which one
// comes back. With none it returns null, and the caller then moves nobody and opens nothing.
AZorvTerminal* FirstTerminal(UWorld* World)
{
    for (TActorIterator<AZorvTerminal> It(World); It; ++It)
    {
        return *It;
    }
    return nullptr;
}

bool HandEmpty(const AZorvCharacter* Pawn) { return Pawn->Inventory->GetActiveItem().IsEmpty(); }

// Runs once, in step 0. Its last two lines set up step 1: the canister is handed out and the air
// lowered here, and the first check of step 1 depends on both.
void Market(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvGameState* GS = C.GameState;
    AZorvCharacter* Pawn = C.Character;
    UZorvResourceDef* Copper = C.Registry->FindResource(FName("CopperOre"));
    const UZorvResourceDef* Gear = C.Registry->FindResource(FName("RustedGear"));

    // Low starts above the band and High below it, so the first day's multiplier replaces both.
    // Without a copper definition M is 0 on all ten days and the check fails.
    float Low = 9.f;
    float High = 0.f;
    for (int32 Day = 1; Day <= 10; ++Day)
    {
        const float M = Copper ? GS->MarketMultiplierOnDay(Copper, Day) : 0.f;
        Low = std::min(Low, M);
        High = std::max(High, M);
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST market copper over 10 days %.2f..%.2f; today: %s", Low, High, GS->MarketReport(5).c_str());
    Runner.Check(Copper && High - Low > 0.08f && Low >= 0.6f && High <= 1.6f, "copper price moves day to day within 0.6x..1.6x");
    // Floats just below 1 lie about 6e-8 apart, so this tolerance in effect demands exactly 1.0; a
    // gear drifting by even a tiny market factor fails.
    Runner.Check(Gear && std::fabs(GS->MarketMultiplier(Gear) - 1.0f) <= 1e-8f, "discoveries are not on the market");

    AZorvSellHopper* Hopper = ZorvAutoTest::FindSellHopper(C.World);
    const int64 Before = GS->BalanceCents;
    const int64 Paid = Hopper && Copper ? Hopper->SellLitres(Copper, 100.f, Pawn) : 0;
    // The base is floored to whole cents before the multipliers go on: 7 cents a litre at quality
    // 0.333 gives 233.1 for 100 L, which becomes 233.
    const float Base = Copper ? std::floor(float(Copper->BaseValueCents) * 100.f * Copper->Quality) : 0.f;
    const int64 Expected =
        Hopper && Copper ? int64(Base * Hopper->PriceMultiplier * GS->MarketMultiplier(Copper) * GS->SmallCrewMultiplier()) : 0;
    // Two separate rules: the payout may miss the computed price by one cent of rounding, but the
    // balance must rise by exactly what the hopper says it paid. With 525 expected, 524 to 526
    // pass.
    Runner.Check(Hopper && Copper && std::llabs(Paid - Expected) <= 1 && GS->BalanceCents - Before == Paid,
                 Str::Printf("100 L copper sold at market: $%.2f (base $%.2f)", double(Paid) / 100.0, double(Base) / 100.0));

    ZorvAutoTest::GiveTool(C.Registry, Pawn, FName("AirCanister"), 2);
    // The air must start low, or the refill check would pass with a canister that did nothing.
    Pawn->Air = 20.f;
}
} // namespace

namespace ZorvScenarios
{
void Supplies(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvCharacter* Pawn = C.Character;
    if (Runner.Step == 0)
    {
        // Market uses the registry and the game state without testing them, so step 0 keeps
        // waiting until both exist.
        if (Runner.After(4.0f) && C.IsTerrainReady() && C.Registry && C.GameState)
        {
            Market(C);
            Runner.NextStep();
        }
        return;
    }
    if (Runner.Step != 1)
    {
        return;
    }
    if (Runner.AtTime(1.0f))
    {
        UseHeldItem(Pawn);
        Runner.Check(Pawn->Air >= Pawn->AirMax - 0.5f && HandEmpty(Pawn), "air canister refills air and is used up");
        ZorvAutoTest::GiveTool(C.Registry, Pawn, FName("RecallBeacon"), 2);
        // Puts the worker about 5870 cm from the camp point across the ground, so a beacon that
        // does nothing fails the 1200 cm limit by a wide margin.
        ZorvAutoTest::PlacePawn(Pawn, FVector(1200.0, 900.0, -600.0));
    }
    if (Runner.AtTime(2.5f))
    {
        UseHeldItem(Pawn);
        const FVector At = Pawn->GetActorLocation();
        // Adding 4600 measures from the camp point at X -4600, Y 0, and height is left out. A
        // worker at (-4000, 300) is 671 cm away, printed as 7 m.
        const double FromSpawn = FVector2D(At.X + 4600.0, At.Y).Size();
        Runner.Check(FromSpawn < 1200.0 && HandEmpty(Pawn), Str::Printf("recall beacon returns to camp (%.0f m from spawn) and is used up", FromSpawn / 100.0));
    }
    AZorvHUD* Hud = C.Controller ? C.Controller->GetHUD<AZorvHUD>() : nullptr;
    if (Runner.AtTime(3.5f))
    {
        if (AZorvTerminal* Terminal = FirstTerminal(C.World))
        {
            const FVector T = Terminal->GetActorLocation();
            ZorvAutoTest::PlacePawn(Pawn, T + Terminal->GetActorForwardVector() * 180.0 + FVector(0.0, 0.0, 100.0));
            AZorvAutoTest::LookAt(Pawn, T + FVector(0.0, 0.0, 120.0));
            if (C.Controller)
            {
                C.Controller->OpenTerminal(Terminal);
            }
        }
    }
    if (Runner.AtTime(5.0f))
    {
        Runner.Shot("market");
    }
    if (Runner.AtTime(5.5f) && Hud)
    {
        // The catalog keeps its selection by the tool it names, so the row's tool goes with it.
        Hud->CatalogSelection = 2;
        // The size test keeps index 2 in range. With fewer than three rows, or a row whose tool is
        // gone, the selected name is left empty.
        const UZorvToolDef* Third = Hud->CatalogRows.size() > 2 ? Hud->CatalogRows[2].Get() : nullptr;
        Hud->CatalogSelectedTool = Third ? Third->ToolId : FName();
    }
    if (Runner.AtTime(6.5f))
    {
        TArray<const UZorvToolDef*> Rows;
        if (Hud)
        {
            for (const TWeakObjectPtr<UZorvToolDef>& Row : Hud->CatalogRows)
            {
                Rows.push_back(Row.Get());
            }
        }
        // Judged one second after the selection was set, so a HUD that moves the selection back in
        // the meantime fails here.
        Runner.Check(Hud && Hud->CatalogSelection == 2 && ZorvAutoTest::FindDumperRow(Rows) >= 0, "catalog pages reach the expensive items (page 3)");
        Runner.Shot("catalog_p3");
    }
    if (Runner.After(7.0f))
    {
        if (C.Controller)
        {
            // Gives the controls back after the terminal screen that was opened at 3.5 s.
            C.Controller->RestoreGameInput();
        }
        Runner.Finish();
    }
}
} // namespace ZorvScenarios
