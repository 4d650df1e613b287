#pragma once
// One item stack in a site save, by the ids of its definitions (a tool or a resource or both).

#include "Engine/Object/ScriptStruct.h"

class UZorvContentRegistry;
struct FZorvItemInstance;

struct FZorvSavedItem
{
    ZSTRUCT(FZorvSavedItem)

    /// The tool definition's ToolId; none for no tool.
    FName ToolId;
    /// The resource definition's ResourceId; none for no resource.
    FName ResourceId;
    /// Litres for bulk resources, a count for discrete ones.
    float Amount = 0.f;
    int32 Durability = 0;
    /// Charge of a battery tool, watt hours.
    float ChargeWh = 0.f;
    /// The item was already counted as built once (a kit put down and picked up again), so a
    /// restored site never counts it a second time.
    bool bBuildCounted = false;

    bool operator==(const FZorvSavedItem&) const = default;

    /// The saved form of a live item stack: its definitions by id, its amount, wear, charge and
    /// build mark.
    static FZorvSavedItem FromItem(const FZorvItemInstance& Item);
    /// The live item stack, its definitions looked up in Registry (none without a registry or
    /// for an id it does not know).
    FZorvItemInstance ToItem(const UZorvContentRegistry* Registry) const;
    /// The same, with what a damaged file may say kept to what the definitions allow: no
    /// negative or non-finite amount, a bucket's litres within its capacity (an emptied bucket
    /// holds no resource), wear within the tool's (charges of explosives are a count and keep
    /// theirs), a battery's charge within its capacity.
    FZorvItemInstance ToItemWithinLimits(const UZorvContentRegistry* Registry) const;

    static void DeclareProperties(TPropertyBuilder<FZorvSavedItem>& P)
    {
        ZPROP(P, ToolId);
        ZPROP(P, ResourceId);
        ZPROP(P, Amount);
        ZPROP(P, Durability);
        ZPROP(P, ChargeWh);
        ZPROP(P, bBuildCounted);
    }
};
