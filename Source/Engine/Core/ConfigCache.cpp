/*
 * Keeps each ini file in memory as a pair of parsed layers, loaded on first use and keyed by its
 * name without extension. Getters go through ReadLayers and setters through WritePlayer; both take
 * the lock, let FindOrLoad supply the layers and pass a small lambda the FConfigFile to work on.
 * Setters change memory only, and a later Flush or FlushAll writes the layers marked dirty.
 */
#include "Engine/Core/ConfigCache.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/StringUtil.h"

#include <algorithm>

// Does not own the cache: GlobalOwner does. InitializeGlobal and ShutdownGlobal change both with
// no lock around the swap, so no other thread should be using GConfig while either runs.
FConfigCache* GConfig = nullptr;

namespace
{
TUniquePtr<FConfigCache>& GlobalOwner()
{
    static TUniquePtr<FConfigCache> Owner;
    return Owner;
}

// Lets "Game" and "Game.INI" mean the same file; the 4 is the length of ".ini". The result is a
// view into the caller's text.
FStringView StripIni(FStringView File)
{
    return Str::EndsWith(File, ".ini", ESearchCase::IgnoreCase) ? File.substr(0, File.size() - 4) : File;
}
} // namespace

FConfigCache::FConfigCache(FString InConfigDir, FString InDefaultConfigDir)
    : ConfigDir(std::move(InConfigDir)), DefaultConfigDir(std::move(InDefaultConfigDir))
{
}

FConfigCache::~FConfigCache() = default;

void FConfigCache::InitializeGlobal()
{
    // The old cache must be flushed before the new one exists, since both may cover the same files
    // and the new one would otherwise load them without the unsaved changes.
    ShutdownGlobal();
    GlobalOwner() = std::make_unique<FConfigCache>(FPaths::ConfigDir(), FPaths::DefaultConfigDir());
    GConfig = GlobalOwner().get();
}

void FConfigCache::ShutdownGlobal()
{
    if (GlobalOwner())
    {
        GlobalOwner()->FlushAll();
    }
    // Cleared before the cache is destroyed, so GConfig does not point at a dead object.
    GConfig = nullptr;
    GlobalOwner().reset();
}

FString FConfigCache::GetPlayerFilePath(FStringView File) const
{
    const FStringView Name = StripIni(File);
    if (!FPaths::IsSafeFileName(Name))
    {
        return FString();
    }
    return FPaths::Combine(ConfigDir, FString(Name) + ".ini");
}

// The returned pointer stays valid while other files are added, because the map holds each FLayers
// in its own allocation. Unload destroys it, so callers keep the lock for as long as they use it.
FConfigCache::FLayers* FConfigCache::FindOrLoad(FStringView File)
{
    const FStringView Name = StripIni(File);
    if (const auto It = Files.find(FString(Name)); It != Files.end())
    {
        return It->second.get();
    }
    if (!FPaths::IsSafeFileName(Name))
    {
        UE_LOG(LogCore, Warning, "Config: '%s' is not a plain ini file name; ignored.", Str::StripControlChars(Name).c_str());
        return nullptr;
    }
    auto Layers = std::make_unique<FLayers>();
    Layers->PlayerPath = GetPlayerFilePath(Name);
    if (!DefaultConfigDir.empty())
    {
        Layers->Defaults.Read(FPaths::Combine(DefaultConfigDir, "Default" + FString(Name) + ".ini"));
    }
    // The result of Read is not needed: a missing file leaves that layer empty and the pair is
    // stored all the same. Later lookups stop at the map, so a file that appears on disk
    // afterwards is seen only after Unload.
    Layers->Player.Read(Layers->PlayerPath);
    FLayers* Result = Layers.get();
    Files.emplace(FString(Name), std::move(Layers));
    return Result;
}

template <typename Fn> bool FConfigCache::ReadLayers(FStringView File, Fn&& Read)
{
    std::lock_guard Lock(Mutex);
    FLayers* Layers = FindOrLoad(File);
    if (!Layers)
    {
        return false;
    }
    // The defaults are asked whenever the player's layer returns false, which includes a value
    // that does not parse: with FieldOfView=wide in the player's file and 90 in the defaults,
    // GetInt warns about the first and yields 90.
    return Read(Layers->Player) || Read(Layers->Defaults);
}

bool FConfigCache::GetString(FStringView Section, FStringView Key, FString& Out, FStringView File)
{
    return ReadLayers(File, [&](const FConfigFile& F) { return F.GetString(Section, Key, Out); });
}

bool FConfigCache::GetInt(FStringView Section, FStringView Key, int32& Out, FStringView File)
{
    return ReadLayers(File, [&](const FConfigFile& F) { return F.GetInt(Section, Key, Out); });
}

bool FConfigCache::GetInt64(FStringView Section, FStringView Key, int64& Out, FStringView File)
{
    return ReadLayers(File, [&](const FConfigFile& F) { return F.GetInt64(Section, Key, Out); });
}

bool FConfigCache::GetFloat(FStringView Section, FStringView Key, float& Out, FStringView File)
{
    return ReadLayers(File, [&](const FConfigFile& F) { return F.GetFloat(Section, Key, Out); });
}

bool FConfigCache::GetDouble(FStringView Section, FStringView Key, double& Out, FStringView File)
{
    return ReadLayers(File, [&](const FConfigFile& F) { return F.GetDouble(Section, Key, Out); });
}

