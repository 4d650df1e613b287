// AZorvGameState: the company's part of a site save: what the save record keeps of the company,
// the shift, the work orders and the depth records, and the restore of it, bringing an older
// record up to date.

#include "Zorvane/Core/ZorvGameState.h"

#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/Save/ZorvSaveGame.h"
#include "Zorvane/Save/ZorvSaveMigrations.h"
#include "Zorvane/Site/ZorvDepthSurvey.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cmath>

void AZorvGameState::WriteCompanyRecord(UZorvSaveGame& Record, bool bPackLater) const
{
    Record.bRelaxed = bRelaxed;
    Record.BalanceCents = BalanceCents;
    Record.FootageRecordM = FootageRecordM;
    Record.LifetimeEarningsCents = LifetimeEarningsCents;
    Record.CompanyXP = CompanyXP;
    Record.CompanyLevel = CompanyLevel;
    Record.Day = Day;
    Record.ShiftSecondsRemaining = ShiftSecondsRemaining;
    Record.DeepestM = DeepestM;
    Record.TotalExcavatedM3 = TotalExcavatedM3;
    Record.Unlocks = Unlocks;
    Record.CompletedOrders = CompletedOrders;
    Record.Discoveries = Discoveries;
    Record.Blackouts = Blackouts;
    Record.Rockfalls = Rockfalls;
    Record.PiecesBuilt = PiecesBuilt;
    Record.BuildCreditsTakenDown = BuildCreditsTakenDown;
    Record.Incidents = Incidents;
    Record.Act = CurrentAct;
    Record.DepthModel = UZorvSaveGame::CurrentDepthModel;
    Record.SiteZeroZ = GetSiteZeroZ();
    Record.bSiteZeroSet = bSiteZeroSet;
    Record.ShiftDeepestM = ShiftDeepestM;
    Record.DayStartDeepestM = DayStartDeepestM;
    if (DepthSurvey && !bPackLater)
    {
        DepthSurvey->SaveBlob(Record.DepthSurvey);
    }
    else if (DepthSurvey)
    {
        // The records are copied now; their compression, the bulk of the work on a well-dug
        // site, is left to whoever serialises the record.
        TArray<uint8> Cells;
        DepthSurvey->SaveRecords(Cells);
        Record.AddFinishStep([Cells = std::move(Cells), CellCm = DepthSurvey->CellCm](UZorvSaveGame& Finished) {
            FZorvDepthSurvey::PackBlob(Cells, CellCm, Finished.DepthSurvey);
        });
    }
    Record.ShiftTargetLitres = ShiftTargetLitres;
    Record.ShiftHopperLitres = ShiftHopperLitres;
    Record.ShiftTargetStreak = ShiftTargetStreak;

    for (const FZorvWorkOrderState& Order : ActiveOrders)
    {
        if (Order.Def)
        {
            FZorvSavedOrder Saved;
            Saved.OrderId = Order.Def->OrderId;
            Saved.Progress = Order.Progress;
            Saved.Target = Order.Target;
            Record.ActiveOrders.push_back(Saved);
        }
    }
}

void AZorvGameState::ReadCompanyRecord(const UZorvSaveGame& R)
{
    bRelaxed = R.bRelaxed;
    BalanceCents = R.BalanceCents;
    FootageRecordM = R.FootageRecordM != 0 ? R.FootageRecordM : ZorvSaveMigrations::FootageRecordFromCrew(R.Players);
    LifetimeEarningsCents = R.LifetimeEarningsCents;
    CompanyXP = R.CompanyXP;
    CompanyLevel = R.CompanyLevel;
    Day = R.Day;
    ShiftSecondsRemaining = R.ShiftSecondsRemaining > 0.f ? R.ShiftSecondsRemaining : ShiftLengthSeconds;
    DeepestM = R.DeepestM;
    TotalExcavatedM3 = R.TotalExcavatedM3;

    Unlocks = R.Unlocks;
    const int64 Refund = ZorvSaveMigrations::RetireClaimHopperCards(Unlocks);
    if (Refund > 0)
    {
        BalanceCents += Refund;
        PostEvent(ZorvSaveMigrations::ClaimHopperRefundMessage(Refund));
        UE_LOG(LogZorvane, Log, "LoadWorld: Claim Hopper retired, refunded $%.2f", static_cast<double>(Refund) / 100.0);
    }

    Discoveries = R.Discoveries;
    Blackouts = R.Blackouts;
    Rockfalls = R.Rockfalls;
    PiecesBuilt = R.PiecesBuilt;
    // A forged count could only hold back builds; never below zero.
    BuildCreditsTakenDown = std::max(R.BuildCreditsTakenDown, 0);
    Incidents = R.Incidents;
    CurrentAct = ZorvSaveMigrations::ClampAct(R.Act);

    if (R.DepthModel < 1)
    {
        const ZorvSaveMigrations::FZorvMigratedDepth Depth = ZorvSaveMigrations::MigrateOldDepth(DeepestM, R.ShaftFloorM);
        DeepestM = Depth.DeepestM;
        DayStartDeepestM = Depth.DayStartDeepestM;
        ShiftDeepestM = Depth.ShiftDeepestM;
        UE_LOG(LogZorvane, Log, "LoadWorld: depth migrated from the staked shaft (floor %.1f m): crew record %.1f m, 0 m at %.1f cm", R.ShaftFloorM,
               DeepestM, GetSiteZeroZ());
    }
    else
    {
        if (R.bSiteZeroSet && bSiteZeroSet && std::fabs(SiteZeroZ - R.SiteZeroZ) > 1.f)
        {
            UE_LOG(LogZorvane, Warning, "LoadWorld: the site's saved 0 m (%.1f cm) differs from the generated one (%.1f cm); keeping the saved one",
                   R.SiteZeroZ, SiteZeroZ);
        }
        // A site saved before its zero was set keeps it unset: no depth counts until it is.
        if (R.bSiteZeroSet)
        {
            SiteZeroZ = R.SiteZeroZ;
            bSiteZeroSet = true;
        }
        else
        {
            UE_LOG(LogZorvane, Log, "LoadWorld: the site was saved before its 0 m was set; depths wait for it");
        }
        ShiftDeepestM = R.ShiftDeepestM;
        DayStartDeepestM = R.DayStartDeepestM;
    }

    // The daily report's picture of earlier digging; an empty or damaged one is rebuilt from the
    // dug ground the terrain step has installed.
    RestoreDepthSurvey(R.DepthSurvey);

    ShiftTargetLitres = R.ShiftTargetLitres;
    ShiftHopperLitres = R.ShiftHopperLitres;
    ShiftTargetStreak = R.ShiftTargetStreak;

    const TArray<UZorvWorkOrderDef*> Orders = GetAllOrders();
    CompletedOrders = ZorvSaveMigrations::RebuildCompletedOrders(R.CompletedOrders, Orders);
    ActiveOrders.clear();
    for (const ZorvSaveMigrations::FZorvRestoredOrder& Order : ZorvSaveMigrations::RebuildActiveOrders(R.ActiveOrders, CompletedOrders, Orders))
    {
        FZorvWorkOrderState State;
        State.Def = Order.Def;
        State.bComplete = false;
        State.Progress = Order.Progress;
        State.Target = Order.Target;
        ActiveOrders.push_back(State);
    }
    ForceNetUpdate();
}
