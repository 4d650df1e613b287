/*
 * Keeps two sorted maps keyed by lower-cased package name: Records for JSON files and Builders for
 * assets made in code. A scan parses a file into a record and resolves its class; the object is
 * made later, when Load walks the kept document and fills in the properties. Path lookups try the
 * builders first, then the records, and LoadObjectByPath scans a single file when it has no record
 * yet. Both maps hold their objects weakly and remember a failure until the file is scanned or the
 * builder registered again. Construction adds the "/Game/" mount and installs the soft object
 * resolver.
 */
#include "Engine/Asset/AssetRegistry.h"

#include "Engine/Asset/Package.h"
#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/Property.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/Object/WeakObjectPtr.h"

#include <nlohmann/json.hpp>

DEFINE_LOG_CATEGORY_STATIC(LogAssetRegistry, Log, All)

using nlohmann::json;

namespace
{
// Data files are small; anything this large is not one of ours.
constexpr int64 MaxAssetFileBytes = int64(4) << 20;

// One content root and the folder it stands for. The closing '/' of RootPath matters: it keeps
// "/Fixture/" from matching "/Fixture2/A".
struct FMount
{
    FString RootPath; // "/Game/"
    FString Folder;   // empty: FPaths::ContentDir(), looked up when used
};

// One scanned file, usable or not. AssetClass stays null unless the whole of ReadDocument
// succeeded.
struct FAssetRecord
{
    FAssetData Data;
    // Kept after the scan, so that Load does not read the disk and can make the object anew if the
    // first one is gone.
    json Document;
    // Weak: a record does not keep its object alive.
    FWeakObjectPtr Loaded;
    // Set by a scan that cannot use the file or by a load that breaks. Load tests it before
    // anything else.
    bool bFailed = false;
};

// Whether a JSON value has the shape a property of this kind reads. A value of the wrong
// shape means the file was written for something else, so the whole file is refused; a value
// of the right shape that still does not fit (an unknown enumerator, a missing reference) only
// costs that one property.
bool ShapeFits(EPropertyKind Kind, const json& Value)
{
    switch (Kind)
    {
    case EPropertyKind::Bool:
        return Value.is_boolean();
    case EPropertyKind::Int8:
    case EPropertyKind::Int16:
    case EPropertyKind::Int32:
    case EPropertyKind::Int64:
    case EPropertyKind::UInt8:
    case EPropertyKind::UInt16:
    case EPropertyKind::UInt32:
    case EPropertyKind::UInt64:
        // True for signed and unsigned integers, but 3.0 parses as a floating-point number and is
        // refused. Range is not looked at here: -1 for a UInt8 passes this test and is left to
        // FromJson.
        return Value.is_number_integer();
    case EPropertyKind::Float:
    case EPropertyKind::Double:
        // Integers pass too, so a float property may be written as 3 as well as 3.0.
        return Value.is_number();
    case EPropertyKind::Enum:
        return Value.is_string() || Value.is_number_integer();
    case EPropertyKind::String:
        return Value.is_string();
    case EPropertyKind::Text:
        return Value.is_string() || Value.is_object();
    case EPropertyKind::Name:
        return Value.is_string() || Value.is_null();
    case EPropertyKind::Struct:
        return Value.is_object() || Value.is_array();
    case EPropertyKind::Array:
    case EPropertyKind::Set:
        return Value.is_array();
    case EPropertyKind::Map:
        return Value.is_object() || Value.is_array();
    case EPropertyKind::Object:
    case EPropertyKind::Class:
    case EPropertyKind::SoftObject:
        return Value.is_string() || Value.is_null();
    }
    // A kind without a case above counts as a misfit, so a new EPropertyKind must be added to the
    // switch before files can hold it.
    return false;
}

FString JsonTypeName(const json& Value) { return Value.type_name(); }
} // namespace

struct FAssetRegistry::FImpl
{
    TArray<FMount> Mounts;
    // Keyed by the lower-cased package name: content paths compare without regard to case.
    TSortedMap<FString, FAssetRecord> Records;
    // Holds the paths asked for, not the sub-folders visited: after a scan of "/Game/Data", a
    // request for "/Game/Data/resources" reads that folder again.
    TSet<FString> ScannedPaths; // lower-cased content paths

