#pragma once
// IZorvWorker: a worker as the items see it: the hotbar, picking an item up or swapping it for
// the one in hand, the pick-up prompt and the messages sent to the player. The worker pawn
// implements it, so the items never depend on the pawn's own class. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"

class UZorvInventoryComponent;
struct FZorvItemInstance;

class IZorvWorker
{
public:
    virtual ~IZorvWorker() = default;

    /// The hotbar inventory; null only for a worker without one.
    virtual UZorvInventoryComponent* GetHotbar() const = 0;
    /// Server only. Puts Item into the hotbar or swaps it for the item in hand, which is set down
    /// near Location (cm, world). False when neither was possible.
    virtual bool GiveOrSwapItem(const FZorvItemInstance& Item, const FVector& Location) = 0;
    /// The prompt for picking up an item called ItemName. Changes nothing.
    virtual FText GetPickupPrompt(const FText& ItemName, const FZorvItemInstance& Item) const = 0;
    /// Sends one line to the player's message list (server to the owning client).
    virtual void ClientMessage(const FText& Message) = 0;
};
