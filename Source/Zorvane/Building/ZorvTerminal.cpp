/*
 * Gives the camp terminal its look and sells company goods through it. ApplyLook dresses the
 * components from Kind and ArtOverride, and Tick runs only until the terminal has settled on the
 * ground. Interact sends a worker to the terminal page, and an order comes back through Purchase,
 * directly or by way of SellTool. Purchase checks first, then takes the money, then delivers, and
 * removes parts only once nothing can fail any more. Funds, unlocks and news go through the
 * company desk and the working day, not through fields here.
 */
#include "Zorvane/Building/ZorvTerminal.h"

#include "Engine/Asset/AssetRegistry.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Engine/Render/Components/PointLightComponent.h"
#include "Engine/Render/Components/StaticMesh.h"
#include "Engine/Render/Components/StaticMeshComponent.h"
#include "Engine/World/PlayerState.h"
#include "Engine/World/World.h"
#include "Zorvane/Automation/ZorvPartsLedger.h"
#include "Zorvane/ComedyLink/ZorvComedyLink.h"
#include "Zorvane/Data/ZorvToolDef.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Player/ZorvCharacter.h"
#include "Zorvane/Shift/ZorvCompanyDesk.h"
#include "Zorvane/Building/ZorvDispenser.h"
#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Shift/ZorvWorkingDay.h"
#include "Zorvane/ZorvLog.h"

ZCLASS_IMPL(AZorvTerminal)

namespace
{
// Null when the path yields no static mesh; ApplyLook relies on that to pick its fallbacks.
UStaticMesh* LoadMesh(const char* Path)
{
    return Cast<UStaticMesh>(FAssetRegistry::Get().LoadObjectByPath(Path));
}
} // namespace

AZorvTerminal::AZorvTerminal()
{
    SetReplicates(true);
    PrimaryActorTick.bCanEverTick = true;
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    SetRootComponent(Mesh.Get());
    Mesh->SetCollisionProfileName(FName("BlockAll"));
    // Only the fallback cube keeps this scale; ApplyLook sets it to one for a real mesh.
    Mesh->SetRelativeScale3D(FVector(0.6, 0.8, 1.6));
    SignPlate = CreateDefaultSubobject<UStaticMeshComponent>("SignPlate");
    SignPlate->SetupAttachment(Mesh.Get());
    // Only the scale is absolute: the sign follows the terminal's place and turn but is not
    // stretched by the root's uneven scale. The glow and the body do the same.
    SignPlate->SetAbsolute(false, false, true);
    SignPlate->SetRelativeLocation(FVector(-42.0, 0.0, 0.0));
    SignPlate->SetCollisionProfileName(FName("BlockAll"));
    ScreenGlow = CreateDefaultSubobject<UPointLightComponent>("Glow");
    ScreenGlow->SetupAttachment(Mesh.Get());
    ScreenGlow->SetAbsolute(false, false, true);
    ScreenGlow->SetRelativeLocation(FVector(60.0, 0.0, 140.0));
    ScreenGlow->SetIntensity(800.f * 0.01f);
    ScreenGlow->SetAttenuationRadius(300.f);
    ScreenGlow->SetLightColor(FLinearColor::FromSRGBColor(FColor(102, 204, 255)));
    Body = CreateDefaultSubobject<UBoxComponent>("Body");
    Body->SetupAttachment(Mesh.Get());
    Body->SetAbsolute(false, false, true);
    Body->SetRelativeLocation(FVector(0.0, 0.0, 80.0));
    // Extents are half sizes. Centred 80 cm up, the box runs from 0 to 160 cm above the origin
    // when the root's scale is one.
    Body->SetBoxExtent(FVector(30.0, 40.0, 80.0), false);
    Body->SetCollisionProfileName(FName("BlockAll"));
}

void AZorvTerminal::DeclareProperties(TPropertyBuilder<AZorvTerminal>& P)
{
    ZPROP(P, Kind).Edit();
    ZPROP(P, ArtOverride).Edit();
    ZPROP(P, DeliveryOffset).Edit();
    ZPROP(P, bSettleOnGround).Edit();
}

void AZorvTerminal::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    // With settling off, Update is not called and the first tick is the last. Otherwise Update
    // runs every tick until it returns true.
    if (!bSettleOnGround || Settle.Update(*this, 0.0))
    {
        SetActorTickEnabled(false);
    }
}

void AZorvTerminal::OnConstruction(const FTransform& Transform)
{
    AActor::OnConstruction(Transform);
    ApplyLook();
}

void AZorvTerminal::PostInitializeComponents()
{
    AActor::PostInitializeComponents();
    ApplyLook();
}

