#pragma once
// UZorvSaveGame: the whole record of one site as it is kept in its slot file. Written with the
// engine's tagged save-game archive, which stores every property by name and type: a file
// written before a property existed leaves it at its default here, and the load side's
// migrations key on those defaults. Game thread only (it is an engine object).

#include "Engine/World/SaveGame.h"
#include "Zorvane/Save/ZorvSavedBreakable.h"
#include "Zorvane/Save/ZorvSavedComedy.h"
#include "Zorvane/Save/ZorvSavedHopperLoad.h"
#include "Zorvane/Save/ZorvSavedLostItem.h"
#include "Zorvane/Save/ZorvSavedOrder.h"
#include "Zorvane/Save/ZorvSavedPile.h"
#include "Zorvane/Save/ZorvSavedPlaceable.h"
#include "Zorvane/Save/ZorvSavedPlayer.h"
#include "Zorvane/Save/ZorvSavedCharge.h"
#include "Zorvane/Save/ZorvSavedWorldItem.h"

class UZorvSaveGame : public USaveGame
{
    ZCLASS(UZorvSaveGame, USaveGame, Zorvane)
public:
    /// The record layout this build writes. A file with a higher number comes from a newer
    /// build and is not read.
    static constexpr int32 CurrentVersion = 1;
    /// The depth model this build writes (0: records from before site-zero depths).
    static constexpr int32 CurrentDepthModel = 1;

    int32 Version = CurrentVersion;
    /// UTC time of the save, "%Y-%m-%dT%H:%M:%S.%sZ".
    FString SavedAtUtc;
    FString SiteName;
    bool bRelaxed = false;
    int32 TerrainSeed = 0;
    int32 TerrainGenVersion = 0;
    int32 TerrainTraits = 0;
    /// The terrain save blob.
    TArray<uint8> TerrainBytes;
    int64 BalanceCents = 0;
    int32 FootageRecordM = 0;
    int64 LifetimeEarningsCents = 0;
    int32 CompanyXP = 0;
    int32 CompanyLevel = 1;
    int32 Day = 1;
    float ShiftSecondsRemaining = 0.f;
    /// Metres.
    float DeepestM = 0.f;
    /// Cubic metres.
    float TotalExcavatedM3 = 0.f;
    TArray<FName> Unlocks;
    TArray<FName> CompletedOrders;
    TArray<FName> Discoveries;
    TArray<FZorvSavedOrder> ActiveOrders;
    int32 Blackouts = 0;
    int32 Rockfalls = 0;
    int32 PiecesBuilt = 0;
    /// Counted scaffold pieces taken down and not yet built again.
    int32 BuildCreditsTakenDown = 0;
    int32 Incidents = 0;
    /// The story act, 1 to 5.
    int32 Act = 1;
    /// Metres; read only from records with DepthModel 0.
    float ShaftFloorM = 0.f;
    float ShiftTargetLitres = 0.f;
    float ShiftHopperLitres = 0.f;
    int32 ShiftTargetStreak = 0;
    int32 DepthModel = 0;
    /// World height of the site's zero depth, cm.
    float SiteZeroZ = 0.f;
    /// SiteZeroZ holds a real site zero. A site saved before its zero was ever set says so
    /// here and its restore leaves the zero unset; records from before this flag had one.
    bool bSiteZeroSet = true;
    float ShiftDeepestM = 0.f;
    float DayStartDeepestM = 0.f;
    /// The depth survey blob; empty without a survey.
    TArray<uint8> DepthSurvey;
    TArray<FZorvSavedPile> Piles;
    TArray<FZorvSavedWorldItem> Items;
    /// Placed machines and structures, then vehicles.
    TArray<FZorvSavedPlaceable> Placeables;
    /// Laid line segments (track, belts): class, transform, kit and the segment's settings text
    /// (price per metre and knots). Records from before lines were kept load with none.
    TArray<FZorvSavedPlaceable> Lines;
    TArray<FZorvSavedPlayer> Players;
    FZorvSavedComedy Comedy;
    /// The sell hopper's queue, oldest first, and the fraction of a cent it carries to its next
    /// sale. Records from before the queue was kept load with an empty hopper.
    TArray<FZorvSavedHopperLoad> HopperQueue;
    double HopperSaleRemainder = 0.0;
    /// ZorvSaveCheck::RecordSealMark when the writer sealed the file with the check at its end;
    /// 0 in files of earlier builds, which load as they are. A record that says it was sealed but
    /// reaches the reader without a matching check is damaged. Any value but 0 counts, so no
    /// single flipped bit makes a sealed record pass for an earlier build's.
    int32 SealMark = 0;
    /// What the camp's lost-and-found keeps, oldest first. Records from before it load with none.
    TArray<FZorvSavedLostItem> LostAndFound;
    /// Charges lying in the world, with how they were set. Records from before they were kept
    /// hold them among the Items, as loose items.
    TArray<FZorvSavedCharge> Charges;
    /// The crates, barrels and boulders still standing. Records from before they were kept load
    /// with none.
    TArray<FZorvSavedBreakable> Breakables;

