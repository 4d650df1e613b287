#pragma once
// AZorvPartsBin: the company's parts bin at the stores, where ingots and glass blocks wait until
// a catalog purchase takes them as parts. Workers store parts by hand with [E]; machines, belts
// and carts deliver them through the bulk interface (their amounts count items, rounded to whole
// parts). It shows its stock as rows of parts on four shelves and clinks when stock arrives.
// The first bin is delivered by the company with the first furnace of a site and is never
// picked up again. Its stock is saved as "parts=<id>:<count>,...".
//
// Game thread only. Stock changes on the server; clients draw the shelves from the replicated
// Stock.

#include "Engine/Core/Math/Vector.h"
#include "Zorvane/Automation/ZorvPartsLedger.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Items/ZorvBulkContainer.h"
#include "Zorvane/Processing/ZorvPartStock.h"

class UInstancedStaticMeshComponent;

class AZorvPartsBin : public AZorvPlaceable, public IZorvBulkContainer, public IZorvPartsLedger
{
    ZCLASS(AZorvPartsBin, AZorvPlaceable, Zorvane)
public:
    AZorvPartsBin();
    static void DeclareProperties(TPropertyBuilder<AZorvPartsBin>& P);

    static constexpr int32 ShelfCount = 4;
    /// Most parts one shelf shows.
    static constexpr int32 ShelfMax = 24;
    /// Where the company puts the bin at the stores, and its yaw.
    static const FVector StoresSpot;
    static constexpr double StoresYaw = 90.0;

    /// The parts held, one entry per resource in order of first arrival (replicated).
    TArray<FZorvPartStock> Stock;
    void OnRep_Stock();
    /// The four shelves ("Stock0".."Stock3").
    TArray<TObjectPtr<UInstancedStaticMeshComponent>> StockISMs;

    /// Sum of the positive counts when the shelves were last drawn; -1 before the first drawing.
    int32 LastDrawnTotal = -1;
    double LastClinkTime = -10.0;

    /// Server: adds Count parts of Resource; returns Count, or 0 (changing nothing) for a client,
    /// something that is not a part, or a count below 1.
    int32 AddStock(UZorvResourceDef* Resource, int32 Count);

    // IZorvPartsLedger
    int32 CountOf(FName ResourceId) const override;
    int32 TakeParts(FName ResourceId, int32 Count) override;
    /// The operations over every parts bin of a world (the ledger's, so code below the machines
    /// can ask them too): AZorvPartsBin::HasParts, ConsumeParts and PartCostText.
    using IZorvPartsLedger::ConsumeParts;
    using IZorvPartsLedger::HasParts;
    using IZorvPartsLedger::PartCostText;

    /// Server: the world's first parts bin, moved to the stores when it stands at the old spot;
    /// else, when the site is not being restored and a furnace stands, a newly delivered bin.
    /// Null otherwise and on a client.
    static AZorvPartsBin* DeliverIfMissing(UWorld* World);

    // IZorvBulkContainer: parts only; the amount counts items and all of it is answered taken.
    float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator) override;
    bool CanAcceptBulk(UZorvResourceDef* Resource) const override;
    FText GetBulkDescription() const override;

    // IZorvInteractable
    FText GetPromptText(IZorvWorker* Viewer) const override;
    void Interact(IZorvWorker* Worker) override;

    // AZorvPlaceable
    FString CaptureSettings() const override;
    void ApplySettings(const TMap<FString, FString>& Settings) override;
    void OnRep_Source() override;
    bool CanPickUp(AZorvCharacter* By) const override;

    /// The parts the bin holds as "2 Iron Ingots, 1 Glass Block" ("empty" when none).
    FString DescribeStock() const;

private:
    void DrawShelves();
};
