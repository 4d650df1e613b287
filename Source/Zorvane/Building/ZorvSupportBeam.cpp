/*
 * Sets the prop's box and mesh name, makes its body block pawns and exposes the support radius for
 * editing.
 */
#include "Zorvane/Building/ZorvSupportBeam.h"

#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"

ZCLASS_IMPL(AZorvSupportBeam)

AZorvSupportBeam::AZorvSupportBeam()
{
    BoxSizeCm = FVector(30.0, 200.0, 250.0);
    OwnMeshName = "SM_SupportBeam";
    Body->SetCollisionResponseToChannel(ECC_Pawn, ECR_Block);
}

void AZorvSupportBeam::DeclareProperties(TPropertyBuilder<AZorvSupportBeam>& P)
{
    ZPROP(P, SupportRadius).Edit();
}
