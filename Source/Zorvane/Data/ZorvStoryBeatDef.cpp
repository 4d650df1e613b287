/*
 * Gives a story beat its asset id, built from BeatId.
 */
#include "Zorvane/Data/ZorvStoryBeatDef.h"

ZCLASS_IMPL(UZorvStoryBeatDef)

FPrimaryAssetId UZorvStoryBeatDef::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(FName("ZorvStoryBeat"), BeatId);
}
