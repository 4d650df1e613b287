#pragma once
// FConfigCache: the game's ini files by name, and GConfig, the process-wide cache.
//
// A file is named without folder or extension ("Game", "GameUserSettings"). It has two layers:
//   the shipped defaults   FPaths::DefaultConfigDir()/Default<Name>.ini   (read only)
//   the player's file      FPaths::ConfigDir()/<Name>.ini                 (read and written)
// Reads look in the player's file first, then the defaults. Writes go to the player's file and
// reach the disk at Flush (atomically, through the file manager). Removing a key or section
// removes it from the player's file, so a shipped default shows through again.
//
// Files are loaded when first used. Any thread may call; calls are serialised.

#include "Engine/Core/ConfigFile.h"
#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/StringUtil.h"

#include <mutex>

/// Names of the game's ini files.
inline constexpr const char* GGameIni = "Game";
inline constexpr const char* GGameUserSettingsIni = "GameUserSettings";
inline constexpr const char* GEngineIni = "Engine";
inline constexpr const char* GInputIni = "Input";

class FConfigCache
{
public:
    /// A cache over the given folders (tests use their own).
    FConfigCache(FString InConfigDir, FString InDefaultConfigDir);
    ~FConfigCache();
    FConfigCache(const FConfigCache&) = delete;
    FConfigCache& operator=(const FConfigCache&) = delete;

    /// Makes GConfig over FPaths::ConfigDir() and FPaths::DefaultConfigDir(). The launcher calls
    /// this once the saved folder is known; calling again replaces GConfig (flushing the old one).
    static void InitializeGlobal();
    /// Flushes and removes GConfig.
    static void ShutdownGlobal();

    bool GetString(FStringView Section, FStringView Key, FString& Out, FStringView File);
    bool GetInt(FStringView Section, FStringView Key, int32& Out, FStringView File);
    bool GetInt64(FStringView Section, FStringView Key, int64& Out, FStringView File);
    bool GetFloat(FStringView Section, FStringView Key, float& Out, FStringView File);
    bool GetDouble(FStringView Section, FStringView Key, double& Out, FStringView File);
    bool GetBool(FStringView Section, FStringView Key, bool& Out, FStringView File);
    bool GetArray(FStringView Section, FStringView Key, TArray<FString>& Out, FStringView File);

    bool SetString(FStringView Section, FStringView Key, FStringView Value, FStringView File);
    bool SetInt(FStringView Section, FStringView Key, int64 Value, FStringView File);
    bool SetFloat(FStringView Section, FStringView Key, float Value, FStringView File);
    bool SetDouble(FStringView Section, FStringView Key, double Value, FStringView File);
    bool SetBool(FStringView Section, FStringView Key, bool Value, FStringView File);
    bool SetArray(FStringView Section, FStringView Key, const TArray<FString>& Values, FStringView File);

    bool RemoveKey(FStringView Section, FStringView Key, FStringView File);
    bool RemoveSection(FStringView Section, FStringView File);
    bool DoesSectionExist(FStringView Section, FStringView File);
    /// Every key of a section with its value, the player's file over the defaults (a key the
    /// player's file holds replaces all of that key's default values). False when neither has it.
    bool GetSection(FStringView Section, TArray<FConfigFile::FEntry>& Out, FStringView File);

    /// Writes the player's file when it changed (or always, with bForce). True when it is on disk.
    bool Flush(FStringView File, bool bForce = false);
    /// Flushes every changed file.
    bool FlushAll();
    /// Drops a file from memory (unsaved changes are lost); it is read again when next used.
    void Unload(FStringView File);

    /// Where a file's player layer lives ("" for a name that is no plain file name).
    FString GetPlayerFilePath(FStringView File) const;

private:
    struct FLayers
    {
        FConfigFile Defaults;
        FConfigFile Player;
        FString PlayerPath;
    };
    /// Null (and a warning) for a bad file name. Call with the lock held.
    FLayers* FindOrLoad(FStringView File);
    template <typename Fn> bool ReadLayers(FStringView File, Fn&& Read);
    template <typename Fn> bool WritePlayer(FStringView File, Fn&& Write);

    FString ConfigDir;
    FString DefaultConfigDir;
    std::recursive_mutex Mutex;
    TMap<FString, TUniquePtr<FLayers>, FStrCaseInsensitiveHash, FStrCaseInsensitiveEqual> Files;
};

/// The process-wide configuration; null until FConfigCache::InitializeGlobal.
extern FConfigCache* GConfig;
