/*
 * Parses ini text into ordered lists of sections and entries, edits those lists and turns them
 * back into text. Parse reads line by line and decodes values; ToText is its counterpart and
 * encodes them. Typed getters go through GetParsed and typed setters end in SetArray, so text is
 * the single stored form. Lookups are linear and ignore the case of names. Edits set a dirty flag,
 * which Parse and a successful Write clear.
 */
#include "Engine/Core/ConfigFile.h"

#include "Engine/Core/FileManager.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/StringUtil.h"

namespace
{
bool HasControlChars(FStringView Text)
{
    for (const char C : Text)
    {
        const unsigned char U = static_cast<unsigned char>(C);
        if (U < 0x20 || U == 0x7F)
        {
            return true;
        }
    }
    return false;
}

FString Unescape(FStringView Quoted)
{
    FString Out;
    for (size_t I = 0; I < Quoted.size(); ++I)
    {
        const char C = Quoted[I];
        if (C == '\\' && I + 1 < Quoted.size())
        {
            const char N = Quoted[++I];
            switch (N)
            {
            case 'n': Out.push_back('\n'); break;
            case 'r': Out.push_back('\r'); break;
            case 't': Out.push_back('\t'); break;
            default: Out.push_back(N); break;
            }
            continue;
        }
        Out.push_back(C);
    }
    return Out;
}

// A value is written bare unless reading it back bare would change it.
FString EncodeValue(FStringView Value)
{
    // DecodeValue trims a raw value and strips a pair of outer quotes, so edge whitespace or a
    // leading quote must be protected, and a line break would end the line. A backslash alone
    // needs no quotes, as bare text is not unescaped: C:\new is written and read as it stands.
    const bool bNeedsQuotes = HasControlChars(Value) || Str::Trim(Value).size() != Value.size() ||
                              (!Value.empty() && Value.front() == '"');
    if (!bNeedsQuotes)
    {
        return FString(Value);
    }
    FString Out = "\"";
    for (const char C : Value)
    {
        switch (C)
        {
        case '"': Out += "\\\""; break;
        case '\\': Out += "\\\\"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        default:
            // Other control characters have no place in a settings value.
            if (static_cast<unsigned char>(C) >= 0x20 && C != 0x7F)
            {
                Out.push_back(C);
            }
            break;
        }
    }
    Out += "\"";
    return Out;
}

FString DecodeValue(FStringView Raw)
{
    Raw = Str::Trim(Raw);
    if (Raw.size() >= 2 && Raw.front() == '"' && Raw.back() == '"')
    {
        // The closing quote must not itself be escaped.
        size_t Backslashes = 0;
        // Counts the backslashes just before the last quote, stopping short of the opening one. An
        // even count pairs off and the quote closes the value. In "a\" there is one, so the last
        // quote is an escaped character and the text is kept as it stands, quotes included.
        for (size_t I = Raw.size() - 1; I > 1 && Raw[I - 1] == '\\'; --I)
        {
            ++Backslashes;
        }
        if (Backslashes % 2 == 0)
        {
            return Unescape(Raw.substr(1, Raw.size() - 2));
        }
    }
    return FString(Raw);
}

void WarnBadValue(FStringView Section, FStringView Key, const FString& Value, const char* Expected)
{
    UE_LOG(LogCore, Warning, "Config: [%s] %s has the value '%s', which is not %s; ignored.",
           Str::StripControlChars(Section).c_str(), Str::StripControlChars(Key).c_str(),
           Str::StripControlChars(Value).c_str(), Expected);
}

// Turns GetString plus one of the Str parsers into a typed getter. Parse must return something
// that tests false on failure and can be dereferenced on success. Out is written only after both
// steps succeed.
template <typename T, typename ParseFn>
bool GetParsed(const FConfigFile& File, FStringView Section, FStringView Key, T& Out, ParseFn Parse, const char* Expected)
{
    FString Text;
    if (!File.GetString(Section, Key, Text))
    {
        return false;
    }
    const auto Parsed = Parse(Text);
    if (!Parsed)
    {
        WarnBadValue(Section, Key, Text, Expected);
        return false;
    }
    Out = static_cast<T>(*Parsed);
    return true;
}
} // namespace

// Outer whitespace is refused because Parse trims the name between the brackets, so it would not
// come back the same. Brackets inside a name would blur where the header ends.
bool FConfigFile::IsValidSectionName(FStringView Section)
{
    return !Section.empty() && Str::Trim(Section).size() == Section.size() && !HasControlChars(Section) &&
           Section.find(']') == FStringView::npos && Section.find('[') == FStringView::npos;
}

