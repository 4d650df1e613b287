#include "Engine/Object/ObjectTable.h"

#include "Engine/Object/Object.h"

FObjectTable& FObjectTable::Get()
{
    static FObjectTable Table;
    return Table;
}

int32 FObjectTable::Register(UObject* Object)
{
    int32 Index;
    if (!FreeSlots.empty())
    {
        Index = FreeSlots.back();
        FreeSlots.pop_back();
    }
    else
    {
        Index = static_cast<int32>(Slots.size());
        Slots.emplace_back();
    }
    FSlot& Slot = Slots[static_cast<size_t>(Index)];
    Slot.Object = Object;
    Slot.bGarbage = false;
    ++NumLive;
    return Index;
}

void FObjectTable::Unregister(int32 Index)
{
    if (Index < 0 || Index >= static_cast<int32>(Slots.size()))
    {
        return;
    }
    ++Endings;
    FSlot& Slot = Slots[static_cast<size_t>(Index)];
    Slot.Object = nullptr;
    Slot.bGarbage = false;
    // A new serial makes every handle to the old occupant stale; 0 is never used.
    if (++Slot.Serial == 0)
    {
        Slot.Serial = 1;
    }
    FreeSlots.push_back(Index);
    --NumLive;
}

void FObjectTable::ForEachObject(const TFunction<void(UObject*)>& Visitor) const
{
    for (const FSlot& Slot : Slots)
    {
        if (Slot.Object)
        {
            Visitor(Slot.Object);
        }
    }
}

void FObjectTable::MarkGarbage(UObject* Object)
{
    if (!Object || Object->IsGarbage())
    {
        return;
    }
    ++Endings;
    // Pending holds handles, not pointers: an entry may be freed with another entry's tree.
    Pending.emplace_back(Object->InternalIndex, Slots[static_cast<size_t>(Object->InternalIndex)].Serial);
    TArray<UObject*> Stack{Object};
    while (!Stack.empty())
    {
        UObject* Current = Stack.back();
        Stack.pop_back();
        if (Current->IsGarbage())
        {
            continue;
        }
        Current->SetFlags(RF_Garbage);
        Slots[static_cast<size_t>(Current->InternalIndex)].bGarbage = true;
        for (UObject* Inner : Current->Inners)
        {
            Stack.push_back(Inner);
        }
    }
}

void FObjectTable::FreeTree(UObject* Object)
{
    // Everything in the tree hears BeginDestroy before anything is deleted, so an object may
    // still look at its outer or inners while it lets go of them.
    ++Endings;
    TArray<UObject*> Order{Object};
    for (size_t I = 0; I < Order.size(); ++I)
    {
        UObject* Current = Order[I];
        Current->SetFlags(RF_Garbage | RF_BeginDestroyed);
        Slots[static_cast<size_t>(Current->InternalIndex)].bGarbage = true;
        for (UObject* Inner : Current->Inners)
        {
            Order.push_back(Inner);
        }
    }
    for (UObject* Current : Order)
    {
        Current->BeginDestroy();
    }
    if (UObject* Outer = Object->Outer; Outer && !Outer->HasAnyFlags(RF_BeginDestroyed))
    {
        // Swap-remove: an outer with thousands of inners (a world) frees each in constant time.
        const int32 Slot = Object->SlotInOuter;
        if (Slot >= 0 && Slot < static_cast<int32>(Outer->Inners.size()) && Outer->Inners[static_cast<size_t>(Slot)] == Object)
        {
            UObject* Last = Outer->Inners.back();
            Outer->Inners[static_cast<size_t>(Slot)] = Last;
            Last->SlotInOuter = Slot;
            Outer->Inners.pop_back();
        }
    }
    // Inners first: deepest objects go before the objects that contain them.
    for (auto It = Order.rbegin(); It != Order.rend(); ++It)
    {
        delete *It;
    }
}

int32 FObjectTable::PurgeGarbage()
{
    int32 Freed = 0;
    while (!Pending.empty())
    {
        TArray<TPair<int32, uint32>> Batch;
        Batch.swap(Pending);
        for (const auto& [Index, Serial] : Batch)
        {
            // An earlier entry's tree may already have freed this one.
            UObject* Object = ResolveEvenIfGarbage(Index, Serial);
            if (!Object || Object->HasAnyFlags(RF_BeginDestroyed))
            {
                continue;
            }
            const int32 Before = NumLive;
            FreeTree(Object);
            Freed += Before - NumLive;
        }
    }
    return Freed;
}

void FObjectTable::PurgeAll()
{
    TArray<UObject*> Roots;
    for (const FSlot& Slot : Slots)
    {
        if (Slot.Object && !Slot.Object->GetOuter() && !Slot.Object->HasAnyFlags(RF_ClassDefaultObject))
        {
            Roots.push_back(Slot.Object);
        }
    }
    for (UObject* Root : Roots)
    {
        Root->ClearFlags(RF_RootSet);
        MarkGarbage(Root);
    }
    PurgeGarbage();
}
