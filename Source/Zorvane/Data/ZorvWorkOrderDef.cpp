/*
 * Gives a work order its asset id from OrderId and lists the fields that data can set.
 */
#include "Zorvane/Data/ZorvWorkOrderDef.h"

#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"

ZCLASS_IMPL(UZorvWorkOrderDef)

FPrimaryAssetId UZorvWorkOrderDef::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(FName("ZorvWorkOrder"), OrderId);
}

// A new data field needs its own line here, since declaring it in the header does not list it.
void UZorvWorkOrderDef::DeclareProperties(TPropertyBuilder<UZorvWorkOrderDef>& P)
{
    ZPROP(P, OrderId).Edit();
    ZPROP(P, Title).Edit();
    ZPROP(P, Description).Edit();
    ZPROP(P, Flavour).Edit();
    ZPROP(P, Type).Edit();
    // This target and the next are typed object pointers, while Prerequisites and RewardItems hold
    // plain names.
    ZPROP(P, TargetResource).Edit();
    ZPROP(P, TargetTool).Edit();
    ZPROP(P, TargetFlag).Edit();
    ZPROP(P, TargetDepthM).Edit();
    ZPROP(P, Target).Edit();
    ZPROP(P, RewardCents).Edit();
    ZPROP(P, RewardXP).Edit();
    ZPROP(P, Prerequisites).Edit();
    ZPROP(P, Unlocks).Edit();
    ZPROP(P, bMystery).Edit();
    ZPROP(P, SortOrder).Edit();
    ZPROP(P, Act).Edit();
    ZPROP(P, bSideQuest).Edit();
    ZPROP(P, RequiresFeature).Edit();
    ZPROP(P, bScaleWithCrew).Edit();
    ZPROP(P, bResetEachShift).Edit();
    ZPROP(P, LegacyIds).Edit();
    ZPROP(P, RewardItems).Edit();
}
