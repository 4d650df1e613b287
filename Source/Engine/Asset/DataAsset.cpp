/*
 * Expands ZCLASS_IMPL for UDataAsset, which has no methods to define.
 */
#include "Engine/Asset/DataAsset.h"

ZCLASS_IMPL(UDataAsset)
