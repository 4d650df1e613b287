#pragma once
// AZorvPoweredPlaceable: a placeable machine fed by the site's generators. The power network
// writes bPowered from NeedsPower, PowerDemandKW and PowerDistanceTo. Ticks. Game thread only.

#include "Zorvane/Building/ZorvPlaceable.h"

class AZorvPoweredPlaceable : public AZorvPlaceable
{
    ZCLASS(AZorvPoweredPlaceable, AZorvPlaceable, Zorvane)
public:
    AZorvPoweredPlaceable();
    static void DeclareProperties(TPropertyBuilder<AZorvPoweredPlaceable>& P);

    /// Fed this moment (the server's power network; replicated).
    bool bPowered = false;
    /// Demand counted against a generator, kW.
    float PowerDemandKW = 0.5f;

    virtual bool NeedsPower() const;
    /// Straight-line distance from From to the machine (its root; the origin without one).
    virtual float PowerDistanceTo(const FVector& From) const;
};
