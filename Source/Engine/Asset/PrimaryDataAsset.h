#pragma once
// UPrimaryDataAsset: a data asset that names itself with a primary asset id, so that game
// code can list and find assets of one kind. Subclasses override GetPrimaryAssetId.

#include "Engine/Asset/DataAsset.h"
#include "Engine/Asset/PrimaryAssetId.h"

class UPrimaryDataAsset : public UDataAsset
{
    ZCLASS(UPrimaryDataAsset, UDataAsset, Engine)
public:
    /// By default the class name as the type and the object's name as the name.
    virtual FPrimaryAssetId GetPrimaryAssetId() const;
};
