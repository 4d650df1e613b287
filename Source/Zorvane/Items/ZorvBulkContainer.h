#pragma once
// IZorvBulkContainer: anything that takes or holds loose material (buckets, hoppers, skips,
// belts, machines, piles). All amounts are litres. Callers offer material with AddBulk or
// AddBulkAt and keep what was not taken, and ask TakeBulk for at most what they can hold.
// Operations that change contents are called on the server. Game thread only.

#include "Engine/Core/Math/Vector.h"
#include "Engine/Core/Text.h"

class IZorvWorker;
class UZorvResourceDef;

class IZorvBulkContainer
{
public:
    virtual ~IZorvBulkContainer() = default;

    /// Offers Litres of Resource; returns the litres taken. Instigator: the character
    /// responsible, or null. By default takes nothing.
    virtual float AddBulk(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator)
    {
        (void)Resource;
        (void)Litres;
        (void)Instigator;
        return 0.f;
    }
    /// Like AddBulk, poured at WorldPoint (cm); by default the point is ignored.
    virtual float AddBulkAt(UZorvResourceDef* Resource, float Litres, IZorvWorker* Instigator, const FVector& WorldPoint)
    {
        (void)WorldPoint;
        return AddBulk(Resource, Litres, Instigator);
    }
    /// Takes at most Litres; returns the litres removed and sets OutResource to what they
    /// were. By default gives nothing and leaves OutResource alone.
    virtual float TakeBulk(UZorvResourceDef*& OutResource, float Litres, IZorvWorker* Instigator)
    {
        (void)OutResource;
        (void)Litres;
        (void)Instigator;
        return 0.f;
    }
    /// Whether Resource may go in now; false by default.
    virtual bool CanAcceptBulk(UZorvResourceDef* Resource) const
    {
        (void)Resource;
        return false;
    }
    /// Litres held; 0 by default.
    virtual float GetBulkLitres() const { return 0.f; }
    /// The resource held, null when empty.
    virtual UZorvResourceDef* GetBulkResource() const { return nullptr; }
    /// Status text shown to players; empty by default.
    virtual FText GetBulkDescription() const { return FText(); }
};
