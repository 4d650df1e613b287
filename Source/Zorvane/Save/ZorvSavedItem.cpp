/*
 * Converts a live item to its saved form and back. FromItem replaces definition pointers with ids,
 * ToItem looks them up again, and ToItemWithinLimits builds on ToItem and then bounds the numbers
 * by what the found tool allows.
 */
#include "Zorvane/Save/ZorvSavedItem.h"

#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvItemInstance.h"

#include <algorithm>
#include <cmath>
#include <limits>

FZorvSavedItem FZorvSavedItem::FromItem(const FZorvItemInstance& Item)
{
    FZorvSavedItem Saved;
    Saved.ToolId = Item.Tool ? Item.Tool->ToolId : FName();
    Saved.ResourceId = Item.Resource ? Item.Resource->ResourceId : FName();
    Saved.Amount = Item.Amount;
    Saved.Durability = Item.Durability;
    Saved.ChargeWh = Item.ChargeWh;
    Saved.bBuildCounted = Item.bBuildCounted;
    return Saved;
}

// A null registry or an unset id leaves that definition null; the numbers are copied exactly as
// saved.
FZorvItemInstance FZorvSavedItem::ToItem(const UZorvContentRegistry* Registry) const
{
    FZorvItemInstance Item;
    Item.Tool = Registry && !ToolId.IsNone() ? Registry->FindTool(ToolId) : nullptr;
    Item.Resource = Registry && !ResourceId.IsNone() ? Registry->FindResource(ResourceId) : nullptr;
    Item.Amount = Amount;
    Item.Durability = Durability;
    Item.ChargeWh = ChargeWh;
    Item.bBuildCounted = bBuildCounted;
    return Item;
}

FZorvItemInstance FZorvSavedItem::ToItemWithinLimits(const UZorvContentRegistry* Registry) const
{
    FZorvItemInstance Item = ToItem(Registry);
    // NaN would pass through clamp unchanged, so non-finite values become 0 first. The inner max
    // keeps clamp's bounds in order when a limit is negative.
    const auto Kept = [](float V, float Most) { return std::isfinite(V) ? std::clamp(V, 0.f, std::max(Most, 0.f)) : 0.f; };
    Item.Amount = Kept(Item.Amount, std::numeric_limits<float>::max());
    Item.Durability = std::max(Item.Durability, 0);
    const UZorvToolDef* Tool = Item.Tool.Get();
    if (!Tool)
    {
        return Item;
    }
    if (Tool->ToolClass == EZorvToolClass::Container)
    {
        Item.Amount = Kept(Item.Amount, Tool->CapacityLitres);
        if (Item.Amount <= 0.01f)
        {
            // A remainder such as 0.005 counts as empty, and the resource goes with it so that no
            // empty container still names its contents.
            Item.Amount = 0.f;
            Item.Resource = nullptr;
        }
    }
    // Explosives keep their saved durability, and a maximum of 0 means no cap here.
    if (Tool->ToolClass != EZorvToolClass::Explosive && Tool->MaxDurability > 0)
    {
        Item.Durability = std::min(Item.Durability, Tool->MaxDurability);
    }
    Item.ChargeWh = Kept(Item.ChargeWh, Tool->BatteryCapacityWh);
    return Item;
}
