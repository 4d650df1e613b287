#pragma once
// Actors for the physics tests: a loose box, a ground of triangles and a walker that counts
// its landings.

#include "Engine/Physics/BoxComponent.h"
#include "Engine/Physics/CapsuleComponent.h"
#include "Engine/Physics/PrimitiveComponent.h"
#include "Engine/Render/Components/ProceduralMeshComponent.h"
#include "Engine/Physics/Character.h"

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

/// A worker-sized walker: a 34 x 92 cm "Pawn" capsule as its root.
class APhysicsTestWalker : public ACharacter
{
    ZCLASS(APhysicsTestWalker, ACharacter, Engine)
public:
    APhysicsTestWalker();
    void Landed(const FHitResult& Hit) override;
    TObjectPtr<UCapsuleComponent> Capsule;
    int32 Landings = 0;
    FVector LandingVelocity = FVector::ZeroVector;
};

/// A terrain-like actor: one procedural mesh chunk with collision, cooked asynchronously.
class APhysicsTestChunkActor : public AActor
{
    ZCLASS(APhysicsTestChunkActor, AActor, Engine)
public:
    APhysicsTestChunkActor();
    TObjectPtr<UProceduralMeshComponent> Chunk;
};
