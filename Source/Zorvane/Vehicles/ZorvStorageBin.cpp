#include "Zorvane/Vehicles/ZorvStorageBin.h"

#include "Engine/Object/Class.h"
#include "Engine/Physics/BoxComponent.h"
#include "Zorvane/Data/ZorvHandedClass.h"

ZCLASS_IMPL(AZorvStorageBin)

// The hands, floors below, know a bin by its class.
static const bool GZorvStorageBinHandedIn = (TZorvHandedClass<FZorvStorageBinSlot>::Set(&AZorvStorageBin::StaticClass), true);

AZorvStorageBin::AZorvStorageBin()
{
    BoxSizeCm = FVector(150.0, 150.0, 100.0);
    CapacityLitres = 1500.f;
    bIsBin = true;
    // A bin stands where it is set: a body of its own would sink through the ground it was set
    // half into and drop away from the track and the skip that tip into it.
    PhysBox->SetSimulatePhysics(false);
    PhysBox->SetCollisionProfileName(FName("BlockAll"));
    SetReplicateMovement(false);
}