    // An asset made in code, with the state of its last build.
    struct FBuilt
    {
        FString PackageName; // as registered
        FAssetBuilder Builder;
        FWeakObjectPtr Loaded;
        bool bFailed = false;
    };
    // Keyed by the lower-cased package name.
    TSortedMap<FString, FBuilt> Builders;

    // Returns the living object or runs the builder. Once the earlier object is gone, the weak
    // pointer yields null and the builder runs again; after a failure it does not, until
    // RegisterBuilder clears bFailed.
    UObject* Build(FBuilt& Built)
    {
        if (UObject* Existing = Built.Loaded.Get())
        {
            return Existing;
        }
        if (Built.bFailed)
        {
            return nullptr;
        }
        // The package takes the full name and the object its last part, so
        // "/Game/Meshes/SM_Shovel" gives an object named "SM_Shovel" in a package of the full
        // name, the same layout Load makes for files.
        UPackage* Package = NewObject<UPackage>(nullptr, FName(Built.PackageName));
        UObject* Object = Package ? Built.Builder(Package, FName(FPaths::GetCleanFilename(Built.PackageName))) : nullptr;
        if (!Object)
        {
            UE_LOG(LogAssetRegistry, Warning, "Built asset %s could not be made; skipped.", Built.PackageName.c_str());
            if (Package)
            {
                // The package was made for this object alone, so it is given up with the failed
                // build.
                Package->MarkAsGarbage();
            }
            Built.bFailed = true;
            return nullptr;
        }
        Built.Loaded.Set(Object);
        return Object;
    }

    // Finds the mount with the longest matching root, so a nested root wins whatever the order of
    // mounting. With "/Game/" (6 characters) and "/Game/Mods/" (11), the path "/Game/Mods/A" goes
    // to the second. Null when no root matches.
    const FMount* FindMount(FStringView ContentPath) const
    {
        const FMount* Best = nullptr;
        for (const FMount& Mount : Mounts)
        {
            if (Str::StartsWith(ContentPath, Mount.RootPath, ESearchCase::IgnoreCase) &&
                (!Best || Mount.RootPath.size() > Best->RootPath.size()))
            {
                Best = &Mount;
            }
        }
        return Best;
    }

    // The disk location of a content path, or empty when no mount holds it.
    FString ToDiskPath(FStringView ContentPath) const
    {
        const FMount* Mount = FindMount(ContentPath);
        if (!Mount)
        {
            return FString();
        }
        // An empty folder is resolved at each call and not stored, because the registry is
        // constructed during static initialization, before start-up code has run.
        const FString Folder = Mount->Folder.empty() ? FPaths::ContentDir() : Mount->Folder;
        // FindMount matched the whole root, so the cut stays within the string:
        // "/Game/Data/Soil.json" loses 6 characters and leaves "Data/Soil.json".
        const FStringView Rest = ContentPath.substr(Mount->RootPath.size());
        // A content path never climbs out of its mount.
        for (const FString& Part : Str::Split(Rest, "/"))
        {
            // Compares whole parts, so a name that merely contains two dots still passes. Callers
            // treat the empty result like a path outside every mount.
            if (Part == "..")
            {
                return FString();
            }
        }
        return FPaths::Combine(Folder, Rest);
    }

    // Builds a fresh record and puts it in place of any older one, which also gives a file that
    // failed before another chance.
    void ScanFile(const FString& PackageName, const FString& FilePath)
    {
        FAssetRecord Record;
        Record.Data.PackageName = PackageName;
        Record.Data.PackagePath = FPaths::GetPath(PackageName);
        Record.Data.AssetName = FPaths::GetCleanFilename(PackageName);
        Record.Data.FilePath = FilePath;
        const FString Key = Str::ToLower(PackageName);
        if (auto Existing = Records.find(Key); Existing != Records.end())
        {
            // A rescan keeps an asset that is already loaded.
            Record.Loaded = Existing->second.Loaded;
        }
        // A file that cannot be used is remembered as failed, so that references to it do not
        // read and report it again.
        Record.bFailed = !ReadDocument(Record);
        // Replaces the document as well, but Load returns a living object before it looks at the
        // document, so changed values show only in an object made later.
        Records[Key] = std::move(Record);
    }

