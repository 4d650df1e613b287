#pragma once
// Names for enumerations, so that maps, data files and logs can spell values by name.
// Declare the names right after the enum, at namespace scope:
//
//     enum class EZorvToolClass : uint8 { Shovel, Pick, Drill };
//     ZENUM(EZorvToolClass, Shovel, Pick, Drill)
//
// An enum without ZENUM still works as a property (by number).

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"

#include <initializer_list>
#include <type_traits>

class FEnumInfo
{
public:
    struct FEntry
    {
        FString Name;
        int64 Value = 0;
    };

    /// NamesText is the stringified list "A, B, C"; Values the matching values.
    FEnumInfo(const char* InEnumName, const char* NamesText, const TArray<int64>& Values);

    const FString& GetName() const { return EnumName; }
    const TArray<FEntry>& GetEntries() const { return Entries; }
    /// The value's name ("Drill"); empty when no entry has the value.
    FString GetNameByValue(int64 Value) const;
    /// The value of a name, "Drill" or "EZorvToolClass::Drill", case-insensitive.
    TOptional<int64> GetValueByName(FStringView Name) const;

private:
    FString EnumName;
    TArray<FEntry> Entries;
};

/// The names of an enum, or null when it has none declared.
template <typename E> struct TEnumInfo
{
    static const FEnumInfo* Get() { return nullptr; }
};

#define ZENUM(EnumType, ...)                                                                              \
    template <> struct TEnumInfo<EnumType>                                                                \
    {                                                                                                     \
        static const FEnumInfo* Get()                                                                     \
        {                                                                                                 \
            static const FEnumInfo Info(#EnumType, #__VA_ARGS__, [] {                                     \
                using enum EnumType;                                                                      \
                TArray<int64> Values;                                                                     \
                for (EnumType V : {__VA_ARGS__})                                                          \
                {                                                                                         \
                    Values.push_back(static_cast<int64>(V));                                              \
                }                                                                                         \
                return Values;                                                                            \
            }());                                                                                         \
            return &Info;                                                                                 \
        }                                                                                                 \
    };

/// The name of an enum value ("Drill"), or its number as text when it has no name.
template <typename E> FString EnumToString(E Value)
{
    const int64 Number = static_cast<int64>(Value);
    if (const FEnumInfo* Info = TEnumInfo<E>::Get())
    {
        FString Name = Info->GetNameByValue(Number);
        if (!Name.empty())
        {
            return Name;
        }
    }
    return std::to_string(Number);
}
