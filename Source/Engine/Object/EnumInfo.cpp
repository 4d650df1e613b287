/*
 * Pairs enum names with their values and searches the pairs in declaration order, in either
 * direction.
 */
#include "Engine/Object/EnumInfo.h"

#include "Engine/Core/StringUtil.h"

FEnumInfo::FEnumInfo(const char* InEnumName, const char* NamesText, const TArray<int64>& Values) : EnumName(InEnumName)
{
    const TArray<FString> Names = Str::SplitTrimmed(NamesText, ",");
    for (size_t I = 0; I < Names.size() && I < Values.size(); ++I)
    {
        Entries.push_back(FEntry{Names[I], Values[I]});
    }
}

FString FEnumInfo::GetNameByValue(int64 Value) const
{
    for (const FEntry& Entry : Entries)
    {
        // When two names share a value, the one declared first is returned.
        if (Entry.Value == Value)
        {
            return Entry.Name;
        }
    }
    return FString();
}

TOptional<int64> FEnumInfo::GetValueByName(FStringView Name) const
{
    FStringView Short = Str::Trim(Name);
    const size_t Colons = Short.rfind("::");
    if (Colons != FStringView::npos)
    {
        // Keeps what follows the last "::", so "EZorvToolClass::Drill" is cut at 14 + 2 to
        // "Drill". The qualifier is not compared with EnumName.
        Short = Short.substr(Colons + 2);
    }
    for (const FEntry& Entry : Entries)
    {
        if (Str::EqualsIgnoreCase(Entry.Name, Short))
        {
            return Entry.Value;
        }
    }
    return std::nullopt;
}
