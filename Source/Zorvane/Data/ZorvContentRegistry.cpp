/*
 * Finds the definition assets under a content path, loads them into one list per kind and answers
 * lookups by id or by voxel byte. Initialize runs EnsureLoaded, which calls LoadFrom unless a load
 * has already begun; LoadFrom passes each list to LoadKind, which sorts by package name before
 * loading, and then reorders acts and story beats by their own numbers. The finders share
 * FindFirst, a linear search over those lists, so they return null until a load has run. Places in
 * GeoMaterials are voxel numbers, so a change to the order or membership of that list renumbers
 * the materials.
 */
#include "Zorvane/Data/ZorvContentRegistry.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/GameInstance.h"
#include "Engine/World/GameplayStatics.h"
#include "Zorvane/Data/ZorvAchievementDef.h"
#include "Zorvane/Data/ZorvActDef.h"
#include "Zorvane/Data/ZorvGeoMaterial.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvStoryBeatDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Data/ZorvWorkOrderDef.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>

ZCLASS_IMPL(UZorvContentRegistry)

namespace
{
// A name splits into its text and, when it ends in "_<digits>" without a leading zero, a
// number; "Granite_10" is ("Granite", 10) and sorts after ("Granite", 2).
struct FSplitName
{
    FStringView Text;
    bool bHasNumber = false;
    uint64 Number = 0;
};

// Walks back over the trailing digits and takes them as a number only when an underscore with at
// least one character before it precedes them. "Granite_007", "Granite7" and "_7" stay whole as
// text.
FSplitName SplitNumber(FStringView Name)
{
    FSplitName Split{Name};
    size_t DigitsStart = Name.size();
    while (DigitsStart > 0 && Name[DigitsStart - 1] >= '0' && Name[DigitsStart - 1] <= '9')
    {
        --DigitsStart;
    }
    const size_t Digits = Name.size() - DigitsStart;
    // At most nine digits count as a number; a longer run stays part of the text, so Number cannot
    // overflow.
    if (Digits == 0 || Digits > 9 || DigitsStart < 2 || Name[DigitsStart - 1] != '_')
    {
        return Split;
    }
    if (Digits > 1 && Name[DigitsStart] == '0')
    {
        return Split;
    }
    Split.Text = Name.substr(0, DigitsStart - 1);
    Split.bHasNumber = true;
    for (size_t I = DigitsStart; I < Name.size(); ++I)
    {
        Split.Number = Split.Number * 10 + static_cast<uint64>(Name[I] - '0');
    }
    return Split;
}

// Every definition that loads keeps its place in the list (the lists are iterated, and the
// geological materials number the voxels by place); a repeated id is reported, and the lookups
// find the first of it.
template <typename T> void LoadKind(const FString& ContentPath, TArray<TObjectPtr<T>>& List)
{
    FAssetRegistry& Assets = FAssetRegistry::Get();
    Assets.ScanPathsSynchronous({ContentPath});
    FARFilter Filter;
    Filter.PackagePaths.push_back(ContentPath);
    Filter.bRecursivePaths = true;
    Filter.Classes.push_back(T::StaticClass());
    Filter.bRecursiveClasses = true;
    TArray<FAssetData> Found;
    Assets.GetAssets(Filter, Found);
    // Sorting comes before loading because the loop below appends in this order, and an entry's
    // index is its place.
    std::sort(Found.begin(), Found.end(), [](const FAssetData& A, const FAssetData& B) {
        return UZorvContentRegistry::PackageNameLess(A.PackageName, B.PackageName);
    });

    List.clear();
    TArray<TPair<FName, FString>> Seen; // id, file that holds it
    for (const FAssetData& Asset : Found)
    {
        T* Definition = Cast<T>(Assets.LoadAsset(Asset));
        // An asset that does not load as a T takes no place, so the entries after it close up by
        // one.
        if (!Definition)
        {
            continue;
        }
        // Taking the id from the primary asset id lets one template serve every kind, whatever its
        // id field is called. For acts it is the name built from the act number.
        const FName Id = Definition->GetPrimaryAssetId().PrimaryAssetName;
        if (Id.IsNone())
        {
            UE_LOG(LogZorvane, Warning, "Content registry: %s has no id; it keeps its place but is never found.", Asset.FilePath.c_str());
            List.push_back(Definition);
            continue;
        }
        auto Earlier = std::find_if(Seen.begin(), Seen.end(), [&](const auto& Entry) { return Entry.first == Id; });
        if (Earlier != Seen.end())
        {
            UE_LOG(LogZorvane, Warning, "Content registry: %s repeats the id %s of %s; it keeps its place but is never found.",
                   Asset.FilePath.c_str(), *Id, Earlier->second.c_str());
            List.push_back(Definition);
            continue;
        }
        Seen.emplace_back(Id, Asset.FilePath);
        List.push_back(Definition);
    }
}

template <typename T, typename FIdOf> T* FindFirst(const TArray<TObjectPtr<T>>& List, FName Id, FIdOf IdOf)
{
    // Definitions without an id stay in the lists, so a search for the empty name has to stop here
    // or it would match the first of them.
    if (Id.IsNone())
    {
        return nullptr;
    }
    for (const TObjectPtr<T>& Entry : List)
    {
        if (T* Definition = Entry.Get(); Definition && IdOf(*Definition) == Id)
        {
            return Definition;
        }
    }
    return nullptr;
}
} // namespace

