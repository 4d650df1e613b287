/*
 * Identifies an achievement to the asset system by its AchievementId alone.
 */
#include "Zorvane/Data/ZorvAchievementDef.h"

ZCLASS_IMPL(UZorvAchievementDef)

FPrimaryAssetId UZorvAchievementDef::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(FName("ZorvAchievement"), AchievementId);
}