// Tries the override, then the terminal's own mesh, then a plain cube. Both construction hooks
// call it, and with unchanged properties a second run gives the same look.
void AZorvTerminal::ApplyLook()
{
    if (UStaticMesh* Override = ArtOverride.LoadSynchronous())
    {
        Mesh->SetStaticMesh(Override);
        Mesh->SetRelativeScale3D(FVector::OneVector);
        ScreenGlow->SetRelativeLocation(FVector(45.0, 0.0, 130.0));
        ScreenGlow->SetLightColor(FLinearColor::FromSRGBColor(FColor(255, 158, 56)));
        ScreenGlow->SetIntensity(500.f * 0.01f);
        // An override brings no sign of its own kind, so the plate is emptied and hidden, and the
        // early return keeps the Kind sign below from being put back.
        SignPlate->SetStaticMesh(nullptr);
        SignPlate->SetVisibility(false);
        return;
    }
    if (UStaticMesh* Own = LoadMesh("/Game/Zorvane/Art/Props/SM_Terminal.SM_Terminal"))
    {
        Mesh->SetStaticMesh(Own);
        Mesh->SetRelativeScale3D(FVector::OneVector);
    }
    else
    {
        Mesh->SetStaticMesh(AZorvPlaceable::DefaultCubeMesh());
    }
    // Any kind but the first two gets the company sign, matching the default case in
    // GetPromptText.
    const char* Sign = Kind == EZorvTerminalKind::Catalog      ? "/Game/Zorvane/Art/Signs/SM_Sign_Catalog.SM_Sign_Catalog"
                       : Kind == EZorvTerminalKind::WorkOrders ? "/Game/Zorvane/Art/Signs/SM_Sign_WorkOrders.SM_Sign_WorkOrders"
                                                               : "/Game/Zorvane/Art/Signs/SM_Sign_Company.SM_Sign_Company";
    UStaticMesh* SignMesh = LoadMesh(Sign);
    SignPlate->SetStaticMesh(SignMesh);
    // A sign mesh that fails to load hides the plate instead of leaving an empty one shown.
    SignPlate->SetVisibility(SignMesh != nullptr);
}

FVector AZorvTerminal::GetDeliveryLocation() const
{
    const USceneComponent* Root = GetRootComponent();
    // The root's scale applies too. Before the turn, the default offset is 150, 120 and 60 cm at
    // scale one, but 90, 96 and 96 cm with the cube's 0.6, 0.8 and 1.6.
    return Root ? Root->GetComponentTransform().TransformPosition(DeliveryOffset) : DeliveryOffset;
}

FText AZorvTerminal::GetPromptText(IZorvWorker* Viewer) const
{
    (void)Viewer;
    switch (Kind)
    {
    case EZorvTerminalKind::Catalog:
        return NSLOCTEXT("ZorvTerminal", "PCat", "[E] Badge in - Equipment Catalog");
    case EZorvTerminalKind::WorkOrders:
        return NSLOCTEXT("ZorvTerminal", "PWO", "[E] Badge in - Work Order Board");
    default:
        return NSLOCTEXT("ZorvTerminal", "PCo", "[E] Badge in - Company Terminal");
    }
}

void AZorvTerminal::Interact(IZorvWorker* Worker)
{
    // A worker that is null or of another class fails the cast, and nothing opens.
    if (AZorvCharacter* Character = dynamic_cast<AZorvCharacter*>(Worker))
    {
        Character->ClientOpenTerminal(this);
    }
}

bool AZorvTerminal::SellTool(UZorvToolDef* Tool, AActor* Buyer, FText& OutText)
{
    // A buyer that is not a character becomes null here, which Purchase refuses with its first
    // message.
    return Purchase(Tool, dynamic_cast<AZorvCharacter*>(Buyer), OutText);
}

