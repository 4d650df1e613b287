#include "Zorvane/Data/ZorvResourceDef.h"

ZCLASS_IMPL(UZorvResourceDef)

FPrimaryAssetId UZorvResourceDef::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(FName("ZorvResource"), ResourceId);
}
