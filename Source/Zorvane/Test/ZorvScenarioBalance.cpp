// "balance" and "balancecheck": the game's balance tables and the shift target. "balance" reads
// the tiers of the first tools, the lance's bite, the crust's tier, a drill charge, the price
// per litre of topsoil and granite and the solo sales bonus; then the first work orders' reward
// items and finder's fee, depth pay, and the shift target that Duruda posts, the hopper fills
// and the end of the shift settles; and it saves the slot "BalanceCheck". "balancecheck"
// continues that site and finds the depth and the target kept.

#include "Engine/Core/StringUtil.h"
#include "Engine/World/World.h"
#include "Zorvane/Core/ZorvGameMode.h"
#include "Zorvane/Core/ZorvGameState.h"
#include "Zorvane/Core/ZorvPlayerState.h"
#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Save/ZorvSaveSlot.h"
#include "Zorvane/Test/ZorvAutoTest.h"
#include "Zorvane/Test/ZorvAutoTestChecks.h"
#include "Zorvane/Test/ZorvAutoTestDispatch.h"
#include "Zorvane/Test/ZorvAutoTestSetup.h"
#include "Zorvane/Test/ZorvScenarioBodies.h"
#include "Zorvane/Building/ZorvSellHopper.h"

#include <algorithm>
#include <cmath>

namespace
{
struct FBalanceRun
{
    /// Step 0: the loose dynamite before Q01; step 1 on: the hopper litres right after the pour.
    float Kept = 0.f;
    int32 FootageBefore = 0;
    bool bShaftSunk = false;
    float SunkAtStepTime = 0.f;
};

/// The test shaft's depth below 0 m.
constexpr float ShaftDepthM = 12.f;

FBalanceRun& Run()
{
    static FBalanceRun State;
    return State;
}

int32 Tier(const UZorvToolDef* Tool) { return Tool ? Tool->Tier : -1; }

int64 ValueCents(const UZorvContentRegistry* Registry, const char* Id)
{
    const UZorvResourceDef* Resource = Registry->FindResource(FName(Id));
    return Resource ? Resource->BaseValueCents : -1;
}

bool Completed(const AZorvGameState* GS, const char* Id) { return ZorvAutoTest::IsOrderCompleted(GS, FName(Id)); }

bool SaveSlot(const FZorvScenarioContext& C, const char* Name)
{
    AZorvGameMode* GameMode = C.World ? C.World->GetAuthGameMode<AZorvGameMode>() : nullptr;
    const TOptional<FZorvSaveSlot> Slot = FZorvSaveSlot::Make(Name);
    return GameMode && Slot && GameMode->SaveWorld(*Slot, true, false);
}
} // namespace

