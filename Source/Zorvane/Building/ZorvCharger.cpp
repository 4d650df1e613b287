/*
 * Fills the battery of the tool in the worker's active slot and shows that tool's charge in the
 * prompt. Prompt and charging both take the capacity from EffectiveBatteryWh, so a freshly charged
 * tool reads 100% even with upgrades.
 */
#include "Zorvane/Building/ZorvCharger.h"

#include "Engine/Object/Class.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Items/ZorvWorkerSite.h"

#include <cmath>

ZCLASS_IMPL(AZorvCharger)

AZorvCharger::AZorvCharger()
{
    BoxSizeCm = FVector(60.0, 60.0, 120.0);
    OwnMeshName = "SM_Charger";
}

float AZorvCharger::EffectiveBatteryWh(const UWorld* World, const UZorvToolDef* Tool)
{
    if (!Tool)
    {
        return 0.f;
    }
    IZorvWorkerSite* Site = IZorvWorkerSite::Find(World);
    const UZorvToolDef* Upgraded = Site ? Site->GetUpgradedToolDef(Tool) : Tool;
    // When the site gives no upgraded definition, the tool's own capacity counts.
    return Upgraded ? Upgraded->BatteryCapacityWh : Tool->BatteryCapacityWh;
}

FText AZorvCharger::GetPromptText(IZorvWorker* Viewer) const
{
    const UZorvInventoryComponent* Hotbar = Viewer ? Viewer->GetHotbar() : nullptr;
    if (Hotbar)
    {
        const FZorvItemInstance& Item = Hotbar->GetActiveItem();
        const float Capacity = EffectiveBatteryWh(GetWorld(), Item.Tool.Get());
        if (Capacity > 0.f)
        {
            // Adding 0.5 before the floor rounds to the nearest percent: 2 Wh of 3 is 66.67, shown
            // as 67.
            const int32 Percent = int32(std::floor(Item.ChargeWh * 100.f / Capacity + 0.5f));
            return FText::Format(NSLOCTEXT("ZorvPlaceable", "Charge", "[E] Charge {0} ({1}%)"), Item.DisplayName(), Percent);
        }
    }
    return NSLOCTEXT("ZorvPlaceable", "ChargerIdle", "Charging station - hold a powered tool and press E.  (hold nothing + E: pick up)");
}

void AZorvCharger::Interact(IZorvWorker* Worker)
{
    UZorvInventoryComponent* Hotbar = Worker ? Worker->GetHotbar() : nullptr;
    FZorvItemInstance* Item = Hotbar ? Hotbar->GetActiveItemPtr() : nullptr;
    if (!HasAuthority() || !Item)
    {
        return;
    }
    if (Item->Tool)
    {
        // A tool without a battery ends here, so pressing E with it neither charges nor picks up
        // the charger.
        if (Item->Tool->BatteryCapacityWh <= 0.f)
        {
            return;
        }
        Item->ChargeWh = EffectiveBatteryWh(GetWorld(), Item->Tool.Get());
        Hotbar->MarkChanged();
        Worker->ClientMessage(NSLOCTEXT("ZorvPlaceable", "Charged", "Charged to 100%."));
        return;
    }
    // Goods in hand also block the pick-up below, which needs an item with neither tool nor
    // resource.
    if (Item->Resource)
    {
        return;
    }
    AZorvPlaceable::Interact(Worker);
}
