/*
 * Builds an act's asset id from its number, so acts sharing a number share an id.
 */
#include "Zorvane/Data/ZorvActDef.h"

#include "Engine/Core/StringUtil.h"

ZCLASS_IMPL(UZorvActDef)

FPrimaryAssetId UZorvActDef::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(FName("ZorvAct"), FName(Str::Printf("Act%d", Act)));
}