bool FConfigFile::IsValidKeyName(FStringView Key)
{
    // An '=' in a key would move the split point, since Parse cuts a line at the first one.
    if (Key.empty() || Str::Trim(Key).size() != Key.size() || HasControlChars(Key) || Key.find('=') != FStringView::npos)
    {
        return false;
    }
    // These first characters mean something else at the start of a line.
    const char First = Key.front();
    return First != '[' && First != ';' && First != '#' && First != '+' && First != '-' && First != '.' && First != '!';
}

// Guards the setters, so that ToText does not meet a name that Parse would refuse on the way back.
// Control characters are stripped for the log line only.
bool FConfigFile::CheckNames(FStringView Section, FStringView Key) const
{
    if (IsValidSectionName(Section) && IsValidKeyName(Key))
    {
        return true;
    }
    UE_LOG(LogCore, Warning, "Config: [%s] %s is not a section and key that an ini file can hold; not set.",
           Str::StripControlChars(Section).c_str(), Str::StripControlChars(Key).c_str());
    return false;
}

void FConfigFile::Parse(FStringView Text, FStringView SourceName)
{
    Sections.clear();
    bDirty = false;
    FSection* Current = nullptr;
    int32 LineNumber = 0;
    const FString Source = Str::StripControlChars(SourceName);
    auto Warn = [&](const char* Why) {
        UE_LOG(LogCore, Warning, "Config: %s line %d %s; skipped.", Source.c_str(), LineNumber, Why);
    };
    // A UTF-8 byte order mark is no part of the first line.
    if (Text.starts_with("\xEF\xBB\xBF"))
    {
        Text.remove_prefix(3);
    }
    for (const FString& RawLine : Str::Split(Text, "\n", false))
    {
        ++LineNumber;
        const FStringView Line = Str::Trim(RawLine);
        if (Line.empty() || Line[0] == ';' || Line[0] == '#')
        {
            continue;
        }
        if (Line[0] == '[')
        {
            // Without a closing bracket the name becomes an empty view, which IsValidSectionName
            // refuses. A lone "[" takes that path too, so a line that reaches substr has at least
            // two characters and size() - 2 cannot wrap.
            const FStringView Name = Line.back() == ']' ? Str::Trim(Line.substr(1, Line.size() - 2)) : FStringView();
            if (!IsValidSectionName(Name))
            {
                Warn("is not a valid section header");
                // Keys after a bad header must not land in the section before it, so they are
                // skipped until the next valid header.
                Current = nullptr;
                continue;
            }
            // A repeated header continues the section already there. The pointer goes into
            // Sections, whose growth may move its elements; it stays usable because parsing adds
            // sections only here, where Current is set anew.
            Current = &FindOrAddSection(Name);
            continue;
        }
        // Only the first '=' splits, so Mode=a=b gives the key Mode and the value a=b.
        const size_t Eq = Line.find('=');
        if (Eq == FStringView::npos)
        {
            Warn("is not a section, a key=value pair or a comment");
            continue;
        }
        if (!Current)
        {
            Warn("holds a key outside any section");
            continue;
        }
        FStringView Key = Str::Trim(Line.substr(0, Eq));
        const char Op = Key.empty() ? '\0' : Key.front();
        // The operator is cut off before the name check, since IsValidKeyName refuses a name that
        // starts with one. "+Unlocked" becomes Op '+' and the key Unlocked, while "++Unlocked"
        // still starts with '+' afterwards and is skipped.
        if (Op == '+' || Op == '.' || Op == '-' || Op == '!')
        {
            Key = Str::Trim(Key.substr(1));
        }
        if (!IsValidKeyName(Key))
        {
            Warn("has no valid key name");
            continue;
        }
        FString Value = DecodeValue(Line.substr(Eq + 1));
        TArray<FEntry>& Entries = Current->Entries;
        if (Op == '+' || Op == '.')
        {
            Entries.push_back({FString(Key), std::move(Value)});
        }
        else if (Op == '-' || Op == '!')
        {
            std::erase_if(Entries, [&](const FEntry& Entry) {
                // '!' ignores the value and drops every entry of the key; '-' drops only entries
                // whose value matches exactly, case included.
                return Str::EqualsIgnoreCase(Entry.Key, Key) && (Op == '!' || Entry.Value == Value);
            });
        }
        else
        {
            // A plain line sets the key: an earlier value of the same key is replaced.
            bool bReplaced = false;
            for (FEntry& Entry : Entries)
            {
                if (Str::EqualsIgnoreCase(Entry.Key, Key))
                {
                    Entry.Value = Value;
                    bReplaced = true;
                }
            }
            if (!bReplaced)
            {
                Entries.push_back({FString(Key), std::move(Value)});
            }
        }
    }
}

