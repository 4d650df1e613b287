#pragma once
// The asset registry: maps content paths ("/Game/Zorvane/Data/...") to JSON files under a
// mounted folder (by default "/Game/" is FPaths::ContentDir()), lists the assets of a path and
// class without loading them, and loads them on request.
//
// One asset is one JSON object: "Class" names the asset's class (as registered, for example
// "UZorvToolDef"), and every other key names one of the class's properties and is read through
// the class's property list, so a property left out keeps the default its constructor set.
// References to other assets are object paths and are loaded on demand, so files may refer to
// each other in any order (and in cycles).
//
// Problems are logged (category LogAssetRegistry) with the file's path, and never stop a
// load:
// - a file that is not valid JSON, not an object, or names no known class is skipped;
// - a value of the wrong JSON type for its property makes the file broken: it is skipped whole;
// - a key that names no property, an enumerator name the enum lacks, or a reference that
//   names no asset of the right class is reported and that property keeps its default.
//
// The registry installs itself as the engine's soft object resolver, so soft pointers and
// object references to mounted assets load through it. Game thread only.

#include "Engine/Asset/AssetData.h"
#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"

class UObject;

/// Makes an asset in code (a mesh, a sound, an icon): called once with the package the object
/// lives in and the asset's name; returns the new object (outer: Package) or null.
using FAssetBuilder = TFunction<UObject*(UObject* Package, FName AssetName)>;

class FAssetRegistry
{
public:
    static FAssetRegistry& Get();

    FAssetRegistry();
    ~FAssetRegistry();
    FAssetRegistry(const FAssetRegistry&) = delete;
    FAssetRegistry& operator=(const FAssetRegistry&) = delete;

    /// Maps the content root RootPath ("/Game/", "/Fixture/"; must start and end with '/') to
    /// Folder on disk. A later mount of the same root replaces the earlier one.
    void Mount(FStringView RootPath, FStringView Folder);
    /// Forgets a mount together with everything scanned and loaded under it (the loaded
    /// objects are marked for destruction). Tests use it to drop a fixture.
    void Unmount(FStringView RootPath);

    /// Scans the folders of the given content paths (with every sub-folder) and records their
    /// assets. A path already scanned is skipped unless bForceRescan.
    void ScanPathsSynchronous(const TArray<FString>& Paths, bool bForceRescan = false);
    /// The recorded assets that pass the filter, in no particular order.
    void GetAssets(const FARFilter& Filter, TArray<FAssetData>& OutAssets) const;

    /// Loads the asset (once; later calls return the same object while it lives). Null when
    /// the file is broken or its object cannot be made.
    UObject* LoadAsset(const FAssetData& Asset);
    /// Loads by object path ("/Game/Zorvane/Data/resources/Soil.Soil", or the package name
    /// alone). Null for a path outside the mounts or naming no good file.
    UObject* LoadObjectByPath(FStringView ObjectPath);
    /// The asset at an object path when it is loaded (or built) already, else null: one lookup,
    /// never a load, a scan or a build (for paths that come from outside, such as a client's).
    UObject* FindLoadedObject(FStringView ObjectPath) const;

    /// Registers a builder for an asset made in code under its package name
    /// ("/Game/Zorvane/Meshes/SM_Shovel"). A builder is consulted before any file, so a path
    /// names one asset whether it is data or art; the object is built on first load and kept.
    /// A later registration of the same path replaces the earlier one.
    void RegisterBuilder(FStringView PackageName, FAssetBuilder Builder);
    /// Whether a builder is registered for the package name (case ignored).
    bool HasBuilder(FStringView PackageName) const;
    /// The package names of every registered builder under PathPrefix ("/Game/Zorvane/Sounds/"),
    /// sorted, so that callers can list families of built assets.
    TArray<FString> GetBuilderPaths(FStringView PathPrefix) const;

private:
    struct FImpl;
    TUniquePtr<FImpl> Impl;
};
