#pragma once
// UZorvInventoryComponent: a worker's hotbar: always 8 item slots, of which the first NumSlots
// are usable. Every change is made on the server and reaches clients through replication of
// NumSlots, Slots and ActiveSlot; OnInventoryChanged fires after every change on the server
// and after every update on clients. Slots beyond NumSlots keep their contents: adding and
// testing ignore them, SetSlot writes them and TotalWeight counts them. Game thread only.

#include "Engine/Core/Delegate.h"
#include "Engine/World/ActorComponent.h"
#include "Zorvane/Items/ZorvItemInstance.h"

struct FZorvRunMode;

class UZorvInventoryComponent : public UActorComponent
{
    ZCLASS(UZorvInventoryComponent, UActorComponent, Zorvane)
public:
    /// Entries in Slots, always.
    static constexpr int32 SlotCapacity = 8;
    /// Charges one slot's pack of explosives holds at most.
    static constexpr int32 MaxChargesPerSlot = 10;

    UZorvInventoryComponent();

    /// Usable hotbar slots, 1 to 8; the character keeps it in line with its hotbar size.
    int32 NumSlots = 2;
    /// The slots; always SlotCapacity entries.
    TArray<FZorvItemInstance> Slots;
    /// The slot in hand.
    int32 ActiveSlot = 0;
    /// Fired after every change, on the server and on clients.
    TMulticastDelegate<void()> OnInventoryChanged;

    /// The starting hotbar size for this process, worked out once from the command line and the
    /// run mode: 2; "ZorvSlots=N" gives N clamped to 1..8 (not a number: 1); otherwise a self-test
    /// with a scenario name gives 4, or 2 when the scenario wants the player's own hotbar.
    static int32 BaseSlotCount();
    /// The same rule for a given command line and run mode, not cached.
    static int32 BaseSlotCountFor(FStringView CommandLine, const FZorvRunMode& RunMode);

    /// Puts the item into the hotbar: tops up a resource stack that can take all of it, joins a
    /// pack of the same explosive that stays at 10 charges or fewer, or takes a free slot (the
    /// active one first). False, and nothing changes, for an empty item or a full hotbar.
    bool AddItem(const FZorvItemInstance& Item);
    /// Whether a free slot, or for a resource stack a stack that can take all of it, exists in
    /// the hotbar. Merging explosive packs is not considered.
    bool CanAdd(const FZorvItemInstance& Item) const;
    /// One of the first NumSlots slots is empty.
    bool HasFreeSlot() const;
    /// The item in entry Index, or a shared empty item for an index outside 0..7.
    const FZorvItemInstance& GetSlot(int32 Index) const;
    const FZorvItemInstance& GetActiveItem() const { return GetSlot(ActiveSlot); }
    /// The active entry for changing in place (call MarkChanged afterwards), or null.
    FZorvItemInstance* GetActiveItemPtr();
    /// Writes a copy of Item into entry Index (any of 0..7); other indexes are ignored.
    void SetSlot(int32 Index, const FZorvItemInstance& Item);
    /// Clamps Index to the hotbar and makes it the active slot; no change, no event.
    void SetActiveSlot(int32 Index);
    /// Takes the item out of the active slot (leaving it empty) and marks the change; an empty
    /// item when the active slot lies outside 0..7.
    FZorvItemInstance TakeActiveItem();
    /// Sets NumSlots to Count (clamped to 1..8), takes the items out of the slots from Count on
    /// and returns the non-empty ones, and keeps ActiveSlot among the remaining slots.
    TArray<FZorvItemInstance> SetSlotCount(int32 Count);
    /// Asks the owner for an immediate network update and fires OnInventoryChanged.
    void MarkChanged();
    /// Weight of all 8 entries.
    float TotalWeight() const;
    /// Empties all 8 entries.
    void Clear();

    /// Clients: the replicated slots changed.
    void OnRep_Inventory();
    void BeginPlay() override;

    static void DeclareProperties(TPropertyBuilder<UZorvInventoryComponent>& P);

private:
    int32 HotbarEnd() const;
};
