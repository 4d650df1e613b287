#pragma once
// UZorvWorkOrderDef: a work order the company posts. Loaded once by the content registry;
// never changed at run time. Game thread only.

#include "Engine/Asset/PrimaryDataAsset.h"
#include "Engine/Core/Text.h"
#include "Zorvane/Data/ZorvContentEnums.h"

class UZorvResourceDef;
class UZorvToolDef;

class UZorvWorkOrderDef : public UPrimaryDataAsset
{
    ZCLASS(UZorvWorkOrderDef, UPrimaryDataAsset, Zorvane)
public:
    FName OrderId;
    FText Title;
    FText Description;
    FText Flavour;
    /// What the order counts; progress is in that unit.
    EZorvWorkOrderType Type = EZorvWorkOrderType::DeliverResource;
    TObjectPtr<UZorvResourceDef> TargetResource;
    TObjectPtr<UZorvToolDef> TargetTool;
    /// Flag or statistic the order is about.
    FName TargetFlag;
    float TargetDepthM = 0.f;
    /// Amount to reach.
    float Target = 100.f;
    int64 RewardCents = 0;
    int32 RewardXP = 50;
    /// Orders that must be done first.
    TArray<FName> Prerequisites;
    /// Flags set on completion.
    TArray<FName> Unlocks;
    bool bMystery = false;
    int32 SortOrder = 0;
    /// The story act the order belongs to.
    int32 Act = 0;
    bool bSideQuest = false;
    FString RequiresFeature;
    /// The target scales with the size of the crew.
    bool bScaleWithCrew = false;
    bool bResetEachShift = false;
    /// Earlier ids of the same order, matched when old saves are read.
    TArray<FName> LegacyIds;
    /// Ids of the tools given as a reward.
    TArray<FName> RewardItems;

    /// ("ZorvWorkOrder", OrderId).
    FPrimaryAssetId GetPrimaryAssetId() const override;

    static void DeclareProperties(TPropertyBuilder<UZorvWorkOrderDef>& P);
};