    // Reads, parses and checks the file, filling Document and AssetClass. Each failure is logged
    // once here and returns false, which ScanFile stores as bFailed.
    static bool ReadDocument(FAssetRecord& Record)
    {
        const FString& FilePath = Record.Data.FilePath;
        FString Text;
        if (!FFileManager::Get().LoadFileToString(Text, FilePath, MaxAssetFileBytes))
        {
            UE_LOG(LogAssetRegistry, Warning, "Asset file %s cannot be read; skipped.", FilePath.c_str());
            return false;
        }
        // With exceptions turned off, bad JSON comes back as a discarded value, which the next
        // test must catch before the document is used.
        Record.Document = json::parse(Text, nullptr, false);
        if (Record.Document.is_discarded())
        {
            UE_LOG(LogAssetRegistry, Warning, "Asset file %s is not valid JSON; skipped.", FilePath.c_str());
            return false;
        }
        if (!Record.Document.is_object())
        {
            UE_LOG(LogAssetRegistry, Warning, "Asset file %s does not hold a JSON object; skipped.", FilePath.c_str());
            return false;
        }
        auto ClassIt = Record.Document.find("Class");
        if (ClassIt == Record.Document.end() || !ClassIt->is_string())
        {
            UE_LOG(LogAssetRegistry, Warning, "Asset file %s has no \"Class\" key; skipped.", FilePath.c_str());
            return false;
        }
        const FString ClassName = ClassIt->get<std::string>();
        UClass* Class = UClass::FindClass(ClassName);
        // A class that is known but cannot be instantiated is refused at the scan, so it is not
        // listed by GetAssets.
        if (!Class || !Class->CanInstantiate())
        {
            UE_LOG(LogAssetRegistry, Warning, "Asset file %s names the unknown class \"%s\"; skipped.", FilePath.c_str(),
                   Str::StripControlChars(ClassName).c_str());
            return false;
        }
        // Set last, so a record that failed any check above keeps a null class.
        Record.Data.AssetClass = Class;
        return true;
    }

    // Records the JSON files of one folder, then descends. ContentPath must come without a
    // trailing '/', since one is added for each name: "/Game/Data" and "Soil.json" give
    // "/Game/Data/Soil".
    void ScanFolder(const FString& ContentPath, const FString& Folder)
    {
        FFileManager& Files = FFileManager::Get();
        for (const FString& Name : Files.FindFiles(Folder, "*.json"))
        {
            ScanFile(ContentPath + "/" + FPaths::GetBaseFilename(Name), FPaths::Combine(Folder, Name));
        }
        for (const FString& Name : Files.FindDirectories(Folder))
        {
            ScanFolder(ContentPath + "/" + Name, FPaths::Combine(Folder, Name));
        }
    }

    // Finds a record whatever the case of the name; null when the file has not been scanned.
    FAssetRecord* FindRecord(FStringView PackageName)
    {
        auto It = Records.find(Str::ToLower(PackageName));
        return It == Records.end() ? nullptr : &It->second;
    }

