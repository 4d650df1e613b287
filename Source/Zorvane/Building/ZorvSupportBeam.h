#pragma once
// AZorvSupportBeam: a timber prop that holds up the roof within SupportRadius; the ground's
// stability check counts it. AZorvSupportArch is the wider steel variant. Game thread only.

#include "Zorvane/Building/ZorvPlaceable.h"
#include "Zorvane/Building/ZorvRoofSupport.h"

class AZorvSupportBeam : public AZorvPlaceable, public IZorvRoofSupport
{
    ZCLASS(AZorvSupportBeam, AZorvPlaceable, Zorvane)
public:
    AZorvSupportBeam();
    static void DeclareProperties(TPropertyBuilder<AZorvSupportBeam>& P);

    /// How far round it the roof is held, cm.
    float SupportRadius = 400.f;

    FVector GetSupportRoot() const override { return GetActorLocation(); }
    float GetSupportRadiusCm() const override { return SupportRadius; }
};