namespace ZorvScenarios
{
void Balance(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    AZorvGameState* GS = C.GameState;
    AZorvCharacter* Pawn = C.Character;
    const UZorvContentRegistry* Reg = C.Registry;
    FBalanceRun& S = Run();
    if (!GS || !Reg || !C.IsTerrainReady())
    {
        return;
    }
    if (Runner.Step == 0)
    {
        if (!Runner.After(4.0f))
        {
            return;
        }
        const UZorvToolDef* Spade = Reg->FindTool(FName("Spade2"));
        const UZorvToolDef* Pick = Reg->FindTool(FName("Pickaxe"));
        const UZorvToolDef* Heirloom = Reg->FindTool(FName("HeirloomPick"));
        const UZorvToolDef* Lance = Reg->FindTool(FName("ThermalLance"));
        const UZorvToolDef* Drill = Reg->FindTool(FName("Drill"));
        const UZorvGeoMaterial* Crust = Reg->FindGeoMaterial(FName("Crust"));
        const float LanceBite = Lance ? Lance->BiteWidthCm : 0.f;
        const int32 CrustTier = Crust ? Crust->MinToolTier : -1;
        const float Charge = Drill ? Drill->BatteryCapacityWh / std::max(Drill->EnergyPerUseWh, 0.001f) * Drill->UseInterval : 0.f;
        Runner.Check(Spade && Pick && Heirloom && Tier(Spade) == 0 && Tier(Pick) == 1 && Lance && LanceBite >= 80.f && CrustTier == 6 && Tier(Heirloom) == 6 &&
                         Charge >= 60.f,
                     Str::Printf("tables: Steel Spade G0, pick G1, lance bite %.0f cm, crust G%d (Heirloom Pick G6), drill charge lasts %.0f s", LanceBite, CrustTier,
                                 Charge));
        const int64 Soil = ValueCents(Reg, "Soil");
        const int64 Granite = ValueCents(Reg, "Granite");
        const float Solo = GS->SmallCrewMultiplier();
        Runner.Check(Soil == 6 && Granite == 5 && std::fabs(Solo - 1.5f) <= 1e-8f,
                     Str::Printf("economy: topsoil %d c/L, granite %d c/L, solo sales x%.1f in act %d", int32(Soil), int32(Granite), Solo, GS->CurrentAct));
        Runner.Check(GS->ShiftTargetLitres > 0.f, Str::Printf("Duruda posted a shift target: %.0f L into the hopper", GS->ShiftTargetLitres));
        GS->ForceCompleteOrder(FName("Q01"));
        S.Kept = float(ZorvAutoTest::CountLooseItems(C.World, FName("Dynamite")));
        GS->NoteDepth(3.5f, Pawn->GetPlayerState<AZorvPlayerState>());
        GS->GrantUnlock(FName("Read.TimeCapsule"));
        Runner.NextStep();
        return;
    }
    if (Runner.Step == 1)
    {
        if (!Runner.After(3.0f))
        {
            return;
        }
        if (!S.bShaftSunk)
        {
            const int32 Loose = ZorvAutoTest::CountLooseItems(C.World, FName("Dynamite"));
            Runner.Check(Completed(GS, "Q03") && float(Loose) >= S.Kept + 3.f,
                         Str::Printf("Q03 Break Ground delivered 3 dynamite sticks to the pad (%d on the ground)", Loose));
            Runner.Check(Completed(GS, "S14"), "the 1962 time capsule pays its finder's fee (S14, $100)");
            S.FootageBefore = GS->FootageRecordM;
            GS->SinkShaftToDepth(ShaftDepthM, Pawn);
            S.bShaftSunk = true;
            S.SunkAtStepTime = Runner.StepTime;
            return;
        }
        // The worker lands on the fresh floor once its collider is cooked, and the crew's depth
        // counts only a worker standing: the shift ends after the depth tracking has seen him
        // down there (or after a generous wait, so the depth check says what it found).
        if (GS->ShiftDeepestM < ShaftDepthM - 1.f && !Runner.After(S.SunkAtStepTime + 30.f))
        {
            return;
        }
        if (IZorvBulkContainer* Hopper = ZorvAutoTest::FindSellHopper(C.World))
        {
            Hopper->AddBulk(Reg->FindResource(FName("Soil")), std::min(GS->ShiftTargetLitres + 50.f, 1500.f), Pawn);
        }
        S.Kept = GS->ShiftHopperLitres;
        GS->ShiftSecondsRemaining = 0.05f;
        Runner.Check(S.Kept > 0.f, Str::Printf("hopper loads count toward the target as they go in (%.0f / %.0f L)", S.Kept, GS->ShiftTargetLitres));
        Runner.NextStep();
        return;
    }
    if (Runner.Step == 2 && Runner.After(3.0f))
    {
        Runner.Check(GS->DeepestM >= 11.7f && GS->FootageRecordM >= 11 && GS->FootageRecordM > S.FootageBefore,
                     Str::Printf("standing in a 12 m hole: crew depth %.2f m below 0 m, footage paid to %d m", GS->DeepestM, GS->FootageRecordM));
        const bool bSettled = Str::StartsWith(GS->LastTargetResult, "SHIFT TARGET MET", ESearchCase::IgnoreCase) ||
                              Str::StartsWith(GS->LastTargetResult, "SHIFT TARGET MISSED", ESearchCase::IgnoreCase);
        Runner.Check(bSettled && GS->ShiftTargetLitres > 0.f && S.Kept > GS->ShiftHopperLitres,
                     Str::Printf("end of shift settles the target: \"%s\"; a new one is posted (%.0f L)", GS->LastTargetResult.c_str(), GS->ShiftTargetLitres));
        Runner.Shot("01_target");
        Runner.Check(SaveSlot(C, "BalanceCheck"), "saved slot BalanceCheck");
        Runner.Finish();
    }
}

void BalanceCheck(FZorvScenarioContext& C)
{
    AZorvAutoTest& Runner = C.Runner;
    const AZorvGameState* GS = C.GameState;
    if (Runner.Step == 0 && Runner.After(5.0f) && GS && C.IsTerrainReady())
    {
        Runner.Check(GS->DeepestM >= 11.7f && GS->ShiftTargetLitres > 0.f && GS->bSiteZeroSet,
                     Str::Printf("after the load: crew depth %.2f m below 0 m (%.1f cm), shift target %.0f L", GS->DeepestM, GS->SiteZeroZ, GS->ShiftTargetLitres));
        Runner.Finish();
    }
}
} // namespace ZorvScenarios
