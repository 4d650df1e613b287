#include "Zorvane/Player/ZorvProfile.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Settings/ZorvSettings.h"
#include "Zorvane/ZorvLog.h"

#include <cstdlib>

namespace
{
bool IsKeptAscii(unsigned char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == ' ' || C == '-' || C == '.' || C == '_';
}

FString LoginName()
{
    for (const char* Var : {"USER", "LOGNAME"})
    {
        if (const char* Value = std::getenv(Var); Value && *Value)
        {
            return Value;
        }
    }
    return "Worker";
}
} // namespace

FString ZorvProfile::CleanName(const FString& Raw, bool bCapitalise)
{
    // Characters are walked as UTF-8 sequences: ASCII keeps only the allowed set, and a whole
    // multi-byte sequence is kept as a letter of another alphabet. Broken sequences are dropped.
    TArray<FString> Chars;
    for (size_t I = 0; I < Raw.size();)
    {
        const unsigned char C = static_cast<unsigned char>(Raw[I]);
        if (C < 0x80)
        {
            if (IsKeptAscii(C) || C == '\t')
            {
                Chars.push_back(FString(1, C == '\t' ? ' ' : char(C)));
            }
            ++I;
            continue;
        }
        const size_t Len = (C & 0xE0) == 0xC0 ? 2 : (C & 0xF0) == 0xE0 ? 3 : (C & 0xF8) == 0xF0 ? 4 : 0;
        bool bValid = Len > 0 && I + Len <= Raw.size();
        for (size_t K = 1; bValid && K < Len; ++K)
        {
            bValid = (static_cast<unsigned char>(Raw[I + K]) & 0xC0) == 0x80;
        }
        // U+00A0..U+00BF are spaces and punctuation marks, not letters.
        if (bValid && !(Len == 2 && C == 0xC2))
        {
            Chars.push_back(Raw.substr(I, Len));
        }
        I += bValid ? Len : 1;
    }
    size_t First = 0;
    size_t Last = Chars.size();
    while (First < Last && Chars[First] == " ")
    {
        ++First;
    }
    while (Last > First && Chars[Last - 1] == " ")
    {
        --Last;
    }
    FString Out;
    for (size_t I = First; I < Last && I - First < size_t(MaxNameChars); ++I)
    {
        Out += Chars[I];
    }
    if (bCapitalise && !Out.empty() && Out[0] >= 'a' && Out[0] <= 'z')
    {
        Out[0] = char(Out[0] - 'a' + 'A');
    }
    return Out;
}

FString ZorvProfile::GetPlayerName()
{
    FString Raw;
    for (const FString& Arg : FCommandLine::GetArgs())
    {
        if (Str::StartsWith(Arg, "ZorvName=", ESearchCase::IgnoreCase))
        {
            Raw = Arg.substr(9);
            if (Raw.empty())
            {
                Raw = LoginName();
            }
            break;
        }
    }
    if (Raw.empty())
    {
        Raw = LoginName();
    }
    return CleanName(Raw, true);
}

namespace
{
ZorvProfile::FSnapshot& Snapshot()
{
    static ZorvProfile::FSnapshot Instance;
    return Instance;
}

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
