#pragma once
// FPrimaryAssetId: how a primary asset names itself to the rest of the program: a type
// ("ZorvTool") and a name within the type ("Shovel"). Plain value; any thread.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"

struct FPrimaryAssetId
{
    FName PrimaryAssetType;
    FName PrimaryAssetName;

    FPrimaryAssetId() = default;
    FPrimaryAssetId(FName InType, FName InName) : PrimaryAssetType(InType), PrimaryAssetName(InName) {}

    /// Both parts set.
    bool IsValid() const { return !PrimaryAssetType.IsNone() && !PrimaryAssetName.IsNone(); }
    /// "Type:Name", the form logs and tools show.
    FString ToString() const { return PrimaryAssetType.ToString() + ":" + PrimaryAssetName.ToString(); }

    bool operator==(const FPrimaryAssetId& Other) const
    {
        return PrimaryAssetType == Other.PrimaryAssetType && PrimaryAssetName == Other.PrimaryAssetName;
    }
    bool operator!=(const FPrimaryAssetId& Other) const { return !(*this == Other); }
};
