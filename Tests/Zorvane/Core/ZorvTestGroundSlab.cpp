/*
 * Builds the slab's one collision box, which is also the root, so placing the actor places the
 * ground.
 */
#include "Zorvane/Core/ZorvTestGroundSlab.h"

AZorvTestGroundSlab::AZorvTestGroundSlab()
{
    Slab = CreateDefaultSubobject<UBoxComponent>("Slab");
    Slab->SetBoxExtent(FVector(HalfWidthCm, HalfWidthCm, HalfThicknessCm));
    Slab->SetCollisionProfileName(FName("BlockAll"));
    RootComponent = Slab;
}

ZCLASS_IMPL(AZorvTestGroundSlab)
