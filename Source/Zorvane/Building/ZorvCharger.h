#pragma once
// AZorvCharger: the charging station. [E] with a battery tool in hand fills its battery to the
// tool's full (upgraded) capacity; with empty hands it is picked up like any kit. Game thread
// only; charging happens on the server.

#include "Zorvane/Building/ZorvPlaceable.h"

class AZorvCharger : public AZorvPlaceable
{
    ZCLASS(AZorvCharger, AZorvPlaceable, Zorvane)
public:
    AZorvCharger();

    /// The battery a tool has in this world, upgrades included (Wh); 0 without a battery.
    static float EffectiveBatteryWh(const UWorld* World, const UZorvToolDef* Tool);

    /// "[E] Charge {0} ({1}%)" with a battery tool in hand, else the idle line.
    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// Server: charges the tool in hand; with empty hands picks the charger up.
    void Interact(IZorvWorker* Worker) override;
};
