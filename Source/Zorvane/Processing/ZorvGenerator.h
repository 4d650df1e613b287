#pragma once
// AZorvGenerator: a coal generator. Workers pour coal into its firebox; the power network hands
// its capacity to the machines within its range, nearest first, and burns its fuel by the load
// it carries. Capacity and range follow the company's "Power" and "Radius" upgrades. Its fuel
// goes into the site save as "fuel=%.3f", written by the save itself. Its status lamp is green
// while it carries a load, amber while it stands fuelled and idle, red with an empty firebox.
//
// Game thread only; fuel and load change on the server and reach clients by replication.

#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Processing/ZorvStatusLamp.h"

class AZorvGenerator : public AZorvPlaceable, public IZorvBulkContainer
{
    ZCLASS(AZorvGenerator, AZorvPlaceable, Zorvane)
public:
    AZorvGenerator();
    static void DeclareProperties(TPropertyBuilder<AZorvGenerator>& P);

    /// Energy in the firebox, kWh; never below 0 (replicated).
    float FuelKWh = 0.f;
    float MaxFuelKWh = 240.f;
    /// Power it can deliver, kW, and its range, cm; refreshed at every allocation.
    float CapacityKW = 6.f;
    float RadiusCm = 2500.f;
    /// kWh that one litre of a fuel of FuelValue 1 adds.
    float EnergyPerLitre = 2.f;
    /// Power handed out at the last allocation, kW (replicated).
    float LoadKW = 0.f;
    void OnRep_Power();

    FZorvStatusLamp StatusLamp;
    /// The lamp's socket on the control panel, cm.
    FVector LampLocation = FVector(80.0, -36.0, 97.0);
    /// Shows the fuel and the load on the lamp (every machine but a dedicated server); the power
    /// network calls it after each allocation.
    void RefreshLamp();

    /// kWh one litre of Resource adds (0 for anything that is not a fuel).
    float EnergyPerLitreOf(const UZorvResourceDef* Resource) const;

    // IZorvBulkContainer: fuel only, what fits the firebox.
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    FText GetBulkDescription() const override;

    // IZorvInteractable
    FText GetPromptText(IZorvWorker* Viewer) const override;

    /// Only an empty generator can be picked up.
    bool CanPickUp(AZorvCharacter* By) const override;
    /// The placed generator in its frame, with its lamp.
    void OnRep_Source() override;
};
