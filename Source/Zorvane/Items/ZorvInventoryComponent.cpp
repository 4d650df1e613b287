/*
 * Keeps a worker's items in a fixed-size array whose first NumSlots entries act as the hotbar. The
 * methods that change it finish in MarkChanged, which asks the owner for a network update and
 * fires OnInventoryChanged; refused calls return before that and stay silent. On clients the
 * replicated properties fire the same event through OnRep_Inventory, so a listener needs only one
 * subscription on either side.
 */
#include "Zorvane/Items/ZorvInventoryComponent.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/Actor.h"
#include "Zorvane/Data/ZorvResourceDef.h"
#include "Zorvane/Data/ZorvRunMode.h"
#include "Zorvane/Data/ZorvToolDef.h"

#include <algorithm>

ZCLASS_IMPL(UZorvInventoryComponent)

UZorvInventoryComponent::UZorvInventoryComponent()
{
    SetIsReplicatedByDefault(true);
    Slots.resize(SlotCapacity);
}

void UZorvInventoryComponent::DeclareProperties(TPropertyBuilder<UZorvInventoryComponent>& P)
{
    ZPROP(P, NumSlots).RepNotify(&UZorvInventoryComponent::OnRep_Inventory);
    ZPROP(P, Slots).RepNotify(&UZorvInventoryComponent::OnRep_Inventory);
    ZPROP(P, ActiveSlot).RepNotify(&UZorvInventoryComponent::OnRep_Inventory);
}

int32 UZorvInventoryComponent::BaseSlotCount()
{
    static const int32 Count = BaseSlotCountFor(FCommandLine::Get(), FZorvRunMode::Get());
    return Count;
}

int32 UZorvInventoryComponent::BaseSlotCountFor(FStringView CommandLine, const FZorvRunMode& RunMode)
{
    FString Text;
    // An explicit count on the command line wins over the scenario rule below.
    if (FParse::Value(CommandLine, "ZorvSlots=", Text))
    {
        const int32 Requested = Str::ToInt32(Text).value_or(0);
        return std::clamp(Requested, 1, SlotCapacity);
    }
    if (RunMode.bSelfTest && !RunMode.Scenario.empty())
    {
        // The scenarios that look at the starting hotbar see the player's own size.
        return RunMode.Traits.bPlayerHotbar ? 2 : 4;
    }
    return 2;
}

int32 UZorvInventoryComponent::HotbarEnd() const
{
    // Bounded by the real array length as well as NumSlots, so loops up to this end can index
    // Slots without another check.
    return std::clamp(NumSlots, 0, static_cast<int32>(Slots.size()));
}

bool UZorvInventoryComponent::AddItem(const FZorvItemInstance& Item)
{
    if (Item.IsEmpty())
    {
        return false;
    }
    const int32 End = HotbarEnd();
    bool bPlaced = false;

    if (Item.IsResourceStack())
    {
        const float StackSize = static_cast<float>(Item.Resource->StackSize);
        for (int32 I = 0; I < End && !bPlaced; ++I)
        {
            FZorvItemInstance& Slot = Slots[I];
            // A merge is all or nothing: with a stack size of 10, a slot holding 6 refuses 5 more
            // rather than taking 4. The Tool test passes over containers, which can carry the same
            // resource as their contents.
            if (!Slot.Tool && Slot.Resource.Get() == Item.Resource.Get() && Slot.Amount + Item.Amount <= StackSize)
            {
                Slot.Amount += Item.Amount;
                bPlaced = true;
            }
        }
    }
    // Durability counts the charges of an explosive. A pack of 7 accepts 3 more but not 4, and a
    // spent pack never merges, so it needs an empty slot.
    if (!bPlaced && Item.Tool && Item.Tool->ToolClass == EZorvToolClass::Explosive && Item.Durability > 0)
    {
        for (int32 I = 0; I < End && !bPlaced; ++I)
        {
            FZorvItemInstance& Slot = Slots[I];
            if (Slot.Tool.Get() == Item.Tool.Get() && Slot.Durability + Item.Durability <= MaxChargesPerSlot)
            {
                Slot.Durability += Item.Durability;
                bPlaced = true;
            }
        }
    }
    if (!bPlaced)
    {
        int32 Target = INDEX_NONE;
        // The active slot comes first, so a new item lands in hand when that slot is free.
        if (ActiveSlot >= 0 && ActiveSlot < End && Slots[ActiveSlot].IsEmpty())
        {
            Target = ActiveSlot;
        }
        for (int32 I = 0; I < End && Target == INDEX_NONE; ++I)
        {
            if (Slots[I].IsEmpty())
            {
                Target = I;
            }
        }
        if (Target == INDEX_NONE)
        {
            return false;
        }
        Slots[Target] = Item;
    }
    MarkChanged();
    return true;
}