    // Makes the object from the kept document: create it in its own package, publish it in Loaded,
    // write the properties, then call PostLoad. Returns the living object if there is one, and
    // null for a failed record.
    UObject* Load(FAssetRecord& Record)
    {
        if (Record.bFailed || !Record.Data.AssetClass)
        {
            return nullptr;
        }
        if (UObject* Existing = Record.Loaded.Get())
        {
            return Existing;
        }
        const FAssetData& Data = Record.Data;
        UPackage* Package = NewObject<UPackage>(nullptr, FName(Data.PackageName));
        UObject* Object = Package ? NewObjectOfClass(Package, Data.AssetClass, FName(Data.AssetName)) : nullptr;
        if (!Object)
        {
            UE_LOG(LogAssetRegistry, Warning, "Asset file %s: its %s cannot be made; skipped.", Data.FilePath.c_str(),
                   Data.AssetClass->GetName().c_str());
            if (Package)
            {
                Package->MarkAsGarbage();
            }
            Record.bFailed = true;
            return nullptr;
        }
        // Known before its properties are read, so that a reference back to it (directly or
        // through other assets) finds this object instead of loading it a second time.
        Record.Loaded.Set(Object);

        bool bBroken = false;
        // A nlohmann json object iterates by sorted key, so properties are written in key order,
        // not in the order of the file.
        for (auto It = Record.Document.begin(); It != Record.Document.end(); ++It)
        {
            const FString& Key = It.key();
            // Already used by ReadDocument to choose the class; without this skip it would be
            // reported as an unknown property.
            if (Key == "Class")
            {
                continue;
            }
            // A transient property is treated like an unknown name: a file cannot set it.
            const FProperty* Property = Data.AssetClass->FindProperty(FName::Find(Key));
            if (!Property || Property->HasAnyPropertyFlags(CPF_Transient))
            {
                UE_LOG(LogAssetRegistry, Warning, "Asset file %s: \"%s\" is no property of %s; ignored.", Data.FilePath.c_str(),
                       Str::StripControlChars(Key).c_str(), Data.AssetClass->GetName().c_str());
                continue;
            }
            if (!ShapeFits(Property->GetKind(), It.value()))
            {
                UE_LOG(LogAssetRegistry, Warning, "Asset file %s: %s has a value of the wrong type (%s); the file is skipped.",
                       Data.FilePath.c_str(), Property->GetName().c_str(), JsonTypeName(It.value()).c_str());
                // Properties written before this key stay in the object, so the object is thrown
                // away as a whole below.
                bBroken = true;
                break;
            }
            FString Error;
            // A reference read here may load further assets and come back to this record, which is
            // why Loaded is set before the loop.
            if (!Property->GetType()->FromJson(It.value(), Property->ContainerPtrToValuePtr(static_cast<void*>(Object)), Error))
            {
                UE_LOG(LogAssetRegistry, Warning, "Asset file %s: %s: %s; it keeps its default.", Data.FilePath.c_str(),
                       Property->GetName().c_str(), Str::StripControlChars(Error).c_str());
            }
        }
        if (bBroken)
        {
            // Undoes the early publication, so that lookups no longer find the half-filled object.
            // Package cannot be null here, because the object was made in it.
            Record.Loaded.Reset();
            Record.bFailed = true;
            Package->MarkAsGarbage();
            return nullptr;
        }
        // Runs after the last property is written. In a cycle of references, another asset may
        // already hold this object before its PostLoad has run.
        Object->PostLoad();
        return Object;
    }
};

// Constructs the registry on the first call, which makes it usable from other files' static
// initializers whatever their order.
FAssetRegistry& FAssetRegistry::Get()
{
    static FAssetRegistry Instance;
    return Instance;
}

namespace
{
// References to content must resolve from the first load on (a save read before anything asked
// the registry for an asset), so the registry exists, and resolves, from start-up.
const bool GAssetRegistryInstalled = (FAssetRegistry::Get(), true);
} // namespace

FAssetRegistry::FAssetRegistry() : Impl(std::make_unique<FImpl>())
{
    // The empty folder stands for the content directory, so no path is asked for this early.
    Impl->Mounts.push_back(FMount{"/Game/", FString()});
    // The lambda captures nothing and reaches the registry through Get() when it runs.
    SetSoftObjectResolver([](const FString& Path) -> UObject* { return FAssetRegistry::Get().LoadObjectByPath(Path); });
}

// Defined here because the unique pointer needs the complete FImpl to destroy it.
FAssetRegistry::~FAssetRegistry() = default;

void FAssetRegistry::Mount(FStringView RootPath, FStringView Folder)
{
    for (FMount& Existing : Impl->Mounts)
    {
        if (Str::EqualsIgnoreCase(Existing.RootPath, RootPath))
        {
            // Changes the folder alone. Records and scanned paths under the root stay as they are,
            // with their old file paths, until they are scanned again or unmounted.
            Existing.Folder = FString(Folder);
            return;
        }
    }
    Impl->Mounts.push_back(FMount{FString(RootPath), FString(Folder)});
}

