#pragma once
// AZorvTerminal: a company terminal placeable (catalog, work orders, company). The catalog one
// has the pad where bought goods and work-order reward items are put down.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/EnumInfo.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/World/ZorvPlaceable.h"

enum class EZorvTerminalKind : uint8
{
    Catalog = 0,
    WorkOrders = 1,
    Company = 2,
};
ZENUM(EZorvTerminalKind, Catalog, WorkOrders, Company)

class UZorvToolDef;

class AZorvTerminal : public AZorvPlaceable, public IZorvTill
{
    ZCLASS(AZorvTerminal, AZorvPlaceable, Zorvane)
public:
    AZorvTerminal();

    static void DeclareProperties(TPropertyBuilder<AZorvTerminal>& P);

    EZorvTerminalKind Kind = EZorvTerminalKind::Catalog;
    /// Where goods are put down, cm in the terminal's own frame.
    FVector DeliveryOffset = FVector(120.0, 0.0, 20.0);

    /// DeliveryOffset turned, scaled and moved by the terminal's transform (world cm).
    FVector GetDeliveryLocation() const;

    /// Server: sells Tool to Character; true when it went through, with the buyer's line in
    /// OutText. The till is not wired yet: every purchase is refused with a plain line.
    bool Purchase(UZorvToolDef* Tool, AActor* Character, FText& OutText);

    bool SellsFromCatalog() const override { return Kind == EZorvTerminalKind::Catalog; }
    bool SellTool(UZorvToolDef* Tool, AActor* Buyer, FText& OutText) override { return Purchase(Tool, Buyer, OutText); }
};
