#pragma once
// AZorvTerminal: a company terminal at camp (the equipment catalog, the work-order board, the
// company terminal). [E] badges the worker in and opens the terminal page; the page's buy
// button comes back as the worker's ServerPurchase, which runs Purchase here. Bought equipment
// rolls out of the nearest dispenser within 12 m, or is put down at the delivery pad; company
// upgrades are installed at once. Holds no changing state. Game thread only; purchases run on
// the server.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/EnumInfo.h"
#include "Engine/Object/ObjectPtr.h"
#include "Engine/Object/SoftObjectPath.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvInteractable.h"
#include "Zorvane/Player/ZorvWorkerFixtures.h"
#include "Zorvane/Building/ZorvGroundSettle.h"

enum class EZorvTerminalKind : uint8
{
    Catalog = 0,
    WorkOrders = 1,
    Company = 2,
};
ZENUM(EZorvTerminalKind, Catalog, WorkOrders, Company)

class AZorvCharacter;
class UBoxComponent;
class UPointLightComponent;
class UStaticMesh;
class UStaticMeshComponent;
class UZorvToolDef;

class AZorvTerminal : public AActor, public IZorvInteractable, public IZorvTill
{
    ZCLASS(AZorvTerminal, AActor, Zorvane)
public:
    AZorvTerminal();

    static void DeclareProperties(TPropertyBuilder<AZorvTerminal>& P);

    /// A buyer farther than this from the terminal is refused, cm.
    static constexpr double ReachCm = 600.0;
    /// Dispensers within this of the terminal deliver its purchases, cm.
    static constexpr float DispenserReachCm = 1200.f;

    EZorvTerminalKind Kind = EZorvTerminalKind::Catalog;
    /// Replaces the terminal's own mesh and sign when set (a counter built into the scenery).
    TSoftObjectPtr<UStaticMesh> ArtOverride;
    /// Where goods are put down without a dispenser, cm in the terminal's own frame.
    FVector DeliveryOffset = FVector(150.0, 120.0, 60.0);

    TObjectPtr<UStaticMeshComponent> Mesh;
    TObjectPtr<UStaticMeshComponent> SignPlate;
    TObjectPtr<UPointLightComponent> ScreenGlow;
    /// The collision of the terminal's body (traces and feet).
    TObjectPtr<UBoxComponent> Body;
    /// Stands on the ground under its placed spot once the ground is built.
    bool bSettleOnGround = true;
    FZorvGroundSettle Settle;

    /// DeliveryOffset through the root's world transform (world cm).
    FVector GetDeliveryLocation() const;

    /// Server: the purchase rules, in order; the first that fails sets OutMessage and returns
    /// false with nothing changed. True when bought, with the buyer's line in OutMessage.
    bool Purchase(UZorvToolDef* Item, AZorvCharacter* Buyer, FText& OutMessage);

    // IZorvInteractable
    FText GetPromptText(IZorvWorker* Viewer) const override;
    /// Opens the terminal page on the worker's own machine.
    void Interact(IZorvWorker* Worker) override;

    // IZorvTill
    bool SellsFromCatalog() const override { return Kind == EZorvTerminalKind::Catalog; }
    bool SellTool(UZorvToolDef* Tool, AActor* Buyer, FText& OutText) override;

    void OnConstruction(const FTransform& Transform) override;
    void PostInitializeComponents() override;
    /// Ticks only until it stands on the ground.
    void Tick(float DeltaSeconds) override;

private:
    void ApplyLook();
};
