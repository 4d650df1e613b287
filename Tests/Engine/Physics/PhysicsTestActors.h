#pragma once
// Actors for the physics tests: a loose box, a ground of triangles and a walker that counts
// its landings.

#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/World/Character.h"

class APhysicsTestBox : public AActor
{
    ZCLASS(APhysicsTestBox, AActor, Engine)
public:
    APhysicsTestBox();
    TObjectPtr<UBoxComponent> Box;
};

class APhysicsTestGround : public AActor
{
    ZCLASS(APhysicsTestGround, AActor, Engine)
public:
    APhysicsTestGround();
    TObjectPtr<UPrimitiveComponent> Chunk;
};

class APhysicsTestWalker : public ACharacter
{
    ZCLASS(APhysicsTestWalker, ACharacter, Engine)
public:
    APhysicsTestWalker();
    void Landed(const FHitResult& Hit) override;
    int32 Landings = 0;
    FVector LandingVelocity = FVector::ZeroVector;
};