FString FConfigFile::ToText() const
{
    FString Out;
    for (const FSection& Section : Sections)
    {
        if (!Out.empty())
        {
            Out += "\n";
        }
        Out += "[" + Section.Name + "]\n";
        // A key that holds several values is written as '+' lines so it reads back the same.
        TMap<FString, int32, FStrCaseInsensitiveHash, FStrCaseInsensitiveEqual> Counts;
        for (const FEntry& Entry : Section.Entries)
        {
            // A first pass counts, because even the first of several values needs its '+'. Two
            // values of B give +B=1 and +B=2; as plain lines, the second would replace the first
            // on reading.
            ++Counts[Entry.Key];
        }
        for (const FEntry& Entry : Section.Entries)
        {
            Out += (Counts[Entry.Key] > 1 ? "+" : "") + Entry.Key + "=" + EncodeValue(Entry.Value) + "\n";
        }
    }
    return Out;
}

bool FConfigFile::Read(const FString& Path)
{
    FFileManager& Files = FFileManager::Get();
    if (!Files.FileExists(Path))
    {
        // Empty marks non-empty contents as changed, but here memory is only following the disk,
        // where there is no file, so the mark is taken back.
        Empty();
        bDirty = false;
        return false;
    }
    FString Text;
    if (!Files.LoadFileToString(Text, Path, int64(64) << 20))
    {
        Empty();
        bDirty = false;
        return false;
    }
    Parse(Text, Path);
    return true;
}

bool FConfigFile::Write(const FString& Path)
{
    if (!FFileManager::Get().SaveStringToFile(ToText(), Path))
    {
        return false;
    }
    bDirty = false;
    return true;
}

const FConfigFile::FSection* FConfigFile::FindSection(FStringView Section) const
{
    for (const FSection& Candidate : Sections)
    {
        if (Str::EqualsIgnoreCase(Candidate.Name, Section))
        {
            return &Candidate;
        }
    }
    return nullptr;
}

FConfigFile::FSection* FConfigFile::FindSectionMutable(FStringView Section)
{
    return const_cast<FSection*>(static_cast<const FConfigFile*>(this)->FindSection(Section));
}

FConfigFile::FSection& FConfigFile::FindOrAddSection(FStringView Section)
{
    if (FSection* Found = FindSectionMutable(Section))
    {
        return *Found;
    }
    Sections.push_back({FString(Section), {}});
    return Sections.back();
}

bool FConfigFile::GetString(FStringView Section, FStringView Key, FString& Out) const
{
    const FSection* Found = FindSection(Section);
    if (!Found)
    {
        return false;
    }
    // Searched from the back so that the last value wins: after +A=1 and +A=2 this gives 2, while
    // GetArray gives both.
    for (auto It = Found->Entries.rbegin(); It != Found->Entries.rend(); ++It)
    {
        if (Str::EqualsIgnoreCase(It->Key, Key))
        {
            Out = It->Value;
            return true;
        }
    }
    return false;
}

bool FConfigFile::GetInt(FStringView Section, FStringView Key, int32& Out) const
{
    return GetParsed(*this, Section, Key, Out, Str::ToInt32, "a whole number");
}

bool FConfigFile::GetInt64(FStringView Section, FStringView Key, int64& Out) const
{
    return GetParsed(*this, Section, Key, Out, Str::ToInt64, "a whole number");
}

bool FConfigFile::GetFloat(FStringView Section, FStringView Key, float& Out) const
{
    return GetParsed(*this, Section, Key, Out, Str::ToFloat, "a number");
}

bool FConfigFile::GetDouble(FStringView Section, FStringView Key, double& Out) const
{
    return GetParsed(*this, Section, Key, Out, Str::ToDouble, "a number");
}

bool FConfigFile::GetBool(FStringView Section, FStringView Key, bool& Out) const
{
    return GetParsed(*this, Section, Key, Out, Str::ToBool, "True or False");
}

