#pragma once
// UZorvContentRegistry: the one place through which content definitions are found. A
// game-instance subsystem: when the game instance starts it loads every definition under
// "/Game/Zorvane/Data" (JSON files under Content/Zorvane/Data, any depth), once, into seven
// lists, which then never change for the life of the game instance.
//
// Order matters beyond this class: each list is in ascending order of package names, compared
// as engine names compare (case-insensitive text, a trailing "_<number>" compared as a number),
// except Acts (by act number) and StoryBeats (by SortOrder). Voxel material byte k of the
// terrain is entry k-1 of GeoMaterials (byte 0 is air), so every machine with the same content
// numbers materials alike.
//
// A file that cannot be read, or that repeats an id already loaded for its kind, is reported
// with its path and left out of its list; a repeated geological material keeps its place in
// GeoMaterials (the voxel numbering follows the files) but is never found by id.
//
// Finders return the first entry whose id matches (ids compare without regard to case) and
// null when none does. Game thread only.

#include "Engine/Core/CoreTypes.h"
#include "Engine/World/GameInstanceSubsystem.h"

class UZorvGeoMaterial;
class UZorvResourceDef;
class UZorvToolDef;
class UZorvWorkOrderDef;
class UZorvStoryBeatDef;
class UZorvAchievementDef;
class UZorvActDef;

class UZorvContentRegistry : public UGameInstanceSubsystem
{
    ZCLASS(UZorvContentRegistry, UGameInstanceSubsystem, Zorvane)
public:
    /// The registry of the game instance that WorldContextObject belongs to (through its
    /// world); null when it has none. Every system finds the registry this way.
    static UZorvContentRegistry* Get(const UObject* WorldContextObject);

    /// Loads every definition (EnsureLoaded) as the game instance starts.
    void Initialize(FSubsystemCollectionBase& Collection) override;

    /// The content path the game's definitions live under.
    static constexpr const char* DataPath = "/Game/Zorvane/Data";

    TArray<TObjectPtr<UZorvGeoMaterial>> GeoMaterials;
    TArray<TObjectPtr<UZorvResourceDef>> Resources;
    TArray<TObjectPtr<UZorvToolDef>> Tools;
    TArray<TObjectPtr<UZorvWorkOrderDef>> WorkOrders;
    TArray<TObjectPtr<UZorvStoryBeatDef>> StoryBeats;
    TArray<TObjectPtr<UZorvAchievementDef>> Achievements;
    TArray<TObjectPtr<UZorvActDef>> Acts;
    /// The lists have been filled.
    bool bLoaded = false;

    /// Fills the lists from DataPath; does nothing when they are already filled.
    void EnsureLoaded();
    /// Fills the lists from the definitions under another content path (tests point it at a
    /// fixture folder). Sets bLoaded; later calls of EnsureLoaded do nothing.
    void LoadFrom(const FString& ContentPath);

    UZorvToolDef* FindTool(FName Id) const;
    UZorvResourceDef* FindResource(FName Id) const;
    UZorvGeoMaterial* FindGeoMaterial(FName Id) const;
    /// Null for byte 0 (air) and for a byte above the number of materials; else entry byte-1.
    UZorvGeoMaterial* GeoMaterialAt(uint8 MaterialByte) const;

    /// Engine-name order of two package names: true when A sorts before B.
    static bool PackageNameLess(FStringView A, FStringView B);

    static void DeclareProperties(TPropertyBuilder<UZorvContentRegistry>& P);
};
