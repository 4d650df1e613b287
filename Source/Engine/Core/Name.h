#pragma once
// FName: an interned, case-insensitive name. Names are cheap to copy, compare and hash (a
// pointer each), which makes them the keys of choice for tags, property names, sockets,
// session names and anything else looked up often by a short fixed word.
//
// The global name table is thread-safe: any thread may create, compare and print names.
// "Crate" and "crate" are the same name; the spelling seen first is the one ToString gives.
// The empty string and "None" (in any case) are NAME_None.
// Names are never freed, so never build names from unbounded outside input (peer chat,
// file contents); use FString for that.

#include "Engine/Core/CoreTypes.h"

class FName
{
public:
    /// NAME_None.
    constexpr FName() = default;
    /// Finds or adds the name. Leading/trailing spaces are part of the name.
    FName(FStringView Text);
    FName(const char* Text) : FName(FStringView(Text ? Text : "")) {}
    FName(const FString& Text) : FName(FStringView(Text)) {}

    /// The name if it has been created before, otherwise NAME_None. Never adds to the table.
    static FName Find(FStringView Text);

    bool IsNone() const { return Entry == nullptr; }
    bool IsValid() const { return Entry != nullptr; }

    /// The display spelling ("None" for NAME_None). The reference stays valid for the process.
    const FString& ToString() const;
    /// Same as ToString().c_str(), handy for printf-style logging.
    const char* operator*() const { return ToString().c_str(); }

    /// Case-insensitive hash of the spelling; the same in every run and on every machine.
    uint64 GetHash() const;

    bool operator==(const FName& Other) const { return Entry == Other.Entry; }
    bool operator!=(const FName& Other) const { return Entry != Other.Entry; }
    /// Case-insensitive lexical order of the spellings (NAME_None, spelled "None", sorts as such).
    bool operator<(const FName& Other) const;

    /// Case-insensitive comparison with a spelling, without touching the table.
    bool IsEqual(FStringView Text) const;

    struct FEntry;

private:
    explicit FName(const FEntry* InEntry) : Entry(InEntry) {}
    const FEntry* Entry = nullptr;
};

inline constexpr FName NAME_None{};

/// The name's hash folded to 32 bits, for hash combining.
inline uint32 GetTypeHash(const FName& Name)
{
    const uint64 Hash = Name.GetHash();
    return static_cast<uint32>(Hash ^ (Hash >> 32));
}

template <> struct std::hash<FName>
{
    size_t operator()(const FName& Name) const { return static_cast<size_t>(Name.GetHash()); }
};