bool AZorvTerminal::Purchase(UZorvToolDef* Item, AZorvCharacter* Buyer, FText& OutMessage)
{
    UWorld* World = GetWorld();
    IZorvCompanyDesk* Desk = IZorvCompanyDesk::Find(World);
    IZorvWorkingDay* Day = IZorvWorkingDay::Find(World);
    // 1. The buyer always hears why nothing happened.
    if (!HasAuthority() || !Item || !Buyer || !Desk || !Day)
    {
        OutMessage = NSLOCTEXT("ZorvTerminal", "Offline", "The terminal can't take orders right now.");
        return false;
    }
    // 2. to 6. The refusals; nothing is taken before all have passed.
    if (!Item->bInCatalog || !Desk->IsToolUnlocked(Item))
    {
        OutMessage = NSLOCTEXT("ZorvTerminal", "Locked", "Not cleared for purchase yet.");
        return false;
    }
    // Compares squares to avoid a root: the limit is 360000, and a buyer at exactly 600 cm is
    // still served.
    if (FVector::DistSquared(Buyer->GetActorLocation(), GetActorLocation()) > ReachCm * ReachCm)
    {
        OutMessage = NSLOCTEXT("ZorvTerminal", "TooFar", "Too far from the terminal.");
        return false;
    }
    // A set UpgradeId is what makes an item a company upgrade. Upgrades can be owned only once, so
    // a second order is refused before any money moves; equipment has no such limit.
    const bool bUpgrade = !Item->UpgradeId.IsNone();
    if (bUpgrade && Desk->IsUnlocked(Item->UpgradeId))
    {
        OutMessage = NSLOCTEXT("ZorvTerminal", "Owned", "The company already owns that upgrade.");
        return false;
    }
    FString Missing;
    // HasParts only checks and fills Missing for the message. Items without part costs never touch
    // the ledger.
    if (!Item->PartCosts.empty() && !IZorvPartsLedger::HasParts(this, Item->PartCosts, Missing))
    {
        OutMessage = FText::Format(NSLOCTEXT("ZorvTerminal", "NoParts", "Needs parts in the parts bin: {0}."), FText::FromString(Missing));
        return false;
    }
    // The last check is also the first change: success has already taken the money. Every path
    // below must therefore deliver the item or call Refund.
    if (!Desk->TrySpend(Item->PriceCents, "Purchase"))
    {
        OutMessage = NSLOCTEXT("ZorvTerminal", "Broke", "Insufficient company funds.");
        return false;
    }
    // 7. Paid. The parts leave the bins once the purchase cannot fall through any more.
    const bool bParts = !Item->PartCosts.empty();
    const FString PartsText = bParts ? " + " + IZorvPartsLedger::PartCostText(this, Item->PartCosts, false) : FString();
    // 8. A company upgrade is installed at once.
    if (bUpgrade)
    {
        if (bParts)
        {
            IZorvPartsLedger::ConsumeParts(this, Item->PartCosts);
        }
        // The id granted here is the one the ownership check above asks the desk about.
        Day->GrantUnlock(Item->UpgradeId);
        Day->GrantUnlock("First.Upgrade");
        Desk->NotePurchase(Item);
        Day->PostEvent(Str::Printf("COMPANY UPGRADE: %s installed.", Item->DisplayName.ToString().c_str()));
        OutMessage = FText::Format(NSLOCTEXT("ZorvTerminal", "Upgraded", "{0} installed."), Item->DisplayName);
        return true;
    }
    // 9. Equipment rolls out of the nearest dispenser, or goes on the pad.
    const FZorvItemInstance Bought = FZorvItemInstance::MakeTool(Item);
    // No dispenser in reach gives null, which selects the pad. A dispenser that is found but gives
    // nothing is not followed by a try at the pad; the order is refunded.
    AZorvDispenser* Dispenser = AZorvDispenser::FindNearest(this, GetActorLocation(), DispenserReachCm);
    const AZorvItemActor* Delivered = Dispenser ? Dispenser->Dispense(Bought)
                                                : AZorvItemActor::SpawnItem(World, Bought, GetDeliveryLocation(), FVector(0.0, 0.0, 150.0));
    if (!Delivered)
    {
        // Nothing came out: the company gets its money back and keeps its parts.
        Desk->Refund(Item->PriceCents, "Purchase not delivered");
        UE_LOG(LogZorvane, Warning, "Terminal: %s could not be delivered (%s); refunded.", Item->ToolId.ToString().c_str(),
               Dispenser ? "the dispenser gave nothing" : "nothing spawned at the pad");
        OutMessage = NSLOCTEXT("ZorvTerminal", "NotDelivered", "Delivery failed - the company has been refunded.");
        return false;
    }
    // Parts wait until something was delivered, so the failure branch above has only money to give
    // back.
    if (bParts)
    {
        IZorvPartsLedger::ConsumeParts(this, Item->PartCosts);
    }
    if (Dispenser)
    {
        // Asked before the grant, so the cameo is tried only for the first purchase that a
        // dispenser delivers. Pad deliveries leave this unlock alone.
        if (!Desk->IsUnlocked("First.Purchase"))
        {
            Day->GrantUnlock("First.Purchase");
            if (IZorvComedyLink* Director = IZorvComedyLink::Find(this))
            {
                Director->TryKevinCameo(Buyer, "Dispenser");
            }
        }
    }
    // 10. The books and the company's news.
    Desk->NotePurchase(Item);
    const APlayerState* BuyerState = Buyer->GetPlayerState();
    // Prices are held in cents: 1250 prints as $12.50, followed inside the brackets by the parts
    // text when there were part costs.
    Day->PostEvent(Str::Printf("%s purchased %s ($%.2f%s)", BuyerState ? BuyerState->GetPlayerName().c_str() : "Someone",
                               Item->DisplayName.ToString().c_str(), double(Item->PriceCents) * 0.01, PartsText.c_str()));
    // 11. Where to find it.
    const FText Where = Dispenser ? NSLOCTEXT("ZorvTerminal", "WhereRack", "is rolling out of the dispenser")
                                  : NSLOCTEXT("ZorvTerminal", "WherePad", "delivered to the pad");
    const UZorvInventoryComponent* Hotbar = Buyer->GetHotbar();
    // A full hotbar never stops a sale, it only changes the advice. A buyer without a hotbar gets
    // the same advice as one whose hotbar is full.
    if (Hotbar && Hotbar->HasFreeSlot())
    {
        OutMessage = FText::Format(NSLOCTEXT("ZorvTerminal", "Bought", "{0} {1}."), Item->DisplayName, Where);
    }
    else
    {
        OutMessage = FText::Format(
            NSLOCTEXT("ZorvTerminal", "BoughtFull", "{0} {1}. Your hotbar is full: [E] on it swaps it for what you hold."), Item->DisplayName, Where);
    }
    return true;
}
