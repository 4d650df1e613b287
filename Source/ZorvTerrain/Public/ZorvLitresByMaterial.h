#pragma once
// Litres per palette material, in the order of their first contribution.

#include "Engine/Core/CoreTypes.h"

/// Litres moved per palette material. Entries keep the order in which each material first
/// contributed, so that reports and tallies read the same on every machine. Value type; a
/// handful of entries at most, so lookups are linear.
class FZorvLitresByMaterial
{
public:
    using FEntry = TPair<uint8, double>;

    /// Adds Litres to Material's entry, appending the entry on its first contribution.
    void Add(uint8 Material, double Litres)
    {
        for (FEntry& Entry : Entries)
        {
            if (Entry.first == Material)
            {
                Entry.second += Litres;
                return;
            }
        }
        Entries.emplace_back(Material, Litres);
    }
    /// The litres of Material; 0 when it has no entry.
    double Find(uint8 Material) const
    {
        for (const FEntry& Entry : Entries)
        {
            if (Entry.first == Material)
            {
                return Entry.second;
            }
        }
        return 0.0;
    }
    bool Contains(uint8 Material) const
    {
        for (const FEntry& Entry : Entries)
        {
            if (Entry.first == Material)
            {
                return true;
            }
        }
        return false;
    }
    /// Sum of all entries, in entry order.
    double Sum() const
    {
        double Total = 0.0;
        for (const FEntry& Entry : Entries)
        {
            Total += Entry.second;
        }
        return Total;
    }
    int32 Num() const { return static_cast<int32>(Entries.size()); }
    bool IsEmpty() const { return Entries.empty(); }
    void Empty() { Entries.clear(); }
    const FEntry& operator[](int32 Index) const { return Entries[Index]; }

    TArray<FEntry>::const_iterator begin() const { return Entries.begin(); }
    TArray<FEntry>::const_iterator end() const { return Entries.end(); }

    bool operator==(const FZorvLitresByMaterial& Other) const { return Entries == Other.Entries; }

private:
    TArray<FEntry> Entries;
};
