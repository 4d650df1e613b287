#pragma once
// The global object table: one slot per live object, each with a serial number that changes
// whenever the slot is freed, so a handle (index + serial) to a freed object is detected and
// never followed. Game thread only.

#include "Engine/Core/CoreTypes.h"

class UObject;

class FObjectTable
{
public:
    static FObjectTable& Get();

    /// The object in Index if it still is the one with Serial and is not marked for
    /// destruction; null otherwise.
    UObject* Resolve(int32 Index, uint32 Serial) const
    {
        if (Index < 0 || Index >= static_cast<int32>(Slots.size()))
        {
            return nullptr;
        }
        const FSlot& Slot = Slots[static_cast<size_t>(Index)];
        return (Slot.Serial == Serial && Slot.Object && !Slot.bGarbage) ? Slot.Object : nullptr;
    }
    /// Same as Resolve, but also returns objects marked for destruction that are not yet freed.
    UObject* ResolveEvenIfGarbage(int32 Index, uint32 Serial) const
    {
        if (Index < 0 || Index >= static_cast<int32>(Slots.size()))
        {
            return nullptr;
        }
        const FSlot& Slot = Slots[static_cast<size_t>(Index)];
        return (Slot.Serial == Serial) ? Slot.Object : nullptr;
    }
    uint32 GetSerial(int32 Index) const { return (Index >= 0 && Index < static_cast<int32>(Slots.size())) ? Slots[static_cast<size_t>(Index)].Serial : 0; }

    /// Number of live objects (marked ones included until freed).
    int32 Num() const { return NumLive; }
    /// Counts every marking for destruction and every freeing: while it stands still, no
    /// handle to any object went stale, so a keeper of many handles need not look them over.
    uint64 GetEndings() const { return Endings; }

    /// Visits every object in the table (marked ones included). Do not create or free objects
    /// from the visitor.
    void ForEachObject(const TFunction<void(UObject*)>& Visitor) const;

    /// Marks Object and everything inside it; engine use (UObject::MarkAsGarbage).
    void MarkGarbage(UObject* Object);
    /// Frees every marked object with everything inside it. Returns how many were freed.
    /// The engine calls it at the end of every frame.
    int32 PurgeGarbage();
    /// Marks and frees every object in the table (engine shut-down and tests).
    void PurgeAll();

    // Engine use: registration from UObject's constructor and destructor.
    int32 Register(UObject* Object);
    void Unregister(int32 Index);

private:
    struct FSlot
    {
        UObject* Object = nullptr;
        uint32 Serial = 1;
        bool bGarbage = false;
    };
    void FreeTree(UObject* Object);

    TArray<FSlot> Slots;
    TArray<int32> FreeSlots;
    TArray<TPair<int32, uint32>> Pending;
    int32 NumLive = 0;
    uint64 Endings = 0;
};
