#pragma once
// FConfigFile: one ini file in memory.
//
//   ; a comment (also '#')
//   [/Script/Zorvane.Settings]
//   FieldOfView=90
//   Name="Dee Digger"        quoted values keep spaces; \" \\ \n \r \t escapes inside quotes
//   +Unlocked=HatRed         '+' or '.' adds a value to a key that may hold several
//   -Unlocked=HatRed         removes that value;  !Unlocked=  clears the key
//
// Section and key names are matched without regard to case; the first spelling is kept.
// A line that is none of the forms above is skipped with a warning, never fatal. Sections and
// keys that the game does not know are kept and written back unchanged. Comments are not kept.
// Values the game writes that would break the line form (line breaks, surrounding spaces,
// quotes) are quoted and escaped, so a value can never start a new key or section.
//
// Not thread-safe by itself: FConfigCache (GConfig) serialises access to the files it holds.

#include "Engine/Core/CoreTypes.h"

class FConfigFile
{
public:
    struct FEntry
    {
        FString Key;
        FString Value;
    };
    struct FSection
    {
        FString Name;
        TArray<FEntry> Entries;
    };

    /// Replaces the contents with the parsed text. SourceName names the file in warnings.
    void Parse(FStringView Text, FStringView SourceName);
    /// The ini text of the contents.
    FString ToText() const;
    /// Reads a file; a missing file gives empty contents and returns false without a warning.
    bool Read(const FString& Path);
    /// Writes the file atomically (temporary file, flush, rename). Clears the dirty flag on success.
    bool Write(const FString& Path);

    /// The value of a key (the last, when it holds several). False, Out unchanged, when absent.
    bool GetString(FStringView Section, FStringView Key, FString& Out) const;
    /// Numeric and bool forms: false (and a warning) when the value does not parse, Out unchanged.
    bool GetInt(FStringView Section, FStringView Key, int32& Out) const;
    bool GetInt64(FStringView Section, FStringView Key, int64& Out) const;
    bool GetFloat(FStringView Section, FStringView Key, float& Out) const;
    bool GetDouble(FStringView Section, FStringView Key, double& Out) const;
    /// Accepts True/False, Yes/No, On/Off, 1/0 in any case.
    bool GetBool(FStringView Section, FStringView Key, bool& Out) const;
    /// Every value of a key, in order. False when the key is absent.
    bool GetArray(FStringView Section, FStringView Key, TArray<FString>& Out) const;

    /// Sets a key to one value (replacing all it held), making the section if needed.
    /// False (and a warning) for a section or key name that cannot be written as an ini line.
    bool SetString(FStringView Section, FStringView Key, FStringView Value);
    bool SetInt(FStringView Section, FStringView Key, int64 Value);
    bool SetFloat(FStringView Section, FStringView Key, float Value);
    bool SetDouble(FStringView Section, FStringView Key, double Value);
    bool SetBool(FStringView Section, FStringView Key, bool Value);
    bool SetArray(FStringView Section, FStringView Key, const TArray<FString>& Values);

    /// True when something was removed.
    bool RemoveKey(FStringView Section, FStringView Key);
    bool RemoveSection(FStringView Section);
    void Empty();

    bool DoesSectionExist(FStringView Section) const;
    const FSection* FindSection(FStringView Section) const;
    TArray<FString> GetSectionNames() const;
    const TArray<FSection>& GetSections() const { return Sections; }

    /// Changed since the last Read, Parse or Write.
    bool IsDirty() const { return bDirty; }

    static bool IsValidSectionName(FStringView Section);
    static bool IsValidKeyName(FStringView Key);

private:
    FSection* FindSectionMutable(FStringView Section);
    FSection& FindOrAddSection(FStringView Section);
    bool CheckNames(FStringView Section, FStringView Key) const;

    TArray<FSection> Sections;
    bool bDirty = false;
};
