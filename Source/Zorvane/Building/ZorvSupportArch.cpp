/*
 * Replaces the inherited box, mesh name and support radius, 650 cm instead of 400.
 */
#include "Zorvane/Building/ZorvSupportArch.h"

#include "Engine/Object/Class.h"

ZCLASS_IMPL(AZorvSupportArch)

AZorvSupportArch::AZorvSupportArch()
{
    BoxSizeCm = FVector(30.0, 300.0, 300.0);
    OwnMeshName = "SM_SupportArch";
    SupportRadius = 650.f;
}