bool UZorvInventoryComponent::CanAdd(const FZorvItemInstance& Item) const
{
    if (Item.IsEmpty())
    {
        return false;
    }
    // An empty slot is enough for any item, even a stack above its StackSize, because AddItem
    // copies the item in whole.
    if (HasFreeSlot())
    {
        return true;
    }
    if (Item.IsResourceStack())
    {
        const float StackSize = static_cast<float>(Item.Resource->StackSize);
        for (int32 I = 0; I < HotbarEnd(); ++I)
        {
            const FZorvItemInstance& Slot = Slots[I];
            if (!Slot.Tool && Slot.Resource.Get() == Item.Resource.Get() && Slot.Amount + Item.Amount <= StackSize)
            {
                return true;
            }
        }
    }
    return false;
}

bool UZorvInventoryComponent::HasFreeSlot() const
{
    for (int32 I = 0; I < HotbarEnd(); ++I)
    {
        if (Slots[I].IsEmpty())
        {
            return true;
        }
    }
    return false;
}

const FZorvItemInstance& UZorvInventoryComponent::GetSlot(int32 Index) const
{
    // Static because the method returns a reference, which must outlive the call.
    static const FZorvItemInstance EmptyItem;
    if (Index < 0 || Index >= SlotCapacity || Index >= static_cast<int32>(Slots.size()))
    {
        return EmptyItem;
    }
    return Slots[Index];
}

FZorvItemInstance* UZorvInventoryComponent::GetActiveItemPtr()
{
    if (ActiveSlot < 0 || ActiveSlot >= static_cast<int32>(Slots.size()))
    {
        return nullptr;
    }
    // Points into the storage of Slots, so it must not be kept across a call that resizes or
    // replaces the array.
    return &Slots[ActiveSlot];
}

void UZorvInventoryComponent::SetSlot(int32 Index, const FZorvItemInstance& Item)
{
    if (Index < 0 || Index >= SlotCapacity)
    {
        return;
    }
    if (static_cast<int32>(Slots.size()) != SlotCapacity)
    {
        Slots.resize(SlotCapacity);
    }
    Slots[Index] = Item;
    MarkChanged();
}

void UZorvInventoryComponent::SetActiveSlot(int32 Index)
{
    // The separate case for NumSlots below 1 is needed because std::clamp is undefined when its
    // upper bound is under its lower one. With 2 slots, index 5 selects slot 1.
    const int32 Clamped = NumSlots < 1 ? 0 : std::clamp(Index, 0, NumSlots - 1);
    if (Clamped == ActiveSlot)
    {
        return;
    }
    ActiveSlot = Clamped;
    MarkChanged();
}

void UZorvInventoryComponent::MarkChanged()
{
    if (AActor* Owner = GetOwner())
    {
        Owner->ForceNetUpdate();
    }
    // Listeners run inside this call, so slots, count and active index must already be in their
    // final state.
    OnInventoryChanged.Broadcast();
}

float UZorvInventoryComponent::TotalWeight() const
{
    float Total = 0.f;
    for (const FZorvItemInstance& Item : Slots)
    {
        Total += Item.Weight();
    }
    return Total;
}

void UZorvInventoryComponent::Clear()
{
    Slots.assign(SlotCapacity, FZorvItemInstance());
    MarkChanged();
}

void UZorvInventoryComponent::OnRep_Inventory()
{
    // Only the local event: the change came from the server, so there is no network update to ask
    // for.
    OnInventoryChanged.Broadcast();
}

void UZorvInventoryComponent::BeginPlay()
{
    Super::BeginPlay();
    if (static_cast<int32>(Slots.size()) != SlotCapacity)
    {
        Slots.resize(SlotCapacity);
    }
}

FZorvItemInstance UZorvInventoryComponent::TakeActiveItem()
{
    if (ActiveSlot < 0 || ActiveSlot >= static_cast<int32>(Slots.size()))
    {
        return FZorvItemInstance();
    }
    // Copied before the slot is cleared. Taking from an empty slot returns an empty item but still
    // fires the change event.
    FZorvItemInstance Taken = Slots[static_cast<size_t>(ActiveSlot)];
    Slots[static_cast<size_t>(ActiveSlot)] = FZorvItemInstance();
    MarkChanged();
    return Taken;
}

TArray<FZorvItemInstance> UZorvInventoryComponent::SetSlotCount(int32 Count)
{
    // Going from 4 slots to 2 with slot 3 active empties entries 2 to 7 and moves the active index
    // to 1. The returned items are no longer held here, so a caller that ignores the result loses
    // them. Entries past the new end are emptied even when the count grows.
    NumSlots = std::clamp(Count, 1, SlotCapacity);
    TArray<FZorvItemInstance> Surplus;
    for (int32 Index = NumSlots; Index < static_cast<int32>(Slots.size()); ++Index)
    {
        FZorvItemInstance& Slot = Slots[static_cast<size_t>(Index)];
        if (!Slot.IsEmpty())
        {
            Surplus.push_back(Slot);
        }
        Slot = FZorvItemInstance();
    }
    ActiveSlot = std::clamp(ActiveSlot, 0, NumSlots - 1);
    MarkChanged();
    return Surplus;
}