bool FConfigCache::GetBool(FStringView Section, FStringView Key, bool& Out, FStringView File)
{
    return ReadLayers(File, [&](const FConfigFile& F) { return F.GetBool(Section, Key, Out); });
}

bool FConfigCache::GetArray(FStringView Section, FStringView Key, TArray<FString>& Out, FStringView File)
{
    return ReadLayers(File, [&](const FConfigFile& F) { return F.GetArray(Section, Key, Out); });
}

// Hands the lambda the player layer alone, so no setter can alter the defaults. False means a bad
// file name, or that FConfigFile refused the change or found nothing to remove.
template <typename Fn> bool FConfigCache::WritePlayer(FStringView File, Fn&& Write)
{
    std::lock_guard Lock(Mutex);
    FLayers* Layers = FindOrLoad(File);
    return Layers && Write(Layers->Player);
}

bool FConfigCache::SetString(FStringView Section, FStringView Key, FStringView Value, FStringView File)
{
    return WritePlayer(File, [&](FConfigFile& F) { return F.SetString(Section, Key, Value); });
}

bool FConfigCache::SetInt(FStringView Section, FStringView Key, int64 Value, FStringView File)
{
    return WritePlayer(File, [&](FConfigFile& F) { return F.SetInt(Section, Key, Value); });
}

bool FConfigCache::SetFloat(FStringView Section, FStringView Key, float Value, FStringView File)
{
    return WritePlayer(File, [&](FConfigFile& F) { return F.SetFloat(Section, Key, Value); });
}

bool FConfigCache::SetDouble(FStringView Section, FStringView Key, double Value, FStringView File)
{
    return WritePlayer(File, [&](FConfigFile& F) { return F.SetDouble(Section, Key, Value); });
}

bool FConfigCache::SetBool(FStringView Section, FStringView Key, bool Value, FStringView File)
{
    return WritePlayer(File, [&](FConfigFile& F) { return F.SetBool(Section, Key, Value); });
}

bool FConfigCache::SetArray(FStringView Section, FStringView Key, const TArray<FString>& Values, FStringView File)
{
    return WritePlayer(File, [&](FConfigFile& F) { return F.SetArray(Section, Key, Values); });
}

bool FConfigCache::RemoveKey(FStringView Section, FStringView Key, FStringView File)
{
    return WritePlayer(File, [&](FConfigFile& F) { return F.RemoveKey(Section, Key); });
}

bool FConfigCache::RemoveSection(FStringView Section, FStringView File)
{
    return WritePlayer(File, [&](FConfigFile& F) { return F.RemoveSection(Section); });
}

bool FConfigCache::DoesSectionExist(FStringView Section, FStringView File)
{
    return ReadLayers(File, [&](const FConfigFile& F) { return F.DoesSectionExist(Section); });
}

// Default entries whose key the player's layer lacks come first, then all player entries. With
// defaults A=1, B=2, B=3 and player B=9 the result is A=1, B=9. The merge is built in a local
// array, so Out changes only on success.
bool FConfigCache::GetSection(FStringView Section, TArray<FConfigFile::FEntry>& Out, FStringView File)
{
    std::lock_guard Lock(Mutex);
    FLayers* Layers = FindOrLoad(File);
    if (!Layers)
    {
        return false;
    }
    const FConfigFile::FSection* Defaults = Layers->Defaults.FindSection(Section);
    const FConfigFile::FSection* Player = Layers->Player.FindSection(Section);
    if (!Defaults && !Player)
    {
        return false;
    }
    TArray<FConfigFile::FEntry> Entries;
    auto PlayerHas = [&](const FString& Key) {
        return Player && std::any_of(Player->Entries.begin(), Player->Entries.end(),
                                     [&](const FConfigFile::FEntry& E) { return Str::EqualsIgnoreCase(E.Key, Key); });
    };
    if (Defaults)
    {
        for (const FConfigFile::FEntry& Entry : Defaults->Entries)
        {
            if (!PlayerHas(Entry.Key))
            {
                Entries.push_back(Entry);
            }
        }
    }
    if (Player)
    {
        Entries.insert(Entries.end(), Player->Entries.begin(), Player->Entries.end());
    }
    Out = std::move(Entries);
    return true;
}

bool FConfigCache::Flush(FStringView File, bool bForce)
{
    std::lock_guard Lock(Mutex);
    FLayers* Layers = FindOrLoad(File);
    if (!Layers)
    {
        return false;
    }
    if (!bForce && !Layers->Player.IsDirty())
    {
        return true;
    }
    return Layers->Player.Write(Layers->PlayerPath);
}

bool FConfigCache::FlushAll()
{
    std::lock_guard Lock(Mutex);
    bool bAllWritten = true;
    for (auto& [Name, Layers] : Files)
    {
        if (Layers->Player.IsDirty())
        {
            // The right side of &= is evaluated even when bAllWritten is already false, so one
            // failed file does not keep the others from being written.
            bAllWritten &= Layers->Player.Write(Layers->PlayerPath);
        }
    }
    return bAllWritten;
}

void FConfigCache::Unload(FStringView File)
{
    std::lock_guard Lock(Mutex);
    Files.erase(FString(StripIni(File)));
}
