#include "Zorvane/Player/ZorvProfile.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/ConfigCache.h"
#include "Engine/Core/StringUtil.h"
#include "Zorvane/Settings/ZorvSettings.h"
#include "Zorvane/ZorvLog.h"

#include <algorithm>
#include <cstdlib>
#include <locale.h>
#include <map>
#include <random>
#include <wctype.h>

namespace
{
bool IsKeptAscii(unsigned char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == ' ' || C == '-' || C == '.' || C == '_';
}

/// A letter or digit of any alphabet, by the UTF-8 character classes. Symbols, emoji, spaces
/// and the invisible marks that turn text around are none of these.
bool IsLetterOrDigit(char32_t Code)
{
    static const locale_t Utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (Utf8 == locale_t(0))
    {
        // Without the classes, keep what lies past Latin-1's marks and signs.
        return Code >= 0xC0 && Code != 0xD7 && Code != 0xF7 && !(Code >= 0x2000 && Code <= 0x206F);
    }
    return iswalnum_l(wint_t(Code), Utf8) != 0;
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
    // multi-byte sequence is kept when it is a letter or digit of another alphabet. Broken
    // sequences are dropped.
    TArray<FString> Chars;
    for (size_t I = 0; I < Raw.size();)
    {
        const unsigned char C = static_cast<unsigned char>(Raw[I]);
        if (C < 0x80)
        {
            if (IsKeptAscii(C))
            {
                Chars.push_back(FString(1, char(C)));
            }
            ++I;
            continue;
        }
        char32_t Code = 0;
        const size_t Len = Str::DecodeUtf8At(Raw, I, Code);
        if (Len > 0 && IsLetterOrDigit(Code))
        {
            Chars.push_back(Raw.substr(I, Len));
        }
        I += Len > 0 ? Len : 1;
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

namespace
{
bool ReadKey(const char* Section, const char* Key, FString& Out);
} // namespace

FString ZorvProfile::GetPlayerName()
{
    // Read like every other option, so "-ZorvName=Zed" and "ZorvName=Zed" both name the worker.
    FString Raw;
    const bool bOnCommandLine = FParse::Value(FCommandLine::Get(), "ZorvName=", Raw);
    if (bOnCommandLine && Raw.empty())
    {
        Raw = LoginName();
    }
    // The name the player gave in the employee file, unless the command line names another.
    if (!bOnCommandLine)
    {
        ReadKey(PlayerSection, "Name", Raw);
    }
    if (CleanName(Raw, true).empty())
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

// A run that may not write the player's file (a self-test) keeps its profile writes here, so
// the run still sees what it wrote while the file stays as it was.
std::map<FString, FString>& RunCopy()
{
    static std::map<FString, FString> Copy;
    return Copy;
}

// The player id this run uses, once read or made.
FString& RunPlayerId()
{
    static FString Id;
    return Id;
}

FString CopyKey(const char* Section, const char* Key)
{
    return FString(Section) + "|" + Key;
}

bool ReadKey(const char* Section, const char* Key, FString& Out)
{
    if (const auto It = RunCopy().find(CopyKey(Section, Key)); It != RunCopy().end())
    {
        Out = It->second;
        return true;
    }
    return GConfig && GConfig->GetString(Section, Key, Out, GGameUserSettingsIni);
}

void WriteKey(const char* Section, const char* Key, const FString& Value)
{
    if (CanWrite())
    {
        GConfig->SetString(Section, Key, Value, GGameUserSettingsIni);
        GConfig->Flush(GGameUserSettingsIni);
    }
    else
    {
        RunCopy()[CopyKey(Section, Key)] = Value;
    }
}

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
    else
    {
        // The run's own writes are put back as well: the copy is forgotten.
        RunCopy().clear();
    }
    UE_LOG(LogZorvane, Display, "AUTOTEST charedit: the player's own file was put back");
}

bool GetSeenFile()
{
    if (const auto It = RunCopy().find(CopyKey(LookSection, "SeenFile")); It != RunCopy().end())
    {
        return Str::EqualsIgnoreCase(It->second, "True");
    }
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
        RunCopy()[CopyKey(LookSection, "SeenFile")] = bSeen ? "True" : "False";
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
    ReadKey(LookSection, "Unlocked", Unlocked);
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
    WriteKey(LookSection, "Unlocked", "");
}

bool GrantUnlock(FStringView Key)
{
    if (Key.empty() || IsUnlocked(Key))
    {
        return false;
    }
    FString Unlocked;
    ReadKey(LookSection, "Unlocked", Unlocked);
    if (!Unlocked.empty())
    {
        Unlocked += ",";
    }
    Unlocked += FString(Key);
    WriteKey(LookSection, "Unlocked", Unlocked);
    return true;
}

bool IsPlayerId(FStringView Text)
{
    return Text.size() == PlayerIdChars &&
           std::all_of(Text.begin(), Text.end(), [](char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'); });
}

FString MakePlayerId()
{
    // The system's entropy source: two machines (or two saved folders) never draw the same id.
    std::random_device Source;
    FString Id;
    for (size_t Word = 0; Word < PlayerIdChars / 8; ++Word)
    {
        Id += Str::Printf("%08x", static_cast<uint32>(Source()));
    }
    return Id;
}

FString GetPlayerId()
{
    FString& Id = RunPlayerId();
    if (!Id.empty())
    {
        return Id;
    }
    FString Kept;
    ReadKey(PlayerSection, "Id", Kept);
    if (IsPlayerId(Kept))
    {
        Id = Kept;
        return Id;
    }
    Id = MakePlayerId();
    WriteKey(PlayerSection, "Id", Id);
    UE_LOG(LogZorvane, Log, "Profile: a player id of its own was made for this player");
    return Id;
}

int32 GetLastBadge()
{
    FString Text;
    if (!ReadKey(LookSection, "LastBadge", Text))
    {
        return 0;
    }
    return std::atoi(Text.c_str());
}

void SetLastBadge(int32 Badge)
{
    if (Badge != GetLastBadge())
    {
        WriteKey(LookSection, "LastBadge", Str::Printf("%d", Badge));
    }
}

FZorvLook LoadLook()
{
    FString Text;
    ReadKey(LookSection, "Look", Text);
    FZorvLook Look = FZorvLook::Parse(Text);
    Look.DisplayName = GetPlayerName();
    return Look;
}

void SaveLook(const FZorvLook& Look)
{
    FZorvLook Clean = Look;
    FZorvLook::Sanitize(Clean);
    WriteKey(LookSection, "Look", Clean.ToString(false));
    if (!Clean.DisplayName.empty())
    {
        WriteKey(PlayerSection, "Name", Clean.DisplayName);
    }
}

void ForgetLook()
{
    if (CanWrite())
    {
        GConfig->RemoveKey(LookSection, "Look", GGameUserSettingsIni);
        GConfig->Flush(GGameUserSettingsIni);
    }
    else
    {
        RunCopy()[CopyKey(LookSection, "Look")] = FString();
    }
}

bool HasSavedLook()
{
    FString Text;
    return ReadKey(LookSection, "Look", Text) && !Text.empty();
}

bool IsPieceUnlocked(const FZorvLookPiece& Row)
{
    return !Row.UnlockKey || IsUnlocked(Row.UnlockKey);
}

void ResetForTests()
{
    Snapshot() = FSnapshot{};
    RunCopy().clear();
    RunPlayerId().clear();
}
} // namespace ZorvProfile