bool FConfigFile::GetArray(FStringView Section, FStringView Key, TArray<FString>& Out) const
{
    const FSection* Found = FindSection(Section);
    if (!Found)
    {
        return false;
    }
    TArray<FString> Values;
    bool bFound = false;
    for (const FEntry& Entry : Found->Entries)
    {
        if (Str::EqualsIgnoreCase(Entry.Key, Key))
        {
            Values.push_back(Entry.Value);
            bFound = true;
        }
    }
    if (bFound)
    {
        Out = std::move(Values);
    }
    return bFound;
}

// One value is an array of one, so the single-value setters share the name check, placing and
// dirty logic of SetArray.
bool FConfigFile::SetString(FStringView Section, FStringView Key, FStringView Value)
{
    return SetArray(Section, Key, {FString(Value)});
}

bool FConfigFile::SetInt(FStringView Section, FStringView Key, int64 Value) { return SetString(Section, Key, Str::FromInt(Value)); }
bool FConfigFile::SetFloat(FStringView Section, FStringView Key, float Value) { return SetString(Section, Key, Str::FromFloat(Value)); }
bool FConfigFile::SetDouble(FStringView Section, FStringView Key, double Value) { return SetString(Section, Key, Str::FromDouble(Value)); }
bool FConfigFile::SetBool(FStringView Section, FStringView Key, bool Value) { return SetString(Section, Key, Value ? "True" : "False"); }

// Replaces all values of a key at once. With entries A, B, C, B and one new value for B, Insert is
// 1; both B entries go, leaving A, C, and the new one lands between them. An empty Values removes
// the key's entries.
bool FConfigFile::SetArray(FStringView Section, FStringView Key, const TArray<FString>& Values)
{
    if (!CheckNames(Section, Key))
    {
        return false;
    }
    FSection& Target = FindOrAddSection(Section);
    // Keep the key where it stood, so a rewritten file changes as little as possible.
    size_t Insert = Target.Entries.size();
    FString Spelling(Key);
    for (size_t I = 0; I < Target.Entries.size(); ++I)
    {
        if (Str::EqualsIgnoreCase(Target.Entries[I].Key, Key))
        {
            Insert = I;
            // The spelling already stored is kept, so setting fov where the entry is named FOV
            // does not rename it.
            Spelling = Target.Entries[I].Key;
            break;
        }
    }
    TArray<FEntry> Old;
    Old.reserve(Target.Entries.size());
    for (const FEntry& Entry : Target.Entries)
    {
        if (Str::EqualsIgnoreCase(Entry.Key, Key))
        {
            Old.push_back(Entry);
        }
    }
    // Compares count, order and text with what is stored, so setting a key to what it already
    // holds leaves the dirty flag alone and causes no write at the next flush.
    bool bSame = Old.size() == Values.size();
    for (size_t I = 0; bSame && I < Values.size(); ++I)
    {
        bSame = Old[I].Value == Values[I];
    }
    if (bSame && !Old.empty())
    {
        return true;
    }
    std::erase_if(Target.Entries, [&](const FEntry& Entry) { return Str::EqualsIgnoreCase(Entry.Key, Key); });
    Insert = std::min(Insert, Target.Entries.size());
    TArray<FEntry> New;
    for (const FString& Value : Values)
    {
        New.push_back({Spelling, Value});
    }
    Target.Entries.insert(Target.Entries.begin() + static_cast<std::ptrdiff_t>(Insert), New.begin(), New.end());
    bDirty = true;
    return true;
}

bool FConfigFile::RemoveKey(FStringView Section, FStringView Key)
{
    FSection* Found = FindSectionMutable(Section);
    if (!Found)
    {
        return false;
    }
    const size_t Removed =
        std::erase_if(Found->Entries, [&](const FEntry& Entry) { return Str::EqualsIgnoreCase(Entry.Key, Key); });
    // The |= keeps an earlier unsaved change marked when this call removes nothing.
    bDirty |= Removed > 0;
    return Removed > 0;
}

bool FConfigFile::RemoveSection(FStringView Section)
{
    const size_t Removed =
        std::erase_if(Sections, [&](const FSection& Candidate) { return Str::EqualsIgnoreCase(Candidate.Name, Section); });
    bDirty |= Removed > 0;
    return Removed > 0;
}

void FConfigFile::Empty()
{
    bDirty |= !Sections.empty();
    Sections.clear();
}

bool FConfigFile::DoesSectionExist(FStringView Section) const { return FindSection(Section) != nullptr; }

TArray<FString> FConfigFile::GetSectionNames() const
{
    TArray<FString> Names;
    for (const FSection& Section : Sections)
    {
        Names.push_back(Section.Name);
    }
    return Names;
}
