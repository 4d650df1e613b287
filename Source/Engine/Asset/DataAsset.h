#pragma once
// UDataAsset: an asset that is nothing but data: its reflected properties, read from a JSON
// file under the content folder by the asset registry. Definitions are never changed at run
// time; code that needs modified values copies them. Game thread only.

#include "Engine/Object/Class.h"

class UDataAsset : public UObject
{
    ZCLASS(UDataAsset, UObject, Engine)
};
