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

/// A child component that counts how often its world transform is worked out again.
class UPhysicsTestTransformCounter : public USceneComponent
{
    ZCLASS(UPhysicsTestTransformCounter, USceneComponent, Engine)
public:
    void OnUpdateTransform(ETeleportType Teleport) override
    {
        USceneComponent::OnUpdateTransform(Teleport);
        ++Updates;
    }
    int32 Updates = 0;
};

/// The loose box with a counting child (a visible mesh, say) attached to it.
class APhysicsTestCountedBox : public APhysicsTestBox
{
    ZCLASS(APhysicsTestCountedBox, APhysicsTestBox, Engine)
public:
    APhysicsTestCountedBox();
    TObjectPtr<UPhysicsTestTransformCounter> Counter;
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
