/*
 * Builds item values and answers questions about them from the tool and resource definitions they
 * point to. The tool is looked at first, and a container uses both pointers, with Amount as its
 * content. The queries cache nothing, so a changed definition shows in the next answer.
 */
#include "Zorvane/Items/ZorvItemInstance.h"

#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvToolDef.h"

#include <algorithm>
#include <cmath>

void FZorvItemInstance::DeclareProperties(TPropertyBuilder<FZorvItemInstance>& P)
{
    ZPROP(P, Tool).Edit();
    ZPROP(P, Resource).Edit();
    ZPROP(P, Amount).Edit();
    ZPROP(P, Durability).Edit();
    ZPROP(P, ChargeWh).Edit();
    ZPROP(P, bBuildCounted).Edit();
}

FZorvItemInstance FZorvItemInstance::MakeTool(UZorvToolDef* ToolDef)
{
    FZorvItemInstance Item;
    if (ToolDef)
    {
        Item.Tool = ToolDef;
        // Durability and charge are copied into the item, so using one up leaves the shared
        // definition as it was.
        Item.Durability = ToolDef->MaxDurability;
        Item.ChargeWh = ToolDef->BatteryCapacityWh;
    }
    return Item;
}

FZorvItemInstance FZorvItemInstance::MakeResource(UZorvResourceDef* ResourceDef, float InAmount)
{
    FZorvItemInstance Item;
    Item.Resource = ResourceDef;
    Item.Amount = InAmount;
    return Item;
}

bool FZorvItemInstance::IsContainer() const
{
    const UZorvToolDef* ToolDef = Tool.Get();
    return ToolDef && ToolDef->ToolClass == EZorvToolClass::Container;
}

FText FZorvItemInstance::DisplayName() const
{
    if (const UZorvToolDef* ToolDef = Tool.Get())
    {
        return ToolDef->DisplayName;
    }
    if (const UZorvResourceDef* ResourceDef = Resource.Get())
    {
        return ResourceDef->DisplayName;
    }
    return FText();
}

bool FZorvItemInstance::IsDiggingTool() const
{
    const UZorvToolDef* ToolDef = Tool.Get();
    if (!ToolDef)
    {
        return false;
    }
    switch (ToolDef->ToolClass)
    {
    case EZorvToolClass::Shovel:
    case EZorvToolClass::Pickaxe:
    case EZorvToolClass::Drill:
    case EZorvToolClass::Jackhammer:
    case EZorvToolClass::Explosive:
    case EZorvToolClass::Excavator:
        return true;
    default:
        return false;
    }
}

int64 FZorvItemInstance::ValueCents() const
{
    const UZorvResourceDef* ResourceDef = Resource.Get();
    if (!ResourceDef)
    {
        return 0;
    }
    // The floor comes once, after the whole product, so a stack loses less than one cent: 3 cents
    // x 2.5 x quality 1.5 = 11.25 gives 11.
    return static_cast<int64>(std::floor(static_cast<double>(ResourceDef->BaseValueCents) * static_cast<double>(Amount) *
                                         static_cast<double>(ResourceDef->Quality)));
}

float FZorvItemInstance::Weight() const
{
    float Total = Tool ? 2.f : 0.f;
    if (const UZorvResourceDef* ResourceDef = Resource.Get())
    {
        // Material in a container is carried in the container's bulk, not as loose weight.
        const float Factor = IsContainer() ? 0.22f : 1.f;
        // 50 litres at 1.5 per unit in a container weigh 2 + 75 x 0.22 = 18.5; loose they weigh
        // 75.
        Total += ResourceDef->WeightPerUnit * Amount * Factor;
    }
    return Total;
}

float FZorvItemInstance::GetFreeLitres() const
{
    if (!IsContainer())
    {
        return 0.f;
    }
    // IsContainer has already ruled out a null Tool. An overfull container, 85 litres in 80, gives
    // 0, not -5.
    return std::max(0.f, Tool->CapacityLitres - Amount);
}
