#include "Zorvane/Save/ZorvSavedItem.h"

#include "Zorvane/Data/ZorvContentRegistry.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvItemInstance.h"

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
