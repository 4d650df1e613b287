/*
 * Interns spellings in one process-wide table and hands out pointers to its entries, so equal
 * names share a pointer. Construction goes through FindOrAdd and may insert, while FName::Find
 * only looks. Spellings of None are filtered out before the table is reached and stay a null
 * Entry. Lookups take the mutex shared and insertion takes it exclusively; reading an existing
 * entry needs no lock, since entries are not changed after insertion.
 */
#include "Engine/Core/Name.h"

#include "Engine/Core/NameTableStats.h"

#include "Engine/Core/StringUtil.h"

#include <mutex>
#include <shared_mutex>

struct FName::FEntry
{
    FString Display;
    uint64 Hash = 0;
};

namespace
{
class FNameTable
{
public:
    // The table lives for the whole process and is never destroyed, so names held by
    // static objects stay printable while other statics shut down.
    static FNameTable& Get()
    {
        static FNameTable* Table = new FNameTable();
        return *Table;
    }

    const FName::FEntry* Find(FStringView Text)
    {
        std::shared_lock Lock(Mutex);
        const auto It = Entries.find(Text);
        return It != Entries.end() ? It->second.get() : nullptr;
    }

    const FName::FEntry* FindOrAdd(FStringView Text)
    {
        if (const FName::FEntry* Found = Find(Text))
        {
            return Found;
        }
        std::unique_lock Lock(Mutex);
        // Looked up again because another thread may have added the same text after Find released
        // the shared lock. Without this, the new entry would not be the one the map holds.
        const auto It = Entries.find(Text);
        if (It != Entries.end())
        {
            return It->second.get();
        }
        auto Entry = std::make_unique<FName::FEntry>();
        Entry->Display = FString(Text);
        Entry->Hash = Str::HashIgnoreCase(Text);
        const FName::FEntry* Result = Entry.get();
        // The key views the entry's own string, which never moves.
        Entries.emplace(FStringView(Result->Display), std::move(Entry));
        return Result;
    }

    size_t Num()
    {
        std::shared_lock Lock(Mutex);
        return Entries.size();
    }

private:
    std::shared_mutex Mutex;
    TMap<FStringView, TUniquePtr<FName::FEntry>, FStrCaseInsensitiveHash, FStrCaseInsensitiveEqual> Entries;
};

bool IsNoneSpelling(FStringView Text) { return Text.empty() || Str::EqualsIgnoreCase(Text, "None"); }
} // namespace

FName::FName(FStringView Text)
{
    if (!IsNoneSpelling(Text))
    {
        Entry = FNameTable::Get().FindOrAdd(Text);
    }
}

FName FName::Find(FStringView Text)
{
    if (IsNoneSpelling(Text))
    {
        return FName();
    }
    // A text not in the table comes back as null, which is NAME_None.
    return FName(FNameTable::Get().Find(Text));
}

size_t NameTableStats::NumNames() { return FNameTable::Get().Num(); }

const FString& FName::ToString() const
{
    // Function-local so names printed during static initialisation still work.
    static const FString NoneString = "None";
    return Entry ? Entry->Display : NoneString;
}

uint64 FName::GetHash() const { return Entry ? Entry->Hash : 0; }

bool FName::operator<(const FName& Other) const
{
    // Equal pointers settle the answer without comparing text. Otherwise the spellings decide,
    // with a null Entry taking part as "None".
    return Entry != Other.Entry && Str::LessIgnoreCase(ToString(), Other.ToString());
}

bool FName::IsEqual(FStringView Text) const
{
    if (IsNoneSpelling(Text))
    {
        return IsNone();
    }
    return Entry && Str::EqualsIgnoreCase(Entry->Display, Text);
}