// Drops by name prefix, so RootPath needs its closing '/'. Registered builders are left alone,
// even those whose names lie under the root.
void FAssetRegistry::Unmount(FStringView RootPath)
{
    const FString Prefix = Str::ToLower(RootPath);
    for (auto It = Impl->Records.begin(); It != Impl->Records.end();)
    {
        if (Str::StartsWith(It->first, Prefix))
        {
            // Marks the package the object was made in; the object itself is marked if it has no
            // outer.
            if (UObject* Object = It->second.Loaded.Get())
            {
                (Object->GetOuter() ? Object->GetOuter() : Object)->MarkAsGarbage();
            }
            // erase returns the next entry, so the loop advances in the other branch only.
            It = Impl->Records.erase(It);
        }
        else
        {
            ++It;
        }
    }
    for (auto It = Impl->ScannedPaths.begin(); It != Impl->ScannedPaths.end();)
    {
        It = Str::StartsWith(*It, Prefix) ? Impl->ScannedPaths.erase(It) : std::next(It);
    }
    // The "/Game/" mount itself stays, so its content can be found again after its records are
    // dropped.
    std::erase_if(Impl->Mounts, [&](const FMount& Mount) { return Str::EqualsIgnoreCase(Mount.RootPath, RootPath) && Mount.RootPath != "/Game/"; });
}

void FAssetRegistry::ScanPathsSynchronous(const TArray<FString>& Paths, bool bForceRescan)
{
    // Each path is taken by value because the loop trims it.
    for (FString Path : Paths)
    {
        // "/Game/Data//" and "/Game/Data" become one key; a lone "/" is left as it is.
        while (Path.size() > 1 && Path.back() == '/')
        {
            Path.pop_back();
        }
        const FString Key = Str::ToLower(Path);
        if (!bForceRescan && Impl->ScannedPaths.contains(Key))
        {
            continue;
        }
        // Noted before the mount is looked up, so a path outside every mount is reported once and
        // then skipped unless forced.
        Impl->ScannedPaths.insert(Key);
        // The slash is put back for the lookup, so that the bare root "/Game" matches the mount
        // "/Game/".
        const FString Folder = Impl->ToDiskPath(Path + "/");
        if (Folder.empty())
        {
            UE_LOG(LogAssetRegistry, Warning, "Asset scan: %s lies outside every content mount.", Str::StripControlChars(Path).c_str());
            continue;
        }
        Impl->ScanFolder(Path, Folder);
    }
}

// Filters what has been scanned so far; it neither scans nor loads, and built assets are not
// listed.
void FAssetRegistry::GetAssets(const FARFilter& Filter, TArray<FAssetData>& OutAssets) const
{
    OutAssets.clear();
    for (const auto& [Key, Record] : Impl->Records)
    {
        const FAssetData& Data = Record.Data;
        if (Record.bFailed || !Data.AssetClass)
        {
            continue;
        }
        bool bPathOk = Filter.PackagePaths.empty();
        for (const FString& Path : Filter.PackagePaths)
        {
            // The added '/' makes "/Game/Data" take in "/Game/Data/resources" but not
            // "/Game/Database". Filter paths must therefore come without a trailing slash.
            if (Str::EqualsIgnoreCase(Data.PackagePath, Path) ||
                (Filter.bRecursivePaths && Str::StartsWith(Data.PackagePath, Path + "/", ESearchCase::IgnoreCase)))
            {
                bPathOk = true;
                break;
            }
        }
        bool bClassOk = Filter.Classes.empty();
        for (const UClass* Class : Filter.Classes)
        {
            if (Data.AssetClass == Class || (Filter.bRecursiveClasses && Data.AssetClass->IsChildOf(Class)))
            {
                bClassOk = true;
                break;
            }
        }
        if (bPathOk && bClassOk)
        {
            OutAssets.push_back(Data);
        }
    }
}

// Looks the record up by PackageName alone; the other fields of Asset are not read. Unlike
// LoadObjectByPath, it consults no builder and does not look for an unscanned file.
UObject* FAssetRegistry::LoadAsset(const FAssetData& Asset)
{
    FAssetRecord* Record = Impl->FindRecord(Asset.PackageName);
    return Record ? Impl->Load(*Record) : nullptr;
}

namespace
{
// "/Pkg/Name.Name" and "/Pkg/Name" name the same asset; "/Pkg/Name.Other" names nothing.
void SplitObjectPath(FStringView ObjectPath, FString& OutPackageName, FString& OutAssetName)
{
    OutPackageName = FString(ObjectPath);
    OutAssetName.clear();
    const size_t Slash = OutPackageName.rfind('/');
    // Searching from the last slash leaves dots in folder names alone: "/Game/v1.2/Soil.Soil"
    // splits into "/Game/v1.2/Soil" and "Soil".
    const size_t Dot = OutPackageName.find('.', Slash == FString::npos ? 0 : Slash);
    if (Dot != FString::npos)
    {
        // Copied out before the resize below cuts it off. A path ending in the dot gives an empty
        // name, which callers accept as no name.
        OutAssetName = OutPackageName.substr(Dot + 1);
        OutPackageName.resize(Dot);
    }
}

// A builder entry stores no separate asset name, so the expected one is the last part of the
// package name.
bool NamesBuiltAsset(const FString& PackageName, const FString& AssetName)
{
    return AssetName.empty() || Str::EqualsIgnoreCase(AssetName, FPaths::GetCleanFilename(PackageName));
}
} // namespace

