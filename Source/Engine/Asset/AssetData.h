#pragma once
// FAssetData: what the asset registry knows of one asset file without loading it. Plain value.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"

class UClass;

struct FAssetData
{
    /// "/Game/Zorvane/Data/resources/Soil": the content path of the file without extension.
    FString PackageName;
    /// "/Game/Zorvane/Data/resources": the folder part of PackageName.
    FString PackagePath;
    /// "Soil": the file name without extension.
    FString AssetName;
    /// The asset's class, from the file's "Class" key.
    UClass* AssetClass = nullptr;
    /// The file on disk.
    FString FilePath;

    /// "/Game/Zorvane/Data/resources/Soil.Soil".
    FString GetObjectPathString() const { return PackageName + "." + AssetName; }
    bool IsValid() const { return !PackageName.empty() && AssetClass != nullptr; }
};

/// A query of the asset registry.
struct FARFilter
{
    /// Folders ("/Game/Zorvane/Data") whose assets are wanted; empty: every scanned folder.
    TArray<FString> PackagePaths;
    /// Also the assets in sub-folders of PackagePaths, at any depth.
    bool bRecursivePaths = false;
    /// Classes whose assets are wanted; empty: every class.
    TArray<const UClass*> Classes;
    /// Also assets of classes derived from Classes.
    bool bRecursiveClasses = false;
};
