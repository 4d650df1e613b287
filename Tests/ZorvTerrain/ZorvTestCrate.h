#pragma once
// AZorvTestCrate: a loose crate for the terrain tests, 30 cm a side, that falls unless the
// ground holds it up. Dropped where the ground is still streaming in, it shows whether the
// ground under it has its collider.

#include "Engine/Physics/BoxComponent.h"
#include "Engine/World/Actor.h"

class AZorvTestCrate : public AActor
{
    ZCLASS(AZorvTestCrate, AActor, ZorvTerrain)
public:
    AZorvTestCrate()
    {
        Box = CreateDefaultSubobject<UBoxComponent>("Crate");
        Box->SetBoxExtent(FVector(15, 15, 15));
        Box->SetCollisionProfileName(FName("PhysicsActor"));
        Box->SetSimulatePhysics(true);
        Box->SetUseCCD(true);
        RootComponent = Box;
    }
    UBoxComponent* Box = nullptr;
};