    /// Not saved: false when the file this record was read from had no check at its end and
    /// did not read back whole (properties skipped as unknown or retyped). Without the check a
    /// flipped bit in a property's header goes unseen and drops whatever that property held, so
    /// such a record gives way to a previous save that reads back whole.
    bool bReadBackWhole = true;

    /// Not saved: the last touches of a gathered record, made from copies taken while gathering
    /// (a survey's compression, say), so the game thread hands them over instead of doing them.
    /// They run just before the record is serialised, on whichever thread serialises it.
    using FFinishStep = TFunction<void(UZorvSaveGame& Record)>;
    TArray<FFinishStep> FinishSteps;
    void AddFinishStep(FFinishStep Step) { FinishSteps.push_back(std::move(Step)); }
    /// Runs and drops the finishing steps, in the order they were added.
    void RunFinishSteps();

    static void DeclareProperties(TPropertyBuilder<UZorvSaveGame>& P)
    {
        ZPROP(P, Version);
        ZPROP(P, SavedAtUtc);
        ZPROP(P, SiteName);
        ZPROP(P, bRelaxed);
        ZPROP(P, TerrainSeed);
        ZPROP(P, TerrainGenVersion);
        ZPROP(P, TerrainTraits);
        ZPROP(P, TerrainBytes);
        ZPROP(P, BalanceCents);
        ZPROP(P, FootageRecordM);
        ZPROP(P, LifetimeEarningsCents);
        ZPROP(P, CompanyXP);
        ZPROP(P, CompanyLevel);
        ZPROP(P, Day);
        ZPROP(P, ShiftSecondsRemaining);
        ZPROP(P, DeepestM);
        ZPROP(P, TotalExcavatedM3);
        ZPROP(P, Unlocks);
        ZPROP(P, CompletedOrders);
        ZPROP(P, Discoveries);
        ZPROP(P, ActiveOrders);
        ZPROP(P, Blackouts);
        ZPROP(P, Rockfalls);
        ZPROP(P, PiecesBuilt);
        ZPROP(P, BuildCreditsTakenDown);
        ZPROP(P, Incidents);
        ZPROP(P, Act);
        ZPROP(P, ShaftFloorM);
        ZPROP(P, ShiftTargetLitres);
        ZPROP(P, ShiftHopperLitres);
        ZPROP(P, ShiftTargetStreak);
        ZPROP(P, DepthModel);
        ZPROP(P, SiteZeroZ);
        ZPROP(P, bSiteZeroSet);
        ZPROP(P, ShiftDeepestM);
        ZPROP(P, DayStartDeepestM);
        ZPROP(P, DepthSurvey);
        ZPROP(P, Piles);
        ZPROP(P, Items);
        ZPROP(P, Placeables);
        ZPROP(P, Lines);
        ZPROP(P, Players);
        ZPROP(P, Comedy);
        ZPROP(P, HopperQueue);
        ZPROP(P, HopperSaleRemainder);
        ZPROP(P, SealMark);
        ZPROP(P, LostAndFound);
        ZPROP(P, Charges);
        ZPROP(P, Breakables);
    }
};