void UZorvContentRegistry::DeclareProperties(TPropertyBuilder<UZorvContentRegistry>& P)
{
    // The lists are refilled from the content at each load, so they are declared transient, as
    // state not to be saved.
    ZPROP(P, GeoMaterials).Transient();
    ZPROP(P, Resources).Transient();
    ZPROP(P, Tools).Transient();
    ZPROP(P, WorkOrders).Transient();
    ZPROP(P, StoryBeats).Transient();
    ZPROP(P, Achievements).Transient();
    ZPROP(P, Acts).Transient();
}

// Text decides first, then a plain name goes before a numbered one, then the numbers decide:
// "Granite", "Granite_2", "Granite_10". Two equal names give false both ways, which std::sort
// requires of its comparison.
bool UZorvContentRegistry::PackageNameLess(FStringView A, FStringView B)
{
    const FSplitName SplitA = SplitNumber(A);
    const FSplitName SplitB = SplitNumber(B);
    if (const int32 Text = Str::CompareIgnoreCase(SplitA.Text, SplitB.Text); Text != 0)
    {
        return Text < 0;
    }
    if (SplitA.bHasNumber != SplitB.bHasNumber)
    {
        return !SplitA.bHasNumber;
    }
    return SplitA.Number < SplitB.Number;
}

// Tries the object itself, then its outers, then its world, and returns null when none of them
// leads to a game instance.
UZorvContentRegistry* UZorvContentRegistry::Get(const UObject* WorldContextObject)
{
    if (!WorldContextObject)
    {
        return nullptr;
    }
    // The game instance itself and objects inside it have no world to go through.
    const UGameInstance* GameInstance = Cast<UGameInstance>(WorldContextObject);
    if (!GameInstance)
    {
        GameInstance = WorldContextObject->GetTypedOuter<UGameInstance>();
    }
    if (!GameInstance)
    {
        GameInstance = UGameplayStatics::GetGameInstance(WorldContextObject);
    }
    return GameInstance ? GameInstance->GetSubsystem<UZorvContentRegistry>() : nullptr;
}

void UZorvContentRegistry::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    EnsureLoaded();
}

void UZorvContentRegistry::EnsureLoaded()
{
    if (!bLoaded)
    {
        LoadFrom(DataPath);
    }
}

void UZorvContentRegistry::LoadFrom(const FString& ContentPath)
{
    // Set before the lists fill, so a call of EnsureLoaded during the load does not start another.
    // It also stays set when nothing was found, so an empty result is not retried.
    bLoaded = true;
    LoadKind(ContentPath, GeoMaterials);
    LoadKind(ContentPath, Resources);
    LoadKind(ContentPath, Tools);
    LoadKind(ContentPath, WorkOrders);
    LoadKind(ContentPath, StoryBeats);
    LoadKind(ContentPath, Achievements);
    LoadKind(ContentPath, Acts);

    // The stable sort keeps acts with equal numbers in package-name order. The comparisons may
    // dereference entries unchecked because LoadKind appends only definitions that loaded.
    // GeoMaterials must not be sorted again here, since GeoMaterialAt relies on its places.
    std::stable_sort(Acts.begin(), Acts.end(), [](const TObjectPtr<UZorvActDef>& A, const TObjectPtr<UZorvActDef>& B) { return A->Act < B->Act; });
    std::stable_sort(StoryBeats.begin(), StoryBeats.end(), [](const TObjectPtr<UZorvStoryBeatDef>& A, const TObjectPtr<UZorvStoryBeatDef>& B) {
        return A->SortOrder < B->SortOrder;
    });

    UE_LOG(LogZorvane, Log, "Content registry: %d geo materials, %d resources, %d tools, %d work orders, %d radio lines, %d acts.",
           static_cast<int32>(GeoMaterials.size()), static_cast<int32>(Resources.size()), static_cast<int32>(Tools.size()),
           static_cast<int32>(WorkOrders.size()), static_cast<int32>(StoryBeats.size()), static_cast<int32>(Acts.size()));
}

UZorvToolDef* UZorvContentRegistry::FindTool(FName Id) const
{
    return FindFirst(Tools, Id, [](const UZorvToolDef& D) { return D.ToolId; });
}

UZorvResourceDef* UZorvContentRegistry::FindResource(FName Id) const
{
    return FindFirst(Resources, Id, [](const UZorvResourceDef& D) { return D.ResourceId; });
}

UZorvGeoMaterial* UZorvContentRegistry::FindGeoMaterial(FName Id) const
{
    return FindFirst(GeoMaterials, Id, [](const UZorvGeoMaterial& D) { return D.MaterialId; });
}

UZorvGeoMaterial* UZorvContentRegistry::GeoMaterialAt(uint8 MaterialByte) const
{
    // With three materials, bytes 1 to 3 give entries 0 to 2, and byte 4 gives null. A byte can
    // reach no more than the first 255 entries.
    if (MaterialByte == 0 || MaterialByte > GeoMaterials.size())
    {
        return nullptr;
    }
    return GeoMaterials[MaterialByte - 1].Get();
}