UObject* FAssetRegistry::FindLoadedObject(FStringView ObjectPath) const
{
    FString PackageName, AssetName;
    SplitObjectPath(ObjectPath, PackageName, AssetName);
    const FString Key = Str::ToLower(PackageName);
    // A registered builder hides a file record of the same name, even when nothing has been built
    // yet, in agreement with LoadObjectByPath.
    if (auto Built = Impl->Builders.find(Key); Built != Impl->Builders.end())
    {
        return NamesBuiltAsset(PackageName, AssetName) ? Built->second.Loaded.Get() : nullptr;
    }
    auto Found = Impl->Records.find(Key);
    if (Found == Impl->Records.end() || (!AssetName.empty() && !Str::EqualsIgnoreCase(AssetName, Found->second.Data.AssetName)))
    {
        return nullptr;
    }
    return Found->second.Loaded.Get();
}

UObject* FAssetRegistry::LoadObjectByPath(FStringView ObjectPath)
{
    FString PackageName, AssetName;
    SplitObjectPath(ObjectPath, PackageName, AssetName);
    // Comes before the mount test, so a built asset needs no mount for its path.
    if (auto Built = Impl->Builders.find(Str::ToLower(PackageName)); Built != Impl->Builders.end())
    {
        if (!NamesBuiltAsset(PackageName, AssetName))
        {
            return nullptr;
        }
        return Impl->Build(Built->second);
    }
    if (!Impl->FindMount(ObjectPath))
    {
        return nullptr;
    }
    FAssetRecord* Record = Impl->FindRecord(PackageName);
    if (!Record)
    {
        // Not scanned yet: look for the one file.
        const FString File = Impl->ToDiskPath(PackageName + ".json");
        if (File.empty() || !FFileManager::Get().FileExists(File))
        {
            // A missing file leaves no record, so a later call looks at the disk again and finds a
            // file added meanwhile.
            return nullptr;
        }
        // Stores a record even for an unusable file, so the lookup that follows finds one and
        // Record is not null below.
        Impl->ScanFile(PackageName, File);
        Record = Impl->FindRecord(PackageName);
    }
    // Checked before loading, so a wrong asset name does not cause a load.
    if (!AssetName.empty() && !Str::EqualsIgnoreCase(AssetName, Record->Data.AssetName))
    {
        return nullptr;
    }
    return Impl->Load(*Record);
}

void FAssetRegistry::RegisterBuilder(FStringView PackageName, FAssetBuilder Builder)
{
    // Creates the entry or reuses the one for the same name in other case; every field is then set
    // anew.
    FImpl::FBuilt& Built = Impl->Builders[Str::ToLower(PackageName)];
    Built.PackageName = FString(PackageName);
    Built.Builder = std::move(Builder);
    // Forgets the object of the earlier builder without destroying it; those who hold it keep the
    // old one, while the next load builds a new one.
    Built.Loaded.Reset();
    Built.bFailed = false;
}

bool FAssetRegistry::HasBuilder(FStringView PackageName) const
{
    return Impl->Builders.contains(Str::ToLower(PackageName));
}

TArray<FString> FAssetRegistry::GetBuilderPaths(FStringView PathPrefix) const
{
    TArray<FString> Paths;
    // The map's order sorts the result by lower-cased name, while the names returned keep the
    // spelling they were registered with.
    for (const auto& [Key, Built] : Impl->Builders)
    {
        // A plain text prefix: without a closing '/', "/Game/Sound" also matches
        // "/Game/Sounds/Rain".
        if (Str::StartsWith(Built.PackageName, PathPrefix, ESearchCase::IgnoreCase))
        {
            Paths.push_back(Built.PackageName);
        }
    }
    return Paths;
}
