/*
 * Takes the default id from the object's actual class, so subclasses differ in type without an
 * override.
 */
#include "Engine/Asset/PrimaryDataAsset.h"

ZCLASS_IMPL(UPrimaryDataAsset)

FPrimaryAssetId UPrimaryDataAsset::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(GetClass()->GetFName(), GetFName());
}
