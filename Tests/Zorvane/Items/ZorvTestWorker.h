#pragma once
// A worker as the items and camp fixtures see one in the tests: a place to stand, a hotbar and
// the lines sent to the player. It never swaps an item into its hands.

#include "Engine/World/Actor.h"
#include "Zorvane/Items/ZorvInventoryComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"
#include "Zorvane/Items/ZorvWorker.h"

class AZorvTestWorker : public AActor, public IZorvWorker
{
    ZCLASS(AZorvTestWorker, AActor, Zorvane)
public:
    AZorvTestWorker()
    {
        SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
        Hotbar = NewObject<UZorvInventoryComponent>();
    }
    UZorvInventoryComponent* GetHotbar() const override { return Hotbar.Get(); }
    bool GiveOrSwapItem(const FZorvItemInstance&, const FVector&) override { return false; }
    FText GetPickupPrompt(const FText& Name, const FZorvItemInstance&) const override { return Name; }
    void ClientMessage(const FText& Message) override { Lines.push_back(Message.ToString()); }

    TObjectPtr<UZorvInventoryComponent> Hotbar;
    TArray<FString> Lines;
};
