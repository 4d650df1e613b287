#pragma once
// UZorvAchievementDef: an achievement, earned by a statistic reaching a threshold or by a
// flag. Loaded once by the content registry; never changed at run time. Game thread only.

#include "Engine/Asset/PrimaryDataAsset.h"
#include "Engine/Core/Text.h"

class UZorvAchievementDef : public UPrimaryDataAsset
{
    ZCLASS(UZorvAchievementDef, UPrimaryDataAsset, Zorvane)
public:
    FName AchievementId;
    FText Title;
    FText Description;
    /// The statistic counted.
    FName Stat;
    float Threshold = 1.f;
    /// A flag that earns it instead of a statistic.
    FName Flag;
    /// Hidden until earned.
    bool bHidden = false;
    int32 SortOrder = 0;

    /// ("ZorvAchievement", AchievementId).
    FPrimaryAssetId GetPrimaryAssetId() const override;

    static void DeclareProperties(TPropertyBuilder<UZorvAchievementDef>& P)
    {
        ZPROP(P, AchievementId).Edit();
        ZPROP(P, Title).Edit();
        ZPROP(P, Description).Edit();
        ZPROP(P, Stat).Edit();
        ZPROP(P, Threshold).Edit();
        ZPROP(P, Flag).Edit();
        ZPROP(P, bHidden).Edit();
        ZPROP(P, SortOrder).Edit();
    }
};
