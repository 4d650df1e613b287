#pragma once
// AZorvCharacter: the worker pawn. This holds what the items, the inventory and the office
// door already rely on: the hotbar inventory, the messages sent to the player, picking items
// up or swapping them for the one in hand, and the pick-up prompt. The rest of the worker
// (tools, sack, air, knock-downs, looks) is built on top of it.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"
#include "Engine/World/Character.h"
#include "Zorvane/FX/ZorvSfx.h"
#include "Zorvane/Items/ZorvWorker.h"
#include "Zorvane/Player/ZorvKnockState.h"
#include "Zorvane/Player/ZorvLook.h"

class UZorvInventoryComponent;
struct FZorvItemInstance;

class AZorvCharacter : public ACharacter, public IZorvWorker
{
    ZCLASS(AZorvCharacter, ACharacter, Zorvane)
public:
    AZorvCharacter();

    /// The hotbar: a default subobject named "Inventory", never null on a character.
    TObjectPtr<UZorvInventoryComponent> Inventory;
    /// Knocked down or not (server; the ragdoll keeps it).
    FZorvKnockState Knock;
    /// The lines this player has been sent, oldest first (client side of ClientMessage).
    TArray<FText> Messages;

    /// Sends one line to this player's message list: a reliable call from the server to the
    /// owning client. Used for every refusal the player should hear about.
    void ClientMessage(const FText& Message) override;
    void ClientMessage_Implementation(const FText& Message);

    /// World time until which a fall does not hurt this worker; -100: never.
    double FallGraceUntil = -100.0;
    /// Server: no fall harms the worker for at least Seconds from now.
    void ExtendFallGrace(float Seconds);

    /// Plays a sound cue at Location for everyone (server to all).
    void MulticastSfx(EZorvSfx Cue, const FVector& Location);
    void MulticastSfx_Implementation(EZorvSfx Cue, const FVector& Location);

    /// Server only. Puts Item into the hotbar, or else swaps it for the item in hand, which is
    /// set down 25 cm above Location (cm, world) with a small upward toss, the Drop cue and a
    /// "Swapped: ..." message. False without authority, for an empty item, or when the active
    /// slot lies outside the hotbar.
    bool GiveOrSwapItem(const FZorvItemInstance& Item, const FVector& Location) override;

    /// "[E] Pick up {0}" when the hotbar can take the item or the hand is empty; otherwise
    /// "[E] Swap {0} for {1}  [G] Drop {0}" with the item in hand and this one. Changes nothing.
    FText GetPickupPrompt(const FText& ItemName, const FZorvItemInstance& Item) const override;
    /// Inventory, for the items.
    UZorvInventoryComponent* GetHotbar() const override;

    /// The worker colours and name tag have been applied; the player state clears it to ask
    /// for them again after a change of name.
    bool bAppearanceApplied = false;
    /// The look last put on the body.
    FZorvLook AppliedLook;

    /// Puts the worker body on and applies the look to body, pieces and hard hat.
    static void ApplyLook(AZorvCharacter* Character, const FZorvLook& Look);
    /// Once per pawn (again after bAppearanceApplied is cleared): the crew colour and the name
    /// tag of the player's name over "EMP-%04d".
    static void ApplyWorkerAppearance(AZorvCharacter* Character);

    static void DeclareProperties(TPropertyBuilder<AZorvCharacter>& P);
};
