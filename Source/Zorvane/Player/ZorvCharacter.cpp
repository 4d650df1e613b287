#include "Zorvane/Player/ZorvCharacter.h"

#include "Engine/Net/NetFunction.h"
#include "Engine/World/World.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemActor.h"
#include "Zorvane/Items/ZorvItemInstance.h"

#include <algorithm>

ZCLASS_IMPL(AZorvCharacter)

// One line to this player's message list, wherever the player sits.
ZNET_FUNCTION(AZorvCharacter, ClientMessage, Client, Reliable, (const FText& Message), Message)
// A cue heard by everyone near the worker; a lost one is only a missed sound.
ZNET_FUNCTION(AZorvCharacter, MulticastSfx, Multicast, Unreliable, (EZorvSfx Cue, const FVector& Location), Cue, Location)

AZorvCharacter::AZorvCharacter()
{
    bReplicates = true;
    Inventory = CreateDefaultSubobject<UZorvInventoryComponent>("Inventory");
}

void AZorvCharacter::DeclareProperties(TPropertyBuilder<AZorvCharacter>& P)
{
    ZPROP(P, Inventory);
}

UZorvInventoryComponent* AZorvCharacter::GetHotbar() const
{
    return Inventory.Get();
}

void AZorvCharacter::ClientMessage_Implementation(const FText& Message)
{
    Messages.push_back(Message);
}

void AZorvCharacter::ExtendFallGrace(float Seconds)
{
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    FallGraceUntil = std::max(FallGraceUntil, Now + static_cast<double>(Seconds));
}

void AZorvCharacter::MulticastSfx_Implementation(EZorvSfx Cue, const FVector& Location)
{
    // The sound subsystem plays the cue; nothing to do without it.
    (void)Cue;
    (void)Location;
}

bool AZorvCharacter::GiveOrSwapItem(const FZorvItemInstance& Item, const FVector& Location)
{
    UZorvInventoryComponent* Hotbar = Inventory.Get();
    if (!HasAuthority() || Item.IsEmpty() || !Hotbar)
    {
        return false;
    }
    if (Hotbar->AddItem(Item))
    {
        return true;
    }
    if (Hotbar->ActiveSlot < 0 || Hotbar->ActiveSlot >= Hotbar->NumSlots)
    {
        return false;
    }
    const FZorvItemInstance Old = Hotbar->GetActiveItem();
    Hotbar->SetSlot(Hotbar->ActiveSlot, Item);
    if (!Old.IsEmpty())
    {
        AZorvItemActor::SpawnItem(GetWorld(), Old, Location + FVector(0, 0, 25), FVector(0, 0, 120));
        MulticastSfx(EZorvSfx::Drop, Location);
        ClientMessage(FText::Format(NSLOCTEXT("ZorvCharacter", "Swapped", "Swapped: {0} in hand, {1} set down."), Item.DisplayName(),
                                    Old.DisplayName()));
    }
    return true;
}

FText AZorvCharacter::GetPickupPrompt(const FText& ItemName, const FZorvItemInstance& Item) const
{
    const UZorvInventoryComponent* Hotbar = Inventory.Get();
    if (!Hotbar || Hotbar->CanAdd(Item) || Hotbar->GetActiveItem().IsEmpty())
    {
        return FText::Format(NSLOCTEXT("ZorvCharacter", "PickupP", "[E] Pick up {0}"), ItemName);
    }
    return FText::Format(NSLOCTEXT("ZorvCharacter", "SwapP", "[E] Swap {0} for {1}  [G] Drop {0}"), Hotbar->GetActiveItem().DisplayName(),
                         ItemName);
}

void AZorvCharacter::ApplyLook(AZorvCharacter* Character, const FZorvLook& Look)
{
    if (Character)
    {
        Character->AppliedLook = Look;
    }
}

void AZorvCharacter::ApplyWorkerAppearance(AZorvCharacter* Character)
{
    if (Character && !Character->bAppearanceApplied)
    {
        Character->bAppearanceApplied = true;
    }
}
