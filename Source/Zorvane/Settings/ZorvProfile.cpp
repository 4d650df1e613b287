/*
 * Keeps the player's profile directly in the game user settings file: the lookups read GConfig
 * instead of a cached copy and answer a default without it, and the writers ask CanWrite before
 * they touch a key. Load and Save form a pair around a self-test and share one process-wide
 * snapshot: Load fills it unless one is already held, Save writes it back and releases it. Edits
 * made in between go to the file, not to the snapshot.
 */
#include "Zorvane/Settings/ZorvProfile.h"

#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Settings/ZorvSettings.h"
#include "Zorvane/ZorvLog.h"

namespace
{
ZorvProfile::FSnapshot& Snapshot()
{
    static ZorvProfile::FSnapshot Instance;
    return Instance;
}

// Also vouches for GConfig, which WriteOrRemove and the writers below use without a null check of
// their own.
bool CanWrite() { return GConfig && ZorvSettings::CanWriteUserConfig(); }

// Writes Value under Key, or removes the key when Value is empty.
void WriteOrRemove(const char* Section, const char* Key, const FString& Value)
{
    if (Value.empty())
    {
        GConfig->RemoveKey(Section, Key, GGameUserSettingsIni);
    }
    else
    {
        GConfig->SetString(Section, Key, Value, GGameUserSettingsIni);
    }
}
} // namespace

namespace ZorvProfile
{
const FSnapshot& GetSnapshot() { return Snapshot(); }

void Load()
{
    FSnapshot& S = Snapshot();
    if (S.bLoaded)
    {
        return;
    }
    // Save clears just bLoaded and leaves the strings, so an older snapshot is wiped here before
    // the reads.
    S = FSnapshot{};
    S.bLoaded = true;
    if (GConfig)
    {
        GConfig->GetString(LookSection, "Look", S.Look, GGameUserSettingsIni);
        GConfig->GetString(LookSection, "Unlocked", S.Unlocked, GGameUserSettingsIni);
        GConfig->GetString(PlayerSection, "Name", S.Name, GGameUserSettingsIni);
    }
    S.bSeenFile = GetSeenFile();
}

void Save()
{
    FSnapshot& S = Snapshot();
    if (!S.bLoaded)
    {
        return;
    }
    // Released before the write check: a run that may not write gives up its snapshot too, and a
    // second Save does nothing.
    S.bLoaded = false;
    if (CanWrite())
    {
        WriteOrRemove(PlayerSection, "Name", S.Name);
        WriteOrRemove(LookSection, "Look", S.Look);
        GConfig->SetString(LookSection, "Unlocked", S.Unlocked, GGameUserSettingsIni);
        GConfig->SetBool(LookSection, "SeenFile", S.bSeenFile, GGameUserSettingsIni);
        GConfig->Flush(GGameUserSettingsIni);
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST charedit: the player's own file was put back");
}

bool GetSeenFile()
{
    bool bSeen = false;
    if (GConfig)
    {
        GConfig->GetBool(LookSection, "SeenFile", bSeen, GGameUserSettingsIni);
    }
    return bSeen;
}

void SetSeenFile(bool bSeen)
{
    if (!CanWrite())
    {
        return;
    }
    GConfig->SetBool(LookSection, "SeenFile", bSeen, GGameUserSettingsIni);
    GConfig->Flush(GGameUserSettingsIni);
}

bool IsUnlocked(FStringView Key)
{
    if (Key.empty())
    {
        return true;
    }
    FString Unlocked;
    if (GConfig)
    {
        GConfig->GetString(LookSection, "Unlocked", Unlocked, GGameUserSettingsIni);
    }
    // Whole entries are compared: with "cap,scarf" stored, "Scarf" is found and "sca" is not.
    for (const FString& Entry : Str::Split(Unlocked, ",", true))
    {
        if (Str::EqualsIgnoreCase(Entry, Key))
        {
            return true;
        }
    }
    return false;
}

void ClearUnlocks()
{
    if (!CanWrite())
    {
        return;
    }
    GConfig->SetString(LookSection, "Unlocked", "", GGameUserSettingsIni);
    GConfig->Flush(GGameUserSettingsIni);
}

int32 GetLastBadge()
{
    int32 Badge = 0;
    if (GConfig)
    {
        GConfig->GetInt(LookSection, "LastBadge", Badge, GGameUserSettingsIni);
    }
    return Badge;
}

void ResetForTests() { Snapshot() = FSnapshot{}; }
} // namespace ZorvProfile
